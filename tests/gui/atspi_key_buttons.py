#!/usr/bin/python3
"""Reads the running program's accessibility tree over AT-SPI, as a screen reader does, and
checks that the main window lists its key buttons by name. Waits up to 30 s for the window to
appear on the bus. Exit 0 when it does and the names are there, 1 otherwise."""
import sys
import time

import pyatspi

EXPECTED = {"Esc", "A", "Q", "Z", "Space", "F1", "G1", "Fn"}


def names_below(accessible, found, depth=0):
    if accessible is None or depth > 12:
        return
    try:
        if accessible.getRoleName() == "push button" and accessible.name:
            found.add(accessible.name)
        for child in accessible:
            names_below(child, found, depth + 1)
    except Exception:  # an object that went away meanwhile
        pass


def program_buttons():
    found = set()
    desktop = pyatspi.Registry.getDesktop(0)
    for application in desktop:
        if application is not None and application.name == "tessera":
            names_below(application, found)
    return found


deadline = time.monotonic() + 30
found = set()
while time.monotonic() < deadline:
    found = program_buttons()
    if EXPECTED <= found:
        print("key buttons read over AT-SPI:", len(found))
        sys.exit(0)
    time.sleep(0.2)
print("missing over AT-SPI:", sorted(EXPECTED - found), "found:", sorted(found)[:40])
sys.exit(1)
