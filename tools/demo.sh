#!/usr/bin/env bash
# Sets everything up, then runs Navora on the bundled sample slides in
# build/demo: what each command prints is shown as it runs.
set -uo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh || exit 1
export PATH="$PWD/build:$PATH"   # started as "navora", extracted slides land here
demo="$PWD/build/demo"
rm -rf "$demo" && mkdir -p "$demo" && cp build/samples/*.SLD build/samples/*.SLB "$demo"
cd "$demo"
run() { echo; echo "\$ navora $*"; navora "$@"; echo "(exit status $?)"; }
# Screens go to PNG files (one folder per command) unless NAVORA_DISPLAY is set
# to window or terminal before this script runs.
show() {
    local name="$1"; shift
    NAVORA_DISPLAY="${NAVORA_DISPLAY:-headless}" NAVORA_SNAPSHOT="$demo/screens/$name" run "$@"
}
run --version
run '?'
run l DEMO
run w DEMO
run c HOUSE
run cb STAR
run h PLAN
run he HOUSE
run + STAR
run - STAR
mkdir -p exploded && (cd exploded && run x ../DEMO)
run i COPY HOUSE STAR
run a COPY PLAN
run d COPY STAR
run m COPY DEMO
run l COPY
show house s HOUSE 1
show plan-quarter sn PLAN 1 e
show view-star v DEMO STAR 1
show quad q 1 HOUSE STAR PLAN
show flip f DEMO 1
NAVORA_LPT1="$demo/HOUSE.PRN" show print o HOUSE
printf 'S HOUSE 1\nSN PLAN 1 4\n' > SHOW.SHW
echo; echo "(a slideshow runs until Ctrl-C; this one is stopped after 3 seconds)"
NAVORA_DISPLAY="${NAVORA_DISPLAY:-headless}" NAVORA_SNAPSHOT="$demo/screens/show" timeout -s INT 3 navora p SHOW
echo
echo "Outputs are in $demo:"
ls -lR "$demo"
