# shellcheck shell=bash disable=SC2154
# Shared by the X11 end-to-end scripts: a private X server, the program started in a clean
# environment, waiting for windows, and failing with a screenshot. Sourced, not run.
# The caller sets: work (a temp folder), tarvik (absolute path of the binary).
#
# Every step waits for the state that it acts on (a window shown, the keyboard focus in it, a
# title, bytes on disk) and a wait that is not met fails naming what it waited for. Nothing
# waits for a time: the bound below only ends a run that would wait forever.

e2e_need() {
    local tool
    for tool in "$@"; do
        if ! command -v "$tool" >/dev/null 2>&1; then
            echo "SKIP: $tool is not installed"
            exit 77
        fi
    done
}

# Skips (exit 77) without what a screen reader talks to the program through.
e2e_need_atspi() {
    e2e_need dbus-daemon
    if [ ! -f /usr/share/dbus-1/services/org.a11y.Bus.service ]; then
        echo "SKIP: the AT-SPI bus (at-spi2-core) is not installed"
        exit 77
    fi
}

# A private session bus, which starts the AT-SPI bus on demand, for the programs started after
# it; the program's accessibility on from its start. The caller stops $bus_pid (e2e_stop).
e2e_start_session_bus() {
    dbus-daemon --session --nofork --nopidfile --print-address=3 3>"$work/bus" >"$work/bus.log" 2>&1 &
    bus_pid=$!
    e2e_until "the session bus to print its address" grep -q . "$work/bus"
    DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$work/bus")
    export DBUS_SESSION_BUS_ADDRESS QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
}

# Makes tarvik the absolute path of the program to test, or fails.
e2e_program() {
    if [ ! -x "$tarvik" ]; then
        echo "FAIL: $tarvik is not an executable"
        exit 1
    fi
    tarvik=$(cd "$(dirname "$tarvik")" && pwd)/$(basename "$tarvik")
}

# Fails unless $2, a helper program the build hands to the script, is an executable; $1 says
# what it is.
e2e_helper() {
    if [ ! -x "$2" ]; then
        echo "FAIL: $1 \"$2\" is not an executable"
        exit 1
    fi
}

e2e_patience=60
xvfb_pid=
tarvik_pid=
frame=
found=
shots=0
log=

e2e_cleanup() {
    local status=$?
    if [ -n "$tarvik_pid" ] && kill -0 "$tarvik_pid" 2>/dev/null; then
        kill "$tarvik_pid" 2>/dev/null
        wait "$tarvik_pid" 2>/dev/null
    fi
    # The caller's own services (a print server, a bus) stop after the program that uses them.
    if declare -F e2e_on_exit >/dev/null; then
        e2e_on_exit
    fi
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null
        wait "$xvfb_pid" 2>/dev/null
    fi
    # A failure keeps the folder for its screenshots.
    if [ "$status" -eq 0 ] || [ "$status" -eq 77 ]; then
        rm -rf "$work"
    else
        echo "kept for inspection: $work"
    fi
    exit "$status"
}

# Ends a program the script started itself (pid $1, if any) and waits for it.
e2e_stop() {
    if [ -n "$1" ]; then
        kill "$1" 2>/dev/null
        wait "$1" 2>/dev/null
    fi
}

e2e_shot() {
    shots=$((shots + 1))
    local file="$work/failure-$shots.png"
    if command -v import >/dev/null 2>&1 && import -window root "$file" 2>/dev/null; then
        echo "screenshot: $file"
    else
        echo "(no screenshot: ImageMagick's import is not installed)"
    fi
}

e2e_name() { xdotool getwindowname "$1" 2>/dev/null; }

# What the screen showed when a step failed: every shown window, and which has the keyboard.
e2e_windows() {
    local w
    [ -n "${DISPLAY:-}" ] || return 0
    echo "shown windows:"
    for w in $(xdotool search --onlyvisible --name . 2>/dev/null); do
        echo "  $w \"$(e2e_name "$w")\""
    done
    echo "keyboard focus: $(xdotool getwindowfocus -f 2>/dev/null)"
}

