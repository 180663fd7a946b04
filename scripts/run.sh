#!/usr/bin/env bash
# Starts the program on the user's display.
set -euo pipefail
program=${1:-build/sifterra}

if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
    echo "run: there is no display to show the window on (neither DISPLAY nor WAYLAND_DISPLAY is set); start Sifterra from a desktop session, or under Xvfb: xvfb-run -a make run" >&2
    exit 1
fi

if [[ $(id -u) -eq 0 ]]; then
    echo "run: running as root, where Chromium's sandbox cannot start: the embedded browser runs without it (QTWEBENGINE_DISABLE_SANDBOX=1). Run as an ordinary user to keep it."
    export QTWEBENGINE_DISABLE_SANDBOX=1
fi

exec "$program"
