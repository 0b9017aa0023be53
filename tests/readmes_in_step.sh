#!/bin/sh
# The English and the Chinese README say the same: every line of a code block (commands,
# settings lines, configuration; comments aside, since they are translated) is in both, and
# each links the other near its top.
set -u
DIR=$1
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
export LC_ALL=C

# The lines of the fenced and the indented code blocks, without comments and trailing blanks.
code_lines() {
    awk '
        BEGIN { blank = 1 }
        /^```/ { fence = !fence; code = 0; next }
        fence { line = $0 }
        !fence && /^    / && (blank || code) { line = substr($0, 5); code = 1 }
        !fence && !/^    / { code = 0; blank = ($0 ~ /^[ \t]*$/); next }
        {
            sub(/^[ \t]*#.*/, "", line); sub(/[ \t]+#.*/, "", line); sub(/[ \t]+$/, "", line)
            if (line != "") print line
        }
    ' "$1" | sort -u
}

fail=0
code_lines "$DIR/README.md" > "$WORK/en"
code_lines "$DIR/README.zh_CN.md" > "$WORK/zh"
if [ ! -s "$WORK/en" ]; then
    echo "FAILED: no code lines found in README.md"; fail=1
fi
comm -23 "$WORK/en" "$WORK/zh" | while IFS= read -r line; do
    echo "FAILED: README.zh_CN.md lacks: $line"
done
comm -13 "$WORK/en" "$WORK/zh" | while IFS= read -r line; do
    echo "FAILED: README.md lacks: $line"
done
cmp -s "$WORK/en" "$WORK/zh" || fail=1

head -n 5 "$DIR/README.md" | grep -qF '](README.zh_CN.md)' ||
    { echo "FAILED: README.md does not link README.zh_CN.md at its top"; fail=1; }
head -n 5 "$DIR/README.zh_CN.md" | grep -qF '](README.md)' ||
    { echo "FAILED: README.zh_CN.md does not link README.md at its top"; fail=1; }

[ $fail -eq 0 ] && echo "ok: $(wc -l < "$WORK/en") code lines in both, linked both ways"
exit $fail
