#!/usr/bin/env bash
# What a screen reader hears over AT-SPI while the user selects: each change of the selection,
# a selection that goes away included, is told, not only the caret's moves.
# Usage: x11_reader_events.sh /path/to/tarvik    (TARVIK_READER_LISTENER: the listening program;
# exit 77: skipped)
set -u

tarvik=${1:?usage: $0 /path/to/tarvik}
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/e2e/lib.sh
. "$here/lib.sh" || exit 1
listener=${TARVIK_READER_LISTENER:-}
e2e_helper "the listening program" "$listener"
e2e_need Xvfb xdotool
e2e_need_atspi
e2e_program

work=$(mktemp -d)
trap e2e_cleanup EXIT
printf 'one two\r\n' >"$work/notes.txt"

e2e_start_x
bus_pid=
listener_pid=
e2e_on_exit() {
    e2e_stop "$listener_pid"
    e2e_stop "$bus_pid"
}
e2e_start_session_bus
# Registered before the program starts, so that the program sends these events from its start.
QT_QPA_PLATFORM=offscreen "$listener" >"$work/heard.log" 2>&1 &
listener_pid=$!
e2e_until "the listener to register" grep -qx listening "$work/heard.log"

e2e_start_tarvik "$work" notes.txt
heard() { grep -qx "$1" "$work/heard.log"; }
e2e_keys "$frame" shift+Right shift+Right
e2e_until "the caret at 2 to be told" heard "caret-moved 2"
e2e_until "the selection of two characters to be told" heard selection-changed
# Right drops the selection; End and Home after it, with nothing selected, mark where the
# events of the keys before them end, and must add none of their own.
e2e_keys "$frame" Right End Home
heard_home() { sed -n '/^caret-moved 7$/,$p' "$work/heard.log" | grep -qx "caret-moved 0"; }
e2e_until "the caret back at the line's start to be told" heard_home
told=$(grep -c '^selection-changed$' "$work/heard.log")
# Two for the selection growing, one for its going away.
[ "$told" -eq 3 ] || e2e_fail "told $told selection changes, not 3: heard $(tr '\n' ' ' <"$work/heard.log")"
e2e_ok "a selection that goes away is told"
echo "PASS: a screen reader hears each change of the selection"
