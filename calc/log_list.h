// tavo-calc --adif --tsv: an ADIF log listed one row per record, with the
// distance and bearings of each from its squares (calc/log_judge.h).
#pragma once

#include <string_view>

#include "calc/log_judge.h"

// The rows, after the header line when header: the columns of
// AdifListHeader; a record that cannot be computed gets empty distance and
// bearing columns and its reason (AdifSkipReason) in the last.  A DISTANCE
// in the record plays no part.  Tabs and line ends in a value become
// blanks.  False as CheckAdif (which should have passed first).
inline constexpr std::string_view AdifListHeader =
    "call\tqso_date\ttime_on\tband\tmode\tmy_gridsquare\tgridsquare\tpath\tdistance_km\tdistance_mi\t"
    "true_bearing\treverse_bearing\tproblem";
bool ListAdif(AdifSource& source, const AdifSettings& settings, bool header, AdifSink& out,
              AdifSummary& summary, AdifFault& fault, bool& readFailed);

// value appended to out, its tabs and line ends as blanks: one cell of a
// row.
void AppendLogCell(std::string& out, std::string_view value);
