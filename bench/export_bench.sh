#!/usr/bin/env bash
# Times the export of a library of 10,000 generated slides (the material of
# library_bench.sh) side by side with netpbm's reader of slides:
#   PNG at 640x480, one file per entry     against  sldtoppm -lib NAME LIB | pnmtopng, per entry
#   PNG at each slide's own size (sample)  against  the same pipeline on the same entries
#   one PDF of every entry                 slides per second, and its peak memory
# The PDF's peak memory is also given for a library of a tenth of the entries:
# it must not grow with the number of pages. Usage:
#   bench/export_bench.sh [BUILD_DIR] [WORK_DIR] [COUNT] [BYTES_PER_SLIDE] [SAMPLE]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$here/build}" && pwd)
work=${2:-$(mktemp -d "${TMPDIR:-/tmp}/navora-export-bench.XXXXXX")}
count=${3:-10000}
bytes=${4:-10000}
sample=${5:-20}
navora_bin="$build/navora"
for tool in "$navora_bin" "$build/bench/make_bench_slides" "$build/navora_export.so"; do
    [ -e "$tool" ] || { echo "no $tool: build navora, navora_export and make_bench_slides first" >&2; exit 1; }
done
for tool in sldtoppm pnmtopng /usr/bin/time; do
    command -v "$tool" >/dev/null || { echo "no $tool: install netpbm and time" >&2; exit 1; }
done
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT
cd "$work"

now() { date +%s%N; }
seconds() { awk -v ns="$1" 'BEGIN { printf "%.3f", ns / 1e9 }'; }
# peak_kb CMD...: runs it and gives its peak resident memory in KiB.
peak_kb() { /usr/bin/time -f %M -o peak.txt "$@" > /dev/null; cat peak.txt; }

echo "generating $count slides of about $bytes bytes in $work ..."
"$build/bench/make_bench_slides" slides "$count" "$bytes"
names=()
for ((i = 0; i < count; i++)); do names+=("$(printf 'S%04d' "$i")"); done
tenth=$((count / 10 > 0 ? count / 10 : 1))
(cd slides && "$navora_bin" i ../BIG "${names[@]}" > /dev/null && "$navora_bin" i ../TENTH "${names[@]:0:tenth}" > /dev/null)
echo "library: $count entries, $(stat -c %s BIG.SLB) bytes"

# Entries spread over the whole library for the per-entry baseline.
picked=()
step=$((count / sample > 0 ? count / sample : 1))
for ((i = 0; i < count && ${#picked[@]} < sample; i += step)); do picked+=("${names[i]}"); done

# Baseline: one pipeline per entry, at the slide's own size (its only default).
start=$(now)
for name in "${picked[@]}"; do sldtoppm -lib "$name" BIG.SLB 2> /dev/null | pnmtopng > /dev/null 2>&1; done
baseline_ns=$(( ($(now) - start) / ${#picked[@]} ))

# Ours, the same entries at their own size, in one run.
entries=()
for name in "${picked[@]}"; do entries+=("BIG($name)"); done
mkdir own
start=$(now)
"$navora_bin" --to png --quiet --output own "${entries[@]}"
own_ns=$(( ($(now) - start) / ${#picked[@]} ))

# The whole library at 640x480, one PNG per entry.
mkdir png
start=$(now)
"$navora_bin" --to png --size 640x480 --quiet --output png BIG
png_ns=$(( $(now) - start ))
[ "$(ls png | wc -l)" -eq "$count" ] || { echo "expected $count PNG files" >&2; exit 1; }

# One PDF of every entry, and its peak memory beside that of a tenth of it.
start=$(now)
pdf_peak=$(peak_kb "$navora_bin" --to pdf --size 640x480 --quiet BIG)
pdf_ns=$(( $(now) - start ))
tenth_peak=$(peak_kb "$navora_bin" --to pdf --size 640x480 --quiet TENTH)
pages=$(command -v pdfinfo > /dev/null && pdfinfo BIG.pdf | awk '/^Pages:/ { print $2 }' || echo "?")

rate() { awk -v n="$1" -v ns="$2" 'BEGIN { printf "%.1f", (ns > 0 ? n * 1e9 / ns : 0) }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f", (b > 0 ? a / b : 0) }'; }
printf '\n%-44s %10s %12s %14s\n' "export" "seconds" "slides/s" "x faster than"
printf '%-44s %10s %12s %14s\n' "sldtoppm | pnmtopng, per entry (baseline)" "$(seconds "$baseline_ns")" \
    "$(rate 1 "$baseline_ns")" "1.0"
printf '%-44s %10s %12s %14s\n' "PNG at own size, ${#picked[@]} entries, per entry" "$(seconds "$own_ns")" \
    "$(rate 1 "$own_ns")" "$(ratio "$baseline_ns" "$own_ns")"
printf '%-44s %10s %12s %14s\n' "PNG at 640x480, all $count entries" "$(seconds "$png_ns")" \
    "$(rate "$count" "$png_ns")" "$(ratio "$baseline_ns" $((png_ns / count)))"
printf '%-44s %10s %12s %14s\n' "one PDF at 640x480, $pages pages" "$(seconds "$pdf_ns")" \
    "$(rate "$count" "$pdf_ns")" "$(ratio "$baseline_ns" $((pdf_ns / count)))"
printf '\n%-44s %10s\n' "PDF peak memory" "KiB"
printf '%-44s %10s\n' "$tenth pages" "$tenth_peak"
printf '%-44s %10s\n' "$count pages" "$pdf_peak"