e2e_fail() {
    echo "FAIL: $*"
    e2e_windows
    e2e_shot
    if [ -n "$log" ] && [ -s "$log" ]; then
        echo "--- tarvik output:"
        sed 's/^/  /' "$log"
    fi
    exit 1
}

e2e_ok() { echo "ok: $*"; }

e2e_alive() { [ -n "$tarvik_pid" ] && kill -0 "$tarvik_pid" 2>/dev/null; }

# Runs the command (its arguments follow WHAT) until it succeeds. Fails with "waited for WHAT"
# when the started program has ended or the bound has passed; a caller's e2e_explain (a
# command) says more first.
e2e_until() {
    local what=$1 deadline=$((SECONDS + e2e_patience))
    shift
    until "$@"; do
        if [ -n "$tarvik_pid" ] && ! e2e_alive; then
            # It may have ended since the condition was looked at, as the condition asks.
            "$@" && return 0
            ${e2e_explain:-true}
            e2e_fail "tarvik ended while waiting for $what"
        fi
        if [ "$SECONDS" -ge "$deadline" ]; then
            ${e2e_explain:-true}
            e2e_fail "waited $e2e_patience s for $what"
        fi
        sleep 0.1
    done
}

e2e_start_x() {
    # -displayfd lets the server pick a free display and tells it once it accepts clients.
    # -noreset: the server must not restart between one program run and the next.
    # Emptied first: a second server's file opens in the background, and the last server's
    # number must not be read in the meantime.
    : >"$work/display"
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$work/display" >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    local deadline=$((SECONDS + e2e_patience))
    until grep -q '^[0-9]' "$work/display" 2>/dev/null; do
        if ! kill -0 "$xvfb_pid" 2>/dev/null || [ "$SECONDS" -ge "$deadline" ]; then
            echo "SKIP: Xvfb did not report a display:"
            cat "$work/xvfb.log"
            exit 77
        fi
        sleep 0.1
    done
    DISPLAY=":$(head -n 1 "$work/display")"
    export DISPLAY
    # Settings, caches and the last folder of the file dialogs stay inside the temp folder.
    export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_CACHE_HOME="$work/home/.cache"
    export XDG_STATE_HOME="$work/home/.local/state"
    export XDG_RUNTIME_DIR="$work/runtime"
    mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
    chmod 700 "$XDG_RUNTIME_DIR"
    # The scripts click at places in the window: the layout must not follow the caller's taste.
    unset QT_STYLE_OVERRIDE QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS QT_FONT_DPI QT_IM_MODULE
    # This X server, not the caller's desktop session.
    unset WAYLAND_DISPLAY XDG_SESSION_TYPE
    export QT_QPA_PLATFORM=xcb LC_ALL=C.UTF-8
    log="$work/tarvik.log"
}

# Starts the program in folder $1 with the remaining arguments and waits for its frame, shown
# once every argument has been opened.
e2e_launch_tarvik() {
    local dir=$1
    shift
    if e2e_alive; then
        e2e_fail "an earlier tarvik ($tarvik_pid) is still running"
    fi
    (cd "$dir" && exec "$tarvik" "$@") >>"$log" 2>&1 &
    tarvik_pid=$!
    e2e_wait_window '^The Geat Tarvik' "the frame window"
    frame=$found
}

# The same, and gives the frame the keyboard.
e2e_start_tarvik() {
    e2e_launch_tarvik "$@"
    e2e_focus "$frame"
}

e2e_first_shown() {
    found=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1)
    [ -n "$found" ]
}

# Sets found to the first shown window whose name matches the regular expression $1; $2 says
# what it is.
e2e_wait_window() {
    e2e_until "${2:-a window named /$1/} to be shown" e2e_first_shown "$1"
}

