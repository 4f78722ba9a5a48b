#!/usr/bin/env bash
# Start-up and snapshots, side by side with the programs a user would compare:
#   navora l on a small library          against  cat of the same file
#   navora c on a tiny slide             against  sldtoppm of the same slide
#   navora s of the largest real sample  against  sldtoppm -xsize 640 -ysize 480 | pnmtopng
#     with NAVORA_SNAPSHOT (headless)
# Each time is the best of many runs, wall clock and CPU (user + system); the
# CPU ratio still compares the work on a busy machine. Usage:
#   bench/startup_bench.sh [BUILD_DIR] [SAMPLES_DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$here/build}" && pwd)
samples=$(cd "${2:-${NAVORA_SAMPLES:-$here/../shared/samples}}" && pwd)
navora_bin="$build/navora"
[ -x "$navora_bin" ] || { echo "no $navora_bin: build navora first" >&2; exit 1; }
for tool in sldtoppm pnmtopng; do
    command -v "$tool" >/dev/null || { echo "no $tool: install netpbm" >&2; exit 1; }
done
work=$(mktemp -d "${TMPDIR:-/tmp}/navora-startup-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

# A two-entry library and the smallest and largest slides of the samples.
shopt -s nullglob
slides=("$samples"/*.sld "$samples"/*.SLD)
[ ${#slides[@]} -gt 0 ] || { echo "no slides in $samples" >&2; exit 1; }
small_slide=$(ls -S "${slides[@]}" | tail -1)
large_slide=$(ls -S "${slides[@]}" | head -1)
cp "$small_slide" TINY.SLD
cp "$large_slide" LARGE.SLD
cp "$small_slide" A.SLD
cp "$large_slide" B.SLD
NAVORA_DISPLAY=headless "$navora_bin" i SMALL A B > /dev/null
export NAVORA_DISPLAY=headless

# best RUNS REMOVE CMD...: the best wall and CPU seconds of RUNS runs of CMD,
# as "wall cpu"; REMOVE (a file, or "-") is removed untimed before each run, so
# that an output is written anew rather than asked about.
best() {
    python3 - "$@" <<'EOF'
import os, resource, subprocess, sys, time
runs, remove, command = int(sys.argv[1]), sys.argv[2], sys.argv[3:]
def children_cpu():
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    return usage.ru_utime + usage.ru_stime
wall = cpu = float("inf")
for _ in range(runs):
    if remove != "-" and os.path.exists(remove):
        os.remove(remove)
    before = children_cpu()
    start = time.perf_counter()
    subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL)
    wall = min(wall, time.perf_counter() - start)
    cpu = min(cpu, children_cpu() - before)
print(f"{wall:.6f} {cpu:.6f}")
EOF
}

row() {  # name, "wall cpu" of ours, "wall cpu" of the baseline, goal
    read -r w1 c1 <<< "$2"
    read -r w2 c2 <<< "$3"
    awk -v name="$1" -v w1="$w1" -v c1="$c1" -v w2="$w2" -v c2="$c2" -v goal="$4" 'BEGIN {
        printf "%-44s %9.2f %9.2f %7.2f %9.2f %9.2f %7.2f %6s\n", name, w1 * 1000, w2 * 1000, (w2 > 0 ? w1 / w2 : 0),
               c1 * 1000, c2 * 1000, (c2 > 0 ? c1 / c2 : 0), goal }'
}

printf '%-44s %9s %9s %7s %9s %9s %7s %6s\n' "command (against)" "ms" "base ms" "ratio" "cpu ms" "base cpu" "ratio" "goal"
row "navora l SMALL (cat SMALL.SLB)" "$(best 200 - "$navora_bin" l SMALL)" "$(best 200 - cat SMALL.SLB)" "1.5"
row "navora c TINY (sldtoppm TINY.SLD)" "$(best 200 TINY.DXF "$navora_bin" c TINY)" "$(best 200 - sldtoppm TINY.SLD)" "1.5"
snapshot() { rm -rf snap; NAVORA_SNAPSHOT=snap "$navora_bin" s LARGE; }
pipeline() { sldtoppm -xsize 640 -ysize 480 LARGE.SLD | pnmtopng > large.png; }
export -f snapshot pipeline
export navora_bin
row "navora s LARGE, snapshots (sldtoppm|pnmtopng)" "$(best 30 - bash -c snapshot)" "$(best 30 - bash -c pipeline)" "1.0"
echo "largest sample: $(basename "$large_slide") ($(stat -c %s LARGE.SLD) bytes); smallest: $(basename "$small_slide")"
