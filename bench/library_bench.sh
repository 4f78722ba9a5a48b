#!/usr/bin/env bash
# Times the library operations on a library of 10,000 generated slides (about
# 100 MB) side by side with plain copies of the same bytes:
#   add, delete, update, merge, create  against  cp of the library file
#   create, explode                     against  cp -r of the slide files
# A rewritten library is flushed to the disk before it replaces the old one, so
# the ratios are given to cp alone and to cp followed by a sync of the copy.
# Each time is the best of three runs. Usage:
#   bench/library_bench.sh [BUILD_DIR] [WORK_DIR] [COUNT] [BYTES_PER_SLIDE]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$here/build}" && pwd)
work=${2:-$(mktemp -d "${TMPDIR:-/tmp}/navora-library-bench.XXXXXX")}
count=${3:-10000}
bytes=${4:-10000}
navora_bin="$build/navora"
[ -x "$navora_bin" ] || { echo "no $navora_bin: build navora first" >&2; exit 1; }
[ -x "$build/bench/make_bench_slides" ] || { echo "no $build/bench/make_bench_slides: build it first" >&2; exit 1; }
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT
cd "$work"

# Started through the search path, as a user would: extracted slides land in
# the current directory.
export PATH="$build:$PATH"
run() { navora "$@" > /dev/null < /dev/null; }
now() { date +%s%N; }

# best_of CMD...: the best of three wall times in seconds; PREPARE (a function
# name in $prepare, may be empty) runs untimed before each run.
prepare=""
best_of() {
    local best="" start end t
    for _ in 1 2 3; do
        [ -z "$prepare" ] || "$prepare"
        sync
        start=$(now)
        "$@"
        end=$(now)
        t=$(( end - start ))
        if [ -z "$best" ] || [ "$t" -lt "$best" ]; then best=$t; fi
    done
    awk -v ns="$best" 'BEGIN { printf "%.3f", ns / 1e9 }'
}

echo "generating $count slides of about $bytes bytes in $work ..."
"$build/bench/make_bench_slides" slides "$count" "$bytes"
cd slides
names=()
for ((i = 0; i < count; i++)); do names+=("$(printf 'S%04d' "$i")"); done
half=$((count / 2))
cp "$(printf 'S%04d' 0).SLD" EXTRA.SLD

# The libraries every timed operation starts from.
run i ../BIG "${names[@]}"
run i ../HALF1 "${names[@]:0:half}"
run i ../HALF2 "${names[@]:half}"
cd ..
library_bytes=$(stat -c %s BIG.SLB)
slide_bytes=$(du -cb slides/S*.SLD | tail -1 | cut -f1)
echo "library: $count entries, $library_bytes bytes; slides: $slide_bytes bytes"

# Baselines. Replacing a library frees the old file's blocks, as cp over an old
# copy does; and it waits until the new file is on the disk, as a sync after cp does.
prepare="old_copy"; old_copy() { cp BIG.SLB COPY.SLB; }
cp_library=$(best_of cp BIG.SLB COPY.SLB)
cp_sync() { cp BIG.SLB COPY.SLB && sync COPY.SLB; }
cp_library_sync=$(best_of cp_sync)
prepare="fresh_slide_copy"; fresh_slide_copy() { rm -rf slides_copy; }
cp_slides=$(best_of cp -r slides slides_copy)

# The operations, each on a fresh copy of its library made outside the timing.
middle=$(printf 'S%04d' "$half")
quarter=$(printf 'S%04d' $((count / 4)))
prepare="fresh_create"; fresh_create() { rm -f slides/NEW.SLB; }
create_in_slides() { (cd slides && run i NEW "${names[@]}"); }
t_create=$(best_of create_in_slides)
prepare="fresh_work"; fresh_work() { cp BIG.SLB WORK.SLB; }
t_add=$(best_of run a WORK slides/EXTRA)
t_delete=$(best_of run d WORK "$middle")
t_update=$(best_of run u WORK "slides/$quarter")
prepare="fresh_merge"; fresh_merge() { cp HALF1.SLB MERGED.SLB; }
t_merge=$(best_of run m MERGED HALF2)
prepare="fresh_explode"; fresh_explode() { rm -rf out; mkdir out; }
explode_in_out() { (cd out && run x ../BIG); }
t_explode=$(best_of explode_in_out)

# Sanity: what was exploded is what was stored.
cmp -s out/"$middle".SLD slides/"$middle".SLD || { echo "exploded slide differs" >&2; exit 1; }
cmp -s slides/NEW.SLB BIG.SLB || { echo "created library differs" >&2; exit 1; }

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%5.2f", (b > 0 ? a / b : 0) }'; }
row() { printf '%-36s %8s %9s %11s\n' "$1" "$2" "$(ratio "$2" "$3")" "$(ratio "$2" "$4")"; }
printf '\n%-36s %8s %9s %11s\n' "library operations" "seconds" "x cp" "x cp+sync"
row "cp of the library (baseline)" "$cp_library" "$cp_library" "$cp_library_sync"
row "add one slide" "$t_add" "$cp_library" "$cp_library_sync"
row "delete the middle entry" "$t_delete" "$cp_library" "$cp_library_sync"
row "update one entry" "$t_update" "$cp_library" "$cp_library_sync"
row "merge two of $half entries" "$t_merge" "$cp_library" "$cp_library_sync"
row "create from $count slides" "$t_create" "$cp_library" "$cp_library_sync"
printf '\n%-36s %8s %9s\n' "slide file operations" "seconds" "x cp -r"
printf '%-36s %8s %9s\n' "cp -r of the slides (baseline)" "$cp_slides" "1.00"
printf '%-36s %8s %9s\n' "create from $count slides" "$t_create" "$(ratio "$t_create" "$cp_slides")"
printf '%-36s %8s %9s\n' "explode" "$t_explode" "$(ratio "$t_explode" "$cp_slides")"

# The menu shell's entry list (F2) on the library of $count entries: a headless
# run that opens it, less the same run without it.
prepare=""
shell_run() { NAVORA_DISPLAY=headless NAVORA_KEYS="$1" navora > /dev/null < /dev/null; }
t_shell_plain=$(best_of shell_run "F4 b Enter q Down Enter")
t_shell_list=$(best_of shell_run "F4 b Enter F2 End Esc q Down Enter")
t_entry_list=$(awk -v a="$t_shell_list" -v b="$t_shell_plain" 'BEGIN { d = a - b; printf "%.3f", (d > 0 ? d : 0) }')
printf '\n%-36s %8s %9s\n' "menu shell" "seconds" "goal"
printf '%-36s %8s %9s\n' "open the entry list of $count" "$t_entry_list" "0.100"
