// tavo-calc's answer when memory runs out.
//
// RunSayingOutOfMemory(run, argc, argv, status): run(argc, argv)'s result;
//   should run throw std::bad_alloc (an allocation that the system
//   refused, as under `ulimit -v`), writes "tavo-calc: out of memory" and a
//   line end to standard error, without allocating, and returns status.
//   Any other exception is not caught.
#pragma once

int RunSayingOutOfMemory(int (*run)(int argc, char** argv), int argc, char** argv, int status);
