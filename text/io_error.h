// The single pending input/output error of the text services and text
// files, and its codes.
//
// Input/output errors are not exceptions: a failing text operation records
// a code in IoErrorCode; while it is set, text reads give 0 or the empty
// text and text writes do nothing.  The program's checkpoints look at it
// (CheckIo, in the console) or take it (TakeIoError).
#pragma once

#include <cstdint>

// The input/output error codes, numbered as DOS numbers them; a run-time
// error stop shows the code and ends the program with it as its status.
inline constexpr std::uint16_t IoFileNotFound = 2;
inline constexpr std::uint16_t IoPathNotFound = 3;
inline constexpr std::uint16_t IoTooManyOpenFiles = 4;
inline constexpr std::uint16_t IoAccessDenied = 5;  // also: not a regular file
inline constexpr std::uint16_t IoInvalidHandle = 6;
inline constexpr std::uint16_t IoDiskWriteError = 101;  // the disk is full
inline constexpr std::uint16_t IoFileNotOpen = 103;
inline constexpr std::uint16_t IoFileNotOpenForInput = 104;
inline constexpr std::uint16_t IoFileNotOpenForOutput = 105;
inline constexpr std::uint16_t IoInvalidNumber = 106;  // a number read is malformed

// The pending error; 0 when none.
extern std::uint16_t IoErrorCode;

// The pending error, which is cleared.
std::uint16_t TakeIoError();

// A DOS-style error code for an errno value.
std::uint16_t DosErrorCode(int errnoValue);
