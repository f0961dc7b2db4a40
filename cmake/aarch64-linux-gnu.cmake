# Cross build for arm64 Linux with Debian's cross compiler and the arm64
# libraries of multiarch (dpkg --add-architecture arm64).  The programs
# built, the tests among them, run here through qemu-user.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

# The tests that start a built program start it through qemu-aarch64 too
# (cmake/program_path.cmake), by its full path.  The programs load the
# arm64 C library that multiarch installs in /lib/aarch64-linux-gnu (libc6:arm64,
# needed by the arm64 packages anyway), so no -L prefix: with
# -L /usr/aarch64-linux-gnu the loader of the cross compiler's older copy
# meets multiarch's newer libc.so.6, and a child forked under the emulator
# hangs before it runs.
find_program(TAVO_QEMU_AARCH64 qemu-aarch64 REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${TAVO_QEMU_AARCH64})

# Headers and libraries from the arm64 multiarch folders, programs from here.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)

# The rest once, for the build tree: not again for CMake's test projects,
# whose folders are removed afterwards.
get_property(TAVO_IN_TRY_COMPILE GLOBAL PROPERTY IN_TRY_COMPILE)
if(NOT TAVO_IN_TRY_COMPILE)
  # GeographicLib: only this machine's development package can be installed
  # (it is not installable for two architectures at once), so the headers,
  # the same for both, come from it, and the arm64 shared library is linked
  # through a link and a .pc file made here, laid out as both pkg-config and
  # GeographicLib's own find module expect.
  set(TAVO_ARM64_SHIM ${CMAKE_BINARY_DIR}/arm64-geographiclib)
  file(GLOB TAVO_ARM64_GEOGRAPHICLIB /usr/lib/aarch64-linux-gnu/libGeographicLib.so.[0-9]*)
  list(FILTER TAVO_ARM64_GEOGRAPHICLIB EXCLUDE REGEX "\\.so\\.[0-9]+\\.")
  if(TAVO_ARM64_GEOGRAPHICLIB AND EXISTS /usr/include/GeographicLib/Config.h)
    file(STRINGS /usr/include/GeographicLib/Config.h TAVO_GEOGRAPHICLIB_VERSION
         REGEX "GEOGRAPHICLIB_VERSION_STRING")
    string(REGEX REPLACE ".*\"(.*)\".*" "\\1" TAVO_GEOGRAPHICLIB_VERSION "${TAVO_GEOGRAPHICLIB_VERSION}")
    file(MAKE_DIRECTORY ${TAVO_ARM64_SHIM}/lib/pkgconfig ${TAVO_ARM64_SHIM}/include)
    file(CREATE_LINK ${TAVO_ARM64_GEOGRAPHICLIB} ${TAVO_ARM64_SHIM}/lib/libGeographicLib.so SYMBOLIC)
    file(CREATE_LINK /usr/include/GeographicLib ${TAVO_ARM64_SHIM}/include/GeographicLib SYMBOLIC)
    file(WRITE ${TAVO_ARM64_SHIM}/lib/pkgconfig/geographiclib.pc
         "Name: GeographicLib\nDescription: GeographicLib for arm64\n"
         "Version: ${TAVO_GEOGRAPHICLIB_VERSION}\n"
         "Libs: -L${TAVO_ARM64_SHIM}/lib -lGeographicLib\nCflags: -I/usr/include\n")
    list(APPEND CMAKE_LIBRARY_PATH ${TAVO_ARM64_SHIM}/lib)
  endif()
  # pkg-config reads the arm64 .pc files only.
  set(ENV{PKG_CONFIG_LIBDIR}
      ${TAVO_ARM64_SHIM}/lib/pkgconfig:/usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig)
endif()
