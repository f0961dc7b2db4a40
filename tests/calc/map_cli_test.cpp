// tavo-calc --map: the labels as the command prints the numbers, and the
// command as a user runs it (files, statuses, messages).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "calc/map_request.h"
#include "tests/support/calc_run.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// A word that does not parse is noted with the parser's own reason, but the test goes on with the
// point as it then is. The check is an EXPECT because ASSERT needs a function returning void, and
// this one returns the point.
CalcPoint Point(const char* word) {
  CalcPoint p;
  std::string why;
  EXPECT_TRUE(ParsePoint(word, p, why)) << word << ": " << why;
  return p;
}

TEST(CalcMapLabels, WholeKilometresAndDegrees) {
  struct Case {
    const char* from;
    const char* to;
    const char* name;
    bool miles;
    const char* label;
  };
  // The last two bytes of each label are the degree sign in UTF-8. Kilometres and miles are
  // rounded, not cut: 5458.763 gives 5459 and 3391.918 gives 3392. The London row has the same
  // line as the first under another name, so the name is taken as passed and not from the point.
  const Case cases[] = {
      // The row says 5458.763 km, 3391.918 mi, 52.82 degrees.
      {"FN31pr", "JO01aa", "JO01aa", false, "JO01aa  5459 km  53\xc2\xb0"},
      {"FN31pr", "JO01aa", "JO01aa", true, "JO01aa  3392 mi  53\xc2\xb0"},
      {"FN31pr", "JO01aa", "London", false, "London  5459 km  53\xc2\xb0"},
      // 10 degrees north, a hair west: 359.99..., whole degrees 0, not 360.
      {"0,0", "10,-0.0004", "north", false, "north  1106 km  0\xc2\xb0"},
      // The centre itself.
      {"FN31pr", "FN31pr", "home", false, "home  0 km  0\xc2\xb0"},
  };
  for (const Case& c : cases) {
    CalcLine line;
    ComputeLine(Point(c.from), Point(c.to), false, line);
    EXPECT_EQ(MapLabel(c.name, line, c.miles), c.label) << c.from << " " << c.to;
  }
}

