// tavo-calc's exit statuses, one for one kind of failure in every mode
// (tavo-calc(1), EXIT STATUS), named once for the command, the batch loop
// and --rotate.
#pragma once

inline constexpr int StatusGood = 0;
// The input's content (a point, a batch line, an ADIF log, a country file)
// could not be read as such.
inline constexpr int StatusBadInput = 1;
// The command line, or no usable TAVO.DAT with --home.
inline constexpr int StatusUsage = 2;
// A file or standard input could not be opened or read, or the output or a
// map could not be written; memory ran out.
inline constexpr int StatusIoFailure = 3;

// --rotate, each status its own cause.
inline constexpr int StatusRotatorUnreachable = 10;  // refused, unknown host, unreachable network
inline constexpr int StatusRotatorNoAnswer = 11;     // no connection or no answer in time
inline constexpr int StatusRotatorClosed = 12;       // closed connection, or an answer not the protocol's
inline constexpr int StatusRotatorRejected = 13;     // RPRT -n
inline constexpr int StatusOutsideRange = 14;        // no azimuth of the range points along the bearing
inline constexpr int StatusRotatorTimedOut = 15;     // --wait: not there before --timeout; S sent
inline constexpr int StatusRotatorStalled = 16;      // --wait: stopped moving short of the target; S sent
inline constexpr int StatusRotatorInterrupted = 17;  // Ctrl-C or SIGTERM; S sent once P was
