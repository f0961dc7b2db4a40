/*
 * Turns the arguments of tavo-calc into a CalcOptions with its mode set, or into one message
 * saying why they are refused. ParseCommandLine walks the arguments once, storing values and words
 * and noting in local flags which options were given. The combinations are checked after that
 * walk, so the order of the options on the command line does not matter to them. The checks go
 * from the special modes to the general ones and return as soon as a mode is settled, so a later
 * check may rely on the earlier modes being gone. Points, calls and file names stay text here.
 */
#include "calc/command_line.h"

#include <algorithm>
#include <limits>
#include <string_view>

#include "coords/text.h"
#include "geodesy/ellipsoid.h"
#include "map/request.h"
#include "rotator/rotctld.h"

namespace {

// The options without a value, and what each sets.
struct FlagOption {
  // Compared with the whole argument, dashes included: there are no abbreviations, and "--tsv=1"
  // does not match.
  const char* name;
  // A pointer to the member to set, so that one loop serves the whole table. A flag here can be
  // switched on but not off.
  bool CalcOptions::*flag;
};

// A new flag needs one row here if setting a bool to true is all it does. --no-borders cannot be a
// row, because it clears its member and also records that it was given.
constexpr FlagOption FlagOptions[] = {
    {"--home", &CalcOptions::home},
    {"--tsv", &CalcOptions::tsv},
    {"--header", &CalcOptions::header},
    {"--exact", &CalcOptions::exact},
    {"--replace", &CalcOptions::replace},
    {"--adif", &CalcOptions::adif},
    {"--ll", &CalcOptions::ll},
    {"--wait", &CalcOptions::wait},
    {"--long-path", &CalcOptions::longPath},
    {"--in-place", &CalcOptions::inPlace},
    {"--stats", &CalcOptions::stats},
    {"--verbose", &CalcOptions::verbose},
    {"--paths", &CalcOptions::paths},
    {"--by-call", &CalcOptions::byCall},
    {"--call", &CalcOptions::call},
    {"--beam-chart", &CalcOptions::beamChart},
};

// The limits of --tolerance (degrees) and --timeout (seconds).
constexpr long double MaxTolerance = 180;
// A day in seconds. The refusals in ParseCommandLine spell out 180 and 86400 in their text, so a
// change of either limit has to be made there as well.
constexpr long double MaxTimeout = 86400;

// Tells a negative coordinate from an option: "-71.25,42.5" and "-.5,10" are points, "-o" is not.
// A lone "-" is too short to match and is tested separately by the caller. An option whose name
// began with a digit or a point would be swallowed here as a word.
bool IsPointLike(std::string_view arg) {
  return arg.size() >= 2 && arg[0] == '-' && ((arg[1] >= '0' && arg[1] <= '9') || arg[1] == '.');
}

// Always returns false, so a caller can set the message and fail in one statement, "return
// Usage(error, ...)".
bool Usage(std::string& error, std::string text) {
  error = std::move(text);
  return false;
}

// The value of an option that takes one: "--map FILE" or "--map=FILE".
// False when arg is not that option.  A missing value gives an error.
bool OptionValue(std::string_view name, int argc, const char* const* argv, int& i, std::string& value,
                 bool& missing) {
  // The view is of the option itself and stays so when i moves on to the value below.
  const std::string_view arg = argv[i];
  // In the two-word form the next argument is the value whatever it looks like: "--title --grid"
  // gives the title "--grid". Moving i, which is the caller's loop counter, keeps the value from
  // being read again as a word or an option.
  if (arg == name) {
    // As the last argument the option has no value. The result is still true, so that the caller
    // reports the missing value instead of an unknown option.
    missing = i + 1 >= argc;
    if (!missing) value = argv[++i];
    return true;
  }
  // The '=' must follow the name at once, so "--mapper=x" is not --map. The value starts after the
  // first '=' and may hold others: "--title=a=b" gives "a=b". "--map=" gives an empty value, which
  // is not the same as a missing one; refusing it is left to the caller.
  if (arg.size() > name.size() && arg.substr(0, name.size()) == name && arg[name.size()] == '=') {
    value = std::string(arg.substr(name.size() + 1));
    missing = false;
    return true;
  }
  return false;
}

// A whole number of pixels or points within the map's limits.
// --jobs N: 1 to MaxJobs threads.
constexpr int MaxJobs = 256;
bool ParseJobs(const std::string& text, int& jobs) {
  // With digits alone and three at most, std::stoi below can neither throw nor overflow. Signs,
  // blanks and "1e2" are refused here, while leading zeros pass: "008" is 8.
  if (text.empty() || text.size() > 3 || text.find_first_not_of("0123456789") != std::string::npos)
    return false;
  const int n = std::stoi(text);
  // Three digits still allow 0 and 257 to 999, which are refused here. On failure jobs keeps its
  // old value.
  if (n < 1 || n > MaxJobs) return false;
  jobs = n;
  return true;
}

bool ParseMapSize(const std::string& text, double& size) {
  // Digits alone, so "1200.5", "+1200" and "1e3" are refused before std::stod, which would take
  // them. Six digits leave room for leading zeros and keep the value small.
  if (text.empty() || text.size() > 6 || text.find_first_not_of("0123456789") != std::string::npos)
    return false;
  size = std::stod(text);
  // Both limits are allowed sizes. size has been written by now even when the result is false, so
  // a caller must not use it after a refusal.
  return size >= MinimumMapSize && size <= MaximumMapSize;
}

// A decimal number greater than 0 and at most limit.  Above 0 is read from
// its digits, not from the value: a decimal with enough zeros after the
// point is 0 as a long double, and one below the least positive double is
// 0 as a double; such a number is taken as that least double.
bool ParsePositive(const std::string& text, long double limit, double& value) {
  long double v = 0;
  // The limit itself is allowed, and it is compared before the value is rounded to double. "0.000"
  // parses as a decimal but has no digit from 1 to 9, so it is refused.
  if (!ParseDecimal(text, v) || text.find_first_of("123456789") == std::string::npos || v > limit)
    return false;
  // Keeps the promise of a value above 0 when the conversion to double rounds a tiny number down
  // to 0. value is written on success alone.
  value = std::max(static_cast<double>(v), std::numeric_limits<double>::denorm_min());
  return true;
}

// --call and --beam-chart, which go with --home or --from, --tsv and
// --header, --exact and --cty alone (and --call - with --jobs); othersGiven
// says that an option of a map or of --rotate was given.
bool CallOptions(CalcOptions& options, bool jobsGiven, bool othersGiven, std::string& error) {
  // The name for the messages. It matters only when one of the two was given, since both together
  // are refused on the next line.
  const std::string mode = options.call ? "--call" : "--beam-chart";
  if (options.call && options.beamChart) return Usage(error, "--call and --beam-chart do not go together");
  // --home, --tsv, --header and --exact are left out of this test because they are allowed. A map
  // with --beam-chart does not get this far: ParseCommandLine settles that mode first, so a map
  // found here came with --call.
  if (othersGiven || options.adif || !options.map.empty() || options.rotate || options.replace ||
      options.longPath || options.inPlace || !options.output.empty() || options.stats || options.verbose ||
      options.paths) {
    return Usage(error, mode +
                            " goes with --home or --from, --tsv, --header, --exact and --cty alone (the long "
                            "path's bearing is one of its columns)");
  }
  const std::size_t n = options.words.size();
  if (options.beamChart) {
    // The chart reads no lines of input, so there is nothing for threads to share.
    if (jobsGiven) return Usage(error, "--jobs goes with - (the lines of standard input)");
    if (n != 0) return Usage(error, "--beam-chart takes no calls or points: it lists every entity");
    // home is also true for --from, which ParseCommandLine has turned into it before the call.
    if (!options.home) return Usage(error, "--beam-chart needs the station: --home or --from POINT");
    options.mode = CalcMode::BeamChart;
    return true;
  }
  if (n == 0) return Usage(error, "--call needs calls, or - for one a line from standard input");
  if (options.header) options.tsv = true;
  // "-" is looked for among all the words, not just in the first place, so that "W1AW -" is
  // refused with a message about standard input and "-" is not looked up as a call.
  const bool batch = std::find(options.words.begin(), options.words.end(), "-") != options.words.end();
  if (batch) {
    if (n > 1) return Usage(error, "- reads the calls from standard input; give no others");
    options.mode = CalcMode::CallBatch;
    // The answers to a batch are rows, so tsv is set whether or not --tsv was given; the readable
    // report belongs to calls named on the command line.
    options.tsv = true;
    return true;
  }
  // Calls given as words are left at this point, and --jobs is for the lines of a batch.
  if (jobsGiven) return Usage(error, "--jobs goes with - (the lines of standard input)");
  options.mode = CalcMode::Calls;
  return true;
}

}  // namespace