// One request and one list of errors serve all the calls below, so each call must replace what the
// last one left. The sizes checked after each call would be wrong if targets or errors were added
// to the old ones.
TEST(CalcMapLabels, RequestFromThePoints) {
  MapRequest request;
  std::vector<std::string> errors;
  // With no station (nullptr) the first word is the centre and the rest are targets, so three
  // words leave two targets.
  ASSERT_TRUE(BuildMapRequest({"FN31pr", "JO01aa", "-33.87,151.21"}, nullptr, false, false, request, errors));
  // The point is the middle of the square. For FN31pr the latitude is 130 + 1 + 17 x 2.5/60 +
  // 1.25/60 - 90 = 41.729167, and the longitude 100 + 6 + 15 x 5/60 + 2.5/60 - 180 = -72.708333.
  EXPECT_NEAR(request.centreLat, 41.729167, 1e-6);
  EXPECT_NEAR(request.centreLon, -72.708333, 1e-6);
  EXPECT_EQ(request.centreGrid, "FN31pr");
  ASSERT_EQ(request.targets.size(), 2u);
  // Name, two spaces and detail together give the very label that MapLabel makes for this pair in
  // the test above; the request keeps the two parts apart.
  EXPECT_EQ(request.targets[0].name + "  " + request.targets[0].detail, "JO01aa  5459 km  53\xc2\xb0");
  EXPECT_NEAR(request.targets[1].lon, 151.21, 1e-9);
  // A target given in degrees without a name is called by its six-character square. Here 151.21 +
  // 180 = 331.21 gives Q, 5 and o, and -33.87 + 90 = 56.13 gives F, 6 and d.
  EXPECT_EQ(request.targets[1].name, "QF56od");

  // Squares past field R lie beyond a pole or the 180th meridian; the map
  // draws them where they are on the globe, the label keeps the line from
  // the point as decoded.
  ASSERT_TRUE(BuildMapRequest({"SS00aa", "JO01aa"}, nullptr, false, false, request, errors));
  // SS00aa decodes to latitude 90 + 1.25/60 and longitude 180 + 2.5/60. Going over the pole turns
  // the latitude back to 90 - 1.25/60 and moves the longitude by 180 degrees, to 2.5/60.
  EXPECT_NEAR(request.centreLat, 90 - 1.25 / 60, 1e-9);
  EXPECT_NEAR(request.centreLon, 2.5 / 60, 1e-9);
  // Two names of one point: the same place and the same label.  (Seen from
  // beyond the pole both bearings would lie at the 0/360 wrap, where the
  // last bit decides between 0.00 and 360.00.)
  ASSERT_TRUE(BuildMapRequest({"FN31pr", "SJ00aa", "AJ00aa"}, nullptr, false, false, request, errors));
  ASSERT_EQ(request.targets.size(), 2u);
  // SJ00aa decodes to longitude 180 + 2.5/60 and AJ00aa to -180 + 2.5/60, a full turn apart. Both
  // have to come out in the lower form.
  EXPECT_NEAR(request.targets[0].lat, 1.25 / 60, 1e-9);
  EXPECT_NEAR(request.targets[0].lon, -180 + 2.5 / 60, 1e-9);
  // Compared exactly, not within a tolerance: both spellings must end in the same bits, or one
  // place could be drawn as two.
  EXPECT_EQ(request.targets[0].lat, request.targets[1].lat);
  EXPECT_EQ(request.targets[0].lon, request.targets[1].lon);
  EXPECT_EQ(request.targets[0].detail, request.targets[1].detail);

  // A named target: the name before the last "=", the point after it.
  ASSERT_TRUE(BuildMapRequest({"FN31pr", "London=IO91wm", "a=b=JO01aa", "\xe6\x9d\xb1\xe4\xba\xac=PM95tq"},
                              nullptr, false, false, request, errors));
  ASSERT_EQ(request.targets.size(), 3u);
  // The name replaces the square in the label, and the detail holds distance and bearing alone, as
  // the check on "a=b" shows.
  EXPECT_EQ(request.targets[0].name, "London");
  // The middle of IO91wm is at 50 + 1 + 12 x 2.5/60 + 1.25/60 = 51.5208, well within the
  // tolerance.
  EXPECT_NEAR(request.targets[0].lat, 51.52, 0.03);
  EXPECT_EQ(request.targets[1].name, "a=b");
  EXPECT_EQ(request.targets[1].detail, "5459 km  53\xc2\xb0");
  // Bytes outside ASCII in a name must pass through unchanged.
  EXPECT_EQ(request.targets[2].name, "\xe6\x9d\xb1\xe4\xba\xac");
  // Both targets are wrong in different ways, and one call reports both, in the order of the
  // words. The second message quotes the point after "=" and not the whole word.
  EXPECT_FALSE(BuildMapRequest({"FN31pr", "=IO91wm", "x=IO91w"}, nullptr, false, false, request, errors));
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[0], "\"=IO91wm\": the name before '=' is empty");
  EXPECT_NE(errors[1].find("\"IO91w\""), std::string::npos) << errors[1];

  // With a station the words are all targets, none of them is needed.
  const CalcPoint home = Point("JO01aa");
  // An empty list is good here because the station gives the centre. The fourth argument is the
  // choice of miles, which the request carries on.
  ASSERT_TRUE(BuildMapRequest({}, &home, false, true, request, errors));
  EXPECT_EQ(request.centreGrid, "JO01aa");
  EXPECT_TRUE(request.targets.empty());
  EXPECT_TRUE(request.miles);

  // The same empty list without a station has no centre and fails with this one message.
  EXPECT_FALSE(BuildMapRequest({}, nullptr, false, false, request, errors));
  EXPECT_EQ(errors, std::vector<std::string>{"missing the point FROM, the map's centre"});

  // Every bad word is named, with the command's own messages.
  EXPECT_FALSE(BuildMapRequest({"FN31p", "JO01aa", "91,0"}, nullptr, false, false, request, errors));
  ASSERT_EQ(errors.size(), 2u);
  CalcPoint unused;
  std::string why;
  // The expected text is taken from ParsePoint itself, so this holds the two together whatever the
  // wording. The result is not looked at, as the word is known to fail.
  ParsePoint("FN31p", unused, why);
  EXPECT_EQ(errors[0], why);
  ParsePoint("91,0", unused, why);
  EXPECT_EQ(errors[1], why);
}

