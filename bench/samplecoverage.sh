#!/usr/bin/env bash
# samplecoverage: how often the estimate of `latkit free --sample N` has the
# truth within one, two and three of its stated standard errors, over many
# seeds, on the free lattices whose size is known: FD(6), FD(7) (the free
# distributive lattices, |FD(n)| = D(n) - 2) and the free lattices on three
# generators of all lattices with at most 8 and 9 elements. Table (3) of
# gensbench.sh asks the same of ten seeds; this is the measurement behind
# the figures of docs/methods.md.
#
#   bash bench/samplecoverage.sh                           # 100 seeds a row, --sample 200
#   SEEDS=200 SAMPLE=100 bash bench/samplecoverage.sh
#   LATKIT=build/latkit/latkit ROWS="fd6 u9" bash bench/samplecoverage.sh
#   ROWS=u9 FIRST=51 SEEDS=100 bash bench/samplecoverage.sh    # seeds 51 to 100 only (a second job beside one of 1 to 50)
#
# Each run is one thread at nice 10 (the machine may be shared); a run of
# --sample 200 takes a few tenths of a processor-second on these rows, so
# 100 seeds of the four rows take a few processor-minutes. It prints, for
# each row, the runs with the truth within 1, 2 and 3 errors, those beyond
# 3 errors (below the truth and above it), the largest |estimate - truth| /
# error and the processor seconds of the runs; exit code 1 when more than
# 1 % of the runs of a row are beyond three errors. The estimate and its
# error are read from --json (4 and 2 significant digits).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
latkit=${LATKIT:-$root/build/latkit/latkit}
first=${FIRST:-1}
seeds=${SEEDS:-100}
sample=${SAMPLE:-200}
rows=${ROWS:-fd6 fd7 u8 u9}
if [ ! -x "$latkit" ]; then
    echo "samplecoverage: no latkit at $latkit (build it, or set LATKIT)" >&2
    exit 1
fi
if [ ! -x /usr/bin/time ]; then
    echo "samplecoverage: needs GNU time (/usr/bin/time, Debian package time)" >&2
    exit 1
fi
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

echo "samplecoverage: --sample $sample, seeds $first to $seeds, one thread, nice 10; $(nproc) cores; load average $(cut -d' ' -f1-3 /proc/loadavg); $(date -u +%Y-%m-%dT%H:%MZ)"
"$latkit" lattices 2 --min 2 --format table -o "$scratch/c2.txt" >/dev/null

printf '%-8s %24s %5s %9s %9s %9s %13s %7s %9s\n' row truth runs "within 1" "within 2" "within 3" "beyond (lo/hi)" worst "cpu s"
status=0
for row in $rows; do
    case $row in
    fd6) truth=7828352 make=("$scratch/c2.txt" --generators 6) ;;
    fd7) truth=2414682040996 make=("$scratch/c2.txt" --generators 7) ;;
    u8) truth=30287489 make=(--up-to 8) ;;
    u9) truth=143745037216580573 make=(--up-to 9) ;;
    *) echo "samplecoverage: no row $row (fd6 fd7 u8 u9)" >&2; exit 1 ;;
    esac
    "$latkit" variety "${make[@]}" -o "$scratch/$row" >/dev/null
    : >"$scratch/ratios"
    cpu=0
    for seed in $(seq "$first" "$seeds"); do
        /usr/bin/time -f "%U %S" -o "$scratch/time" nice -n 10 "$latkit" free "$scratch/$row" --sample "$sample" \
            --seed "$seed" --threads 1 --json >"$scratch/out" 2>/dev/null </dev/null || true
        cpu=$(awk -v c="$cpu" '{ printf "%.2f", c + $1 + $2 }' "$scratch/time")
        e=$(sed -n 's/.*"estimated_size":\([^,]*\),.*/\1/p' "$scratch/out")
        err=$(sed -n 's/.*"estimate_error":\([^,]*\),.*/\1/p' "$scratch/out")
        # (estimate - truth) / error; no estimate counts as beyond, below.
        awk -v e="${e:-null}" -v s="${err:-null}" -v t="$truth" -v seed="$seed" 'BEGIN {
            if (e == "null" || s == "null" || s + 0 <= 0) { print seed, -99; exit }
            printf "%d %.3f\n", seed, (e - t) / s }' >>"$scratch/ratios"
    done
    awk -v row="$row" -v truth="$truth" -v cpu="$cpu" '
        { r = $2; a = r < 0 ? -r : r; n++; if (a <= 1) w1++; if (a <= 2) w2++; if (a <= 3) w3++
          else if (r < 0) lo++; else hi++
          if (a > worst) worst = a }
        END { printf "%-8s %24s %5d %9d %9d %9d %8d/%-4d %7.2f %9.1f\n", row, truth, n, w1, w2, w3, lo, hi, worst, cpu
              exit (lo + hi) * 100 > n }' "$scratch/ratios" || status=1
    if [ -n "${KEEP:-}" ]; then cp "$scratch/ratios" "$KEEP.$row"; fi
done
exit $status
