#include "adif/reader.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <bit>
#include <cerrno>
#include <cstring>
#include <functional>

namespace {

// Lengths beyond this cannot be in any file the reader will meet; a longer
// one is cut off by the end of the file, however it goes on.
constexpr std::uint64_t MaxLength = std::uint64_t{1} << 62;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The first colon of a short text (a tag), or npos; a loop, as memchr costs
// more than it saves on a few bytes.
std::size_t FindColon(std::string_view s) {
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == ':') return i;
  }
  return std::string_view::npos;
}
bool IsBlankOrLineEnd(char c) { return IsBlank(c) || c == '\r' || c == '\n'; }

// The first ':', '<' or '>' from p up to limit (not included), or limit.
// Sixteen bytes at a time with SSE2; else eight bytes at a time where the machine loads them least significant
// first: a byte equal to c leaves the high bit of its place set in
// Zeros(word ^ c's pattern), and the lowest bit set there marks exactly
// the first such byte (a borrow only reaches higher bytes).  '<' and '>'
// differ only in the bit 0x02, which ':' has set: with that bit set in
// every byte, one test finds both.
const char* FirstTagByte(const char* p, const char* limit) {
#if defined(__SSE2__)
  // Sixteen bytes at a time, which holds most names whole.
  const __m128i twos = _mm_set1_epi8(0x02), closes = _mm_set1_epi8('>'), colons = _mm_set1_epi8(':');
  for (; limit - p >= 16; p += 16) {
    const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i found =
        _mm_or_si128(_mm_cmpeq_epi8(_mm_or_si128(w, twos), closes), _mm_cmpeq_epi8(w, colons));
    if (const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(found)); mask != 0)
      return p + std::countr_zero(mask);
  }
#endif
  if constexpr (std::endian::native == std::endian::little) {
    constexpr std::uint64_t Ones = 0x0101010101010101u, Highs = 0x8080808080808080u;
    auto zeros = [](std::uint64_t w) { return (w - Ones) & ~w & Highs; };
    for (; limit - p >= 8; p += 8) {
      std::uint64_t w;
      std::memcpy(&w, p, 8);
      const std::uint64_t found = zeros((w | (Ones * 0x02)) ^ (Ones * '>')) | zeros(w ^ (Ones * ':'));
      if (found != 0) return p + std::countr_zero(found) / 8;
    }
  }
  for (; p < limit; ++p) {
    if (*p == ':' || *p == '<' || *p == '>') return p;
  }
  return limit;
}

// Whether the 16 bytes after the "<" at start (17 bytes readable) hold
// the whole of a field's tag <NAME:LENGTH> (a name, one colon, 1 to 14
// digits, so a length below MaxLength, ">"), as most tags lie: then size
// (from "<" to ">"), the name's size and the length.  With SSE2 the colon and the ">" are the first
// ones marked in one load; without it, no tag is taken here.
[[gnu::always_inline]] inline bool ShortField(const char* start, std::size_t& size, std::size_t& name,
                                              std::uint64_t& length) {
#if defined(__SSE2__)
  const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(start + 1));
  const unsigned colons = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(w, _mm_set1_epi8(':'))));
  const unsigned closes = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(w, _mm_set1_epi8('>'))));
  const unsigned angles =
      closes | static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(w, _mm_set1_epi8('<'))));
  if (colons == 0 || angles == 0) return false;
  const int colon = std::countr_zero(colons), close = std::countr_zero(angles);
  // A name, one colon before the close, which is a ">" and not a "<".
  if (colon == 0 || close <= colon + 1 || ((closes >> close) & 1u) == 0 ||
      (colons >> (colon + 1) << (colon + 1) & ((1u << close) - 1)) != 0)
    return false;
  std::uint64_t value = 0;
  for (int i = colon + 2; i <= close; ++i) {
    const unsigned digit = static_cast<unsigned>(static_cast<unsigned char>(start[i])) - '0';
    if (digit > 9) return false;
    value = value * 10 + digit;
  }
  size = static_cast<std::size_t>(close) + 2;
  name = static_cast<std::size_t>(colon);
  length = value;
  return true;
#else
  (void)start, (void)size, (void)name, (void)length;
  return false;
#endif
}

