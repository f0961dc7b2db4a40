// sh ./run.sh as a new user runs it, in a pseudo-terminal, on a fresh copy
// of the source tree: what reaches the terminal before tavo's screen on the
// first run (which builds), on a second run (nothing to build) and on a run
// whose build fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/pty_session.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// The first build of a Release tavo, on a loaded machine.
constexpr std::chrono::minutes BuildTimeout{10};

const std::string Line = "run.sh: building tavo (about half a minute the first time)";
const char* const FirstRunText = "You need to set up your current station location.";

// The source tree without its builds, its history and the web tests'
// installed packages.
bool CopySources(const fs::path& from, const fs::path& to) {
  std::error_code failed;
  fs::create_directories(to, failed);
  for (auto it = fs::recursive_directory_iterator(from, failed);
       !failed && it != fs::recursive_directory_iterator(); it.increment(failed)) {
    const std::string name = it->path().filename().string();
    const bool skipped = name == ".git" || name == "node_modules" || (name == "build" && it.depth() == 0);
    if (skipped) {
      it.disable_recursion_pending();
      continue;
    }
    const fs::path target = to / fs::relative(it->path(), from);
    if (it->is_symlink()) {
      fs::copy_symlink(it->path(), target, failed);
    } else if (it->is_directory()) {
      fs::create_directory(target, failed);
    } else {
      fs::copy_file(it->path(), target, failed);
    }
  }
  return !failed;
}

// What reached the terminal before tavo's first control sequence, with the
// terminal's line ends ("\r\n") as the program's "\n".
std::string BeforeTavo(const std::string& output) {
  std::string text = output.substr(0, output.find('\x1b'));
  for (std::size_t at; (at = text.find("\r\n")) != std::string::npos;) text.replace(at, 2, "\n");
  return text;
}

class RunScript : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.Made());
    ASSERT_TRUE(CopySources(TAVO_SOURCE_DIR, source_));
    fs::create_directory(work_);
  }

  // Runs sh run.sh in the working directory until tavo's first-run screen
  // is up, then answers its question with n, which ends the run.  Returns
  // what reached the terminal.
  std::string RunUntilTavo() {
    PtyOptions options;
    options.workDir = work_.string();
    options.arguments = {(source_ / "run.sh").string()};
    PtySession run("/bin/sh", options);
    EXPECT_TRUE(run.Started());
    const bool shown = run.WaitForText(0, FirstRunText, BuildTimeout);
    EXPECT_TRUE(shown) << run.ScreenText() << "\n" << ReadFile(source_ / "build/release.log");
    if (shown) {
      run.SendKeys("n");
      EXPECT_EQ(run.WaitExit().status, 0);
    }
    return run.Output();
  }

  TempDir dir_{"tavo-run-script"};
  const fs::path source_ = dir_.Path() / "source";
  const fs::path work_ = dir_.Path() / "work";
};

