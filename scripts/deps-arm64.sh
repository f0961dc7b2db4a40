#!/bin/sh
# Install what the arm64 cross build needs: the cross compiler, qemu-user to
# run the arm64 programs here, and the arm64 development packages of every
# library tavo, its tests and tavo-calc link (Debian multiarch).
# GeographicLib's development package cannot be installed for two
# architectures at once (it is not Multi-Arch: same), and installing the
# arm64 one would remove this machine's: the cross build takes the headers,
# which are the same for both, from this machine's package and links the
# arm64 library itself (cmake/aarch64-linux-gnu.cmake).
# As root the packages are installed; any other user is told the lines to run.
set -eu
host_pkgs="g++-aarch64-linux-gnu binutils-aarch64-linux-gnu qemu-user cmake make pkg-config dpkg-dev file libgeographiclib-dev"
arm64_pkgs="libncurses-dev:arm64 libgtest-dev:arm64 libvterm-dev:arm64 libhamlib-dev:arm64 libcairo2-dev:arm64 libpango1.0-dev:arm64 zlib1g-dev:arm64"
# Each package counts only in the architecture wanted: this machine's (or
# "all") for the tools, arm64 for the libraries.
arch=$(dpkg --print-architecture)
installed() {  # installed PACKAGE ARCH-PATTERN
  dpkg-query -W -f='${Status} ${Architecture}\n' "$1" 2>/dev/null |
    grep -Eq "^install ok installed ($2)\$"
}
# GeographicLib's arm64 library is the one this machine's development
# package depends on (libgeographiclibN, N its soname), as installed or
# else as the archive has it, so that headers and library are one version.
geographiclib_library() {
  { dpkg-query -W -f='${Depends}\n' libgeographiclib-dev 2>/dev/null
    apt-cache depends libgeographiclib-dev 2>/dev/null; } |
    grep -o 'libgeographiclib[0-9][0-9]*' | head -n 1
}
lib=$(geographiclib_library)
if [ -z "$lib" ] && [ "$(id -u)" -eq 0 ]; then
  apt-get -o DPkg::Lock::Timeout=900 update -qq
  lib=$(geographiclib_library)
fi
if [ -z "$lib" ]; then
  echo "deps-arm64.sh: cannot tell GeographicLib's library package; install libgeographiclib-dev first" >&2
  exit 1
fi
arm64_pkgs="$arm64_pkgs $lib:arm64"
missing=""
for p in $host_pkgs; do
  installed "$p" "$arch|all" || missing="$missing $p"
done
for p in $arm64_pkgs; do
  installed "$p" "arm64|all" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
if [ "$(id -u)" -ne 0 ]; then
  echo "These packages are missing. Install them with:" >&2
  echo "  sudo dpkg --add-architecture arm64" >&2
  echo "  sudo apt-get update" >&2
  echo "  sudo apt-get install$missing" >&2
  exit 1
fi
echo "deps-arm64.sh: installing these Debian packages (this can take a few minutes):$missing"
if ! dpkg --print-foreign-architectures | grep -qx arm64; then
  dpkg --add-architecture arm64
fi
apt-get -o DPkg::Lock::Timeout=900 update -qq
DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 install -y -qq $missing >/dev/null
