// How a piece of the program ended on the headless console (console/
// headless.h): it returned, it ended the program (HeadlessExit), or it
// waited for a key the test had not typed (HeadlessStarved).  For the unit
// tests and the fuzz targets; nothing here needs GoogleTest.
#pragma once

#include <optional>
#include <string>
#include <utility>

#include "console/headless.h"

struct HeadlessRun {
  std::optional<HeadlessExit> exit;  // set when the program ended
  bool starved = false;              // it waited for a key not typed

  bool Returned() const { return !exit && !starved; }
  // What the run did, for a failure message.
  std::string Describe() const {
    if (starved) return "waited for a key";
    if (exit) return "ended with status " + std::to_string(exit->status) + " \"" + exit->message + "\"";
    return "returned";
  }
};

// Runs action on the headless console and tells how it ended.
template <class Action>
HeadlessRun RunHeadless(Action&& action) {
  HeadlessRun run;
  try {
    std::forward<Action>(action)();
  } catch (const HeadlessExit& exit) {
    run.exit = exit;
  } catch (const HeadlessStarved&) {
    run.starved = true;
  }
  return run;
}
