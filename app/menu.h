// The main menu and main loop, and the menu commands.
#pragma once

#include "coords/degrees.h"
#include "grid/codec.h"

extern Degrees Lat1, Lon1, Lat2, Lon2;
extern GridSquare Grid1, Grid2;

// Runs the title screen, station check and menu loop; never returns.
[[noreturn]] void MainMenu();

void OptionHomeToGrid();
void OptionHomeToPoint();
void OptionGridToGrid();
void OptionPointToPoint();
void OptionPointToGrid();
void OptionGridToPoint();
