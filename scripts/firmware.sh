#!/bin/sh
# Builds the screen's firmware and starts it in QEMU's netduinoplus2 (an STM32F405) with its
# line, USART1, on a pseudo-terminal; with --link PATH a symbolic link to that at PATH, as
# barscreen-sim --link makes one (an old link is replaced, any other file is left alone and
# the script stops; the link goes when QEMU ends); with --screen N (0-63) the screen answers
# to number N, set on its service line (USART2) at start and kept in its store. Send to it as
# to the simulator:
#   scripts/firmware.sh --link /tmp/barscreen-com1 &
#   BARSCREEN_COM1=/tmp/barscreen-com1 barscreen-cli reset
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build="${BUILD_DIR:-$top/build}"
link=""
screen=""
usage() {
    echo "usage: scripts/firmware.sh [--link PATH] [--screen N]"
}
while [ $# -gt 0 ]; do
    case "$1" in
    --link)
        [ $# -ge 2 ] || { usage >&2; exit 2; }
        link=$2
        shift 2
        ;;
    --screen)
        [ $# -ge 2 ] || { usage >&2; exit 2; }
        screen=$2
        shift 2
        ;;
    -h | --help) usage; exit 0 ;;
    *) usage >&2; exit 2 ;;
    esac
done
case "$screen" in
"" | [0-9] | [1-5][0-9] | 6[0-3]) ;;
*) echo "firmware.sh: --screen takes a number from 0 to 63" >&2; exit 2 ;;
esac
if [ -n "$link" ] && [ -e "$link" ] && [ ! -L "$link" ]; then
    echo "firmware.sh: $link is not a link; left as it is" >&2
    exit 1
fi

# The project's build makes the glyphs' table on the host and the image beside it.
[ -f "$build/CMakeCache.txt" ] || cmake -S "$top" -B "$build" -G Ninja >/dev/null
cmake --build "$build" --target firmware

said=$(mktemp)
pty=""
qemu=""
finish() {
    [ -n "$qemu" ] && kill "$qemu" 2>/dev/null || true
    # Only the link this run made, still pointing where it made it.
    if [ -n "$link" ] && [ -n "$pty" ] && [ "$(readlink "$link" 2>/dev/null)" = "$pty" ]; then
        rm -f "$link"
    fi
    rm -f "$said"
}
trap finish EXIT
trap 'exit 130' INT TERM HUP

qemu-system-arm -M netduinoplus2 -nographic -monitor none -serial pty -serial pty \
    -kernel "$build/firmware/barscreen-firmware.elf" >"$said" 2>&1 &
qemu=$!
service=""
for _ in $(seq 50); do
    # The line (USART1) first, then the service line (USART2).
    ptys=$(sed -n 's|.*char device redirected to \(/dev/pts/[0-9]*\).*|\1|p' "$said")
    pty=$(echo "$ptys" | sed -n 1p)
    service=$(echo "$ptys" | sed -n 2p)
    [ -n "$service" ] && break
    kill -0 "$qemu" 2>/dev/null || break
    sleep 0.1
done
if [ -z "$service" ]; then
    cat "$said" >&2
    echo "firmware.sh: QEMU did not start" >&2
    exit 1
fi
# Held open for as long as QEMU runs: when nobody holds its pseudo-terminal, QEMU looks for a
# reader only once a second, and the first frames of a sender that has just opened it are lost.
exec 3<>"$pty"
if [ -n "$screen" ]; then
    stty -F "$service" raw -echo
    exec 4<>"$service"
    answer=""
    # The firmware reads its service line once it runs: asked again until it answers.
    for _ in $(seq 20); do
        printf "N\\$(printf %03o "$screen")" >&4
        answer=$(timeout 0.5 dd bs=1 count=2 <&4 2>/dev/null | od -An -tu1 | tr -s ' ')
        [ -n "$answer" ] && break
    done
    if [ "$answer" != " 78 $screen" ]; then
        echo "firmware.sh: the firmware did not take screen number $screen" >&2
        exit 1
    fi
    exec 4>&-
fi
if [ -n "$link" ]; then
    ln -sfn "$pty" "$link"
fi
echo "barscreen-firmware: screen ${screen:-0} on $pty${link:+ ($link)} at 9600 baud"
wait "$qemu"
