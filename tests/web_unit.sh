#!/bin/sh
# The console's system unit as systemd reads it: its sandbox scores 2.0 or below offline, as
# the agent's does, and systemd takes it without a word with ExecStart at the program as built.
set -u
UNIT=$1
WEB=$2
if ! command -v systemd-analyze >/dev/null 2>&1; then
    echo "SKIPPED: systemd-analyze is missing (Debian's systemd package; scripts/deps.sh installs it)"
    exit 77
fi
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
fail=0
if ! systemd-analyze security --offline=yes --threshold=20 "$UNIT" > "$WORK/score" 2>&1; then
    echo "FAILED: the unit's exposure is above 2.0:"; cat "$WORK/score"; fail=1
fi
grep 'Overall exposure' "$WORK/score"
sed "s|^ExecStart=[^ ]*|ExecStart=$WEB|" "$UNIT" > "$WORK/barscreen-web.service"
if ! systemd-analyze verify --man=no "$WORK/barscreen-web.service" > "$WORK/verify" 2>&1 ||
    [ -s "$WORK/verify" ]; then
    echo "FAILED: systemd-analyze verify $UNIT:"; cat "$WORK/verify"; fail=1
fi
exit $fail
