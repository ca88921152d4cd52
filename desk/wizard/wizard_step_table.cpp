// Each step's own part of the wizard, one row per WizardStep in the steps' order, and the driver
// that reads it as a page is shown, as Next is clicked and as a step is left.
#include <array>

#include "desk/wizard/frm_wizard.h"

namespace velt::desk {

using S = WizardStep;
using W = frmWizard;

// Looks up a step's set-up, Next check and leaving write by the step's numeric value. Entries left
// out of a row are null, so Blank and Polyphony do nothing in the driver below.
const W::StepRow& W::rowOf(WizardStep step) {
    static constexpr std::array<StepRow, static_cast<size_t>(LastStep) + 1> kRows = {{
        {S::Blank},
        {S::AudioSource, &W::setUpSource, nullptr, &W::commitSource},
        {S::Metronome, &W::setUpMetronome, nullptr, &W::commitMetronome},
        {S::RecordAudio, &W::setUpRecording, &W::mayLeaveRecording},
        {S::AudioFile, &W::setUpAudioFile, &W::mayLeaveAudioFile},
        {S::InstrumentTypes, &W::setUpTypes, nullptr, &W::commitTypes},
        {S::OriginalInstrument, &W::setUpInstrument},
        {S::Ensemble, &W::setUpEnsemble, &W::mayLeaveEnsemble},
        {S::Polyphony},
        {S::TapTempo, &W::setUpTapping, &W::mayLeaveTapping, &W::commitTapping},
        {S::TimingResolution, &W::setUpResolution},
        {S::MidiFileName, &W::setUpMidiFileName, &W::mayLeaveMidiFileName},
        {S::Finish, &W::setUpFinish},
        {S::CdTransfer, &W::setUpTransfer, &W::mayLeaveTransfer, &W::commitTransfer},
        {S::TimingSetting, &W::setUpTiming, nullptr, &W::commitTiming},
        {S::WhatInstruments, &W::setUpWhatInstruments},
        {S::OutputPatch, &W::setUpOutputPatch},
        {S::MasterFile, &W::setUpMasterFile},
        {S::Stereo, &W::setUpStereo},
    }};
    // Checked at compile time: the row at index i must hold step i, so reordering the steps or the
    // rows without the other fails the build.
    static_assert(
        [] {
            for (size_t i = 0; i < kRows.size(); ++i)
                if (kRows[i].step != static_cast<WizardStep>(i)) return false;
            return true;
        }(),
        "one row per step, in the steps' order");
    static constexpr StepRow kNone{S::Blank};
    const auto at = static_cast<size_t>(step);
    // A step past the table gets kNone, a row with no handlers, so setUpStep, nextAllowed and
    // CommitStep do nothing for it.
    return at < kRows.size() ? kRows[at] : kNone;
}

void frmWizard::setUpStep(WizardStep step) {
    if (auto setUp = rowOf(step).setUp) (this->*setUp)();
}

bool frmWizard::nextAllowed() {
    auto mayGoOn = rowOf(CurrentStep).mayGoOn;
    // A step without a check always lets Next go on.
    return mayGoOn == nullptr || (this->*mayGoOn)();
}

void frmWizard::CommitStep() {
    if (auto commit = rowOf(CurrentStep).commit) (this->*commit)();
    // Parks the page even when the step has no write, so every page that is left is hidden; Back
    // calls this too.
    parkPage(CurrentStep);
}

}  // namespace velt::desk
