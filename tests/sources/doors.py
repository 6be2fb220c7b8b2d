"""Each guarded primitive and the doors allowed to use it.

A rule guards one kind of act (a user's file written, a new file made, the user's locale read, Edit
Mode left, the project sent to the device). The act is known in the syntax tree by its primitive (matchers.py): the
call that writes the file, the constructor that reads the locale. A use of the primitive outside the
rule's doors fails, and so does a door that uses it more often than its row says (a new use in a
door is reviewed like a new door), or no more (a stale row).

A door serves the members of the code's lists that it stands for: `serves` names them
("FileAction::CommLog", "EditorsStoredFor::TransferData"). The door function takes a parameter of
that list's type or names the member; where the member is stored or told elsewhere (a window that
only a command opens, a platform service below the list's layer), `told_by` names the function that
does. A door that serves no member says in `why` what it is (a file of the program's own).

To add a row: find the function that needs the primitive (the failure names it, with the lines),
make it go through the door the rule names (app/FileActions.h's WriteFileFor for a user's file,
UserLocale() for the locale, WriteOpenEditors with the command's member before Edit Mode is left or
the project sent), and only where that cannot be, add a Door here with its count and why. A
platform service that writes a file for its caller (files::PutInPlace) is itself a primitive
(matchers.PLATFORM_WRITERS): each caller is a door with a row, and the service's own primitives
have rows that say what each one writes.

To add a rule (as "a prompt shown in a link path" joined, PROMPTS below), three edits and no more:
  1. matchers.py: a function (cursor, reader) that yields (kind, what) for the primitive, known by
     the declaration it names, never by its spelling: for a prompt, a CALL_EXPR whose
     reader.referenced(cursor) is the prompt function (qualified(ref) == "ui::MsgBox", ...), yielding
     ("prompt", qualified(ref)). List it in MATCHERS under the cursor kinds it looks at. A new list
     of the code's (an enum like FileAction) that doors serve goes into LIST_ENUMS.
  2. reading_cases.py: the primitive in CASE, spelt every way a text pattern would miss (through a
     using-declaration, an alias, a macro, a pointer to the function), with its count in EXPECTED.
  3. here: Rule("a prompt shown in a link path", "prompt", advice=..., doors=[door(...), ...]),
     appended to RULES. Where only some uses count (the link's paths), `pick` chooses them, as
     _names_of_transfer_windows does; a pick that finds nowhere to look returns a Use no door
     takes, so that an empty selection fails instead of passing. Each door row is a function (its
     file and name as the failure prints them), how many uses it holds, and the member of a list
     it serves or `why` it is a door.
check.py takes the new rule as it stands (it walks RULES): `python3 tests/sources/check.py . build`
names every place without a row, with its lines, and `--reading` checks the cases. The CTest tests
source_doors and source_reading run them; nothing else needs to change.
"""

import bisect
import collections
from collections import namedtuple

from reading import Use


class Door(namedtuple("Door", "file function uses serves told_by why")):
    """file and function as the reading names them ("link/CommLog.cpp", "Class::member")."""


def door(file, function, uses=1, serves=(), told_by=None, why=""):
    if isinstance(serves, str):
        serves = (serves,)
    return Door(file, function, uses, tuple(serves), told_by, why)


class Rule:
    def __init__(self, name, kind, doors, advice, pick=None):
        self.name, self.kind, self.doors, self.advice = name, kind, doors, advice
        self._pick = pick

    def uses(self, reading):
        picked = [u for u in reading.uses if u.kind == self.kind]
        return self._pick(picked, reading) if self._pick else picked


# ---- a user's file written ---------------------------------------------------------------------------

