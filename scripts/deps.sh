#!/bin/sh
# Install the Debian packages that are missing: "run" for building and
# starting tavo, "test" for building and running every test as well,
# "package" for building the Debian package, "check-deb" for checking it,
# "web" for building the web page and testing it in Chromium (with "npm"
# for the test's npm package, where node came without npm).
# As root the packages are installed; any other user is told the line to run.
set -eu
run_pkgs="cmake make g++ pkg-config libncurses-dev libcairo2-dev libpango1.0-dev fonts-dejavu-core libgeographiclib-dev"
test_pkgs="$run_pkgs fonts-droid-fallback poppler-utils clang-format libgtest-dev libbenchmark-dev libvterm-dev geographiclib-tools time libhamlib-dev libhamlib-utils clang libclang-rt-14-dev valgrind man-db bsdextrautils"
package_pkgs="$run_pkgs dpkg-dev file"
check_deb_pkgs="$package_pkgs lintian man-db bsdextrautils"
web_pkgs="$test_pkgs emscripten nodejs chromium fonts-dejavu-core"
case "${1:-run}" in
  run) want=$run_pkgs ;;
  test) want=$test_pkgs ;;
  package) want=$package_pkgs ;;
  check-deb) want=$check_deb_pkgs ;;
  web) want=$web_pkgs ;;
  npm) want=npm ;;
  *) echo "usage: $0 run|test|package|check-deb|web|npm" >&2; exit 2 ;;
esac
# Only this machine's own architecture (or "all") counts: a cross build may
# have installed another architecture's package of the same name.
arch=$(dpkg --print-architecture)
missing=""
for p in $want; do
  if ! dpkg-query -W -f='${Status} ${Architecture}\n' "$p" 2>/dev/null |
       grep -Eq "^install ok installed ($arch|all)\$"; then
    missing="$missing $p"
  fi
done
[ -z "$missing" ] && exit 0
if [ "$(id -u)" -eq 0 ]; then
  echo "Installing:$missing"
  apt-get -o DPkg::Lock::Timeout=900 update -qq
  DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 install -y -qq $missing >/dev/null
else
  echo "These packages are missing. Install them with:" >&2
  echo "  sudo apt-get install$missing" >&2
  exit 1
fi
