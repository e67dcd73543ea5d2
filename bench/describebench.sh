#!/usr/bin/env bash
# describebench: what the questions about one lattice cost.
#  (1) latkit describe --free on the generated lattice L of all lattices with
#      at most 6 elements (bench/inputs/small6, 2,603 elements) and on FD(5)
#      (7,579 elements, its inputs made by latkit variety): every number and
#      property, processor seconds and peak memory, and what was skipped;
#  (2) latkit lattices 12 --min 12 --class P --format count for every
#      property that is not grown by levels, beside the plain count of the
#      lattices of 12 elements in the same run: processor seconds and the
#      ratio to the plain count.
#
#   bash bench/describebench.sh
#   LATKIT=build/latkit/latkit bash bench/describebench.sh
#
# describe works on one thread; the class counts are given --threads 1, so
# that the ratios hold on a shared machine; the times are processor seconds
# (GNU time's %U).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
latkit=${LATKIT:-$root/build/latkit/latkit}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if [ ! -x "$latkit" ]; then
    cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$root/build" -j"$(nproc)" --target latkit >/dev/null
fi

echo "(1) latkit describe --free: every number and property"
"$latkit" variety --up-to 2 --generators 5 -o "$work/fd5" >/dev/null
for row in "small6:$root/bench/inputs/small6" "fd5:$work/fd5"; do
    name=${row%%:*}
    dir=${row#*:}
    /usr/bin/time -f "%U %M" -o "$work/time" "$latkit" describe --free "$dir" >"$work/out"
    read -r secs kb <"$work/time"
    size=$(awk '/^ *size /{print $2; exit}' "$work/out")
    skipped=$(awk '/skipped/{print $1}' "$work/out" | paste -sd, -)
    printf '  %-7s %7s elements  %6s s  %6d MB  skipped: %s\n' "$name" "$size" "$secs" $((kb / 1024)) "${skipped:-none}"
done

echo "(2) latkit lattices 12 --min 12 --class P, against the plain count"
/usr/bin/time -f "%U" -o "$work/time" "$latkit" lattices 12 --min 12 --threads 1 >/dev/null
plain=$(cat "$work/time")
printf '  %-26s %8s s\n' "plain count" "$plain"
for p in atomistic coatomistic complemented uniquely-complemented relatively-complemented \
    sectionally-complemented pseudocomplemented dually-pseudocomplemented stone boolean \
    join-semidistributive meet-semidistributive semidistributive lower-bounded upper-bounded \
    bounded splitting simple subdirectly-irreducible planar dismantlable self-dual chain; do
    /usr/bin/time -f "%U" -o "$work/time" "$latkit" lattices 12 --min 12 --class "$p" --threads 1 >"$work/out"
    t=$(cat "$work/time")
    printf '  %-26s %8s s  %5.1f x  %s\n' "$p" "$t" "$(echo "$t / $plain" | bc -l)" "$(cut -d' ' -f2 "$work/out")"
done
