// Descriptors 0, 1 and 2 always open.
//
// OpenMissingStandardDescriptors(): opens /dev/null onto each of standard
//   input, output and error that is closed, so that no file the program
//   opens later gets one of those numbers (a map opened as descriptor 2
//   would take every message meant for standard error into the picture).
//   Standard input gets /dev/null for reading, the other two for writing.
//   Descriptors that are open are left as they are.  Returns false when
//   /dev/null could not be opened onto a closed one (the program may then
//   go on, as it would have without this call).
//   Both programs call it first thing in main.
//
// StandardDescriptorWasClosed(fd): true when fd (0, 1 or 2) was closed when
//   OpenMissingStandardDescriptors ran, so that what is written there goes
//   nowhere: output due on a closed standard output is a failure, not a
//   success into /dev/null.
#pragma once

bool OpenMissingStandardDescriptors();
bool StandardDescriptorWasClosed(int fd);
