#!/usr/bin/env bash
# latency.sh [TARVIK]: typing latency of the program as a user sees it, measured from outside.
#
# For each document: a private Xvfb, a fresh home and session bus, the program opening the
# document; once its window is shown and its CPU time has stopped rising, the meter (keylat)
# puts the caret in place, sends N keys through XTest at random intervals and times each one
# until its glyph's pixels change on the screen; a BackSpace after every K keys erases them.
# Prints one table row per document, typed and erased medians (p95) in ms.
#
# The meter is not part of the program: its folder is TARVIK_LATENCY_METER, by default
# ../shared/latency beside the repository; the documents come from ../peer-race/gen-data.py
# next to it. Exit 77 (skipped) when either is missing.
#
# Environment: N=200 K=20 FILES="empty lf10m longline10m 100m" LOAD_TIMEOUT=300 SEED=1
#   TARVIK_LATENCY_DATA (the generated documents, kept: default $TMPDIR/tarvik-latency/data)
#   TARVIK_LATENCY_OUT (each run's samples and logs: default a new folder, removed unless set)
set -u
ROOT=$(cd "$(dirname "$0")/.." && pwd)
TARVIK=${1:-$ROOT/build/tarvik}
METER=${TARVIK_LATENCY_METER:-$ROOT/../shared/latency}
GEN=$METER/../peer-race/gen-data.py
N=${N:-200} K=${K:-20} SEED=${SEED:-1} LOAD_TIMEOUT=${LOAD_TIMEOUT:-300}
FILES=${FILES:-"empty lf10m longline10m 100m"}
DATA=${TARVIK_LATENCY_DATA:-${TMPDIR:-/tmp}/tarvik-latency/data}

skip() {
    echo "SKIP: $*"
    exit 77
}
[ -f "$METER/keylat.c" ] ||
    skip "the latency meter is missing: no keylat.c in $METER (set TARVIK_LATENCY_METER to its folder)"
[ -f "$GEN" ] || skip "the documents' generator is missing: no $GEN"
[ -x "$TARVIK" ] || {
    echo "FAIL: $TARVIK is not an executable"
    exit 1
}
TARVIK=$(cd "$(dirname "$TARVIK")" && pwd)/$(basename "$TARVIK")
for tool in cc Xvfb xdotool dbus-daemon python3; do
    command -v "$tool" >/dev/null 2>&1 || skip "$tool is not installed (scripts/setup.sh installs it)"
done

RUN=$(mktemp -d "${TMPDIR:-/tmp}/tarvik-latency.XXXXXX")
OUT=${TARVIK_LATENCY_OUT:-$RUN/results}
mkdir -p "$OUT"
XVFB_PID="" BUS_PID="" EDITOR_PID=""
stop_pid() { # TERM, then KILL after 3 s; only this process
    local p=$1 _
    [ -n "$p" ] && kill -0 "$p" 2>/dev/null || return 0
    kill -TERM "$p" 2>/dev/null
    for _ in $(seq 30); do
        kill -0 "$p" 2>/dev/null || break
        sleep 0.1
    done
    kill -KILL "$p" 2>/dev/null
    wait "$p" 2>/dev/null
    return 0
}
end_run() {
    stop_pid "$EDITOR_PID"
    stop_pid "$BUS_PID"
    stop_pid "$XVFB_PID"
    EDITOR_PID="" BUS_PID="" XVFB_PID=""
}
# shellcheck disable=SC2317 # run by the trap
cleanup() {
    end_run
    # The samples stay where the caller asked for them.
    if [ -n "${TARVIK_LATENCY_OUT:-}" ]; then rm -rf "${RUN:?}/home" "${RUN:?}/docs"; else rm -rf "${RUN:?}"; fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM

KEYLAT=$RUN/keylat
cc -O2 -Wall -o "$KEYLAT" "$METER/keylat.c" -lXtst -lXext -lX11 -lm ||
    skip "the meter does not build (it needs libx11-dev, libxext-dev and libxtst-dev)"
[ -f "$DATA/lf50m.asp" ] || python3 "$GEN" "$DATA" >/dev/null || exit 1

mkdir -p "$RUN/docs"
document() { # the path of document $1, made if need be
    case $1 in
    empty) : >"$RUN/docs/empty.asp" ;;
    100m) [ -s "$RUN/docs/100m.asp" ] || cat "$DATA/lf50m.asp" "$DATA/lf50m.asp" >"$RUN/docs/100m.asp" ;;
    *) [ -f "$DATA/$1.asp" ] || return 1 ;;
    esac
    case $1 in
    empty | 100m) echo "$RUN/docs/$1.asp" ;;
    *) echo "$DATA/$1.asp" ;;
    esac
}
caret_keys() { # the caret at the end of the first line, or of the only one
    case $1 in
    empty | longline10m) echo "ctrl+End" ;;
    *) echo "ctrl+Home End" ;;
    esac
}
label() {
    case $1 in
    empty) echo "empty" ;;
    lf10m) echo "10 MB, many lines" ;;
    longline10m) echo "10 MB, one line" ;;
    100m) echo "100 MB" ;;
    *) echo "$1" ;;
    esac
}

