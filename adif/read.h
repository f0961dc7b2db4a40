// The ADI reader, a template so that the visitor is called without an
// indirection.
#pragma once

#include <cstdint>
#include <string_view>

#include "adif/adif.h"

// Reads the log record by record, handing each to the visitor as soon as
// its <EOR> is read.  The header ends at the first <EOH> met before any
// <EOR>; fields before it are the header's.  False with fault filled for a
// malformed log:
//   * a tag never closed ("<" with no ">" before the next "<" or the end);
//   * a bad length (no digits, other characters, or too large);
//   * a field cut off by the end of the log;
//   * a tag without a length other than <EOH> and <EOR>, a tag without a
//     name, an <EOH> after the first record;
//   * fields after the last <EOR> (a record never ended).
// headerEnd is the offset just after <EOH>, or 0 without a header.
template <class Visitor>
bool ReadAdif(std::string_view log, Visitor&& visit, std::size_t& headerEnd, AdifFault& fault) {
  const auto SameName = AdifSameName;
  const std::size_t size = log.size();
  headerEnd = 0;
  bool headerPossible = true;  // no <EOR> and no <EOH> yet
  long record = 1;             // the record being read
  AdifRecord current;
  auto fail = [&](std::size_t offset, const char* what) {
    // Before the first <EOH> or <EOR> of a log with a header the fault
    // lies in the header.
    fault.record = headerPossible && size > 0 && log[0] != '<' ? 0 : record;
    fault.offset = offset;
    fault.what = what;
    return false;
  };
  std::size_t pos = 0;
  for (;;) {
    const std::size_t open = log.find('<', pos);
    if (open == std::string_view::npos) break;
    // The tag runs to the first ">"; a "<" before it means this one was
    // never closed.
    std::size_t close = open + 1;
    while (close < size && log[close] != '>' && log[close] != '<') ++close;
    if (close == size || log[close] == '<') return fail(open, "a tag never closed");
    const std::string_view inside = log.substr(open + 1, close - open - 1);
    const std::size_t colon = inside.find(':');
    const std::string_view name = inside.substr(0, colon);
    if (colon == std::string_view::npos) {
      if (SameName(name, "EOR")) {
        current.eorStart = open;
        current.eorEnd = close + 1;
        current.eorName = name;
        visit(static_cast<const AdifRecord&>(current));
        current.fields.clear();
        current.start = close + 1;
        headerPossible = false;
        ++record;
      } else if (SameName(name, "EOH")) {
        if (!headerPossible) return fail(open, "an <EOH> after the first record");
        headerPossible = false;
        headerEnd = close + 1;
        current.fields.clear();
        current.start = close + 1;
      } else {
        return fail(open, "a tag without a length");
      }
      pos = close + 1;
      continue;
    }
    if (name.empty()) return fail(open, "a tag without a name");
    const std::string_view rest = inside.substr(colon + 1);
    const std::size_t colon2 = rest.find(':');
    const std::string_view digits = rest.substr(0, colon2);
    if (digits.empty()) return fail(open, "a bad length: no digits");
    std::uint64_t length = 0;
    for (char c : digits) {
      if (c < '0' || c > '9') return fail(open, "a bad length: not a number");
      length = length * 10 + static_cast<std::uint64_t>(c - '0');
      if (length > size) return fail(open, "a field cut off by the end of the file");
    }
    const std::size_t dataStart = close + 1;
    if (length > size - dataStart) return fail(open, "a field cut off by the end of the file");
    AdifField field;
    field.tagStart = open;
    field.dataStart = dataStart;
    field.dataLength = static_cast<std::size_t>(length);
    field.name = name;
    field.type = colon2 == std::string_view::npos ? std::string_view() : rest.substr(colon2 + 1);
    field.typeColon = colon2 != std::string_view::npos;
    current.fields.push_back(field);
    pos = dataStart + field.dataLength;
  }
  if (!current.fields.empty() && !(headerPossible && log[0] != '<')) {
    return fail(current.fields.front().tagStart, "a record without <EOR> at the end of the file");
  }
  if (!current.fields.empty()) {
    return fail(current.fields.front().tagStart, "a header without <EOH> at the end of the file");
  }
  return true;
}
