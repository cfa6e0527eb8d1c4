#!/usr/bin/python3
"""Reads a running program through AT-SPI, as a screen reader does.

  atspi.py tree PID            every node: role, name, description, text
  atspi.py text PID NAME       the text of the node with that name
  atspi.py focused PID         role and name of the node holding the focus
  atspi.py events PID SECONDS  text and focus changes, until SECONDS pass
                               ("ready" once listening); PID 0: of every
                               program on the bus
Exits 1 when the program is not on the bus.
"""
import sys

import pyatspi
from gi.repository import GLib


def application(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        try:
            if app is not None and app.get_process_id() == pid:
                return app
        except Exception:  # an application leaving the bus meanwhile
            continue
    sys.exit("atspi.py: no application with process %d on the accessibility bus" % pid)


def nodes(node):
    yield node
    for child in node:
        if child is not None:
            yield from nodes(child)


def text_of(node):
    try:
        text = node.queryText()
    except NotImplementedError:
        return None
    return text.getText(0, text.characterCount)


def show(value):
    """One line per value: line breaks written as \\n, as they are."""
    return value.replace("\\", "\\\\").replace("\n", "\\n")


def tree(pid):
    app = application(pid)
    for node in nodes(app):
        if node is app:
            continue
        states = node.getState()
        marks = [s for s, flag in (("focusable", pyatspi.STATE_FOCUSABLE),
                                   ("focused", pyatspi.STATE_FOCUSED)) if states.contains(flag)]
        print("role=%s" % node.getRoleName())
        print("  name=%s" % show(node.name))
        print("  description=%s" % show(node.description))
        text = text_of(node)
        if text is not None:
            print("  text=%s" % show(text))
        print("  states=%s" % ",".join(marks))


def text(pid, name):
    for node in nodes(application(pid)):
        if node.name == name:
            value = text_of(node)
            if value is None:
                sys.exit("atspi.py: %r has no text" % name)
            print(value)
            return
    sys.exit("atspi.py: no node named %r" % name)


def focused(pid):
    for node in nodes(application(pid)):
        if node.getState().contains(pyatspi.STATE_FOCUSED):
            print("%s: %s" % (node.getRoleName(), node.name))


def events(pid, seconds):
    if pid != 0:
        application(pid)

    def heard(event):
        try:
            if pid != 0 and event.source.get_process_id() != pid:
                return
            if event.type.startswith("object:state-changed:focused"):
                if event.detail1:
                    print("focus %s: %s" % (event.source.getRoleName(), event.source.name), flush=True)
            else:
                kind = event.type.split(":")[2]
                print("%s %s: %s" % (kind, event.source.name, show(str(event.any_data))), flush=True)
        except Exception as error:  # a node gone meanwhile: say so, go on
            print("unreadable event %s: %s" % (event.type, error), flush=True)

    pyatspi.Registry.registerEventListener(heard, "object:text-changed", "object:state-changed:focused")
    GLib.timeout_add(int(seconds * 1000), pyatspi.Registry.stop)
    print("ready", flush=True)
    pyatspi.Registry.start()


def main(argv):
    if len(argv) < 3:
        sys.exit(__doc__)
    command, pid = argv[1], int(argv[2])
    if command == "tree":
        tree(pid)
    elif command == "text" and len(argv) == 4:
        text(pid, argv[3])
    elif command == "focused":
        focused(pid)
    elif command == "events" and len(argv) == 4:
        events(pid, float(argv[3]))
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv)
