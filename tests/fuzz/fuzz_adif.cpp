// tavo-calc's ADIF reader and writer on arbitrary logs.  Properties: no
// crash; a malformed log gives no output; a log that reads gives a log that
// reads again with the same records, each one byte for byte the same apart
// from its DISTANCE: unchanged, or with "<DISTANCE:n>km " put just before
// its <EOR>, or (with --replace, the first byte odd) its first DISTANCE
// field rewritten.
#include <cstdint>
#include <string>
#include <vector>

#include "adif/read.h"
#include "calc/adif.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

std::vector<AdifRecord> Records(std::string_view log, bool& ok) {
  std::vector<AdifRecord> records;
  std::size_t headerEnd = 0;
  AdifFault fault;
  ok = ReadAdif(
      log, [&](const AdifRecord& r) { records.push_back(r); }, headerEnd, fault);
  return records;
}

bool IsDistance(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
  return i > 0 && i + 4 == s.size() && s[i] == '.' &&
         s.find_first_not_of("0123456789", i + 1) == std::string_view::npos;
}

// "<DISTANCE:n>km " with n the length of km.
bool IsInsertedField(std::string_view s) {
  if (s.substr(0, 10) != "<DISTANCE:" && s.substr(0, 10) != "<distance:") return false;
  const std::size_t close = s.find('>');
  if (close == std::string_view::npos || s.back() != ' ') return false;
  const std::string_view km = s.substr(close + 1, s.size() - close - 2);
  return IsDistance(km) && std::to_string(km.size()) == s.substr(10, close - 10);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  AdifSettings settings;
  settings.replace = (data[0] & 1) != 0;
  const std::string_view log(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::string out;
  AdifSummary summary;
  AdifFault fault;
  const bool ok = FillDistances(log, settings, out, summary, fault);
  bool inputOk = false;
  const std::vector<AdifRecord> in = Records(log, inputOk);
  if (ok != inputOk) FuzzFailure("the writer and the reader disagree about the log");
  if (!ok) {
    if (!out.empty()) FuzzFailure("a malformed log gave output");
    return 0;
  }
  bool outputOk = false;
  const std::vector<AdifRecord> back = Records(out, outputOk);
  if (!outputOk) FuzzFailure("the written log does not read");
  if (back.size() != in.size() || summary.records != static_cast<long>(in.size())) {
    FuzzFailure("the written log has other records");
  }
  std::size_t changed = 0;
  for (std::size_t i = 0; i < in.size(); ++i) {
    const std::string_view a = log.substr(in[i].start, in[i].eorEnd - in[i].start);
    const std::string_view b = std::string_view(out).substr(back[i].start, back[i].eorEnd - back[i].start);
    if (a == b) continue;
    ++changed;
    const std::size_t eor = in[i].eorStart - in[i].start;
    if (b.size() > a.size() && b.substr(0, eor) == a.substr(0, eor) &&
        b.substr(b.size() - (a.size() - eor)) == a.substr(eor) &&
        IsInsertedField(b.substr(eor, b.size() - a.size()))) {
      continue;
    }
    if (settings.replace) {
      // The first DISTANCE of the record, its data replaced.
      const AdifField* d = nullptr;
      for (const AdifField& f : back[i].fields) {
        if (AdifSameName(f.name, "DISTANCE")) {
          d = &f;
          break;
        }
      }
      if (d != nullptr) {
        const std::size_t tag = d->tagStart - back[i].start;
        const std::size_t end = d->dataStart + d->dataLength - back[i].start;
        const std::size_t tail = b.size() - end;
        if (a.substr(0, tag) == b.substr(0, tag) && tail <= a.size() &&
            a.substr(a.size() - tail) == b.substr(end) &&
            IsDistance(b.substr(d->dataStart - back[i].start, d->dataLength))) {
          continue;
        }
      }
    }
    FuzzFailure("a record changed in more than its DISTANCE", std::string(a) + "\n->\n" + std::string(b));
  }
  if (static_cast<long>(changed) > summary.written)
    FuzzFailure("more records changed than distances written");
  // Outside the records (the header, the text after the last one) nothing changes.
  const std::size_t lastIn = in.empty() ? 0 : in.back().eorEnd;
  const std::size_t lastOut = back.empty() ? 0 : back.back().eorEnd;
  if (log.substr(lastIn) != std::string_view(out).substr(lastOut))
    FuzzFailure("the text after the records changed");
  const std::size_t firstIn = in.empty() ? log.size() : in.front().start;
  if (log.substr(0, firstIn) != std::string_view(out).substr(0, firstIn)) FuzzFailure("the header changed");
  return 0;
}
