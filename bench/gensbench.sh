#!/usr/bin/env bash
# gensbench: times `latkit free` counting by independent parts: the free
# distributive lattices FD(N) (the free lattices of the variety of the
# two-element chain, |FD(N)| = D(N) - 2, D the Dedekind numbers), the free
# lattices on four generators of V(M3), V(N5), V({M3, N5}) and of all
# lattices with at most 6 elements, and the free lattices on three
# generators of all lattices with at most 8 and 9 elements.
#
#   bash bench/gensbench.sh                   # every row; FD(8) and the
#                                             # slow rows under LIMIT seconds
#   LIMIT=1200 MEMORY=8000 bash bench/gensbench.sh
#
# It builds latkit in Release in its own folder (build-gensbench beside the
# sources, or $GENSBENCH_BUILD), works in a scratch folder under /tmp that it
# removes at the end, and prints wall-clock seconds and, with /usr/bin/time,
# peak memory. A row's count is checked against the known number where there
# is one (WRONG and exit code 1 otherwise).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${GENSBENCH_BUILD:-$root/build-gensbench}
limit=${LIMIT:-600}
memory=${MEMORY:-6000}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

if ! { cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DLT_TESTS=OFF &&
       cmake --build "$build" -j2 --target latkit; } >"$scratch/build.log" 2>&1; then
    cat "$scratch/build.log" >&2
    echo "gensbench: the build failed" >&2
    exit 1
fi
latkit=$build/latkit/latkit
inputs=$root/bench/inputs
status=0

echo "gensbench: wall-clock seconds; $(nproc) cores; load average $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-28s %8s %32s %9s %9s  %s\n' "row" "factors" "size" "seconds" "peak MB" "check"

# row NAME WANT latkit-free-arguments...: WANT is the known size without
# commas, or - when there is none.
row() {
    local name=$1 want=$2
    shift 2
    local t kb
    if [ -x /usr/bin/time ]; then
        /usr/bin/time -f "%e %M" -o "$scratch/time" "$latkit" free "$@" --stats --memory "$memory" \
            >"$scratch/out" 2>"$scratch/err" </dev/null
        read -r t kb <"$scratch/time"
    else
        local t0
        t0=$(date +%s.%N)
        "$latkit" free "$@" --stats --memory "$memory" >"$scratch/out" 2>"$scratch/err" </dev/null
        t=$(echo "$(date +%s.%N) $t0" | awk '{ printf "%.2f", $1 - $2 }')
        kb=-
    fi
    local factors size check
    factors=$(sed -n 's/^factors: //p' "$scratch/out")
    size=$(sed -n 's/^size: //p' "$scratch/out")
    if [[ $size == not* ]]; then
        size="stopped; >= $(sed -n 's/^counted: \([0-9,]*\).*/\1/p' "$scratch/out")"
        check="(estimate $(sed -n 's/^estimated size: about \([^,]*\),.*/\1/p' "$scratch/out"))"
    elif [ "$want" = - ]; then
        check="(no known number)"
    elif [ "${size//,/}" = "$want" ]; then
        check=ok
    else
        check=WRONG
        status=1
    fi
    printf '%-28s %8s %32s %9s %9s  %s\n' "$name" "$factors" "$size" "$t" \
        "$([ "$kb" = - ] && echo - || echo $((kb / 1024)))" "$check"
    grep -E '^(groups counted|cache hits|cache:)' "$scratch/out" | sed 's/^/      /' | paste -sd';' -
}

"$latkit" lattices 2 --min 2 --format table -o "$scratch/c2.txt" >/dev/null
for n in 4 5 6 7 8; do
    "$latkit" variety "$scratch/c2.txt" --generators "$n" -o "$scratch/fd$n" >/dev/null
done
row "FD(4)" 166 "$scratch/fd4"
row "FD(5)" 7579 "$scratch/fd5"
row "FD(6)" 7828352 "$scratch/fd6"
row "FD(7)" 2414682040996 "$scratch/fd7"
row "FD(8)" 56130437228687557907786 "$scratch/fd8" --limit-seconds "$limit"

for v in fm3 fn5 fm3n5; do
    "$latkit" variety "$inputs/$v/lattices.txt" --generators 4 -o "$scratch/g4$v" >/dev/null
done
row "4 gens, V(M3)" 19982 "$scratch/g4fm3"
row "4 gens, V(N5)" 540792672 "$scratch/g4fn5"
row "4 gens, V({M3,N5})" 824356943788 "$scratch/g4fm3n5"
row "4 gens, --up-to 6" - --up-to 6 --generators 4 --limit-seconds "$limit"

row "3 gens, --up-to 8" 30287489 --up-to 8
row "3 gens, --up-to 9" 143745037216580573 --up-to 9 --limit-seconds "$limit"
exit $status
