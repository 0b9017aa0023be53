#!/bin/sh
# The installed units under a real systemd: a container (systemd-nspawn) boots this machine's
# own /usr with the project's install laid over it, on a network of its own, and runs
# units_in_container.sh there as its one job. That starts a broker and a simulated screen
# beside the shipped units, sandbox and all, and checks that each comes up, does its work and
# is started again by systemd when it dies.
# units_under_systemd.sh BUILD_DIR
set -u
BUILD=$1
HERE=$(cd "$(dirname "$0")" && pwd)
skip() { echo "SKIPPED: $*"; exit 77; }
[ "$(id -u)" -eq 0 ] || skip "booting a container takes root"
command -v systemd-nspawn >/dev/null 2>&1 ||
    skip "systemd-nspawn is missing (Debian's systemd-container; scripts/deps.sh installs it)"
for tool in /usr/lib/systemd/systemd /usr/sbin/mosquitto /usr/bin/curl; do
    [ -x "$tool" ] || skip "$tool is missing (scripts/deps.sh installs it)"
done
grep -qw overlay /proc/filesystems || modprobe overlay 2>/dev/null ||
    skip "the kernel has no overlay file system"

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
DESTDIR="$WORK/stage" cmake --install "$BUILD" --prefix /usr > "$WORK/install.txt" 2>&1 || {
    cat "$WORK/install.txt"; echo "FAILED: the install into the container's tree"; exit 1; }

# The root: an /etc of its own (the users, the agent's and the console's configurations, the
# check as the unit to boot into); /usr is this machine's with the install over it.
ROOT="$WORK/root"
mkdir -p "$ROOT/etc/systemd/system" "$ROOT/usr" "$ROOT/var" "$ROOT/tmp" "$ROOT/root" "$WORK/out"
for link in bin lib lib64 sbin; do ln -s "usr/$link" "$ROOT/$link"; done
cp /usr/lib/os-release "$ROOT/etc/os-release"
cp /etc/ld.so.cache /etc/nsswitch.conf "$ROOT/etc/"
cp -r /etc/fonts "$ROOT/etc/" 2>/dev/null || true
od -An -N16 -tx1 /dev/urandom | tr -d ' \n' > "$ROOT/etc/machine-id"
echo "127.0.0.1 localhost" > "$ROOT/etc/hosts"
cat > "$ROOT/etc/passwd" <<'EOF'
root:x:0:0:root:/root:/bin/sh
barscreen:x:990:990::/nonexistent:/usr/sbin/nologin
nobody:x:65534:65534:nobody:/nonexistent:/usr/sbin/nologin
EOF
cat > "$ROOT/etc/group" <<'EOF'
root:x:0:
dialout:x:20:
barscreen:x:990:
nogroup:x:65534:
EOF
cat > "$ROOT/etc/systemd/system/barscreen-check.service" <<'EOF'
[Unit]
Description=The shipped units under systemd
SuccessAction=exit
FailureAction=exit

[Service]
Type=oneshot
ExecStart=/bin/sh /check/units_in_container.sh
StandardOutput=append:/check/out/log.txt
StandardError=inherit
EOF

timeout 300 systemd-nspawn --quiet --keep-unit --register=no --private-network \
    -D "$ROOT" --overlay-ro="/usr:$WORK/stage/usr:/usr" \
    --bind-ro="$HERE/units_in_container.sh:/check/units_in_container.sh" \
    --bind="$WORK/out:/check/out" \
    -b -- systemd.unit=barscreen-check.service systemd.firstboot=off \
    > "$WORK/boot.txt" 2>&1
rc=$?
cat "$WORK/out/log.txt" 2>/dev/null
if ! grep -qx "all passed" "$WORK/out/log.txt" 2>/dev/null; then
    echo "--- the container (status $rc):"; tail -n 40 "$WORK/boot.txt"
    echo "--- its journal:"; cat "$WORK/out/journal.txt" 2>/dev/null
    exit 1
fi
exit 0