WRITES = Rule(
    "a file written", "write",
    advice="A user's file is written through WriteFileFor (app/FileActions.h) with its FileAction, whose "
           "row in tests/faults/FileStatesTableTest.cpp tries it in every state a file is met in.",
    doors=[
        # The door of every user's file written in place above platform/.
        door("app/FileActions.cpp", "WriteFileFor", uses=2, serves=("FileAction::CommLog", "FileAction::MemoryDump",
                                                                     "FileAction::BlockFiles")),
        door("link/CommLog.cpp", "Append", uses=2, serves="FileAction::CommLog",
             why="a log that outgrew its cap moved aside to <log>.old as a save keeps a backup (files::PutInPlace of "
                 "an empty log made beside it): the log stays the file it is"),
        # The platform's services below app/, each for its kind, told by the place named.
        door("platform/guard.cpp", "Log", serves="FileAction::ErrorLog", told_by=("app/GenericSupport.cpp", "InitAppPaths")),
        door("platform/profile.cpp", "WriteIni", uses=2, serves="FileAction::Settings",
             told_by=("app/Preferences.cpp", "Save")),
        door("platform/printing.cpp", "MakePrinter", serves="FileAction::PrintToFile",
             told_by=("reports/ReportWriter.cpp", "PrinterCanvas::Begin")),
        door("platform/printing.cpp", "NewJobPrinter", serves="FileAction::PrintToFile",
             told_by=("reports/ReportWriter.cpp", "PrinterCanvas::Begin")),
        # A user's file replaced as careful editors replace one (files::PutInPlace): its callers are
        # doors of their own (the settings, the saves, a new project); inside it, only the new file
        # beside the old one, the backup and the copy kept until the file is whole again.
        door("platform/files.cpp", "CreateBeside", why="the new file beside the one PutInPlace replaces"),
        door("platform/files.cpp", "CreateClosed", uses=3,
             why="every file of the program's own made closed (and opened as a QFile): its callers are doors of "
                 "their own"),
        door("platform/files.cpp", "CopyClosed", why="a copy of a file made closed (CreateClosed)"),
        door("platform/files.cpp", "PutInPlace", uses=2, why="the new file renamed into the old one's place"),
        door("platform/files.cpp", "OpenRegular",
             why="PutInPlace's file opened to be written over in place (a colleague's, a second name): never "
                 "through a link or a pipe put there meanwhile"),
        door("platform/files.cpp", "CopyOfFile", why="PutInPlace's copy of the file as it was (its backup, or the copy "
                                                      "kept until the file is whole again), made under a name of its own"),
        door("platform/files.cpp", "LinkToBackup", why="PutInPlace's backup as a second name of the old file"),
        door("platform/files.cpp", "PlaceBackup", uses=2,
             why="PutInPlace's backup renamed onto the backup's name, or, beside another user's backup it may not "
                 "replace, onto a name of the user's own"),
        # The settings, through the platform's profile: one door, whose callers are the settings' load
        # (its repairs) and their saves (which tell a refusal).
        door("app/Preferences.cpp", "Write", serves="FileAction::Settings", told_by=("app/Preferences.cpp", "Save")),
        # The project files: the engine, the working copy and the save's last step. The commands that
        # open, save and make projects tell the engine's failures with their FileAction.
        door("platform/jet/jet.cpp", "OpenConnection", why="the engine opens a project or a working copy"),
        door("platform/jet/jet.cpp", "Workspace::CreateDatabase", uses=2,
             why="the engine makes a new database: the file made closed, then opened as a database"),
        door("platform/jet/jet.cpp", "Workspace::CompactDatabase", uses=3,
             why="the engine writes a project compacted into a new file (a save), made closed, synced to the disk"),
        door("platform/jet/lockfile.cpp", "FileLock::TakeLockFile", uses=2,
             why="the program's own lock files: beside an open project, and the note beside each working copy "
                 "that tells a later start whose copy it is; one a run that ended left opened to be taken over, "
                 "a new one made closed (files::CreateClosed) and given the readers of the file it guards"),
        door("project/ProjectPaths.cpp", "CreateWorkingCopy",
             why="a working copy made, with the journal a run left beside its file: the program's own files"),
        door("project/ProjectPaths.cpp", "CopyJournalBeside",
             why="the journal a run left beside a database file copied beside the working copy or the copy to look "
                 "at made of it: the program's own files"),
        door("project/ProjectPaths.cpp", "RemakeWorkingCopy",
             why="a working copy made anew from the template while a file is read into it: the program's own file"),
        door("platform/jet/filecheck.cpp", "PlayedBack::PlayedBack",
             why="a database file and its journal or log copied into a folder of the run's own, to be read there as "
                 "the engine plays them back, the file and what stands beside it left as they are: the program's own "
                 "files"),
        door("platform/jet/jet.cpp", "PlayBackInto",
             why="a save plays the journal or log another program left beside the project into the file before the "
                 "file is replaced, so that its backup holds what was read and nothing stale stays beside the new "
                 "file; the save tells a failure as its own"),
        door("project/ProjectPaths.cpp", "MoveDatabase", uses=2,
             why="a working copy set aside while a file is read into a new one in its place, and put back when the "
                 "file is refused: the program's own files"),
        door("project/ProjectFiles.cpp", "CompactOnlineDatabase",
             why="the online database compacted into a new file put in its place (files::PutInPlace): the program's own"),
        door("project/ProjectFiles.cpp", "CompactProjectFile",
             why="a save's last step: the compacted project put in the file's place (files::PutInPlace); the "
                 "save commands tell a failure with their FileAction"),
        door("project/ProjectFiles.cpp", "StageProjectFileFromTemplate",
             why="a new project made from the template, beside its place (New, the wizard, the read-back)"),
        door("project/ProjectFiles.cpp", "PutStagedProjectFile",
             why="the new project put in its place once whole: at once for New and the wizard, only once the "
                 "device's data is in hand for the read-back"),
        door("project/ProjectFiles.cpp", "CreateOnlineDatabase",
             why="the online database made from the template where it is missing: the program's own"),
    ])

