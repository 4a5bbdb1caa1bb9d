#!/usr/bin/env bash
# Drives the real program on a private X server with xdotool as a user would, with keys and
# clicks only, and checks the bytes on disk after each scenario: a new document saved with
# Save as, Replace All and Save, the question on closing a modified document (Cancel, No,
# Yes), and Exit with two modified documents.
# Usage: x11_e2e.sh /path/to/tarvik      (exit 77: skipped)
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

frame_only='^The Geat Tarvik$'

# --- a. new document, Save as -----------------------------------------------------------
echo "== a. a new document saved with Save as"
e2e_start_tarvik "$docs"
e2e_keys "$frame" alt+f n
e2e_maximize_document Untitled
e2e_ok "File > New opened an Untitled document"
e2e_type "$frame" "line one"
e2e_keys "$frame" Return
e2e_type "$frame" "line two"
e2e_keys "$frame" alt+f a
e2e_wait_dialog '^Save As'
dialog=$found
e2e_type "$dialog" page
e2e_keys "$dialog" Return
e2e_wait_gone "$dialog" '^Save As'
printf 'line one\r\nline two' >expected
e2e_wait_bytes "$docs/page.asp" expected
e2e_ok "Save as \"page\" with type ASP wrote page.asp with the typed text and CR LF"
e2e_wait_title '^The Geat Tarvik - \[page\]'
e2e_ok "the document is now called page"
e2e_focus "$frame"
e2e_keys "$frame" alt+f c
e2e_wait_title "$frame_only"
e2e_ok "File > Close closed the saved document without a question"
e2e_keys "$frame" alt+f x
e2e_wait_exit "File > Exit"
e2e_ok "File > Exit ended the program"
[ "$(ls "$docs")" = page.asp ] || e2e_fail "the folder holds more than page.asp: $(ls -a "$docs")"
e2e_ok "no other file was left beside page.asp"

# --- b. open from the command line, Replace All, Save -----------------------------------
echo "== b. Replace All and Save"
e2e_start_tarvik "$docs" page.asp
e2e_maximize_document page
e2e_ok "tarvik page.asp opened the document"
e2e_replace_all line row
e2e_ok "Replace All ended with the finished box, dismissed with Enter"
e2e_focus "$replace"
e2e_keys "$replace" Escape
e2e_wait_gone "$replace" '^Replace'
e2e_ok "Escape closed the Replace dialog"
cmp -s "$docs/page.asp" expected || e2e_fail "page.asp changed before Save"
e2e_focus "$frame"
e2e_keys "$frame" alt+f s
printf 'row one\r\nrow two' >expected
e2e_wait_bytes "$docs/page.asp" expected
e2e_ok "File > Save wrote both replacements"
e2e_keys "$frame" alt+f x
e2e_wait_exit "File > Exit"
e2e_ok "File > Exit ended the program without a question"

# --- c. the question on closing a modified document -------------------------------------
echo "== c. closing a modified document: Cancel, No, Yes"
e2e_start_tarvik "$docs" page.asp
e2e_maximize_document page
e2e_type "$frame" X
e2e_keys "$frame" alt+f c
e2e_wait_dialog '^Confirm'
box=$found
e2e_keys "$box" Escape
e2e_wait_gone "$box" '^Confirm'
e2e_wait_title '^The Geat Tarvik - \[page\]'
cmp -s "$docs/page.asp" expected || e2e_fail "page.asp changed after Cancel"
e2e_ok "Cancel (Escape) kept the document open and the file unchanged"
e2e_focus "$frame"
e2e_keys "$frame" alt+f c
e2e_wait_dialog '^Confirm'
box=$found
e2e_ok "File > Close asked again: the document was still modified"
e2e_keys "$box" alt+n
e2e_wait_gone "$box" '^Confirm'
e2e_wait_title "$frame_only"
cmp -s "$docs/page.asp" expected || e2e_fail "page.asp changed after No"
e2e_ok "No (Alt+N) closed the document and left the file unchanged"

e2e_focus "$frame"
e2e_keys "$frame" alt+f o
e2e_wait_dialog '^Open'
dialog=$found
e2e_type "$dialog" page.asp
e2e_keys "$dialog" Return
e2e_wait_gone "$dialog" '^Open'
e2e_focus "$frame"
e2e_maximize_document page
e2e_ok "File > Open opened page.asp"
e2e_type "$frame" Y
e2e_keys "$frame" alt+f c
e2e_wait_dialog '^Confirm'
box=$found
e2e_keys "$box" alt+y
e2e_wait_gone "$box" '^Confirm'
e2e_wait_title "$frame_only"
printf 'Yrow one\r\nrow two' >expected
e2e_wait_bytes "$docs/page.asp" expected
e2e_ok "Yes (Alt+Y) saved the edit and closed the document"
e2e_focus "$frame"
e2e_keys "$frame" alt+f x
e2e_wait_exit "File > Exit"

# --- d. Exit with two modified documents ------------------------------------------------
echo "== d. Exit with two modified documents, No to both"
printf 'notes\r\n' >"$docs/notes.txt"
cp "$docs/notes.txt" notes.expected
e2e_start_tarvik "$docs" page.asp notes.txt
e2e_maximize_document page
e2e_type "$frame" 1
e2e_keys "$frame" alt+w 2
e2e_wait_title '^The Geat Tarvik - \[notes\]'
e2e_ok "Window > 2 activated notes"
e2e_type "$frame" 2
e2e_keys "$frame" alt+f x
for n in 1 2; do
    e2e_wait_dialog '^Confirm'
    box=$found
    e2e_keys "$box" alt+n
    e2e_wait_gone "$box" '^Confirm'
    e2e_ok "question $n answered No"
done
e2e_wait_exit "No to both questions"
e2e_ok "the program ended after the second No"
cmp -s "$docs/page.asp" expected || e2e_fail "page.asp changed though No was answered"
cmp -s "$docs/notes.txt" notes.expected || e2e_fail "notes.txt changed though No was answered"
e2e_ok "page.asp and notes.txt are unchanged"

echo "PASS: every scenario drove the real program and left the expected bytes on disk"
