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
for bench in bench_harvest bench_filter bench_link_snapshot bench_share_check; do
    "$build/bench/$bench" 2>/dev/null || status=1
done

# The program on an X display, each figure against a floor measured in the same run; the
# table also goes to $build/bench/results.md.
if [[ -x "$build/bench/bench_desktop" ]]; then
    echo "Desktop figures (about three minutes)..."
    table=$(env -u QT_QPA_PLATFORM xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" \
                "$build/bench/bench_desktop" 2>/dev/null) || status=1
    {
        echo "# Desktop figures"
        echo
        echo "$(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores, $(free -m | awk '/^Mem:/ {print $2}') MiB memory, Xvfb, Qt $(qtpaths6 --qt-version 2>/dev/null || echo 6)"
        echo
        echo "$table"
    } | tee "$build/bench/results.md"
fi
exit $status
