#!/bin/sh
# Builds everything and runs every test, headless: first the plain build's tests (about 20 s,
# the quickest to fail), then the same tests under AddressSanitizer and
# UndefinedBehaviorSanitizer, then a check that the installed program starts, then a bounded
# fuzzing run (FUZZ_SECONDS, default 120; 0 skips it). Installs what is missing first.
set -eu
cd "$(dirname "$0")/.."
sh scripts/deps.sh
JOBS=$(nproc)
FUZZ=${FUZZ_SECONDS:-120}
export QT_QPA_PLATFORM=offscreen

# configure DIR EXTRA-ARGS...
configure() {
    dir=$1; shift
    cmake -S . -B "$dir" -G Ninja -DBARSCREEN_WERROR=ON -DCMAKE_CXX_FLAGS="-DQT_FORCE_ASSERTS" "$@"
}

echo "== tests"
configure build-test -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build-test -j "$JOBS"
(cd build-test && ctest --output-on-failure -j "$JOBS")

echo "== sanitizers: address, undefined"
configure build-asan -DCMAKE_BUILD_TYPE=Debug -DBARSCREEN_SANITIZE=ON
cmake --build build-asan -j "$JOBS"
(cd build-asan && ASAN_OPTIONS=detect_leaks=0 ctest --output-on-failure -j "$JOBS")

echo "== install"
rm -rf build-test/stage
DESTDIR="$PWD/build-test/stage" cmake --install build-test --prefix /usr >/dev/null
sh scripts/check-install.sh "$PWD/build-test/stage"

if [ "$FUZZ" = 0 ]; then
    echo "== fuzzing skipped (FUZZ_SECONDS=0)"
else
    echo "== fuzzing, bounded"
    bash scripts/fuzz.sh "$FUZZ"
    (cd build-fuzz && ctest --output-on-failure -j "$JOBS" -R _seeds)
fi
