#!/bin/sh
# Install the Debian packages that are missing: "run" for building and
# starting tavo, "test" for building and running every test as well,
# "bench" for the benchmarks, "package" for building the Debian package,
# "check-deb" for checking it, "web" for building the web page and testing
# it in Chromium (with "npm" for the test's npm package, where node came
# without npm).
# As root the packages are installed; any other user is told the line to run.
set -eu
# The tests (and the benchmarks) read the country file of hamradio-files
# where a test needs the real one; every rule is also tested on fixtures.
run_pkgs="cmake make g++ pkg-config libncurses-dev libcairo2-dev libpango1.0-dev zlib1g-dev fonts-dejavu-core libgeographiclib-dev"
test_pkgs="$run_pkgs hamradio-files fonts-droid-fallback poppler-utils clang-format libgtest-dev libbenchmark-dev libvterm-dev geographiclib-tools time libhamlib-dev libhamlib-utils clang valgrind man-db bsdextrautils libxml2-utils fonts-noto-color-emoji"
# The benchmarks compare tavo-calc with PROJ's geod as well.
bench_pkgs="$test_pkgs proj-bin"
package_pkgs="$run_pkgs dpkg-dev file"
check_deb_pkgs="$package_pkgs lintian man-db bsdextrautils"
web_pkgs="$test_pkgs emscripten nodejs chromium fonts-dejavu-core"
case "${1:-run}" in
  run) want=$run_pkgs ;;
  test) want=$test_pkgs ;;
  bench) want=$bench_pkgs ;;
  package) want=$package_pkgs ;;
  check-deb) want=$check_deb_pkgs ;;
  web) want=$web_pkgs ;;
  npm) want=npm ;;
  *) echo "usage: $0 run|test|bench|package|check-deb|web|npm" >&2; exit 2 ;;
esac
# Only this machine's own architecture (or "all") counts: a cross build may
# have installed another architecture's package of the same name.
arch=$(dpkg --print-architecture)
installed() {
  dpkg-query -W -f='${Status} ${Architecture}\n' "$1" 2>/dev/null |
    grep -Eq "^install ok installed ($arch|all)\$"
}
updated=no
update() {
  if [ "$updated" = no ] && [ "$(id -u)" -eq 0 ]; then
    apt-get -o DPkg::Lock::Timeout=900 update -qq
    updated=yes
  fi
}
# libFuzzer and the sanitizer runtimes that clang++ links, for the clang the
# archive has: libclang-rt-dev, which follows the archive's default clang,
# where there is one; else libclang-rt-N-dev, N the version of clang-N that
# the package clang stands for.  So no release of Debian is named here.
clang_runtime() {
  if installed libclang-rt-dev; then echo libclang-rt-dev; return; fi
  if ! apt-cache show clang >/dev/null 2>&1; then update; fi
  if apt-cache show libclang-rt-dev >/dev/null 2>&1; then echo libclang-rt-dev; return; fi
  n=$({ dpkg-query -W -f='${Depends}\n' clang 2>/dev/null; apt-cache depends clang 2>/dev/null; } |
    grep -o 'clang-[0-9][0-9]*' | head -n 1 | cut -d- -f2)
  if [ -n "$n" ]; then echo "libclang-rt-$n-dev"; else echo libclang-rt-dev; fi
}
if [ "${1:-run}" = test ]; then want="$want $(clang_runtime)"; fi
missing=""
count=0
for p in $want; do
  if ! installed "$p"; then
    missing="$missing $p"
    count=$((count + 1))
  fi
done
[ -z "$missing" ] && exit 0
if [ "$(id -u)" -eq 0 ]; then
  echo "deps.sh: installing $count Debian packages (this can take a few minutes):$missing"
  update
  DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 install -y -qq $missing >/dev/null
else
  echo "These packages are missing. Install them with:" >&2
  echo "  sudo apt-get install$missing" >&2
  exit 1
fi
