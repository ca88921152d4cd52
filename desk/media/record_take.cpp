// The take: Record, Stop, Play and Save of the recording window, and its elapsed-time clock.
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

#include "desk/core/global.h"
#include "desk/core/help_topics.h"
#include "desk/core/shared/message.h"
#include "desk/core/shared/text_pieces.h"
#include "desk/core/shared/wave_save_dialog.h"
#include "desk/media/frm_record.h"
#include "platform/clock/mm_time.h"
#include "platform/file_replace/file_replace.h"
#include "platform/mci/mci.h"

namespace velt::desk {

namespace fs = std::filesystem;

namespace {

const char* const kFormat =
    "set wavefile bitspersample 16 alignment 4 channels 2 samplespersec 44100 bytespersec 176400";

// Wraps a path in G().Quote on both sides, so an MCI command reads a path with blanks in it as one
// argument.
std::string inQuotes(const std::string& path) {
    return G().Quote + path + G().Quote;
}

// Copies `from` into the replacement of the target. On failure `why` is the system's own reason
// ("No space left on device"), which the library's copy turns into "Input/output error" when a
// disk fills up during the copy.
bool copyInto(const fs::path& from, platform::file_replace::FileReplacement& to, std::string& why) {
    // When the working file cannot be opened, the reason is whatever errno holds after the failed
    // open.
    std::ifstream in(from, std::ios::binary);
    if (!in) {
        why = std::strerror(errno);
        return false;
    }
    // The copy moves 1 << 16 = 65536 bytes at a time, so a long take is never held in memory
    // whole.
    std::vector<char> block(1 << 16);
    while (in) {
        in.read(block.data(), std::streamsize(block.size()));
        // The last read usually comes up short and ends the loop, but gcount still counts its
        // bytes, so that partial block is written first.
        const std::streamsize got = in.gcount();
        if (got > 0 && !to.write({block.data(), size_t(got)})) {
            why = std::strerror(to.error());
            return false;
        }
    }
    // Only badbit counts as a read failure here; reaching end of file is how a complete copy ends.
    if (in.bad()) {
        why = std::strerror(EIO);
        return false;
    }
    return true;
}

}  // namespace

// Keeps the MCI result in lastMciResult_. A nonzero code shows the device's error text, with
// SendCommand's reason, under the title `step` and returns false; zero returns true and shows
// nothing.
bool frmRecord::command(const std::string& text, const std::string& step) {
    std::string why;
    lastMciResult_ = SendCommand(text, why);
    if (lastMciResult_ == 0) return true;
    std::string message;
    platform::mci::mciGetErrorString(lastMciResult_, message);
    ShowMessage(WithReason(message, why), ui::Exclamation, step,
                help_topic::MidiAndAudioDeviceErrors);
    return false;
}

// The arguments go to Record, Play and Stop in that order; (true, false, false) is the idle state
// that readyToRecord uses.
void frmRecord::resetButtons(bool record, bool play, bool stop) {
    MMControl.setRecordEnabled(record);
    MMControl.setPlayEnabled(play);
    MMControl.setStopEnabled(stop);
}

// Undoes what Record set up, for a failed open: only Record enabled, the metronome panel usable
// again, and the level meter reopened.
void frmRecord::readyToRecord() {
    resetButtons(true, false, false);
    StatusBar.setText("Ready to Record");
    fraMetronome.setEnabled(true);
    OpenLevelMeter();
}

// Both counters start at zero, so the first tick shows zero seconds. The 1 ms period is requested
// only when none is held; a 0 result counts as held.
void frmRecord::startClock() {
    clockSeconds_ = 0;
    nextSecondMark_ = 0;
    if (!clockPeriodHeld_) clockPeriodHeld_ = platform::timeBeginPeriod(1) == 0;
    tmrClock.setEnabled(true);
    clockStart_ = platform::timeGetTime();
}

// The period is ended only when startClock recorded one as held, so a second stopClock ends
// nothing.
void frmRecord::stopClock() {
    tmrClock.setEnabled(false);
    if (clockPeriodHeld_) platform::timeEndPeriod(1);
    clockPeriodHeld_ = false;
}

void frmRecord::setCounter(const std::string& caption) {
    lblCounter.setCaption(caption);
    // The wizard page gets the label's current colour, so a colour set before the counter changes
    // carries over to the page.
    if (G().WizardRunning) wizardPage().counter(caption, lblCounter.ForeColor());
}

void frmRecord::setCounterColour(long colour) {
    lblCounter.setForeColor(colour);
}

void frmRecord::MMControl_RecordClick(int& Cancel) {
    Cancel = 1;
    CloseLevelMeter();
    std::error_code ec;
    // The take left by an earlier Record is deleted from disk and under its alias before a new one
    // is opened.
    if (fs::is_regular_file(takePath_, ec)) {
        fs::remove(takePath_, ec);
        commandQuietly("delete wavefile");
    }
    if (!command("open new type waveaudio alias wavefile", "Open Record")) {
        readyToRecord();
        return;
    }
    if (!command(kFormat, "Open Set")) {
        // The take is open under the alias: close it, or every later Record finds it in use.
        commandQuietly("close wavefile");
        readyToRecord();
        return;
    }
    // Cleared first, so a master that is not set or fails to open leaves masterOpen_ false, and
    // Stop and Play then send it nothing. A failed master shows its error but does not stop the
    // take.
    masterOpen_ = false;
    if (!RecordFile.empty()) {
        masterOpen_ = command("open " + inQuotes(RecordFile) + " type sequencer alias masterfile",
                              "Open Record Master");
    }
    if (tmrMetronome.Enabled()) stopMetronomeRun();
    fraMetronome.setEnabled(false);
    // Nothing recorded yet means nothing is waiting to be saved; Stop clears this only after a
    // real take is written.
    takeSaved_ = true;
    // With the metronome panel open the count-in runs first: state "RecordStarted", red counter,
    // Save off, and recording starts later in StartRecording. Without it, recording starts at once
    // under the clock. The 'Y' or 'N' mark reaches the project on Save.
    if (metronomePanelOpen()) {
        metronomeMark_ = 'Y';
        StatusBar.setText("STAND BY...");
        setCounterColour(kRed);
        recordState_ = "RecordStarted";
        cmdSave.setEnabled(false);
        StartMetronome();
    } else {
        metronomeMark_ = 'N';
        setCounterColour(kGreen);
        startClock();
        StartRecording();
    }
    // Only Stop stays usable, during the count-in as well as the take.
    resetButtons(false, false, true);
}

void frmRecord::StartRecording() {
    if (!RecordFile.empty()) {
        // The master is played just before the record command, so the two start together.
        StopMetronome();  // the metronome only counts in; the master is the rhythm from here
        if (masterOpen_) command("play masterfile", "Play Master");
    }
    if (!command("record wavefile", "Record")) {
        // recordState_ is left as it was, so Stop later treats the take as not started.
        if (tmrMetronome.Enabled()) stopMetronomeRun();
        return;
    }
    // Taken only after the device accepts record. Stop measures takeLengthMs_ from this moment,
    // and playback ends at that length.
    recordStart_ = platform::timeGetTime();
    recordState_ = "Record";
    StatusBar.setText("Recording...");
    cmdSave.setEnabled(true);
}

void frmRecord::MMControl_StopClick(int& Cancel) {
    Cancel = 1;
    Global& g = G();
    fraMetronome.setEnabled(true);
    commandQuietly("stop wavefile");
    if (masterOpen_) commandQuietly("stop masterfile");
    // Whichever of the metronome run or the clock is timing gets stopped.
    if (tmrMetronome.Enabled()) {
        stopMetronomeRun();
    } else {
        stopClock();
    }
    // Stays true when nothing was recording, so a Play state reaches its own branch below.
    bool kept = true;
    if (recordState_ == "Record" || recordState_ == "RecordStarted") {
        // Only a take that really started has a length. After a count-in alone, the alias is still
        // saved, but takeLengthMs_ keeps its old value.
        if (recordState_ == "Record")
            takeLengthMs_ = static_cast<uint32_t>(platform::timeGetTime() - recordStart_);
        // Quoted: a temporary folder with blanks in its name is common.
        kept = command("save wavefile " + inQuotes(takePath_), "Save");
        if (recordState_ == "Record" && kept) takeSaved_ = false;
    }
    // Both aliases are closed on every path, so the next Record or Play can open them again under
    // the same names.
    commandQuietly("close wavefile");
    if (masterOpen_) commandQuietly("close masterfile");
    masterOpen_ = false;
    if (recordState_ == "Record" && kept) {
        // A written take replaces the editor's recorded audio: WaveReady is cleared and the wave's
        // details are read again from takePath_.
        Editor->clearRecordedAudioFile();
        g.WaveReady = false;
        Editor->getWaveInfo(takePath_);
        StatusBar.setText("Wave File Recorded");
        MMControl.setPlayEnabled(true);
    } else if (recordState_ == "Record" || recordState_ == "RecordStarted") {
        // Stopped during the count-in, or the take could not be written: there is nothing to play.
        StatusBar.setText("Ready to Record");
        MMControl.setPlayEnabled(false);
    } else if (recordState_ == "Play") {
        StatusBar.setText("Wave File Recorded");
        MMControl.setPlayEnabled(true);
    }
    // Every state ends the same way: Record on, Stop off, state "Idle", and the level meter
    // reopened after Record or Play closed it.
    MMControl.setRecordEnabled(true);
    MMControl.setStopEnabled(false);
    recordState_ = "Idle";
    OpenLevelMeter();
}

void frmRecord::MMControl_PlayClick(int& Cancel) {
    Cancel = 1;
    // A running metronome test holds the MIDI port: stop it as Record does.
    if (tmrMetronome.Enabled()) stopMetronomeRun();
    CloseLevelMeter();
    // The saved take is reopened under the same alias that Record used.
    if (!command("open " + inQuotes(takePath_) + " type waveaudio alias wavefile", "Open Play")) {
        OpenLevelMeter();
        return;
    }
    masterOpen_ = false;
    if (!RecordFile.empty()) {
        masterOpen_ = command("open " + inQuotes(RecordFile) + " type sequencer alias masterfile",
                              "Open Play Master");
        // The master is started before the wave, in the same order Record uses.
        if (masterOpen_) command("play masterfile", "Play Master");
    }
    if (!command("play wavefile", "Play")) {
        // Both aliases are closed so that a refused play does not leave them in use for the next
        // Record.
        commandQuietly("close wavefile");
        if (masterOpen_) commandQuietly("close masterfile");
        masterOpen_ = false;
        OpenLevelMeter();
        return;
    }
    resetButtons(false, false, true);
    StatusBar.setText("Playing Audio File...");
    recordState_ = "Play";
    setCounterColour(kGreen);
    // Playback is counted by the metronome when its panel is open, and by the clock otherwise.
    if (metronomePanelOpen()) {
        StartMetronome();
    } else {
        startClock();
    }
}

void frmRecord::mmControl_Done(int NotifyCode) {
    (void)NotifyCode;
    // In the wizard the page stops playback itself; otherwise Stop runs as if it were clicked,
    // with a local cancel flag.
    if (G().WizardRunning) {
        wizardPage().stopPlayback();
    } else {
        int cancel = 0;
        MMControl_StopClick(cancel);
    }
}

void frmRecord::tmrClock_Timer() {
    const uint32_t elapsed = platform::timeGetTime() - clockStart_;
    // At most one second is shown per tick. For example, with marks already passed at 0 and 1000,
    // a tick at 2350 ms shows second 2 and moves the mark to 3000.
    if (nextSecondMark_ <= static_cast<float>(elapsed)) {
        std::string hms = FormatHMS(clockSeconds_);
        setCounter(TrimTime(hms));
        nextSecondMark_ += 1000;
        ++clockSeconds_;
    }
    // Playback ends at the length of the take, measured from its start to Stop.
    if (recordState_ == "Play" && static_cast<int64_t>(elapsed) >= takeLengthMs_) mmControl_Done(0);
}

void frmRecord::cmdSave_Click() {
    Global& g = G();
    int cancel = 0;
    // Any recording or playback is stopped first, so the take is written and the alias is closed
    // before it is copied.
    if (recordState_ != "Idle") MMControl_StopClick(cancel);
    if (tmrMetronome.Enabled()) stopMetronomeRun();

    PrepareWaveSaveDialog(cdlFile);
    cdlFile.setFlags(2054);
    cdlFile.setCancelError(true);
    const std::string selected = Editor->selectedAudioFile();
    // With no audio file selected, the dialog opens empty in the audio folder. Otherwise it offers
    // the selected file's folder and its base name plus ".wav".
    if (selected.empty()) {
        cdlFile.setFileName("");
        cdlFile.setInitDir(g.AudioFolder);
    } else {
        cdlFile.setInitDir(FolderOf(selected));
        cdlFile.setFileName(BaseNameOf(selected) + ".wav");
    }
    if (cdlFile.ShowSave() != ui::DialogResult::Ok) return;
    const std::string target = cdlFile.FileName();
    // An empty name or a failed copy changes nothing; saveTake has already shown the reason.
    if (target.empty() || !saveTake(target)) return;

    const std::string midi = Editor->selectedMidiFile();
    // The MIDI partner is named after the wave when none is selected or autoName is on:
    // "take1.wav" gives MidiFolder + "take1.mid". Otherwise the selected MIDI file stays.
    Editor->setSelectedFiles(target, midi.empty() || Editor->autoName()
                                         ? g.MidiFolder + BaseNameOf(target) + ".mid"
                                         : midi);
    g.AudioFolder = FolderOf(target);
    g.CDTransferDone = false;
    lblFileName.setCaption(BaseNameOf(target));
    if (g.WizardRunning) Editor->addToFileList();

    // keyIndex is 8 minus the key signature: -3 gives 11, 0 gives 8.
    Editor->takeOver({.tempo = RecordTempo,
                      .timeNum = txtTimeNum.Text(),
                      .timeDenomIndex = denominatorIndex_,
                      .keyIndex = 8 - keySignature_,
                      .minor = minorFlag_});
    g.RecMasterFile = RecordFile;
    takeSaved_ = true;
    g.RecordMark.assign(1, metronomeMark_);
    g.RecordingSaved = true;
}

// Copies the take beside the target and renames it over the target (the shared step that replaces
// a user's file), so the old file stays until the new one is complete; a read-only file is
// refused, a link followed, the mode and owner kept. Failures are shown and keep the take.
bool frmRecord::saveTake(const std::string& target) {
    // Every refusal passes through this, so the message carries the target's name and the take
    // stays in takePath_.
    auto fail = [&](const std::string& why) {
        ShowMessage(WithReason("Unable to save the recording as " + target + ".", why),
                    ui::Exclamation, "Save Wave File As");
        return false;
    };
    std::error_code ec;
    if (!fs::is_regular_file(takePath_, ec)) return fail("There is no recording to save.");
    // equivalent is asked only about an existing target, since it reports an error for a path that
    // does not exist.
    if (fs::exists(target, ec) && fs::equivalent(target, takePath_, ec))
        return fail("The recording cannot be saved over its own working file.");
    if (fs::exists(target, ec) && !fs::is_regular_file(target, ec))
        return fail("The name belongs to something that is not a file.");
    platform::file_replace::FileReplacement copy;
    // The order is begin, then the writes in copyInto, then commit; each step that fails reports
    // copy.error() as text.
    if (!copy.begin(target)) return fail(std::strerror(copy.error()));
    if (std::string why; !copyInto(takePath_, copy, why)) return fail(why);
    if (!copy.commit()) return fail(std::strerror(copy.error()));
    return true;
}

}  // namespace velt::desk
