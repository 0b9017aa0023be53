#!/bin/sh
# Builds the editor and the simulated bar screen and starts both: the screen in a window on
# a pseudo-terminal, the editor with COM1 sent to it for this run (the user's own port
# settings stay as they are). On a first run (no last file in the settings yet) the editor
# opens the sample list, so that 全部发送 plays at once. Installs what is missing first.
set -eu
cd "$(dirname "$0")/.."
sh scripts/deps.sh
BUILD=${BUILD_DIR:-build}
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBARSCREEN_TESTS=OFF
cmake --build "$BUILD" -j "$(nproc)"

LINK_DIR=$(mktemp -d)
LINK="$LINK_DIR/barscreen-com1"
"$BUILD/sim/barscreen-sim" --link "$LINK" &
SIM=$!
trap 'kill $SIM 2>/dev/null; rm -rf "$LINK_DIR"' EXIT INT TERM
# Wait for the screen's line to appear (bounded).
i=0
while [ ! -e "$LINK" ] && [ $i -lt 100 ]; do sleep 0.1; i=$((i + 1)); done
[ -e "$LINK" ] || { echo "the simulated screen did not start"; exit 1; }
case "${XDG_CONFIG_HOME:-}" in
/*) SETTINGS="$XDG_CONFIG_HOME/Korvo/Wendrell.conf" ;;
*) SETTINGS="$HOME/.config/Korvo/Wendrell.conf" ;;
esac
if grep -q '^LastFile' "$SETTINGS" 2>/dev/null; then
    BARSCREEN_COM1="$LINK" "$BUILD/app/barscreen"
else
    BARSCREEN_COM1="$LINK" "$BUILD/app/barscreen" "$BUILD/share/barscreen/sample.qsd"
fi