// The ">" that closes the tag whose "<" is at data[from], looked for up to
// limit (not included): its index, or npos when a "<" comes first or limit
// is reached.  colon is set to the index of the first ":" before it, if
// any (npos otherwise).
std::size_t FindTagEnd(const char* data, std::size_t from, std::size_t limit, std::size_t& colon) {
  colon = std::string_view::npos;
  for (std::size_t i = from + 1; i < limit; ++i) {
    const char c = data[i];
    // ':' '<' '>' are 0x3a, 0x3c, 0x3e: one test lets the letters, the
    // underscore and most digits by.
    if ((c & 0xf8) != 0x38) continue;
    if (c == '>') return i;
    if (c == '<') return std::string_view::npos;
    if (c == ':' && colon == std::string_view::npos) colon = i;
  }
  return std::string_view::npos;
}

}  // namespace

long AdifTextSource::ReadAt(std::uint64_t offset, char* buffer, std::size_t size) {
  if (offset >= text_.size()) return 0;
  const std::size_t n = std::min(size, text_.size() - static_cast<std::size_t>(offset));
  std::memcpy(buffer, text_.data() + offset, n);
  return static_cast<long>(n);
}

AdifReader::AdifReader(AdifSource& source, std::size_t bufferBytes) : source_(source), buffer_(bufferBytes) {}

void AdifReader::KeepTag() {
  const char* text = tag_.text.data();
  const std::less<const char*> before;
  if (tag_.text.empty() || before(text, buffer_.data()) || !before(text, buffer_.data() + buffer_.size()))
    return;
  const std::size_t name = static_cast<std::size_t>(tag_.name.data() - text);
  const std::size_t type = tag_.type.empty() ? 0 : static_cast<std::size_t>(tag_.type.data() - text);
  tagText_.assign(tag_.text);
  tag_.text = tagText_;
  tag_.name = tag_.text.substr(name, tag_.name.size());
  if (!tag_.type.empty()) tag_.type = tag_.text.substr(type, tag_.type.size());
}

bool AdifReader::Fill() {
  if (atEnd_ || readFailed_) return false;
  KeepTag();
  base_ += end_;
  pos_ = end_ = 0;
  long n = -1;
  do {
    n = source_.ReadAt(base_, buffer_.data(), buffer_.size());
  } while (n < 0 && errno == EINTR);
  if (n < 0) {
    readFailed_ = true;
    readErrno_ = errno;
    return false;
  }
  if (n == 0) {
    atEnd_ = true;
    return false;
  }
  end_ = static_cast<std::size_t>(n);
  if (base_ == 0) firstByte_ = static_cast<unsigned char>(buffer_[0]);
  return true;
}

AdifToken AdifReader::Fail(std::uint64_t offset, const char* what) {
  faulted_ = true;
  // Before the first <EOH> or <EOR> of a log with a header the fault lies
  // in the header.
  fault_.record = headerPossible_ && firstByte_ >= 0 && firstByte_ != '<' ? 0 : record_;
  fault_.offset = offset;
  fault_.what = what;
  return AdifToken::Fault;
}

AdifToken AdifReader::ReadFailure() {
  faulted_ = true;
  fault_.record = record_;
  fault_.offset = Offset();
  fault_.what = std::strerror(readErrno_);
  return AdifToken::Fault;
}

bool AdifReader::FillField() {
  if (Fill()) return true;
  if (readFailed_) {
    ReadFailure();
  } else {
    Fail(tag_.start, "a field cut off by the end of the file");
  }
  return false;
}

bool AdifReader::PassData(bool toEcho) {
  while (dataLeft_ > 0) {
    if (pos_ == end_ && !FillField()) return false;
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(dataLeft_, end_ - pos_));
    if (toEcho && echo_ != nullptr) echo_->Put(std::string_view(buffer_.data() + pos_, n));
    pos_ += n;
    dataLeft_ -= n;
  }
  return true;
}

bool AdifReader::SkipData() { return !faulted_ && PassData(false); }

