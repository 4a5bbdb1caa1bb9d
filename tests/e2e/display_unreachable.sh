#!/usr/bin/env bash
# Starts the real program where the display it is told about does not answer: an X display
# with no server, a Wayland display with no compositor, both. Each time it says in one line
# which display does not answer and exits 1, rather than aborting.
# Usage: display_unreachable.sh /path/to/tarvik
set -u

tarvik=${1:?usage: $0 /path/to/tarvik}
if [ ! -x "$tarvik" ]; then
    echo "FAIL: $tarvik is not an executable"
    exit 1
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Wayland sockets are looked up here: nothing listens in it.
runtime=$work/runtime
mkdir -m 700 "$runtime"
# No X server takes a display number this high.
x=:65000
[ ! -e /tmp/.X11-unix/X65000 ] || { echo "SKIP: something listens as display $x"; exit 77; }

status=0
# Each case: the environment, then what the one line must name.
check() {
    local named=$1
    shift
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u XDG_SESSION_TYPE XDG_RUNTIME_DIR="$runtime" \
        "$@" "$tarvik" page.asp >"$work/out" 2>"$work/err"
    local rc=$? lines
    lines=$(wc -l <"$work/err")
    if [ $rc -eq 1 ] && [ "$lines" -eq 1 ] && grep -q "^tarvik: .*$named" "$work/err" && [ ! -s "$work/out" ]; then
        echo "ok: ${*:-no display named} -> exit 1: $(cat "$work/err")"
    else
        echo "FAIL: ${*:-no display named} -> exit $rc, $lines lines on stderr (one naming $named expected):"
        sed 's/^/  /' "$work/err" "$work/out"
        status=1
    fi
}
check "DISPLAY=$x" DISPLAY=$x
check "WAYLAND_DISPLAY=nothing-listens" WAYLAND_DISPLAY=nothing-listens
check "WAYLAND_DISPLAY=nothing-listens.*DISPLAY=$x" WAYLAND_DISPLAY=nothing-listens DISPLAY=$x
check "QT_QPA_PLATFORM=xcb.*DISPLAY=$x" QT_QPA_PLATFORM=xcb DISPLAY=$x
check "DISPLAY is not set"  # nothing named
[ $status -eq 0 ] && echo "PASS: every display that does not answer is named in one line, exit status 1"
exit $status
