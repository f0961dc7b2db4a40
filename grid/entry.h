// The grid square entry dialogue.
#pragma once

#include "coords/degrees.h"
#include "grid/codec.h"

// The entry dialogue on the console: writes the prompt at the cursor and
// reads a line until a valid square is typed (keepGoing true; grid, lon,
// lat set) or a line whose first character is "0" (keepGoing false; grid,
// lon, lat unchanged).  Only the first 6 characters of a line are kept.  A
// malformed answer, an empty line included, is answered with the error
// message on the next row and the prompt on the row after it.
void ReadGridSquare(GridSquare& grid, Degrees& lon, Degrees& lat, bool& keepGoing);
