// The save of the station data file: TAVO.DAT in the current directory
// replaced whole by the one atomic file replacement (text/replace_file.h),
// whose guarantees it has: at every moment TAVO.DAT is the previous
// complete file or the new one; a failed save leaves it as it was and no
// temporary file behind; the new file keeps the old one's permission bits
// (and, when root saves, its owner and group); an existing TAVO.DAT that
// the user may not write, or a symbolic link to such a file, is not
// replaced (EACCES; for root, a file with no write bit at all).  A
// TAVO.DAT that is a symbolic link is replaced by a regular file: the link
// is never written through.  A hard link to TAVO.DAT keeps the old
// content.
#pragma once

#include <string_view>

#include "text/replace_file.h"

inline constexpr const char* StationFileName = "TAVO.DAT";

// The steps of a save and its file calls are those of the replacement.
using SaveStep = ReplaceStep;
using StationFileCalls = ReplaceCalls;

inline StationFileCalls DefaultStationFileCalls() { return DefaultReplaceCalls(); }
// Replace the calls used by SaveStationFile (tests only).
inline void SetStationFileCalls(const StationFileCalls& calls) { SetReplaceCalls(calls); }

// Replace TAVO.DAT with exactly these bytes.  Returns 0, or the errno of the
// step that failed; stage, when given, gets that step (ReplaceStage::Create:
// the current directory could not take a new file).
int SaveStationFile(std::string_view content, ReplaceStage* stage = nullptr);
