#!/bin/sh
# Installs the Debian packages Gazetron needs to build and test, when missing.
# As root it installs them (refreshing empty package lists first); otherwise it
# prints the command to run and stops.
set -eu
PACKAGES="g++ cmake make pkg-config libncurses-dev libgtest-dev libgmock-dev libbenchmark-dev libvterm-dev libansilove-dev libpng-dev clang libclang-rt-dev"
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
