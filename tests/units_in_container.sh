#!/bin/sh
# Run by units_under_systemd.sh as the one job of a container that booted systemd: the shipped
# agent and console units, as installed, beside a broker and a simulated screen of this
# container's own network. Says "all passed" last when every check held; the container ends
# with it either way.
set -u
OUT=/check/out
BROKER=mqtt://127.0.0.1
AGENT=barscreen-agent@shop1-window
failed=0
say() { echo "$*"; }
fail() { echo "FAILED: $*"; failed=1; }
# wait_for SECONDS COMMAND...: until the command succeeds, a tenth of a second at a time.
wait_for() {
    tries=$(($1 * 10)); shift
    while [ "$tries" -gt 0 ]; do
        "$@" > /dev/null 2>&1 && return 0
        tries=$((tries - 1)); sleep 0.1
    done
    return 1
}
prop() { systemctl show -P "$2" "$1"; }
online() { barscreen-cli status --broker "$BROKER" --json | grep -q '"online": true'; }
offline() { barscreen-cli status --broker "$BROKER" --json | grep -q '"online": false'; }
answers() { [ "$(curl -s -o /dev/null -w '%{http_code}' http://127.0.0.1:8080/api/screens)" = 401 ]; }
resets() { grep -c '"command":"ResetScreen".*"outcome":"applied"' "$OUT/screen.log"; }
restarted() { [ "$(prop "$1" MainPID)" != "$2" ] && [ "$(prop "$1" ActiveState)" = active ]; }
finish() {
    journalctl --no-pager -o short-monotonic > "$OUT/journal.txt" 2>&1
    [ "$failed" -eq 0 ] && say "all passed"
    exit "$failed"
}

# The broker and the screen, as the site runs them beside the units.
printf 'listener 1883 127.0.0.1\nallow_anonymous true\nuser root\n' > /run/mosquitto.conf
mosquitto -c /run/mosquitto.conf > "$OUT/mosquitto.txt" 2>&1 &
QT_QPA_PLATFORM=offscreen barscreen-sim --headless --tcp 127.0.0.1:4001 --log "$OUT/screen.log" \
    > "$OUT/sim.txt" 2>&1 &
wait_for 10 sh -c 'ss -ltn | grep -q "127.0.0.1:1883 .*" && ss -ltn | grep -q "127.0.0.1:4001 "' ||
    { fail "the broker or the simulated screen did not listen"; finish; }

# The configurations as the manual pages make them: a folder of barscreen's own, files 0600.
install -d -m 0750 -o barscreen -g barscreen /etc/barscreen
printf 'broker = %s\nname = shop1/window\nport = tcp://127.0.0.1:4001\n' "$BROKER" \
    > /etc/barscreen/shop1-window.conf
printf 'broker = %s\nlisten = 127.0.0.1:8080\nusers = /etc/barscreen/web.users\nlists = /var/lib/barscreen/lists\n' \
    "$BROKER" > /etc/barscreen/web.conf
echo 'a long enough password' | barscreen-web --add-user olga --role operator \
    --users /etc/barscreen/web.users > "$OUT/add-user.txt" 2>&1 || fail "barscreen-web --add-user"
