#!/usr/bin/env python3
"""The rules that hold over the whole of the program's sources, read as the compiler reads them.

  check.py SOURCE_DIR BUILD_DIR [--jobs N]      every rule over the product (CTest: source_doors)
  check.py SOURCE_DIR BUILD_DIR --reading       the reading itself, on small sources that spell each
                                                thing every way (CTest: source_reading)

The rules (doors.py, mouse.py):
- every use of a guarded primitive (a file written, a file made, the locale read, Edit Mode left, a
  transfer window named) stands in one of its doors, as many times as the door's row says;
- every mouse handler has its row, with the keys that do the same and the tests that go that way;
- no handler of a checkable control (a check box, an option button, a button made checkable, a group
  of them) runs on its click, press or release: its state changes without them (a screen reader's
  Toggle, the program), so it runs on its state's signal (toggled, idToggled). Decided where the
  control's class says it is checkable, or where the program made checkable the member or variable
  it connects; the table of the ways each control changes (tests/windows/CheckableTest.cpp) holds
  the rest;
- every source of the product is read and parses as the build compiles it (with Debian's clang).
A reading that finds nothing (no compile_commands.json, no translation unit, no handler, a door
whose primitive is gone) fails: a check with nothing to check proves nothing.
"""

import argparse
import collections
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import reading  # noqa: E402


class Failures:
    def __init__(self):
        self.lines = []

    def __call__(self, text):
        self.lines.append(text)


def check_reading(result, product, fail):
    if not result.units:
        fail("no translation unit of the program in compile_commands.json: nothing was read")
    for file, errors in sorted(result.errors.items()):
        fail(f"{file} does not parse, read by libclang with the flags the build compiles it with "
             f"({len(errors)} errors); the first: {errors[0]}")
    for path in product.files_on_disk():
        rel = product.relative(path)
        if rel not in result.read:
            fail(f"{rel} is read by no source the build compiles: no rule can see it (compile it, include it, "
                 f"or remove it)")


def uses_by_place(uses, kind):
    places = collections.defaultdict(collections.Counter)
    for use in uses:
        if use.kind == kind:
            places[(use.file, use.function)][use.what] += 1
    return places


def check_doors(result, fail):
    import doors

    members = {u.what for u in result.uses if u.kind == "member"}
    refs = collections.defaultdict(set)
    takes = collections.defaultdict(set)
    for u in result.uses:
        if u.kind == "ref":
            refs[(u.file, u.function)].add(u.what)
        elif u.kind == "takes":
            takes[(u.file, u.function)].add(u.what)
    if not members:
        fail("no member of FileAction or EditorsStoredFor was read: the doors cannot be tied to their lists")
    for rule in doors.RULES:
        found = rule.uses(result)
        places = collections.defaultdict(list)
        for use in found:
            places[(use.file, use.function)].append(use)
        rows = {(d.file, d.function): d for d in rule.doors}
        for place, at in sorted(places.items()):
            door = rows.get(place)
            lines = ", ".join(f"{u.what} at line {u.line}" for u in sorted(at, key=lambda u: u.line))
            if door is None:
                fail(f"{rule.name}: {place[0]} {place[1]} ({lines}) is no door of it. {rule.advice}")
            elif len(at) != door.uses:
                fail(f"{rule.name}: {place[0]} {place[1]} has {len(at)} uses ({lines}); its door row allows "
                     f"{door.uses}. A new use in a door is a new row's worth of review: count it in the row "
                     f"once it goes through the door's own checks.")
        for place, door in rows.items():
            if place not in places:
                fail(f"{rule.name}: the door {place[0]} {place[1]} uses it no more (a stale row, or a reading "
                     f"that lost it)")
            for member in door.serves:
                if member not in members:
                    fail(f"{rule.name}: the door {place[0]} {place[1]} serves {member}, which its list does not "
                         f"have")
                    continue
                enum = member.split("::")[0]
                at = door.told_by or place
                if member not in refs[at] and enum not in takes[at]:
                    fail(f"{rule.name}: {at[0]} {at[1]} neither takes a {enum} nor names {member}: the door is "
                         f"not tied to its member of the list")


