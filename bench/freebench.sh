#!/usr/bin/env bash
# freebench: times `latkit free`, the pairwise count of the free lattice on
# three generators of a variety.
#
#   bash bench/freebench.sh                  # all three parts
#   LIMIT9=600 bash bench/freebench.sh       # a longer bounded run in (3)
#
# (1) small7, the single product of varnel and `latkit free` on the same
#     two files, side by side (varnel takes a minute or more);
# (2) `latkit free --up-to 8` from nothing (enumeration, variety, count):
#     time and peak memory;
# (3) the same for 9 elements with --limit-seconds $LIMIT9 (default 60):
#     what was counted, the share of the search done and the estimate.
#
# It builds latkit and varnel in Release in its own folder (build-freebench
# beside the sources, or $FREEBENCH_BUILD), works in a scratch folder under
# /tmp that it removes at the end, and prints wall-clock seconds; peak
# memory comes from /usr/bin/time when it is installed.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${FREEBENCH_BUILD:-$root/build-freebench}
limit9=${LIMIT9:-60}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

if ! { cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DLT_TESTS=OFF &&
       cmake --build "$build" -j2 --target latkit varnel; } >"$scratch/build.log" 2>&1; then
    cat "$scratch/build.log" >&2
    echo "freebench: the build failed" >&2
    exit 1
fi
latkit=$build/latkit/latkit
varnel=$build/varnel/varnel
inputs=$root/bench/inputs

now() { date +%s.%N; }
# seconds from $1 to now
since() { echo "$(now) $1" | awk '{ printf "%.3f", $1 - $2 }'; }
# Runs a command, its output into $scratch/out; prints "SECONDS PEAK_KB"
# (peak "-" without /usr/bin/time).
measure() {
    if [ -x /usr/bin/time ]; then
        /usr/bin/time -f "%e %M" -o "$scratch/time" "$@" >"$scratch/out" 2>"$scratch/err" </dev/null
        cat "$scratch/time"
    else
        local t0
        t0=$(now)
        "$@" >"$scratch/out" 2>"$scratch/err" </dev/null
        echo "$(since "$t0") -"
    fi
}

echo "freebench: wall-clock seconds; $(nproc) cores; load average $(cut -d' ' -f1-3 /proc/loadavg)"
echo

echo "(1) small7: 45 factors, |L| = 33,959"
best=
for run in 1 2 3 4 5; do
    t0=$(now)
    "$latkit" free "$inputs/small7/lattices.txt" "$inputs/small7/assign.txt" >"$scratch/free7.txt"
    t=$(since "$t0")
    if [ -z "$best" ] || awk "BEGIN { exit !($t < $best) }"; then best=$t; fi
done
size=$(sed -n 's/^size: //p' "$scratch/free7.txt")
echo "  latkit free           $best s (best of 5)   |L| = $size"
mkdir -p "$scratch/varnel"
t0=$(now)
(cd "$scratch/varnel" && "$varnel" "$inputs/small7/lattices.txt" "$inputs/small7/assign.txt" nnnnn 0 </dev/null >/dev/null)
tv=$(since "$t0")
vsize=$(sed -n 's/.*|L|=\([0-9]*\);.*/\1/p' "$scratch"/varnel/_result*.txt)
echo "  varnel nnnnn 0        $tv s               |L| = $vsize"
awk -v a="$tv" -v b="$best" 'BEGIN { printf "  varnel / latkit free  %.0fx\n", a / (b > 0.0005 ? b : 0.0005) }'
if [ "${size//,/}" != "$vsize" ]; then
    echo "freebench: the two counts differ" >&2
    exit 1
fi
echo

# The free lattice of all lattices with at most N elements, from nothing.
free_upto() {  # N, then further options
    local n=$1
    shift
    measure "$latkit" free --up-to "$n" "$@"
}
how="latkit free --up-to N"

echo "(2) --up-to 8 from nothing ($how)"
read -r t kb <<<"$(free_upto 8)"
sed 's/^/  /' "$scratch/out" | grep -v '^  *\[' || true
echo "  wall $t s, peak memory ${kb} KB"
echo

echo "(3) --up-to 9 with --limit-seconds $limit9 ($how)"
read -r t kb <<<"$(free_upto 9 --limit-seconds "$limit9")"
sed 's/^/  /' "$scratch/out" | grep -v '^  *\[' || true
echo "  wall $t s, peak memory ${kb} KB"
