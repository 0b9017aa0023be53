#!/bin/sh
# Checks an installed tree: the programs, their desktop entries and the icon are there, and
# the installed editor starts and shows its window.
set -eu
STAGE=$1
for f in usr/bin/barscreen usr/bin/barscreen-sim usr/share/applications/barscreen.desktop \
         usr/share/applications/barscreen-sim.desktop \
         usr/share/icons/hicolor/scalable/apps/barscreen.svg \
         usr/share/icons/hicolor/48x48/apps/barscreen.png; do
    [ -e "$STAGE/$f" ] || { echo "missing after install: $f"; exit 1; }
done
HOME_DIR=$(mktemp -d)
trap 'rm -rf "$HOME_DIR"' EXIT
XDG_CONFIG_HOME="$HOME_DIR" BARSCREEN_EXIT_WHEN_SHOWN=1 QT_QPA_PLATFORM=offscreen \
    timeout 30 "$STAGE/usr/bin/barscreen" > "$HOME_DIR/out.txt" 2>&1 || {
    cat "$HOME_DIR/out.txt"; echo "installed barscreen did not start"; exit 1; }
grep -q "main window shown" "$HOME_DIR/out.txt" || {
    cat "$HOME_DIR/out.txt"; echo "installed barscreen showed no window"; exit 1; }
# The installed simulator answers on its own pseudo-terminal without a display.
rc=0
timeout 5 "$STAGE/usr/bin/barscreen-sim" --headless > "$HOME_DIR/sim.txt" 2>&1 || rc=$?
[ $rc -eq 124 ] && grep -q "/dev/pts/" "$HOME_DIR/sim.txt" || {
    cat "$HOME_DIR/sim.txt"; echo "installed barscreen-sim did not start"; exit 1; }
echo "install check passed"