bool AdifReader::ReadData(std::string& value, std::size_t cap, bool& truncated) {
  value.clear();
  truncated = false;
  if (faulted_) return false;
  bool leading = true;
  while (dataLeft_ > 0) {
    if (pos_ == end_ && !FillField()) return false;
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(dataLeft_, end_ - pos_));
    const std::string_view chunk(buffer_.data() + pos_, n);
    if (echo_ != nullptr) echo_->Put(chunk);
    std::size_t i = 0;
    if (leading) {
      while (i < n && IsBlank(chunk[i])) ++i;
      leading = i == n;
    }
    const std::size_t take = std::min(cap - value.size(), n - i);
    value.append(chunk.data() + i, take);
    for (i += take; i < n && !truncated; ++i) truncated = !IsBlankOrLineEnd(chunk[i]);
    pos_ += n;
    dataLeft_ -= n;
  }
  return true;
}

AdifReader::Mark AdifReader::Here() const {
  return Mark{Offset(), record_, headerPossible_, fieldsOpen_, firstFieldStart_};
}

void AdifReader::Rewind(const Mark& mark) {
  if (mark.offset >= base_ && mark.offset <= base_ + end_) {
    pos_ = static_cast<std::size_t>(mark.offset - base_);
  } else {
    base_ = mark.offset;
    pos_ = end_ = 0;
    atEnd_ = false;
  }
  record_ = mark.record;
  headerPossible_ = mark.headerPossible;
  fieldsOpen_ = mark.fieldsOpen;
  firstFieldStart_ = mark.firstFieldStart;
  dataLeft_ = 0;
}

bool AdifReader::Held(std::uint64_t from, std::uint64_t to, std::string_view& bytes) const {
  if (from < base_ || to < from || to > base_ + end_) return false;
  bytes = std::string_view(buffer_.data() + (from - base_), static_cast<std::size_t>(to - from));
  return true;
}

inline AdifToken AdifReader::FieldInBuffer() {
  const char* const start = buffer_.data() + pos_;  // the "<"
  const char* const limit = buffer_.data() + std::min(end_, pos_ + MaxAdifTagBytes);
  if (limit - start > 16) {
    std::size_t size = 0, name = 0;
    std::uint64_t length = 0;
    if (ShortField(start, size, name, length)) {
      tag_.text = std::string_view(start, size);
      tag_.name = std::string_view(start + 1, name);
      tag_.typeColon = false;
      tag_.type = {};
      tag_.length = length;
      pos_ += size;
      dataLeft_ = length;
      if (!fieldsOpen_) firstFieldStart_ = tag_.start;
      fieldsOpen_ = true;
      return AdifToken::Field;
    }
  }
  // The name: at least one byte, up to the colon; any "<" or ">" on the way
  // leaves the tag to Classify.
  const char* p = FirstTagByte(start + 1, limit);
  if (p == limit || *p != ':' || p == start + 1) return AdifToken::End;
  const char* const colon = p;
  // The length: 1 to 17 digits (below MaxLength), then ">" or ":".
  const char* const digitsEnd = limit - colon > 19 ? colon + 19 : limit;
  std::uint64_t length = 0;
  for (++p; p < digitsEnd; ++p) {
    const unsigned digit = static_cast<unsigned>(static_cast<unsigned char>(*p)) - '0';
    if (digit > 9) break;
    length = length * 10 + digit;
  }
  if (p == digitsEnd || p == colon + 1) return AdifToken::End;
  const char* typeStart = p;
  if (*p == ':') {
    for (typeStart = ++p; p < limit && *p != '>' && *p != '<'; ++p) {
    }
    if (p == limit) return AdifToken::End;
  }
  if (*p != '>') return AdifToken::End;
  tag_.text = std::string_view(start, static_cast<std::size_t>(p + 1 - start));
  tag_.name = std::string_view(start + 1, static_cast<std::size_t>(colon - start - 1));
  tag_.typeColon = typeStart != p;
  tag_.type = tag_.typeColon ? std::string_view(typeStart, static_cast<std::size_t>(p - typeStart))
                             : std::string_view();
  tag_.length = length;
  pos_ += static_cast<std::size_t>(p + 1 - start);
  dataLeft_ = length;
  if (!fieldsOpen_) firstFieldStart_ = tag_.start;
  fieldsOpen_ = true;
  return AdifToken::Field;
}

