#!/bin/sh
# Builds everything and runs every test, headless. Installs what is missing first.
set -eu
cd "$(dirname "$0")/.."
sh scripts/deps.sh
JOBS=$(nproc)
BUILD=${BUILD_DIR:-build-test}

cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBARSCREEN_WERROR=ON \
    -DCMAKE_CXX_FLAGS="-DQT_FORCE_ASSERTS"
cmake --build "$BUILD" -j "$JOBS"
cd "$BUILD"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$JOBS"
