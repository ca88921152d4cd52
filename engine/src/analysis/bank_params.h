// The resonator bank's parameters from a run's geometry: one set-up for the engine's runs, the
// filter builder and the benchmarks, so that each builds the bank a run of that geometry builds.
#pragma once

#include "analysis/resonator_bank.h"
#include "project/geometry.h"

namespace velt::engine {

// The bank of a run of geometry g over the settled key range keyMin..keyMax, tuned to
// referencePitch; minimumLength is the shortest note in frames of live and single-key runs. The
// single line and a live run's file-run note lengths keep their defaults: the engine's run
// fills them from its settings.
BankParams BankParamsFor(const Geometry& g, double referencePitch, int keyMin, int keyMax,
                         int minimumLength);

}  // namespace velt::engine
