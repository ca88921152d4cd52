// What each page fills in when it is shown. The hidden windows hold the truth, so a page shown
// again reflects their current state, and the set-ups that write (steps 4, 6, 14 and 15) write
// again each time.
#include "desk/core/global.h"
#include "desk/core/shared/data_lists.h"
#include "desk/wizard/frm_wizard.h"
#include "desk/wizard/hidden_windows.h"

namespace velt::desk {

namespace {

using S = WizardStep;

using wizard_windows::cdWindow;
using wizard_windows::editor;
using wizard_windows::recorder;

constexpr double kEditShown = 2280 + 3255, kEditHidden = 2280 + 885;

const char* kRecordDirect =
    "Before recording, set the proper recording volume by playing your instrument or singing and "
    "observing the meter on the right.  The bar should be green most of the time.  Adjust the "
    "recording level as needed by clicking on the Level button and adjusting the "
    "sliders. Click on the round Record button to begin recording. The metronome will begin "
    "clicking and give you a one measure lead-in. Click the square Stop button when you are "
    "finished. Click the Save button and select a name for your audio file.";
const char* kRecordCassette =
    "If you are recording from a CD, click on the CD Player button to select the desired track "
    "and position. Before recording, set the proper recording volume by playing the music and "
    "observing the meter on the right.  The bar should be green most of the time.  Adjust the "
    "recording level as needed by clicking on the Level button and adjusting the "
    "sliders. When you are ready, click on the round Record button to begin recording. Click the "
    "square Stop button when you are finished. Click the Save button and select a name for your "
    "audio file.";
const char* kInstrument =
    "Select the instrument played in the original audio. You can click Play beside it to get an "
    "idea of what the instrument sounds like.  For singing, select 52 or 53.";
const char* kDrumKit =
    "Click Browse to select an existing drum kit that best resembles the set of drums in your "
    "original audio. You can also click Edit to create or edit your own drum kit.";
const char* kEnsemble =
    "Click Browse to select an existing ensemble that best resembles the set of instruments in "
    "your original audio. You can also click Edit to create or edit your own ensemble.";
const char* kFinishLive =
    "Congratulations! Veltrane is now ready to convert your live audio to MIDI in near real-time. "
    "If you want, you may adjust some advanced settings now by clicking the button below to open "
    "the Project Editor. Upon clicking Finish to close this Wizard, Veltrane will open the Real "
    "Time Control Panel. Therafter, you can open the Project Editor from the main window to "
    "adjust your settings and open the Real Time Control Panel again. The most common settings "
    "you may want to adjust include Output Threshold, Polyphony, and Pitch Range. At any point "
    "you can save your project settings.";
const char* kFinishFile =
    "Congratulations! Veltrane is now ready to convert your audio file to a MIDI file.  If you "
    "want, you may adjust some advanced settings now by clicking the button below to open the "
    "Project Editor. Upon clicking Finish to close this Wizard, Veltrane will generate your MIDI "
    "file.";

// Copies the rows of `from` into `to` (and the selection, when `from` has one).
void copyRows(const ui::ComboBox& from, ui::ComboBox& to) {
    to.Clear();
    for (int i = 0; i < from.ListCount(); ++i) to.AddItem(from.List(i));
    if (from.ListCount() > 0 && from.ListIndex() >= 0) to.setListIndex(from.ListIndex());
}

}  // namespace

// Runs each time the page is shown, so option 0's caption is set again on every visit.
void frmWizard::setUpSource() {
    optWave(0).setCaption("Record directly into Veltrane while playing or singing");
}

// Copies the recorder's tempo and time signature into the page. Mirroring is set only around the
// two text writes and reset to false right after them.
void frmWizard::setUpMetronome() {
    const RecorderParts rec = recorder();
    Mirroring = true;
    txtTempo.setText(rec.txtTempo.Text());
    txtTimeNum.setText(rec.txtTimeNum.Text());
    Mirroring = false;
    // WizardTempo takes the recorder's stored tempo value, while the needle below is drawn from
    // the tempo text just copied.
    WizardTempo = rec.RecordTempo;
    DrawTempoNeedle(gauTempo, gauTempoLine, txtTempo.Text());
    cmdTest.setCaption(rec.cmdTest.Caption());
}

void frmWizard::setUpRecording() {
    const RecorderParts rec = recorder();
    // The file name and status come from the recorder on every visit, so a take made earlier shows
    // here when the page is shown again.
    lblFileName.setCaption(rec.lblFileName.Caption());
    StatusBar.setText(rec.StatusBar.Text());
    // Option 0 is the direct source. With it, the metronome picture is shown and the CD Player
    // button is hidden; any other source gives the reverse.
    const bool direct = optWave(0).Value();
    cmdCDPlayer.setVisible(!direct);
    picMetronome.setVisible(direct);
    lblStep(PageOf(S::RecordAudio)).setCaption(direct ? kRecordDirect : kRecordCassette);
}

void frmWizard::setUpAudioFile() {
    const SettingsDialogParts p = editor();
    // The file dialog opens every time the page is shown.
    p.cmdWaveBrowse_Click();
    Mirroring = true;
    copyRows(p.cboAudioFile, cboAudioFile);
    Mirroring = false;
}

void frmWizard::setUpTypes() {
    // Option 2 is enabled when source option 3 is chosen or the audio is not single-channel. For
    // example, AudioChannels 2 enables it, while AudioChannels 1 with option 3 off disables it.
    optFilter1(2).setEnabled(optWave(3).Value() || G().AudioChannels != 1);
}

void frmWizard::setUpInstrument() {
    Global& g = G();
    const SettingsDialogParts p = editor();
    lblStep(PageOf(S::OriginalInstrument)).setCaption(kInstrument);
    Mirroring = true;
    copyRows(p.cboMidiPatch, cboMidiPatch1);
    Mirroring = false;
    lblMidiPatch1.setCaption(p.lblMidiPatch.Caption());
    cboFilter.Clear();
    // cboFilter gets the same rows as the editor's patch list, but not its selection; the
    // selection is set below from the ensemble.
    for (int i = 0; i < p.cboMidiPatch.ListCount(); ++i) cboFilter.AddItem(p.cboMidiPatch.List(i));
    if (cboFilter.ListCount() > 0) {
        // Picks the row whose leading number equals the first ensemble patch. When no row matches
        // (-1), the first row is used.
        int row = RowWithLeadingNumber(cboFilter, g.EnsPatch[0]);
        cboFilter.setListIndex(row >= 0 ? row : 0);
    }
    // Keeps the text after the first " - ", so "12 - Name" gives "Name"; a patch with no " - " is
    // copied whole. The result is written into the editor, which makes this one of the writing
    // set-ups.
    const std::string patch = cboMidiPatch1.Text();
    const size_t dash = patch.find(" - ");
    p.txtPatchMap.setText(dash == std::string::npos ? patch : patch.substr(dash + 3));
    // On every visit, only the first ensemble slot stays active, and every other slot is cleared.
    g.EnsActive[0] = 1;
    for (size_t i = 1; i < g.EnsActive.size(); ++i) g.EnsActive[i] = 0;
}

void frmWizard::setUpEnsemble() {
    const SettingsDialogParts p = editor();
    txtPatchMap.setText(p.txtPatchMap.Text());
    txtPatchMap.setToolTipText(p.txtPatchMap.ToolTipText());
    lblPatchMap.setCaption(p.lblPatchMap.Caption());
    cmdPatchMapBrowse.setToolTipText(p.cmdPatchMapBrowse.ToolTipText());
    // Option 3 chooses the drum kit wording. The tag set on the next line becomes the page title
    // when showCommon runs after this set-up.
    const bool drums = optFilter(3).Value();
    fraStep(PageOf(S::Ensemble)).setTag(drums ? "Select Drum Kit" : "Select Ensemble");
    lblStep(PageOf(S::Ensemble)).setCaption(drums ? kDrumKit : kEnsemble);
    // Exactly one Edit button is visible, and it sits at kEditShown (5535); the hidden one is
    // moved to kEditHidden (3165).
    cmdDrumKitEdit.setVisible(drums);
    cmdDrumKitEdit.setLeft(drums ? kEditShown : kEditHidden);
    cmdPatchMapEdit.setVisible(!drums);
    cmdPatchMapEdit.setLeft(drums ? kEditHidden : kEditShown);
}

void frmWizard::setUpTapping() {
    const SettingsDialogParts p = editor();
    txtTempo1.setText(p.txtTempo.Text());
    // Called after the tempo text is copied, so the gauge reflects the editor's tempo.
    SetTempoGauge();
    // The tick and the enabled states of the player buttons follow the editor's, so a tempo
    // detection already running shows as it is.
    chkTempoDetect.setValue(p.chkTempoDetect.Value());
    chkTempoDetect.setEnabled(p.chkTempoDetect.Enabled());
    cmdPlay.setEnabled(p.cmdPlay.Enabled());
    cmdStop.setEnabled(p.cmdStop.Enabled());
    cmdTempoTapper.setEnabled(p.cmdTempoTapper.Enabled());
}

void frmWizard::setUpResolution() {
    const SettingsDialogParts p = editor();
    Mirroring = true;
    // Only the selection is copied, not the rows; when the editor has no selection (-1), cboRes
    // keeps its own.
    if (p.cboRes.ListIndex() >= 0) cboRes.setListIndex(p.cboRes.ListIndex());
    Mirroring = false;
}

void frmWizard::setUpMidiFileName() {
    Mirroring = true;
    copyRows(editor().cboMidiFile, cboMidiFile);
    Mirroring = false;
}

void frmWizard::setUpFinish() {
    // Source option 3 gives the live text; every other source gives the file text.
    lblStep(PageOf(S::Finish)).setCaption(optWave(3).Value() ? kFinishLive : kFinishFile);
}

void frmWizard::setUpTransfer() {
    // Loads the CD window before its parts are read.
    wizard_windows::LoadCDWindow();
    const CdWindowParts cd = cdWindow();
    lblFileNameCD.setCaption(cd.lblFileName.Text());
    StatusBarCD.setText(cd.StatusBar.Text());
}

void frmWizard::setUpTiming() {
    // Writes on every visit: the editor's tempo detection is ticked, and the wizard's sync choice
    // goes back to option 0 even if option 1 was picked before.
    editor().chkTempoDetect.setValue(1);
    optSync(0).setValue(true);
}

void frmWizard::setUpWhatInstruments() {
    const SettingsDialogParts p = editor();
    optFilter(1).setCaption("I &know what instruments comprise the original audio");
    optFilter(0).setCaption("I DO &NOT know what instruments comprise the original audio");
    // Sources 3 and 0 count as playing. The editor's option 1 is set for them and option 0 for any
    // other source.
    const bool playing = optWave(3).Value() || optWave(0).Value();
    p.optFilter(playing ? 1 : 0).setValue(true);
    // With the editor's option 1 set, the wizard picks option 2 when the editor's option 0 is set,
    // else option 3. Otherwise, whichever of the editor's options 1 and 0 is set is mirrored.
    if (p.optBeatDetect(1).Value()) {
        optFilter(p.optFilter(0).Value() ? 2 : 3).setValue(true);
    } else {
        for (int i : {1, 0})
            if (p.optFilter(i).Value()) optFilter(i).setValue(true);
    }
}

void frmWizard::setUpOutputPatch() {
    const SettingsDialogParts p = editor();
    lblStep(PageOf(S::OutputPatch))
        .setCaption(p.optBeatDetect(1).Value()
                        ? "Please specify what sound you want to hear at each beat."
                        : "Please specify what instrument sound you want to hear when the "
                          "MIDI file "
                          "is played.");
    Mirroring = true;
    copyRows(p.cboMidiPatch, cboMidiPatch);
    Mirroring = false;
    lblMidiPatch.setCaption(p.lblMidiPatch.Caption());
}

void frmWizard::setUpMasterFile() {
    const RecorderParts rec = recorder();
    Mirroring = true;
    txtMasterFile.setText(rec.txtMasterFile.Text());
    Mirroring = false;
    lblKey.setVisible(rec.lblKey.Visible());
    lblKey1.setVisible(rec.lblKey1.Visible());
    lblKey1.setCaption(rec.lblKey1.Caption());
    // The channel list is rebuilt from the recorder's rows without a selection; clearing first
    // keeps repeat visits from adding rows twice.
    lstChannels.Clear();
    for (int i = 0; i < rec.lstChannels.ListCount(); ++i)
        lstChannels.AddItem(rec.lstChannels.List(i));
}

void frmWizard::setUpStereo() {
    const SettingsDialogParts p = editor();
    // Copies options 0, 2 and 3 from the editor; option 1 is not copied here.
    for (int i : {0, 2, 3}) optStereo(i).setValue(p.optStereo(i).Value());
}

}  // namespace velt::desk
