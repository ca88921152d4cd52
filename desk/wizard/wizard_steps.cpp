// The wizard's navigation: the button row, showing a step, the checks of Next and the writes of
// leaving a step (which wizard_step_table.cpp assigns to the steps), Finish, Cancel and closing,
// and the hand-overs with the recorder and the CD window.
#include <algorithm>
#include <filesystem>

#include "desk/core/global.h"
#include "desk/core/help_topics.h"
#include "desk/core/main_window/frm_main.h"
#include "desk/core/shared/text_pieces.h"
#include "desk/core/shared/tools.h"
#include "desk/wizard/frm_wizard.h"
#include "desk/wizard/hidden_windows.h"

namespace velt::desk {

namespace {

using S = WizardStep;
using wizard_windows::editor;
using wizard_windows::recorder;

constexpr const char* kWizardTitle = "Project Wizard";
// Indexes into the cmdNav button array.
constexpr int kHelp = 0, kCancel = 1, kBack = 2, kNext = 3, kFinish = 4;

// Returns the first of `count` options that is set; when none is set it returns 0, the same as
// option 0.
template <class Array>
int selectedIndex(Array& options, int count) {
    for (int i = 0; i < count; ++i)
        if (options(i).Value()) return i;
    return 0;
}

bool startsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

bool noAudio() {
    const SettingsDialogParts p = editor();
    // No audio means the editor's file list is empty or the global audio flag is false.
    return p.cboAudioFile.ListCount() == 0 || !G().AudioFileValid;
}

}  // namespace

void frmWizard::enableEditProject(bool on) {
    // Does nothing when the main form is not loaded.
    if (frmMain* main = LoadedMainForm()) {
        main->Toolbar.Buttons("Edit Project").setEnabled(on);
        main->mnuProject.setEnabled(on);
    }
}

// Hides a page by moving it to kParked, disabling it and hiding it; showCommon undoes all three.
void frmWizard::parkPage(WizardStep step) {
    ui::Frame& page = fraStep(PageOf(step));
    page.setLeft(kParked);
    page.setEnabled(false);
    page.setVisible(false);
}

// Rebuilt on every call from the wizard's and the editor's current state, and used by NextStep,
// PreviousStep and PositionOnRoad.
WizardChoices frmWizard::Choices() {
    const SettingsDialogParts p = editor();
    WizardChoices c;
    // The index of the chosen option becomes the enumerator with that value; optWave has 5
    // options, optFilter 4 and optFilter1 3.
    c.source = static_cast<AudioSource>(selectedIndex(optWave, 5));
    c.instruments = static_cast<InstrumentChoice>(selectedIndex(optFilter, 4));
    c.types = static_cast<InstrumentTypes>(selectedIndex(optFilter1, 3));
    c.notation = optSync(1).Value();
    c.autoDetectTicked = chkTempoDetect.Value() == 1;
    // The literal "<NONE>" counts as no master file named.
    c.masterFileNamed = txtMasterFile.Text() != "<NONE>";
    c.audioFileCount = p.cboAudioFile.ListCount();
    c.unknownEnabled = p.optFilter(0).Enabled();
    c.stereoFrameEnabled = p.fraStereo.Enabled();
    c.recMasterFileEmpty = G().RecMasterFile.empty();
    return c;
}

// ---- the button row

void frmWizard::cmdNav_Click(int Index) {
    Global& g = G();
    switch (Index) {
        case kHelp:
            ShowHelpTopic(help_topic::NewProjectWizard);
            break;
        case kCancel: {
            int answer = ui::MessageBox(
                "Your MIDI file has not yet been created!  You need to complete every step in this "
                "wizard and then click the Finish button to generate the MIDI file.  Are you sure "
                "you want to cancel this wizard?",
                ui::YesNo + ui::Question + ui::DefaultButton2, g.AppTitle);
            // Any answer but Yes keeps the wizard open.
            if (answer != ui::Answer::Yes) return;
            g.AudioFileValid = false;
            unload();
            break;
        }
        case kBack:
            // Back writes the current step but skips its Next check, so a page can be left
            // backwards even when Next would be refused.
            CommitStep();
            PreviousStep();
            ShowStep(CurrentStep);
            break;
        case kNext:
            // A refused check leaves the step and the page as they are.
            if (!nextAllowed()) return;
            CommitStep();
            NextStep();
            ShowStep(CurrentStep);
            break;
        case kFinish: {
            g.WizardRunning = false;
            const SettingsDialogParts p = editor();
            p.cmdApply.setEnabled(true);
            p.cmdOK_Click();
            enableEditProject(true);
            // Set before unload so that Form_Unload keeps SettingsApplied.
            finished_ = true;
            unload();
            break;
        }
        default:
            break;
    }
}

// ---- Next's checks

bool frmWizard::audioChosen() {
    if (!noAudio()) return true;
    ui::MessageBox("You must record or select a supported audio file before continuing.",
                   ui::Exclamation, kWizardTitle);
    return false;
}

bool frmWizard::mayLeaveTransfer() {
    if (startsWith(StatusBarCD.Text(), "Transferring")) {
        ui::MessageBox("Please wait until CD track finishes transferring.", ui::Exclamation,
                       kWizardTitle);
        return false;
    }
    // When there is no audio and a CD transfer can run, this starts the transfer and refuses Next;
    // the following click checks again.
    if (noAudio() && wizard_windows::CDTransferAvailable()) {
        wizard_windows::StartCDTransfer();
        return false;
    }
    return audioChosen();
}

bool frmWizard::mayLeaveRecording() {
    // The recorder stops and offers to save its take, staying loaded.
    const RecorderParts rec = recorder();
    // A cancel value of 1 is passed in, and the recorder's state is copied back after it stops.
    int cancel = 1;
    rec.Form_Unload(cancel);
    cmdTest.setCaption(rec.cmdTest.Caption());
    StatusBar.setText(rec.StatusBar.Text());
    copyRecorderButtons();
    return audioChosen();
}

bool frmWizard::mayLeaveAudioFile() {
    return audioChosen();
}

bool frmWizard::mayLeaveEnsemble() {
    // Only the example ensemble's exact name triggers the question.
    if (editor().txtPatchMap.Text() != "Example - Piano and Organ") return true;
    int answer = ui::MessageBox(
        "You have selected the example ensemble, which means your original audio contains "
        "piano and organ.  Is this correct?",
        ui::YesNo + ui::Exclamation + ui::DefaultButton2, kWizardTitle);
    if (answer == ui::Answer::Yes) return true;
    ui::MessageBox(
        "Click Browse to select an ensemble, or click Edit to create your own "
        "ensemble.",
        ui::Information, kWizardTitle);
    return false;
}

bool frmWizard::mayLeaveTapping() {
    if (cmdStop.Enabled()) cmdStop_Click();
    // Refuses only when detection is disabled and the tempo text is still exactly "120".
    if (chkTempoDetect.Enabled() || txtTempo1.Text() != "120") return true;
    ui::MessageBox(
        "Click the Play button to start playing the audio file, then tap "
        "the Space Bar along with the beat of the music.",
        ui::Exclamation, kWizardTitle);
    return false;
}

bool frmWizard::mayLeaveMidiFileName() {
    const SettingsDialogParts p = editor();
    int existing = 0;
    std::string name;
    // MidiFile is read at positions 1 through ListCount.
    for (int i = 1; i <= p.cboMidiFile.ListCount(); ++i) {
        std::error_code ec;
        const std::string file = p.MidiFile(i);
        // Empty names and files that don't exist are not counted; a filesystem error goes into ec
        // and counts as not existing.
        if (!file.empty() && std::filesystem::is_regular_file(file, ec)) {
            ++existing;
            name = file;
        }
    }
    std::string question;
    // One existing file is named in the question; three give "3 of the MIDI files already exist".
    if (existing == 1)
        question = "The file '" + name +
                   "' already exists.  Do you want to replace existing "
                   "file?";
    if (existing > 1)
        question = std::to_string(existing) +
                   " of the MIDI files already exist.  Do you want to replace existing files?";
    // With no existing file, there is no question and the check passes.
    return question.empty() ||
           ui::MessageBox(question, ui::YesNo + ui::Question + ui::DefaultButton2, "Converter") ==
               ui::Answer::Yes;
}

// ---- moving between steps

void frmWizard::NextStep() {
    StepMove move = velt::desk::NextStep(CurrentStep, Choices());
    // The KnownInstruments hand-over runs before CurrentStep changes; every other hand-over runs
    // after.
    if (move.handover == StepHandover::KnownInstruments) runHandover(move.handover);
    CurrentStep = move.step;
    if (move.handover != StepHandover::KnownInstruments) runHandover(move.handover);
}

void frmWizard::PreviousStep() {
    StepMove move = velt::desk::PreviousStep(CurrentStep, Choices());
    CurrentStep = move.step;
    runHandover(move.handover);
}

void frmWizard::runHandover(StepHandover handover) {
    switch (handover) {
        case StepHandover::None:
            break;
        case StepHandover::SyncRecordMeter:
            SyncRecordMeter();
            break;
        case StepHandover::AcceptRecordedFile:
            AcceptRecordedFile();
            break;
        case StepHandover::KnownInstruments:
            optFilter1(1).setValue(true);
            copyPolyphonyToEditor();
            editor().optStereo(0).setValue(true);
            break;
    }
}

void frmWizard::commitSource() {
    const auto source = static_cast<AudioSource>(selectedIndex(optWave, 5));
    // Only the RealTime source empties the editor's audio and MIDI lists.
    if (source == AudioSource::RealTime) {
        // Real time converts the sound card's input: the project has no audio file.
        const SettingsDialogParts p = editor();
        p.cboAudioFile.Clear();
        p.cboMidiFile.Clear();
        p.AudioList.assign(1, "");
        p.MidiList.assign(1, "");
        p.CurrentAudioFile.clear();
        p.cboAudioFile_Click();
    }
    // Record and RealTime choose optFilter1 option 1; any other source chooses option 0.
    const bool single = source == AudioSource::Record || source == AudioSource::RealTime;
    optFilter1(single ? 1 : 0).setValue(true);
}

void frmWizard::copyPolyphonyToEditor() {
    const SettingsDialogParts p = editor();
    p.txtPitchMode.setText(txtPitchMode.Text());
    // Calls the editor's leave handler after the text is set, so the editor takes in the value as
    // if the box had been left.
    p.txtPitchMode_LostFocus();
}

void frmWizard::commitTypes() {
    // Option 2 forces a polyphony of "1" and sets the editor's stereo option 1; otherwise the
    // polyphony stays and stereo option 0 is set.
    const bool monoPerChannel = optFilter1(2).Value();
    if (monoPerChannel) txtPitchMode.setText("1");
    copyPolyphonyToEditor();
    editor().optStereo(monoPerChannel ? 1 : 0).setValue(true);
}

void frmWizard::commitTapping() {
    if (cmdStop.Enabled()) cmdStop_Click();
}

void frmWizard::commitTransfer() {
    editor().SetWaveParms();
    AcceptTransferredFile();
}

void frmWizard::commitTiming() {
    // Sets -14 only when all three are chosen: sync option 1, optFilter option 1 and optFilter1
    // option 1.
    if (optSync(1).Value() && optFilter(1).Value() && optFilter1(1).Value())
        editor().sldOutputThreshold.setValue(-14);
}

// ---- showing a step

void frmWizard::UpdateNavButtons(WizardStep step) {
    cmdNav(kBack).setEnabled(step != FirstStep);
    cmdNav(kNext).setEnabled(step != S::Finish);
    cmdNav(kFinish).setEnabled(step == S::Finish);
    // Finish is the default button on the Finish step, and Next is the default on every other
    // step.
    cmdNav(step == S::Finish ? kFinish : kNext).setDefault(true);
}

void frmWizard::showCommon(WizardStep step) {
    ui::Frame& page = fraStep(PageOf(step));
    // The road taken: back to a step already taken forgets the steps after it.
    auto taken = std::find(StepsTaken.begin(), StepsTaken.end(), step);
    // For example, with steps taken [1,2,3,5], showing 2 leaves [1,2]; a step not yet taken is
    // appended.
    if (taken != StepsTaken.end()) {
        StepsTaken.erase(taken + 1, StepsTaken.end());
    } else {
        StepsTaken.push_back(step);
    }
    // The road picture depends on how many steps have been taken as well as on the step itself.
    imgStep(PageOf(step))
        .setPicture(WizardRoadPicture(
            PositionOnRoad(static_cast<int>(StepsTaken.size()), step, Choices())));
    page.setLeft(0);
    page.setEnabled(true);
    page.setVisible(true);
    setCaption("New Project Wizard - " + page.Tag());
    lblTitle.setCaption(page.Tag());
    UpdateNavButtons(step);
}

void frmWizard::ShowStep(WizardStep step) {
    // A step outside FirstStep..LastStep is ignored, and CurrentStep is left unchanged.
    if (step < FirstStep || step > LastStep) return;
    CurrentStep = step;
    showCommon(step);
    setUpStep(step);
    // Runs again so that tags set by the set-up (for example the Ensemble title) reach the
    // caption. The step is already last in StepsTaken at this point, so the list is not changed.
    showCommon(step);
}

// ---- finishing and closing

void frmWizard::Form_Unload(int& Cancel) {
    (void)Cancel;
    // Cancel is ignored, so the unload always goes ahead.
    Global& g = G();
    g.WizardRunning = false;
    // Only Finish converts: settings applied from the Project Editor on the way are kept in the
    // project, but a wizard that ends otherwise starts nothing.
    if (!finished_) g.SettingsApplied = false;
    // The windows that outlive a page must not keep pointing at its boxes. The windows it drove
    // are unloaded here and forgotten with the wizard (see the destructor): a program that is
    // ending unloads every form in turn, so none may vanish under it now.
    wizard_windows::UnloadDrivenWindows({&txtTempo1, &txtPitchMode, &txtTempo, &txtTimeNum});
}

frmWizard::~frmWizard() {
    wizard_windows::ReleaseDrivenWindows();
}

// ---- hand-overs with the recorder and the CD window

void frmWizard::AcceptTransferredFile() {
    Global& g = G();
    // Unloads the CD window first. The rest runs only when the transfer finished.
    wizard_windows::UnloadCDWindow();
    if (!g.CDTransferDone) return;
    const SettingsDialogParts p = editor();
    g.AudioFolder = FolderOf(p.CurrentAudioFile);
    // WaveReady is cleared before the file's information is read again, and the file is added to
    // the list last.
    g.WaveReady = false;
    p.GetWaveInfo(p.CurrentAudioFile);
    p.chkEntireRange.setValue(1);
    p.WorkTaps.clear();
    p.CheckTempoStatus();
    p.chkTempoDetect.setValue(1);
    p.AddToFileList();
}

}  // namespace velt::desk
