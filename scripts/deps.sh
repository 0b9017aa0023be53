#!/bin/sh
# Installs the Debian packages the build, the tests and the screenshots need, when missing:
# among them the desktop's validators and MIME tools that the tests run, and ser2net, the
# serial device server the network tests put in front of the simulated screen (the tests run
# their own, on loopback ports; the package's system service is not used), and the fleet's
# MQTT pieces: libmosquitto to build with, and the broker, its clients and openssl for the
# tests, which start their own broker with certificates they make; OpenSSL's and libsystemd's
# headers for the agent (why a certificate was refused; readiness and the watchdog), and
# systemd's own tools, which check the agent's unit, with systemd-nspawn and curl, with which
# a container boots systemd to run the installed units; the screen's firmware: the
# arm-none-eabi cross compiler with newlib and its C++ library, and qemu-system-arm, in which
# the tests boot it; the web console's Qt HttpServer, Qt WebSockets and libsodium (its
# password hashes), and the headless Chromium with its driver and Selenium that its browser
# test runs; zsh, which checks the completions made for it; and tzdata for the schedules'
# tests, which run in a zone with daylight-saving time.
set -eu
PACKAGES="g++ cmake ninja-build qt6-base-dev qt6-serialport-dev libgl-dev libgtest-dev \
fonts-noto-cjk unifont qt6-translations-l10n xvfb xauth imagemagick \
desktop-file-utils appstream shared-mime-info xdg-utils libglib2.0-bin groff-base ser2net \
pkg-config libmosquitto-dev mosquitto mosquitto-clients openssl libssl-dev libsystemd-dev systemd \
systemd-container curl \
gcc-arm-none-eabi libnewlib-arm-none-eabi libstdc++-arm-none-eabi-newlib qemu-system-arm \
qt6-httpserver-dev qt6-websockets-dev libsodium-dev chromium chromium-driver python3-selenium zsh \
tzdata"
[ $# -gt 0 ] && PACKAGES="$PACKAGES $*"

missing=""
for p in $PACKAGES; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0

echo "Installing:$missing"
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
# shellcheck disable=SC2086
$SUDO apt-get install -y --no-install-recommends $missing
