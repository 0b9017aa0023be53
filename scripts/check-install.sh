#!/bin/sh
# Checks an installed tree: the programs, their desktop entries, the icon, the data files'
# type, the software centres' data, the manual pages and the sample list are there, the
# installed editor starts, shows its window and opens the sample list named to it, and the
# installed command line sender does each of its jobs with no display at all, and a fleet of
# two simulated screens, each with the installed agent beside it, takes a list the installed
# sender publishes through a broker of this check's own on a loopback port.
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
         usr/bin/barscreen-agent usr/share/man/man1/barscreen-agent.1 \
         usr/lib/systemd/system/barscreen-agent@.service \
         usr/lib/systemd/user/barscreen-agent@.service \
         usr/share/doc/barscreen/agent.conf.example \
         usr/share/bash-completion/completions/barscreen-cli \
         usr/share/bash-completion/completions/barscreen-sim \
         usr/share/zsh/vendor-completions/_barscreen-cli \
         usr/share/zsh/vendor-completions/_barscreen-sim \
         usr/bin/barscreen-web usr/share/man/man1/barscreen-web.1 \
         usr/lib/systemd/system/barscreen-web.service \
         usr/share/doc/barscreen/web.conf.example usr/share/doc/barscreen/web-api.md \
         usr/share/barscreen/sample.qsd; do
    [ -e "$STAGE/$f" ] || { echo "missing after install: $f"; exit 1; }
done
# The lines' module, in the library folder the install was configured with.
[ -n "$(find "$STAGE/usr/lib" -path '*/barscreen/barscreen-lines.so')" ] || {
    echo "missing after install: the lines' module barscreen-lines.so"; exit 1; }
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
# A program in the background is started by $NODISPLAY itself, not through the function, so
# that its process id is the program's own and the kill at the end reaches it.
NODISPLAY="env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM XDG_CONFIG_HOME=$HOME_DIR"
nodisplay() { $NODISPLAY "$@"; }
nodisplay "$CLI" show "$SAMPLE" > "$HOME_DIR/show.txt" 2>&1 && grep -q "个节目" "$HOME_DIR/show.txt" || {
    cat "$HOME_DIR/show.txt"; echo "installed barscreen-cli did not show the sample list"; exit 1; }
nodisplay "$CLI" preview "$SAMPLE" -o "$HOME_DIR/sample.png" 2> "$HOME_DIR/cli.txt" &&
    [ "$(head -c 4 "$HOME_DIR/sample.png" | od -An -c | tr -d ' ')" = "211PNG" ] || {
    cat "$HOME_DIR/cli.txt"; echo "installed barscreen-cli drew no picture"; exit 1; }
printf '今日特价\r\n营业时间 8:00-22:00\r\n' > "$HOME_DIR/notices.txt"
nodisplay "$CLI" convert "$HOME_DIR/notices.txt" --colour red 2> "$HOME_DIR/cli.txt" &&
    nodisplay "$CLI" show "$HOME_DIR/notices.qsd" | grep -q "002 左移" || {
    cat "$HOME_DIR/cli.txt"; echo "installed barscreen-cli did not convert a text"; exit 1; }
$NODISPLAY "$STAGE/usr/bin/barscreen-sim" --headless --link "$HOME_DIR/com1" --screens 0,3 > "$HOME_DIR/sim2.txt" 2>&1 &
SIM=$!
for _ in $(seq 50); do [ -e "$HOME_DIR/com1" ] && break; sleep 0.1; done
rc=0
nodisplay timeout 60 "$CLI" send "$SAMPLE" --port "$HOME_DIR/com1" 2> "$HOME_DIR/cli.txt" || rc=$?
# and to both screens on that line, one after the other.
[ $rc -eq 0 ] && { nodisplay timeout 60 "$CLI" send "$SAMPLE" --to "$HOME_DIR/com1@0,$HOME_DIR/com1@3" \
    --json > "$HOME_DIR/targets.txt" 2>> "$HOME_DIR/cli.txt" || rc=$?; }
[ $rc -eq 0 ] && { grep -q '"sent": 2' "$HOME_DIR/targets.txt" || rc=99; }
kill "$SIM" 2>/dev/null; wait "$SIM" 2>/dev/null || true
[ $rc -eq 0 ] || { cat "$HOME_DIR/cli.txt" "$HOME_DIR/sim2.txt"; echo "installed barscreen-cli did not send (status $rc)"; exit 1; }

