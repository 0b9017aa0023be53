#!/bin/sh
# The agent's system unit as systemd reads it: its sandbox scores 2.0 or below offline (the
# lower, the less an agent broken into could reach), and it is a unit systemd would start,
# with its ExecStart pointing at the agent as built (the manual page it names is not installed
# here: that check is left out).
set -u
UNIT=$1
AGENT=$2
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

# The installed unit names the installed program; this copy names the one built here.
sed "s|^ExecStart=[^ ]*|ExecStart=$AGENT|" "$UNIT" > "$WORK/barscreen-agent@.service"
if ! systemd-analyze verify --man=no "$WORK/barscreen-agent@.service" > "$WORK/verify" 2>&1; then
    echo "FAILED: systemd-analyze verify:"; cat "$WORK/verify"; fail=1
fi
exit $fail