# ---- a file made ---------------------------------------------------------------------------------------

CREATES = Rule(
    "a file made", "create",
    advice="A file of the program's own (a copy of a user's file or of a project: a save's new file, a backup, a "
           "staged project, a working copy, a database of the engine's) is made by files::CreateClosed "
           "(platform/files.h), closed from its first byte and given the permissions of the file it stands for "
           "only then (files::PutInPlace). Only a user's own file made where they asked for it (through "
           "WriteFileFor) gets their usual permissions at once.",
    doors=[
        door("platform/files.cpp", "CreateClosed", uses=2,
             why="the one way the program makes a file of its own: only its maker reads it until the file it "
                 "stands for gives it its permissions (made, and the file it made opened as a QFile)"),
        door("app/FileActions.cpp", "WriteFileFor", uses=2, serves=("FileAction::CommLog", "FileAction::MemoryDump",
                                                                     "FileAction::BlockFiles"),
             why="a user's own file made where the user keeps it (a log, a dump, the transfer's files): the user's "
                 "usual permissions, or its owner's alone where the place says so"),
        door("platform/guard.cpp", "Log", serves="FileAction::ErrorLog", told_by=("app/GenericSupport.cpp", "InitAppPaths"),
             why="the error log, the user's own file"),
        door("platform/printing.cpp", "MakePrinter", serves="FileAction::PrintToFile",
             told_by=("reports/ReportWriter.cpp", "PrinterCanvas::Begin"), why="the printed file the user named"),
        door("platform/printing.cpp", "NewJobPrinter", serves="FileAction::PrintToFile",
             told_by=("reports/ReportWriter.cpp", "PrinterCanvas::Begin"), why="the printed file the user named"),
    ])

# ---- the user's locale read --------------------------------------------------------------------------

LOCALE = Rule(
    "the user's locale read", "locale",
    advice="What follows the desktop's language reads it through UserLocale() (app/UserLocale.h); what "
           "the program keeps for itself uses QLocale::c() or no locale at all (vb's conversions, "
           "QString::number and toDouble), never the C library's conversions, which follow the desktop "
           "once Qt has set the C library's locale from it.",
    doors=[
        door("app/UserLocale.cpp", "UserLocale", why="the one place the desktop's locale is read"),
    ])

# ---- Edit Mode left, the project sent --------------------------------------------------------------

EDIT_MODE = Rule(
    "Edit Mode left", "edit-mode",
    advice="A command that leaves Edit Mode has the open editors store their edits first: it goes through "
           "fMonitorMode_Click, or it gets a member of EditorsStoredFor (project/QTVKPX.h), passes it to "
           "WriteOpenEditors, and a row here.",
    doors=[
        door("link/MainLink.cpp", "fMonitorMode_Click", serves="EditorsStoredFor::MonitorMode"),
        door("transfer/Compil.cpp", "Compil::Run", serves="EditorsStoredFor::TransferData",
             told_by=("link/MainLink.cpp", "pTransfer_Click"),
             why="Online Mode offered at the end of a transfer: the editors were stored before it began, and its "
                 "run lets no other window take input"),
        door("shell/AppStart.cpp", "AppStart::imgHotspot_Click",
             why="the start screen's choice of mode, before any project is open"),
    ])


def _transfer_windows(reading):
    """The windows of transfer/: each sends the project to the device."""
    return {u.what for u in reading.uses if u.kind == "register" and u.file.startswith("transfer/")}


