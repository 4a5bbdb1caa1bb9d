#!/usr/bin/env bash
# Starts the real program on an X server with files on its command line, one of
# them named like a Qt option (-style), and checks that the frame comes up and
# the program keeps running: Qt must not take "-style" for itself. The frame is
# shown only after every argument has been opened, and a file that could not be
# found would hold it back behind a message box.
# Usage: x11_command_line.sh /path/to/tarvik      (exit 77: skipped)
set -u

tarvik=${1:?usage: $0 /path/to/tarvik}
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/e2e/lib.sh
. "$here/lib.sh" || exit 1
e2e_need Xvfb xdotool
e2e_program

work=$(mktemp -d)
trap e2e_cleanup EXIT
e2e_start_x
printf 'first\n' >"$work/first.txt"
printf 'a file, not an option\n' >"$work/-style"
printf 'second\n' >"$work/second.txt"

e2e_start_tarvik "$work" first.txt -style second.txt
e2e_ok "frame window $frame (\"$(e2e_name "$frame")\") is shown"
e2e_alive || e2e_fail "tarvik exited with the -style argument"
e2e_ok "tarvik is still running with first.txt -style second.txt"
if grep -qi "style" "$log"; then
    e2e_fail "tarvik wrote about a style, so -style reached Qt"
fi
echo "PASS: the frame came up and -style did not reach Qt"
