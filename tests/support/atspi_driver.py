#!/usr/bin/env python3
"""Drives a Frettle window over AT-SPI the way a screen reader does, with pyatspi only.

usage: atspi_driver.py enable        switch the session's accessibility on (as Orca does)
       atspi_driver.py stage         drive the bridge's test stage
       atspi_driver.py app TEXT      write a worry TEXT, then review it and let it go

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


def press(obj, what):
    """The default action, as a screen reader's "press" takes it, once the control can take it."""
    wait_for(f"{what} showing and enabled",
             lambda: has_state(obj, pyatspi.STATE_SHOWING) and has_state(obj, pyatspi.STATE_ENABLED))
    action = obj.queryAction()
    check(action.nActions > 0, f"{what} has no action")
    if not action.doAction(0):
        raise Failure(f"{what}: its default action was refused")


def press_until(obj, what, done, consequence, action=None, timeout=TIMEOUT_S):
    """Presses (or runs `action`) until `done()` holds. The app ignores presses while its
    interface is locked for an animation, and a reader cannot see that lock: it presses again
    once a press had no effect for a while, never after one that had."""
    deadline = time.monotonic() + timeout
    while True:
        if action is None:
            press(obj, what)
        else:
            do_action(obj, action)
        try:
            return wait_for(consequence, done, timeout=min(5.0, max(0.1, deadline - time.monotonic())))
        except Failure:
            if time.monotonic() > deadline:
                raise Failure(f"timed out waiting for {consequence} after pressing {what}")


def find_now(root, role, name):
    return pyatspi.findDescendant(
        root, lambda a: a is not None and a.getRole() == role and (name is None or a.name == name))


def gone(root, role, name):
    return lambda: pyatspi.findDescendant(
        root, lambda a: a is not None and a.getRole() == role and a.name == name) is None


def app(typed):
    frettle = find_app("Frettle")
    press_until(find(frettle, pyatspi.ROLE_PUSH_BUTTON, "Add worry"), "'Add worry'",
                lambda: find_now(frettle, pyatspi.ROLE_ENTRY, None), "the worry's text entry")

    # The text goes in through the entry's EditableText, the way a reader's edit reaches it,
    # and is read back through its Text.
    entry = find(frettle, pyatspi.ROLE_ENTRY, None, "the worry's text entry")
    wait_for("the text entry showing", lambda: has_state(entry, pyatspi.STATE_SHOWING))
    prompt = entry.name
    wait_for("the text entry taking the text",
             lambda: entry.queryEditableText().setTextContents(typed)
             and entry.queryText().getText(0, -1) == typed)
    read = entry.queryText()
    check(read.characterCount == len(typed), f"the entry counts {read.characterCount} characters")
    check(read.caretOffset == len(typed), f"the caret is at {read.caretOffset}")
    worry = typed.strip()
    ok = find(frettle, pyatspi.ROLE_PUSH_BUTTON, "OK")
    # The worry is kept; its confirmation leads home.
    press_until(ok, "'OK'", lambda: find_now(frettle, pyatspi.ROLE_PUSH_BUTTON, "Tap to go home"),
                "the confirmation's 'Tap to go home'")
    home = find(frettle, pyatspi.ROLE_PUSH_BUTTON, "Tap to go home")
    press_until(home, "'Tap to go home'", gone(frettle, pyatspi.ROLE_ENTRY, prompt),
                "the add-worry screen gone")

    start = find(frettle, pyatspi.ROLE_PUSH_BUTTON, "Start Frettle")
    press_until(start, "'Start Frettle'", lambda: find_now(frettle, pyatspi.ROLE_PAGE_TAB, worry),
                f"the worry's page named '{worry}'")
    page = find(frettle, pyatspi.ROLE_PAGE_TAB, worry, f"the worry's page named '{worry}'")
    print(f"atspi_driver: the page reads '{page.name}'")
    wait_for("the page's 'Let it go' enabled", lambda: has_state(page, pyatspi.STATE_ENABLED))
    press_until(page, f"'Let it go' on '{worry}'", gone(frettle, pyatspi.ROLE_PAGE_TAB, worry),
                "the page let go", action="Let it go", timeout=60)


def listing(root, depth=0, out=None):
    """The tree as a reader sees it, one object a line, for a failure's message."""
    out = [] if out is None else out
    try:
        states = [pyatspi.stateToString(s) for s in root.getState().getStates()]
        out.append(f"{'  ' * depth}{root.getRoleName()} '{root.name}' {' '.join(states)}")
        for i in range(root.childCount):
            listing(root.getChildAtIndex(i), depth + 1, out)
    except Exception as e:  # an object going away while listed
        out.append(f"{'  ' * depth}({e})")
    return out


def main(argv):
    try:
        if len(argv) >= 2 and argv[1] == "enable":
            enable()
        elif len(argv) >= 2 and argv[1] == "stage":
            stage()
        elif len(argv) >= 3 and argv[1] == "app":
            try:
                app(argv[2])
            except Failure as e:
                desktop = pyatspi.Registry.getDesktop(0)
                apps = [desktop.getChildAtIndex(i) for i in range(desktop.childCount)]
                trees = [line for a in apps if a is not None and a.name == "Frettle"
                         for line in listing(a)]
                raise Failure(f"{e}\nthe tree then:\n" + "\n".join(trees))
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
