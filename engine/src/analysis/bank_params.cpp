/*
 * Copies a geometry's sample rate, key bounds, mode flags and hop size, plus the given pitch, key
 * range and minimum length, into a BankParams; other fields keep their defaults.
 */
#include "analysis/bank_params.h"

namespace velt::engine {

BankParams BankParamsFor(const Geometry& g, double referencePitch, int keyMin, int keyMax,
                         int minimumLength) {
    BankParams p;
    p.sampleRate = g.sampleRate;
    p.referencePitch = referencePitch;
    p.lowKey = g.LowKey;
    p.keyMin = keyMin;
    p.keyMax = keyMax;
    p.topKey = g.TopKey;
    p.singleKeyMode = g.singleKeyMode;
    p.liveRun = g.liveRun;
    p.hopSamples = g.hopSamples;
    p.minimumLength = minimumLength;
    return p;
}

}  // namespace velt::engine