AdifToken AdifReader::Skim() {
  for (;;) {
    // The run of records as most logs hold them, the reader's place in
    // registers: data the buffer holds, a few bytes of text, then an
    // <EOR> or a short field's tag (ShortField), all in the buffer.  The
    // rest of the log, and whatever stops the run, is Next's.
    if (!faulted_ && echo_ == nullptr) {
      const char* const data = buffer_.data();
      std::size_t pos = pos_;
      std::uint64_t left = dataLeft_;
      while (left <= end_ - pos) {
        pos += static_cast<std::size_t>(left);
        left = 0;
        const std::size_t nearEnd = std::min(end_, pos + 8);
        std::size_t open = pos;
        while (open < nearEnd && data[open] != '<') ++open;
        if (open == nearEnd || end_ - open <= 16) break;
        pos = open;
        if (std::memcmp(data + open, "<EOR>", 5) == 0 || std::memcmp(data + open, "<eor>", 5) == 0) {
          pos += 5;
          EndOfRecord();
          continue;
        }
        std::size_t size = 0, name = 0;
        if (!ShortField(data + open, size, name, left)) break;
        tag_.start = base_ + open;  // where a field cut off by the end is reported
        if (!fieldsOpen_) firstFieldStart_ = tag_.start;
        fieldsOpen_ = true;
        pos += size;
      }
      pos_ = pos;
      dataLeft_ = left;
    }
    const AdifToken token = Next();
    if (token == AdifToken::End || token == AdifToken::Fault) return token;
  }
}

AdifToken AdifReader::Next() {
  if (faulted_) return AdifToken::Fault;
  if (dataLeft_ > 0) {
    if (dataLeft_ <= end_ - pos_) {  // the rest of the data is in the buffer
      const std::size_t n = static_cast<std::size_t>(dataLeft_);
      if (echo_ != nullptr) echo_->Put(std::string_view(buffer_.data() + pos_, n));
      pos_ += n;
      dataLeft_ = 0;
    } else if (!PassData(true)) {
      return AdifToken::Fault;
    }
  }
  // The text up to the next "<".
  for (;;) {
    if (pos_ == end_ && !Fill()) {
      if (readFailed_) return ReadFailure();
      if (fieldsOpen_) {
        if (headerPossible_ && firstByte_ != '<') {
          return Fail(firstFieldStart_, "a header without <EOH> at the end of the file");
        }
        return Fail(firstFieldStart_, "a record without <EOR> at the end of the file");
      }
      // Still no <EOH> and no <EOR>, and so no field: nothing in the file
      // was ADIF.
      if (headerPossible_) {
        faulted_ = true;
        fault_ = AdifFault{0, 0, "no ADIF header or record found", true};
        return AdifToken::Fault;
      }
      return AdifToken::End;
    }
    const char* from = buffer_.data() + pos_;
    // Between fields there is mostly a blank or a line end: a few bytes
    // looked at one by one before memchr is asked.
    const void* open = nullptr;
    const char* near = from;
    const char* const nearEnd = buffer_.data() + std::min(end_, pos_ + 8);
    while (near < nearEnd && *near != '<') ++near;
    if (near < nearEnd) {
      open = near;
    } else if (near < buffer_.data() + end_) {
      open = std::memchr(near, '<', static_cast<std::size_t>(buffer_.data() + end_ - near));
    }
    const std::size_t stop =
        open == nullptr ? end_ : static_cast<std::size_t>(static_cast<const char*>(open) - buffer_.data());
    if (echo_ != nullptr && stop > pos_) echo_->Put(std::string_view(from, stop - pos_));
    pos_ = stop;
    if (open != nullptr) break;
  }
  // The tag runs to the first ">"; a "<" before it means this one was never
  // closed.
  tag_.start = Offset();
  // The <EOR> of each record, as most programs write it.
  if (end_ - pos_ >= 5) {
    const char* const eor = buffer_.data() + pos_;
    if ((std::memcmp(eor, "<EOR>", 5) == 0 || std::memcmp(eor, "<eor>", 5) == 0)) {
      tag_.text = std::string_view(eor, 5);
      tag_.name = tag_.text.substr(1, 3);
      tag_.type = {};
      tag_.typeColon = false;
      tag_.length = 0;
      pos_ += 5;
      return EndOfRecord();
    }
  }
  // Mostly the buffer holds the whole tag, a field's <NAME:LENGTH> or
  // <NAME:LENGTH:TYPE>: it is read there in one scan.
  if (const AdifToken token = FieldInBuffer(); token != AdifToken::End) return token;
  // Any other tag the buffer holds is found in one scan, which also finds
  // its first colon, within the bound on a tag's length; the rest are read
  // by the loop below.
  std::size_t colon = std::string_view::npos;
  if (const std::size_t close =
          FindTagEnd(buffer_.data(), pos_, std::min(end_, pos_ + MaxAdifTagBytes), colon);
      close != std::string_view::npos) {
    tag_.text = std::string_view(buffer_.data() + pos_, close + 1 - pos_);
    if (colon != std::string_view::npos) colon -= pos_ + 1;
    pos_ = close + 1;
    return Classify(colon);
  }
  // Built in tagText_, since Fill replaces the buffer.
  tag_.text = {};
  tagText_.assign(1, '<');
  ++pos_;
  for (bool closed = false; !closed;) {
    if (pos_ == end_ && !Fill()) {
      if (readFailed_) return ReadFailure();
      return Fail(tag_.start, "a tag never closed");
    }
    std::size_t i = pos_;
    while (i < end_ && buffer_[i] != '>' && buffer_[i] != '<') ++i;
    if (i < end_ && buffer_[i] == '<') return Fail(tag_.start, "a tag never closed");
    closed = i < end_;
    if (closed) ++i;  // the ">"
    tagText_.append(buffer_.data() + pos_, i - pos_);
    pos_ = i;
    if (tagText_.size() > MaxAdifTagBytes) return Fail(tag_.start, "a tag longer than 4096 bytes");
  }
  tag_.text = tagText_;
  return Classify(FindColon(tag_.text.substr(1, tag_.text.size() - 2)));
}