def _names_of_transfer_windows(uses, reading):
    windows = _transfer_windows(reading)
    if not windows:  # nothing to check is a failure: a use no door takes
        return [Use("name", "no window of transfer/ registered", "(the reading)", 0, 0, "(nothing to check)")]
    return [u._replace(what=f'"{u.what}" named') for u in uses if u.what in windows
            and not u.file.startswith("transfer/")]


SEND = Rule(
    "the project sent (a transfer window opened)", "name",
    advice="The transfer windows are opened by the Transfer Data command alone (pTransfer_Click), which has "
           "the open editors store their edits first. A new command that sends the project gets a member of "
           "EditorsStoredFor (project/QTVKPX.h), passes it to WriteOpenEditors, and a row here.",
    pick=_names_of_transfer_windows,
    doors=[
        door("link/MainLink.cpp", "pTransfer_Click", uses=3, serves="EditorsStoredFor::TransferData"),
        door("shell/mdiStart.cpp", "mdiStart::BuildMenus",
             why="Transfer Data is offered when its window is in the program; the command is pTransfer_Click"),
        door("link/SerialComm.cpp", "ConnectionDropped", why="a dropped link takes the transfer window down"),
    ])

# ---- a prompt of a link path -------------------------------------------------------------------------

LINK_PATHS = ("link/", "online/", "transfer/", "readback/")
# The prompt seam: what it shows, it shows through its prompt functions (the rule's primitives).
PROMPT_SEAM = "platform/ui.cpp"


class CallGraph:
    """The product's functions by their USR: where each stands, and what each calls or takes."""

    def __init__(self, reading):
        self.spans = collections.defaultdict(list)  # file -> [(first line, last line, usr)], by first line
        self.where = {}  # usr -> (file, function) as the reading names them
        for u in reading.uses:
            if u.kind == "defines":
                usr, first, last = u.what.rsplit(" ", 2)
                self.spans[u.file].append((int(first), int(last), usr))
                self.where.setdefault(usr, (u.file, u.function))
        for spans in self.spans.values():
            spans.sort()
        self._firsts = {f: [s[0] for s in spans] for f, spans in self.spans.items()}
        self.callees = collections.defaultdict(set)
        for u in reading.uses:
            if u.kind == "calls":
                caller = self.enclosing(u.file, u.line)
                if caller is not None:
                    self.callees[caller].add(u.what)

    def enclosing(self, file, line):
        """The innermost function defined around a line (functions nest or stand apart)."""
        spans = self.spans.get(file)
        if not spans:
            return None
        for first, last, usr in reversed(spans[:bisect.bisect_right(self._firsts[file], line)]):
            if last >= line:
                return usr
        return None

    def reached_from(self, roots, stop, cut=lambda caller, callee: False):
        """Every function reached from the roots through calls, and the caller it was reached by; a
        function for which stop(usr) holds is reached but not gone through, and a call for which
        cut(caller, callee) holds is not followed."""
        by = {r: None for r in roots}
        todo = collections.deque(roots)
        while todo:
            usr = todo.popleft()
            if stop(usr):
                continue
            for callee in self.callees.get(usr, ()):
                if callee in self.where and not cut(usr, callee) and callee not in by:
                    by[callee] = usr
                    todo.append(callee)
        return by

    def path(self, by, usr):
        names = []
        while usr is not None and len(names) < 12:
            names.append(self.where[usr][1])
            usr = by[usr]
        return " <- ".join(names)


# The calls of the link's commands that run another folder's command with the link closed: what
# that command asks is its own (the project's save and open, the settings' notice), and no drop can
# meet it. Each is (file, caller, callee, why); one that meets no call is stale and fails.
CLOSED_LINK_CALLS = [
    ("link/MainLink.cpp", "pTransfer_Click", "SaveProjectCommand",
     "Transfer Data is offered in Edit Mode alone, where the link is closed between actions: the project is "
     "saved before the transfer's run opens it"),
    ("link/MainLink.cpp", "fMonitorMode_Click", "AskSaveChanges", "asked in Edit Mode alone, before the switch"),
    ("link/MainLink.cpp", "fMonitorMode_Click", "OpenProjectFile", "back in Edit Mode, once the link was closed"),
    ("readback/DeCompil.cpp", "DeCompil::BecomeOpenProject", "OpenProjectFile",
     "the project read opens in Edit Mode, once the link was closed"),
    ("link/MainLink.cpp", "psCOM_Click", "SavePreferences",
     "the settings' own notice: the port is set with no communications established, for the port in use, or "
     "once the link was closed at the user's word"),
]


