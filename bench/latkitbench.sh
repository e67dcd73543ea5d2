#!/usr/bin/env bash
# latkitbench: times the enumeration of all lattices, `latkit lattices N
# --min N --format count`, and in the same run nauty's poset generator on
# N - 2 points (`nauty-genposetg N-2 q`: every poset on N - 2 points, the
# lattices of N elements among them once a least and a greatest element are
# added) as a yardstick, both on one thread; it checks the counts against
# the known numbers.
#
#   bash bench/latkitbench.sh            # 13, 14 and 15 elements (about half an hour:
#                                        # genposetg 13 alone takes a quarter of it)
#   bash bench/latkitbench.sh --quick    # 13 and 14 elements (about two minutes)
#   bash bench/latkitbench.sh --full     # also 16 elements (some 20 minutes more;
#                                        # no yardstick: genposetg on 14 points
#                                        # runs for days)
#
# It builds latkit in Release in its own folder (build-latkitbench beside
# the sources, or $LATKITBENCH_BUILD), installs Debian's nauty package when
# nauty-genposetg is missing, and prints per size: the lattices, latkit's
# seconds on one thread and its lattices per second, genposetg's seconds,
# and how many times faster latkit is; for 15 and more also latkit's seconds
# on two threads and the lattices per second per core then. One run each:
# the machine is shared, so the ratio of the two programs timed side by
# side is the figure to trust, not the seconds.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${LATKITBENCH_BUILD:-$root/build-latkitbench}
sizes=(13 14 15)
for a in "$@"; do
    case $a in
        --quick) sizes=(13 14) ;;
        --full) sizes=(13 14 15 16) ;;
        *) echo "usage: bash bench/latkitbench.sh [--quick | --full]" >&2; exit 1 ;;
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

genposetg=$(command -v nauty-genposetg || command -v genposetg || true)
if [ -z "$genposetg" ]; then
    echo "latkitbench: installing Debian's nauty package for nauty-genposetg" >&2
    if [ "$(id -u)" = 0 ]; then apt-get install -y nauty >"$log" 2>&1 || { cat "$log" >&2; exit 1; }
    else sudo apt-get install -y nauty >"$log" 2>&1 || { cat "$log" >&2; exit 1; }; fi
    genposetg=$(command -v nauty-genposetg || command -v genposetg)
fi

declare -A known=([13]=2018305 [14]=16873364 [15]=152233518 [16]=1471613387)

# Runs the command given; prints its wall-clock seconds, a blank, and the
# number at the end of the last line it wrote to standard output.
timed() {
    local t0 t1 last
    t0=$(date +%s.%N)
    last=$("$@" 2>"$log" | tail -n 1) || { cat "$log" >&2; last="failed"; }
    t1=$(date +%s.%N)
    awk -v a="$t0" -v b="$t1" -v l="${last##* }" 'BEGIN { printf "%.2f %s\n", b - a, l }'
}

echo "latkitbench: latkit lattices N --min N --format count against nauty-genposetg N-2 q ($(nproc) cores)"
printf '%3s %11s %10s %12s %12s %8s %10s %14s  %s\n' N lattices "latkit 1t" "lattices/s" "genposetg" ratio \
    "latkit 2t" "lattices/s/core" check
status=0
for n in "${sizes[@]}"; do
    g="-"
    ratio="-"
    if [ "$n" -le 15 ]; then
        read -r g _ < <(timed "$genposetg" $((n - 2)) q)
    fi
    read -r t1 c1 < <(timed "$latkit" lattices "$n" --min "$n" --format count --threads 1)
    if [ "$c1" = failed ] && [ "$n" -ge 16 ]; then
        printf '%3s %11s  not run: latkit lattices %s refused (its message above)\n' "$n" - "$n"
        continue
    fi
    t2="-"
    c2=$c1
    rate2="-"
    if [ "$n" -ge 15 ]; then
        read -r t2 c2 < <(timed "$latkit" lattices "$n" --min "$n" --format count --threads 2)
        rate2=$(awk -v c="${known[$n]}" -v t="$t2" 'BEGIN { printf "%.0f", c / t / 2 }')
    fi
    rate1=$(awk -v c="${known[$n]}" -v t="$t1" 'BEGIN { printf "%.0f", c / t }')
    [ "$g" != "-" ] && ratio=$(awk -v a="$g" -v b="$t1" 'BEGIN { printf "%.2f", a / b }')
    check=ok
    if [ "$c1" != "${known[$n]}" ] || [ "$c2" != "${known[$n]}" ]; then
        check="WRONG (known ${known[$n]})"
        status=1
    fi
    printf '%3s %11s %10s %12s %12s %8s %10s %14s  %s\n' "$n" "$c1" "$t1" "$rate1" "$g" "$ratio" "$t2" "$rate2" "$check"
done
exit $status
