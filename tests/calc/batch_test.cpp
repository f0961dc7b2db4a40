// The batch loop: one answer a line, in order, bad lines in the middle,
// the header, and input in awkward pieces.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "calc/batch.h"
#include "calc/output.h"
#include "tests/support/device_nodes.h"
#include "tests/support/temp_dir.h"
#include "text/write_all.h"

namespace {

struct BatchRun {
  int status;
  std::string out;
  std::size_t reads;  // the reads that returned bytes
};

// Runs the batch loop on input that arrives in exactly these pieces, one a
// read, as a slow writer would send them, and collects the output through a
// pipe.
BatchRun FeedPieces(const std::vector<std::string>& pieces, const BatchSettings& settings) {
  std::size_t next = 0, offset = 0, reads = 0;
  auto reader = [&](char* data, std::size_t size) -> ssize_t {
    if (next == pieces.size()) return 0;
    const std::size_t n = std::min(size, pieces[next].size() - offset);
    pieces[next].copy(data, n, offset);
    offset += n;
    if (offset == pieces[next].size()) {
      ++next;
      offset = 0;
    }
    ++reads;
    return static_cast<ssize_t>(n);
  };
  int out[2];
  EXPECT_EQ(pipe(out), 0);
  std::string collected;
  std::thread collector([&] {
    char buf[4096];
    ssize_t n;
    while ((n = read(out[0], buf, sizeof buf)) > 0) collected.append(buf, static_cast<std::size_t>(n));
  });
  std::string error;
  const int status = RunBatch(reader, out[1], settings, error);
  close(out[1]);
  collector.join();
  close(out[0]);
  EXPECT_EQ(error, "");
  return {status, collected, reads};
}

// The input in pieces of the given size.
BatchRun Feed(const std::string& input, const BatchSettings& settings, std::size_t piece = 1 << 20) {
  std::vector<std::string> pieces;
  for (std::size_t i = 0; i < input.size(); i += piece) pieces.push_back(input.substr(i, piece));
  return FeedPieces(pieces, settings);
}

std::string Answer(const std::string& line, const BatchSettings& settings = {}) {
  std::string out;
  BatchLine(line, settings, out);
  return out;
}

TEST(CalcBatch, EveryLineGetsItsAnswerInOrder) {
  const std::string good1 = "FN31pr JO01aa", good2 = "42.5,-71.25", good3 = "FN31\tQF56od";
  const std::string input = "\xEF\xBB\xBF" + good1 + "\n\nFN31p\n" + good2 + "\n  \t \nxx yy zz\n" + good3 +
                            "\r\n" + "42.5,200 FN31\n" + good1;  // a byte order mark first, no line end last
  const BatchRun r = Feed(input, {});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, Answer(good1) + "\n" + "ERROR\t\"FN31p\": a grid square has 2, 4, 6 or 8 characters\n" +
                       Answer(good2) + "\n" + "ERROR\t\"zz\": a third point on the line\n" + Answer(good3) +
                       "ERROR\t\"42.5,200\": longitude beyond 180 degrees\n" + Answer(good1));
  // The good answers are the rows of the single requests.
  EXPECT_EQ(Answer(good1), "FN31pr\tJO01aa\t5458.763\t3391.918\t52.82\t289.12\n");
  EXPECT_EQ(Answer(good2), "FN42im\t42.500000\t-71.250000\n");
}

// A blank after the comma stays inside the point, on a line of one point
// or of two.
TEST(CalcBatch, ABlankAfterTheCommaIsPartOfThePoint) {
  struct Case {
    const char *line, *same;
  };
  const Case cases[] = {
      {"42.5, -71.25", "42.5,-71.25"},
      {"42.5,\t-71.25 FN31pr", "42.5,-71.25 FN31pr"},
      {"FN31pr  -33.87,  151.21", "FN31pr -33.87,151.21"},
      {"42.5, -71.25 -33.87, 151.21", "42.5,-71.25 -33.87,151.21"},
      {"42.5, ", "42.5,"},  // nothing after the comma: no longitude
      {"42.5, -71.25 FN31pr JO01aa", "42.5,-71.25 FN31pr JO01aa"},
  };
  for (const Case& c : cases) EXPECT_EQ(Answer(c.line), Answer(c.same)) << c.line;
}

TEST(CalcBatch, ErrorsShowControlCharactersAsEscapes) {
  // An Esc sequence and a carriage return in the middle of a word: the
  // answer is one row that carries neither to the terminal.
  EXPECT_EQ(Answer("FN\x1b[2J1 JO01aa"),
            "ERROR\t\"FN\\x1b[2J1\": a grid square has 2, 4, 6 or 8 characters\n");
  EXPECT_EQ(Answer("FN31pr JO01aa x\ry"), "ERROR\t\"x\\x0dy\": a third point on the line\n");
}