class CalcMapCommand : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test's body from running, so no command is run without its
  // folder.
  void SetUp() override { ASSERT_TRUE(dir_.Made()); }
  CalcRun Calc(const std::string& arguments) { return RunCalc(dir_.Path(), arguments); }
  // A set, so the comparisons do not depend on the order in which the folder is read.
  std::set<std::string> Names() const { return Listing(dir_.Path()); }
  // A copy of the built tavo-calc at dir_/bin/tavo-calc, run in dir_ (in a
  // cross build through the emulator, which answers /proc/self/exe for the
  // program it runs).
  fs::path CopyProgram() {
    const fs::path program = dir_.Path() / "bin" / "tavo-calc";
    fs::create_directories(program.parent_path());
    // The copy keeps the permission bits and so can be run. copy_file throws if the target is
    // already there, so this is called once in a test.
    fs::copy_file(TAVO_CALC_PROGRAM, program);
    return program;
  }
  // TAVO_EMULATOR is split at white space, without quoting. Empty, the copy is run directly. As
  // "emu -L root" it makes emu the program, with the arguments -L, root, the copy's path and then
  // the command's own arguments.
  CalcRun RunCopy(const fs::path& program, const std::vector<std::string>& arguments) {
    std::vector<std::string> words;
    std::istringstream emulator(TAVO_EMULATOR);
    for (std::string word; emulator >> word;) words.push_back(word);
    if (words.empty()) return CalcProcess::Program(dir_.Path(), program.string(), arguments).Wait();
    // Copied out before the erase, which moves the other words down over the first.
    const std::string emulatorProgram = words.front();
    words.erase(words.begin());
    words.push_back(program.string());
    words.insert(words.end(), arguments.begin(), arguments.end());
    return CalcProcess::Program(dir_.Path(), emulatorProgram, words).Wait();
  }
  TempDir dir_{"tavo-calc-map"};
};

TEST_F(CalcMapCommand, WritesEachFormat) {
  CalcRun r = Calc("--map wall.png FN31pr JO01aa QF56od 35.69,139.69");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
  std::string png = ReadFile(dir_.Path() / "wall.png");
  // Stops the test before the substr calls below, which would throw on a file too short to hold
  // the header.
  ASSERT_GT(png.size(), 24u);
  EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
  // In a PNG 8 bytes of signature, 4 of length and 4 of chunk type come before the width and
  // height, 4 bytes each with the high byte first: 0x04b0 is 1200, the size without --size. The
  // length 8 is given because the text holds zero bytes.
  EXPECT_EQ(png.substr(16, 8), std::string("\0\0\x04\xb0\0\0\x04\xb0", 8)) << "1200 x 1200";

  // The extension counts in either case, and the file keeps the name as typed.
  r = Calc("--map small.PNG --size 300 --miles --title 'My shack' FN31pr JO01aa");
  EXPECT_EQ(r.status, 0) << r.err;
  png = ReadFile(dir_.Path() / "small.PNG");
  EXPECT_EQ(png.substr(16, 8), std::string("\0\0\x01\x2c\0\0\x01\x2c", 8)) << "300 x 300";

  // Options may follow a point, and the value may be joined with "=". The "--" ends the options,
  // so that the point beginning with a minus sign is not read as one.
  r = Calc("FN31pr --map=wall.svg --exact -- -33.87,151.21");
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string svg = ReadFile(dir_.Path() / "wall.svg");
  // A4 is 210 x 297 mm: 210 / 25.4 x 72 = 595.275591 points and 297 / 25.4 x 72 = 841.889764. The
  // width of A3 is again 297 mm, hence the same number below.
  EXPECT_NE(svg.find("width=\"595.275591pt\" height=\"841.889764pt\""), std::string::npos) << "A4";

  // The station for the --home run below, which would end with status 2 without this file.
  WriteFile(dir_.Path() / "TAVO.DAT", "  41.729   72.708");
  // The paper in any case, as the extension is.
  r = Calc("--map wall.svg --paper A3 FN31pr");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(ReadFile(dir_.Path() / "wall.svg").find("width=\"841.889764pt\""), std::string::npos) << "A3";
  r = Calc("--map wall.pdf --home");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadFile(dir_.Path() / "wall.pdf").substr(0, 5), "%PDF-");
  // wall.svg was written twice and is there once, with the A3 page, so a map replaces an older
  // file of its name. No working file may be left behind.
  EXPECT_EQ(Names(), (std::set<std::string>{"TAVO.DAT", "small.PNG", "wall.pdf", "wall.png", "wall.svg"}));
}

