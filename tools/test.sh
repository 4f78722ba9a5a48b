#!/usr/bin/env bash
# Sets everything up, then runs every test: the normal build, the same tests
# under AddressSanitizer and UndefinedBehaviorSanitizer, and a short fuzzing
# run of every reader of outside bytes.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh asan
jobs=$(nproc)
echo "== tests"
ctest --test-dir build --output-on-failure -j "$jobs"
echo "== tests under the sanitizers"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir build-asan --output-on-failure -j "$jobs"
echo "== fuzzing"
tools/fuzz.sh 60
