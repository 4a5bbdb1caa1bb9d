#!/usr/bin/env bash
# The editor under the mouse on a real X server, as a user of a Linux edit control expects:
# text selected is the primary selection and a middle click pastes it where it is made; the
# bytes on disk after the save show it.
# Usage: x11_editor_mouse.sh /path/to/tarvik      (exit 77: skipped)
set -u

tarvik=${1:?usage: $0 /path/to/tarvik}
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/e2e/lib.sh
. "$here/lib.sh" || exit 1
e2e_need Xvfb xdotool cmp od
e2e_program

work=$(mktemp -d)
trap e2e_cleanup EXIT
e2e_start_x
docs="$work/docs"
mkdir -p "$docs"
cd "$work" || exit 1

printf 'alpha beta\r\n' >"$docs/page.txt"
e2e_start_tarvik "$docs" page.txt
e2e_maximize_document page
e2e_ok "the document is open and maximized"

# Selected with the keys; the middle click far below the text lands at its end.
e2e_keys "$frame" ctrl+Home shift+End
xdotool mousemove --window "$frame" 500 500 click 2
e2e_keys "$frame" alt+f s
printf 'alpha beta\r\nalpha beta' >expected
e2e_wait_bytes "$docs/page.txt" expected
e2e_ok "a middle click pasted the selection at the end, and Save wrote it"

# The primary selection stays what was selected: typing over it, a selection that the program
# makes (Edit > Select all) and the middle clicks' own pasting leave it as it was.
e2e_keys "$frame" ctrl+Home shift+End X alt+e a
xdotool mousemove --window "$frame" 500 500 click 2 click 2
e2e_keys "$frame" alt+f s
printf 'X\r\nalpha betaalpha betaalpha beta' >expected
e2e_wait_bytes "$docs/page.txt" expected
e2e_ok "the text selected, then typed over, was pasted twice"

e2e_keys "$frame" alt+f x
e2e_wait_exit "File > Exit"
e2e_ok "File > Exit ended the program"
echo "PASS: the primary selection went where the middle click was made"
