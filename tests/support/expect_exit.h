// GoogleTest checks of how a piece of the program ended on the headless
// console (tests/support/headless_run.h).
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "tests/support/headless_run.h"

// Expects action to end the program with this status and message (what
// RunErrorStop printed, or empty).
template <class Action>
void ExpectHeadlessExit(Action&& action, int status, const std::string& message) {
  const HeadlessRun run = RunHeadless(std::forward<Action>(action));
  ASSERT_TRUE(run.exit.has_value()) << "the run " << run.Describe() << " instead of ending";
  EXPECT_EQ(run.exit->status, status);
  EXPECT_EQ(run.exit->message, message);
}
