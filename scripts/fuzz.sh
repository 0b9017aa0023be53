#!/usr/bin/env bash
# Builds the libFuzzer targets with clang, AddressSanitizer and UndefinedBehaviorSanitizer
# in a build directory of their own, and runs each target for its share of a bounded time.
# Exits non-zero when a target finds a crash (the input is kept under <build>/fuzz-artifacts;
# tests/fuzz/regressions/<target>/ says how it becomes a test).
#
#   scripts/fuzz.sh [total seconds, default 60]
#
# FUZZ_BUILD_DIR chooses the build directory (default build-fuzz), CXX the compiler
# (default clang++-14).
set -euo pipefail

total=${1:-60}
if ! [[ $total =~ ^[0-9]+$ ]] || ((total < 1)); then
    echo "usage: $0 [total seconds]" >&2
    exit 2
fi

root=$(cd "$(dirname "$0")/.." && pwd)
sh "$root/scripts/deps.sh" clang-14 libclang-rt-14-dev
build=${FUZZ_BUILD_DIR:-$root/build-fuzz}
targets=(fuzz_qsd_reader fuzz_text_convert fuzz_settings fuzz_frame_decoder fuzz_screen_engine)
corpora=(qsd text settings frame screen)

CXX=${CXX:-clang++-14} cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DBARSCREEN_FUZZ=ON -DBARSCREEN_SANITIZE=ON >/dev/null
cmake --build "$build" --target "${targets[@]}"

each=$((total / ${#targets[@]}))
((each >= 1)) || each=1
mkdir -p "$build/fuzz-artifacts"
status=0
for i in "${!targets[@]}"; do
    target=${targets[i]}
    # New inputs go to the first directory; the committed seeds and regressions stay as they are.
    work="$build/fuzz-corpus/${corpora[i]}"
    mkdir -p "$work"
    echo "== $target: ${each}s"
    if ! "$build/tests/fuzz/$target" -max_total_time="$each" -timeout=10 -print_final_stats=1 \
        -artifact_prefix="$build/fuzz-artifacts/$target-" \
        "$work" "$root/tests/fuzz/corpus/${corpora[i]}" "$root/tests/fuzz/regressions/$target"; then
        echo "== $target failed; see $build/fuzz-artifacts" >&2
        status=1
    fi
done
exit $status
