/*
 * Runs the program's body inside a handler for std::bad_alloc; the message is a view of a literal,
 * needing no heap.
 */
#include "calc/out_of_memory.h"

#include <unistd.h>

#include <new>
#include <string_view>

#include "text/write_all.h"

int RunSayingOutOfMemory(int (*run)(int argc, char** argv), int argc, char** argv, int status) {
  try {
    return run(argc, argv);
  } catch (const std::bad_alloc&) {
    WriteAll(STDERR_FILENO, std::string_view("tavo-calc: out of memory\n"));
    return status;
  }
}
