// The message about a word that cannot be read, as tavo-calc gives it for
// points, grid squares and batch lines.
#pragma once

#include <string>
#include <string_view>

// The word in double quotes, a colon, a blank and what is wrong with it:
// "\"FN3\": a grid square has 2, 4, 6 or 8 characters".  The word is kept
// as it is; a caller that shows the message on a terminal escapes it.
std::string WordMessage(std::string_view word, std::string_view what);
