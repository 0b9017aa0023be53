#!/bin/sh
# The program starts and shows its window whatever its settings file holds.
set -u
BIN=$1
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
fail=0

start() { # start NAME: runs the program against $WORK/NAME as its config folder
    out=$(XDG_CONFIG_HOME="$WORK/$1" BARSCREEN_EXIT_WHEN_SHOWN=1 QT_QPA_PLATFORM=offscreen \
        timeout 30 "$BIN" 2>&1)
    rc=$?
    case "$out" in *"main window shown"*) [ $rc -eq 0 ] && { echo "ok: $1"; return; } ;; esac
    echo "FAILED: $1 (exit $rc)"; echo "$out"; fail=1
}

mkdir -p "$WORK/garbage/Korvo" "$WORK/long/Korvo" "$WORK/folder/Korvo/Wendrell.conf" \
         "$WORK/nul/Korvo" "$WORK/lastfile/Korvo"
head -c 4096 /dev/urandom > "$WORK/garbage/Korvo/Wendrell.conf"
printf 'WorkPath = "%0300d"\nLastFile = "%0300d"\nCommPort = "%025d"\n' 1 2 3 \
    > "$WORK/long/Korvo/Wendrell.conf"
printf 'CommPort = "\\x00\\x00\nWorkPath = \nLastFile size 99999999999 "x"\n' \
    > "$WORK/nul/Korvo/Wendrell.conf"
printf 'LastFile = "/dev/zero"\nWorkPath = "/nonexistent/folder"\n' \
    > "$WORK/lastfile/Korvo/Wendrell.conf"

start missing
start garbage
start long
start folder
start nul
start lastfile
exit $fail
