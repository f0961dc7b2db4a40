#!/bin/sh
# Build the Debian package tavo_<version>_<arch>.deb in the top folder:
#   sh scripts/package.sh          for this machine (build/package)
#   sh scripts/package.sh arm64    for arm64, cross built (build/package-arm64)
# A release build with Debian's hardening flags, without the tests; CPack
# packs what `cmake --install` installs under /usr, and dpkg-shlibdeps works
# out Depends from the libraries the binaries link.
set -eu
cd "$(dirname "$0")/.."
arch=${1:-$(dpkg --print-architecture)}
case "$arch" in
  "$(dpkg --print-architecture)")
    sh scripts/deps.sh package
    build=build/package
    toolchain=""
    ;;
  arm64)
    sh scripts/deps-arm64.sh
    build=build/package-arm64
    toolchain="-DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake"
    ;;
  *) echo "usage: $0 [arm64]" >&2; exit 2 ;;
esac
# dpkg-buildflags and dpkg-shlibdeps answer for the architecture packaged.
export DEB_HOST_ARCH="$arch"
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cflags="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)
# shellcheck disable=SC2086  # $toolchain is one word or none
cmake -S . -B "$build" $toolchain -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
  -DCMAKE_CXX_FLAGS="$cflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" >/dev/null
cmake --build "$build" -j"$(nproc)"
(cd "$build" && cpack -G DEB >/dev/null)
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
deb="tavo_${version}_${arch}.deb"
mv "$build/$deb" "./$deb"
echo "$deb"
