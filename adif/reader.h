// The ADI reader, streaming: a log of any size is read through one buffer
// of fixed size, tag by tag, and only the tag being read is kept (a tag is
// at most MaxAdifTagBytes long).  The caller reads the data of the fields it
// wants, up to a bound of its own, and the rest passes by: to an echo sink
// when one is set (to write the log out again), or nowhere.
//
// The log's structure, as the tokens come:
//   * Field: <NAME:LENGTH> or <NAME:LENGTH:TYPE>, then LENGTH bytes of data;
//   * Eor, Eoh: <EOR>, <EOH>, any case, blanks allowed before the ">";
//   * Other: a tag with no length between records (nothing but text since
//     the last <EOR> or <EOH>), as some services end a download with one;
//     it is part of the text before the next record and passes unchanged;
//   * End: the end of a well-formed log;
//   * Fault: a malformed log (fault() says where) or a failed read.
// The header ends at the first <EOH> met before any <EOR>; fields before it
// are the header's.  A log is malformed for:
//   * a tag never closed ("<" with no ">" before the next "<" or the end),
//     or one longer than MaxAdifTagBytes;
//   * a bad length (no digits, other characters);
//   * a field cut off by the end of the log, its length of any size (one
//     past 2^62 is refused as it is read, never wrapped round);
//   * a tag without a length inside a record, a tag without a name, an
//     <EOH> after the first record;
//   * fields after the last <EOR> (a record never ended), or a header
//     without <EOH>;
//   * no <EOH>, no <EOR> and no field at all: no bytes, text alone, or
//     length-less tags alone (an ADX file, which is XML).  This fault is
//     the whole log's (AdifFault::whole), found at its end.  A header
//     alone, text and then <EOH>, is a log without records.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "adif/adif.h"

// A tag longer than this is refused as malformed: ADIF's names are short,
// and a bound keeps a crafted log from filling memory with one tag.
inline constexpr std::size_t MaxAdifTagBytes = 4096;

// Where the reader gets its bytes.  ReadAt gives up to size bytes from the
// offset on: their count, 0 at the end, -1 on a failure (with errno set).
// The reader asks for the offsets in order, except after Rewind, which asks
// again for bytes it has been given before.
class AdifSource {
 public:
  virtual ~AdifSource() = default;
  virtual long ReadAt(std::uint64_t offset, char* buffer, std::size_t size) = 0;
};

// A log held in memory.
class AdifTextSource : public AdifSource {
 public:
  explicit AdifTextSource(std::string_view text) : text_(text) {}
  long ReadAt(std::uint64_t offset, char* buffer, std::size_t size) override;

 private:
  std::string_view text_;
};

// Where the bytes that pass by go.
class AdifSink {
 public:
  virtual ~AdifSink() = default;
  virtual void Put(std::string_view bytes) = 0;
};

enum class AdifToken { Field, Eor, Eoh, Other, End, Fault };

// The tag just read.
// Its texts hold until the next call of Next (or Rewind).
struct AdifTag {
  std::uint64_t start = 0;   // offset of its "<"
  std::string_view text;     // the whole tag as written, "<" to ">"
  std::string_view name;     // as written, within text
  std::string_view type;     // the type indicator, empty when none
  bool typeColon = false;    // a second ":" was written, with or without a type
  std::uint64_t length = 0;  // Field: the bytes of data that follow
};

class AdifReader {
 public:
  explicit AdifReader(AdifSource& source, std::size_t bufferBytes = 1 << 16);

  // The text between tags, and the data of fields the caller neither reads
  // nor skips, go to sink (nullptr: nowhere).  Tags never do: the caller
  // writes them, as they were (Tag().text) or changed.
  void SetEcho(AdifSink* sink) { echo_ = sink; }

  AdifToken Next();
  // Next until End or Fault, which it returns: the whole log read, as the
  // check before writing it reads it.  Tag() is left as it stands.
  AdifToken Skim();
  const AdifTag& Tag() const { return tag_; }
  // The record being read: 1 for the first, counted by <EOR>.
  long Record() const { return record_; }
  // After Fault: where and why.  readFailed tells a failed read (errno was
  // saved in readErrno) from a malformed log.
  const AdifFault& Fault() const { return fault_; }
  bool ReadFailed() const { return readFailed_; }
  int ReadErrno() const { return readErrno_; }

  // After Field: its data, leading blanks and tabs skipped, up to cap bytes
  // kept in value (replaced); the rest is read and dropped.  truncated
  // tells that something other than blanks, tabs and line ends was
  // dropped.  The data also goes to the echo sink.  False on a fault (the
  // data cut off by the end, or a failed read); Next then gives Fault.
  bool ReadData(std::string& value, std::size_t cap, bool& truncated);
  // After Field: its data, all of it, to sink as it comes (and to the echo
  // sink), for a value that is judged without being kept.  False as
  // ReadData.
  bool ReadData(AdifSink& sink);
  // After Field: its data passes by without going to the echo sink.
  bool SkipData();

  // A place in the log to come back to, with the reader's count of records
  // and what it knows of the header.
  struct Mark {
    std::uint64_t offset = 0;
    long record = 1;
    bool headerPossible = true;
    bool fieldsOpen = false;
    std::uint64_t firstFieldStart = 0;
  };
  Mark Here() const;
  void Rewind(const Mark& mark);
  // The log's bytes from offset from up to offset to, when the buffer still
  // holds all of them (a record read since the last block was read); false
  // otherwise.
  bool Held(std::uint64_t from, std::uint64_t to, std::string_view& bytes) const;

 private:
  bool Fill();       // more bytes into the buffer; false at the end or on failure
  void KeepTag();    // the tag's texts moved out of the buffer, before Fill replaces it
  bool FillField();  // Fill inside a field's data: the end or a failure is the fault
  AdifToken Fail(std::uint64_t offset, const char* what);
  AdifToken ReadFailure();
  // The token of the tag now in tag_, its first colon at colon within the
  // text between "<" and ">" (npos: none).
  AdifToken Classify(std::size_t colon);
  // The field whose tag starts at pos_, when the buffer holds the whole tag
  // and it has a name and a plain length: Field, the tag read.  End for
  // any other tag, nothing read.
  AdifToken FieldInBuffer();
  AdifToken EndOfRecord();  // the <EOR> just read
  bool PassData(bool toEcho);
  std::uint64_t Offset() const { return base_ + pos_; }

  AdifSource& source_;
  std::vector<char> buffer_;
  std::uint64_t base_ = 0;  // offset of buffer_[0]
  std::size_t pos_ = 0, end_ = 0;
  bool atEnd_ = false;
  AdifSink* echo_ = nullptr;

  AdifTag tag_;
  std::string tagText_;         // the tag's text when it is not the buffer's
  std::uint64_t dataLeft_ = 0;  // of the field just read
  bool faulted_ = false;
  AdifFault fault_;
  bool readFailed_ = false;
  int readErrno_ = 0;

  long record_ = 1;
  bool headerPossible_ = true;  // no <EOR> and no <EOH> yet; at the end, no ADIF at all
  bool fieldsOpen_ = false;     // fields since the last <EOR> or <EOH>
  std::uint64_t firstFieldStart_ = 0;
  int firstByte_ = -1;  // the log's first byte, once read
};
