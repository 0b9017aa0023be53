#!/bin/sh
# Checks an installed tree: the programs, their desktop entries, the icon, the data files'
# type, the software centres' data, the manual pages and the sample list are there, the
# installed editor starts, shows its window and opens the sample list named to it, and the
# installed command line sender does each of its jobs with no display at all.
set -eu
STAGE=$1
for f in usr/bin/barscreen usr/bin/barscreen-sim usr/bin/barscreen-cli \
         usr/share/applications/barscreen.desktop \
         usr/share/applications/barscreen-sim.desktop \
         usr/share/icons/hicolor/scalable/apps/barscreen.svg \
         usr/share/icons/hicolor/48x48/apps/barscreen.png \
         usr/share/mime/packages/barscreen.xml usr/share/metainfo/com.korvo.barscreen.metainfo.xml \
         usr/share/man/man1/barscreen.1 usr/share/man/man1/barscreen-sim.1 \
         usr/share/man/man1/barscreen-cli.1 \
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
# The installed sender, with no display and no platform plugin named: it shows, draws and
# converts the sample list and sends it to the installed simulator over its link.
CLI="$STAGE/usr/bin/barscreen-cli"
nodisplay() { env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM XDG_CONFIG_HOME="$HOME_DIR" "$@"; }
nodisplay "$CLI" show "$SAMPLE" > "$HOME_DIR/show.txt" 2>&1 && grep -q "个节目" "$HOME_DIR/show.txt" || {
    cat "$HOME_DIR/show.txt"; echo "installed barscreen-cli did not show the sample list"; exit 1; }
nodisplay "$CLI" preview "$SAMPLE" -o "$HOME_DIR/sample.png" 2> "$HOME_DIR/cli.txt" &&
    [ "$(head -c 4 "$HOME_DIR/sample.png" | od -An -c | tr -d ' ')" = "211PNG" ] || {
    cat "$HOME_DIR/cli.txt"; echo "installed barscreen-cli drew no picture"; exit 1; }
printf '今日特价\r\n营业时间 8:00-22:00\r\n' > "$HOME_DIR/notices.txt"
nodisplay "$CLI" convert "$HOME_DIR/notices.txt" --colour red 2> "$HOME_DIR/cli.txt" &&
    nodisplay "$CLI" show "$HOME_DIR/notices.qsd" | grep -q "002 左移" || {
    cat "$HOME_DIR/cli.txt"; echo "installed barscreen-cli did not convert a text"; exit 1; }
nodisplay "$STAGE/usr/bin/barscreen-sim" --headless --link "$HOME_DIR/com1" > "$HOME_DIR/sim2.txt" 2>&1 &
SIM=$!
for _ in $(seq 50); do [ -e "$HOME_DIR/com1" ] && break; sleep 0.1; done
rc=0
nodisplay timeout 60 "$CLI" send "$SAMPLE" --port "$HOME_DIR/com1" 2> "$HOME_DIR/cli.txt" || rc=$?
kill "$SIM" 2>/dev/null; wait "$SIM" 2>/dev/null || true
[ $rc -eq 0 ] || { cat "$HOME_DIR/cli.txt" "$HOME_DIR/sim2.txt"; echo "installed barscreen-cli did not send (status $rc)"; exit 1; }
echo "install check passed"
