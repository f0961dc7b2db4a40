// The batch loop of tavo-calc: one request a line from a file descriptor,
// one tab-separated answer a line, in order.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "calc/point.h"

struct BatchSettings {
  bool exact = false;               // the exact geodesic instead of Thomas's
  bool header = false;              // a first line of column names
  const CalcPoint* home = nullptr;  // --home: every line is one point TO
  SquareCompletion squares = SquareCompletion::Centre;
  bool longPath = false;  // two points: the long path between them
  // --jobs: threads that answer the lines, written out in input order;
  // fewer when the system cannot start them all or the memory limits
  // (ulimit -v, ulimit -d) have no room for their stacks, the calling
  // thread answering when none can be.
  int jobs = 1;
  // Lines of another kind than points (tavo-calc --call -): when set, each
  // line is answered by answerLine instead of BatchLine (it appends the
  // line's row, or an ERROR row and gives false), from any of the --jobs
  // threads at once, and the header is answerHeader whatever the lines
  // hold.
  std::function<bool(std::string_view line, std::string& out)> answerLine;
  std::string_view answerHeader;
};

// The answer to one line (without its line end), appended to out with a
// line end:
//   * no words: an empty line;
//   * one point: grid, lat, lon (with home: the home station to it);
//   * two points: from_grid ... reverse_bearing;
//   * anything else: "ERROR", a tab and what is wrong.
// Words are separated by blanks or tabs; a carriage return before the line
// end is dropped.  Returns false for an ERROR line.
bool BatchLine(std::string_view line, const BatchSettings& settings, std::string& out);

// Read lines from input until its end, write the answers to output.  The
// input is read and the output written in blocks, so memory stays the same
// however long the input is; the answers so far are written out whenever
// the input has to be waited for, so that a program talking to tavo-calc
// through a pipe gets each answer when it has sent its line.  A last line
// without a line end is answered too, and a byte order mark before the
// first line is skipped.  With header, the column names come
// first: those of a single point when the first line with words holds one
// word and there is no home, else those of a pair; a later line of the
// other shape (one point among pairs, a pair among points) is then an
// ERROR row.
// Returns 0 when every line was good, 1 when any was not; 3 when input or
// output failed, with the reason in error.  Memory that runs out, on the
// calling thread or on one of the jobs' threads, ends the run by
// std::bad_alloc thrown to the caller once every thread has ended; what was
// written by then is whole lines, in input order.
int RunBatch(int input, int output, const BatchSettings& settings, std::string& error);

// The reads of the batch loop: like read(2) on the input, up to size bytes
// into data; the count, 0 at the end, -1 with errno on failure.
using BatchReader = std::function<ssize_t(char* data, std::size_t size)>;

// RunBatch with the input read through reader (the descriptor form reads
// the descriptor).  The answers do not depend on how the input is cut into
// reads: a line that arrives over any number of reads is answered as one.
int RunBatch(const BatchReader& reader, int output, const BatchSettings& settings, std::string& error);
