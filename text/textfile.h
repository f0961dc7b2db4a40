// Text files in the current directory, read: open, read, close.  (Files are
// written whole by the atomic replacement, text/replace_file.h.)  A failure
// sets the pending IoErrorCode (text/io_error.h), and while an error is
// pending reads give 0 or the empty text.
#pragma once

#include <string>
#include <string_view>

// A text file, opened for reading.  One that is still open when
// it goes out of scope is closed then, with no error set (a run that ends
// in a stop unwinds past its CloseTextFile).
struct TextFile {
  int fd = -1;
  bool atEnd = false;
  char buffer[512];
  int size = 0;
  int pos = 0;
  int readsSincePoll = 0;  // reads since the poll (SetTextFilePoll) last ran

  TextFile() = default;
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;
  ~TextFile();
};

// Open a file; a failure sets IoErrorCode (IoFileNotFound, IoPathNotFound,
// IoAccessDenied, ...).  Only a regular file is opened, without blocking;
// any other kind of file is access denied.
void OpenTextFile(TextFile& file, const char* name);
void CloseTextFile(TextFile& file);

// The reads of text/number_reader.h on a file opened for reading.
long double ReadNumber(TextFile& file);
bool NumberAhead(TextFile& file);  // false also while an error is pending
std::string ReadText(TextFile& file, int maximum);
void SkipLine(TextFile& file);

// A routine that a long read calls every 32 KB of a file (64 reads of its
// 512-byte buffer), so that a long file, or an endless one, never holds off
// what the program must look at meanwhile: the console installs one that
// takes the keys and signals in, and ends the run on a break.  nullptr (the
// default) calls nothing.
void SetTextFilePoll(void (*poll)());
