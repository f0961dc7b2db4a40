#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "text/format.h"
#include "text/io_error.h"
#include "text/textfile.h"
#include "tests/support/temp_dir.h"

namespace {

// A fresh directory for each test, removed afterwards.
class TextFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.Made());
    // The code outlives a test: one left pending by an earlier failure would silence the reads and
    // writes of the next.
    IoErrorCode = 0;
  }

  std::string Path(const char* name) const { return (dir_.Path() / name).string(); }
  // Returns the path so that a file can be made and opened in one statement; the c_str() of that
  // temporary string is valid only until the statement ends.
  std::string Put(const char* name, const std::string& bytes) const {
    WriteFile(Path(name), bytes);
    return Path(name);
  }
  std::string Get(const char* name) const { return ReadFile(Path(name)); }

  TempDir dir_{"tavo-textfile"};
};

struct ReadCase {
  const char* name;
  std::string bytes;
  bool skipBetween;  // SkipLine after the first number
  // A number that is missing or malformed is expected as 0; only wantError tells the two apart.
  long double first, second;
  int wantError;
};

TEST_F(TextFileTest, ReadNumber) {
  // In the last case the number starts at offset 506, so a 512-byte buffer ends after "-12345" and
  // "6.75" comes with the next read.
  const ReadCase cases[] = {
      {"one line", "  42.500   71.250\r\n", false, 42.5L, 71.25L, 0},
      {"two lines", "42.500\r\n71.250\r\n", true, 42.5L, 71.25L, 0},
      {"LF only", "42.5\n71.25\n", true, 42.5L, 71.25L, 0},
      {"no line end", "42.5 71.25", false, 42.5L, 71.25L, 0},
      {"missing second", "42.5\r\n", true, 42.5L, 0, 0},
      {"char 26 ends", "42.5\x1a 71.25\r\n", false, 42.5L, 0, 0},
      {"empty file", "", false, 0, 0, 0},
      {"malformed", "42.5 7x\r\n", false, 42.5L, 0, IoInvalidNumber},
      {"across the buffer", std::string(506, ' ') + "-123456.75 8", false, -123456.75L, 8, 0},
  };
  for (const auto& c : cases) {
    TextFile file;
    OpenTextFile(file, Put("n.dat", c.bytes).c_str());
    ASSERT_EQ(IoErrorCode, 0) << c.name;
    EXPECT_EQ(ReadNumber(file), c.first) << c.name;
    if (c.skipBetween) SkipLine(file);
    EXPECT_EQ(ReadNumber(file), c.second) << c.name;
    // Taken before the close, so that the check after it sees an error of the close alone.
    EXPECT_EQ(TakeIoError(), c.wantError) << c.name;
    CloseTextFile(file);
    EXPECT_EQ(IoErrorCode, 0) << c.name;
  }
}

TEST_F(TextFileTest, ReadTextStopsAtTheLineEnd) {
  TextFile file;
  // The literal is split after \x1a because the "a" and "f" of "after" are hex digits and would be
  // read as part of the escape.
  OpenTextFile(file, Put("t.dat",
                         "hello\r\nworld\nlast\x1a"
                         "after")
                         .c_str());
  EXPECT_EQ(ReadText(file, 3), "hel");
  EXPECT_EQ(ReadText(file, 255), "lo");
  EXPECT_EQ(ReadText(file, 255), "");  // the line end stays unread
  SkipLine(file);
  EXPECT_EQ(ReadText(file, 255), "world");
  SkipLine(file);
  EXPECT_EQ(ReadText(file, 255), "last");
  SkipLine(file);
  EXPECT_EQ(ReadText(file, 255), "");  // character 26 is the end
  EXPECT_EQ(IoErrorCode, 0);
  CloseTextFile(file);
}

