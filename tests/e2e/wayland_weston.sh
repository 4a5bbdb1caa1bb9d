#!/usr/bin/env bash
# Starts the real program under a headless Wayland compositor (weston) with no X display, so
# that it has to come up natively on Wayland. The frame is shown once the compositor has put
# the surface of the window titled "The Geat Tarvik" on its output (wl_surface.enter); a
# screenshot of the output then holds the frame's empty client area.
# Usage: wayland_weston.sh /path/to/tarvik      (exit 77: skipped)
set -u

tarvik=${1:?usage: $0 /path/to/tarvik}
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/e2e/lib.sh
. "$here/lib.sh" || exit 1
e2e_need weston weston-screenshooter convert awk timeout
e2e_program

work=$(mktemp -d)
trap e2e_cleanup EXIT
weston_pid=
e2e_on_exit() {
    if [ -n "$weston_pid" ]; then
        kill "$weston_pid" 2>/dev/null
        wait "$weston_pid" 2>/dev/null
    fi
}

# Only the compositor started here: no X display, no desktop session of the caller.
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM XDG_SESSION_TYPE XDG_CURRENT_DESKTOP
unset QT_STYLE_OVERRIDE QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS QT_FONT_DPI QT_IM_MODULE
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_CACHE_HOME="$work/home/.cache"
# The journals too: one left in the caller's state folder would be offered for recovery here.
export XDG_STATE_HOME="$work/home/.local/state"
export XDG_RUNTIME_DIR="$work/runtime" LC_ALL=C.UTF-8
mkdir -p "$HOME" "$work/shots"
mkdir -m 700 "$XDG_RUNTIME_DIR"
log="$work/tarvik.log"

# --debug lets weston-screenshooter read the output; pixman draws it without a GPU. The desktop
# is one colour, without a panel, so that a window stands out in a screenshot.
desktop=204060
cat >"$work/weston.ini" <<INI
[shell]
background-image=
background-type=tile
background-color=0xff$desktop
panel-position=none
INI
socket=tarvik-test
weston --backend=headless-backend.so --use-pixman --socket=$socket --config="$work/weston.ini" \
    --width=1024 --height=768 --idle-time=0 --debug >"$work/weston.log" 2>&1 &
weston_pid=$!
deadline=$((SECONDS + e2e_patience))
until [ -S "$XDG_RUNTIME_DIR/$socket" ]; do
    if ! kill -0 "$weston_pid" 2>/dev/null || [ "$SECONDS" -ge "$deadline" ]; then
        echo "SKIP: weston could not start a headless compositor:"
        tail -n 5 "$work/weston.log"
        exit 77
    fi
    sleep 0.1
done
export WAYLAND_DISPLAY=$socket
echo "ok: a headless weston ($weston_pid) listens on $XDG_RUNTIME_DIR/$socket"

# Sets shot to a new screenshot of the compositor's output.
screenshot() {
    rm -f "$work"/shots/wayland-screenshot-*.png
    (cd "$work/shots" && timeout "$e2e_patience" weston-screenshooter) >>"$work/weston.log" 2>&1 ||
        e2e_fail "weston-screenshooter could not take a screenshot"
    shot=$(ls "$work"/shots/wayland-screenshot-*.png 2>/dev/null | head -n 1)
    [ -n "$shot" ] || e2e_fail "weston-screenshooter wrote no screenshot"
    mv "$shot" "$work/$1.png"
    shot=$work/$1.png
}
e2e_shot() { screenshot "failure-$((shots += 1))" && echo "screenshot: $shot"; }

# The protocol as the program speaks it, in order: requests (->) and the compositor's events.
(cd "$work" && WAYLAND_DEBUG=client exec "$tarvik") >"$log" 2>&1 &
tarvik_pid=$!
frame_on_output() {
    awk '
        function id(s) { match(s, /@[0-9]+/); return substr(s, RSTART + 1, RLENGTH - 1) }
        / -> xdg_wm_base@[0-9]+\.get_xdg_surface\(/ { split($0, a, "new id "); surface_of[id(a[2])] = id(substr(a[2], index(a[2], ",")))}
        / -> xdg_surface@[0-9]+\.get_toplevel\(/ { split($0, a, "new id "); xdg_of[id(a[2])] = id($0) }
        / -> xdg_toplevel@[0-9]+\.set_title\("The Geat Tarvik"\)/ { frame = surface_of[xdg_of[id($0)]] }
        frame != "" && $0 ~ ("^\\[[0-9. ]+\\] wl_surface@" frame "\\.enter\\(") { shown = 1; exit }
        END { exit !shown }' "$log"
}
e2e_until "the compositor to show a window titled \"The Geat Tarvik\"" frame_on_output
e2e_ok "tarvik titled its Wayland window \"The Geat Tarvik\" and the compositor shows it"
if grep -v '^\[' "$log" | grep -q .; then
    e2e_fail "tarvik wrote more than the protocol on Wayland"
fi
e2e_ok "tarvik wrote nothing but the protocol"

# The frame's client area without a document is one flat colour (lighter while the window is
# active): no colour but the desktop's and black covers a quarter of the output without it. The
# surface is on the output before the compositor has drawn it: screenshots are taken until one
# shows it.
flat_area() {
    convert "$1" -format %c histogram:info:- | grep -v -i -e '#000000' -e "#$desktop" | sort -rn | head -n 1 |
        sed 's/:.*//; s/ //g'
}
window_drawn() {
    screenshot shown
    area=$(flat_area "$shot")
    [ "${area:-0}" -ge $((1024 * 768 / 4)) ]
}
explain_area() { echo "no colour but the desktop's covers a quarter of the screenshot $shot (at most ${area:-0} pixels)"; }
e2e_explain=explain_area e2e_until "a screenshot showing the frame's client area" window_drawn
e2e_ok "the screenshot shows the frame's client area, $area pixels of one colour"
e2e_alive || e2e_fail "tarvik ended while its window was shown"
echo "PASS: tarvik came up natively on Wayland and its window was shown"
