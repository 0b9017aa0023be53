#!/bin/sh
# A slip in the sample's text form stops the build with the line it is on, rather than
# giving the list a program other than the one written.
set -u
TOOL=$1
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
fail=0
while IFS= read -r line; do
    printf '# comment\n屏号 1\n%s\n' "$line" > "$WORK/sample.txt"
    rm -f "$WORK/sample.qsd"
    if "$TOOL" "$WORK/sample.txt" "$WORK/sample.qsd" 2> "$WORK/err"; then
        echo "FAILED: taken: $line"; fail=1
    elif ! grep -q "sample line 3:" "$WORK/err"; then
        echo "FAILED: no line number for: $line"; cat "$WORK/err"; fail=1
    elif [ -e "$WORK/sample.qsd" ]; then
        echo "FAILED: a list written for: $line"; fail=1
    else
        echo "ok: $line: $(cat "$WORK/err")"
    fi
done <<'CASES'
左移动 5 2 | 欢迎
左移 10 2 | 欢迎
左移 5 25 | 欢迎
左移 5 2 日期 | 欢迎
左移 5 | 欢迎
左移 5 2 | {蓝色}欢迎
左移 5 2 | 欢迎😀
左移 5 2 |
左移 5 2 欢迎
屏宽 40
CASES
exit $fail
