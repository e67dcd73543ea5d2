#!/usr/bin/env bash
# classbench: the lattices of a class grown by levels (`latkit lattices N
# --class C --min N --format count`) beside filtering every lattice of N
# elements by a direct test of the classes (the helper program
# classfilter, which makes all lattices of N elements once and tests each
# for every class), both on two threads; then how far modular, semimodular
# and graded lattices go within a time budget.
#
#   bash bench/classbench.sh                  # side by side at 12 .. 15, then
#                                             # 30 minutes for each of the three
#   bash bench/classbench.sh --quick          # side by side at 12 and 13, one
#                                             # minute for each of the three
#   bash bench/classbench.sh --sizes "13 14" --budget 600
#
# Part 1 prints per size and class: the class count, the filtered count
# (they must agree), the seconds of each and how many times faster the
# class listing is. Part 2 prints per class and size, from 12 elements on:
# the count, the seconds, the lattices per second, and once the budget
# would be passed, the projected seconds of the next size (the last
# seconds times the growth of the last step); a size still running when
# the budget ends is stopped and only projected. One run each: on a shared
# machine the seconds vary, the ratios less.
#
# It builds latkit and classfilter in Release in its own folder
# (build-classbench beside the sources, or $CLASSBENCH_BUILD).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${CLASSBENCH_BUILD:-$root/build-classbench}
sizes=(12 13 14 15)
budget=1800
while [ $# -gt 0 ]; do
    case $1 in
        --quick) sizes=(12 13); budget=60 ;;
        --sizes) read -r -a sizes <<<"$2"; shift ;;
        --budget) budget=$2; shift ;;
        *) echo "usage: bash bench/classbench.sh [--quick] [--sizes \"N ...\"] [--budget SECONDS]" >&2; exit 1 ;;
    esac
    shift
done

log=$(mktemp)
out=$(mktemp)
trap 'rm -f "$log" "$out"' EXIT
if ! { cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DLT_TESTS=OFF &&
       cmake --build "$build" -j2 --target latkit classfilter; } >"$log" 2>&1; then
    cat "$log" >&2
    echo "classbench: the build failed" >&2
    exit 1
fi
latkit=$build/latkit/latkit
classfilter=$build/bench/classfilter
classes=(graded semimodular lower-semimodular modular distributive geometric)

now() { date +%s.%N; }
seconds() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", b - a }'; }

echo "load: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) processors"
echo
echo "1. class listing beside filtering all lattices (two threads each)"
printf "%4s  %-18s %10s %10s %9s %9s %8s\n" N class count filtered "class s" "filter s" times
status=0
for n in "${sizes[@]}"; do
    "$classfilter" "$n" 2 >"$out"
    fs=$(awk '$1 == "seconds" { print $2 }' "$out")
    for c in "${classes[@]}"; do
        t0=$(now)
        count=$("$latkit" lattices "$n" --class "$c" --min "$n" --threads 2 | awk '{ print $2 }')
        cs=$(seconds "$t0" "$(now)")
        filtered=$(awk -v c="$c" '$1 == c { print $2 }' "$out")
        times=$(awk -v f="$fs" -v c="$cs" 'BEGIN { printf "%.0f", f / (c > 0.005 ? c : 0.005) }')
        mark=""
        if [ "$count" != "$filtered" ]; then mark="  DIFFERENT"; status=1; fi
        printf "%4s  %-18s %10s %10s %9s %9s %8s%s\n" "$n" "$c" "$count" "$filtered" "$cs" "$fs" "$times" "$mark"
    done
done

echo
echo "2. how far within $budget seconds a class (two threads)"
printf "%-12s %4s %12s %9s %12s\n" class N count seconds "per second"
for c in modular semimodular graded; do
    spent=0
    last=0
    prev=0
    n=12
    while :; do
        left=$(awk -v b="$budget" -v s="$spent" 'BEGIN { printf "%d", b - s }')
        if [ "$left" -le 0 ]; then break; fi
        t0=$(now)
        if ! count=$(timeout "$left" "$latkit" lattices "$n" --class "$c" --min "$n" --threads 2 | awk '{ print $2 }') ||
           [ -z "$count" ]; then
            printf "%-12s %4s %12s %9s %12s\n" "$c" "$n" "(stopped)" ">$left" ""
            break
        fi
        s=$(seconds "$t0" "$(now)")
        spent=$(awk -v a="$spent" -v b="$s" 'BEGIN { print a + b }')
        rate=$(awk -v k="$count" -v s="$s" 'BEGIN { printf "%.0f", k / (s > 0.005 ? s : 0.005) }')
        printf "%-12s %4s %12s %9s %12s\n" "$c" "$n" "$count" "$s" "$rate"
        prev=$last
        last=$s
        n=$((n + 1))
    done
    awk -v c="$c" -v n="$n" -v l="$last" -v p="$prev" 'BEGIN {
        g = p > 0.05 ? l / p : 3; printf "%-12s %4s projected: %.0f s (growth %.1f a size)\n", c, n, l * g * (n > 0 ? 1 : 1), g }'
done
exit $status