TEST(CalcBatch, AllGoodIsStatusZeroWhateverThePieces) {
  std::string input, expected;
  for (int i = 0; i < 2000; ++i) {
    const std::string line =
        std::to_string(i % 90) + "." + std::to_string(i) + "," + std::to_string(i % 180) + " FN31pr";
    input += line + "\n";
    expected += Answer(line);
  }
  for (std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{65536}, std::size_t{1} << 20}) {
    const BatchRun r = Feed(input, {}, piece);
    EXPECT_EQ(r.status, 0) << piece;
    EXPECT_EQ(r.out, expected) << piece;
  }
}

TEST(CalcBatch, HomeAndHeader) {
  CalcPoint home;
  std::string why;
  ASSERT_TRUE(ParsePoint("FN31pr", home, why));
  BatchSettings settings;
  settings.home = &home;
  settings.header = true;
  const BatchRun r = Feed("\nJO01aa\nFN31pr JO01aa\n", settings);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, std::string(PairHeader) + "\n\nFN31pr\tJO01aa\t5458.763\t3391.918\t52.82\t289.12\n" +
                       "ERROR\t\"JO01aa\": a second point on the line, but --home takes one\n");
  // Without home, a first line of one point gives the point's columns; an
  // empty input the pair's.
  settings.home = nullptr;
  EXPECT_EQ(Feed("FN31pr\n", settings).out, std::string(PointHeader) + "\nFN31pr\t41.729167\t-72.708333\n");
  EXPECT_EQ(Feed("", settings).out, std::string(PairHeader) + "\n");
}

// Under --header every row has the header's columns: a line of the other
// shape is an ERROR row, and the run's status says so.  Without --header the
// shapes may mix.
TEST(CalcBatch, UnderTheHeaderALineOfTheOtherShapeIsAnError) {
  const std::string pair = "FN31pr\tJO01aa\t5458.763\t3391.918\t52.82\t289.12\n";
  const std::string point = "QF56od\t-33.854167\t151.208333\n";
  const std::string onePoint = "ERROR\tone point on a line, under --header's columns of a pair\n";
  const std::string twoPoints = "ERROR\ttwo points on a line, under --header's columns of a single point\n";
  struct Case {
    bool header;
    const char* input;
    std::string out;
    int status;
  };
  const Case cases[] = {
      {true, "FN31pr JO01aa\nQF56od\nFN31pr JO01aa\n",
       std::string(PairHeader) + "\n" + pair + onePoint + pair, 1},
      {true, "QF56od\nFN31pr JO01aa\n\nQF56od\n",
       std::string(PointHeader) + "\n" + point + twoPoints + "\n" + point, 1},
      {true, "\n  \nQF56od\r\nFN31pr\tJO01aa\r\n", std::string(PointHeader) + "\n\n\n" + point + twoPoints,
       1},
      {true, "FN31pr JO01aa\nFN31pr JO01aa\n", std::string(PairHeader) + "\n" + pair + pair, 0},
      {false, "FN31pr JO01aa\nQF56od\n", pair + point, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    BatchSettings settings;
    settings.header = c.header;
    const BatchRun r = Feed(c.input, settings);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.status, c.status);
  }
}

TEST(CalcBatch, AnOverlongLineIsOneErrorAndTheRestGoesOn) {
  const std::string longLine(10000, 'x');
  const BatchRun r = Feed("FN31pr\n" + longLine + "\nFN31pr\n", {}, 3000);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.reads, 4u);
  EXPECT_EQ(r.out, Answer("FN31pr") + "ERROR\ta line longer than 4096 characters\n" + Answer("FN31pr"));
}

// An overlong line that arrives over several reads is one error, and
// nothing of it reaches the next line's answer, however the reads fall.
TEST(CalcBatch, AnOverlongLineOverSeveralReads) {
  const std::string a4000(4000, 'A'), a5000(5000, 'A');
  const std::string tooLong = "ERROR\ta line longer than 4096 characters\n";
  struct Case {
    const char* name;
    std::vector<std::string> pieces;
    std::string want;
  };
  const Case cases[] = {
      {"2 reads, the tail with the next line", {a5000, " FN31pr \nJO01aa\n"}, tooLong + Answer("JO01aa")},
      {"3 reads, the tail alone", {a5000, " FN31pr ", "\nJO01aa\n"}, tooLong + Answer("JO01aa")},
      {"4 reads, over the limit in the second",
       {"QF56od\n" + a4000, a4000, " FN31pr ", "\nJO01aa"},
       Answer("QF56od") + tooLong + Answer("JO01aa")},
      {"2 reads, over the limit only with the line end",
       {a4000, std::string(97, 'A') + "\nJO01aa\n"},
       tooLong + Answer("JO01aa")},
      {"2 reads, 4096 characters are a line",
       {a4000, std::string(96, 'A') + "\nJO01aa\n"},
       Answer(std::string(4096, 'A')) + Answer("JO01aa")},
      {"3 reads, the input ends in the long line", {"FN31pr\n", a5000, "A"}, Answer("FN31pr") + tooLong},
  };
  for (const Case& c : cases) {
    const BatchRun r = FeedPieces(c.pieces, {});
    EXPECT_EQ(r.reads, c.pieces.size()) << c.name;
    EXPECT_EQ(r.status, 1) << c.name;
    EXPECT_EQ(r.out, c.want) << c.name;
  }
}

