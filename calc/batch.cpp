#include "calc/batch.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <exception>
#include <mutex>
#include <new>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "calc/memory_left.h"
#include "calc/output.h"
#include "calc/status.h"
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

namespace {

// The answer to a line once the first line and the header are behind: the
// row, or an ERROR row for a line of the other shape under the header.
// False for an ERROR row.
bool AnswerLine(std::string_view line, const BatchSettings& settings, bool pointColumns, std::string& out) {
  if (settings.answerLine) return settings.answerLine(line, out);
  if (settings.header && settings.home == nullptr) {
    std::string_view words[3];
    std::string_view trimmed = line;
    if (!trimmed.empty() && trimmed.back() == '\r') trimmed.remove_suffix(1);
    // Under the header every row has its columns: a line of the other
    // shape is an error, not a row of other columns.
    if (SplitWords(trimmed, words) == (pointColumns ? 2 : 1)) {
      return ErrorLine(out, pointColumns ? "two points on a line, under --header's columns of a single point"
                                         : "one point on a line, under --header's columns of a pair");
    }
  }
  return BatchLine(line, settings, out);
}

// The header when the first line cannot choose it: a pair's, or that of
// the lines' other kind.
std::string_view FixedHeader(const BatchSettings& settings) {
  return settings.answerLine ? settings.answerHeader : PairHeader;
}

constexpr std::string_view TooLongReason = "a line longer than 4096 characters";

// --jobs: runs of lines (chunks) answered by worker threads while the
// caller reads on, and written out in input order by a writer thread.  The
// chunks are a ring of a few per thread, reused, so memory stays bounded
// however long the input is: the reader waits for the oldest chunk to be
// written when every one is in use.
//
// Threads that cannot be started (no room for their stacks under a memory
// limit) leave fewer workers.  An exception leaving a thread's function
// would end the program, so each thread catches what its work throws (an
// allocation refused, std::bad_alloc) and hands it to the caller, which
// throws it again from Finish once every thread has ended: memory that
// runs out on a worker ends the run as it does on one thread.  The chunk
// being answered then is not written, nor any after it, so the output is
// whole lines in input order.
class BatchJobs {
 public:
  // A line over the limit is noted by this end.
  static constexpr std::uint32_t TooLong = 0xffffffffu;

  struct Chunk {
    std::string input;                // the lines, one after the other
    std::vector<std::uint32_t> ends;  // where each ends in input, or TooLong
    std::string output;
    bool allGood = true;
    bool done = false;
    bool failed = false;  // not answered whole: neither it nor a later chunk is written
  };

  BatchJobs(int jobs, int output, const BatchSettings& settings, bool pointColumns)
      : output_(output),
        settings_(settings),
        pointColumns_(pointColumns),
        ring_(static_cast<std::size_t>(jobs) * ChunksPerWorker) {
    workers_.reserve(static_cast<std::size_t>(jobs));
  }
  ~BatchJobs() { Stop(); }
  BatchJobs(const BatchJobs&) = delete;
  BatchJobs& operator=(const BatchJobs&) = delete;

  // Starts the writer, then up to the ring's share of workers; the number
  // of workers running, 0 when the memory limits leave no room for one or
  // not even the writer and one worker could be started (and then none
  // runs).  Called once, before anything else.
  std::size_t Start() {
    std::size_t wanted = ring_.size() / ChunksPerWorker;
    // Under a memory limit, no more workers than the room left holds with
    // their stacks and buffers, beside the writer's stack and a spare: a
    // thread started into the last of the room would leave none for the
    // answers.
    if (const std::size_t left = MemoryLeft(); left != SIZE_MAX) {
      const std::size_t stack = ThreadStackBytes(), kept = stack + SpareBytes;
      const std::size_t fit = left > kept ? (left - kept) / (stack + WorkerBufferBytes) : 0;
      if (fit == 0) return 0;
      wanted = std::min(wanted, fit);
    }
    if (!StartThread(writer_, [this] { Write(); })) return 0;
    while (workers_.size() < wanted) {
      std::thread worker;
      if (!StartThread(worker, [this] { Work(); })) break;
      workers_.push_back(std::move(worker));  // within the reserve: no allocation
    }
    if (workers_.empty()) {
      Stop();
      return 0;
    }
    // The ring's chunks in use: as many per worker as the workers started.
    std::lock_guard lock(mutex_);
    slots_ = workers_.size() * ChunksPerWorker;
    return workers_.size();
  }

