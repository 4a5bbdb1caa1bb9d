# shellcheck shell=bash disable=SC2154
# Shared by the X11 end-to-end scripts: a private X server, the program started in a clean
# environment, waiting for windows, and failing with a screenshot. Sourced, not run.
# The caller sets: work (a temp folder), tarvik (absolute path of the binary).

e2e_need() {
    local tool
    for tool in "$@"; do
        if ! command -v "$tool" >/dev/null 2>&1; then
            echo "SKIP: $tool is not installed"
            exit 77
        fi
    done
}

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
    # The caller's own services (a print server) stop after the program that uses them.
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

e2e_start_x() {
    # -displayfd lets the server pick a free display and tells it once it accepts clients.
    # -noreset: the server must not restart between one program run and the next.
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$work/display" >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 1 200); do
        grep -q '^[0-9]' "$work/display" 2>/dev/null && break
        if ! kill -0 "$xvfb_pid" 2>/dev/null; then
            echo "SKIP: Xvfb could not start:"
            cat "$work/xvfb.log"
            xvfb_pid=
            exit 77
        fi
        sleep 0.1
    done
    if ! grep -q '^[0-9]' "$work/display"; then
        echo "SKIP: Xvfb did not report a display within 20 s"
        exit 77
    fi
    DISPLAY=":$(head -n 1 "$work/display")"
    export DISPLAY
    # Settings, caches and the last folder of the file dialogs stay inside the temp folder.
    export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_CACHE_HOME="$work/home/.cache"
    export XDG_RUNTIME_DIR="$work/runtime"
    mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
    chmod 700 "$XDG_RUNTIME_DIR"
    # The scripts click at places in the window: the layout must not follow the caller's taste.
    unset QT_STYLE_OVERRIDE QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS QT_FONT_DPI QT_IM_MODULE
    export QT_QPA_PLATFORM=xcb LC_ALL=C.UTF-8
    log="$work/tarvik.log"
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

e2e_fail() {
    echo "FAIL: $*"
    e2e_shot
    if [ -n "$log" ] && [ -s "$log" ]; then
        echo "--- tarvik output:"
        sed 's/^/  /' "$log"
    fi
    exit 1
}

e2e_ok() { echo "ok: $*"; }

e2e_alive() { [ -n "$tarvik_pid" ] && kill -0 "$tarvik_pid" 2>/dev/null; }

# Starts the program in folder $1 with the remaining arguments and waits for its frame.
e2e_start_tarvik() {
    local dir=$1
    shift
    if e2e_alive; then
        e2e_fail "an earlier tarvik ($tarvik_pid) is still running"
    fi
    (cd "$dir" && exec "$tarvik" "$@") >>"$log" 2>&1 &
    tarvik_pid=$!
    e2e_wait_window '^The Geat Tarvik'
    frame=$found
    e2e_focus "$frame"
}

# Sets found to the first visible window whose name matches the regular expression $1.
e2e_wait_window() {
    local id
    for _ in $(seq 1 200); do
        id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1)
        if [ -n "$id" ]; then
            found=$id
            return 0
        fi
        e2e_alive || e2e_fail "tarvik ended while a window named /$1/ was awaited"
        sleep 0.1
    done
    e2e_fail "no window named /$1/ appeared within 20 s"
}

# Waits until window $1 (found by the regular expression $2) is no longer shown.
e2e_wait_gone() {
    for _ in $(seq 1 200); do
        xdotool search --onlyvisible --name "$2" 2>/dev/null | grep -qx "$1" || return 0
        sleep 0.1
    done
    e2e_fail "the window named /$2/ is still shown after 20 s"
}

# Waits until the frame's title matches the regular expression $1.
e2e_wait_title() {
    local title=
    for _ in $(seq 1 200); do
        title=$(xdotool getwindowname "$frame" 2>/dev/null)
        [[ $title =~ $1 ]] && return 0
        e2e_alive || e2e_fail "tarvik ended while the frame title /$1/ was awaited"
        sleep 0.1
    done
    e2e_fail "the frame title is \"$title\", not /$1/, after 20 s"
}

e2e_wait_exit() {
    for _ in $(seq 1 200); do
        if ! kill -0 "$tarvik_pid" 2>/dev/null; then
            local rc=0
            wait "$tarvik_pid" 2>/dev/null || rc=$?
            [ "$rc" -eq 0 ] || e2e_fail "tarvik ended with exit status $rc after $1"
            return 0
        fi
        sleep 0.1
    done
    e2e_fail "tarvik is still running 20 s after $1"
}

# Without a window manager nobody hands the focus back when a dialog closes: do what a click
# into the window would.
e2e_focus() {
    timeout 10 xdotool windowfocus --sync "$1" || e2e_fail "could not focus window $1"
}

e2e_keys() { xdotool key --delay 40 "$@"; }

e2e_type() { xdotool type --delay 20 "$1"; }

# Waits until file $1 holds exactly the bytes of file $2.
e2e_wait_bytes() {
    for _ in $(seq 1 200); do
        cmp -s "$1" "$2" && return 0
        sleep 0.1
    done
    echo "expected bytes:"
    od -c "$2" | sed 's/^/  /'
    echo "bytes on disk in $1:"
    od -c "$1" 2>&1 | sed 's/^/  /'
    e2e_fail "$1 does not hold the expected bytes"
}
