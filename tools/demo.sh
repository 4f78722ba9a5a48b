#!/usr/bin/env bash
# Sets everything up, then runs Navora on the bundled sample slides in
# build/demo: what each command prints is shown as it runs.
set -uo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh || exit 1
navora="$PWD/build/navora"
demo="$PWD/build/demo"
rm -rf "$demo" && mkdir -p "$demo" && cp build/samples/*.SLD build/samples/*.SLB "$demo" 2>/dev/null
cd "$demo"
run() { echo; echo "\$ navora $*"; "$navora" "$@"; echo "(exit status $?)"; }
run '?'
run l DEMO
run w DEMO
run c HOUSE
run cb STAR
run h PLAN
run he HOUSE
NAVORA_DISPLAY=headless NAVORA_SNAPSHOT="$demo/snapshots" run s HOUSE 1
NAVORA_DISPLAY=headless NAVORA_SNAPSHOT="$demo/snapshots" run sn PLAN 1 e
NAVORA_DISPLAY=headless NAVORA_SNAPSHOT="$demo/snapshots" run q 1 HOUSE STAR PLAN
echo
echo "Outputs are in $demo:"
ls -l "$demo" "$demo/snapshots" 2>/dev/null
