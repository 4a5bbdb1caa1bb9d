#!/usr/bin/env bash
# Reads the running program the way a screen reader does, over AT-SPI on a private D-Bus
# session: the frame, the tool buttons with their hints, the menus, the status panels, and
# each document's editor with the text of the file it opened, read by line and word, and
# edited by the reader.
# Usage: x11_atspi.sh /path/to/tarvik      (exit 77: skipped)
set -u

tarvik=${1:?usage: $0 /path/to/tarvik}
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/e2e/lib.sh
. "$here/lib.sh" || exit 1
e2e_need Xvfb xdotool
e2e_need_atspi
python=
for candidate in /usr/bin/python3 python3; do
    if "$candidate" -c 'import gi; gi.require_version("Atspi", "2.0"); from gi.repository import Atspi' \
        >/dev/null 2>&1; then
        python=$candidate
        break
    fi
done
if [ -z "$python" ]; then
    echo "SKIP: no python3 with the AT-SPI bindings (python3-pyatspi) is installed"
    exit 77
fi
e2e_program

work=$(mktemp -d)
trap e2e_cleanup EXIT
printf '<%% Response.Write("first") %%>\r\n<p>caf\xe9</p>\r\n' >"$work/first.asp"
printf '<html>second</html>\r\n' >"$work/second.htm"

cat >"$work/check.py" <<'EOF'
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi

failures = []


def check(ok, what):
    print(("ok: " if ok else "FAIL: ") + what)
    if not ok:
        failures.append(what)


def descendants(node, depth=0):
    if depth > 30:
        return
    yield node
    for i in range(node.get_child_count()):
        child = node.get_child_at_index(i)
        if child is not None:
            yield from descendants(child, depth + 1)


def text_of(node):
    if "Text" not in node.get_interfaces():
        return None
    return Atspi.Text.get_text(node, 0, Atspi.Text.get_character_count(node))


def find_app():
    desktop = Atspi.get_desktop(0)
    deadline = time.monotonic() + float(sys.argv[1])
    while time.monotonic() < deadline:
        for i in range(desktop.get_child_count()):
            app = desktop.get_child_at_index(i)
            if app is None:
                continue
            for j in range(app.get_child_count()):
                frame = app.get_child_at_index(j)
                if frame is not None and frame.get_name() == "The Geat Tarvik":
                    return app, frame
        time.sleep(0.1)
    return None, None


# The frame is shown by then; its application registers on the bus on its own time.
app, frame = find_app()
if frame is None:
    print('FAIL: waited %s s for an application with a frame "The Geat Tarvik" on the AT-SPI bus' % sys.argv[1])
    sys.exit(1)
check(True, 'the frame "The Geat Tarvik" of application "%s" is on the AT-SPI bus' % app.get_name())
nodes = list(descendants(frame))


def with_role(role):
    return [n for n in nodes if n.get_role_name() == role]


buttons = [(n.get_name(), n.get_description()) for n in with_role("push button")]
hints = ["New Document", "Open Document", "Save Document", "Print Document", "Cut", "Copy", "Paste", "Undo"]
check(buttons == [(h, h) for h in hints], "tool buttons named and described by their hints: %s" % buttons)

bars = with_role("menu bar")
check(len(bars) == 1, "one menu bar")
if bars:
    bar = bars[0]
    menus = [bar.get_child_at_index(i).get_name() for i in range(bar.get_child_count())]
    check(menus == ["File", "Edit", "Search", "Character", "Window", "Help"], "menus %s" % menus)
items = with_role("menu item")
unnamed = [n for n in items if not n.get_name()]
check(len(items) > 20 and not unnamed, "%d menu items, %d of them without a name" % (len(items), len(unnamed)))

panels = [n.get_name() for s in with_role("status bar") for n in descendants(s) if n.get_role_name() == "label"]
check(len(panels) == 2 and all(panels), "status panels read %s" % panels)

editors = sorted(text_of(n) or "" for n in with_role("text") if n.get_name() == "Editor")
expected = sorted(['<% Response.Write("first") %>\n<p>caf\u00e9</p>\n', "<html>second</html>\n"])
check(editors == expected, "the documents' editors read %r" % editors)

# Read as a screen reader moves through it: by line and by word, then edited by the reader.
first = [n for n in with_role("text") if n.get_name() == "Editor" and (text_of(n) or "").startswith("<%")]
if first:
    editor = first[0]
    line = Atspi.Text.get_text_at_offset(editor, 3, Atspi.TextBoundaryType.LINE_START)
    check((line.content, line.start_offset) == ('<% Response.Write("first") %>\n', 0),
          "the line at offset 3 reads %r from %d" % (line.content, line.start_offset))
    word = Atspi.Text.get_text_at_offset(editor, 34, Atspi.TextBoundaryType.WORD_START)
    check((word.content, word.start_offset) == ("caf\u00e9", 33),
          "the word at offset 34 reads %r from %d" % (word.content, word.start_offset))
    box = Atspi.Text.get_character_extents(editor, 1, Atspi.CoordType.SCREEN)
    check(box.width > 0 and box.height > 0, "a character has extents on screen: %dx%d" % (box.width, box.height))
    Atspi.EditableText.insert_text(editor, 0, "X", 1)
    check((text_of(editor) or "").startswith('X<% Response'), "the reader's insert_text put X at the start")
else:
    check(False, "the editor of first.asp is on the bus")

sys.exit(1 if failures else 0)
EOF

e2e_start_x
bus_pid=
e2e_on_exit() { e2e_stop "$bus_pid"; }
e2e_start_session_bus

e2e_start_tarvik "$work" first.asp second.htm
"$python" "$work/check.py" "$e2e_patience" || e2e_fail "a screen reader does not find what it should"
echo "PASS: a screen reader finds every part named and reads the documents' text"
