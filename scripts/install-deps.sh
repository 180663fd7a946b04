#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing Sifterra need.
# Quiet and quick when everything is already there; uses sudo when not run as root.
set -euo pipefail

packages=(
    cmake
    g++
    make
    qt6-base-dev
    qt6-base-dev-tools
    qt6-webengine-dev
    libqt6webenginecore6-bin
    libgl-dev
    librsvg2-bin
    dpkg-dev
    file
    desktop-file-utils
    appstream
    fonts-wqy-microhei
    fonts-wqy-zenhei
    xvfb
    xauth
    xdotool
    openssl
    xclip
    dbus-daemon
    at-spi2-core
    libxcb1-dev
)

missing=()
for pkg in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$pkg")
done

[[ ${#missing[@]} -eq 0 ]] && exit 0

if [[ $(id -u) -eq 0 ]]; then
    as_root=()
elif command -v sudo >/dev/null 2>&1; then
    as_root=(sudo)
else
    echo "install-deps: these packages are missing and neither root nor sudo is available: ${missing[*]}" >&2
    exit 1
fi

echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
