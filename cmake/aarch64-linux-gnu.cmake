# Cross build for arm64 Linux with Debian's cross compiler and the arm64
# libraries of multiarch (dpkg --add-architecture arm64).  The programs
# built, the tests among them, run here through qemu-user.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

# qemu-aarch64 by its full path: the end-to-end tests start the built tavo
# through it too, with execve, which searches no PATH.
find_program(TAVO_QEMU_AARCH64 qemu-aarch64 REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${TAVO_QEMU_AARCH64} -L /usr/aarch64-linux-gnu)

# Headers and libraries from the arm64 multiarch folders, programs from here.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)

# pkg-config reads the arm64 .pc files only.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig)
