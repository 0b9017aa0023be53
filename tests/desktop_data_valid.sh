#!/bin/sh
# The desktop entries, the software centres' data and the manual pages pass their validators
# without a word, and each manual page names every option its program's --help lists, and
# describes only those.
set -u
SRC=$1
BUILD=$2
fail=0
quiet() { # quiet WHAT COMMAND...: the command succeeds and prints nothing
    what=$1; shift
    if out=$("$@" 2>&1) && [ -z "$out" ]; then echo "ok: $what"; else
        echo "FAILED: $what"; echo "$out"; fail=1; fi
}
for entry in res/barscreen.desktop sim/barscreen-sim.desktop; do
    quiet "$entry" desktop-file-validate "$SRC/$entry"
done
if out=$(appstreamcli validate --no-net "$BUILD/res/com.korvo.barscreen.metainfo.xml" 2>&1); then
    echo "ok: metainfo"; else echo "FAILED: metainfo"; echo "$out"; fail=1; fi
# page=program pairs
for pair in "barscreen=$3" "barscreen-sim=$4" "barscreen-cli=$5" "barscreen-agent=$6" \
            "barscreen-web=$7"; do
    page=${pair%%=*}
    man="$BUILD/docs/man/$page.1"
    quiet "$page.1" env LC_ALL=C.UTF-8 groff -k -man -Tutf8 -ww -z "$man"
    # Each option of the help, as the page spells it in roff (\- for -), without a display.
    help=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "${pair#*=}" --help 2>/dev/null)
    [ -n "$help" ] || { echo "FAILED: ${pair#*=} --help says nothing without a display"; fail=1; }
    for option in $(printf '%s\n' "$help" | grep -o -- '--[a-z-]*' | sort -u); do
        grep -qF -- "$(printf '%s' "$option" | sed 's/-/\\-/g')" "$man" ||
            { echo "FAILED: $page.1 does not name $option"; fail=1; }
    done
    # ... and the page describes no option that the help does not list: those its items
    # (the line after each .TP) name.
    for option in $(awk '/^\.TQ?$/ || /^\.TP/ { getline; print }' "$man" |
                    grep -o -- '\\-\\-[a-z-]*' | sed 's/\\-/-/g' | sort -u); do
        printf '%s\n' "$help" | grep -qF -- "$option" ||
            { echo "FAILED: $page.1 describes $option, which its program does not take"; fail=1; }
    done
done
exit $fail