  // The chunk being filled; nullptr once the run cannot go on (a write
  // failed, or a thread ran out of memory).
  Chunk* Current() {
    if (filling_ != nullptr) return filling_;
    std::unique_lock lock(mutex_);
    written_.wait(lock, [this] { return failed_ || submitted_ - writtenCount_ < slots_; });
    if (failed_) return nullptr;
    filling_ = &ring_[submitted_ % slots_];
    filling_->input.clear();
    filling_->ends.clear();
    return filling_;
  }
  // Hands the chunk being filled, if any, to the workers.
  void Submit() {
    if (filling_ == nullptr) return;
    if (filling_->ends.empty()) return;
    filling_->done = false;
    filling_->failed = false;
    filling_ = nullptr;
    {
      std::lock_guard lock(mutex_);
      ++submitted_;
    }
    work_.notify_one();
  }
  // A chunk is full when it has this many lines or bytes.
  static bool Full(const Chunk& chunk) {
    return chunk.ends.size() >= 1024 || chunk.input.size() >= (1 << 16);
  }

  // Submits what is left, waits until everything is written and ends the
  // threads.  What a thread threw (std::bad_alloc) is thrown again here.
  // False when a write failed, with its reason in error; allGood is
  // cleared when any line was an ERROR row.
  bool Finish(bool& allGood, std::string& error) {
    Submit();
    Stop();
    if (thrown_) std::rethrow_exception(thrown_);
    if (!allGood_) allGood = false;
    if (writeError_ != 0) error = std::string("cannot write the output: ") + std::strerror(writeError_);
    return writeError_ == 0;
  }

 private:
  static constexpr std::size_t ChunksPerWorker = 4;
  // The most a worker's chunks hold at once: each chunk's input (64 KiB
  // and a line), its ends and its output (up to four bytes of ERROR rows
  // for each byte of input, the escapes of control characters), with the
  // doubling of their buffers.
  static constexpr std::size_t WorkerBufferBytes = ChunksPerWorker * (640 << 10);
  // Kept free beside the threads, for the reader and whatever else the
  // run takes.
  static constexpr std::size_t SpareBytes = 4 << 20;

  // Starts function on a new thread; false when the system cannot start
  // one (std::thread reports it by an exception: std::system_error for
  // the thread, std::bad_alloc for its state).
  template <class Function>
  static bool StartThread(std::thread& thread, Function function) {
    try {
      thread = std::thread(function);
      return true;
    } catch (const std::system_error&) {
      return false;
    } catch (const std::bad_alloc&) {
      return false;
    }
  }

  void Stop() {
    {
      std::lock_guard lock(mutex_);
      if (stopping_) return;
      stopping_ = true;
    }
    work_.notify_all();
    done_.notify_all();
    for (std::thread& worker : workers_) worker.join();
    if (writer_.joinable()) writer_.join();
  }

  // What a thread threw, kept for Finish (the first only); the run stops:
  // the reader takes no more lines.
  void Fail(std::exception_ptr thrown) {
    {
      std::lock_guard lock(mutex_);
      if (!thrown_) thrown_ = std::move(thrown);
      failed_ = true;
    }
    written_.notify_all();
  }

  // The chunk's answers into its output; false when they could not all be
  // made (what was thrown is passed to Fail).
  bool Answer(Chunk& chunk) {
    try {
      chunk.output.clear();
      chunk.allGood = true;
      std::uint32_t start = 0;
      for (const std::uint32_t end : chunk.ends) {
        if (end == TooLong) {
          chunk.allGood = ErrorLine(chunk.output, TooLongReason) && chunk.allGood;
          continue;
        }
        const std::string_view line(chunk.input.data() + start, end - start);
        if (!AnswerLine(line, settings_, pointColumns_, chunk.output)) chunk.allGood = false;
        start = end;
      }
      return true;
    } catch (...) {
      Fail(std::current_exception());
      return false;
    }
  }

  void Work() {
    for (;;) {
      std::unique_lock lock(mutex_);
      work_.wait(lock, [this] { return taken_ < submitted_ || stopping_; });
      if (taken_ == submitted_) return;  // stopping, and nothing left
      Chunk& chunk = ring_[taken_++ % slots_];
      // Once the run has failed, what is left is passed to the writer
      // unanswered.
      const bool skip = failed_;
      lock.unlock();
      const bool answered = !skip && Answer(chunk);
      lock.lock();
      chunk.failed = !answered;
      chunk.done = true;
      done_.notify_all();
    }
  }

