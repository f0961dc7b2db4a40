// tavo-calc's point reader on arbitrary words, and a batch line made of
// them.  Properties: no crash; an accepted point lies on the globe (a
// square once brought onto it) with a grid that reads back as a point (a
// square's as the same point); a rejected one leaves a reason that names
// the word and, escaped, is clean UTF-8 (never half a character); a
// decimal number reads as the C library's correctly rounded value; a batch
// line gives exactly one line.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "calc/batch.h"
#include "calc/point.h"
#include "coords/text.h"
#include "tests/fuzz/fuzz_support.h"
#include "text/escape.h"

namespace {

// Well-formed UTF-8 with no control character: what a message may show.
bool CleanMessage(const std::string& text) {
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = Utf8CharacterLength(std::string_view(text).substr(i));
    const auto c = static_cast<unsigned char>(text[i]);
    if (length == 0 || c < 0x20 || c == 0x7f || (c == 0xc2 && static_cast<unsigned char>(text[i + 1]) < 0xa0))
      return false;
    i += length;
  }
  return true;
}

bool OnlyDecimalCharacters(const std::string& s) {
  int points = 0, digits = 0;
  for (char c : s) {
    if (c == '.') {
      ++points;
    } else if (c >= '0' && c <= '9') {
      ++digits;
    } else {
      return false;
    }
  }
  return points <= 1 && digits > 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string word(reinterpret_cast<const char*>(data), size);
  CalcPoint p;
  std::string why;
  if (ParsePoint(word, p, why)) {
    // Coordinates lie on the globe as given; a square past field R or
    // subsquare X lies beyond a pole or the 180th meridian, once.
    Degrees lat = p.lat, lon = p.lon;
    if (word.find(',') == std::string::npos) NormalizePoint(lat, lon);
    if (!(std::fabs(lat) <= 90 && std::fabs(lon) <= 180))
      FuzzFailure("an accepted point is off the globe", word);
    // A square keeps its length (it stands for its own centre); a point
    // given by coordinates gets its 6-character square.
    const bool square = word.find(',') == std::string::npos;
    if (square ? p.grid.size() != word.size() : p.grid.size() != 6)
      FuzzFailure("a grid of the wrong length", word + " -> " + p.grid);
    CalcPoint again;
    std::string whyAgain;
    if (!ParsePoint(p.grid, again, whyAgain)) {
      FuzzFailure("the grid of an accepted point does not read back",
                  word + " -> " + p.grid + ": " + whyAgain);
    }
    if (square && (again.lat != p.lat || again.lon != p.lon || again.grid != p.grid))
      FuzzFailure("a square's grid reads back as another point", word + " -> " + p.grid);
  } else if (why.rfind("\"" + word + "\": ", 0) != 0) {
    FuzzFailure("a reason that does not name the word", word + " -> " + why);
  } else if (!CleanMessage(EscapeMessage(why))) {
    FuzzFailure("an escaped reason that is not clean UTF-8", EscapeMessage(word));
  }

  if (OnlyDecimalCharacters(word)) {
    long double v = 0;
    if (!ParseDecimal(word, v)) FuzzFailure("a decimal number was refused", word);
    if (v != std::strtold(word.c_str(), nullptr)) FuzzFailure("a decimal differs from strtold", word);
  }

  std::string out;
  BatchLine(word, {}, out);
  if (out.empty() || out.back() != '\n' || out.find('\n') != out.size() - 1) {
    if (word.find('\n') == std::string::npos) FuzzFailure("a batch line gave other than one line", word);
  }
  return 0;
}
