/*
 * Works out the bearings and distance from one station to each entity of a country file, sorts the
 * rows and writes them as tab-separated text or as two-column pages. BeamChartRows comes first:
 * both writers take its vector and print it in the order given. The tab-separated writer reuses
 * the text in answer.columns, while the page writer formats the numbers again, in whole units and
 * fixed widths. The widths at the top and the heading text have to change together, or the columns
 * no longer line up.
 */
#include "calc/beam_chart.h"

#include <algorithm>

#include "text/format.h"

namespace {

// Two columns and the blanks between them make a line.
constexpr int ColumnGap = 2;
constexpr int ColumnWidth = (BeamChartWidth - ColumnGap) / 2;
// " SP  LP    km" after the name: two bearings of 3 digits, a distance of 5.
constexpr int NumbersWidth = 1 + 3 + 1 + 3 + 1 + 5;
// The widest a prefix is shown, so that a name keeps room.
constexpr int MaxPrefixWidth = 8;

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The result is a view into prefix, so it must not outlive that string.
std::string_view SortKey(const std::string& prefix) {
  std::string_view key = prefix;
  if (!key.empty() && key[0] == '*') key.remove_prefix(1);
  return key;
}

// The prefixes in order, letters in any case, the part's '*' passed over.
int ComparePrefixes(const std::string& a, const std::string& b) {
  const std::string_view x = SortKey(a), y = SortKey(b);
  for (std::size_t i = 0; i < x.size() && i < y.size(); ++i) {
    const char c = Upper(x[i]), d = Upper(y[i]);
    if (c != d) return c < d ? -1 : 1;
  }
  // One key is the start of the other, or they are equal; the shorter sorts first, so K comes
  // before KH6.
  return x.size() == y.size() ? 0 : x.size() < y.size() ? -1 : 1;
}

bool PrefixOrder(const BeamChartRow& a, const BeamChartRow& b) {
  const int c = ComparePrefixes(a.entity.entity->prefix, b.entity.entity->prefix);
  return c != 0 ? c < 0 : a.entity.entity->name < b.entity.entity->name;
}

// text cut to at most width bytes, not inside a UTF-8 character, with no
// blank left at its end; then padded with blanks to width.
void AppendFitted(std::string& out, std::string_view text, int width) {
  const std::size_t limit = static_cast<std::size_t>(width);
  if (text.size() > limit) {
    // text[cut] is the first byte to drop. While it is a continuation byte, cutting there would
    // split a character, so the cut moves back: for width 3, "ab" and a two-byte letter give cut
    // 2, then "ab" and one blank.
    std::size_t cut = limit;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    text = text.substr(0, cut);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  }
  out += text;
  out.append(limit - text.size(), ' ');
}

void AppendEntry(std::string& out, const BeamChartRow& row, int prefixWidth, int nameWidth) {
  AppendFitted(out, row.entity.entity->prefix, prefixWidth);
  out += ' ';
  AppendFitted(out, row.entity.entity->name, nameWidth);
  out += ' ';
  out += FormatFixed(row.answer.shortPath.forward, 3, 0);
  out += ' ';
  out += FormatFixed(row.answer.longPathBearing, 3, 0);
  out += ' ';
  out += FormatFixed(row.answer.shortPath.km, 5, 0);
}

// Works on the end of the whole output; the line feed before the current line stops it, so earlier
// lines keep their blanks.
void TrimLine(std::string& out) {
  while (!out.empty() && out.back() == ' ') out.pop_back();
  out += '\n';
}

}  // namespace

