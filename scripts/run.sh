#!/bin/sh
# Builds the editor and the simulated bar screen and starts both: the screen in a window on
# a pseudo-terminal, the editor with COM1 sent to it for this run (the user's own port
# settings stay as they are). On a first run (no last file in the settings yet) the editor
# opens the sample list, so that 全部发送 plays at once. Installs what is missing first.
#
#   ./scripts/run.sh            COM1 is the screen's pseudo-terminal
#   ./scripts/run.sh --tcp      COM1 is tcp://127.0.0.1:PORT, where the screen listens itself
#   ./scripts/run.sh --ser2net  COM1 is rfc2217://127.0.0.1:PORT: ser2net in front of the screen
#
# PORT is 4001 unless BARSCREEN_TCP_PORT says otherwise.
set -eu
cd "$(dirname "$0")/.."
ROUTE=${1:-}
case "$ROUTE" in
"" | --tcp | --ser2net) ;;
*) echo "usage: $0 [--tcp | --ser2net]" >&2; exit 2 ;;
esac
PORT=${BARSCREEN_TCP_PORT:-4001}
sh scripts/deps.sh
BUILD=${BUILD_DIR:-build}
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBARSCREEN_TESTS=OFF
cmake --build "$BUILD" -j "$(nproc)"

LINK_DIR=$(mktemp -d)
LINK="$LINK_DIR/barscreen-com1"
SERVER=""
if [ "$ROUTE" = --tcp ]; then
    "$BUILD/sim/barscreen-sim" --link "$LINK" --tcp "127.0.0.1:$PORT" &
else
    "$BUILD/sim/barscreen-sim" --link "$LINK" &
fi
SIM=$!
trap 'kill $SIM $SERVER 2>/dev/null; rm -rf "$LINK_DIR"' EXIT INT TERM
# Wait for the screen's line to appear (bounded).
i=0
while [ ! -e "$LINK" ] && [ $i -lt 100 ]; do sleep 0.1; i=$((i + 1)); done
[ -e "$LINK" ] || { echo "the simulated screen did not start"; exit 1; }

COM1="$LINK"
case "$ROUTE" in
--tcp) COM1="tcp://127.0.0.1:$PORT" ;;
--ser2net)
    # A device server of our own in the foreground, as on a Raspberry Pi beside a screen.
    cat >"$LINK_DIR/ser2net.yaml" <<YAML
%YAML 1.1
---
connection: &screen
    accepter: telnet(rfc2217),tcp,127.0.0.1,$PORT
    options:
      kickolduser: true
    connector: serialdev,$LINK,9600n81,local
YAML
    SER2NET=$(command -v ser2net || echo /usr/sbin/ser2net)
    "$SER2NET" -d -u -c "$LINK_DIR/ser2net.yaml" -P "$LINK_DIR/ser2net.pid" \
        >"$LINK_DIR/ser2net.log" 2>&1 &
    SERVER=$!
    COM1="rfc2217://127.0.0.1:$PORT"
    ;;
esac
echo "COM1 is $COM1"

case "${XDG_CONFIG_HOME:-}" in
/*) SETTINGS="$XDG_CONFIG_HOME/Korvo/Wendrell.conf" ;;
*) SETTINGS="$HOME/.config/Korvo/Wendrell.conf" ;;
esac
if grep -q '^LastFile' "$SETTINGS" 2>/dev/null; then
    BARSCREEN_COM1="$COM1" "$BUILD/app/barscreen"
else
    BARSCREEN_COM1="$COM1" "$BUILD/app/barscreen" "$BUILD/share/barscreen/sample.qsd"
fi
