#!/usr/bin/env bash
# File names that are not UTF-8, from outside the program, on a private X server: a name given
# on the command line and one dragged from another program and dropped on the frame open the
# file of exactly those bytes, not the file whose name shows alike (caf + byte E9 + .txt and
# its UTF-8 look-alike caf + C3 A9 + .txt both show as "café"). Each document is told by its
# text: the script types into it, saves, and reads the bytes of both files.
# Usage: x11_file_names.sh /path/to/tarvik    (TARVIK_DRAG_SOURCE: the drag source program;
# exit 77: skipped)
set -u
# shellcheck disable=SC2154  # frame and log are set by lib.sh

tarvik=${1:?usage: $0 /path/to/tarvik}
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/e2e/lib.sh
. "$here/lib.sh" || exit 1
e2e_need Xvfb xdotool cmp od
drag_source=${TARVIK_DRAG_SOURCE:-}
e2e_helper "the drag source" "$drag_source"
e2e_program

work=$(mktemp -d)
source_pid=
e2e_on_exit() {
    if [ -n "$source_pid" ] && kill -0 "$source_pid" 2>/dev/null; then
        kill "$source_pid" 2>/dev/null
        wait "$source_pid" 2>/dev/null
    fi
}
trap e2e_cleanup EXIT
e2e_start_x
docs="$work/docs"
mkdir -p "$docs"
cd "$work" || exit 1

latin1="$docs/caf"$'\xe9'".txt"
utf8="$docs/caf"$'\xc3\xa9'".txt"
reset_files() {
    printf 'Latin-1 name\r\n' >"$latin1"
    printf 'UTF-8 name\r\n' >"$utf8"
}

# Types X at the start of the active document, saves it with File > Save and ends the program;
# then the file of bytes $1 holds X and its text, and the other file is as it was.
mark_and_check() {
    local chosen=$1 other=$2 text=$3 other_text=$4
    e2e_focus "$frame"
    e2e_keys "$frame" ctrl+Home
    e2e_type "$frame" X
    e2e_keys "$frame" alt+f s
    printf 'X%s\r\n' "$text" >expected
    e2e_wait_bytes "$chosen" expected
    printf '%s\r\n' "$other_text" >expected
    cmp -s "$other" expected || e2e_fail "the other file, $(basename "$other" | od -An -c), changed"
    e2e_keys "$frame" alt+f x
    e2e_wait_exit "File > Exit"
}

# --- a. the command line ----------------------------------------------------------------
echo "== a. a name that is not UTF-8 on the command line"
reset_files
e2e_start_tarvik "$docs" "$latin1"
e2e_maximize_document 'café'
mark_and_check "$latin1" "$utf8" 'Latin-1 name' 'UTF-8 name'
e2e_ok "tarvik caf\\xE9.txt opened and saved that file, not caf\\xC3\\xA9.txt"

reset_files
e2e_start_tarvik "$docs" "$utf8"
e2e_maximize_document 'café'
mark_and_check "$utf8" "$latin1" 'UTF-8 name' 'Latin-1 name'
e2e_ok "tarvik caf\\xC3\\xA9.txt opened and saved that file, not caf\\xE9.txt"

# --- b. dropped from another program ----------------------------------------------------
# The pointer a step nearer the middle of the frame, holding the drag, unless the frame has
# already said that it takes it.
drag_x=900
drag_y=700
drag_step() {
    grep -q '^over: copy' "$drag_out" && return 0
    [ "$drag_x" -gt 400 ] && drag_x=$((drag_x - 50))
    [ "$drag_y" -gt 300 ] && drag_y=$((drag_y - 40))
    xdotool mousemove "$drag_x" "$drag_y"
    return 1
}

drag_dropped() { grep -q '^drop:' "$drag_out"; }

# Drags the URI $1 from the drag source's window onto the frame and drops it there once the
# frame has said it takes it.
drag_to_frame() {
    drag_out="$work/drag.out"
    : >"$drag_out"
    "$drag_source" "$1" 850 650 >"$drag_out" 2>>"$log" &
    source_pid=$!
    e2e_wait_window '^drag source$' "the drag source"
    drag_x=900
    drag_y=700
    xdotool mousemove "$drag_x" "$drag_y" mousedown 1
    e2e_until "the frame to take the drag" drag_step
    xdotool mouseup 1
    e2e_until "the drop to end" drag_dropped
    grep -q '^drop: copied' "$drag_out" || e2e_fail "the drop was not taken: $(cat "$drag_out")"
}

# The drag source ends once the document is open: the frame reads the names from it.
end_drag_source() {
    kill "$source_pid"
    wait "$source_pid" 2>/dev/null
    source_pid=
}

echo "== b. a name that is not UTF-8 dropped from another program"
# mktemp's folder names need no escapes in a URL.
reset_files
e2e_start_tarvik "$docs"
drag_to_frame "file://$docs/caf%E9.txt"
e2e_maximize_document 'café'
end_drag_source
mark_and_check "$latin1" "$utf8" 'Latin-1 name' 'UTF-8 name'
e2e_ok "file://.../caf%E9.txt dropped from another program opened caf\\xE9.txt"

reset_files
e2e_start_tarvik "$docs"
drag_to_frame "file://$docs/caf%C3%A9.txt"
e2e_maximize_document 'café'
end_drag_source
mark_and_check "$utf8" "$latin1" 'UTF-8 name' 'Latin-1 name'
e2e_ok "file://.../caf%C3%A9.txt dropped from another program opened caf\\xC3\\xA9.txt"