def declared_tests(build_dir, fail):
    """Every test of the build's test programs, "Suite.Name" (parameterised ones without their
    instantiation's prefix and parameter)."""
    folder = os.path.join(os.path.abspath(build_dir), "tests")
    names = set()
    programs = sorted(p for p in os.listdir(folder) if p.startswith("test_")) if os.path.isdir(folder) else []
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    for program in programs:
        path = os.path.join(folder, program)
        if not os.access(path, os.X_OK) or os.path.isdir(path):
            continue
        # No bound on the wall: a program that hangs in its listing is cut by its own watchdog (the
        # test main's, tests/common/Progress.h), and this check by the watchdog CTest runs it under; a
        # busy machine only makes the listing slower.
        out = subprocess.run([path, "--gtest_list_tests"], capture_output=True, text=True, env=env, cwd=folder)
        suite = None
        for line in out.stdout.splitlines():
            text = line.split("#")[0].rstrip()
            if not text:
                continue
            if not line.startswith(" "):
                if not text.endswith("."):
                    continue  # the program's own output before the list
                parts = [p for p in text[:-1].split("/") if not p.isdigit()]
                suite = parts[-1]
            elif suite:
                names.add(f"{suite}.{text.strip().split('/')[0]}")
    if not names:
        fail(f"no test was listed by the test programs in {folder}: the mouse rows' journeys cannot be checked")
    return names


def check_mouse(result, build_dir, fail):
    import mouse

    found = uses_by_place(result.uses, "mouse")
    # An event cast to a pointer's is a handler of its own only where nothing else in its function
    # tests the event (beside a test of its type it is that test's).
    for place, casts in uses_by_place(result.uses, "mouse-cast").items():
        found.setdefault(place, casts)
    if not found:
        fail("no mouse handler was found in the program: the reading finds nothing, so it proves nothing")
    rows = collections.defaultdict(collections.Counter)
    for row in mouse.ROWS:
        rows[(row.file, row.function)].update(row.handles)
        if not row.journeys or not row.keys or not row.mouse:
            fail(f"mouse row {row.file} {row.function}: what the mouse does, its keys and its journeys are all needed")
    for place in sorted(set(found) | set(rows)):
        have, want = found.get(place, collections.Counter()), rows.get(place, collections.Counter())
        for what in sorted(set(have) | set(want)):
            if have[what] > want[what]:
                fail(f"{place[0]} {place[1]} handles the mouse ({what}, {have[what]} times) with "
                     f"{want[what] or 'no'} row{'s' if want[what] != 1 else ''} in tests/sources/mouse.py: "
                     f"give each handler a row with the keys that do the same, and its journey")
            elif have[what] < want[what]:
                fail(f"{place[0]} {place[1]}: {want[what]} rows of {what} but {have[what] or 'no'} such handler "
                     f"there (a stale row)")
    tests = declared_tests(build_dir, fail)
    if tests:
        for row in mouse.ROWS:
            for journey in row.journeys:
                if journey not in tests:
                    fail(f"mouse row {row.file} {row.function}: no test {journey}")


def check_checkables(result, fail):
    by_kind = collections.defaultdict(list)
    for u in result.uses:
        by_kind[u.kind].append(u)
    if not by_kind["button-signal"] and not by_kind["checkable-click"] and not by_kind["checkable"]:
        fail("no button's signal connected and no button made checkable was read: the reading finds nothing, so it "
             "proves nothing")
    checkable = {u.what for u in by_kind["checkable"]}
    for u in by_kind["group-button"]:
        group, button = u.what.split(" ", 1)
        if button == "checkable" or button in checkable:
            checkable.add("group " + group)
    advice = ("its state changes without a click (a screen reader's Toggle, a key that moves among options, the "
              "program): connect what it does to its state's signal (toggled; a group's idToggled), holding back "
              "the window's own filling as the window does")
    for u in sorted(by_kind["checkable-click"]):
        fail(f"{u.file}:{u.line} {u.function}: {u.what} is a checkable control's; {advice}")
    for u in sorted(by_kind["button-signal"]):
        signal, origin = u.what.split(" ", 1)
        if origin in checkable:
            fail(f"{u.file}:{u.line} {u.function}: {signal} of {origin}, which is made checkable; {advice}")
    for u in sorted(by_kind["group-signal"]):
        signal, origin = u.what.split(" ", 1)
        if "group " + origin in checkable:
            fail(f"{u.file}:{u.line} {u.function}: {signal} of the group {origin}, whose buttons are checkable; {advice}")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("source")
    parser.add_argument("build")
    parser.add_argument("--jobs", type=int, default=int(os.environ.get("TAV_READING_JOBS", "0")) or None)
    parser.add_argument("--reading", action="store_true", help="check the reading on its own cases")
    args = parser.parse_args()
    fail = Failures()
    start = time.time()
    if args.reading:
        import reading_cases

        reading_cases.run(args.source, args.build, fail)
    else:
        product = reading.Product(args.source, args.build)
        result = reading.read_product(args.source, args.build, "matchers", jobs=args.jobs,
                                      log=lambda text: print(text, flush=True))
        check_reading(result, product, fail)
        check_doors(result, fail)
        check_mouse(result, args.build, fail)
        check_checkables(result, fail)
    for line in fail.lines:
        print("FAIL " + line)
    print(f"{len(fail.lines)} failures ({time.time() - start:.0f} s)")
    return 1 if fail.lines else 0


if __name__ == "__main__":
    sys.exit(main())
