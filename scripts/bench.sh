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

# The whole harvest of a very large result page through the window and the real engine, idle and
# with both cores kept busy, on an X display with the accessibility bridge on: a session bus of
# its own with the accessibility bus started in it.
big_page=
if [[ -x "$build/bench/bench_big_page" ]]; then
    echo "A very large result page, idle and with two cores busy (a few minutes)..."
    big_page=$(env -u QT_QPA_PLATFORM -u DBUS_SESSION_BUS_ADDRESS QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 \
                   xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" dbus-run-session -- \
                   bash -c '/usr/libexec/at-spi-bus-launcher --launch-immediately & launcher=$!
                            "$@"; status=$?; kill "$launcher"; exit "$status"' big-page \
                   "$build/bench/bench_big_page" 2>/dev/null) || status=1
    echo "$big_page"
fi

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
        if [[ -n "$big_page" ]]; then
            echo
            echo "## A very large result page"
            echo
            echo "$big_page"
        fi
    } | tee "$build/bench/results.md"
fi
exit $status
