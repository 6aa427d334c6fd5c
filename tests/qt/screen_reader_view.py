#!/usr/bin/env python3
"""velk-setup as a screen reader sees it over AT-SPI, on a private display and
session bus: the window's controls in reading order with their names, the
folder box named by its label, the introduction the window's description
until a box takes the activation, and a name change of the status label for
every stage of an install, which then ends with status 0.

Run it under dbus-run-session, so that the accessibility bus is this test's own."""
import argparse
import os
import shutil
import sys
import subprocess
import tempfile
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import GLib  # noqa: E402
import pyatspi  # noqa: E402

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from desktop import Desktop  # noqa: E402

MAIN_TITLE = "Upgrade Velk"
INTRO = ("This is a very stripped down install program to keep the size minimal. If you don't intend to "
         "upgrade from Velk 3.0 (nonbeta) or later, press Cancel now. Upgrades from Quillomb and older "
         "versions of Velk are not supported any more.")
INSTRUCTION = ("Please enter the name of the folder in which Velk 3.x is installed. Velk 4 beta 1 will be "
               "installed into the same place.")
STAGES = ["Gathering Information... 0%", "Gathering Information... 20%", "Removing Old Files... 40%",
          "Processing Information... 60%", "Copying Files...  80%", "Done!  100%"]
# What a screen reader reads, in order: role and name.
READING_ORDER = [("label", INTRO), ("label", INSTRUCTION), ("text", INSTRUCTION),
                 ("push button", "Install"), ("push button", "Cancel"), ("status bar", "Ready to begin")]


