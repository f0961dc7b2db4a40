// tavo-calc --adif: an ADIF log (adif/reader.h) written out again with each
// record's DISTANCE filled in from its squares.
//
// Memory does not grow with the log: after the check (CheckAdif), each
// record is read twice, once for the few fields it is judged by
// (calc/log_judge.h) and once to copy it out, from the reader's buffer
// when it still holds the record whole; its bytes go out as they come.
#pragma once

#include <string>
#include <string_view>

#include "calc/log_judge.h"

// The second pass: the log to out, with each record's DISTANCE (kilometres,
// 3 decimals) set from its MY_GRIDSQUARE (or the home station) to its
// GRIDSQUARE, via the path of its ANT_PATH; every other byte as it was.
//   * a record with a DISTANCE that holds a number (digits with at most
//     one decimal point, blanks and line ends around them) keeps it, unless
//     replace; with replace every DISTANCE field of the record is rewritten
//     in place, its name and type kept;
//   * a record whose DISTANCE fields hold no number (<DISTANCE:0>, only
//     blanks, or anything else: "abc", "-5", "1e3") gets them filled in
//     place, counted with the distances written;
//   * a record without DISTANCE gets "<DISTANCE:n>km " just before its
//     <EOR> (the tag in lower case when the <EOR> is).
// The squares are read with surrounding blanks trimmed and must be
// locators as ADIF defines them (IsAdifLocator).
// False as CheckAdif (which should have passed first).
bool FillDistances(AdifSource& source, const AdifSettings& settings, AdifSink& out, AdifSummary& summary,
                   AdifFault& fault, bool& readFailed);

// Check and fill a log held in memory, for tests: false for a malformed
// log, with out left empty.
bool FillDistances(std::string_view log, const AdifSettings& settings, std::string& out, AdifSummary& summary,
                   AdifFault& fault);
