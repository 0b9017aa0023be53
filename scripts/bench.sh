#!/bin/sh
# Builds and runs the benchmarks (release build) and writes docs/benchmarks.md.
set -eu
cd "$(dirname "$0")/.."
sh scripts/deps.sh
BUILD=${BUILD_DIR:-build-bench}
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBARSCREEN_TESTS=OFF >/dev/null
cmake --build "$BUILD" --target benchmarks -j "$(nproc)"
# The firmware's target is there when the cross compiler is (scripts/deps.sh installs it).
cmake --build "$BUILD" --target firmware
OUT=docs/benchmarks.md
{
    echo "# Benchmarks"
    echo
    echo "Written by \`scripts/bench.sh\` on $(date -u +%Y-%m-%d), $(nproc) cores, $(uname -m)."
    echo "Each measurement stands beside its own baseline, measured in the same run."
    echo
    echo "| what | measured | baseline | goal | |"
    echo "|---|---|---|---|---|"
    "$BUILD/bench/bench_files"
    QT_QPA_PLATFORM=offscreen "$BUILD/bench/bench_keystroke"
    "$BUILD/bench/bench_startup" "$BUILD/app/barscreen" "$BUILD/bench/bench_label_dialog" \
        "$BUILD/bench/bench_empty_dialog"
    echo
    cat bench/send_all.md
    echo
    QT_QPA_PLATFORM=offscreen "$BUILD/bench/bench_send_all"
    echo
    cat bench/cli_send.md
    echo
    "$BUILD/bench/bench_cli_send" "$BUILD/cli/barscreen-cli"
    echo
    cat bench/cli_targets.md
    echo
    "$BUILD/bench/bench_cli_targets" "$BUILD/cli/barscreen-cli" "$BUILD/sim/barscreen-sim"
    echo
    cat bench/send_all_network.md
    echo
    QT_QPA_PLATFORM=offscreen "$BUILD/bench/bench_send_all" --network
    echo
    cat bench/flood.md
    echo
    echo "| what | measured | baseline | goal | |"
    echo "|---|---|---|---|---|"
    "$BUILD/bench/bench_flood"
    echo
    cat bench/fleet.md
    "$BUILD/bench/bench_fleet"
    echo
    cat bench/schedule_boundary.md
    "$BUILD/bench/bench_schedule_boundary"
    echo
    cat bench/sim_window.md
    echo
    echo "| what | measured | baseline | goal | |"
    echo "|---|---|---|---|---|"
    xvfb-run -a -s "-screen 0 1280x800x24" "$BUILD/bench/bench_sim_window" \
        "$BUILD/sim/barscreen-sim" "$BUILD/cli/barscreen-cli"
    echo
    cat bench/firmware.md
    echo
    sh bench/firmware_size.sh "$BUILD/firmware/barscreen-firmware.elf"
    echo
    cat bench/web.md
    "$BUILD/bench/bench_web"
    echo
    cat bench/notes.md
} > "$OUT.tmp"
mv "$OUT.tmp" "$OUT"
cat "$OUT"
