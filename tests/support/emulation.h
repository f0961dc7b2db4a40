// Whether the tests run through an emulator: a cross build's tests, and the
// programs they start, run under qemu-user (cmake/aarch64-linux-gnu.cmake),
// some 20 to 50 times slower than here.  tavo_test (tests/CMakeLists.txt)
// sets TAVO_TEST_EMULATED to 1 in such a build and to 0 in any other.
//
// The heavy loops of random or exhaustive cases run fewer cases under the
// emulator, still enough to reach what they aim at (the emulated run is
// there to catch what the other architecture does differently, which the
// same code paths show at any count); the native run keeps its count.
#pragma once

#ifndef TAVO_TEST_EMULATED
#error "TAVO_TEST_EMULATED is set by tavo_test (tests/CMakeLists.txt)"
#endif

inline constexpr bool UnderEmulator = TAVO_TEST_EMULATED != 0;

// native natively; emulated under the emulator.
constexpr int NativeOrEmulated(int native, int emulated) { return UnderEmulator ? emulated : native; }