  void Write() {
    // Set at the first chunk not answered whole or the first write that
    // failed: nothing after it is written.
    bool stopped = false;
    for (;;) {
      std::unique_lock lock(mutex_);
      done_.wait(lock, [this] {
        return (writtenCount_ < submitted_ && ring_[writtenCount_ % slots_].done) ||
               (stopping_ && writtenCount_ == submitted_);
      });
      if (writtenCount_ == submitted_) return;
      Chunk& chunk = ring_[writtenCount_ % slots_];
      lock.unlock();
      if (chunk.failed) stopped = true;
      const int failed = stopped ? 0 : WriteAll(output_, chunk.output);
      lock.lock();
      if (!chunk.failed && !chunk.allGood) allGood_ = false;
      if (failed != 0) {
        stopped = failed_ = true;
        writeError_ = failed;
      }
      ++writtenCount_;
      written_.notify_all();
    }
  }

  const int output_;
  const BatchSettings settings_;
  const bool pointColumns_;
  std::vector<Chunk> ring_;
  std::size_t slots_ = 1;  // the chunks of ring_ in use, set by Start
  Chunk* filling_ = nullptr;
  std::mutex mutex_;
  std::condition_variable work_, done_, written_;
  std::size_t submitted_ = 0, taken_ = 0, writtenCount_ = 0;
  bool stopping_ = false, failed_ = false, allGood_ = true;
  int writeError_ = 0;
  std::exception_ptr thrown_;
  std::vector<std::thread> workers_;
  std::thread writer_;
};

// One run of the batch loop: the lines as they are read, cut at their line
// ends (a line that runs over reads is put together in carry), answered
// here or, with --jobs once the first line and the header are behind, by
// the threads (BatchJobs), and written in blocks.
class BatchRun {
 public:
  BatchRun(int output, const BatchSettings& settings, std::string& error)
      : output_(output),
        settings_(settings),
        error_(error),
        headerDone_(!settings.header),
        threadsStarted_(settings.jobs > 1) {
    out_.reserve(OutputBlock + LineLimit);
  }

  int Run(const BatchReader& reader);

 private:
  bool Flush();
  void StartOutput(std::string_view header);
  void Answer(std::string_view line);
  void TooLong();
  bool Settled();
  void Take(std::string_view line, bool over);
  int Finish(bool failed);

