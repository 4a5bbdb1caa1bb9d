#!/usr/bin/env bash
# Another program owns the clipboard and never answers what it holds: typing, caret moves and
# saving go on without waiting for it, and nothing the user types makes the program ask it.
# Usage: x11_silent_clipboard.sh /path/to/tarvik    (TARVIK_SILENT_OWNER: the owner program;
# exit 77: skipped)
set -u

tarvik=${1:?usage: $0 /path/to/tarvik}
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/e2e/lib.sh
. "$here/lib.sh" || exit 1
owner=${TARVIK_SILENT_OWNER:-}
e2e_helper "the clipboard owner" "$owner"
e2e_need Xvfb xdotool
e2e_program

work=$(mktemp -d)
trap e2e_cleanup EXIT
owner_pid=
e2e_on_exit() { e2e_stop "$owner_pid"; }
printf 'start\r\n' >"$work/notes.txt"
printf 'start\r\ntyped' >"$work/expected.txt"

e2e_start_x
"$owner" >"$work/owner.log" 2>&1 &
owner_pid=$!
e2e_until "the other program to own the clipboard" grep -q '^owner ' "$work/owner.log"
owner_window=$(sed -n 's/^owner //p' "$work/owner.log")

# The owner's log orders what the X server delivered to it: each request the program made
# before it showed its frame comes before the first mark, each made while typing before the
# second.
mark() {
    xdotool set_window --name "$1" "$owner_window" || e2e_fail "cannot name the owner's window"
    e2e_until "the owner to see the mark \"$1\"" grep -qx "mark $1" "$work/owner.log"
}
e2e_start_tarvik "$work" notes.txt
mark typing
e2e_keys "$frame" ctrl+End
e2e_type "$frame" "typed"
e2e_keys "$frame" Left Right alt+f s
e2e_wait_bytes "$work/notes.txt" "$work/expected.txt"
e2e_ok "the keys were typed and saved while the clipboard's owner did not answer"
mark saved
asked=$(sed -n '/^mark typing$/,/^mark saved$/p' "$work/owner.log" | grep '^request' | sort | uniq -c)
[ -z "$asked" ] || e2e_fail "the program asked the silent owner while the user typed: $asked"
e2e_ok "typing asked the clipboard's owner nothing"
echo "PASS: a clipboard owner that never answers does not stall typing"
