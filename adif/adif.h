// ADIF logs in their text form (ADI): an optional header ending in <EOH>,
// then records of fields <NAME:LENGTH>DATA or <NAME:LENGTH:TYPE>DATA, each
// record ending in <EOR>.  Names in any case; LENGTH counts the bytes of
// DATA, which may hold any byte, "<" included.  Text between fields is kept
// as it stands.
//
// This header holds the field model (a record as offsets into the log), the
// fault a malformed log is refused with, and the writing of tags.  The
// reader is in adif/read.h.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// One field of a record: offsets into the log.
struct AdifField {
  std::size_t tagStart = 0;   // the "<"
  std::size_t dataStart = 0;  // just after the ">"
  std::size_t dataLength = 0;
  std::string_view name;   // as written
  std::string_view type;   // the type indicator, empty when none
  bool typeColon = false;  // a second ":" was written, with or without a type
};

// One record: its bytes run from start (just after the previous <EOR> or
// <EOH>, or the start of the log) to the end of its <EOR> tag.
struct AdifRecord {
  std::size_t start = 0;
  std::size_t eorStart = 0;
  std::size_t eorEnd = 0;
  std::string_view eorName;  // "EOR" as written (its case)
  std::vector<AdifField> fields;
};

// Why a log could not be read: the record it happened in (0: the header)
// and the byte offset (from 0) of the tag at fault.
struct AdifFault {
  long record = 0;
  std::size_t offset = 0;
  std::string what;
};

// Field names compare without regard to case: true when name, as written,
// is upper (upper case, as ADIF names are given).
bool AdifSameName(std::string_view name, std::string_view upper);

// The first field of the record of that name (upper case), or nullptr.
const AdifField* FindAdifField(const AdifRecord& record, std::string_view upper);

// A field's data with blanks, tabs and line ends around it trimmed.
std::string_view AdifTrimmedData(std::string_view log, const AdifField& field);

// True for a locator as ADIF defines one: 2, 4, 6 or 8 characters, pairs
// of field letters A to R, square digits, subsquare letters A to X and
// extended square digits, letters in any case (FN, FN31, fn31pr, FN31pr47).
bool IsAdifLocator(std::string_view text);

// True when the name has no upper-case letter (a log written in lower case).
bool AdifIsLowerName(std::string_view name);

// Writes a tag "<NAME:LENGTH>" (or "<NAME:LENGTH:TYPE>" when typeColon) for
// data of that many bytes.
void AppendAdifTag(std::string& out, std::string_view name, std::size_t dataLength,
                   std::string_view type = {}, bool typeColon = false);

// "record 3, byte offset 118: a field cut off by the end of the file".
std::string AdifFaultText(const AdifFault& fault);