chown barscreen:barscreen /etc/barscreen/*
chmod 0600 /etc/barscreen/*

# Up: a notify unit's start returns once the agent said READY=1.
if ! systemctl start "$AGENT"; then
    fail "$AGENT did not start"; systemctl status --no-pager "$AGENT"; finish
fi
say "$AGENT: $(prop "$AGENT" ActiveState), main process $(prop "$AGENT" MainPID)"
wait_for 20 online || fail "the agent's screen is not online on the broker"
if barscreen-cli publish /usr/share/barscreen/sample.qsd --broker "$BROKER" --to shop1/window \
    --timeout 60 > "$OUT/publish.txt" 2>&1 && grep -q '完成' "$OUT/publish.txt" && [ "$(resets)" -eq 1 ]; then
    say "the list sent through the agent: $(cat "$OUT/publish.txt")"
else
    fail "the list did not reach the screen"; cat "$OUT/publish.txt"
fi
[ -n "$(find /var/lib/barscreen -maxdepth 1 -type f -user barscreen)" ] ||
    fail "the agent kept no state in /var/lib/barscreen"
# The sandbox is in force, not dropped by this systemd: no privileges to gain, no capability,
# a system call filter.
status=/proc/$(prop "$AGENT" MainPID)/status
grep -q '^NoNewPrivs:[[:space:]]*1' "$status" && grep -q '^Seccomp:[[:space:]]*2' "$status" &&
    grep -q '^CapBnd:[[:space:]]*0000000000000000' "$status" || {
    fail "the agent runs without its sandbox"; grep -E '^(NoNewPrivs|Seccomp|CapBnd)' "$status"; }

# A serial device, as the kernel gives one (root's, group dialout, 0660), here the
# pseudo-terminal of a second simulated screen (a kind of device the policy always allows):
# the agent reaches it through the group its unit gives it, with its device policy closed.
QT_QPA_PLATFORM=offscreen barscreen-sim --headless --link /run/screen2 --log "$OUT/screen2.log" \
    > "$OUT/sim2.txt" 2>&1 &
wait_for 10 test -e /run/screen2 || fail "the second simulated screen has no line"
chgrp dialout "$(readlink -f /run/screen2)"
chmod 0660 "$(readlink -f /run/screen2)"
printf 'broker = %s\nname = shop2/door\nport = /run/screen2\n' "$BROKER" > /etc/barscreen/shop2-door.conf
chown barscreen:barscreen /etc/barscreen/shop2-door.conf
chmod 0600 /etc/barscreen/shop2-door.conf
DOOR=barscreen-agent@shop2-door
systemctl start "$DOOR" || fail "$DOOR did not start"
barscreen-cli publish /usr/share/barscreen/sample.qsd --broker "$BROKER" --to shop2/door \
    --timeout 60 > "$OUT/publish2.txt" 2>&1 &&
    grep -q '"command":"ResetScreen".*"outcome":"applied"' "$OUT/screen2.log" &&
    say "a serial device of the group dialout: $(cat "$OUT/publish2.txt")" ||
    { fail "the agent did not send the list through a serial device"; cat "$OUT/publish2.txt"; }
systemctl stop "$DOOR"

systemctl start barscreen-web || fail "barscreen-web did not start"
wait_for 20 answers || fail "barscreen-web does not answer on 127.0.0.1:8080"
curl -s -c /run/jar -H 'Content-Type: application/json' -d '{"user": "olga", "password": "a long enough password"}' \
    http://127.0.0.1:8080/api/session > /dev/null &&
    curl -s -b /run/jar http://127.0.0.1:8080/api/screens | grep -q '"shop1/window"' ||
    fail "the console does not show the agent's screen"
say "barscreen-web: $(prop barscreen-web ActiveState), main process $(prop barscreen-web MainPID)"

# Killed, both are started again (after RestartSec) and the agent sends nothing more: the list
# it holds was kept in its state folder.
agent_pid=$(prop "$AGENT" MainPID)
web_pid=$(prop barscreen-web MainPID)
kill -9 "$agent_pid" "$web_pid"
wait_for 60 restarted "$AGENT" "$agent_pid" || fail "the killed agent was not started again"
wait_for 60 restarted barscreen-web "$web_pid" || fail "the killed console was not started again"
wait_for 20 answers || fail "the console started again does not answer"
wait_for 20 online || fail "the agent started again is not online"
sleep 2
[ "$(resets)" -eq 1 ] || fail "the agent started again sent the list once more"
say "after kill -9: $AGENT restarted $(prop "$AGENT" NRestarts) time(s), barscreen-web $(prop barscreen-web NRestarts)"

# The watchdog: with a short period (a drop-in of this check's) the agent's feeding reaches
# systemd through the sandbox and keeps it running; stopped, it is started again.
mkdir -p "/run/systemd/system/$AGENT.service.d"
printf '[Service]\nWatchdogSec=2s\nTimeoutAbortSec=2s\nRestartSec=1s\n' \
    > "/run/systemd/system/$AGENT.service.d/watchdog.conf"
systemctl daemon-reload
systemctl restart "$AGENT" || fail "$AGENT did not start with a short watchdog"
fed_pid=$(prop "$AGENT" MainPID)
fed_restarts=$(prop "$AGENT" NRestarts)
sleep 6
[ "$(prop "$AGENT" MainPID)" = "$fed_pid" ] && [ "$(prop "$AGENT" NRestarts)" = "$fed_restarts" ] ||
    fail "the agent was ended by the watchdog while its loop turned"
kill -STOP "$fed_pid"
wait_for 30 restarted "$AGENT" "$fed_pid" || fail "the hung agent was not started again"
journalctl --no-pager -u "$AGENT" | grep -q 'Watchdog timeout' || fail "systemd saw no watchdog timeout"
say "watchdog: fed for 6 s at WatchdogSec=2s, hung and started again"

# Stopped, the agent says its screen is offline.
systemctl stop "$AGENT"
wait_for 10 offline || fail "the stopped agent's screen is not offline"
finish
