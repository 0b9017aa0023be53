#!/bin/sh
# Builds everything and runs every test, headless: once as shipped, once under
# AddressSanitizer and UndefinedBehaviorSanitizer, then checks that the installed program
# starts. Installs what is missing first.
set -eu
cd "$(dirname "$0")/.."
sh scripts/deps.sh
JOBS=$(nproc)
export QT_QPA_PLATFORM=offscreen

# configure DIR EXTRA-ARGS...
configure() {
    dir=$1; shift
    cmake -S . -B "$dir" -G Ninja -DBARSCREEN_WERROR=ON -DCMAKE_CXX_FLAGS="-DQT_FORCE_ASSERTS" "$@"
}

echo "== sanitizers: address, undefined"
configure build-asan -DCMAKE_BUILD_TYPE=Debug -DBARSCREEN_SANITIZE=ON
cmake --build build-asan -j "$JOBS"
(cd build-asan && ASAN_OPTIONS=detect_leaks=0 ctest --output-on-failure -j "$JOBS")

echo "== install"
rm -rf build-test/stage
configure build-test -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build-test -j "$JOBS"
DESTDIR="$PWD/build-test/stage" cmake --install build-test --prefix /usr >/dev/null
sh scripts/check-install.sh "$PWD/build-test/stage"

echo "== fuzzing, bounded"
bash scripts/fuzz.sh "${FUZZ_SECONDS:-120}"
(cd build-fuzz && ctest --output-on-failure -j "$JOBS" -R _seeds)

echo "== tests"
cd build-test
ctest --output-on-failure -j "$JOBS"
