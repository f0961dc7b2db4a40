// tavo-calc --adif: an ADIF log (adif/adif.h) with each record's DISTANCE
// filled in from its squares.
#pragma once

#include <string>
#include <string_view>

#include "adif/adif.h"
#include "calc/point.h"

// The settings of --adif.
struct AdifSettings {
  bool exact = false;               // the exact geodesic
  bool replace = false;             // recompute a DISTANCE already there
  const CalcPoint* home = nullptr;  // stands in for a missing MY_GRIDSQUARE
  SquareCompletion squares = SquareCompletion::Centre;
};

struct AdifSummary {
  long records = 0;
  long written = 0;       // distances set
  long keptDistance = 0;  // had a DISTANCE, no --replace
  long noGrid = 0;        // no GRIDSQUARE, or an empty one
  long badGrid = 0;       // a GRIDSQUARE that is not a valid locator (IsAdifLocator)
  long noMyGrid = 0;      // no MY_GRIDSQUARE, and no --home
  long badMyGrid = 0;     // a MY_GRIDSQUARE that is not a valid locator
};

// The log with each record's DISTANCE (kilometres, 3 decimals) set from its
// MY_GRIDSQUARE (or the home station) to its GRIDSQUARE; every other byte as
// it was.  A record without DISTANCE gets "<DISTANCE:n>km " just before its
// <EOR> (the tag in lower case when the <EOR> is); with replace a DISTANCE
// already there is rewritten in place, its name and type kept.  The grids
// are read with surrounding blanks trimmed.
// False for a malformed log: fault is filled and out is left empty.
bool FillDistances(std::string_view log, const AdifSettings& settings, std::string& out, AdifSummary& summary,
                   AdifFault& fault);

// "12 records read, 10 distances written, 2 skipped (1 without GRIDSQUARE,
// 1 with a DISTANCE already)".
std::string SummaryText(const AdifSummary& summary);
