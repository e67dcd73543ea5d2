#!/usr/bin/env bash
# gensbench: `latkit free` on the free lattices of the benchmark: the free
# distributive lattices FD(4) to FD(8) (the variety of the two-element
# chain, |FD(N)| = D(N) - 2, D the Dedekind numbers), the free lattices on
# four generators of V(M3), V(N5), V({M3, N5}) and of all lattices with at
# most 6 elements, and on three generators of all lattices with at most 8, 9
# and 10 elements.
#
#   bash bench/gensbench.sh                    # every row; the slow ones under LIMIT seconds
#   BASELINE=b0f8d25 bash bench/gensbench.sh   # the same rows with latkit of that commit, side by side
#   LIMIT=1200 MEMORY=8000 SAMPLE=400 ESTIMATES=10 bash bench/gensbench.sh
#
# Four tables, each measured in this one run:
#  (1) the counts: factors, size (checked against the known number: WRONG
#      and exit code 1 otherwise), processor seconds (user + system) on one
#      thread, peak memory, groups counted and cache clearings; with
#      BASELINE, the baseline's processor seconds and the ratio;
#  (2) two threads against one and two MPI processes against one (wall
#      seconds, one thread a process), on the rows that take seconds;
#  (3) the estimates of --sample SAMPLE on the rows whose size is known:
#      ESTIMATES runs with different seeds, how many put the truth within
#      three standard errors;
#  (4) the rows nobody has counted: the estimate of --sample SAMPLE and the
#      projected time of the whole count.
# It builds latkit in Release in its own folder (build-gensbench beside the
# sources, or $GENSBENCH_BUILD; the baseline in a git worktree under the
# scratch folder), works in a scratch folder under /tmp that it removes at
# the end. Times come from /usr/bin/time (GNU time).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${GENSBENCH_BUILD:-$root/build-gensbench}
limit=${LIMIT:-600}
memory=${MEMORY:-6000}
sample=${SAMPLE:-200}
estimates=${ESTIMATES:-10}
baseline=${BASELINE:-}
scratch=$(mktemp -d)
cleanup() {
    if [ -n "$baseline" ] && [ -d "$scratch/base" ]; then git -C "$root" worktree remove --force "$scratch/base" >/dev/null 2>&1 || true; fi
    rm -rf "$scratch"
}
trap cleanup EXIT

buildlatkit() {  # SOURCE BUILD
    { cmake -S "$1" -B "$2" -DCMAKE_BUILD_TYPE=Release -DLT_TESTS=OFF &&
      cmake --build "$2" -j2 --target latkit; } >"$scratch/build.log" 2>&1 || {
        cat "$scratch/build.log" >&2
        echo "gensbench: the build of $1 failed" >&2
        exit 1
    }
}
buildlatkit "$root" "$build"
latkit=$build/latkit/latkit
base=
if [ -n "$baseline" ]; then
    git -C "$root" worktree add --detach "$scratch/base" "$baseline" >/dev/null 2>&1
    buildlatkit "$scratch/base" "$scratch/base-build"
    base=$scratch/base-build/latkit/latkit
fi
if [ ! -x /usr/bin/time ]; then
    echo "gensbench: needs GNU time (/usr/bin/time, Debian package time)" >&2
    exit 1
fi
inputs=$root/bench/inputs
status=0
# mpirun refuses root without these.
export OMPI_ALLOW_RUN_AS_ROOT=1 OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1

echo "gensbench: $(nproc) cores; load average $(cut -d' ' -f1-3 /proc/loadavg); $(date -u +%Y-%m-%dT%H:%MZ)"

# The inputs.
"$latkit" lattices 2 --min 2 --format table -o "$scratch/c2.txt" >/dev/null
for n in 4 5 6 7 8; do
    "$latkit" variety "$scratch/c2.txt" --generators "$n" -o "$scratch/fd$n" >/dev/null
done
for v in fm3 fn5 fm3n5; do
    "$latkit" variety "$inputs/$v/lattices.txt" --generators 4 -o "$scratch/g4$v" >/dev/null