// A map with no room for every label says how many it left out, and with
// --verbose which.
TEST_F(CalcMapCommand, LabelsLeftOutAreCountedAndNamed) {
  std::string points = "--map crowd.png --size 300 FN31pr";
  std::vector<std::string> squares;
  // Makes 25 neighbouring squares, JO01aa to JO01ee, all within 25 minutes of longitude and 12.5
  // of latitude. On a map of 300 pixels their labels compete for the same spot.
  for (char a = 'a'; a < 'f'; ++a)
    for (char b = 'a'; b < 'f'; ++b) squares.push_back(std::string("JO01") + a + b);
  for (const std::string& square : squares) points += " " + square;
  CalcRun r = Calc(points);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string tail = " labels left out: no room (--verbose names them)\n";
  ASSERT_EQ(r.err.rfind("tavo-calc: ", 0), 0u) << r.err;
  // The sizes are unsigned, so a message shorter than the tail would make the subtraction below
  // wrap round.
  ASSERT_GT(r.err.size(), tail.size());
  EXPECT_EQ(r.err.substr(r.err.size() - tail.size()), tail) << r.err;
  // atoi reads the digits after the prefix and stops at the space before "labels".
  const int dropped = std::atoi(r.err.c_str() + std::string("tavo-calc: ").size());
  EXPECT_GT(dropped, 5) << r.err;
  // Fewer than all: at least one label must have found its place. The exact number is left to the
  // layout.
  EXPECT_LT(dropped, static_cast<int>(squares.size()));

  // The same map again, so the same count must come back. The hint about --verbose is gone from
  // the first line, and one line for each label follows.
  r = Calc(points + " --verbose");
  ASSERT_EQ(r.status, 0) << r.err;
  std::istringstream lines(r.err);
  std::string line;
  ASSERT_TRUE(std::getline(lines, line));
  EXPECT_EQ(line, "tavo-calc: " + std::to_string(dropped) + " labels left out: no room");
  int named = 0;
  for (; std::getline(lines, line); ++named) {
    const std::string prefix = "tavo-calc: label left out: ";
    ASSERT_EQ(line.rfind(prefix, 0), 0u) << line;
    EXPECT_NE(std::find(squares.begin(), squares.end(), line.substr(prefix.size())), squares.end()) << line;
  }
  // The loop counts the lines up to the end of the output, so a name too few or too many shows
  // here.
  EXPECT_EQ(named, dropped);
  // Every label found room: nothing said.
  r = Calc("--map roomy.png FN31pr JO01aa --verbose");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
}