start_xvfb() {
    : >"$RUN/display"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$RUN/display" >/dev/null 2>&1 &
    XVFB_PID=$!
    local deadline=$((SECONDS + 60))
    until grep -q '^[0-9]' "$RUN/display" 2>/dev/null; do
        if ! kill -0 "$XVFB_PID" 2>/dev/null || [ "$SECONDS" -ge "$deadline" ]; then skip "Xvfb did not start"; fi
        sleep 0.05
    done
    DISPLAY=":$(head -n 1 "$RUN/display")"
    export DISPLAY
}
cpu_ticks() { # utime + stime of process $1
    local line rest
    read -r line <"/proc/$1/stat" 2>/dev/null || return 1
    rest=${line##*) }
    # shellcheck disable=SC2086
    set -- $rest
    echo $((${12} + ${13}))
}
# Sets WIN once the program's window is shown and it has used at most 20 ms of CPU in a second.
wait_shown_idle() {
    local deadline=$((SECONDS + LOAD_TIMEOUT)) prev now since
    WIN=
    until [ -n "$WIN" ]; do
        if ! kill -0 "$EDITOR_PID" 2>/dev/null || [ "$SECONDS" -ge "$deadline" ]; then return 1; fi
        sleep 0.05
        WIN=$(xdotool search --onlyvisible --maxdepth 1 --pid "$EDITOR_PID" 2>/dev/null | head -n 1)
    done
    prev=$(cpu_ticks "$EDITOR_PID") || return 1
    since=$SECONDS
    while [ $((SECONDS - since)) -lt 2 ]; do
        sleep 0.1
        now=$(cpu_ticks "$EDITOR_PID") || return 1
        [ "$SECONDS" -lt "$deadline" ] || return 1
        if [ $((now - prev)) -gt 2 ]; then
            prev=$now
            since=$SECONDS
        fi
    done
}
value() { sed -n "s/.* $1=\([^ ]*\).*/\1/p" <<<"$2"; }

echo "Typing latency of $TARVIK, medians (p95) in ms; $N keys, $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
echo
echo "| file | typed | erased |"
echo "| --- | --- | --- |"
for f in $FILES; do
    path=$(document "$f") || {
        echo "| $(label "$f") | no document $f.asp in $DATA | |"
        continue
    }
    cat -- "$path" >/dev/null # from the page cache, as a user's second opening
    start_xvfb
    rm -rf "${RUN:?}/home"
    mkdir -p "$RUN/home/config" "$RUN/home/data" "$RUN/home/cache" "$RUN/home/state" "$RUN/home/run"
    chmod 700 "$RUN/home/run"
    bus=$(dbus-daemon --session --fork --print-address=1 --print-pid=1)
    BUS_PID=$(sed -n 2p <<<"$bus")
    env HOME="$RUN/home" XDG_CONFIG_HOME="$RUN/home/config" XDG_DATA_HOME="$RUN/home/data" \
        XDG_CACHE_HOME="$RUN/home/cache" XDG_STATE_HOME="$RUN/home/state" XDG_RUNTIME_DIR="$RUN/home/run" \
        DBUS_SESSION_BUS_ADDRESS="$(sed -n 1p <<<"$bus")" QT_QPA_PLATFORM=xcb \
        "$TARVIK" "$path" >"$OUT/$f.tarvik.log" 2>&1 &
    EDITOR_PID=$!
    if wait_shown_idle; then
        "$KEYLAT" -w "$WIN" -n "$N" -k "$K" -p "$(caret_keys "$f")" -s "$SEED" -L 180 \
            -o "$OUT/$f.csv" >"$OUT/$f.summary" 2>"$OUT/$f.log"
        rc=$?
        typed=$(grep '^typed' "$OUT/$f.summary")
        erased=$(grep '^erased' "$OUT/$f.summary")
        if [ -n "$typed" ]; then
            note=
            [ "$rc" -eq 0 ] || note=" (meter status $rc: $OUT/$f.log)"
            echo "| $(label "$f") | $(value median "$typed") ($(value p95 "$typed")) |" \
                "$(value median "$erased") ($(value p95 "$erased"))$note |"
        else
            echo "| $(label "$f") | $(head -n 1 "$OUT/$f.summary") | |"
        fi
    else
        echo "| $(label "$f") | not shown and idle within $LOAD_TIMEOUT s | |"
    fi
    end_run
done
[ -n "${TARVIK_LATENCY_OUT:-}" ] && echo && echo "samples and logs: $OUT"
exit 0