done
for n in 8 9 10; do
    "$latkit" variety --up-to "$n" -o "$scratch/u$n" >/dev/null
done
"$latkit" variety --up-to 6 --generators 4 -o "$scratch/g4u6" >/dev/null

# timed BINARY OUT ARGS...: runs it, leaves "WALL CPU PEAKKB" in $scratch/time.
timed() {
    local bin=$1 out=$2
    shift 2
    /usr/bin/time -f "%e %U %S %M" -o "$scratch/time.raw" "$bin" "$@" >"$out" 2>"$scratch/err" </dev/null || true
    awk '{ printf "%s %.2f %d\n", $1, $2 + $3, $4 }' "$scratch/time.raw" >"$scratch/time"
}

# (1) The counts.
echo
echo "(1) counts on one thread (processor seconds; ratio = baseline / this)"
printf '%-22s %7s %32s %9s %8s %12s %7s %9s %7s  %s\n' row factors size seconds "peak MB" groups clears baseline ratio check
row() {  # NAME WANT DIR [BASELINE-TOO]
    local name=$1 want=$2 dir=$3 withbase=${4:-yes}
    timed "$latkit" "$scratch/out" free "$dir" --threads 1 --stats --memory "$memory" --limit-seconds "$limit"
    local wall cpu kb
    read -r wall cpu kb <"$scratch/time"
    local factors size groups clears check
    factors=$(sed -n 's/^factors: \([0-9]*\).*/\1/p' "$scratch/out")
    size=$(sed -n 's/^size: //p' "$scratch/out")
    groups=$(sed -n 's/^groups counted: //p' "$scratch/out")
    clears=$(sed -n 's/.*emptied \([0-9]*\) times.*/\1/p' "$scratch/out")
    if [[ $size == not* ]]; then
        size=">= $(sed -n 's/^counted: \([0-9,]*\).*/\1/p' "$scratch/out") (stopped)"
        check="(stopped at the limit)"
    elif [ "$want" = - ]; then
        check="(no known number)"
    elif [ "${size//,/}" = "$want" ]; then
        check=ok
    else
        check=WRONG
        status=1
    fi
    local bcpu=- ratio=-
    if [ -n "$base" ] && [ "$withbase" = yes ]; then
        timed "$base" "$scratch/bout" free "$dir" --threads 1 --memory "$memory"
        local bwall bkb
        read -r bwall bcpu bkb <"$scratch/time"
        if grep -q '^size: not' "$scratch/bout"; then bcpu=">$bcpu"; fi
        ratio=$(awk -v b="${bcpu#>}" -v n="$cpu" 'BEGIN { if (n > 0) printf "%.1f", b / n; else print "-" }')
    fi
    printf '%-22s %7s %32s %9s %8s %12s %7s %9s %7s  %s\n' "$name" "$factors" "$size" "$cpu" $((kb / 1024)) \
        "${groups:--}" "${clears:--}" "$bcpu" "$ratio" "$check"
}
row "FD(4)" 166 "$scratch/fd4"
row "FD(5)" 7579 "$scratch/fd5"
row "FD(6)" 7828352 "$scratch/fd6"
row "FD(7)" 2414682040996 "$scratch/fd7"
row "FD(8)" 56130437228687557907786 "$scratch/fd8" no
row "4 gens, V(M3)" 19982 "$scratch/g4fm3"
row "4 gens, V(N5)" 540792672 "$scratch/g4fn5"
row "4 gens, V({M3,N5})" 824356943788 "$scratch/g4fm3n5"
row "4 gens, --up-to 6" - "$scratch/g4u6" no
row "3 gens, --up-to 8" 30287489 "$scratch/u8"
row "3 gens, --up-to 9" 143745037216580573 "$scratch/u9"