TEST(CalcBatch, AnswersComeBeforeTheNextLineIsSent) {
  // A program talking to tavo-calc over pipes sends a line and waits for
  // the answer before it sends the next; with --jobs too.
  for (const int jobs : {1, 2}) {
    int in[2], out[2];
    ASSERT_EQ(pipe(in), 0);
    ASSERT_EQ(pipe(out), 0);
    std::string error;
    int status = -1;
    BatchSettings settings;
    settings.jobs = jobs;
    std::thread batch([&] { status = RunBatch(in[0], out[1], settings, error); });
    for (const char* line : {"FN31pr JO01aa\n", "QF56od\n", "JO01aa FN31pr\n"}) {
      ASSERT_EQ(WriteAll(in[1], line), 0);
      std::string got;
      char c;
      while (got.empty() || got.back() != '\n') {
        ASSERT_EQ(read(out[0], &c, 1), 1);
        got += c;
      }
      EXPECT_EQ(got, Answer(std::string(line).substr(0, std::string(line).size() - 1))) << jobs << " jobs";
    }
    close(in[1]);
    batch.join();
    EXPECT_EQ(status, 0);
    close(in[0]);
    close(out[0]);
    close(out[1]);
  }
}

// --jobs answers every input as one thread does, byte for byte and with
// the same status, however the input is cut into reads: lines of every
// kind, the header's shapes, a byte order mark, carriage returns, overlong
// lines, and runs long enough to fill many of the threads' chunks.
TEST(CalcBatch, JobsGiveTheOneThreadOutput) {
  std::mt19937 random(21);
  const char* kinds[] = {"FN31pr JO01aa",
                         "42.5,-71.25 -33.87,151.21",
                         "QF56od",
                         "",
                         "xyzzy",
                         "FN31pr\r",
                         "FN31pr JO01aa QF56od",
                         "  JO01aa\t FN31pr  ",
                         "91,0 FN31pr",
                         "-0.0,0 0,180"};
  std::string mixed;
  for (int i = 0; i < 5000; ++i) {
    if (i % 997 == 500) {
      mixed += std::string(5000, 'A') + "\n";
    } else {
      mixed += std::string(kinds[random() % std::size(kinds)]) + "\n";
    }
  }
  std::string pairs;
  for (int i = 0; i < 3000; ++i) pairs += "FN31pr JO01aa\n";
  const CalcPoint home{41.5L, -73, "FN31"};
  struct Case {
    const char* name;
    std::string input;
    bool header;
    const CalcPoint* home;
  };
  const Case cases[] = {
      {"mixed", mixed, false, nullptr},
      {"mixed under a header", "\n\n" + mixed, true, nullptr},
      {"points under a header", "\xEF\xBB\xBFQF56od\n" + mixed, true, nullptr},
      {"with home", mixed, true, &home},
      {"pairs, no line end at the end", pairs + "FN31pr JO01aa", false, nullptr},
      {"only empty lines under a header", "\n\n\n", true, nullptr},
      {"an overlong first line", std::string(5000, 'A') + "\n" + pairs, true, nullptr},
  };
  for (const Case& c : cases) {
    BatchSettings one;
    one.header = c.header;
    one.home = c.home;
    const BatchRun want = Feed(c.input, one);
    for (const int jobs : {2, 3, 8}) {
      for (const std::size_t piece : {std::size_t{1} << 20, std::size_t{4097}, std::size_t{13}}) {
        BatchSettings settings = one;
        settings.jobs = jobs;
        const BatchRun got = Feed(c.input, settings, piece);
        EXPECT_EQ(got.status, want.status) << c.name << ", " << jobs << " jobs, pieces of " << piece;
        EXPECT_TRUE(got.out == want.out) << c.name << ", " << jobs << " jobs, pieces of " << piece;
      }
    }
  }
}

// A write that fails is status 3 with its reason, with --jobs as without.
TEST(CalcBatch, AFailedWriteIsStatusThree) {
  std::string input;
  for (int i = 0; i < 20000; ++i) input += "FN31pr JO01aa\n";
  TempDir place("tavo-batch-full");
  ASSERT_TRUE(place.Made());
  if (!MakeDeviceNode(place.Path() / "full", DeviceNode::Full))
    GTEST_SKIP() << "no full device can be made here";
  const int full = open((place.Path() / "full").c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(full, 0);
  for (const int jobs : {1, 2, 4}) {
    std::size_t offset = 0;
    auto reader = [&](char* data, std::size_t size) -> ssize_t {
      const std::size_t n = std::min(size, input.size() - offset);
      input.copy(data, n, offset);
      offset += n;
      return static_cast<ssize_t>(n);
    };
    BatchSettings settings;
    settings.jobs = jobs;
    std::string error;
    EXPECT_EQ(RunBatch(reader, full, settings, error), 3) << jobs << " jobs";
    EXPECT_EQ(error, "cannot write the output: No space left on device") << jobs << " jobs";
  }
  close(full);
}

}  // namespace