// The synopsis alone, one form a line. The compiler joins neighbouring literals, so a long form
// may run over two of them with no line end between; a form ends where its "\n" stands.
const char* const UsageText =
    "usage: tavo-calc [options] FROM TO\n"
    "       tavo-calc [options] POINT\n"
    "       tavo-calc [options] [--jobs N] -\n"
    "       tavo-calc --adif [--home] [--replace] [--exact] [--in-place | -o OUT] [FILE|-]\n"
    "       tavo-calc --adif [--home] (--tsv | --stats) [--header] [-o OUT] [FILE|-]\n"
    "       tavo-calc --map FILE [--size N | --paper P] [--miles] [--grid] [--no-borders] [--title TEXT] "
    "FROM [TO ...]\n"
    "       tavo-calc --map FILE --home [--size N | --paper P] [--miles] [--grid] [--no-borders] [--title "
    "TEXT] [TO ...]\n"
    "       tavo-calc --map FILE --adif LOG [--paths] [--labels all|none|N] [FROM | --home]\n"
    "       tavo-calc --rotate [HOST[:PORT]] [--wait] [--long-path] FROM TO\n"
    "       tavo-calc --call [--home | --from POINT] [--tsv] [--header] [--exact] [--cty FILE] CALL ...\n"
    "       tavo-calc --call [--home | --from POINT] [--header] [--exact] [--cty FILE] [--jobs N] -\n"
    "       tavo-calc --beam-chart (--home | --from POINT) [--sort prefix|bearing|distance] [--tsv] "
    "[--header] [--cty FILE]\n";