AdifToken AdifReader::EndOfRecord() {
  ++record_;
  headerPossible_ = false;
  fieldsOpen_ = false;
  return AdifToken::Eor;
}

AdifToken AdifReader::Classify(std::size_t colon) {
  const std::string_view inside = tag_.text.substr(1, tag_.text.size() - 2);
  tag_.name = inside.substr(0, colon);
  tag_.type = {};
  tag_.typeColon = false;
  tag_.length = 0;
  if (colon == std::string_view::npos) {
    // <EOR > and <EOH > as some programs write them.
    std::string_view name = tag_.name;
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    if (AdifSameName(name, "EOR")) return EndOfRecord();
    if (AdifSameName(name, "EOH")) {
      if (!headerPossible_) return Fail(tag_.start, "an <EOH> after the first record");
      headerPossible_ = false;
      fieldsOpen_ = false;
      return AdifToken::Eoh;
    }
    if (name.empty()) return Fail(tag_.start, "a tag without a name");
    if (fieldsOpen_) return Fail(tag_.start, "a tag without a length");
    return AdifToken::Other;
  }
  if (tag_.name.empty()) return Fail(tag_.start, "a tag without a name");
  const std::string_view rest = inside.substr(colon + 1);
  const std::size_t colon2 = FindColon(rest);
  const std::string_view digits = rest.substr(0, colon2);
  if (digits.empty()) return Fail(tag_.start, "a bad length: no digits");
  std::uint64_t length = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return Fail(tag_.start, "a bad length: not a number");
    const std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
    // Tested before the length grows, so that it never wraps round in 64
    // bits: leading zeros take any count of digits, a value past MaxLength
    // none.
    if (length > (MaxLength - digit) / 10) return Fail(tag_.start, "a field cut off by the end of the file");
    length = length * 10 + digit;
  }
  if (colon2 != std::string_view::npos) {
    tag_.type = rest.substr(colon2 + 1);
    tag_.typeColon = true;
  }
  tag_.length = length;
  dataLeft_ = length;
  if (!fieldsOpen_) firstFieldStart_ = tag_.start;
  fieldsOpen_ = true;
  return AdifToken::Field;
}

bool AdifReader::ReadData(AdifSink& sink) {
  if (faulted_) return false;
  while (dataLeft_ > 0) {
    if (pos_ == end_ && !FillField()) return false;
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(dataLeft_, end_ - pos_));
    const std::string_view chunk(buffer_.data() + pos_, n);
    if (echo_ != nullptr) echo_->Put(chunk);
    sink.Put(chunk);
    pos_ += n;
    dataLeft_ -= n;
  }
  return true;
}
