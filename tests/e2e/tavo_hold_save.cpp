// tavo_hold_save STEP [named]: tavo, with a station save that stops the
// process (SIGSTOP) at one step boundary, so that a test can kill it
// exactly there.  With "named" the save takes the way of file systems
// without unnamed files: its temporary file has a name from the start.
//
// A test program only: tavo itself is unchanged, takes no such argument and
// has no such hook.  Apart from the stop, and the step named where tavo
// reads --help and --version, this is tavo's own main().
// STEP is one of Created, Written, Synced, Closed, Renamed.
#include <cerrno>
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

int NoUnnamedFiles(const char*, mode_t) {
  errno = EOPNOTSUPP;
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  const StepName* found = nullptr;
  const bool named = argc == 3 && std::strcmp(argv[2], "named") == 0;
  if (argc == 2 || named) {
    for (const StepName& s : StepNames) {
      if (std::strcmp(argv[1], s.name) == 0) found = &s;
    }
  }
  if (found == nullptr) {
    std::fputs("usage: tavo_hold_save Created|Written|Synced|Closed|Renamed [named]\n", stderr);
    return 2;
  }
  HoldAt = found->step;
  StationFileCalls calls = DefaultStationFileCalls();
  calls.between = StopAtHeldStep;
  if (named) calls.openUnnamed = NoUnnamedFiles;
  SetStationFileCalls(calls);
  return RunTavo();
}
