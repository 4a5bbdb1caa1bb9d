#!/usr/bin/env bash
# Unsaved work survives a crash: the real program is killed with SIGKILL once its journal holds
# what was typed (and, the second time, a Replace All), started again, asked whether to recover,
# answered Yes, and the recovered document saved: the file must hold exactly what was typed.
# Usage: x11_recovery.sh /path/to/tarvik      (exit 77: skipped)
set -u

tarvik=${1:?usage: $0 /path/to/tarvik}
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/e2e/lib.sh
. "$here/lib.sh" || exit 1
e2e_need Xvfb xdotool cmp od perl
e2e_program

work=$(mktemp -d)
trap e2e_cleanup EXIT
e2e_start_x
export XDG_STATE_HOME="$work/state"
journals="$XDG_STATE_HOME/tarvik"
docs="$work/docs"
mkdir -p "$docs"
cd "$work" || exit 1

# The text that the journal $1 gives when its edits are made on file $2, read as the program
# reads it (line breaks as CR LF). A record cut short ends it.
replayed() {
    perl -e '
        local $/;
        open(my $j, "<:raw", $ARGV[0]) or exit 1; my $journal = <$j>;
        open(my $d, "<:raw", $ARGV[1]) or exit 1; my $text = <$d>;
        $text =~ s/\r\n|\r|\n/\r\n/g;
        my $at = 12;
        $at += 8 + unpack("Q<", substr($journal, $at, 8)) + 8;
        # The copy of the file the edits were made on.
        my $copy = unpack("Q<", substr($journal, $at, 8));
        $at += 8 + ($copy == ~0 ? 0 : $copy);
        while ($at + 24 <= length $journal) {
            my ($length, $position, $removed) = unpack("Q<Q<Q<", substr($journal, $at, 24));
            last if $at + 16 + $length > length $journal;
            substr($text, $position, $removed) = substr($journal, $at + 24, $length - 16);
            $at += 16 + $length;
        }
        print $text;' "$1" "$2"
}