class Failed(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failed(message)


def drain():
    context = GLib.MainContext.default()
    while context.pending():
        context.iteration(False)


def pump(seconds, until):
    """Runs the accessibility client's event loop until `until()` or the time is
    up; whether `until()` came true. What the program sent before the answer
    that made it true is taken in too: the bus keeps one sender's messages in order."""
    deadline = time.time() + seconds
    while True:
        drain()
        if until():
            drain()
            return True
        if time.time() >= deadline:
            return False
        time.sleep(0.02)


def windows_of(process):
    """The program's windows in the accessibility tree."""
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.get_process_id() == process.pid:
            return [window for window in app if window is not None]
    return []


def find_window(process, timeout=60):
    deadline = time.time() + timeout
    while time.time() < deadline:
        check(process.poll() is None, f"velk-setup ended with status {process.returncode} before its window showed")
        for window in windows_of(process):
            if window.name == MAIN_TITLE:
                return window
        pump(0.3, lambda: False)
    raise Failed("the window never appeared in the accessibility tree")


def reading_order(window):
    """The window's children as (role, name, accessible), in the order they are read."""
    return [(child.getRoleName(), child.name, child) for child in window]


def related(accessible, kind):
    for relation in accessible.getRelationSet():
        if relation.getRelationType() == kind:
            return [relation.getTarget(i) for i in range(relation.getNTargets())]
    return []


def labelled_by(accessible):
    return related(accessible, pyatspi.RELATION_LABELLED_BY)


def label_for(accessible):
    return related(accessible, pyatspi.RELATION_LABEL_FOR)


def run(exe):
    root = tempfile.mkdtemp(prefix="velk-atspi-")
    start, install = os.path.join(root, "start"), os.path.join(root, "Velk")
    os.makedirs(start)
    os.makedirs(install)
    for folder, content in ((start, b"new velk program\n"), (install, b"old velk program\n")):
        with open(os.path.join(folder, "velk.exe"), "wb") as f:
            f.write(content)

    name_changes = []  # the sources; Qt sends no new name along

    def on_name_change(event):
        name_changes.append(event.source)

    pyatspi.Registry.registerEventListener(on_name_change, "object:property-change:accessible-name")
    process = None
    try:
        with Desktop() as desktop:
            env = dict(desktop.env, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1")
            process = subprocess.Popen([exe], cwd=start, env=env, stdout=subprocess.DEVNULL,
                                       stderr=subprocess.DEVNULL)
            window = find_window(process)

            children = reading_order(window)
            seen = [(role, name) for role, name, _ in children]
            check(seen == READING_ORDER, "reading order and names:\n  seen     " + "\n           ".join(map(str, seen))
                  + "\n  expected " + "\n           ".join(map(str, READING_ORDER)))
            intro = children[0][2]
            check(label_for(intro) == [window], f"the introduction labels {[t.name for t in label_for(intro)]}, "
                  "not the window: a reader would read it as an unrelated label each time the window comes back")
            check(window.description == INTRO, f"the window's description is {window.description!r}, not the introduction")
            box = children[2][2]
            targets = labelled_by(box)
            check([t.name for t in targets] == [INSTRUCTION],
                  f"the folder box is labelled by {[t.name for t in targets]}, not by the instruction")
            print("reading order:", "; ".join(f"{role} {name[:30]!r}" for role, name in seen))

            # As a screen reader user: type the folder into the box, press Install.
            check(box.queryEditableText().setTextContents(install + "/"), "the folder box took no text")
            text = box.queryText()
            check(pump(10, lambda: text.getText(0, -1) == install + "/"),
                  f"the folder box reads {text.getText(0, -1)!r}, not the folder given")
            status = children[5][2]
            name_changes.clear()
            install_button = children[3][2]
            action = install_button.queryAction()
            presses = [i for i in range(action.nActions) if action.getName(i) in ("press", "Press", "click")]
            check(presses, f"Install offers no press action: {[action.getName(i) for i in range(action.nActions)]}")
            check(action.doAction(presses[0]), "Install did not take the press")

            from_status = lambda: sum(1 for source in name_changes if source == status)  # noqa: E731
            pump(30, lambda: from_status() >= len(STAGES) or process.poll() is not None)
            title, box_window = desktop.wait_for_window(["Setup", "Error"], timeout=30)
            # The box in the accessibility view: every name change sent before it is in.
            check(pump(30, lambda: any(w.name in ("Setup", "Error") for w in windows_of(process))),
                  f"the box never showed in the accessibility tree: {[w.name for w in windows_of(process)]}")
            print(f"name changes of the status label: {from_status()}; it reads {status.name!r}")
            check(from_status() == len(STAGES), f"{from_status()} name changes of the status label "
                  f"for {len(STAGES)} stages")
            check(status.name == STAGES[-1], f"the status label reads {status.name!r} at the end")
            # The window has been presented with its introduction; a box took the activation.
            check(pump(10, lambda: window.description == ""),
                  f"with the box up the window's description is still {window.description!r}")

            title, box_window = desktop.wait_for_window(["Setup", "Error"], timeout=30)
            check(title == "Setup", f"expected the success box, saw {title!r}")
            check(desktop.activate(box_window), "the message box did not take the focus")
            desktop.key("Return")
            try:
                exit_status = process.wait(timeout=20)
            except subprocess.TimeoutExpired:
                raise Failed("the program did not end after the success box")
            check(exit_status == 0, f"an install that completed ended with status {exit_status}, not 0")
    finally:
        if process and process.poll() is None:
            process.kill()
            process.wait()
        pyatspi.Registry.deregisterEventListener(on_name_change, "object:property-change:accessible-name")
        shutil.rmtree(root, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--exe", required=True)
    args = parser.parse_args()
    if not os.environ.get("DBUS_SESSION_BUS_ADDRESS"):
        print("run this under dbus-run-session: it needs a session bus of its own", file=sys.stderr)
        return 2
    try:
        run(os.path.abspath(args.exe))
    except Failed as failure:
        print(f"FAILED: {failure}", file=sys.stderr)
        return 1
    print("passed: the screen reader's view")
    return 0


if __name__ == "__main__":
    sys.exit(main())
