#!/bin/sh
# Installs the Debian packages a set of Gazetron's make targets needs, when
# missing:
#   run    to build and start the program (make run, make install)
#   test   to build and run everything: tests, fuzz target, benchmarks, --png,
#          the source package and its lintian check, the man page and units checks
#   deb    to build the .deb (make deb)
#   bench  to compare with nano and jstar (bench/startup.py, terminal_bench)
# As root it installs them (refreshing empty package lists first); otherwise it
# prints the command to run and stops.
set -eu
RUN="g++ cmake make pkg-config libncurses-dev libxml2-dev"
TEST="$RUN libgtest-dev libgmock-dev libbenchmark-dev libvterm-dev libansilove-dev libpng-dev clang libclang-rt-dev dpkg-dev strace ncurses-term python3 chromium fonts-dejavu-core python3-pil python3-html5lib python3-feedparser libxml2-utils locales debhelper lintian mandoc systemd"
DEB="$RUN dpkg-dev libansilove-dev"
BENCH="$RUN nano joe libvterm-dev python3 valgrind"
case "${1:-test}" in
  run) PACKAGES=$RUN ;;
  test) PACKAGES=$TEST ;;
  deb) PACKAGES=$DEB ;;
  bench) PACKAGES=$BENCH ;;
  *) echo "usage: $0 run|test|deb|bench" >&2; exit 64 ;;
esac
missing=""
for p in $PACKAGES; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing="$missing $p"
  fi
done
[ -z "$missing" ] && exit 0
if [ "$(id -u)" -ne 0 ]; then
  echo "Gazetron needs these Debian packages:$missing" >&2
  echo "Install them with:" >&2
  echo "  sudo apt-get install -y$missing" >&2
  exit 1
fi
if ! ls /var/lib/apt/lists/*_Packages* >/dev/null 2>&1; then
  apt-get update
fi
DEBIAN_FRONTEND=noninteractive apt-get install -y $missing
