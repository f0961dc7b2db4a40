// The beam-heading chart of tavo-calc --beam-chart: every entity of the
// country file from the station, one row each, as tab-separated rows or
// as text pages to print and pin beside the rotator.
#pragma once

#include <string>
#include <vector>

#include "calc/calls.h"
#include "calc/point.h"
#include "cty/country_file.h"

enum class BeamSort {
  Prefix,    // by primary prefix (its '*' passed over, letters in any case), then name
  Bearing,   // by the short path's bearing, then distance
  Distance,  // by the short path's distance, then prefix
};

// The entities and their answers from home, sorted; ties keep the file's
// order.
struct BeamChartRow {
  CallEntity entity;  // the entity's own values, no override
  PlaceAnswer answer;
};
std::vector<BeamChartRow> BeamChartRows(const CountryFile& file, const CalcPoint& home, bool exact,
                                        BeamSort sort);

// The column names of a tab-separated chart: CallColumns without call, and
// StationColumns.
std::string BeamChartHeader();

// One tab-separated row each, with the columns of tavo-calc --call's rows
// but the call.
void AppendBeamChartTsv(std::string& out, const std::vector<BeamChartRow>& rows);

// The text pages.  Each is at most BeamChartPageLines lines of at most
// BeamChartWidth characters, so that a page prints whole on A4 at 10
// characters an inch and 6 lines an inch, the defaults of lp(1) for a text
// file, within its margins of a quarter inch at the sides and half an inch
// above and below: 77 columns and 64 lines (CUPS's texttopdf, tried, gives
// the three pages of Debian's cty.dat on three A4 pages).  US Letter holds
// 60 such lines, one too few: lp -o lpi=7 fits it.  Pages after the first
// begin with a form feed.  A page holds a title (the station, its point, the
// file's edition, the page's number), the column names and two columns of
// BeamChartColumnRows entities, read down the left column, then down the
// right (the last page's split evenly between them): primary prefix, name
// (cut to fit), short and long path bearing in whole degrees and the
// short path's distance in whole km.
inline constexpr int BeamChartWidth = 76;
inline constexpr int BeamChartColumnRows = 58;
inline constexpr int BeamChartPageLines = BeamChartColumnRows + 3;
void AppendBeamChartPages(std::string& out, const std::vector<BeamChartRow>& rows, const CalcPoint& home,
                          const CountryFile& file);