const char* const HelpText =
    "usage: tavo-calc [options] FROM TO   distance and bearings from FROM to TO\n"
    "       tavo-calc [options] POINT     POINT's grid square, latitude and longitude\n"
    "       tavo-calc [options] -         one request a line from standard input\n"
    "       tavo-calc --adif [FILE|-]     an ADIF log with each DISTANCE filled in\n"
    "       tavo-calc --map FILE FROM [TO ...]\n"
    "                                     a great-circle map centred on FROM\n"
    "       tavo-calc --rotate [HOST[:PORT]] FROM TO\n"
    "                                     turn the antenna rotator to the bearing\n"
    "       tavo-calc --call CALL ...     each call's DXCC entity, and its bearings\n"
    "       tavo-calc --beam-chart        every entity's bearings from the station\n"
    "\n"
    "Distances and bearings on the Clarke 1866 ellipsoid, the numbers tavo shows.\n"
    "\n"
    "A point is one word: a grid square of 2, 4, 6 or 8 characters (FN, FN31,\n"
    "FN31pr, FN31pr47), which stands for the centre of that square, or a\n"
    "latitude and a longitude joined by a comma, in decimal degrees (42.5,-71.25)\n"
    "or in degrees, minutes and seconds (42:30:00N,71:15:00W, 42d30m0sN,71d15mW,\n"
    "42\u00b030'N,71\u00b015'W).  A hemisphere letter N, S, E or W\n"
    "after a value gives its side.  Without letters, north and EAST are positive\n"
    "(ISO 6709, as GPS receivers show them): -71.25 is 71.25 degrees west.  This\n"
    "is the opposite of tavo's screens and of TAVO.DAT, where west longitudes are\n"
    "positive.  \u2019 and \u201d (as phones type them), \u2032 \u2033 \u02b9 and \u02ba also mark\n"
    "minutes and seconds, and a blank may follow the comma (42.5, -71.25).\n"
    "\n"
    "Options:\n"
    "  --home      FROM is the station stored in TAVO.DAT in the current directory\n"
    "              (tavo's key 7 sets it); each request is then one point TO\n"
    "  --from POINT  the station is POINT, wherever --home may stand (--call,\n"
    "              --beam-chart, --adif for records without MY_GRIDSQUARE, -)\n"
    "  --tsv       tab-separated output (always on when reading -), the columns\n"
    "                from_grid to_grid distance_km distance_mi true_bearing\n"
    "                reverse_bearing, or for a single point: grid lat lon\n"
    "  --header    a first line of column names (implies --tsv)\n"
    "  --exact     the exact geodesic (GeographicLib) instead of Thomas's formulas\n"
    "  --ll        a 4-character square stands for its subsquare LL, as on tavo's\n"
    "              screens (FN31 is FN31ll), not for its centre\n"
    "  --adif      read an ADI log (FILE, or standard input) and write it to\n"
    "              standard output with each record's DISTANCE (km) set from its\n"
    "              MY_GRIDSQUARE (or, with --home, the station) to its GRIDSQUARE\n"
    "              (via the long path for a record whose ANT_PATH is L)\n"
    "              With --tsv: a listing instead, one row per record (call,\n"
    "              date, time, band, mode, squares, path, km, mi, bearings, and\n"
    "              why a record has no distance)\n"
    "  --replace   with --adif: recompute every DISTANCE the record has already\n"
    "  --in-place  with --adif: rewrite FILE itself, or leave it as it was\n"
    "  -o OUT      with --adif: write OUT (replaced whole, or left as it was;\n"
    "              - is standard output, a device or a FIFO is written as it is)\n"
    "  --stats     with --adif: a table by band: records, distances, squares,\n"
    "              the best DX and its call\n"
    "  --verbose   with --adif: name each record skipped, and why; with --map:\n"
    "              name each label left out for want of room\n"
    "  --by-call   with --adif: a record without a valid GRIDSQUARE gets the\n"
    "              distance to its CALL's entity in the country file\n"
    "  --jobs N    with -: answer the lines on N threads (1 to 256), in input order\n"
    "  --long-path the long path, the other way round the earth: its distance\n"
    "              and its bearings (the exact geodesic)\n"
    "  --map FILE  draw an azimuthal equidistant map of the whole earth centred on\n"
    "              FROM (or the station, with --home), with a line, a dot and a\n"
    "              label for each TO; FILE ends in .png, .svg or .pdf; a TO may\n"
    "              carry a name for its label, NAME=POINT (London=IO91wm)\n"
    "  --format F  with --map: png, svg or pdf, whatever FILE's name; needed for\n"
    "              a FILE without one of those endings, such as - (standard output)\n"
    "  --size N    with a PNG map: its width and height in pixels (default 1200)\n"
    "  --paper P   with an SVG or PDF map: the page, a4 (the default), letter, a3\n"
    "              or a2, portrait\n"
    "  --miles     with --map: rings every 1,500 statute miles, labels in miles\n"
    "  --radius KM with --map: the near zone, out to KM (10 to 20000; miles with\n"
    "              --miles), rings spaced for it, targets beyond marked on the\n"
    "              rim; auto: the radius that holds 95% of the contacts\n"
    "  --greyline  with --map: the night side shaded, civil twilight and the\n"
    "              terminator, now or at --time\n"
    "  --time TIME with --greyline: the moment in UTC, as 2024-03-20T12:00:00Z\n"
    "  --map FILE --adif LOG\n"
    "              the log's contacts on the map: one dot for each GRIDSQUARE,\n"
    "              coloured by its lowest BAND, centred on FROM, the station\n"
    "              (--home), or the MY_GRIDSQUARE all its records give\n"
    "  --paths     with --map --adif: the great-circle line to each square (the\n"
    "              long way for ANT_PATH L)\n"
    "  --labels W  with --map --adif: labels for all squares, none, or the N\n"
    "              farthest (default: the 200 farthest, where they find room)\n"
    "  --no-borders  with --map: no country borders\n"
    "  --grid      with --map: the Maidenhead fields (20 by 10 degrees), lettered\n"
    "  --title T   with --map: the title T above the centre's square and place; a\n"
    "              newline in T breaks the line\n"
    "  --rotate [HOST[:PORT]]\n"
    "              turn the antenna rotator behind Hamlib's rotctld at HOST:PORT\n"
    "              (default localhost:4533) to the true bearing from FROM to TO,\n"
    "              or with --long-path to the long path's\n"
    "  --wait      with --rotate: follow the turn until the rotator stands there\n"
    "  --tolerance D  with --wait: near enough within D degrees (default 1)\n"
    "  --timeout S with --rotate: give up after S seconds (default 120)\n"
    "  --call      the words are calls (or -: one a line from standard input):\n"
    "              each call's entity from the country file (exact calls, then the\n"
    "              longest prefix; PFX/CALL, CALL/PFX, CALL/DIGIT; /P /M /QRP and\n"
    "              the like ignored; /MM and /AM have none): prefix, name, DXCC\n"
    "              number, continent, CQ and ITU zones, UTC offset, point, and\n"
    "              from the station (--home, --from) the distance and the short\n"
    "              and long path's bearings.  A call with none gets 'no entity\n"
    "              for CALL'.  --tsv columns: call prefix entity dxcc continent\n"
    "              cq_zone itu_zone utc_offset lat lon [distance_km distance_mi\n"
    "              short_path_bearing long_path_bearing]\n"
    "  --beam-chart  every entity of the country file from the station: pages of\n"
    "              two columns (prefix, name, short and long path bearing, km),\n"
    "              61 lines of 76 characters, to print on A4 with lp (on Letter:\n"
    "              lp -o lpi=7); with --tsv the columns of --call's rows\n"
    "              without the call\n"
    "  --sort S    with --beam-chart: by prefix (the default), bearing or distance\n"
    "  --cty FILE  the country file cty.dat (default: $TAVO_CTY, else\n"
    "              /usr/share/hamradio-files/cty.dat, from Debian's hamradio-files);\n"
    "              the DXCC numbers come from the cty.csv beside it\n"
    "  -h, --help  this text\n"
    "  --version   the version\n"
    "\n"
    "Batch (-): one output line for every input line; a line that cannot be read\n"
    "gives ERROR, a tab and the reason.  Exit status, the same in every mode:\n"
    "0 all good; 1 a point, a line or a log that is not one; 2 a usage error, or\n"
    "no usable TAVO.DAT; 3 a file or the input that could not be read, or output\n"
    "or a map that could not be written (out of memory too); 10 to 17 --rotate\n"
    "failed, each status its own cause.  See tavo-calc(1).\n";