TEST_F(CalcMapCommand, UsageErrorsWriteNothing) {
  struct Case {
    const char* args;
    const char* message;
  };
  // Some rows also fix which rule wins. --format goes before the extension, so a.png with --format
  // pdf refuses --size. The limits of --radius in miles are rounded inwards: 10 km is 6.21 mi and
  // becomes 6.3, 20000 km is 12427.4 mi and becomes 12427. A date must exist in the calendar, so
  // 30 February is refused.
  const Case cases[] = {
      {"--map wall.jpg FN31pr", "the map 'wall.jpg' must end in .png, .svg or .pdf, or take --format"},
      {"--map wall FN31pr", "the map 'wall' must end in .png, .svg or .pdf, or take --format"},
      {"--map - FN31pr", "the map '-' must end in .png, .svg or .pdf, or take --format"},
      {"--map .png FN31pr",
       "the map '.png' has no name before its extension .png: name the file, as wall.png"},
      {"--map d/.SVG FN31pr",
       "the map 'd/.SVG' has no name before its extension .SVG: name the file, as wall.SVG"},
      {"--map wall --format jpg FN31pr", "--format takes png, svg or pdf, not 'jpg'"},
      {"--map wall --format PNG FN31pr", "--format takes png, svg or pdf, not 'PNG'"},
      {"--format svg FN31pr JO01aa",
       "--size, --paper, --miles, --title, --no-borders, --grid and --format go with --map"},
      {"--map - --format svg --size 500 FN31pr",
       "--size goes with a PNG map; an SVG or PDF map takes --paper"},
      {"--map a.png --format pdf --size 500 FN31pr",
       "--size goes with a PNG map; an SVG or PDF map takes --paper"},
      {"FN31pr --map", "--map needs a value"},
      {"--size 300 FN31pr JO01aa",
       "--size, --paper, --miles, --title, --no-borders, --grid and --format go with --map"},
      {"--miles FN31pr JO01aa",
       "--size, --paper, --miles, --title, --no-borders, --grid and --format go with --map"},
      {"--paper a4 FN31pr JO01aa",
       "--size, --paper, --miles, --title, --no-borders, --grid and --format go with --map"},
      {"--grid FN31pr JO01aa",
       "--size, --paper, --miles, --title, --no-borders, --grid and --format go with --map"},
      {"--no-borders FN31pr JO01aa",
       "--size, --paper, --miles, --title, --no-borders, --grid and --format go with --map"},
      {"--map a.png --map b.png FN31pr", "one --map at a time"},
      {"--map a.pdf --map=a.pdf FN31pr", "one --map at a time"},
      {"--map a.pdf --paper a5 FN31pr", "--paper takes a4, letter, a3 or a2, not 'a5'"},
      {"--map a.pdf --paper A5 FN31pr", "--paper takes a4, letter, a3 or a2, not 'A5'"},
      {"--map a.png --paper a4 FN31pr", "--paper goes with an SVG or PDF map; a PNG map takes --size"},
      {"--map a.svg --size 500 FN31pr", "--size goes with a PNG map; an SVG or PDF map takes --paper"},
      {"--map a.png --size 50 FN31pr", "--size takes a whole number from 100 to 16384, not '50'"},
      {"--map a.png --size 1e3 FN31pr", "--size takes a whole number from 100 to 16384, not '1e3'"},
      {"--map a.png --size 20000 FN31pr", "--size takes a whole number from 100 to 16384, not '20000'"},
      {"--map a.png --tsv FN31pr", "--map does not go with --adif, --tsv, --header or --replace"},
      {"--map a.png --adif", "--map --adif needs the log, FILE or -"},
      {"--map a.png --adif --tsv x.adi",
       "--map --adif does not go with --tsv, --header, --replace, --in-place, -o or --stats"},
      {"--map a.png -", "--map takes its points on the command line, not from -"},
      {"--map a.png", "missing the point FROM, the map's centre"},
      {"--radius 3000 FN31pr JO01aa", "--radius, --greyline and --time go with --map"},
      {"--greyline FN31pr JO01aa", "--radius, --greyline and --time go with --map"},
      {"--map a.png --radius 5 FN31pr", "--radius takes auto or a distance from 10 to 20000 km"},
      {"--map a.png --radius 20001 FN31pr",
       "--radius takes auto or a distance from 10 to 20000 km, not '20001'"},
      {"--map a.png --radius near FN31pr",
       "--radius takes auto or a distance from 10 to 20000 km, not 'near'"},
      {"--map a.png --radius 5 --miles FN31pr",
       "--radius takes auto or a distance from 6.3 to 12427 mi with --miles"},
      {"--map a.png --time 2024-03-20T12:00:00Z FN31pr", "--time goes with --greyline"},
      {"--map a.png --greyline --time 2024-03-20T12:00:00 FN31pr",
       "--time takes a UTC time of the years 1900 to 2100 as 2024-03-20T12:00:00Z or 2024-03-20T12:00Z, not "
       "'2024-03-20T12:00:00'"},
      {"--map a.png --greyline --time 2024-03-20T12:00:00+01:00 FN31pr",
       "--time takes a UTC time of the years 1900 to 2100 as 2024-03-20T12:00:00Z or 2024-03-20T12:00Z, not "
       "'2024-03-20T12:00:00+01:00'"},
      {"--map a.png --greyline --time 2024-02-30T12:00Z FN31pr",
       "--time takes a UTC time of the years 1900 to 2100 as 2024-03-20T12:00:00Z or 2024-03-20T12:00Z, not "
       "'2024-02-30T12:00Z'"},
      {"--map a.png --greyline --time now FN31pr",
       "--time takes a UTC time of the years 1900 to 2100 as 2024-03-20T12:00:00Z or 2024-03-20T12:00Z, not "
       "'now'"},
  };
  for (const Case& c : cases) {
    const CalcRun r = Calc(c.args);
    EXPECT_EQ(r.status, 2) << c.args;
    EXPECT_EQ(r.out, "") << c.args;
    // The newline is part of the comparison, so the message must match to the end of its line; the
    // usage follows it.
    EXPECT_EQ(r.err.rfind(std::string("tavo-calc: ") + c.message + "\n", 0), 0u) << c.args << ": " << r.err;
    EXPECT_NE(r.err.find("tavo-calc --map FILE"), std::string::npos) << c.args;
  }
  // Looked at once after all the rows: a file made by any of them would still be there.
  EXPECT_TRUE(Names().empty());
}

