#!/bin/sh
# The agent's units as systemd reads them: the system's unit's sandbox scores 2.0 or below
# offline (the lower, the less an agent broken into could reach), and both are units systemd
# takes without a word, with ExecStart pointing at the agent as built (the manual page they
# name is not installed here: that check is left out).
set -u
SYSTEM_UNIT=$1
USER_UNIT=$2
AGENT=$3
if ! command -v systemd-analyze >/dev/null 2>&1; then
    echo "SKIPPED: systemd-analyze is missing (Debian's systemd package; scripts/deps.sh installs it)"
    exit 77
fi
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
fail=0

if ! systemd-analyze security --offline=yes --threshold=20 "$SYSTEM_UNIT" > "$WORK/score" 2>&1; then
    echo "FAILED: the system's unit's exposure is above 2.0:"; cat "$WORK/score"; fail=1
fi
grep 'Overall exposure' "$WORK/score"

# The installed units name the installed program; these copies name the one built here. A
# key systemd does not know is only warned of: any word from verify is a failure.
for unit in "$SYSTEM_UNIT" "$USER_UNIT"; do
    copy="$WORK/barscreen-agent@.service"
    sed "s|^ExecStart=[^ ]*|ExecStart=$AGENT|" "$unit" > "$copy"
    if ! systemd-analyze verify --man=no "$copy" > "$WORK/verify" 2>&1 || [ -s "$WORK/verify" ]; then
        echo "FAILED: systemd-analyze verify $unit:"; cat "$WORK/verify"; fail=1
    fi
done
exit $fail
