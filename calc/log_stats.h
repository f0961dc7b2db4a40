// tavo-calc --adif --stats: an ADIF log tallied by band (adif/bands.h),
// each record judged as the log's other commands judge it
// (calc/log_judge.h).
#pragma once

#include <string_view>

#include "calc/log_judge.h"

// The table, after the header line when header: one row per band present,
// in the order of the spectrum ("other" for a band ADIF does not name,
// "none" for records without BAND): records, distances, distinct
// 4-character squares worked (a 2-character locator, or one that is not
// valid, is no square), and the best DX with its call.  A DISTANCE in the
// record plays no part.  False as CheckAdif (which should have passed
// first).
inline constexpr std::string_view AdifStatsHeader = "band\trecords\tdistances\tsquares\tbest_km\tbest_call";
bool AdifStats(AdifSource& source, const AdifSettings& settings, bool header, AdifSink& out,
               AdifSummary& summary, AdifFault& fault, bool& readFailed);