// --radius auto says the radius it took and the share it holds; --radius
// and --greyline write their maps.
TEST_F(CalcMapCommand, NearZoneAndGreyline) {
  // With four contacts 95% means all four, since three would be 75%. The radius is reported on the
  // error output although the run succeeds.
  CalcRun r = Calc("--map near.png --size 400 --radius auto FN31pr FN42 FN20 EN52 EM12");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "tavo-calc: --radius auto: 2500 km holds 100% of the contacts (95% or more asked)\n");
  // The one contact lies beyond 15000 km, so no smaller radius holds the share and the map shows
  // the whole earth.
  r = Calc("--map far.png --size 400 --radius auto FN31pr QF56od");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "tavo-calc: --radius auto: the whole earth; 95% of the contacts reach past 15000 km\n");
  r = Calc("--map grey.svg --radius 1500 --miles --greyline --time 2024-06-20T20:51Z FN31pr JO01aa");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const std::string svg = ReadFile(dir_.Path() / "grey.svg");
  EXPECT_NE(svg.find("greyline 2024-06-20 20:51 UTC"), std::string::npos);
  // JO01aa is 3392 mi from the centre, past the 1500 asked for, so it is counted as beyond and not
  // dropped silently. With --miles the radius is read in miles too.
  EXPECT_NE(svg.find("1 beyond 1,500 mi"), std::string::npos);
  // --greyline is good without --time. Just the status and the file are checked, as no fixed time
  // is given to look for.
  r = Calc("--map now.png --size 200 --greyline FN31pr");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Names(), (std::set<std::string>{"far.png", "grey.svg", "near.png", "now.png"}));
}

TEST_F(CalcMapCommand, BadPointsAreStatusOneUnwritableFilesThree) {
  CalcRun r = Calc("--map wall.png FN31pr FN31p JO01aa 91,0");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err.substr(0, r.err.find('\n')),
            "tavo-calc: \"FN31p\": a grid square has 2, 4, 6 or 8 characters");
  // One line for each of the two bad words, and so no usage text, unlike the errors with status 2.
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 2) << r.err;
  // The fourth character is the letter l where a digit belongs.
  r = Calc("--map wall.png FN3lpr");
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(Names().empty());

  // A file that cannot be written is a failed write, as for the output.
  r = Calc("--map no/such/wall.pdf FN31pr JO01aa");
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.err, "tavo-calc: cannot write map no/such/wall.pdf: No such file or directory\n");
  // A folder with the map's name passes the check of the extension and fails when the file is to
  // be written.
  fs::create_directory(dir_.Path() / "taken.svg");
  r = Calc("--map taken.svg FN31pr");
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.err, "tavo-calc: cannot write map taken.svg: Is a directory\n");
  // The folder is still there, and the failed write to no/such has not made the missing folders.
  EXPECT_EQ(Names(), std::set<std::string>{"taken.svg"});

  // --home without a station: tavo-calc's message and status, no map.
  r = Calc("--map wall.png --home JO01aa");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "tavo-calc: TAVO.DAT not found (tavo's key 7 sets the station)\n");
  EXPECT_EQ(Names(), std::set<std::string>{"taken.svg"});
}