e2e_focused() { [ "$(xdotool getwindowfocus -f 2>/dev/null)" = "$1" ]; }

e2e_wait_focus() {
    e2e_until "window $1 \"$(e2e_name "$1")\" to have the keyboard focus" e2e_focused "$1"
}

# A dialog takes the keyboard as it opens: sets found to the dialog once it is shown and has
# the focus, so that the first key typed reaches its field.
e2e_wait_dialog() {
    e2e_wait_window "$1" "the dialog /$1/"
    e2e_wait_focus "$found"
}

# Without a window manager nobody hands the focus back when a dialog closes: do what a click
# into the window would, and wait until it has arrived.
e2e_focus() {
    e2e_focused "$1" || xdotool windowfocus "$1" 2>/dev/null || e2e_fail "window $1 cannot take the focus"
    e2e_wait_focus "$1"
}

# A maximized document window puts its caption into the frame's title: that is how a script
# sees which document is active and whether one is open at all. The first document window lies
# at the top left of the frame's client area; a double click on its title bar maximizes it, and
# the windows opened after it while it is maximized, and the frame's title then shows caption
# $1. The window is there by then: a command creates and shows it before it goes on, and the
# clicks are handled after the command. The second click follows the first by 10 ms, far
# inside the double-click time.
e2e_maximize_document() {
    xdotool mousemove --window "$frame" 150 58 click --repeat 2 --delay 10 1
    e2e_wait_title "^The Geat Tarvik - \[$1\]"
}

# Search > Replace, Find what $1, Replace with $2, Replace All, and the finished box dismissed
# with Enter; the dialog stays open as $replace.
e2e_replace_all() {
    e2e_keys "$frame" alt+s r
    e2e_wait_dialog '^Replace'
    replace=$found
    e2e_type "$replace" "$1"
    e2e_keys "$replace" alt+p
    e2e_type "$replace" "$2"
    e2e_keys "$replace" alt+a
    e2e_wait_dialog '^Information'
    local box=$found
    e2e_keys "$box" Return
    e2e_wait_gone "$box" '^Information'
}

e2e_not_shown() { ! xdotool search --onlyvisible --name "$2" 2>/dev/null | grep -qx "$1"; }

# Waits until window $1 (found by the regular expression $2) is no longer shown.
e2e_wait_gone() {
    e2e_until "the window /$2/ to close" e2e_not_shown "$1" "$2"
}

e2e_title_matches() { [[ $(e2e_name "$frame") =~ $1 ]]; }

# Waits until the frame's title matches the regular expression $1.
e2e_wait_title() {
    e2e_until "the frame title to match /$1/" e2e_title_matches "$1"
}

e2e_ended() { ! kill -0 "$tarvik_pid" 2>/dev/null; }

e2e_wait_exit() {
    e2e_until "tarvik to end after $1" e2e_ended
    local rc=0
    wait "$tarvik_pid" 2>/dev/null || rc=$?
    tarvik_pid=
    [ "$rc" -eq 0 ] || e2e_fail "tarvik ended with exit status $rc after $1"
}

# Keys and text go to window $1 once it has the keyboard focus; a key that went elsewhere would
# be lost.
e2e_keys() {
    e2e_wait_focus "$1"
    shift
    xdotool key --delay 40 "$@"
}

e2e_type() {
    e2e_wait_focus "$1"
    xdotool type --delay 20 "$2"
}

e2e_same_bytes() { cmp -s "$1" "$2"; }

# Waits until file $1 holds exactly the bytes of file $2.
e2e_wait_bytes() {
    local e2e_explain="e2e_show_bytes $1 $2"
    e2e_until "$1 to hold the expected bytes" e2e_same_bytes "$1" "$2"
}

e2e_show_bytes() {
    echo "expected bytes:"
    od -c "$2" | sed 's/^/  /'
    echo "bytes on disk in $1:"
    od -c "$1" 2>&1 | sed 's/^/  /'
}
