#!/usr/bin/env bash
# Rebuilds the pictures of docs/: the free lattices on three generators of
# the shipped benchmark inputs fd3, fm3 and fn5 (18, 28 and 99 elements, as
# varnel builds them), the five lattices with five elements and the Hasse
# page in a browser. Uses the latkit of build/ (built here when missing), or
# the one named by $LATKIT.
set -euo pipefail
cd "$(dirname "$0")/.."

latkit=${LATKIT:-build/latkit/latkit}
if [ ! -x "$latkit" ]; then
  cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build build -j2 --target latkit
fi

"$latkit" hasse --free bench/inputs/fd3 -o docs/free18.png
"$latkit" hasse --free bench/inputs/fd3 --labels terms -o docs/free18-terms.png
"$latkit" hasse --free bench/inputs/fm3 -o docs/free28.png
"$latkit" hasse --free bench/inputs/fm3 --labels vectors -o docs/free28-vectors.png
start=$(date +%s%N)
"$latkit" hasse --free bench/inputs/fn5 -o docs/free99.png
end=$(date +%s%N)
echo "free99.png: $(( (end - start) / 1000000 )) ms"
"$latkit" hasse docs/lattices5.txt -o docs/lattices5.png
ls -l docs/*.png

# The Hasse page (latkit hasse -o FILE.html) as its browser tests leave it in
# a headless Chromium: the four free lattices, FD(3) after a search, the
# 379-element page zoomed in and turned.
tests=${LATKIT_TESTS:-build/tests/latkit_tests}
if [ -x "$tests" ] && command -v chromium >/dev/null 2>&1; then
  LT_SCREENSHOTS=$PWD/docs "$tests" --gtest_filter='HassePage.*' >/dev/null
  rm -f docs/hasse-page-lattices7.png
  ls -l docs/hasse-page-*.png
else
  echo "docs/hasse-page-*.png: needs $tests and Chromium" >&2
fi