// The map's module is looked for from the program's own file only: beside
// it, then in the install's folder relative to its bin.  A copy of the
// program elsewhere finds no other module, the build tree's included, which
// is still where the build made it.  A module that is missing or cannot be
// loaded is a failure to write the map (status 3, no usage), and the other
// calls do not need it.
TEST_F(CalcMapCommand, ModuleIsFoundBesideTheProgramOrInItsInstalledFolderOnly) {
  const fs::path program = CopyProgram();
  // The program's folder as the kernel names it: every link resolved.
  const fs::path bin = fs::canonical(program.parent_path());
  // Folded by the text alone, since the module need not exist yet: from /t/bin, a relative ../lib
  // gives /t/lib. The result must be spelled as the program prints it, because the first row
  // compares the whole message.
  const fs::path installed = (bin / TAVO_MAP_MODULE_FROM_BINDIR / "tavo-calc-map.so").lexically_normal();
  // Modules are laid in the test's own folder only.
  if (installed.string().rfind(fs::canonical(dir_.Path()).string() + "/", 0) != 0) {
    // The slash added to the folder in the condition keeps a neighbour such as /tmp/a1 from
    // passing as inside /tmp/a.
    GTEST_SKIP() << "the install's module folder " << TAVO_MAP_MODULE_FROM_BINDIR
                 << " lies outside a copy's tree";
  }
  ASSERT_TRUE(fs::is_regular_file(TAVO_MAP_MODULE));
  // Empty is a file of no bytes: it is found but cannot be loaded, which tells a failed load from
  // a failed search.
  enum Module { None, Empty, Built };
  struct Case {
    const char* name;
    Module beside, inInstalledFolder;
    int status;
    std::string message;  // the start of the message
  };
  // The third row fixes the order of the search: a module beside the program that cannot be loaded
  // ends it with an error, even with a good one in the installed folder.
  const Case cases[] = {
      {"no module", None, None, 3,
       "tavo-calc: cannot find the map's module tavo-calc-map.so: neither " +
           (bin / "tavo-calc-map.so").string() + " nor " + installed.string() +
           " (where it is installed with tavo-calc) is there\n"},
      {"an empty module beside", Empty, None, 3, "tavo-calc: cannot load the map's module: "},
      {"an empty module beside, the module installed", Empty, Built, 3,
       "tavo-calc: cannot load the map's module: "},
      {"the module beside", Built, None, 0, ""},
      {"the module installed", None, Built, 0, ""},
      {"an empty module installed", None, Empty, 3, "tavo-calc: cannot load the map's module: "},
  };
  // Removes what the row before left, which also makes room for copy_file, as that throws on an
  // existing target. Removing a file that is not there is no error.
  const auto lay = [](Module module, const fs::path& place) {
    fs::remove(place);
    if (module == None) return;
    fs::create_directories(place.parent_path());
    if (module == Empty) WriteFile(place, "");
    if (module == Built) fs::copy_file(TAVO_MAP_MODULE, place);
  };
  for (const Case& c : cases) {
    lay(c.beside, bin / "tavo-calc-map.so");
    lay(c.inInstalledFolder, installed);
    CalcRun r = RunCopy(program, {"--map", "wall.png", "FN31pr", "JO01aa"});
    EXPECT_EQ(r.status, c.status) << c.name << ": " << r.err;
    // For the rows that succeed the message is empty and this passes with any output; the check
    // for status 0 below is what demands silence.
    EXPECT_EQ(r.err.rfind(c.message, 0), 0u) << c.name << ": " << r.err;
    EXPECT_EQ(r.err.find("usage"), std::string::npos) << c.name << ": " << r.err;
    EXPECT_EQ(fs::exists(dir_.Path() / "wall.png"), c.status == 0) << c.name;
    if (c.status == 0) {
      EXPECT_EQ(r.err, "") << c.name;
      EXPECT_EQ(ReadFile(dir_.Path() / "wall.png").substr(0, 8), "\x89PNG\r\n\x1a\n") << c.name;
    }
    // Cleared so that the next row's check for the map sees its own run and not this one.
    fs::remove(dir_.Path() / "wall.png");
    // A plain line between two points, run with the same modules in place, must work in every row,
    // even where the map fails.
    r = RunCopy(program, {"FN31pr", "JO01aa"});
    EXPECT_EQ(r.status, 0) << c.name << ": " << r.err;
  }
}

}  // namespace
