#!/usr/bin/env python3
"""Asks the window of the given name to close, as a window manager's close
button does: a WM_DELETE_WINDOW message of the WM_PROTOCOLS kind."""
import sys

from Xlib import X, display
from Xlib.protocol import event


def find(window, name):
    for child in window.query_tree().children:
        if child.get_wm_name() == name:
            return child
        found = find(child, name)
        if found:
            return found
    return None


def main():
    screen = display.Display()
    window = find(screen.screen().root, sys.argv[1])
    if not window:
        print("no window named %r" % sys.argv[1], file=sys.stderr)
        return 1
    protocols = screen.intern_atom("WM_PROTOCOLS")
    delete = screen.intern_atom("WM_DELETE_WINDOW")
    message = event.ClientMessage(window=window, client_type=protocols, data=(32, [delete, X.CurrentTime, 0, 0, 0]))
    window.send_event(message, event_mask=X.NoEventMask)
    screen.flush()
    return 0


if __name__ == "__main__":
    sys.exit(main())
