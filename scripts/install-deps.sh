#!/usr/bin/env bash
# Installs what a bare Debian machine lacks to build and test the lattice
# tools: cmake, g++, make, pkg-config, GoogleTest, CLI11 (latkit's command
# line), nauty (canonical labelling), Graphviz (Hasse diagrams),
# nlohmann-json (latkit's JSON), Boost (exact counts of any size), xmllint
# (the tests of the diagrams) and Open MPI (latkit's counts across machines).
# Does nothing when everything is there; needs root otherwise.
set -euo pipefail

need=()
command -v cmake >/dev/null 2>&1 || need+=(cmake)
command -v g++ >/dev/null 2>&1 || need+=(g++)
command -v make >/dev/null 2>&1 || need+=(make)
command -v pkg-config >/dev/null 2>&1 || need+=(pkg-config)
ls /usr/lib/*/libgtest.a /usr/lib/libgtest.a >/dev/null 2>&1 || need+=(libgtest-dev)
[ -f /usr/include/CLI/CLI.hpp ] || need+=(libcli11-dev)
[ -f /usr/include/nauty/nauty.h ] || need+=(libnauty2-dev)
[ -f /usr/include/graphviz/gvc.h ] || need+=(libgraphviz-dev)
[ -f /usr/include/nlohmann/json.hpp ] || need+=(nlohmann-json3-dev)
[ -d /usr/include/boost/multiprecision ] || need+=(libboost-dev)
command -v xmllint >/dev/null 2>&1 || need+=(libxml2-utils)
# Open MPI: latkit's counts across machines (latkit builds without it too).
command -v mpicxx >/dev/null 2>&1 || need+=(libopenmpi-dev)
command -v mpirun >/dev/null 2>&1 || need+=(openmpi-bin)
if [ ${#need[@]} -gt 0 ]; then
    if [ "$(id -u)" != 0 ]; then
        echo "install-deps: missing ${need[*]}; run this script as root (it uses apt-get)" >&2
        exit 1
    fi
    echo "install-deps: installing ${need[*]}" >&2
    apt-get update -q >&2
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${need[@]}" >&2
fi