namespace {

// A map's format, --format's or else the name's ending, and the page
// options that go with it: --size with a PNG, --paper with an SVG or PDF.
bool MapFormatOptions(CalcOptions& options, bool sizeGiven, bool paperGiven, std::string& error) {
  // --format comes before the name: with "--format svg" the file wall.png is written as SVG. The
  // ending is looked at when no format was given.
  if (options.mapFormat == MapFormat::None) options.mapFormat = MapFormatOfPath(options.map);
  if (options.mapFormat == MapFormat::None) {
    // ".png" alone, or "maps/.PNG": an extension with no name before it.
    const std::size_t slash = options.map.rfind('/');
    // The part after the last slash, or the whole name when there is none: "maps/.PNG" gives
    // ".PNG".
    const std::string base = slash == std::string::npos ? options.map : options.map.substr(slash + 1);
    // Putting "map" in front shows whether the missing name is the whole trouble. ".PNG" becomes
    // "map.PNG", which has a format, so the message suggests "wall.PNG"; ".txt" still has none and
    // gets the general message. The length test keeps "." alone out.
    if (base.size() > 1 && base[0] == '.' && MapFormatOfPath("map" + base) != MapFormat::None) {
      return Usage(error, "the map '" + options.map + "' has no name before its extension " + base +
                              ": name the file, as wall" + base);
    }
    return Usage(error, "the map '" + options.map + "' must end in .png, .svg or .pdf, or take --format");
  }
  // The format is known by now, so one that is not PNG is SVG or PDF, and the two refusals below
  // cover both kinds of page option.
  const bool png = options.mapFormat == MapFormat::Png;
  if (sizeGiven && !png) return Usage(error, "--size goes with a PNG map; an SVG or PDF map takes --paper");
  if (paperGiven && png) return Usage(error, "--paper goes with an SVG or PDF map; a PNG map takes --size");
  return true;
}

}  // namespace

