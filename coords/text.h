// The texts that show a coordinate, without a screen.
#pragma once

#include <string>
#include <string_view>

#include "coords/degrees.h"

// Degrees, minutes and seconds of a magnitude: " 7\xF8 15'  0\"".
std::string FormatDMS(Degrees x);

// " North"/" South" for kind "Lat", else " West"/" East".
std::string HemisphereName(Degrees x, std::string_view kind);
