// tavo_hold_save STEP: tavo, with a station save that stops the process
// (SIGSTOP) at one step boundary, so that a test can kill it exactly there.
//
// A test program only: tavo itself is unchanged, takes no arguments and
// has no such hook.  Apart from the stop this is tavo's own main().
// STEP is one of Created, Written, Synced, Closed, Renamed.
#include <csignal>
#include <cstdio>
#include <cstring>

#include "app/run.h"
#include "station/save.h"

namespace {

struct StepName {
  const char* name;
  SaveStep step;
};

constexpr StepName StepNames[] = {
    {"Created", SaveStep::Created}, {"Written", SaveStep::Written}, {"Synced", SaveStep::Synced},
    {"Closed", SaveStep::Closed},   {"Renamed", SaveStep::Renamed},
};

SaveStep HoldAt = SaveStep::Created;

void StopAtHeldStep(SaveStep step) {
  if (step == HoldAt) std::raise(SIGSTOP);
}

}  // namespace

int main(int argc, char** argv) {
  const StepName* found = nullptr;
  if (argc == 2) {
    for (const StepName& s : StepNames) {
      if (std::strcmp(argv[1], s.name) == 0) found = &s;
    }
  }
  if (found == nullptr) {
    std::fputs("usage: tavo_hold_save Created|Written|Synced|Closed|Renamed\n", stderr);
    return 2;
  }
  HoldAt = found->step;
  StationFileCalls calls = DefaultStationFileCalls();
  calls.between = StopAtHeldStep;
  SetStationFileCalls(calls);
  return RunTavo();
}
