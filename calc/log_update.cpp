#include "calc/log_update.h"

namespace {

// Copies the unit that starts at the reader's place to out, up to and
// including the token that ends it.  With km not empty the record's
// DISTANCE fields are rewritten to it (rewrite), or one is put before its
// <EOR> (insert); field is the caller's, for the new tags.
AdifToken CopyUnit(AdifReader& reader, AdifSink& out, const std::string& km, bool rewrite, bool insert,
                   std::string& field) {
  reader.SetEcho(&out);
  for (;;) {
    const AdifToken token = reader.Next();
    const AdifTag& tag = reader.Tag();
    switch (token) {
      case AdifToken::Field:
        if (rewrite && AdifSameName(tag.name, "DISTANCE")) {
          field.clear();
          AppendAdifTag(field, tag.name, km.size(), tag.type, tag.typeColon);
          field += km;
          out.Put(field);
          reader.SkipData();
        } else {
          out.Put(tag.text);
        }
        break;
      case AdifToken::Other:
      case AdifToken::Eoh:
        out.Put(tag.text);
        if (token == AdifToken::Eoh) {
          reader.SetEcho(nullptr);
          return token;
        }
        break;
      case AdifToken::Eor:
        if (insert) {
          field.clear();
          AppendAdifTag(field, AdifIsLowerName(tag.name) ? "distance" : "DISTANCE", km.size());
          field += km;
          field += ' ';
          out.Put(field);
        }
        out.Put(tag.text);
        reader.SetEcho(nullptr);
        return token;
      case AdifToken::End:
      case AdifToken::Fault:
        reader.SetEcho(nullptr);
        return token;
    }
  }
}

// The same as CopyUnit for a record the reader's buffer still holds whole
// (bytes, from its start), without reading it again.  False when it cannot
// be done so: more DISTANCE fields than were kept.
// field is the caller's, for the new tags.
bool CopyHeld(std::string_view bytes, std::uint64_t start, const AdifRecord& record, AdifSink& out,
              const std::string& km, bool rewrite, bool insert, std::string& field) {
  if (rewrite && record.distanceFields > AdifRecord::MaxSpans) return false;
  auto at = [&](std::uint64_t offset) { return static_cast<std::size_t>(offset - start); };
  std::size_t copied = 0;
  if (rewrite) {
    for (int i = 0; i < record.distanceFields; ++i) {
      const AdifRecord::Span& span = record.distances[static_cast<std::size_t>(i)];
      const std::size_t tagStart = at(span.start);
      out.Put(bytes.substr(copied, tagStart - copied));
      // The tag as written: its name, and its type after a second colon.
      const std::string_view tag = bytes.substr(tagStart, bytes.find('>', tagStart) - tagStart);
      const std::size_t colon = tag.find(':');
      const std::size_t colon2 = tag.find(':', colon + 1);
      field.clear();
      AppendAdifTag(field, tag.substr(1, colon - 1), km.size(),
                    colon2 == std::string_view::npos ? std::string_view() : tag.substr(colon2 + 1),
                    colon2 != std::string_view::npos);
      field += km;
      out.Put(field);
      copied = at(span.end);
    }
  }
  if (insert) {
    const std::size_t eor = at(record.eorStart);
    out.Put(bytes.substr(copied, eor - copied));
    const std::string_view eorTag = bytes.substr(eor);
    field.clear();
    AppendAdifTag(field, AdifIsLowerName(eorTag.substr(1, 3)) ? "distance" : "DISTANCE", km.size());
    field += km;
    field += ' ';
    out.Put(field);
    copied = eor;
  }
  out.Put(bytes.substr(copied));
  return true;
}

class StringSink : public AdifSink {
 public:
  explicit StringSink(std::string& out) : out_(out) {}
  void Put(std::string_view bytes) override { out_ += bytes; }

 private:
  std::string& out_;
};

}  // namespace

bool FillDistances(AdifSource& source, const AdifSettings& settings, AdifSink& out, AdifSummary& summary,
                   AdifFault& fault, bool& readFailed) {
  summary = AdifSummary();
  // Kept from record to record, with their room.
  std::string km, field;
  LogOutcome outcome;
  // The values a distance needs, and those that name a record skipped.
  AdifFields fields;
  fields.distance = true;
  fields.when = static_cast<bool>(settings.skipped);
  return EachLogRecord(
      source, settings.bufferBytes, fields, fault, readFailed,
      [&](AdifReader& reader, const AdifReader::Mark& mark, AdifToken end, const AdifRecord& record) {
        km.clear();
        bool rewrite = false, insert = false;
        if (end == AdifToken::Eor) {
          JudgeLogRecord(record, settings, true, outcome);
          CountLogRecord(record, outcome, settings, summary);
          if (outcome.skip == AdifSkip::None) {
            km = FormatDistance(outcome.line.km);
            // Empty DISTANCE fields are filled where they are.
            rewrite = record.distanceFields > 0;
            insert = !rewrite;
          }
        }
        std::string_view held;
        if (end == AdifToken::Eor && reader.Held(mark.offset, record.end, held) &&
            CopyHeld(held, mark.offset, record, out, km, rewrite, insert, field)) {
          return true;
        }
        reader.Rewind(mark);
        return CopyUnit(reader, out, km, rewrite, insert, field) == end;
      });
}

bool FillDistances(std::string_view log, const AdifSettings& settings, std::string& out, AdifSummary& summary,
                   AdifFault& fault) {
  out.clear();
  summary = AdifSummary();
  AdifTextSource source(log);
  bool readFailed = false;
  StringSink sink(out);
  if (!CheckAdif(source, fault, readFailed) ||
      !FillDistances(source, settings, sink, summary, fault, readFailed)) {
    out.clear();
    out.shrink_to_fit();
    summary = AdifSummary();
    return false;
  }
  return true;
}