std::vector<BeamChartRow> BeamChartRows(const CountryFile& file, const CalcPoint& home, bool exact,
                                        BeamSort sort) {
  std::vector<BeamChartRow> rows(file.entities.size());
  for (std::uint32_t i = 0; i < rows.size(); ++i) {
    rows[i].entity = EntityItself(file, i);
    ComputePlace(rows[i].entity.lat, rows[i].entity.lon, &home, exact, rows[i].answer);
  }
  switch (sort) {
    case BeamSort::Prefix:
      std::stable_sort(rows.begin(), rows.end(), PrefixOrder);
      break;
    case BeamSort::Bearing:
      std::stable_sort(rows.begin(), rows.end(), [](const BeamChartRow& a, const BeamChartRow& b) {
        if (a.answer.shortPath.forward != b.answer.shortPath.forward) {
          return a.answer.shortPath.forward < b.answer.shortPath.forward;
        }
        return a.answer.shortPath.km < b.answer.shortPath.km;
      });
      break;
    case BeamSort::Distance:
      std::stable_sort(rows.begin(), rows.end(), [](const BeamChartRow& a, const BeamChartRow& b) {
        if (a.answer.shortPath.km != b.answer.shortPath.km)
          return a.answer.shortPath.km < b.answer.shortPath.km;
        return PrefixOrder(a, b);
      });
      break;
  }
  return rows;
}

std::string BeamChartHeader() {
  // Drops the first column name with its tab. StationColumns is joined without a separator, so it
  // has to begin with its own tab.
  std::string header(CallColumns.substr(CallColumns.find('\t') + 1));
  header += StationColumns;
  return header;
}

void AppendBeamChartTsv(std::string& out, const std::vector<BeamChartRow>& rows) {
  for (const BeamChartRow& row : rows) {
    AppendEntityColumns(out, row.entity);
    // The columns text starts with a tab, so none is added here.
    out += row.answer.columns;
    out += '\n';
  }
}

void AppendBeamChartPages(std::string& out, const std::vector<BeamChartRow>& rows, const CalcPoint& home,
                          const CountryFile& file) {
  std::size_t longest = 3;  // "Pfx"
  for (const BeamChartRow& row : rows) longest = std::max(longest, row.entity.entity->prefix.size());
  const int prefixWidth = static_cast<int>(std::min<std::size_t>(longest, MaxPrefixWidth));
  // With a longest prefix of 6, 37 - 6 - 1 - 14 leaves 16 for the name; at the cap of 8 it is 14.
  const int nameWidth = ColumnWidth - prefixWidth - 1 - NumbersWidth;
  std::string columnNames;
  AppendFitted(columnNames, "Pfx", prefixWidth);
  columnNames += ' ';
  AppendFitted(columnNames, "Entity", nameWidth);
  columnNames += "  SP  LP    km";

  constexpr std::size_t PerPage = 2 * BeamChartColumnRows;
  // Rounds up: 346 rows at 116 a page give 3 pages. With no rows there is still one page, holding
  // the title and column names.
  const std::size_t pages = std::max<std::size_t>(1, (rows.size() + PerPage - 1) / PerPage);
  const std::string station = "Beam headings from " + home.grid + " (" + FormatFixed(home.lat, 0, 4) + ", " +
                              FormatFixed(home.lon, 0, 4) + ")";
  for (std::size_t page = 0; page < pages; ++page) {
    if (page > 0) out += '\f';
    const std::string number = "page " + std::to_string(page + 1) + " of " + std::to_string(pages);
    std::string title = station;
    if (!file.version.empty()) title += ", cty " + file.version;
    // The edition is the first thing to go when fewer than two blanks would be left before the
    // page number; the resize below cuts the station text only if that is still too long.
    if (title.size() + 2 + number.size() > static_cast<std::size_t>(BeamChartWidth)) title = station;
    title.resize(std::min<std::size_t>(title.size(), BeamChartWidth - 2 - number.size()));
    out += title;
    out.append(BeamChartWidth - title.size() - number.size(), ' ');
    out += number;
    out += "\n\n";
    out += columnNames;
    out.append(ColumnGap, ' ');
    out += columnNames;
    out += '\n';
    const std::size_t first = page * PerPage;
    const std::size_t count = std::min(PerPage, rows.size() - first);
    // The left column takes the odd entry: 5 rows split into 3 and 2, and the check in the loop
    // leaves the last line without a right half.
    const std::size_t left = (count + 1) / 2;
    for (std::size_t r = 0; r < left; ++r) {
      AppendEntry(out, rows[first + r], prefixWidth, nameWidth);
      if (left + r < count) {
        out.append(ColumnGap, ' ');
        AppendEntry(out, rows[first + left + r], prefixWidth, nameWidth);
      }
      TrimLine(out);
    }
  }
}
