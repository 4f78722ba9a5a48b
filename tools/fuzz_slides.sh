#!/usr/bin/env bash
# Fuzzes the slide decoder with libFuzzer under AddressSanitizer and
# UndefinedBehaviorSanitizer for a bounded time (seconds, default 60).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
out=build-fuzz
mkdir -p "$out/corpus"
clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all \
    -Isrc tests/fuzz/slide_fuzz.cpp src/slide/slide_file.cpp -o "$out/slide_fuzz"
# Seeds: the generated samples and, when present, the real ones.
cp build/samples/*.SLD "$out/corpus/" 2>/dev/null || true
cp ../shared/samples/*.sld "$out/corpus/" 2>/dev/null || true
"$out/slide_fuzz" "$out/corpus" -max_total_time="$seconds" -max_len=4096 -timeout=5 \
    -print_final_stats=1 2>&1 | tail -n 12
