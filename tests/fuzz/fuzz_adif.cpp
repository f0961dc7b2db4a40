// tavo-calc's ADIF reader and writer on arbitrary logs.  The first byte
// chooses --replace (bit 0) and the reader's buffer size (bits 1 to 3: 1 to
// 8 bytes, so that every tag, field and text is cut by block boundaries),
// and whether the writer reads with that buffer too (bit 4: then records
// are read again rather than copied from the buffer).
// Properties: no crash; the reader's tokens do not depend on its buffer
// size; Skim, the check's fast reading, ends as reading token by token
// ends, with the same fault; every field read whole is as long as its tag
// says (its digits compared as text, so that no length wraps round); a log
// that reads has an <EOH> or an <EOR>; a malformed log gives no output; a
// log that reads gives a log that reads again with the same records, the
// same bytes apart from DISTANCE: each DISTANCE field as it was or holding
// a distance, and at most one new "<DISTANCE:n>km " just before a record's
// <EOR>.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "adif/reader.h"
#include "calc/log_update.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// A token with the text before it; a field with its data.
struct Piece {
  AdifToken token;
  std::string before, tag, data;
  bool distance = false;
};

// The length a field's tag gives, its digits as written without leading
// zeros ("0" for none but zeros).
std::string LengthWritten(std::string_view tag) {
  std::size_t at = tag.find(':') + 1;
  const std::size_t end = tag.find_first_of(":>", at);
  while (at + 1 < end && tag[at] == '0') ++at;
  return std::string(tag.substr(at, end - at));
}

bool Read(std::string_view log, std::size_t buffer, std::vector<Piece>& pieces, AdifFault* fault = nullptr) {
  pieces.clear();
  AdifTextSource source(log);
  AdifReader reader(source, buffer);
  struct Text : AdifSink {
    std::string text;
    void Put(std::string_view bytes) override { text += bytes; }
  } text;
  reader.SetEcho(&text);
  for (;;) {
    const AdifToken token = reader.Next();
    Piece piece{token, text.text, "", "", false};
    text.text.clear();
    if (token == AdifToken::Fault) {
      if (fault != nullptr) *fault = reader.Fault();
      return false;
    }
    if (token == AdifToken::End) {
      pieces.push_back(piece);
      return true;
    }
    piece.tag = reader.Tag().text;
    if (token == AdifToken::Field) {
      // The whole data, leading blanks included, through the echo.
      bool truncated = false;
      std::string value;
      const bool whole = reader.ReadData(value, 0, truncated);
      piece.data = text.text;
      text.text.clear();
      piece.distance = AdifSameName(reader.Tag().name, "DISTANCE");
      if (whole && LengthWritten(piece.tag) != std::to_string(piece.data.size()))
        FuzzFailure("a field's data is not as long as its tag says", piece.tag);
    }
    pieces.push_back(piece);
  }
}

bool IsDistance(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
  return i > 0 && i + 4 == s.size() && s[i] == '.' &&
         s.find_first_not_of("0123456789", i + 1) == std::string_view::npos;
}

std::string Show(const Piece& p) { return p.before + "|" + p.tag + "|" + p.data; }

std::string Show(const AdifFault& f) {
  return std::to_string(f.record) + " " + std::to_string(f.offset) + " " + f.what;
}

// Skim with the given buffer against the token loop: the same end and fault.
void CheckSkim(std::string_view log, std::size_t buffer) {
  std::vector<Piece> pieces;
  AdifFault fault;
  const bool ok = Read(log, buffer, pieces, &fault);
  AdifTextSource source(log);
  AdifReader reader(source, buffer);
  const AdifToken end = reader.Skim();
  if ((end == AdifToken::End) != ok) FuzzFailure("Skim and the token loop disagree about the log");
  if (!ok && Show(reader.Fault()) != Show(fault))
    FuzzFailure("Skim found another fault", Show(reader.Fault()) + " / " + Show(fault));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  AdifSettings settings;
  settings.replace = (data[0] & 1) != 0;
  const std::size_t buffer = 1 + ((data[0] >> 1) & 7);
  const std::string_view log(reinterpret_cast<const char*>(data) + 1, size - 1);

  std::vector<Piece> in, inSmall;
  const bool inputOk = Read(log, 1 << 16, in);
  if (Read(log, buffer, inSmall) != inputOk || (inputOk && inSmall.size() != in.size()))
    FuzzFailure("the tokens depend on the buffer size");
  for (std::size_t i = 0; inputOk && i < in.size(); ++i) {
    if (Show(in[i]) != Show(inSmall[i])) FuzzFailure("a token depends on the buffer size", Show(in[i]));
  }
  CheckSkim(log, 1 << 16);
  CheckSkim(log, buffer);
  if (inputOk && std::none_of(in.begin(), in.end(), [](const Piece& p) {
        return p.token == AdifToken::Eor || p.token == AdifToken::Eoh;
      }))
    FuzzFailure("a log without <EOH> or <EOR> reads");

  std::string out;
  AdifSummary summary;
  AdifFault fault;
  settings.bufferBytes = (data[0] & 16) != 0 ? buffer : std::size_t{1} << 16;
  const bool ok = FillDistances(log, settings, out, summary, fault);
  if (ok != inputOk) FuzzFailure("the writer and the reader disagree about the log");
  if (!ok) {
    if (!out.empty()) FuzzFailure("a malformed log gave output");
    return 0;
  }
  std::vector<Piece> back;
  if (!Read(out, 1 << 16, back)) FuzzFailure("the written log does not read");

  // Walk both: equal pieces, except DISTANCE data, and one inserted field
  // (followed by a blank) before an <EOR>.
  std::size_t i = 0, j = 0;
  long records = 0, changed = 0;
  bool recordChanged = false;
  while (i < in.size() && j < back.size()) {
    const Piece& a = in[i];
    const Piece& b = back[j];
    if (a.token == AdifToken::Eor && b.token == AdifToken::Field && b.distance) {
      // Inserted: the text before <EOR> goes before the field, a blank after.
      if (b.before != a.before || !IsDistance(b.data) || j + 1 >= back.size() ||
          back[j + 1].token != AdifToken::Eor || back[j + 1].before != " " || back[j + 1].tag != a.tag)
        FuzzFailure("a DISTANCE put in the wrong way", Show(a) + "\n->\n" + Show(b));
      ++records;
      ++changed;
      recordChanged = false;
      ++i;
      j += 2;
      continue;
    }
    if (a.token != b.token || a.before != b.before)
      FuzzFailure("a piece changed", Show(a) + "\n->\n" + Show(b));
    if (a.distance) {
      if (!(a.tag == b.tag && a.data == b.data)) {
        if (!IsDistance(b.data)) FuzzFailure("a DISTANCE rewritten to no distance", Show(b));
        recordChanged = true;
      }
    } else if (a.tag != b.tag || a.data != b.data) {
      FuzzFailure("a field changed", Show(a) + "\n->\n" + Show(b));
    }
    if (a.token == AdifToken::Eor) {
      ++records;
      if (recordChanged) ++changed;
      recordChanged = false;
    }
    ++i;
    ++j;
  }
  if (i != in.size() || j != back.size()) FuzzFailure("the written log has other pieces");
  if (records != summary.records) FuzzFailure("the summary counts other records");
  if (changed > summary.written) FuzzFailure("more records changed than distances written");
  return 0;
}
