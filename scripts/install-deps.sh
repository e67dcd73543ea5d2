#!/usr/bin/env bash
# Installs what a bare Debian machine lacks to build and test the lattice
# tools: cmake, g++, make, pkg-config, GoogleTest, CLI11 (latkit's command
# line), nauty (canonical labelling), Graphviz (Hasse diagrams),
# nlohmann-json (latkit's JSON), Boost (exact counts of any size), xmllint
# (the tests of the diagrams), Open MPI (latkit's counts across machines)
# and Chromium (the tests of the Hasse page, in a headless browser).
# Does nothing when everything is there; needs root otherwise.
set -euo pipefail

# A Debian package is installed (its headers may lie in an architecture's
# folder, so the package is asked rather than a path).
installed() {
    [ "$(dpkg-query -W -f='${Status}' "$1" 2>/dev/null)" = "install ok installed" ]
}

need=()
command -v cmake >/dev/null 2>&1 || need+=(cmake)
command -v g++ >/dev/null 2>&1 || need+=(g++)
command -v make >/dev/null 2>&1 || need+=(make)
command -v pkg-config >/dev/null 2>&1 || need+=(pkg-config)
for p in libgtest-dev libcli11-dev libnauty2-dev libgraphviz-dev nlohmann-json3-dev libboost-dev; do
    installed "$p" || need+=("$p")
done
command -v xmllint >/dev/null 2>&1 || need+=(libxml2-utils)
# Open MPI: latkit's counts across machines (latkit builds without it too).
command -v mpicxx >/dev/null 2>&1 || need+=(libopenmpi-dev)
command -v mpirun >/dev/null 2>&1 || need+=(openmpi-bin)
# Chromium: the Hasse page's tests (skipped without it).
command -v chromium >/dev/null 2>&1 || need+=(chromium)
if [ ${#need[@]} -gt 0 ]; then
    if [ "$(id -u)" != 0 ]; then
        echo "install-deps: missing ${need[*]}; run this script as root (it uses apt-get)" >&2
        exit 1
    fi
    echo "install-deps: installing ${need[*]}" >&2
    apt-get update -q >&2
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${need[@]}" >&2
fi
