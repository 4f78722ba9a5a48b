#!/usr/bin/env bash
# Fuzzes every reader of outside bytes with libFuzzer under AddressSanitizer
# and UndefinedBehaviorSanitizer: each harness tests/fuzz/*_fuzz.cpp is built
# against the whole core (in build-fuzz/, with clang) and run for a share of
# the time given in seconds (default 60 in all).
set -euo pipefail
cd "$(dirname "$0")/.."
total="${1:-60}"
out=build-fuzz
cmake -S . -B "$out" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DNAVORA_FUZZ=ON -DNAVORA_TESTS=OFF >/dev/null
cmake --build "$out" -j "$(nproc)" --target fuzzers

harnesses=(tests/fuzz/*_fuzz.cpp)
each=$(( total / ${#harnesses[@]} ))
[ "$each" -ge 1 ] || each=1
status=0
for source in "${harnesses[@]}"; do
    name=$(basename "$source" .cpp)
    corpus="$out/corpus/$name"
    mkdir -p "$corpus"
    # Seeds: the files each reader takes, generated and, when present, real.
    case "$name" in
        slide_fuzz) seeds=(build/samples/*.SLD ../shared/samples/*.sld ../shared/samples/*.SLD) ;;
        catalog_fuzz) seeds=(build/samples/*.SLB ../shared/samples/*.slb ../shared/samples/*.SLB) ;;
        printer_fuzz) seeds=(build/NAVORA.PDL) ;;
        help_fuzz) seeds=(build/NAVORA.HLP data/*.hlp data/*.HLP) ;;
        slide_text_fuzz) seeds=(build/samples/*.SLD tests/fuzz/seeds/*.txt) ;;
        drawing_fuzz | plotting_fuzz) seeds=(../shared/samples-dxf/*.dxf) ;;
        *) seeds=() ;;
    esac
    for seed in "${seeds[@]}"; do
        [ -f "$seed" ] && cp "$seed" "$corpus/" 2>/dev/null || true
    done
    # Drawings of every entity kind, small enough to be mutated whole.
    if [ "$name" = drawing_fuzz ] || [ "$name" = plotting_fuzz ]; then
        for python in python3 /usr/bin/python3; do
            if "$python" -c 'import ezdxf' 2>/dev/null; then
                "$python" tests/support/make_drawings.py "$corpus" >/dev/null 2>&1 || true
                if [ "$name" = plotting_fuzz ]; then
                    "$python" tests/support/make_plot_drawings.py "$corpus" >/dev/null 2>&1 || true
                fi
                break
            fi
        done
    fi
    if [ "$name" = keys_fuzz ]; then
        printf 'Esc Enter F1 + + Ins MouseL@100,100 !Esc Break' >"$corpus/script"
    fi
    # A printer file holds many records: each seed is one of them.
    if [ "$name" = printer_fuzz ] && [ -f build/NAVORA.PDL ]; then
        split -b 444 -d build/NAVORA.PDL "$corpus/record-" && rm -f "$corpus/NAVORA.PDL"
    fi
    echo "== $name for ${each}s"
    if ! "$out/$name" "$corpus" -max_total_time="$each" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 >"$out/$name.log" 2>&1; then
        status=1
        tail -n 40 "$out/$name.log"
    else
        tail -n 3 "$out/$name.log"
    fi
done
exit $status
