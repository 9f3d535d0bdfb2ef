#!/bin/sh
# A BBS event (a nightly maintenance event, or the event after a Sysop logs
# off) that rebuilds the news bulletins before the BBS shows them again.
#   bbs-event.sh [DIRECTORY]    the BBS directory holding gzt.cnf and GZT.DAT
# The exit code is gazetron's (man gazetron: EXIT STATUS); 75 means a Sysop
# is changing GZT.DAT right now, so the script tries again a little later.
set -u
dir=${1:-/srv/bbs/news}
umask 002
tries=0
while :; do
  gazetron --directory="$dir" --rebuild=center
  code=$?
  [ "$code" -eq 75 ] && [ "$tries" -lt 5 ] || exit "$code"
  tries=$((tries + 1))
  sleep 60
done
