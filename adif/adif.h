// ADIF logs in their text form (ADI): an optional header ending in <EOH>,
// then records of fields <NAME:LENGTH>DATA or <NAME:LENGTH:TYPE>DATA, each
// record ending in <EOR>.  Names in any case; LENGTH counts the bytes of
// DATA, which may hold any byte, "<" included.  Text between fields is kept
// as it stands.
//
// This header holds what the reader and its callers share: names, the
// fault a malformed log is refused with, locators, and the writing of tags.
// The streaming reader is in adif/reader.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Why a log could not be read: the record it happened in (0: the header)
// and the byte offset (from 0) of the tag at fault; or, when whole, a fault
// of the log as a whole (it holds no ADIF at all), with no place in it.
struct AdifFault {
  long record = 0;
  std::uint64_t offset = 0;
  std::string what;
  bool whole = false;
};

// Field names compare without regard to case: true when name, as written,
// is upper (upper case, as ADIF names are given).  Inline: the reader and
// tavo-calc compare every field's name with a few.
inline bool AdifSameName(std::string_view name, std::string_view upper) {
  if (name.size() != upper.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char c = name[i], u = upper[i];
    if (c != u && !(u >= 'A' && u <= 'Z' && c == u - 'A' + 'a')) return false;
  }
  return true;
}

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

// "record 3, byte offset 118: a field cut off by the end of the file";
// only the reason for a fault of the whole log.
std::string AdifFaultText(const AdifFault& fault);
