#pragma once
// How varenta-export ends on SIGINT, SIGTERM or SIGHUP: while outputs are
// being staged, the staged files are removed, one line says that the old
// outputs are unchanged, and the process ends by the signal. Once the
// outputs begin to replace their old files the signals are held back, so
// the replacements are never cut off halfway; the run then ends as usual.
namespace varenta::table {

void RemoveStagedOutputsOnEndingSignals();
void HoldEndingSignals();

}  // namespace varenta::table