// The first run says what it does on one line that its percentages then
// rewrite, up to 100%, counting the build of both programs at once; the
// second starts tavo with no output before it.
TEST_F(RunScript, SaysWhatItBuildsOnOneLineAndNothingWhenThereIsNothingToBuild) {
  const std::string first = BeforeTavo(RunUntilTavo());
  ASSERT_EQ(first.rfind(Line, 0), 0u) << first;
  ASSERT_EQ(first.find('\n'), first.size() - 1) << "one line: " << first;
  // After the line itself, each rewrite is the line with a higher
  // percentage.
  std::vector<int> percents;
  std::size_t at = Line.size();
  while ((at = first.find('\r', at)) != std::string::npos) {
    ++at;
    ASSERT_EQ(first.compare(at, Line.size() + 2, Line + ": "), 0) << first.substr(at);
    at += Line.size() + 2;
    const std::size_t percent = first.find('%', at);
    ASSERT_NE(percent, std::string::npos) << first.substr(at);
    percents.push_back(std::stoi(first.substr(at, percent - at)));
  }
  ASSERT_FALSE(percents.empty()) << first;
  for (std::size_t i = 1; i < percents.size(); ++i) EXPECT_GT(percents[i], percents[i - 1]) << first;
  EXPECT_EQ(percents.back(), 100) << first;
  // The build's own lines, in the log: one count for both programs never
  // falls back far (a parallel build's lines come a little out of order),
  // where a count for each in turn starts again from the bottom after the
  // first one's 100%.
  const std::string built = ReadFile(source_ / "build/release.log");
  EXPECT_NE(built.find("Built target tavo\n"), std::string::npos) << built;
  EXPECT_NE(built.find("Built target tavo-calc\n"), std::string::npos) << built;
  int highest = 0;
  std::string fellBack;  // the first line that fell back far
  std::istringstream lines(built);
  for (std::string line; std::getline(lines, line);) {
    if (line.empty() || line[0] != '[' || line.find("%]") == std::string::npos) continue;
    const int percent = std::stoi(line.substr(1));
    if (percent < highest - 20 && fellBack.empty())
      fellBack = "after " + std::to_string(highest) + "%: " + line;
    highest = std::max(highest, percent);
  }
  EXPECT_EQ(fellBack, "") << built;
  EXPECT_EQ(highest, 100) << built;

  EXPECT_EQ(BeforeTavo(RunUntilTavo()), "");

  // A build that fails shows the log's last lines, the compiler's error
  // among them, and where the whole log is; tavo does not start.
  std::ofstream(source_ / "app/main.cpp", std::ios::app) << "\n#error run.sh test: a broken build\n";
  PtyOptions options;
  options.workDir = work_.string();
  options.arguments = {(source_ / "run.sh").string()};
  PtySession broken("/bin/sh", options);
  const ExitResult end = broken.WaitExit(BuildTimeout);
  EXPECT_TRUE(end.ended);
  EXPECT_EQ(end.status, 1);
  EXPECT_EQ(broken.Output().find('\x1b'), std::string::npos) << "tavo started";
  const std::string said = BeforeTavo(broken.Output());
  EXPECT_EQ(said.rfind(Line, 0), 0u) << said;
  EXPECT_NE(said.find("#error run.sh test: a broken build"), std::string::npos) << said;
  const std::string log = fs::canonical(source_).string() + "/build/release.log";
  EXPECT_NE(said.find("run.sh: the build failed; the whole log is in " + log), std::string::npos) << said;
}

// Each percentage is shown as its line comes from the build, not when the
// build's output ends or fills a buffer: run.sh with a build that stands
// still after its first step (a cmake of the test's own, first on PATH, in
// a tree that is configured already) shows that step's percentage while
// it waits, then the rest, and starts the program it built.
TEST(RunScriptProgress, EachPercentageIsShownAsTheBuildGoes) {
  TempDir place("tavo-run-progress");
  ASSERT_TRUE(place.Made());
  const fs::path tree = place.Path() / "source", bin = place.Path() / "bin", go = place.Path() / "go";
  for (const fs::path& dir : {tree / "scripts", tree / "build/release/app", bin}) fs::create_directories(dir);
  fs::copy_file(fs::path(TAVO_SOURCE_DIR) / "run.sh", tree / "run.sh");
  fs::copy_file(fs::path(TAVO_SOURCE_DIR) / "scripts/deps.sh", tree / "scripts/deps.sh");
  WriteFile(tree / "build/release/CMakeCache.txt", "");
  WriteFile(tree / "build/release/app/tavo", "#!/bin/sh\necho 'the program built'\n");
  // At most a minute's wait for the test's word.
  WriteFile(bin / "cmake",
            "#!/bin/sh\n[ \"$1\" = --build ] || exit 1\n"
            "echo '[ 10%] Building CXX object text/CMakeFiles/text.dir/format.cpp.o'\n"
            "i=0\nwhile [ ! -e '" +
                go.string() +
                "' ] && [ $i -lt 1200 ]; do sleep 0.05; i=$((i + 1)); done\n"
                "echo '[100%] Linking CXX executable tavo'\necho '[100%] Built target tavo'\n");
  for (const fs::path& program : {tree / "build/release/app/tavo", bin / "cmake"}) {
    fs::permissions(program, fs::perms::owner_all, fs::perm_options::add);
  }
  PtyOptions options;
  options.workDir = place.Path().string();
  options.arguments = {
      "-c", "PATH='" + bin.string() + "':$PATH; export PATH; exec sh '" + (tree / "run.sh").string() + "'"};
  PtySession run("/bin/sh", options);
  ASSERT_TRUE(run.Started());
  EXPECT_TRUE(run.WaitUntil([&] { return run.Output().find(Line + ": 10%") != std::string::npos; },
                            std::chrono::seconds(20)))
      << "the first step's percentage did not come while the build waited: " << run.Output();
  WriteFile(go, "");
  const ExitResult end = run.WaitExit(std::chrono::seconds(60));
  EXPECT_TRUE(end.ended);
  EXPECT_EQ(end.status, 0);
  EXPECT_EQ(BeforeTavo(run.Output()), Line + "\r" + Line + ": 10%\r" + Line + ": 100%\nthe program built\n");
}

}  // namespace