journal_gives() {
    local journal
    journal=$(ls "$journals"/*.journal 2>/dev/null | head -n 1)
    [ -n "$journal" ] && cmp -s <(replayed "$journal" "$1") "$2"
}

# Waits until the journal in the state folder gives the bytes of file $2 from file $1.
wait_journal() {
    e2e_until "the journal to hold the edits" journal_gives "$1" "$2"
}

has_journal() { [ -n "$(ls "$journals"/*.journal 2>/dev/null)" ]; }

kill_tarvik() {
    kill -KILL "$tarvik_pid"
    wait "$tarvik_pid" 2>/dev/null
    tarvik_pid=
}

# Starts the program with no file, answers Yes to the recovery question, saves the document
# named $1 and waits for the file $2 to hold the bytes of $3.
recover_and_save() {
    # The question comes once the frame is shown, and takes the keyboard from it.
    e2e_launch_tarvik "$docs"
    e2e_wait_dialog '^Confirm'
    box=$found
    e2e_keys "$box" alt+y
    e2e_wait_gone "$box" '^Confirm'
    e2e_ok "the next start asked to recover, answered Yes"
    e2e_focus "$frame"
    e2e_maximize_document "$1"
    e2e_keys "$frame" alt+f s
    e2e_wait_bytes "$2" "$3"
}

# --- a. killed in the middle of typing ----------------------------------------------------
echo "== a. SIGKILL while typing"
printf 'line one\nline two' >"$docs/page.txt"
cp "$docs/page.txt" loaded
e2e_start_tarvik "$docs" page.txt
e2e_maximize_document page
e2e_type "$frame" Hello
e2e_keys "$frame" Return
e2e_type "$frame" "world "
printf 'Hello\r\nworld line one\r\nline two' >expected
wait_journal loaded expected
e2e_ok "the journal holds what was typed"
kill_tarvik
cmp -s "$docs/page.txt" loaded || e2e_fail "page.txt changed before it was saved"
recover_and_save page "$docs/page.txt" expected
e2e_ok "the recovered document saved exactly what was typed"
e2e_keys "$frame" alt+f x
e2e_wait_exit "File > Exit"
[ -z "$(ls "$journals"/*.journal 2>/dev/null)" ] || e2e_fail "a journal was left after a clean exit: $(ls "$journals")"
e2e_ok "nothing was left in the state folder after a clean exit"

# --- b. killed after a Replace All --------------------------------------------------------
echo "== b. SIGKILL after Replace All"
cp "$docs/page.txt" loaded
e2e_start_tarvik "$docs" page.txt
e2e_maximize_document page
e2e_replace_all line row
e2e_focus "$replace"
e2e_keys "$replace" Escape
e2e_wait_gone "$replace" '^Replace'
printf 'Hello\r\nworld row one\r\nrow two' >expected
wait_journal loaded expected
e2e_ok "the journal holds the Replace All"
kill_tarvik
recover_and_save page "$docs/page.txt" expected
e2e_ok "the recovered document saved both replacements"
e2e_keys "$frame" alt+f x
e2e_wait_exit "File > Exit"

# --- c. the session ends ------------------------------------------------------------------
# The journal on disk is what counts: the signal must end the program without removing it.
for signal in TERM HUP; do
    echo "== c. SIG$signal"
    cp "$docs/page.txt" loaded
    e2e_start_tarvik "$docs" page.txt
    e2e_maximize_document page
    e2e_keys "$frame" ctrl+End
    e2e_type "$frame" " $signal"
    cp loaded expected
    printf ' %s' "$signal" >>expected
    wait_journal loaded expected
    kill -"$signal" "$tarvik_pid"
    e2e_until "tarvik to end on SIG$signal" e2e_ended
    status=0
    wait "$tarvik_pid" 2>/dev/null || status=$?
    tarvik_pid=
    [ "$status" -eq $((128 + $(kill -l "$signal"))) ] || e2e_fail "tarvik ended with status $status on SIG$signal"
    e2e_ok "SIG$signal ended the program as the signal does"
    recover_and_save page "$docs/page.txt" expected
    e2e_ok "the edits made before SIG$signal came back"
    e2e_keys "$frame" alt+f x
    e2e_wait_exit "File > Exit"
done

# --- d. Exit, No ----------------------------------------------------------------------------
echo "== d. edits given up at Exit"
cp "$docs/page.txt" loaded
e2e_start_tarvik "$docs" page.txt
e2e_maximize_document page
e2e_type "$frame" "given up "
{ printf 'given up '; cat loaded; } >expected
wait_journal loaded expected
e2e_keys "$frame" alt+f x
e2e_wait_dialog '^Confirm'
e2e_keys "$found" alt+n
e2e_wait_exit "File > Exit, No"
cmp -s "$docs/page.txt" loaded || e2e_fail "page.txt changed though No was answered"
[ -z "$(ls "$journals"/*.journal 2>/dev/null)" ] || e2e_fail "a journal was left after Exit, No: $(ls "$journals")"
e2e_ok "Exit answered No left no journal"

# --- e. the X server goes -------------------------------------------------------------------
# Qt ends the program when its display connection breaks: the journal must stay, synced.
echo "== e. the X server ends"
cp "$docs/page.txt" loaded
e2e_start_tarvik "$docs" page.txt
e2e_maximize_document page
e2e_type "$frame" "display gone "
{ printf 'display gone '; cat loaded; } >expected
wait_journal loaded expected
kill "$xvfb_pid"
wait "$xvfb_pid" 2>/dev/null
xvfb_pid=
e2e_until "tarvik to end with its display" e2e_ended
wait "$tarvik_pid" 2>/dev/null
tarvik_pid=
journal_gives loaded expected || e2e_fail "the journal was lost with the display: $(ls "$journals")"
e2e_ok "the journal stayed when the display went"
e2e_start_x
export XDG_STATE_HOME="$work/state"
recover_and_save page "$docs/page.txt" expected
e2e_ok "the edits made before the display went came back"
e2e_keys "$frame" alt+f x
e2e_wait_exit "File > Exit"

# --- f. SIGTERM in the middle of a save ------------------------------------------------------
# A file with a second name is written over in place. gdb holds the thread that saves where it
# has taken the room for the new bytes and not yet written them; SIGTERM comes then, and the
# saving thread is let go only once the program has ended or its signal thread waits. The save
# must end before the program does, rather than leave the old bytes and zeros.
echo "== f. SIGTERM while saving in place"

# Process $1 has ended, or its thread that hears the end signals waits (futex) rather than
# reading its pipe.
signal_heard() {
    local task
    kill -0 "$1" 2>/dev/null || return 0
    for task in /proc/"$1"/task/*; do
        [ "$(cat "$task/comm" 2>/dev/null)" = tarvik-signals ] || continue
        [ "$(cut -d' ' -f1 "$task/syscall" 2>/dev/null)" = 202 ] && return 0
    done
    return 1
}

# Whether gdb may attach to a process that is not its own child.
may_attach() { [ "$(id -u)" = 0 ] || [ "$(cat /proc/sys/kernel/yama/ptrace_scope 2>/dev/null || echo 0)" = 0 ]; }

if ! command -v gdb >/dev/null 2>&1; then
    echo "skipped: gdb is not installed"
elif ! may_attach; then
    echo "skipped: gdb may not attach to the program (kernel.yama.ptrace_scope)"
else
    perl -e 'print "a line of the file that is saved in place\n" x 1500000' >"$docs/linked.txt"
    ln -f "$docs/linked.txt" "$docs/other-name.txt"
    e2e_start_tarvik "$docs" linked.txt
    e2e_maximize_document linked
    e2e_type "$frame" "saved "
    { printf 'saved '; sed 's/$/\r/' "$docs/other-name.txt"; } >expected
    e2e_until "the journal to be made" has_journal
    mkfifo "$work/gdb.in"
    # Its commands come one by one through the pipe, as the steps below call for them.
    # It attaches without stopping the program, and sets a breakpoint once it has read the
    # program's libraries.
    gdb -q -nx -ex 'set confirm off' -ex 'set non-stop on' -ex "attach $tarvik_pid &" \
        -ex 'handle SIGTERM nostop noprint pass' <"$work/gdb.in" >"$work/gdb.log" 2>&1 &
    gdb_pid=$!
    exec 7>"$work/gdb.in"
    e2e_until "gdb to attach" grep -q '^Using host libthread_db' "$work/gdb.log"
    printf 'break posix_fallocate\necho watching-fallocate\\n\n' >&7
    e2e_until "gdb to watch for posix_fallocate" grep -q 'watching-fallocate' "$work/gdb.log"
    e2e_keys "$frame" alt+f s
    e2e_until "the save to take room" grep -q 'hit Breakpoint 1, .*posix_fallocate' "$work/gdb.log"
    echo finish >&7
    e2e_until "the room to be taken" grep -q 'Value returned' "$work/gdb.log"
    kill -TERM "$tarvik_pid"
    # Ending here is the fault looked for: it is told below by what the file holds.
    held_pid=$tarvik_pid tarvik_pid=
    e2e_until "the signal to be heard" signal_heard "$held_pid"
    tarvik_pid=$held_pid
    printf 'detach\nquit\n' >&7
    exec 7>&-
    e2e_until "tarvik to end on SIGTERM" e2e_ended
    status=0
    wait "$tarvik_pid" 2>/dev/null || status=$?
    tarvik_pid=
    wait "$gdb_pid"
    [ "$status" -eq 143 ] || e2e_fail "tarvik ended with status $status on SIGTERM: $(cat "$work/gdb.log")"
    cmp -s "$docs/linked.txt" expected || e2e_fail "the file was left half saved ($(stat -c %s "$docs/linked.txt") bytes)"
    e2e_ok "SIGTERM waited for the save in place to end"
fi

echo "PASS: the work of a killed program came back byte for byte"
