#!/usr/bin/env bash
# Sets everything up, then runs every test: the normal build, the same tests
# under AddressSanitizer and UndefinedBehaviorSanitizer, an install into a
# temporary prefix, and a short fuzzing run of every reader of outside bytes.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh asan
jobs=$(nproc)
echo "== tests"
ctest --test-dir build --output-on-failure --no-tests=error -j "$jobs"
echo "== tests under the sanitizers"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir build-asan --output-on-failure --no-tests=error -j "$jobs"
echo "== installing into a temporary prefix"
prefix=$(realpath "$(mktemp -d)")
trap 'rm -rf "$prefix"' EXIT
cmake --install build --prefix "$prefix" >/dev/null
"$prefix/bin/navora" --version
# The installed program finds its printer file in share/navora/ and reads it.
"$prefix/bin/navora" --help | grep -F "$prefix/share/navora/NAVORA.PDL (" | grep -v "not found"
# The man page renders without a warning.
[ -z "$(man --warnings -l "$prefix/share/man/man1/navora.1" 2>&1 >/dev/null)" ]
cp build/samples/DEMO.SLB "$prefix" && (cd "$prefix" && bin/navora w DEMO >/dev/null)
echo "== fuzzing"
tools/fuzz.sh 60