# The fleet: a broker, two screens on TCP with an agent each (one configured by a file, as its
# systemd unit runs it), and the sender publishing to both and reading their status.
# Ports on 127.0.0.1 from the kernel's table of sockets: one no socket holds, below the
# range the kernel hands out to outgoing connections (a busy machine's connections took the
# port between the look and the listen), and waiting until something listens.
free_port() {
    while :; do
        p=$(shuf -i 20000-32767 -n 1)
        awk -v port=":$(printf '%04X' "$p")" 'substr($2, length($2) - 4) == port { found = 1 }
            END { exit !found }' /proc/net/tcp /proc/net/tcp6 || { echo "$p"; return; }
    done
}
listening() {
    for _ in $(seq 100); do
        grep -q "0100007F:$(printf '%04X' "$1") 00000000:0000 0A" /proc/net/tcp && return 0
        sleep 0.1
    done
    return 1
}
BROKER_PORT=$(free_port)
printf 'listener %s 127.0.0.1\nallow_anonymous true\nuser %s\n' "$BROKER_PORT" "$(id -un)" > "$HOME_DIR/mosquitto.conf"
/usr/sbin/mosquitto -c "$HOME_DIR/mosquitto.conf" > "$HOME_DIR/mosquitto.txt" 2>&1 &
PIDS=$!
trap 'kill $PIDS 2>/dev/null; rm -rf "$HOME_DIR"' EXIT
listening "$BROKER_PORT" || { cat "$HOME_DIR/mosquitto.txt"; echo "mosquitto did not start"; exit 1; }
BROKER="mqtt://127.0.0.1:$BROKER_PORT"
for n in 1 2; do
    port=$(free_port)
    $NODISPLAY "$STAGE/usr/bin/barscreen-sim" --headless --tcp "127.0.0.1:$port" --log "$HOME_DIR/screen$n.log" > "$HOME_DIR/fsim$n.txt" 2>&1 &
    PIDS="$PIDS $!"
    listening "$port" || { cat "$HOME_DIR/fsim$n.txt"; echo "barscreen-sim did not listen"; exit 1; }
    eval "SCREEN$n=tcp://127.0.0.1:$port"
done
printf '# as /etc/barscreen/shop1-window.conf\nbroker = %s\nname = shop1/window\nport = %s\n' "$BROKER" "$SCREEN1" > "$HOME_DIR/shop1-window.conf"
$NODISPLAY XDG_STATE_HOME="$HOME_DIR/state" "$STAGE/usr/bin/barscreen-agent" --config "$HOME_DIR/shop1-window.conf" > "$HOME_DIR/agent1.txt" 2>&1 &
PIDS="$PIDS $!"
$NODISPLAY XDG_STATE_HOME="$HOME_DIR/state" "$STAGE/usr/bin/barscreen-agent" --broker "$BROKER" --name shop2/door --port "$SCREEN2" > "$HOME_DIR/agent2.txt" 2>&1 &
PIDS="$PIDS $!"
for _ in $(seq 100); do
    [ "$(nodisplay "$CLI" status --broker "$BROKER" --json | grep -c '"online": true')" -eq 2 ] && break
    sleep 0.1
done
rc=0
nodisplay timeout 120 "$CLI" publish "$SAMPLE" --broker "$BROKER" --to 'shop1/+,shop2/door' --timeout 60 > "$HOME_DIR/publish.txt" 2>&1 || rc=$?
[ $rc -eq 0 ] && [ "$(grep -c '完成' "$HOME_DIR/publish.txt")" -eq 2 ] &&
    grep -q '"command":"ResetScreen".*"outcome":"applied"' "$HOME_DIR/screen1.log" &&
    grep -q '"command":"ResetScreen".*"outcome":"applied"' "$HOME_DIR/screen2.log" || {
    cat "$HOME_DIR/publish.txt" "$HOME_DIR/agent1.txt" "$HOME_DIR/agent2.txt"
    echo "the installed fleet did not take the list (status $rc)"; exit 1; }
nodisplay "$CLI" status --broker "$BROKER" | grep -q "shop2/door" || {
    echo "installed barscreen-cli status did not list the fleet"; exit 1; }
echo "install check passed"