  const int output_;
  const BatchSettings& settings_;
  std::string& error_;
  std::string out_;
  // The start of a line that runs past the read, while it is within the
  // limit.  Once the line is over the limit, tooLongLine_ is set and the
  // rest of it, up to its line end, is passed over without being kept.
  std::string carry_;
  bool tooLongLine_ = false;
  bool allGood_ = true;
  bool headerDone_;
  bool pointColumns_ = false;  // the header's columns are those of a single point
  long pendingEmpty_ = 0;      // empty lines before the first with words, held for the header
  bool firstLine_ = true;
  // With --jobs, once the first line and the header are behind, the lines
  // go to the threads; what was answered before is written first.
  std::optional<BatchJobs> jobs_;
  bool halted_ = false;  // a write failed, or a thread ran out of memory: no more lines are taken
  bool threadsStarted_;  // until they cannot be
};

bool BatchRun::Flush() {
  if (const int failed = WriteAll(output_, out_); failed != 0) {
    error_ = std::string("cannot write the output: ") + std::strerror(failed);
    return false;
  }
  out_.clear();
  return true;
}

void BatchRun::StartOutput(std::string_view header) {
  out_ += header;
  out_ += '\n';
  out_.append(static_cast<std::size_t>(pendingEmpty_), '\n');
  headerDone_ = true;
}

void BatchRun::Answer(std::string_view line) {
  // A byte order mark, as some editors put before a file's first line.
  if (firstLine_ && line.substr(0, ByteOrderMark.size()) == ByteOrderMark)
    line.remove_prefix(ByteOrderMark.size());
  firstLine_ = false;
  if (!headerDone_) {
    std::string_view words[3];
    std::string_view trimmed = line;
    if (!trimmed.empty() && trimmed.back() == '\r') trimmed.remove_suffix(1);
    const int count = SplitWords(trimmed, words);
    if (count == 0) {
      ++pendingEmpty_;
      return;
    }
    // The columns of a single point when the first line with words
    // holds one word and there is no home.
    pointColumns_ = count == 1 && settings_.home == nullptr;
    StartOutput(settings_.answerLine ? settings_.answerHeader : pointColumns_ ? PointHeader : PairHeader);
  }
  if (!AnswerLine(line, settings_, pointColumns_, out_)) allGood_ = false;
}

void BatchRun::TooLong() {
  firstLine_ = false;
  if (!headerDone_) StartOutput(FixedHeader(settings_));
  ErrorLine(out_, TooLongReason);
  allGood_ = false;
}

// True once the lines go to the threads (started here at the first line
// after the header); false while this thread answers them.
bool BatchRun::Settled() {
  if (!threadsStarted_ || firstLine_ || !headerDone_) return false;
  if (!jobs_) {
    if (!Flush()) {
      halted_ = true;
      return false;
    }
    jobs_.emplace(settings_.jobs, output_, settings_, pointColumns_);
    if (jobs_->Start() == 0) {
      // No thread could be started: the calling thread answers.
      jobs_.reset();
      threadsStarted_ = false;
      return false;
    }
  }
  return true;
}

// One line, or a line over the limit (line empty, over true).
void BatchRun::Take(std::string_view line, bool over) {
  if (halted_) return;
  if (!Settled()) {
    if (halted_) return;
    if (over) {
      TooLong();
    } else {
      Answer(line);
    }
    return;
  }
  BatchJobs::Chunk* chunk = jobs_->Current();
  if (chunk == nullptr) {
    halted_ = true;
    return;
  }
  if (over) {
    chunk->ends.push_back(BatchJobs::TooLong);
  } else {
    chunk->input.append(line);
    chunk->ends.push_back(static_cast<std::uint32_t>(chunk->input.size()));
  }
  if (BatchJobs::Full(*chunk)) jobs_->Submit();
}

// The end of the run: what the threads hold written, then the status
// (3 after a failed write, else 0 or 1 as every line was good).
int BatchRun::Finish(bool failed) {
  if (jobs_ && !jobs_->Finish(allGood_, error_)) return StatusIoFailure;
  if (failed || halted_) return StatusIoFailure;
  return allGood_ ? StatusGood : StatusBadInput;
}

int BatchRun::Run(const BatchReader& reader) {
  std::vector<char> block(InputBlock);
  for (;;) {
    const ssize_t n = reader(block.data(), block.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      error_ = std::string("cannot read the input: ") + std::strerror(errno);
      Flush();
      std::string writeError;
      if (jobs_) jobs_->Finish(allGood_, writeError);
      return StatusIoFailure;
    }
    if (n == 0) break;
    std::string_view data(block.data(), static_cast<std::size_t>(n));
    for (;;) {
      const std::size_t end = data.find('\n');
      if (end == std::string_view::npos) {
        // The line goes on in the next read.
        if (tooLongLine_) break;
        if (carry_.size() + data.size() > LineLimit) {
          tooLongLine_ = true;
          carry_.clear();
        } else {
          carry_.append(data);
        }
        break;
      }
      if (tooLongLine_ || carry_.size() + end > LineLimit) {
        Take({}, true);
      } else if (!carry_.empty()) {
        carry_.append(data.substr(0, end));
        Take(carry_, false);
      } else {
        Take(data.substr(0, end), false);
      }
      carry_.clear();
      tooLongLine_ = false;
      data.remove_prefix(end + 1);
      if (halted_ || (out_.size() >= OutputBlock && !Flush())) return Finish(true);
    }
    // The next read may wait for the writer: give it what it asked so far.
    if (jobs_) jobs_->Submit();
    if (!out_.empty() && !Flush()) return Finish(true);
  }
  if (tooLongLine_) {
    Take({}, true);
  } else if (!carry_.empty()) {
    Take(carry_, false);
  }
  if (!headerDone_) StartOutput(FixedHeader(settings_));
  if (!Flush()) return Finish(true);
  return Finish(false);
}

}  // namespace

int RunBatch(const BatchReader& reader, int output, const BatchSettings& settings, std::string& error) {
  BatchRun run(output, settings, error);
  return run.Run(reader);
}
