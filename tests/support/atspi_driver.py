#!/usr/bin/env python3
"""Drives a Frettle window over AT-SPI the way a screen reader does, with pyatspi only.

usage: atspi_driver.py enable        switch the session's accessibility on (as Orca does)
       atspi_driver.py stage         drive the bridge's test stage
       atspi_driver.py app TEXT      add a worry TEXT, then review it and let it go

Each step is checked; a failure is one line on standard error and exit status 1. Waits are
bounded: a window process answers over D-Bus, so the driver asks again until it is so or the
step's time is up.
"""

import sys
import time

import pyatspi

TIMEOUT_S = 30.0


class Failure(Exception):
    pass


def wait_for(what, probe, timeout=TIMEOUT_S):
    """probe() until it returns something true; its last error is kept for the message."""
    deadline = time.monotonic() + timeout
    last = None
    while True:
        try:
            got = probe()
            if got:
                return got
        except Exception as e:  # an object going away mid-question is part of waiting
            last = e
        if time.monotonic() > deadline:
            raise Failure(f"timed out waiting for {what}" + (f" ({last})" if last else ""))
        time.sleep(0.05)


def find_app(name):
    def probe():
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            if app is not None and app.name == name:
                return app
        return None

    return wait_for(f"application '{name}' on the desktop", probe)


def find(root, role, name=None, what=None):
    def probe():
        return pyatspi.findDescendant(
            root, lambda a: a is not None and a.getRole() == role and (name is None or a.name == name)
        )

    return wait_for(what or f"{role} '{name}'", probe)


def action_index(obj, name):
    action = obj.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    if name not in names:
        raise Failure(f"'{obj.name}' has no action '{name}' (it has {names})")
    return action, names.index(name)


def do_action(obj, name):
    action, i = action_index(obj, name)
    if not action.doAction(i):
        raise Failure(f"'{obj.name}': action '{name}' was refused")


def has_state(obj, state):
    return obj.getState().contains(state)


def check(condition, message):
    if not condition:
        raise Failure(message)


def enable():
    # The session's switch that screen readers turn on; starts the accessibility bus with it.
    from gi.repository import Gio, GLib

    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    bus.call_sync(
        "org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "Set",
        GLib.Variant("(ssv)", ("org.a11y.Status", "IsEnabled", GLib.Variant("b", True))),
        None, Gio.DBusCallFlags.NONE, 10000, None)


def stage():
    app = find_app("Frettle stage")
    check(app.getRole() == pyatspi.ROLE_APPLICATION, f"the root's role is {app.getRoleName()}")
    check(app.get_toolkit_name() == "Frettle", "toolkit name is not Frettle")
    frame = find(app, pyatspi.ROLE_FRAME, "Test stage")
    check(has_state(frame, pyatspi.STATE_ACTIVE), "the frame on top is not active")

    hello = find(frame, pyatspi.ROLE_PUSH_BUTTON, "Say hello")
    states = hello.getState()
    for s in (pyatspi.STATE_ENABLED, pyatspi.STATE_SENSITIVE, pyatspi.STATE_FOCUSABLE,
              pyatspi.STATE_VISIBLE, pyatspi.STATE_SHOWING):
        check(states.contains(s), f"'Say hello' lacks {s}")
    x, y, w, h = hello.queryComponent().getExtents(pyatspi.WINDOW_COORDS)
    check((x, y, w, h) == (20, 20, 320, 60), f"'Say hello' is at {(x, y, w, h)} in the window")
    sx, sy, sw, sh = hello.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    check((sw, sh) == (320, 60) and sx >= 20 and sy >= 20, f"on the screen at {(sx, sy, sw, sh)}")

    # The reader moves the app's keyboard focus, and the focused state follows it.
    check(hello.queryComponent().grabFocus(), "'Say hello' refused the focus")
    wait_for("'Say hello' focused", lambda: has_state(hello, pyatspi.STATE_FOCUSED))

    do_action(hello, "Press")
    label = find(frame, pyatspi.ROLE_LABEL, "Hellos: 1", "the label's new name after a press")

    toggle = find(frame, pyatspi.ROLE_TOGGLE_BUTTON, "Sound")
    check(has_state(toggle, pyatspi.STATE_CHECKABLE), "the toggle is not checkable")
    check(not has_state(toggle, pyatspi.STATE_CHECKED), "the toggle starts checked")
    do_action(toggle, "Toggle")
    wait_for("the toggle checked", lambda: has_state(toggle, pyatspi.STATE_CHECKED))

    slider = find(frame, pyatspi.ROLE_SLIDER, "Length")
    value = slider.queryValue()
    check((value.minimumValue, value.maximumValue, value.currentValue) == (5, 30, 10),
          f"slider range {(value.minimumValue, value.maximumValue, value.currentValue)}")
    check(value.minimumIncrement == 5, f"slider step {value.minimumIncrement}")
    value.currentValue = 21
    wait_for("the slider at 20", lambda: slider.queryValue().currentValue == 20)
    text = getattr(slider.queryValue(), "text", None)
    if text is not None:
        check(text == "20 minutes", f"slider text '{text}'")

    remove = find(frame, pyatspi.ROLE_PUSH_BUTTON, "Remove me")
    before = frame.childCount
    do_action(remove, "Press")
    wait_for("'Remove me' gone from the frame", lambda: frame.childCount == before - 1)
    # The object a reader still holds is defunct: pressing it again does nothing.
    try:
        again = remove.queryAction().doAction(0)
    except Exception:
        again = False
    check(not again, "a removed button still took its action")
    check(label.name == "Hellos: 1", f"label reads '{label.name}'")


def main(argv):
    try:
        if len(argv) >= 2 and argv[1] == "enable":
            enable()
        elif len(argv) >= 2 and argv[1] == "stage":
            stage()
        else:
            print(__doc__, file=sys.stderr)
            return 2
    except Failure as e:
        print(f"atspi_driver: {e}", file=sys.stderr)
        return 1
    print("atspi_driver: done")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
