#include "calc/batch.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "calc/output.h"
#include "text/escape.h"
#include "text/word_message.h"
#include "text/write_all.h"

namespace {

constexpr std::size_t InputBlock = 1 << 16;
constexpr std::size_t OutputBlock = 1 << 16;
// A line longer than this is answered as an error without being kept.
constexpr std::size_t LineLimit = 4096;

constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Up to three words of the line; count is the number found (3: three or
// more).  A word that ends in a comma goes on over the blanks after it, so
// "42.5, -71.25" is one point.
int SplitWords(std::string_view line, std::string_view words[3]) {
  int count = 0;
  std::size_t i = 0;
  while (i < line.size() && count < 3) {
    while (i < line.size() && IsBlank(line[i])) ++i;
    if (i == line.size()) break;
    const std::size_t start = i;
    for (;;) {
      while (i < line.size() && !IsBlank(line[i])) ++i;
      std::size_t next = i;
      while (next < line.size() && IsBlank(line[next])) ++next;
      if (line[i - 1] != ',' || next == line.size()) break;
      i = next;
    }
    words[count++] = line.substr(start, i - start);
  }
  return count;
}

// The reason quotes the line, so its control characters are shown as
// escapes: they would act on a terminal, and a tab or a carriage return
// would break the row.
bool ErrorLine(std::string& out, std::string_view why) {
  out += "ERROR\t";
  out += EscapeMessage(why);
  out += '\n';
  return false;
}

// ERROR, then "word": what.
bool WordError(std::string& out, std::string_view word, std::string_view what) {
  return ErrorLine(out, WordMessage(word, what));
}

}  // namespace

bool BatchLine(std::string_view line, const BatchSettings& settings, std::string& out) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  std::string_view words[3];
  const int count = SplitWords(line, words);
  if (count == 0) {
    out += '\n';
    return true;
  }
  if (count == 3) return WordError(out, words[2], "a third point on the line");
  if (count == 2 && settings.home != nullptr) {
    return WordError(out, words[1], "a second point on the line, but --home takes one");
  }
  std::string why;
  CalcPoint first, second;
  if (!ParsePoint(words[0], first, why, settings.squares)) return ErrorLine(out, why);
  if (count == 1 && settings.home == nullptr) {
    AppendPointRow(out, first);
    return true;
  }
  const CalcPoint* from = settings.home;
  const CalcPoint* to = &first;
  if (count == 2) {
    if (!ParsePoint(words[1], second, why, settings.squares)) return ErrorLine(out, why);
    from = &first;
    to = &second;
  }
  CalcLine result;
  ComputeLine(*from, *to, settings.exact, result, settings.longPath);
  AppendPairRow(out, *from, *to, result);
  return true;
}

int RunBatch(int input, int output, const BatchSettings& settings, std::string& error) {
  return RunBatch([input](char* data, std::size_t size) { return read(input, data, size); }, output, settings,
                  error);
}

int RunBatch(const BatchReader& reader, int output, const BatchSettings& settings, std::string& error) {
  std::vector<char> block(InputBlock);
  std::string out;
  out.reserve(OutputBlock + LineLimit);
  // The start of a line that runs past the read, while it is within the
  // limit.  Once the line is over the limit, tooLongLine is set and the
  // rest of it, up to its line end, is passed over without being kept.
  std::string carry;
  bool tooLongLine = false;
  bool allGood = true;
  bool headerDone = !settings.header;
  bool pointColumns = false;  // the header's columns are those of a single point
  long pendingEmpty = 0;      // empty lines before the first with words, held for the header

  auto flush = [&]() -> bool {
    if (const int failed = WriteAll(output, out); failed != 0) {
      error = std::string("cannot write the output: ") + std::strerror(failed);
      return false;
    }
    out.clear();
    return true;
  };
  auto startOutput = [&](std::string_view header) {
    out += header;
    out += '\n';
    out.append(static_cast<std::size_t>(pendingEmpty), '\n');
    headerDone = true;
  };
  bool firstLine = true;
  auto answer = [&](std::string_view line) {
    // A byte order mark, as some editors put before a file's first line.
    if (firstLine && line.substr(0, ByteOrderMark.size()) == ByteOrderMark)
      line.remove_prefix(ByteOrderMark.size());
    firstLine = false;
    if (settings.header) {
      std::string_view words[3];
      std::string_view trimmed = line;
      if (!trimmed.empty() && trimmed.back() == '\r') trimmed.remove_suffix(1);
      const int count = SplitWords(trimmed, words);
      if (!headerDone) {
        if (count == 0) {
          ++pendingEmpty;
          return;
        }
        // The columns of a single point when the first line with words
        // holds one word and there is no home.
        pointColumns = count == 1 && settings.home == nullptr;
        startOutput(pointColumns ? PointHeader : PairHeader);
      }
      // Under the header every row has its columns: a line of the other
      // shape is an error, not a row of other columns.
      if (settings.home == nullptr && count == (pointColumns ? 2 : 1)) {
        ErrorLine(out, pointColumns ? "two points on a line, under --header's columns of a single point"
                                    : "one point on a line, under --header's columns of a pair");
        allGood = false;
        return;
      }
    }
    if (!BatchLine(line, settings, out)) allGood = false;
  };
  auto tooLong = [&]() {
    firstLine = false;
    if (!headerDone) startOutput(PairHeader);
    ErrorLine(out, "a line longer than 4096 characters");
    allGood = false;
  };

  for (;;) {
    const ssize_t n = reader(block.data(), block.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      error = std::string("cannot read the input: ") + std::strerror(errno);
      flush();
      return 3;
    }
    if (n == 0) break;
    std::string_view data(block.data(), static_cast<std::size_t>(n));
    for (;;) {
      const std::size_t end = data.find('\n');
      if (end == std::string_view::npos) {
        // The line goes on in the next read.
        if (tooLongLine) break;
        if (carry.size() + data.size() > LineLimit) {
          tooLongLine = true;
          carry.clear();
        } else {
          carry.append(data);
        }
        break;
      }
      if (tooLongLine || carry.size() + end > LineLimit) {
        tooLong();
      } else if (!carry.empty()) {
        carry.append(data.substr(0, end));
        answer(carry);
      } else {
        answer(data.substr(0, end));
      }
      carry.clear();
      tooLongLine = false;
      data.remove_prefix(end + 1);
      if (out.size() >= OutputBlock && !flush()) return 3;
    }
    // The next read may wait for the writer: give it what it asked so far.
    if (!out.empty() && !flush()) return 3;
  }
  if (tooLongLine) {
    tooLong();
  } else if (!carry.empty()) {
    answer(carry);
  }
  if (!headerDone) startOutput(PairHeader);
  if (!flush()) return 3;
  return allGood ? 0 : 1;
}
