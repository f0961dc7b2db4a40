// A call's DXCC entity from the country file (cty/country_file.h): the
// rules by which a call, portable forms included, finds its prefix or its
// exact call there, and the entity's values with that entry's overrides.
//
// The rules, in order (tavo-calc(1), CALLSIGNS, says the same):
//   1. The call is taken in upper case; it is letters, digits and '/', in
//      parts between the slashes, none of them empty, at most 64 in all.
//   2. An exact call of the file that is the whole call decides.
//   3. Parts after the first that are ignored suffixes are dropped: P, M,
//      A, B, J, R, AE, AG, LH, QRP, QRPP (portable, mobile, an alternative
//      address, a beacon, a jamboree, a rover, an upgrade awaiting its
//      licence, a lighthouse, low power).  If that changed the call, an
//      exact call that is what is left decides.
//   4. A part after the first that is MM (maritime mobile) or AM
//      (aeronautical mobile): no entity.
//   5. One part left: the longest prefix of the file that the call begins
//      with.
//   6. Two parts, the second a single digit (CALL/DIGIT): the call's last
//      digit, its call area, replaced by that digit, then the longest
//      prefix (W1AW/4 is W4AW, in the entity of W; UA1ABC/9 is UA9ABC, in
//      Asiatic Russia).  A call with no digit is taken as it is.
//   7. Two parts otherwise (PFX/CALL or CALL/PFX): a part has the shape of
//      a prefix when its longest prefix in the file is the whole part, or
//      all but digits at its end (KH6, DL, VE3, 3D2, W4).  When one part
//      has that shape, it decides; when both do, the shorter, and the
//      first when they are as long (the PFX/CALL form).  When neither does
//      (W1AW/YOTA), the longer part is the call (the first when they are as
//      long), with rule 2 for it as an exact call and rule 5 for its
//      prefix.  The part that decides is looked up by its longest prefix.
//   8. More than two parts: the first two, by rules 6 and 7.
// The entry found gives the entity, and its overrides replace the entity's
// zones, continent, UTC offset and point.
#pragma once

#include <cstdint>
#include <string_view>

#include "cty/country_file.h"

enum class CallOutcome {
  Found,
  NotACall,            // rule 1
  NoPrefix,            // no prefix of the file begins the call that decides
  MaritimeMobile,      // /MM
  AeronauticalMobile,  // /AM
};

// The longest a call may be.
inline constexpr std::size_t MaxCallLength = 64;

struct CallEntity {
  const CtyEntity* entity = nullptr;
  int cqZone = 0;
  int ituZone = 0;
  Continent continent = Continent::None;
  double utcOffset = 0;  // hours east of Greenwich
  Degrees lat = 0;
  Degrees lon = 0;  // EAST-positive
  // Which point: the entity's index for its own, the number of entities
  // plus the override's index for a <lat/lon> override's.  Answers for one
  // place can be kept and reused.
  std::uint32_t place = 0;
  // The prefix or the exact call that decided (a view into the file).
  std::string_view matched;
  bool exactCall = false;
};

// The entity of call by the rules above.  Found fills result; anything
// else leaves it as it was.
CallOutcome LookupCall(const CountryFile& file, std::string_view call, CallEntity& result);

// The entity of index as a lookup gives it when no override applies: its
// own zones, continent, UTC offset and point, its own place, nothing
// matched.
CallEntity EntityItself(const CountryFile& file, std::uint32_t index);

// The number of places LookupCall's place numbers count up to: the
// entities and the override points.
inline std::size_t CtyPlaceCount(const CountryFile& file) {
  return file.entities.size() + file.points.size();
}
