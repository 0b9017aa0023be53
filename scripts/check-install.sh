#!/bin/sh
# Checks an installed tree: the programs, their desktop entries, the icon, the data files'
# type, the software centres' data, the manual pages and the sample list are there, and the
# installed editor starts, shows its window and opens the sample list named to it.
set -eu
STAGE=$1
for f in usr/bin/barscreen usr/bin/barscreen-sim usr/share/applications/barscreen.desktop \
         usr/share/applications/barscreen-sim.desktop \
         usr/share/icons/hicolor/scalable/apps/barscreen.svg \
         usr/share/icons/hicolor/48x48/apps/barscreen.png \
         usr/share/mime/packages/barscreen.xml usr/share/metainfo/com.korvo.barscreen.metainfo.xml \
         usr/share/man/man1/barscreen.1 usr/share/man/man1/barscreen-sim.1 \
         usr/share/barscreen/sample.qsd; do
    [ -e "$STAGE/$f" ] || { echo "missing after install: $f"; exit 1; }
done
HOME_DIR=$(mktemp -d)
trap 'rm -rf "$HOME_DIR"' EXIT
SAMPLE="$STAGE/usr/share/barscreen/sample.qsd"
XDG_CONFIG_HOME="$HOME_DIR" BARSCREEN_EXIT_WHEN_SHOWN=1 QT_QPA_PLATFORM=offscreen \
    timeout 30 "$STAGE/usr/bin/barscreen" "$SAMPLE" > "$HOME_DIR/out.txt" 2>&1 || {
    cat "$HOME_DIR/out.txt"; echo "installed barscreen did not start"; exit 1; }
grep -q "main window shown" "$HOME_DIR/out.txt" || {
    cat "$HOME_DIR/out.txt"; echo "installed barscreen showed no window"; exit 1; }
grep -qF "LastFile = \"$SAMPLE\"" "$HOME_DIR/Korvo/Wendrell.conf" || {
    echo "installed barscreen did not open the sample list"; exit 1; }
# The installed simulator answers on its own pseudo-terminal without a display.
rc=0
timeout 5 "$STAGE/usr/bin/barscreen-sim" --headless > "$HOME_DIR/sim.txt" 2>&1 || rc=$?
[ $rc -eq 124 ] && grep -q "/dev/pts/" "$HOME_DIR/sim.txt" || {
    cat "$HOME_DIR/sim.txt"; echo "installed barscreen-sim did not start"; exit 1; }
echo "install check passed"