TEST_F(TextFileTest, PendingErrorSilencesFileReads) {
  IoErrorCode = IoAccessDenied;
  TextFile in;
  OpenTextFile(in, Put("r.dat", "12\r\n").c_str());  // so does opening
  EXPECT_GE(in.fd, 0);
  EXPECT_EQ(ReadNumber(in), 0);
  EXPECT_EQ(ReadText(in, 10), "");
  EXPECT_EQ(TakeIoError(), IoAccessDenied);
  EXPECT_EQ(ReadNumber(in), 12);  // nothing was consumed meanwhile
  CloseTextFile(in);
}

TEST_F(TextFileTest, FailuresSetDosErrorCodes) {
  mkdir(Path("sub").c_str(), 0755);
  Put("plain", "x");
  struct Case {
    const char* what;
    std::string name;
    int want;
  };
  const Case cases[] = {
      {"missing file", Path("missing.dat"), IoFileNotFound},
      {"missing directory", Path("nodir/x.dat"), IoPathNotFound},
      {"file used as directory", Path("plain/x.dat"), IoPathNotFound},
      {"open a directory", Path("sub"), IoAccessDenied},
  };
  for (const auto& c : cases) {
    TextFile file;
    OpenTextFile(file, c.name.c_str());
    EXPECT_EQ(TakeIoError(), c.want) << c.what;
    EXPECT_EQ(file.fd, -1) << c.what;
  }
}

TEST_F(TextFileTest, UnopenedFiles) {
  TextFile file;
  EXPECT_EQ(ReadNumber(file), 0);
  EXPECT_EQ(TakeIoError(), IoFileNotOpen);
  CloseTextFile(file);
  EXPECT_EQ(TakeIoError(), IoFileNotOpen);
}

// A run that ends in a stop unwinds past CloseTextFile: the file closes
// with its scope, an already closed one with no error.
TEST_F(TextFileTest, AFileStillOpenClosesWithItsScope) {
  int readFd = -1;
  {
    TextFile in, closed;
    OpenTextFile(in, Put("o.dat", "1\r\n").c_str());
    OpenTextFile(closed, Path("o.dat").c_str());
    CloseTextFile(closed);
    readFd = in.fd;
    ASSERT_GE(readFd, 0);
  }
  EXPECT_EQ(fcntl(readFd, F_GETFD), -1);
  EXPECT_EQ(IoErrorCode, 0);
}

int PollCalls = 0;
void CountPoll() { ++PollCalls; }

// A long read calls the installed poll once every 32 KB read (64 reads of
// the 512-byte buffer, the one that finds the end included), whichever read
// routine takes the characters, and calls nothing without one.  The file is
// blanks with one number at its end, so the read goes through all of it.
TEST_F(TextFileTest, ALongReadCallsThePollEvery32KB) {
  // The file is one byte longer than its blanks. With 1 << 20 blanks it has 1048577 bytes: 2048
  // full reads, one of a single byte and one that finds the end make 2050, and 2050 / 64 gives 32
  // whole groups.
  struct Case {
    std::size_t blanks;
    bool installed;
    int wantCalls;
  } cases[] = {
      {0, true, 0},        {62 * 512 - 1, true, 0},  // 62 reads hold it, the end is the 63rd
      {62 * 512, true, 1},                           // 63 reads hold it, the end is the 64th
      {1 << 20, true, 32},                           // 2050 reads
      {1 << 20, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.blanks);
    PollCalls = 0;
    SetTextFilePoll(c.installed ? CountPoll : nullptr);
    TextFile file;
    OpenTextFile(file, Put("long.dat", std::string(c.blanks, ' ') + "7").c_str());
    EXPECT_EQ(ReadNumber(file), 7);
    // The end must not be read for again here: with 62 * 512 - 1 blanks that would be the 64th
    // read and would call the poll.
    EXPECT_EQ(ReadNumber(file), 0);  // at the end
    EXPECT_EQ(TakeIoError(), 0);
    CloseTextFile(file);
    EXPECT_EQ(PollCalls, c.wantCalls);
  }
  // The poll is not tied to a file, so it would go on counting in later tests. The loop uses only
  // EXPECT checks, which do not return early, so a failed one still reaches this line.
  SetTextFilePoll(nullptr);
}

}  // namespace
