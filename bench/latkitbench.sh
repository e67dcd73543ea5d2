#!/usr/bin/env bash
# latkitbench: times the enumeration of all lattices, `latkit lattices N
# --format count`, for N = 10 and 12 (and 13 with --full), on both threads
# and on one, and checks the counts against the known numbers.
#
#   bash bench/latkitbench.sh            # 10 and 12 elements, a few seconds
#   bash bench/latkitbench.sh --full     # also 13 elements
#
# It builds latkit in Release in its own folder (build-latkitbench beside
# the sources, or $LATKITBENCH_BUILD) and prints a table of wall-clock
# seconds: the best of three runs for 10 and 12, one run for 13.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${LATKITBENCH_BUILD:-$root/build-latkitbench}
full=0
for a in "$@"; do
    case $a in
        --full) full=1 ;;
        *) echo "usage: bash bench/latkitbench.sh [--full]" >&2; exit 1 ;;
    esac
done

log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! { cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DLT_TESTS=OFF &&
       cmake --build "$build" -j2 --target latkit; } >"$log" 2>&1; then
    cat "$log" >&2
    echo "latkitbench: the build failed" >&2
    exit 1
fi
latkit=$build/latkit/latkit

declare -A known=([10]=5994 [12]=262776 [13]=2018305)
sizes=(10 12)
[ $full = 1 ] && sizes+=(13)

# The fastest of $1 runs of latkit with the rest as arguments: its seconds,
# a blank, and the number on the last line it printed.
best() {
    local runs=$1 t0 t1 last best=""
    shift
    for ((r = 0; r < runs; r++)); do
        t0=$(date +%s.%N)
        last=$("$latkit" "$@" | tail -n 1)
        t1=$(date +%s.%N)
        best=$(awk -v a="$t0" -v b="$t1" -v m="$best" 'BEGIN { s = b - a; if (m != "" && m + 0 < s) s = m; print s }')
    done
    printf '%.2f %s\n' "$best" "${last#* }"
}

echo "latkitbench: latkit lattices N --format count, wall-clock seconds ($(nproc) cores)"
printf '%4s %12s %12s %12s  %s\n' N lattices "2 threads" "1 thread" check
status=0
for n in "${sizes[@]}"; do
    runs=3
    [ "$n" -ge 13 ] && runs=1
    read -r t2 c2 < <(best $runs lattices "$n" --format count --threads 2)
    read -r t1 c1 < <(best $runs lattices "$n" --format count --threads 1)
    check=ok
    if [ "$c2" != "${known[$n]}" ] || [ "$c1" != "${known[$n]}" ]; then check="WRONG (known ${known[$n]})"; status=1; fi
    printf '%4s %12s %12s %12s  %s\n' "$n" "$c2" "$t2" "$t1" "$check"
done
exit $status