def _prompts_of_link_paths(uses, reading):
    """The prompts of the link paths: those shown in what the link's windows, commands and runs do
    (every function of the link's folders), and in whatever they call or take in any folder (a
    project service that asks, a shared reader that tells), up to the link's prompt door and the
    prompt seam, whose prompts are theirs."""
    graph = CallGraph(reading)
    roots = [usr for usr, (file, _) in graph.where.items() if file.startswith(LINK_PATHS)]
    if not roots or not graph.callees:  # nothing to check is a failure
        return [Use("prompt", "no function of the link paths read, or no call", "(the reading)", 0, 0, "(nothing to check)")]
    doors = {(d.file, d.function) for d in PROMPT_DOORS}

    def theirs(usr):  # a door's or the seam's: what it shows is shown through the door or is the primitive
        return graph.where[usr] in doors or graph.where[usr][0] == PROMPT_SEAM

    cuts = {(file, caller, callee) for file, caller, callee, _ in CLOSED_LINK_CALLS}
    met = set()

    def closed(caller, callee):
        key = (graph.where[caller][0], graph.where[caller][1], graph.where[callee][1])
        if key in cuts:
            met.add(key)
            return True
        return False

    by = graph.reached_from(roots, theirs, closed)
    picked = [Use("prompt", f"a call with the link closed that is no more ({caller} calls no {callee})", file, 0, 0,
                  "(a stale row of CLOSED_LINK_CALLS)") for file, caller, callee in sorted(cuts - met)]
    for u in uses:
        if u.file.startswith(LINK_PATHS):
            picked.append(u)
            continue
        usr = graph.enclosing(u.file, u.line)
        if usr is not None and usr in by and not theirs(usr):
            picked.append(u._replace(what=f"{u.what} (in a link path: {graph.path(by, usr)})"))
    return picked


PROMPT_DOORS = [
    door("link/LinkPrompts.cpp", "AskLink", why="a question of the link, closed by a drop"),
    door("link/LinkPrompts.cpp", "TellLink", why="a notice of the link, closed by a drop"),
    door("link/LinkPrompts.cpp", "ChooseLinkFile", uses=2,
         why="a file dialog of the link, closed by a drop with the questions it asks by itself"),
]

PROMPTS = Rule(
    "a prompt shown in a link path", "prompt",
    advice="A question or notice of the link, the online views, the transfer or the read-back, or of anything "
           "they call in any folder, is shown through AskLink, TellLink or ChooseLinkFile (link/LinkPrompts.h) "
           "with its member of LinkPrompt, so that a drop closes it and an answer given after the drop acts on "
           "nothing (a service of another folder takes the way to ask from its caller, as CheckSavePathAsking "
           "does); the member gets its row in tests/link/prompts_test.cpp.",
    pick=_prompts_of_link_paths,
    doors=PROMPT_DOORS)

# ---- a value written for the device -----------------------------------------------------------------

DEVICE_VALUES = Rule(
    "a value written for the device", "device",
    advice="A number in a device's command is written by proto::Hex or proto::Decimal (link/Protocol.h) with "
           "the width of its field, and a byte or word of the device image by transfer::BlockBytes, whose block "
           "joins the image through BlockImage::Add: each refuses a value past its width in words (proto::Unfit) "
           "where cutting it to its low bits would send another number. A text for people only (a log, a "
           "message) that shows a number in hexadecimal gets a row here saying so.",
    doors=[
        door("link/Protocol.cpp", "Hex", why="the one writer of a command's hexadecimal field, checked against its width"),
        door("transfer/ImageBlocks.h", "BlockImage::Add", why="the one way a block joins the image: from its checked writers"),
        door("platform/vb.cpp", "Hex", why="VB's Hex$: a number shown to people, Overflow past a Long"),
        door("horarium/binding/HorariumLibrary.cpp", "hex", why="a value in the library binding's own message"),
        door("readback/MemoryReadBack.cpp", "HexByteText", why="a byte read from the device, in the read-back's log"),
        door("readback/UnitReadBack.cpp", "ReadScenes", why="a level code read from the device, in the read-back's log"),
    ])

RULES = [WRITES, CREATES, LOCALE, EDIT_MODE, SEND, PROMPTS, DEVICE_VALUES]
