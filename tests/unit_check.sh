#!/bin/sh
# A program's systemd units as systemd reads them: the first (the system's unit) scores 2.0 or
# below offline (the lower, the less a program broken into could reach), and each is a unit
# systemd takes without a word, with ExecStart pointing at the program as built (the manual
# page they name is not installed here: that check is left out).
# unit_check.sh PROGRAM SYSTEM_UNIT [OTHER_UNIT...]
set -u
PROGRAM=$1
SYSTEM_UNIT=$2
shift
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

# The installed units name the installed program; these copies, under the units' own names,
# name the one built here. A key systemd does not know is only warned of: any word from
# verify is a failure.
for unit in "$@"; do
    copy="$WORK/$(basename "$unit")"
    sed "s|^ExecStart=[^ ]*|ExecStart=$PROGRAM|" "$unit" > "$copy"
    if ! systemd-analyze verify --man=no "$copy" > "$WORK/verify" 2>&1 || [ -s "$WORK/verify" ]; then
        echo "FAILED: systemd-analyze verify $unit:"; cat "$WORK/verify"; fail=1
    fi
done
exit $fail