// Returns true with options.mode set, or false with the reason in error; after false, options may
// be half filled and is not to be used. An argument that is no word and no known option ends the
// walk at once. argv[0], the program's name, is skipped.
bool ParseCommandLine(int argc, const char* const* argv, CalcOptions& options, std::string& error) {
  // A fresh object, so that nothing from an earlier call remains. The checks below read a member
  // at its initial value as an option not given.
  options = CalcOptions();
  bool help = false, version = false, optionsEnded = false;
  // These record that an option was given, whatever its value. The value alone cannot tell:
  // "--size 1200" stores the default, and "--title=" stores an empty title, yet both need a map.
  bool sizeGiven = false, titleGiven = false, paperGiven = false, bordersGiven = false, labelsGiven = false,
       toleranceGiven = false, timeoutGiven = false, radiusGiven = false;
  // The number as typed. Its unit depends on --miles, which may come later on the line, so it is
  // converted after the walk.
  double radiusValue = 0;
  bool jobsGiven = false, sortGiven = false;
  // The word right after a bare --rotate, which may be its HOST[:PORT].
  int rotateNext = -1;
  // The place in options.words of the word right after a bare --rotate, or npos when an option or
  // nothing follows it.
  std::size_t rotatorWord = std::string::npos;
  bool afterComma = false;  // the last word was a point that ended in a comma
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // This stands before the tests for options, so the argument after a trailing comma is joined
    // without a look at its form, even if it begins with a dash. "42.5," and "-71.25" become the
    // one word "42.5, -71.25". An empty argument is not joined: it becomes a word of its own below
    // and ends the waiting.
    if (afterComma && !arg.empty()) {
      // "42.5, -71.25" unquoted: the longitude after the blank is the same
      // point's.
      options.words.back() += " ";
      options.words.back() += arg;
      // One joining completes a point, so the next argument is judged afresh even if the joined
      // one also ended in a comma.
      afterComma = false;
      continue;
    }
    // arg.empty() must come before arg[0], which an empty view does not have. An empty argument is
    // kept as a word, so it counts in the checks on the number of points and is not silently
    // dropped.
    if (optionsEnded || arg == "-" || IsPointLike(arg) || arg.empty() || arg[0] != '-') {
      // Taken before the word is added, so the size is the index that the word is about to get.
      if (i == rotateNext && !optionsEnded) rotatorWord = options.words.size();
      options.words.emplace_back(arg);
      afterComma = !arg.empty() && arg.back() == ',';
      continue;
    }
    // No value is taken here, because the next word may be either the rotator's address or FROM.
    // That is settled after the walk, when the number of points is known.
    if (arg == "--rotate") {
      options.rotate = true;
      rotateNext = i + 1;
      continue;
    }
    // "--rotate=" is nine characters, and substr simply gives less for a shorter argument. With
    // '=' the address is certain, so rotateNext is left alone and the words that follow are
    // points.
    if (arg.substr(0, 9) == "--rotate=") {
      options.rotate = true;
      options.rotator = std::string(arg.substr(9));
      if (options.rotator.empty()) return Usage(error, "--rotate= needs HOST[:PORT]");
      continue;
    }
    // From here on each argument is a word, even one that looks like an option, such as a file
    // name that begins with a dash.
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    // The walk goes on, so an unknown option or a bad value elsewhere on the line is still
    // refused: "--help --bogus" is a usage error.
    if (arg == "-h" || arg == "--help") {
      help = true;
      continue;
    }
    if (arg == "--version") {
      version = true;
      continue;
    }
    std::string value;
    bool missing = false;
    // At most one call in such a chain can match, and || stops there, so i moves forward once at
    // most.
    if (OptionValue("-o", argc, argv, i, value, missing) ||
        OptionValue("--output", argc, argv, i, value, missing)) {
      // Names the spelling that was typed, -o or --output. Without an '=' find gives npos, and
      // substr then takes the whole argument.
      if (missing) return Usage(error, std::string(arg.substr(0, arg.find('='))) + " needs a file");
      if (value.empty()) return Usage(error, "-o needs a file, not an empty name");
      options.output = value;
      continue;
    }
    // Each name in this list but --title needs its own branch below. The last else takes what is
    // left as the title, so a name added here without a branch would set the title.
    if (OptionValue("--map", argc, argv, i, value, missing) ||
        OptionValue("--size", argc, argv, i, value, missing) ||
        OptionValue("--title", argc, argv, i, value, missing) ||
        OptionValue("--paper", argc, argv, i, value, missing) ||
        OptionValue("--labels", argc, argv, i, value, missing) ||
        OptionValue("--tolerance", argc, argv, i, value, missing) ||
        OptionValue("--timeout", argc, argv, i, value, missing) ||
        OptionValue("--jobs", argc, argv, i, value, missing) ||
        OptionValue("--radius", argc, argv, i, value, missing) ||
        OptionValue("--time", argc, argv, i, value, missing) ||
        OptionValue("--format", argc, argv, i, value, missing) ||
        OptionValue("--from", argc, argv, i, value, missing) ||
        OptionValue("--cty", argc, argv, i, value, missing) ||
        OptionValue("--sort", argc, argv, i, value, missing)) {
      // arg still shows the option although i may now be at its value. Cutting at '=' gives the
      // same name for "--size 800" and "--size=800".
      const std::string name(arg.substr(0, arg.find('=')));
      if (missing) return Usage(error, name + " needs a value");
      if (name == "--jobs") {
        if (!ParseJobs(value, options.jobs)) {
          return Usage(error, "--jobs takes a whole number of threads from 1 to 256, not '" + value + "'");
        }
        jobsGiven = true;
      } else if (name == "--tolerance") {
        if (!ParsePositive(value, MaxTolerance, options.tolerance)) {
          return Usage(error,
                       "--tolerance takes degrees above 0 and at most 180, as a decimal such as 0.5, not '" +
                           value + "'");
        }
        toleranceGiven = true;
      } else if (name == "--timeout") {
        if (!ParsePositive(value, MaxTimeout, options.timeout)) {
          return Usage(error,
                       "--timeout takes seconds above 0 and at most 86400, as a decimal such as 2.5, not '" +
                           value + "'");
        }
        timeoutGiven = true;
      } else if (name == "--from") {
        // An empty value cannot be let through, because after the walk an empty from means that
        // --from was not given.
        if (value.empty()) return Usage(error, "--from needs a point, not an empty word");
        options.from = value;
      } else if (name == "--cty") {
        // Empty is kept for "not given" here too: ChooseCountryFile then goes on to TAVO_CTY and
        // the default.
        if (value.empty()) return Usage(error, "--cty needs a file, not an empty name");
        options.cty = value;
      } else if (name == "--sort") {
        if (value == "prefix") {
          options.sort = BeamSort::Prefix;
        } else if (value == "bearing") {
          options.sort = BeamSort::Bearing;
        } else if (value == "distance") {
          options.sort = BeamSort::Distance;
        } else {
          return Usage(error, "--sort takes prefix, bearing or distance, not '" + value + "'");
        }
        sortGiven = true;
      } else if (name == "--radius") {
        // Set anew each time, so the last --radius counts: "auto" after a number wins, and a
        // number after "auto" clears it. The limit here is the one in km even when the number is
        // in miles; the exact range is tested after the walk.
        options.radiusAuto = value == "auto";
        if (!options.radiusAuto && !ParsePositive(value, MaximumMapRadiusKm, radiusValue)) {
          return Usage(error, "--radius takes auto or a distance from 10 to 20000 km, not '" + value + "'");
        }
        radiusGiven = true;
      } else if (name == "--time") {
        if (!ParseUtcTime(value, options.time)) {
          return Usage(error,
                       "--time takes a UTC time of the years 1900 to 2100 as 2024-03-20T12:00:00Z or "
                       "2024-03-20T12:00Z, not '" +
                           value + "'");
        }
        options.timeGiven = true;
      } else if (name == "--map") {
        if (value.empty()) return Usage(error, "--map needs a file, not an empty name");
        // A second --size or --title replaces the first, but a second --map is refused, as one run
        // draws one map. An empty name was refused above, so a map that is not empty means an
        // earlier --map.
        if (!options.map.empty()) return Usage(error, "one --map at a time");
        options.map = value;
      } else if (name == "--format") {
        if (value == "png") {
          options.mapFormat = MapFormat::Png;
        } else if (value == "svg") {
          options.mapFormat = MapFormat::Svg;
        } else if (value == "pdf") {
          options.mapFormat = MapFormat::Pdf;
        } else {
          return Usage(error, "--format takes png, svg or pdf, not '" + value + "'");
        }
      } else if (name == "--labels") {
        if (value == "all") {
          // -2 stands for all squares, a value that no typed count can give.
          options.labels = -2;
        } else if (value == "none") {
          options.labels = 0;
        } else {
          char* end = nullptr;
          // strtol sets errno on overflow but does not clear it on success, so an old error would
          // make a good count fail.
          errno = 0;
          // strtol itself would skip blanks and take a sign, so the first character must be a
          // digit: " 5" and "+5" give -1 here.
          const long n =
              value.empty() || value[0] < '0' || value[0] > '9' ? -1 : std::strtol(value.c_str(), &end, 10);
          // n < 0 has to be tested first: when strtol was not called, end is still null and must
          // not be read. *end catches text after the digits, as in "12x", and errno a number too
          // large for a long. The ceiling of 1000000 makes the count fit an int.
          if (n < 0 || errno != 0 || *end != '\0' || n > 1000000) {
            return Usage(error, "--labels takes all, none or a count, not '" + value + "'");
          }
          options.labels = static_cast<int>(n);
        }
        labelsGiven = true;
      } else if (name == "--paper") {
        // In any case, as the map's extension is.
        std::string paper = value;
        // Plain ASCII letters, independent of the locale. The copy is changed and not value, so
        // that the refusal below quotes the paper as it was typed.
        for (char& c : paper) {
          if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        }
        if (paper == "a4") {
          options.paper = MapPaper::A4;
        } else if (paper == "letter") {
          options.paper = MapPaper::Letter;
        } else if (paper == "a3") {
          options.paper = MapPaper::A3;
        } else if (paper == "a2") {
          options.paper = MapPaper::A2;
        } else {
          return Usage(error, "--paper takes a4, letter, a3 or a2, not '" + value + "'");
        }
        paperGiven = true;
      } else if (name == "--size") {
        if (!ParseMapSize(value, options.mapSize)) {
          return Usage(error, "--size takes a whole number from 100 to 16384, not '" + value + "'");
        }
        sizeGiven = true;
      } else {
        // What is left is --title. An empty title is accepted.
        options.title = value;
        titleGiven = true;
      }
      continue;
    }
    if (arg == "--miles") {
      options.miles = true;
      continue;
    }
    if (arg == "--no-borders") {
      // The one option here that switches something off. bordersGiven lets the later checks refuse
      // it without a map.
      options.borders = false;
      bordersGiven = true;
      continue;
    }
    if (arg == "--grid") {
      options.fields = true;
      continue;
    }
    if (arg == "--greyline") {
      options.greyline = true;
      continue;
    }
    // The log goes among the words at its place on the line, just as in the form with a blank:
    // "--adif=LOG FN31" and "--adif LOG FN31" give the same words.
    if (arg.substr(0, 7) == "--adif=") {
      options.adif = true;
      options.words.emplace_back(arg.substr(7));
      continue;
    }
    bool known = false;
    for (const FlagOption& f : FlagOptions) {
      if (arg == f.name) {
        // Sets the member that the row points to. The names in the table differ, so one row at
        // most matches.
        options.*(f.flag) = true;
        known = true;
      }
    }
    if (!known) return Usage(error, "unknown option '" + std::string(arg) + "'");
  }
  // Help and version are settled before the combinations are checked, so "--help --stats --tsv"
  // still shows the help. With both given, help wins.
  if (help) {
    options.mode = CalcMode::Help;
    return true;
  }
  if (version) {
    options.mode = CalcMode::Version;
    return true;
  }
  // --from POINT is the station in place of TAVO.DAT's, wherever --home
  // may stand.
  if (!options.from.empty()) {
    // This test must come before home is set on the next line, or every --from would be refused.
    // Afterwards home means that there is a station, and from, when not empty, says which.
    if (options.home) return Usage(error, "--home and --from do not go together: one station");
    options.home = true;
  }
  if (sortGiven && !options.beamChart) return Usage(error, "--sort goes with --beam-chart");
  if (!options.cty.empty() && !options.call && !options.beamChart && !options.byCall) {
    return Usage(error, "--cty goes with --call, --beam-chart and --adif --by-call");
  }
  if (options.byCall && (!options.adif || !options.map.empty() || options.call || options.beamChart)) {
    return Usage(error, "--by-call goes with --adif (not with --map)");
  }
  // Must stand before the general case for --call and --beam-chart, since CallOptions refuses a
  // map.
  if (options.beamChart && !options.map.empty()) {
    // The prefix map: every entity's primary prefix at its point, on the
    // great-circle map centred on the station.
    if (options.call || options.adif || options.rotate || options.replace || options.longPath ||
        options.inPlace || !options.output.empty() || options.stats || options.tsv || options.paths ||
        options.wait || toleranceGiven || timeoutGiven || jobsGiven || sortGiven) {
      return Usage(error,
                   "--map --beam-chart takes the map's options, --home or --from, --exact and --cty alone");
    }
    if (!options.words.empty())
      return Usage(error, "--map --beam-chart takes no points: it shows every entity");
    if (!options.home) return Usage(error, "--map --beam-chart needs the station: --home or --from POINT");
    if (!MapFormatOptions(options, sizeGiven, paperGiven, error)) return false;
    options.mode = CalcMode::MapBeamChart;
    return true;
  }
  if (options.call || options.beamChart) {
    // CallOptions sees options but not the local flags, so those of the map and the rotator are
    // summed up for it here.
    const bool othersGiven = sizeGiven || titleGiven || paperGiven || bordersGiven || labelsGiven ||
                             options.fields || options.miles || options.mapFormat != MapFormat::None ||
                             options.wait || toleranceGiven || timeoutGiven;
    return CallOptions(options, jobsGiven, othersGiven, error);
  }
  // --jobs needs "-" as the one and only word. The size is tested before words[0] is read, so an
  // empty list is not touched.
  if (jobsGiven && (options.adif || !options.map.empty() || options.rotate || options.words.size() != 1 ||
                    options.words[0] != "-")) {
    return Usage(error, "--jobs goes with - (the lines of standard input)");
  }
  // Tested before --header turns on tsv, so that --stats --header is accepted while --stats --tsv
  // is not. From the next line on, tsv also stands for --header, which is why later refusals of
  // tsv name both.
  if (options.stats && options.tsv) return Usage(error, "--stats does not go with --tsv");
  if (options.header && !options.stats) options.tsv = true;
  if (!options.rotate && (options.wait || toleranceGiven || timeoutGiven)) {
    return Usage(error, "--wait, --tolerance and --timeout go with --rotate");
  }
  if (options.rotate) {
    // --timeout needs no such test: it limits --rotate with or without --wait.
    if (toleranceGiven && !options.wait) return Usage(error, "--tolerance goes with --wait");
    if (!options.map.empty() || options.adif || options.replace) {
      return Usage(error, "--rotate does not go with --map, --adif or --replace");
    }
    // A bare --rotate takes the word after it as HOST[:PORT] when the
    // points are one too many without it.
    const std::size_t needed = options.home ? 1 : 2;
    // One word too many means that the word after --rotate is the address. "--rotate shack FN31
    // IO91" has three words where two are needed, so "shack" is taken out and the points remain;
    // "--rotate FN31 IO91" has just two, and the rotator stays empty. With --home one point is
    // needed, so the same happens at two words.
    if (options.rotator.empty() && rotatorWord != std::string::npos && options.words.size() == needed + 1) {
      options.rotator = options.words[rotatorWord];
      // Erasing keeps the order of the others, so FROM still stands before TO when the address
      // stood between them.
      options.words.erase(options.words.begin() + static_cast<std::ptrdiff_t>(rotatorWord));
    }
    std::string host, port;
    // Parsed here so that a bad address is a usage error; host and port are dropped, and
    // options.rotator keeps the text. ParseRotatorAddress is handed error for its own message.
    if (!options.rotator.empty() && !ParseRotatorAddress(options.rotator, host, port, error)) return false;
    // Looked for before the words are counted, so that "-" gets this message and not the one about
    // the number of points.
    for (const std::string& word : options.words) {
      if (word == "-") return Usage(error, "--rotate turns to one bearing: FROM TO, or --home TO, not -");
    }
    if (options.words.size() != needed) {
      return Usage(error, options.home ? "--rotate --home takes one point TO"
                                       : "--rotate takes two points FROM TO, or --home and one point TO");
    }
    // The same mode as for a plain FROM TO; options.rotate tells the two apart.
    options.mode = CalcMode::Pair;
    return true;
  }
  const std::size_t n = options.words.size();
  // --verbose is not among these, because it is also allowed with a map, where the other three are
  // refused.
  const bool otherLogOptions = options.inPlace || !options.output.empty() || options.stats;
  if (!options.adif && (otherLogOptions || (options.verbose && options.map.empty())))
    return Usage(error, "--in-place, -o, --stats and --verbose go with --adif (--verbose with --map too)");
  // --rotate has returned by now with its own use of --long-path, so what may still take it are
  // plain points and a batch.
  if (options.longPath && (options.adif || !options.map.empty())) {
    return Usage(error, "--long-path does not go with --adif (ANT_PATH gives each record's path) or --map");
  }
  if (options.map.empty() && (options.paths || labelsGiven)) {
    return Usage(error, "--paths and --labels go with --map --adif");
  }
  if (options.map.empty() && (sizeGiven || titleGiven || paperGiven || bordersGiven || options.fields ||
                              options.miles || options.mapFormat != MapFormat::None)) {
    return Usage(error, "--size, --paper, --miles, --title, --no-borders, --grid and --format go with --map");
  }
  if (options.map.empty() && (radiusGiven || options.greyline || options.timeGiven)) {
    return Usage(error, "--radius, --greyline and --time go with --map");
  }
  if (options.timeGiven && !options.greyline) return Usage(error, "--time goes with --greyline");
  if (radiusGiven && !options.radiusAuto) {
    // The radius in the rings' unit, km or with --miles statute miles.
    options.radiusKm = options.miles ? radiusValue * static_cast<double>(KilometresPerMile) : radiusValue;
    // The lower limit is tested here for km as well: "--radius 5" passes ParsePositive, which
    // knows just the upper one.
    if (options.radiusKm < MinimumMapRadiusKm || options.radiusKm > MaximumMapRadiusKm) {
      return Usage(error, options.miles
                              ? "--radius takes auto or a distance from 6.3 to 12427 mi with --miles"
                              : "--radius takes auto or a distance from 10 to 20000 km");
    }
  }
  if (!options.map.empty()) {
    if (!MapFormatOptions(options, sizeGiven, paperGiven, error)) return false;
    if (options.adif) {
      // A log on the map: the log, then FROM unless --home.
      if (options.tsv || options.replace || otherLogOptions) {
        return Usage(error,
                     "--map --adif does not go with --tsv, --header, --replace, --in-place, -o or --stats");
      }
      if (n == 0) return Usage(error, "--map --adif needs the log, FILE or -");
      // The log is one word, and FROM may be a second unless the station takes its place. FROM may
      // also be left out without --home: the help text then takes the centre from the log's
      // MY_GRIDSQUARE.
      if (n > (options.home ? 1u : 2u)) {
        return Usage(error, options.home ? "--map --adif --home takes the log alone"
                                         : "--map --adif takes the log and at most FROM");
      }
      options.mode = CalcMode::MapLog;
      return true;
    }
    if (options.paths || labelsGiven) return Usage(error, "--paths and --labels go with --map --adif");
    if (options.tsv || options.replace) {
      return Usage(error, "--map does not go with --adif, --tsv, --header or --replace");
    }
    for (const std::string& word : options.words) {
      if (word == "-") return Usage(error, "--map takes its points on the command line, not from -");
    }
    // With --home no point is needed: the station is the centre, and a map without targets is
    // allowed. There is no upper limit on the number of targets.
    if (n == 0 && !options.home) return Usage(error, "missing the point FROM, the map's centre");
    options.mode = CalcMode::Map;
    return true;
  }
  if (options.adif) {
    options.mode = CalcMode::Adif;
    // No word at all is accepted, as the log then comes from standard input.
    if (n > 1) return Usage(error, "--adif reads one log");
    if (options.inPlace) {
      if (options.tsv || options.stats)
        return Usage(error, "--in-place rewrites the log; not with --tsv or --stats");
      if (!options.output.empty()) return Usage(error, "--in-place and -o do not go together");
      // n == 0 is tested first, so words[0] is not read from an empty list. Both cases mean
      // standard input, which has no file to write back to.
      if (n == 0 || options.words[0] == "-")
        return Usage(error, "--in-place needs the log's FILE, not standard input");
    }
    return true;
  }
  if (options.replace) return Usage(error, "--replace goes with --adif");
  if (n == 0) return Usage(error, options.home ? "missing the point TO" : "missing the points");
  // The first two places are enough to catch a "-" given in place of FROM or TO. n is at least 1
  // here, and words[1] is read after n > 1 has been tested.
  if (options.words[0] == "-" || (n > 1 && options.words[1] == "-")) {
    if (n > 1) return Usage(error, "- reads the points from standard input; give no others");
    options.mode = CalcMode::Batch;
    // A batch answers with one row for each line, so tsv is on even without --tsv.
    options.tsv = true;
    return true;
  }
  // A single point has no path unless the station is the other end. A batch has already returned,
  // so --long-path is accepted there.
  if (options.longPath && !options.home && n == 1) return Usage(error, "--long-path needs two points");
  if (options.home) {
    if (n > 1) return Usage(error, "--home takes one point TO");
    // The single word is TO and the station is FROM, so this is a pair although just one point was
    // typed.
    options.mode = CalcMode::Pair;
    return true;
  }
  if (n > 2) return Usage(error, "too many points: FROM TO, or one POINT");
  // One or two words are left here: none and more than two were refused above.
  options.mode = n == 2 ? CalcMode::Pair : CalcMode::Point;
  return true;
}
