#!/usr/bin/env bash
# Starts the real program on an X server with files on its command line, one of
# them named like a Qt option (-style), and checks that the frame comes up and
# the program keeps running: Qt must not take "-style" for itself. The frame is
# shown only after every argument has been opened, and a file that could not be
# found would hold it back behind a message box.
# Usage: x11_command_line.sh /path/to/tarvik      (exit 77: skipped)
set -u

tarvik=${1:?usage: $0 /path/to/tarvik}
for tool in xvfb-run xdotool; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "SKIP: $tool is not installed"
        exit 77
    fi
done
if [ ! -x "$tarvik" ]; then
    echo "FAIL: $tarvik is not an executable"
    exit 1
fi
tarvik=$(cd "$(dirname "$tarvik")" && pwd)/$(basename "$tarvik")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'first\n' >"$work/first.txt"
printf 'a file, not an option\n' >"$work/-style"
printf 'second\n' >"$work/second.txt"

# Runs inside xvfb-run, with DISPLAY set.
# shellcheck disable=SC2016
inner='
cd "$1" || exit 1
"$2" first.txt -style second.txt >"$1/tarvik.log" 2>&1 &
pid=$!
window=
for _ in $(seq 1 100); do
    window=$(xdotool search --onlyvisible --name "The Geat Tarvik" 2>/dev/null | head -n 1)
    [ -n "$window" ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.2
done
status=0
if [ -z "$window" ] && ! kill -0 "$pid" 2>/dev/null; then
    echo "FAIL: tarvik exited before a window named \"The Geat Tarvik\" appeared"
    status=1
elif [ -z "$window" ]; then
    echo "FAIL: no window named \"The Geat Tarvik\" appeared within 20 s; shown instead:"
    for w in $(xdotool search --onlyvisible --name . 2>/dev/null); do
        echo "  \"$(xdotool getwindowname "$w")\""
    done
    status=1
else
    echo "ok: frame window $window (\"$(xdotool getwindowname "$window")\") is shown"
    if kill -0 "$pid" 2>/dev/null; then
        echo "ok: tarvik is still running with first.txt -style second.txt"
    else
        echo "FAIL: tarvik exited with the -style argument"
        status=1
    fi
fi
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
if grep -qi "style" "$1/tarvik.log"; then
    echo "FAIL: tarvik wrote about a style, so -style reached Qt"
    status=1
fi
if [ -s "$1/tarvik.log" ]; then
    echo "--- tarvik output:"
    cat "$1/tarvik.log"
fi
exit $status
'

xvfb-run -a -s "-screen 0 1024x768x24" bash -c "$inner" inner "$work" "$tarvik"
status=$?
if [ $status -eq 0 ]; then
    echo "PASS: the frame came up and -style did not reach Qt"
fi
exit $status
