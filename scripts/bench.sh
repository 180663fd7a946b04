#!/usr/bin/env bash
# Runs the benchmarks offscreen and reports each against its target.
set -uo pipefail
build=${1:-build}

export QT_QPA_PLATFORM=offscreen
export DBUS_SESSION_BUS_ADDRESS=disabled:
if [[ $(id -u) -eq 0 ]]; then
    export QTWEBENGINE_DISABLE_SANDBOX=1
fi
export QTWEBENGINE_CHROMIUM_FLAGS="--disable-gpu --disable-background-networking --disable-component-update --no-first-run"
export XDG_RUNTIME_DIR=$(mktemp -d)
trap 'rm -rf "$XDG_RUNTIME_DIR"' EXIT

status=0
for bench in bench_harvest bench_link_snapshot; do
    "$build/bench/$bench" 2>/dev/null || status=1
done
exit $status
