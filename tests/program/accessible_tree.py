"""The running ToZUK window as a screen reader reads it over AT-SPI: the main
window's list and buttons, and the Mix and Order Instructions dialogs opened
by their buttons' own actions, with each field's name and each control's role.
Exit status 0 when all is as expected; each difference is printed."""
import sys
import time

import pyatspi

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAIL: " + what)


def find_all(root, predicate, found=None):
    found = [] if found is None else found
    try:
        if predicate(root):
            found.append(root)
        for index in range(root.childCount):
            child = root.getChildAtIndex(index)
            if child is not None:
                find_all(child, predicate, found)
    except Exception:  # an object gone while it is walked
        pass
    return found


def wait_for(get, what, seconds=30):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        value = get()
        if value:
            return value
        time.sleep(0.1)
    print("FAIL: " + what + " never appeared")
    sys.exit(1)


def application():
    desktop = pyatspi.Registry.getDesktop(0)
    for index in range(desktop.childCount):
        app = desktop.getChildAtIndex(index)
        if app is not None and app.name == "tozuk":
            return app
    return None


def window_named(app, title):
    """The application's window whose title begins with title."""
    for index in range(app.childCount):
        child = app.getChildAtIndex(index)
        if child is not None and child.name.startswith(title):
            return child
    return None


def press(root, name):
    buttons = find_all(root, lambda a: a.getRole() == pyatspi.ROLE_PUSH_BUTTON and a.name == name)
    check(len(buttons) == 1, "one button " + name + ", found " + str(len(buttons)))
    if buttons:
        action = buttons[0].queryAction()
        action.doAction(0)


def names_of(root, role):
    return [a.name for a in find_all(root, lambda a: a.getRole() == role)]


app = wait_for(application, "the tozuk application on the accessibility bus")
main = wait_for(lambda: window_named(app, "ToZUK-Windows"), "the main window")
lists = find_all(main, lambda a: a.getRole() in (pyatspi.ROLE_LIST, pyatspi.ROLE_LIST_BOX))
check([a.name for a in lists] == ["Presentation files"],
      "the file list is named " + str([a.name for a in lists]))
for name in ("Mix Instructions...", "Order Instructions...", "Billing Info...", "Send"):
    check(name in names_of(main, pyatspi.ROLE_PUSH_BUTTON), "no button " + name)

press(main, "Mix Instructions...")
mix = wait_for(lambda: window_named(app, "Zukora Mix Instructions"), "Mix Instructions")
fields = names_of(mix, pyatspi.ROLE_TEXT)
check(fields == ["Slides", "Transparencies", "Prints", "Lasers", "Option 1", "Option 2",
                 "Option 3"], "the mix's fields are named " + str(fields))
press(mix, "Cancel")
wait_for(lambda: window_named(app, "Zukora Mix Instructions") is None, "the mix's end")

press(main, "Order Instructions...")
order = wait_for(lambda: window_named(app, "Zukora Order Instructions"), "Order Instructions")
radios = names_of(order, pyatspi.ROLE_RADIO_BUTTON)
check(radios == ["Modem", "Diskette", "Courier", "Mail", "Hold for Pickup", "Standard", "Rush"],
      "the radio buttons read as " + str(radios))
check("Custom services" in names_of(order, pyatspi.ROLE_TEXT), "no field Custom services")
check("Rush Confirmation Code" in names_of(order, pyatspi.ROLE_TEXT),
      "no field Rush Confirmation Code")
press(order, "Cancel")
sys.exit(1 if failures else 0)
