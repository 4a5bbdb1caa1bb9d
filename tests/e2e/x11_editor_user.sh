#!/usr/bin/env bash
# The editor beside other programs on a real X server: text copied in another program pastes
# in the code page ('?' for what it lacks), text copied here reaches the other program as
# UTF-8, another program's primary selection goes where the middle click is made, and dead
# keys compose. The bytes on disk after each save show it.
# Usage: x11_editor_user.sh /path/to/tarvik      (exit 77: skipped)
set -u

tarvik=${1:?usage: $0 /path/to/tarvik}
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/e2e/lib.sh
. "$here/lib.sh" || exit 1
e2e_need Xvfb xdotool xclip cmp od setxkbmap
e2e_program

work=$(mktemp -d)
owner_pid=
# The other program holds its selection until it is ended.
e2e_on_exit() {
    if [ -n "$owner_pid" ]; then
        kill "$owner_pid" 2>/dev/null
        wait "$owner_pid" 2>/dev/null
    fi
}
trap e2e_cleanup EXIT
e2e_start_x
# A layout that has the dead keys, set before the program connects: xdotool would otherwise
# map each one onto a spare key just before pressing it, and the program could read the press
# before it has heard of the new mapping.
setxkbmap -layout us -variant intl || e2e_fail "setxkbmap could not set the us(intl) layout"
docs="$work/docs"
mkdir -p "$docs"
cd "$work" || exit 1

# Another program offers $2 (UTF-8) as selection $1 and keeps offering it.
offer() {
    e2e_on_exit
    printf '%s' "$2" >"$work/offered"
    xclip -quiet -selection "$1" -i "$work/offered" >/dev/null 2>&1 &
    owner_pid=$!
    e2e_until "xclip to own the $1 selection" offered "$1"
}
offered() { [ "$(xclip -o -selection "$1" 2>/dev/null)" = "$(cat "$work/offered")" ]; }
holds() { [ "$(xclip -o -selection "$1" 2>/dev/null)" = "$2" ]; }

save_and_expect() {
    e2e_keys "$frame" alt+f s
    printf '%b' "$1" >expected
    e2e_wait_bytes "$docs/page.txt" expected
}

printf 'alpha beta\r\n' >"$docs/page.txt"
e2e_start_tarvik "$docs" page.txt
e2e_maximize_document page
e2e_ok "the document is open and maximized"

offer clipboard "$(printf 'caf\xc3\xa9 \xe2\x82\xac \xe2\x86\x92\nnext')"
e2e_keys "$frame" ctrl+End ctrl+v
save_and_expect 'alpha beta\r\ncaf\xc3\xa9 \xe2\x82\xac \xe2\x86\x92\r\nnext'
e2e_ok "another program's clipboard pasted into the UTF-8 page as it was, its LF as CR LF"

e2e_keys "$frame" Up Home shift+End ctrl+c
e2e_until "the clipboard to hold the copied line" holds clipboard "$(printf 'caf\xc3\xa9 \xe2\x82\xac \xe2\x86\x92')"
e2e_ok "a line copied here reached another program as UTF-8"

offer primary 'PRI'
e2e_keys "$frame" ctrl+Home
# Far right of the first line: the end of "alpha beta".
xdotool mousemove --window "$frame" 700 62 click 2
save_and_expect 'alpha betaPRI\r\ncaf\xc3\xa9 \xe2\x82\xac \xe2\x86\x92\r\nnext'
e2e_ok "another program's primary selection went where the middle click was made"

e2e_keys "$frame" ctrl+End dead_acute e dead_grave a dead_diaeresis u
save_and_expect 'alpha betaPRI\r\ncaf\xc3\xa9 \xe2\x82\xac \xe2\x86\x92\r\nnext\xc3\xa9\xc3\xa0\xc3\xbc'
e2e_ok "dead keys composed into the page's UTF-8 letters"

e2e_keys "$frame" alt+f x
e2e_wait_exit "File > Exit"
e2e_ok "File > Exit ended the program"
echo "PASS: the clipboard, the primary selection and dead keys work with other programs"
