#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need.
# Does nothing when they are all there; uses sudo when not run as root.
#
#   scripts/install-deps.sh          what make run and make test need
#   scripts/install-deps.sh bench    also the libraries make bench compares with
set -euo pipefail

packages=(
    # build
    g++ cmake make pkg-config clang-format git
    # cipher tests and benchmarks; SIMDe runs the AVX-512BW path's tests anywhere
    libgtest-dev libbenchmark-dev valgrind libsimde-dev
    # the fuzz targets: clang's libFuzzer and sanitizer runtimes
    clang libclang-rt-14-dev
    # the desktop program; its icons are rendered from an SVG
    qt6-base-dev qt6-base-dev-tools libgl-dev fonts-liberation fonts-dejavu-core librsvg2-bin
    qt6-translations-l10n
    # the window tests switch accessibility on and hand events over as the window
    # system does (Qt's qpa interface); Qt's SVG plugin, so that the tests see SVG
    # refused where it is there
    qt6-base-private-dev libqt6svg6
    # installing and packaging it, and checking the result
    desktop-file-utils appstream hicolor-icon-theme dpkg-dev file lintian
    # the real-window test; its dark scheme is GTK's Adwaita dark through Qt's GTK theme
    xvfb xauth openbox x11-utils xdotool xclip imagemagick qt6-gtk-platformtheme
    # the screen-reader session: the accessibility bus, a session bus, AT-SPI from Python
    at-spi2-core dbus-x11 python3-pyatspi
)
if [ "${1:-}" = bench ]; then
    # other IDEA implementations, linked by the peer benchmark only
    packages+=(libbotan-2-dev libcrypto++-dev libgcrypt20-dev)
fi

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -q
"${sudo[@]}" apt-get install -y -q "${missing[@]}"
