#!/usr/bin/env bash
# Installs what Navora needs on Debian (only what is missing) and builds it into
# build/:
#   tools/setup.sh        what building and running need
#   tools/setup.sh test   also the test tools, and the tests are built
#   tools/setup.sh asan   as "test", and the sanitizer build in build-asan/ too
set -euo pipefail
cd "$(dirname "$0")/.."
mode="${1:-}"

# Building and running: the compiler, the libraries, and the console font that
# the graphics font is made from.
packages=(build-essential cmake pkg-config zlib1g-dev libpng-dev libsdl2-dev libcairo2-dev
          console-setup-linux)
# The tests: GoogleTest, clang for the fuzzer, and the real programs that read
# what Navora writes (ezdxf, hp2xx, ghostscript, the SVG and PDF readers,
# netpbm, man) or drive its screens (tmux, Xvfb, xdotool).
test_packages=(libgtest-dev googletest clang python3 python3-ezdxf hp2xx ghostscript
               librsvg2-bin poppler-utils netpbm time man-db tmux xvfb xdotool)
case "$mode" in
    "") ;;
    test | asan) packages+=("${test_packages[@]}") ;;
    *) echo "usage: tools/setup.sh [test|asan]" >&2; exit 1 ;;
esac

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

# The tests are built wherever GoogleTest is installed.
jobs=$(nproc)
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$jobs"
if [ "$mode" = "asan" ]; then
    cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DNAVORA_SANITIZE=ON >/dev/null
    cmake --build build-asan -j "$jobs"
fi
