#!/usr/bin/env bash
# Runs the model-based random tester of the main window for a given time, seed after seed,
# and writes the actions made and the distinct states reached. Exits non-zero when the
# window left the model; the failure (its seed and the shrunk sequence, with the line that
# replays it) is in the log.
#
#   scripts/model-test.sh [seconds, default 600]
#
# MODEL_BUILD_DIR chooses the build directory (default build; a sanitizer build works too),
# MODEL_SEED the first seed (default 1), MODEL_ACTIONS the actions per seed (default 1000).
# The report goes to <build>/model-report.txt, the log to <build>/model-test.log.
set -euo pipefail

seconds=${1:-600}
if ! [[ $seconds =~ ^[0-9]+$ ]] || ((seconds < 1)); then
    echo "usage: $0 [seconds]" >&2
    exit 2
fi

root=$(cd "$(dirname "$0")/.." && pwd)
sh "$root/scripts/deps.sh"
build=${MODEL_BUILD_DIR:-$root/build}
[ -f "$build/CMakeCache.txt" ] || cmake -S "$root" -B "$build" -G Ninja >/dev/null
cmake --build "$build" --target test_model

report="$build/model-report.txt"
log="$build/model-test.log"
status=0
QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8 ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0} \
    MODEL_SECONDS="$seconds" MODEL_ACTIONS="${MODEL_ACTIONS:-1000}" \
    MODEL_SEED="${MODEL_SEED:-1}" MODEL_REPORT="$report" \
    "$build/tests/test_model" >"$log" 2>&1 || status=$?
head -n 1 "$report" 2>/dev/null || true
if ((status != 0)); then
    grep -A 40 '^seed' "$log" >&2 || tail -n 40 "$log" >&2
    echo "the window left the model; see $log" >&2
fi
exit $status
