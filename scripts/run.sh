#!/bin/sh
# Builds the editor and starts it. Installs what is missing first.
set -eu
cd "$(dirname "$0")/.."
sh scripts/deps.sh
BUILD=${BUILD_DIR:-build}
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBARSCREEN_TESTS=OFF
cmake --build "$BUILD" -j "$(nproc)"
exec "$BUILD/app/barscreen"
