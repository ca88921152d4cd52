/*
 * Maps the run's settings, geometry and analysis state to each analysis stage's parameter struct,
 * and provides the step functions the driver calls, each of which fetches the run through run()
 * and hands the stage the parameters already kept in state.params. Key ranges are clamped to
 * 0..kKeyCount-1, with harmonic tops allowed to reach kKeyCount. Live runs take their hop and tick
 * subdivision from a recomputed file-run timing so that they analyse the same frames a file run
 * would. Around each TrackFrame call, the tracker's report is copied out of the run status and
 * then written back.
 */
#include "driver/analysis_steps.h"

#include <algorithm>
#include <cmath>

#include "analysis/bank_params.h"
#include "analysis/filter_tables.h"
#include "driver/run_state.h"
#include "live/live_frame_grid.h"
#include "midi_events.h"
#include "project/run_geometry.h"

namespace velt::engine {

namespace {

// Hands the tracker's events to the run's installed sink.
class InstalledSink : public MidiEventSink {
  public:
    // delta is passed on by reference, so any change EmitMidiEvent makes to it is seen by the
    // tracker that called emit.
    void emit(int& delta, int status, int data1, int data2, int channel) override {
        EmitMidiEvent(delta, status, data1, data2, channel);
    }
};

// reportOf and keepReport move the same four status fields in opposite directions; TrackSlot calls
// them on either side of TrackFrame, so the tracker's started key, bend and key range carry over
// in status from one slot to the next.
TrackerReport reportOf(const StatusValues& status) {
    return {status.startedKey, status.startedBend, status.lowestKey, status.highestKey};
}

void keepReport(const TrackerReport& report, StatusValues& status) {
    status.startedKey = report.startedKey;
    status.startedBend = report.startedBend;
    status.lowestKey = report.lowestKey;
    status.highestKey = report.highestKey;
}

// Pairs the ring's history with the index of the slot currently being filled.
SlotCells currentSlot(AnalysisState& a) {
    return SlotCells{a.history, a.slot};
}

// The timing of a file run of this project (its tempo, metre and resolution, the sensitivity
// derived as when the project gives none).
Geometry fileRunTiming(const RunState& state) {
    // Both are copies, so setting Sensitivity and letting FinishTiming fill g below leave the
    // run's own settings and geometry untouched.
    ProjectSettings s = state.settings();
    Geometry g = state.geo();
    // With the sensitivity marked as not given, FinishTiming derives it, just as it does for a
    // project that gives none.
    s.Sensitivity = kKeyNotGiven;
    FinishTiming(s, g, s.Resolution);
    return g;
}

}  // namespace

double LiveRunHop(const RunState& state) {
    return LiveGridHop(fileRunTiming(state).hopSamples);
}

BankParams BankParamsOf(const RunState& state) {
    const Geometry& g = state.geo();
    const ProjectSettings& s = state.settings();
    BankParams p = BankParamsFor(g, s.ReferencePitch, s.KeyMin, s.KeyMax, s.MinimumLength);
    p.singleLine = s.PitchMode == 1;
    // A live run analyses the frames of a file run's grid, so its keys keep that run's note
    // lengths: with the live geometry's minimum length (a frame) a struck note's passing
    // harmonics and the mixed partials of a note change became notes that the file run never
    // writes.
    if (g.liveRun && !g.singleKeyMode) {
        // Only live runs that are not in single-key mode replace BankParamsFor's values; every
        // other run keeps them unchanged.
        p.fileRunHop = LiveRunHop(state);
        p.liveFrameSamples = p.fileRunHop;
    }
    return p;
}

KeyMeasurementParams KeyMeasurementParamsOf(const RunState& state) {
    KeyMeasurementParams p;
    p.lowKey = state.geo().LowKey;
    p.keyMax = state.settings().KeyMax;
    return p;
}

PolyDecisionParams PolyDecisionParamsOf(const RunState& state) {
    PolyDecisionParams p;
    // Clamped to the key table: for example, KeyMin -3 gives firstKey 0, and a TopKey past the
    // table gives kKeyCount-1; harmonicTop may reach kKeyCount, one above lastKey's bound.
    p.firstKey = std::max(state.settings().KeyMin, 0);
    p.lastKey = std::min(state.geo().TopKey, kKeyCount - 1);
    p.harmonicTop = std::min(state.settings().KeyMax, kKeyCount);
    p.gain = state.geo().gainFactor;
    p.harmonicOffsets = state.analysis.HarmonicOffsets;
    return p;
}

SingleLineParams SingleLineParamsOf(const RunState& state) {
    const ProjectSettings& s = state.settings();
    SingleLineParams p;
    p.firstKey = std::max(s.KeyMin, 0);
    p.lastKey = std::min(state.geo().TopKey, kKeyCount - 1);
    p.keyMax = std::min(s.KeyMax, kKeyCount);
    p.harmonicTop = state.analysis.bank.harmonicTop;
    p.lowKey = state.geo().LowKey;
    p.partSelected = s.Track0 == 0;
    p.partKeyMin = s.KeyMin0;
    p.partKeyMax = s.KeyMax0;
    p.brightness = s.Brightness != 0;
    p.singleKeyMode = state.geo().singleKeyMode;
    p.gain = state.geo().gainFactor;
    p.harmonicOffsets = state.analysis.HarmonicOffsets;
    return p;
}

FilterMatchParams FilterMatchParamsOf(const RunState& state) {
    const ProjectSettings& s = state.settings();
    FilterMatchParams p;
    p.keyMin = std::max(s.KeyMin, 0);
    p.topKey = state.geo().TopKey;
    p.keyMax = std::min(s.KeyMax, kKeyCount - 1);
    p.polyphony = s.Poly0;
    p.partSelected = s.Track0 == 0;
    p.partKeyMin = s.KeyMin0;
    p.partKeyMax = s.KeyMax0;
    p.gain = state.geo().gainFactor;
    return p;
}

ChordNamingParams ChordNamingParamsOf(const RunState& state) {
    const ProjectSettings& s = state.settings();
    ChordNamingParams p;
    // Chord naming is off for drum runs (PitchMode 0) and for live single-line runs: a file run
    // with PitchMode 1 names chords, a live run with PitchMode 1 does not, and a live run with
    // PitchMode 3 does.
    p.enabled = !(s.PitchMode == 0 || (state.geo().liveRun && s.PitchMode <= 1));
    p.keyMin = s.KeyMin;
    p.topKey = state.geo().TopKey;
    p.keyTotals = s.AutoDetectKey == 1;
    p.nameChord = s.AutoTiming == 0;
    p.keySignature = state.status.keySignature;
    p.minor = s.MajorMinor;
    p.transpose = s.Transpose;
    return p;
}

TrackerParams TrackerParamsOf(const RunState& state) {
    const ProjectSettings& s = state.settings();
    const Geometry& g = state.geo();
    TrackerParams p;
    p.keyMin = std::max(s.KeyMin, 0);
    p.topKey = std::min(g.TopKey, kKeyCount - 1);
    p.threshold = s.OutputThreshold;
    // PitchMode 0 or 1 tracks one note at a time; any higher mode is itself the polyphony, so
    // PitchMode 4 gives 4.
    p.polyphony = s.PitchMode < 2 ? 1 : s.PitchMode;
    p.channel = g.partChannel;
    p.minimumLength = s.MinimumLength;
    // One minimum length per bank record, in record order, so the tracker can index minFrames the
    // same way it indexes the records.
    p.minFrames.reserve(state.analysis.bank.records.size());
    for (const KeyRecord& record : state.analysis.bank.records)
        p.minFrames.push_back(record.minFrames);
    // A live run sends every event at once; its frames are a file run's, and so are the frames
    // that make one tick (at most one event of a kind per key and tick).
    p.subdivisionExp = g.liveRun ? fileRunTiming(state).subdivisionExp : g.subdivisionExp;
    p.liveRun = g.liveRun;
    p.filterInUse = g.filterInUse;
    p.drums = s.PitchMode == 0;
    p.autoTiming = s.AutoTiming != 0;
    p.tempoTrack = s.TempoTrack == 1;
    p.cropSilence = s.CropSilence == 1;
    p.controller = s.Controller;
    p.brightness = s.Brightness;
    p.pitchBend = s.PitchBend == 1;
    return p;
}

void LoadFilters(RunSetUp& setUp) {
    RunState& state = setUp.state;
    ProjectSettings& s = setUp.settings;
    // Holds the four settings that LoadFilterTables may change while it loads.
    FilterChoice choice{s.Filter, s.KeyMin, s.KeyMax, s.PitchMode};
    // The settings take what the loading completed, also when the template file is damaged.
    auto keepChoice = [&] {
        s.Filter = choice.filter;
        s.KeyMin = choice.keyMin;
        s.KeyMax = choice.keyMax;
        s.PitchMode = choice.pitchMode;
    };
    // The chosen values are written back on both paths, so even a failed load leaves whatever it
    // completed in the settings before the StageFailure is rethrown.
    try {
        LoadFilterTables({s.ExePath, s.Patch}, choice, state.analysis.filter);
    } catch (const StageFailure&) {
        keepChoice();
        throw;
    }
    keepChoice();
}

void BuildHarmonicTable() {
    run().analysis.HarmonicOffsets = HarmonicOffsetTable();
}

void BuildResonatorBank() {
    RunState& state = run();
    // Any nonzero detail from BuildBank is reported as an out-of-memory outcome carrying that
    // detail.
    if (int detail = BuildBank(BankParamsOf(state), state.analysis.bank); detail != 0)
        throw StageFailure{{kOutOfMemory, detail}};
}

void MeasureKeyEnergies() {
    RunState& state = run();
    AnalysisState& a = state.analysis;
    // The tuning totals are handed in and copied back after each block, so the sum and weight
    // accumulate over the whole run.
    TuningTotals tuning{a.TuningSum, a.TuningWeight};
    MeasureFrameKeys(state.params.keyMeasurement, a.bank, viewFrame(a.samples, a.bank.framePlanes),
                     a.KeyLevel, a.KeyBend, tuning);
    a.TuningSum = tuning.sum;
    a.TuningWeight = tuning.weight;
}

void MeasureKeys(int peak) {
    RunState& state = run();
    MeasureDrumKey(state.settings().KeyMin, peak, state.analysis.NoteLevel, state.analysis.KeyBend);
}

void AnalyseFrame() {
    RunState& state = run();
    AnalysisState& a = state.analysis;
    // Single-line mode takes precedence over the filter; the polyphonic decision is used only when
    // neither applies.
    if (state.settings().PitchMode == 1)
        DecideSingleLine();
    else if (state.geo().filterInUse)
        MatchFilterFrame(state.params.filterMatch, {a.KeyLevel, a.KeyBend, a.KeyEnabled}, a.filter,
                         currentSlot(a));
    else
        DecidePolyphonicFrame(state.params.polyDecision, a.KeyLevel, a.KeyBend, a.KeyEnabled,
                              currentSlot(a));
}

void DecideSingleLine() {
    RunState& state = run();
    AnalysisState& a = state.analysis;
    DecideSingleLineFrame(state.params.singleLine,
                          SingleLineRows{a.KeyLevel, a.KeyBend, a.NoteLevel, a.KeyEnabled},
                          a.singleLine, currentSlot(a));
}

void NameChord() {
    RunState& state = run();
    AnalysisState& a = state.analysis;
    NameRingChord(state.params.chordNaming, a.history, a.slot, a.pitchClassTotals,
                  state.status.chordText);
}

void StartNoteTracker() {
    RunState& state = run();
    StartTracker(state.params.tracker, state.analysis.tracker);
}

void TrackSlot() {
    RunState& state = run();
    AnalysisState& a = state.analysis;
    TrackerFrame frame;
    frame.slot = a.slot;
    frame.history = a.history;
    // beatLength is set only when the slot indexes into beatLengths; otherwise the frame keeps
    // TrackerFrame's default.
    if (a.slot >= 0 && a.slot < static_cast<int>(a.beatLengths.size()))
        frame.beatLength = a.beatLengths[size_t(a.slot)];
    frame.chordText = state.status.chordText;
    TrackerReport report = reportOf(state.status);
    // The sink holds no state, so a fresh one for each slot changes nothing.
    InstalledSink sink;
    TrackFrame(state.params.tracker, frame, a.tracker, report, sink);
    keepReport(report, state.status);
}

bool TrackerIdle() {
    const RunState& state = run();
    return TrackerIsIdle(state.params.tracker, state.analysis.tracker, state.status.chordText);
}

int TailFrameCount() {
    const RunState& state = run();
    // The count is taken from the bank's data for KeyMin, which is why the finish's silent tail
    // depends on the lowest key of the run.
    return ShortestNoteFrames(state.analysis.bank, state.settings().KeyMin);
}

}  // namespace velt::engine
