#!/usr/bin/env bash
# Installs what Navora needs on Debian (only what is missing) and builds it into
# build/ (and, with "asan", the sanitizer build into build-asan/).
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(build-essential cmake pkg-config libgtest-dev googletest libpng-dev libsdl2-dev
          clang python3 python3-ezdxf hp2xx ghostscript tmux xvfb xdotool netpbm console-setup-linux)
missing=()
for package in "${packages[@]}"; do
    dpkg -s "$package" >/dev/null 2>&1 || missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
    sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

jobs=$(nproc)
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$jobs"
if [ "${1:-}" = "asan" ]; then
    cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DNAVORA_SANITIZE=ON >/dev/null
    cmake --build build-asan -j "$jobs"
fi
