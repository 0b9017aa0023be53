#!/bin/sh
# A data file opens in the editor from the desktop as from the command line: the MIME type
# installed from res/ names .qsd files (by their name and by their first bytes), the
# desktop entry opens them, and `barscreen FILE` opens that file. Everything goes to a
# private data and configuration folder; run under Xvfb (xvfb-run), the editor on its display.
set -u
SRC=$1
BIN_DIR=$2
SAMPLE=$3
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
export HOME="$WORK/home" XDG_DATA_HOME="$WORK/data" XDG_CONFIG_HOME="$WORK/config"
export XDG_CURRENT_DESKTOP=GNOME GIO_USE_VFS=local BARSCREEN_EXIT_WHEN_SHOWN=1
export PATH="$BIN_DIR:$PATH"
unset QT_QPA_PLATFORM
mkdir -p "$HOME" "$XDG_DATA_HOME/mime/packages" "$XDG_DATA_HOME/applications" "$XDG_CONFIG_HOME"
fail=0
check() { # check WHAT GOT WANTED
    if [ "$2" = "$3" ]; then echo "ok: $1"; else echo "FAILED: $1: got '$2', wanted '$3'"; fail=1; fi
}
# The settings value the editor wrote when it closed (bounded wait: it ends by itself).
last_file() {
    conf="$XDG_CONFIG_HOME/Korvo/Wendrell.conf"
    i=0
    while [ $i -lt 300 ] && ! grep -q '^LastFile' "$conf" 2>/dev/null; do sleep 0.1; i=$((i + 1)); done
    sed -n 's/^LastFile = "\(.*\)" size 256$/\1/p' "$conf" 2>/dev/null
}

cp "$SRC/res/barscreen-mime.xml" "$XDG_DATA_HOME/mime/packages/barscreen.xml"
update-mime-database "$XDG_DATA_HOME/mime" || fail=1
cp "$SRC/res/barscreen.desktop" "$XDG_DATA_HOME/applications/"
update-desktop-database "$XDG_DATA_HOME/applications" || fail=1
xdg-mime default barscreen.desktop application/x-barscreen-qsd

mkdir -p "$WORK/lists"
cp "$SAMPLE" "$WORK/lists/news.qsd"
cp "$SAMPLE" "$WORK/lists/SHOP.QSD"
cp "$SAMPLE" "$WORK/lists/no-extension"
for f in news.qsd SHOP.QSD no-extension; do
    check "type of $f" "$(xdg-mime query filetype "$WORK/lists/$f")" application/x-barscreen-qsd
done
check "program of the type" "$(xdg-mime query default application/x-barscreen-qsd)" \
    barscreen.desktop

# Opened as a file manager opens it: the editor starts with that list and, closing, keeps it
# as its last file.
xdg-open "$WORK/lists/news.qsd"
check "xdg-open of a list" "$(last_file)" "$WORK/lists/news.qsd"

# From the command line, relative to the current folder.
rm -rf "$XDG_CONFIG_HOME/Korvo"
(cd "$WORK/lists" && timeout 60 barscreen SHOP.QSD > /dev/null 2>&1)
check "barscreen FILE" "$(last_file)" "$WORK/lists/SHOP.QSD"
check "barscreen --version" "$(barscreen --version 2>/dev/null)" "barscreen $(sed -n \
    's/^project(barscreen VERSION \([0-9.]*\).*/\1/p' "$SRC/CMakeLists.txt")"
timeout 60 barscreen a.qsd b.qsd > /dev/null 2>&1
check "barscreen with two files" $? 1
exit $fail