# (2) Threads and processes.
echo
echo "(2) wall seconds: one thread, two threads, one MPI process, two (one thread each)"
printf '%-22s %9s %9s %7s %9s %9s %7s\n' row "1 thread" "2 threads" ratio "1 proc" "2 procs" ratio
speed() {  # NAME DIR
    local name=$1 dir=$2 w1 w2 m1=- m2=- r2 rm=- x
    timed "$latkit" "$scratch/out" free "$dir" --threads 1 --memory "$memory"
    read -r w1 x x <"$scratch/time"
    timed "$latkit" "$scratch/out" free "$dir" --threads 2 --memory "$memory"
    read -r w2 x x <"$scratch/time"
    r2=$(awk -v a="$w1" -v b="$w2" 'BEGIN { printf "%.2f", a / b }')
    if command -v mpirun >/dev/null 2>&1 && "$latkit" --version | grep -q "Open MPI"; then
        timed mpirun "$scratch/out" --oversubscribe -n 1 "$latkit" free "$dir" --threads 1 --memory "$memory" --checkpoint "$scratch/ck1"
        read -r m1 x x <"$scratch/time"
        timed mpirun "$scratch/out" --oversubscribe -n 2 "$latkit" free "$dir" --threads 1 --memory "$memory" --checkpoint "$scratch/ck2"
        read -r m2 x x <"$scratch/time"
        rm -f "$scratch/ck1" "$scratch/ck2"
        rm=$(awk -v a="$m1" -v b="$m2" 'BEGIN { printf "%.2f", a / b }')
    fi
    printf '%-22s %9s %9s %7s %9s %9s %7s\n' "$name" "$w1" "$w2" "$r2" "$m1" "$m2" "$rm"
}
speed "FD(7)" "$scratch/fd7"
speed "3 gens, --up-to 9" "$scratch/u9"

# (3) Estimates where the truth is known.
echo
echo "(3) --sample $sample with $estimates seeds: runs whose estimate has the truth within 3 standard errors"
printf '%-22s %28s %9s  %s\n' row truth covered "worst |estimate - truth| / error"
cover() {  # NAME TRUTH DIR
    local name=$1 truth=$2 dir=$3 covered=0 worst=0 seed e err z
    for seed in $(seq 1 "$estimates"); do
        "$latkit" free "$dir" --sample "$sample" --seed "$seed" --json >"$scratch/out" 2>/dev/null </dev/null || true
        e=$(sed -n 's/.*"estimated_size":\([^,]*\),.*/\1/p' "$scratch/out")
        err=$(sed -n 's/.*"estimate_error":\([^,]*\),.*/\1/p' "$scratch/out")
        z=$(awk -v e="$e" -v s="$err" -v t="$truth" 'BEGIN { d = e - t; if (d < 0) d = -d; printf "%.2f", s > 0 ? d / s : 99 }')
        if awk -v z="$z" 'BEGIN { exit !(z <= 3) }'; then covered=$((covered + 1)); fi
        worst=$(awk -v a="$worst" -v b="$z" 'BEGIN { print (b > a ? b : a) }')
    done
    printf '%-22s %28s %9s  %s\n' "$name" "$truth" "$covered/$estimates" "$worst"
    if [ "$covered" -lt $((estimates * 9 / 10)) ]; then status=1; fi
}
cover "FD(6)" 7828352 "$scratch/fd6"
cover "FD(7)" 2414682040996 "$scratch/fd7"
cover "4 gens, --up-to 5" 824356943788 "$scratch/g4fm3n5"
cover "3 gens, --up-to 8" 30287489 "$scratch/u8"
cover "3 gens, --up-to 9" 143745037216580573 "$scratch/u9"

# (4) The counts nobody has made: estimates and projected times.
echo
echo "(4) --sample $sample on the rows not counted here: estimate, standard error, projected processor seconds"
for r in "FD(8)|$scratch/fd8" "4 gens, --up-to 6|$scratch/g4u6" "3 gens, --up-to 10|$scratch/u10"; do
    name=${r%%|*}
    dir=${r#*|}
    timed "$latkit" "$scratch/out" free "$dir" --sample "$sample" --threads 1 --memory "$memory"
    printf '%-22s %s; %s\n' "$name" "$(sed -n 's/^estimated size: \(about [^(]*\).*/\1/p' "$scratch/out")" \
        "$(sed -n 's/^projected time of the whole count: \(about [^(]*\).*/\1/p' "$scratch/out")"
done
exit $status
