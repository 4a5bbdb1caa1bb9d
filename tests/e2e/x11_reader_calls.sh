#!/usr/bin/env bash
# Calls a screen reader may make with numbers far out, over AT-SPI on a private D-Bus session:
# each is answered at once, for the text there is, and the program goes on.
# Usage: x11_reader_calls.sh /path/to/tarvik      (exit 77: skipped)
set -u

tarvik=${1:?usage: $0 /path/to/tarvik}
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/e2e/lib.sh
. "$here/lib.sh" || exit 1
e2e_need Xvfb xdotool gdbus python3
e2e_need_atspi
e2e_program

work=$(mktemp -d)
trap e2e_cleanup EXIT
printf 'one two\r\nthree\r\n' >"$work/notes.txt"

cat >"$work/check.py" <<'PY'
import ast
import re
import subprocess
import sys
import time

patience = float(sys.argv[1])
failures = []


def check(ok, what):
    print(("ok: " if ok else "FAIL: ") + what)
    if not ok:
        failures.append(what)


def call(address, dest, path, method, *args):
    """The reply as Python values, or None when there is none within the patience."""
    try:
        out = subprocess.run(["gdbus", "call", "--address", address, "--dest", dest, "--object-path", path,
                              "--timeout", str(int(patience)), "--method", method, *args],
                             capture_output=True, text=True, timeout=patience + 10)
    except subprocess.TimeoutExpired:
        return None
    if out.returncode != 0:
        print("  %s: %s" % (method, out.stderr.strip()))
        return None
    text = re.sub(r"(@[a-z()]+|\b(objectpath|uint32|int32)) ", "", out.stdout.strip())
    text = re.sub(r"\btrue\b", "True", re.sub(r"\bfalse\b", "False", text))
    return ast.literal_eval(text.replace("<", "").replace(">", ""))


bus = subprocess.run(["gdbus", "call", "--session", "--dest", "org.a11y.Bus", "--object-path", "/org/a11y/bus",
                      "--method", "org.a11y.Bus.GetAddress"], capture_output=True, text=True)
address = ast.literal_eval(bus.stdout.strip())[0]
registry = ("org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root")


def find_editor():
    deadline = time.monotonic() + patience
    while time.monotonic() < deadline:
        apps = call(address, *registry, "org.a11y.atspi.Accessible.GetChildren") or ([],)
        todo = list(apps[0])
        seen = 0
        while todo and seen < 500:
            dest, path = todo.pop(0)
            seen += 1
            role = call(address, dest, path, "org.a11y.atspi.Accessible.GetRoleName")
            name = call(address, dest, path, "org.freedesktop.DBus.Properties.Get", "org.a11y.atspi.Accessible", "Name")
            if role == ("text",) and name == ("Editor",):
                return dest, path
            todo += list((call(address, dest, path, "org.a11y.atspi.Accessible.GetChildren") or ([],))[0])
        time.sleep(0.1)
    return None


editor = find_editor()
if editor is None:
    print("FAIL: no editor on the AT-SPI bus within %s s" % patience)
    sys.exit(1)


def text():
    count = call(address, *editor, "org.freedesktop.DBus.Properties.Get", "org.a11y.atspi.Text", "CharacterCount")
    return call(address, *editor, "org.a11y.atspi.Text.GetText", "0", str(count[0]))[0]


count = len(text())
whole = call(address, *editor, "org.a11y.atspi.Text.GetRangeExtents", "0", str(count), "0")
far = call(address, *editor, "org.a11y.atspi.Text.GetRangeExtents", "0", "2147483647", "0")
check(far is not None and far == whole, "the extents of 0 to INT_MAX are those of the whole text: %s, %s" % (far, whole))

before = text()
reply = call(address, *editor, "org.a11y.atspi.EditableText.InsertText", "0", "''", "2147483647")
check(reply is not None and text() == before, "InsertText of nothing at a length of INT_MAX inserts nothing")
call(address, *editor, "org.a11y.atspi.EditableText.InsertText", "0", "'xyz'", "10")
check(text() == "xyz" + before, "a length beyond the text inserts the text given: %r" % text()[:12])
call(address, *editor, "org.a11y.atspi.EditableText.InsertText", "0", "'ab'", "1")
check(text() == "axyz" + before, "a length within the text inserts that much: %r" % text()[:12])
sys.exit(1 if failures else 0)
PY

e2e_start_x
bus_pid=
e2e_on_exit() { e2e_stop "$bus_pid"; }
e2e_start_session_bus

e2e_start_tarvik "$work" notes.txt
python3 "$work/check.py" "$e2e_patience" || e2e_fail "a reader's call with numbers far out was not answered as it should"
e2e_alive || e2e_fail "tarvik ended after the reader's calls"
echo "PASS: a screen reader's calls with numbers far out are answered for the text there is"
