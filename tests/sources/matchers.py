"""What the checks look for in the syntax tree, each known by the declaration it names.

Each matcher takes a cursor (and the reader, for the cursors around it) and gives (kind, what):
  "write"      a file opened for writing, copied, renamed, or written by a Qt class
  "locale"     the desktop's locale read
  "edit-mode"  the program's mode (gOnline) set to anything but Edit Mode
  "name"       a string literal that could name a window ("Compil")
  "register"   a window registered by name (forms::Forms::Register)
  "mouse"      a mouse handler: an override, an event type, a view's click signal, a drag, a menu
  "member"     an enumerator of FileAction or EditorsStoredFor declared
  "ref"        an enumerator of FileAction or EditorsStoredFor named
  "takes"      a function that takes a FileAction or EditorsStoredFor parameter
  "prompt"     a question or notice shown to the user (ui::MsgBox, ui::InputBox, a file or printer dialog)
"""

import re

from reading import CLASS_KINDS, FUNCTION_KINDS, K, ci, class_and_bases, evaluate, qualified, type_class

# ---- mouse -------------------------------------------------------------------------------------------

# QEvent::Type values only a pointer sends.
MOUSE_EVENT_TYPES = {
    "MouseButtonPress", "MouseButtonRelease", "MouseButtonDblClick", "MouseMove", "ContextMenu", "Wheel",
    "NonClientAreaMouseButtonPress", "NonClientAreaMouseButtonRelease", "NonClientAreaMouseButtonDblClick",
    "NonClientAreaMouseMove", "DragEnter", "DragMove", "DragLeave", "Drop", "HoverEnter", "HoverLeave", "HoverMove",
    "Enter", "Leave", "TabletPress", "TabletRelease", "TabletMove",
}
# The event handlers a widget overrides for the pointer.
MOUSE_OVERRIDES = {
    "mousePressEvent", "mouseReleaseEvent", "mouseDoubleClickEvent", "mouseMoveEvent", "contextMenuEvent", "wheelEvent",
    "enterEvent", "leaveEvent", "dragEnterEvent", "dragMoveEvent", "dragLeaveEvent", "dropEvent", "tabletEvent",
    "hoverEnterEvent", "hoverMoveEvent", "hoverLeaveEvent",
}
# Signals only a pointer sends, by the class (or a class derived from it) that declares them.
MOUSE_SIGNALS = {
    "QAbstractItemView": {"clicked", "doubleClicked", "pressed", "entered"},
    "QListWidget": {"itemClicked", "itemDoubleClicked", "itemPressed", "itemEntered"},
    "QTreeWidget": {"itemClicked", "itemDoubleClicked", "itemPressed", "itemEntered"},
    "QTableWidget": {"itemClicked", "itemDoubleClicked", "itemPressed", "itemEntered", "cellClicked",
                     "cellDoubleClicked", "cellPressed", "cellEntered"},
    "QHeaderView": {"sectionPressed", "sectionClicked", "sectionDoubleClicked", "sectionEntered",
                    "sectionHandleDoubleClicked"},
    "QCalendarWidget": {"clicked"},
    "QAbstractSlider": {"sliderPressed", "sliderReleased", "sliderMoved"},
    "QTabBar": {"tabBarClicked", "tabBarDoubleClicked"},
    "QTabWidget": {"tabBarClicked", "tabBarDoubleClicked"},
    "QWidget": {"customContextMenuRequested"},
}
ALL_MOUSE_SIGNALS = set().union(*MOUSE_SIGNALS.values())
# Event classes only a pointer sends: a cast to one is a test of the event's type.
MOUSE_EVENT_CLASSES = {"QMouseEvent", "QContextMenuEvent", "QWheelEvent", "QDropEvent", "QDragEnterEvent",
                       "QDragMoveEvent", "QDragLeaveEvent", "QHoverEvent", "QEnterEvent", "QSinglePointEvent",
                       "QPointerEvent", "QTabletEvent"}


def _method_class(method):
    parent = method.semantic_parent
    return parent if parent is not None and parent.kind in CLASS_KINDS else None


def _is_disconnect(cursor):
    if cursor.kind != K.CALL_EXPR:
        return False
    ref = cursor.referenced
    return ref is not None and ref.spelling == "disconnect" and ref.semantic_parent is not None \
        and ref.semantic_parent.spelling == "QObject"


def mouse(cursor, reader):
    kind = cursor.kind
    if kind in (K.CXX_METHOD,) and cursor.spelling in MOUSE_OVERRIDES and cursor.is_definition() \
            and cursor.is_virtual_method():
        yield "mouse", cursor.spelling
    elif kind == K.DECL_REF_EXPR:
        ref = reader.referenced(cursor)
        if ref is None:
            return
        if ref.kind == K.ENUM_CONSTANT_DECL and ref.spelling in MOUSE_EVENT_TYPES:
            enum = ref.semantic_parent
            owner = enum.semantic_parent if enum is not None else None
            if enum is not None and enum.spelling == "Type" and owner is not None and owner.spelling == "QEvent":
                yield "mouse", "QEvent::" + ref.spelling
        elif ref.kind == K.CXX_METHOD and ref.spelling in ALL_MOUSE_SIGNALS:
            cls = _method_class(ref)
            if cls is None or reader.inside(_is_disconnect):  # a connection taken away handles nothing
                return
            bases = class_and_bases(cls)
            for family, signals in MOUSE_SIGNALS.items():
                if ref.spelling in signals and family in bases:
                    yield "mouse", f"{family}::{ref.spelling}"
                    return
    elif kind == K.CALL_EXPR:
        ref = reader.referenced(cursor)
        if ref is None:
            return
        if ref.kind == K.CONSTRUCTOR and ref.spelling == "QDrag":
            yield "mouse", "QDrag"
        elif ref.kind == K.CXX_METHOD and ref.spelling == "setContextMenuPolicy":
            yield "mouse", "setContextMenuPolicy"
        elif ref.kind == K.CXX_METHOD and ref.spelling in ("isPointerEvent", "isSinglePointEvent") \
                and ref.semantic_parent is not None and ref.semantic_parent.spelling == "QEvent":
            yield "mouse", "QEvent::" + ref.spelling
    elif kind == K.CXX_DYNAMIC_CAST_EXPR:
        cls = type_class(cursor.type)
        if cls is not None and cls.spelling in MOUSE_EVENT_CLASSES:
            yield "mouse", f"dynamic_cast<{cls.spelling}>"
    elif kind == K.STRING_LITERAL:
        # SIGNAL(doubleClicked(QModelIndex)) is the text "2doubleClicked(QModelIndex)".
        text = literal_text(cursor)
        m = re.match(r"^2(\w+)\(", text or "")
        if m and m.group(1) in ALL_MOUSE_SIGNALS and not reader.inside(_is_disconnect):
            yield "mouse", f"SIGNAL({m.group(1)})"


# ---- string literals ----------------------------------------------------------------------------------

_ESCAPES = {"n": "\n", "t": "\t", "r": "\r", "\\": "\\", '"': '"', "'": "'", "0": "\0"}


def literal_text(cursor):
    """The text of a string literal (its spelling is the literal as written: u"Compil")."""
    spelling = cursor.spelling
    m = re.match(r'^(?:u8|u|U|L)?"(.*)"$', spelling, re.S)
    if not m:
        return None
    return re.sub(r"\\(.)", lambda e: _ESCAPES.get(e.group(1), e.group(1)), m.group(1))


def _is_register(call):
    ref = call.referenced
    return ref is not None and ref.spelling == "Register" and ref.semantic_parent is not None \
        and ref.semantic_parent.spelling == "Forms"


def names(cursor, reader):
    if cursor.kind == K.CALL_EXPR and _is_register(cursor):
        for arg in cursor.get_arguments():
            for inner in arg.walk_preorder():
                if inner.kind == K.STRING_LITERAL:
                    yield "register", literal_text(inner)
                    return
    elif cursor.kind == K.STRING_LITERAL:
        text = literal_text(cursor)
        if text and re.fullmatch(r"[A-Za-z_]\w{0,63}", text) and not reader.inside(lambda c: c.kind == K.CALL_EXPR and _is_register(c)):
            yield "name", text


# ---- the locale -----------------------------------------------------------------------------------------


# Qt sets the C library's locale from the desktop when the program starts, so each of these follows
# the desktop's language: a number read or written with the desktop's decimal sign, a time with its
# names, or the locale itself set or read.
C_LOCALE_FUNCTIONS = {
    # numbers read by the desktop's decimal sign
    "strtod", "strtof", "strtold", "atof", "wcstod", "wcstof", "wcstold", "std::stod", "std::stof", "std::stold",
    "scanf", "sscanf", "fscanf", "vscanf", "vsscanf", "vfscanf", "wscanf", "swscanf", "fwscanf", "vwscanf",
    "vswscanf", "vfwscanf",
    # numbers written with it (the printf family only with a floating conversion: PRINTF_FORMAT_AT)
    "strfromd", "strfromf", "strfroml", "strfmon",
    # times written or read with the desktop's names and digits
    "strftime", "wcsftime", "strptime", "std::put_time", "std::get_time",
    # the locale itself set or read
    "setlocale", "newlocale", "uselocale", "localeconv", "nl_langinfo", "std::locale::global",
}
# The printf family, by where its format stands: writes a floating number with the desktop's decimal
# sign when the format has a floating conversion or a thousands' grouping, or is not known.
PRINTF_FORMAT_AT = {
    "printf": 0, "vprintf": 0, "wprintf": 0, "vwprintf": 0, "fprintf": 1, "vfprintf": 1, "dprintf": 1, "vdprintf": 1,
    "sprintf": 1, "vsprintf": 1, "asprintf": 1, "vasprintf": 1, "fwprintf": 1, "vfwprintf": 1, "snprintf": 2,
    "vsnprintf": 2, "swprintf": 2, "vswprintf": 2,
}
_CONVERSION = re.compile(r"%(?:%|([-+ #0'*\d.$]*)(?:hh|h|ll|l|L|q|j|z|t)?([a-zA-Z]))")
# The environment's variables that name the desktop's locale.
LOCALE_VARIABLES = {"LANG", "LANGUAGE", "LC_ALL", "LC_NUMERIC", "LC_TIME", "LC_MONETARY", "LC_MESSAGES", "LC_CTYPE",
                    "LC_COLLATE"}
FLOATING_KINDS = {ci.TypeKind.FLOAT, ci.TypeKind.DOUBLE, ci.TypeKind.LONGDOUBLE}
# Qt's functions that set the default locale or compare by the desktop's.
QT_LOCALE_FUNCTIONS = {"QLocale::setDefault", "QString::localeAwareCompare"}
ENVIRONMENT_READERS = {"getenv", "secure_getenv", "qgetenv", "qEnvironmentVariable", "qEnvironmentVariableIsSet",
                       "qEnvironmentVariableIsEmpty", "qEnvironmentVariableIntValue", "QProcessEnvironment::value"}


def locale(cursor, reader):
    """The desktop's locale read, set or followed: a QLocale made without a language (the desktop's) or
    from a name (the environment's), a function of Qt's that gives a locale other than QLocale::c() (a
    widget's, a validator's, the keyboard's, QLocale::system), the C library's locale and the conversions
    that follow it, `%L` in a text to be formatted, the environment's locale variables read. A function
    counts at each reference to it, so that one taken to be called later counts too."""
    kind = cursor.kind
    if kind == K.STRING_LITERAL:
        text = literal_text(cursor)
        if text and re.search(r"%L\d", text):
            yield "locale", "%L in a format"
        return
    ref = reader.referenced(cursor)
    if ref is None:
        return
    if kind == K.CALL_EXPR:
        yield from _locale_made(cursor, ref)
        return
    if kind not in (K.DECL_REF_EXPR, K.MEMBER_REF_EXPR) or ref.kind not in (K.FUNCTION_DECL, K.CXX_METHOD,
                                                                              K.FUNCTION_TEMPLATE):
        return
    if ref.spelling in _NAMED_SPELLINGS:
        name = _plain_name(ref)
        if name in C_LOCALE_FUNCTIONS or name in QT_LOCALE_FUNCTIONS:
            yield "locale", name
            return
        if name in PRINTF_FORMAT_AT:
            if _printf_follows_locale(ref, name, reader):
                yield "locale", f"{name} of a floating number"
            return
        if name == "std::to_string":
            params = list(ref.get_arguments())
            if params and params[0].type.get_canonical().kind in FLOATING_KINDS:
                yield "locale", "std::to_string of a floating number"
            return
    if _returns_qlocale(ref) and not _is_product(ref, reader):
        # Qt's own: a widget's or a validator's locale is the desktop's unless one was set on it. A
        # QLocale's own (its collation) comes from a locale read elsewhere; QLocale::c() is no one's.
        name = _plain_name(ref)
        if _plain_name(ref.semantic_parent) != "QLocale" or ref.spelling == "system":
            yield "locale", name


def _locale_made(call, ref):
    """A locale made from the desktop or the environment, or the environment's locale variable read."""
    if ref.kind != K.CONSTRUCTOR:
        if ref.spelling in _ENVIRONMENT_SPELLINGS and _plain_name(ref) in ENVIRONMENT_READERS:
            args = list(call.get_arguments())
            for variable in _texts_of(args[0]) if args else ():
                if variable in LOCALE_VARIABLES:
                    yield "locale", f"{_plain_name(ref)}({variable})"
        return
    if ref.spelling not in ("QLocale", "QCollator", "locale"):
        return
    owner = _plain_name(ref.semantic_parent)
    params = list(ref.get_arguments())
    first = params[0].type.get_canonical() if params else None
    if owner == "QLocale":
        if first is None:
            yield "locale", "QLocale()"
        elif first.kind != ci.TypeKind.ENUM and (type_class(first) is None or type_class(first).spelling != "QLocale"):
            yield "locale", "QLocale(name)"  # a name: the environment's, or one the program has no reason to pick
    elif owner == "QCollator" and first is None:
        yield "locale", "QCollator()"
    elif owner == "std::locale" and any(_names_a_locale(p.type) for p in params):
        yield "locale", "std::locale(name)"


# The last part of every name above: only a reference spelt so is looked at by its whole name.
_NAMED_SPELLINGS = {name.split("::")[-1] for name in
                    C_LOCALE_FUNCTIONS | QT_LOCALE_FUNCTIONS | set(PRINTF_FORMAT_AT) | {"std::to_string"}}
_ENVIRONMENT_SPELLINGS = {name.split("::")[-1] for name in ENVIRONMENT_READERS}


def _plain_name(ref):
    """The qualified name without the library's inline namespaces ("std::__cxx11::stod" is "std::stod")."""
    return "::".join(part for part in qualified(ref).split("::") if not part.startswith("__"))


def _is_product(ref, reader):
    where = ref.location.file
    return where is not None and reader.product.is_product(where.name)


def _returns_qlocale(ref):
    result = ref.result_type
    if result is None or "QLocale" not in result.get_canonical().spelling:
        return False
    cls = type_class(result)
    return cls is not None and cls.spelling == "QLocale" and result.get_canonical().kind != ci.TypeKind.POINTER


def _names_a_locale(t):
    """A parameter that takes a locale's name: a C string or a std::string."""
    t = t.get_canonical()
    if t.kind == ci.TypeKind.POINTER:
        return t.get_pointee().get_canonical().kind in (ci.TypeKind.CHAR_S, ci.TypeKind.CHAR_U)
    cls = type_class(t)
    return cls is not None and cls.spelling == "basic_string"


def _texts_of(arg):
    """The texts a constant argument may hold: its value, or the string literals written in it
    (QStringLiteral("LANG"), either side of a choice); none when it is not known here."""
    value = evaluate(arg)
    if isinstance(value, str):
        return [value]
    return [literal_text(inner) for inner in arg.walk_preorder() if inner.kind == K.STRING_LITERAL]


def _called_as(ref, reader):
    """The call whose callee is the reference being read, or None when the function is taken to be
    called later."""
    for around in reversed(reader.stack):
        if around.kind == K.UNEXPOSED_EXPR:
            continue
        target = around.referenced if around.kind == K.CALL_EXPR else None
        return around if target is not None and target.hash == ref.hash else None
    return None


def _printf_follows_locale(ref, name, reader):
    call = _called_as(ref, reader)
    if call is None:
        return True  # called later with a format not known here
    args = list(call.get_arguments())
    at = PRINTF_FORMAT_AT[name]
    texts = _texts_of(args[at]) if len(args) > at else []
    return not texts or any(m.group(2) and (m.group(2) in "fFeEgGaA" or "'" in m.group(1))
                            for text in texts for m in _CONVERSION.finditer(text or ""))


# ---- file writes --------------------------------------------------------------------------------------

# QIODevice's modes that only read.
READ_MODES = {"NotOpen", "ReadOnly", "Text", "Unbuffered", "ExistingOnly"}
O_ACCMODE, O_CREAT, O_TRUNC, O_APPEND = 0o3, 0o100, 0o1000, 0o2000
SQLITE_OPEN_READONLY = 0x1
RENAMES_AND_COPIES = {
    "rename", "renameat", "renameat2", "std::rename", "std::filesystem::rename", "std::filesystem::copy_file",
    "std::filesystem::copy", "link", "linkat", "symlink", "symlinkat", "creat", "creat64", "truncate",
    "std::filesystem::resize_file",
}
FILE_CLASSES_WRITING = {  # (class, method): a Qt class that writes a file
    ("QFile", "rename"), ("QFile", "copy"), ("QFile", "link"), ("QDir", "rename"), ("QFileDevice", "resize"),
    ("QFile", "resize"), ("QPrinter", "setOutputFileName"), ("QImage", "save"), ("QPixmap", "save"),
    ("QPicture", "save"), ("QImageWriter", "write"), ("QTextDocumentWriter", "write"), ("QSettings", "sync"),
}
# The platform's services that write a file for their caller: each call is a use, and the caller's
# door tells a failure with its FileAction (files::PutInPlace replaces a user's file with a new one
# made by files::CreateBeside).
PLATFORM_WRITERS = {"filenames::CreateToWrite", "profile::WritePrivateProfileString", "files::PutInPlace",
                    "files::CreateBeside"}
WRITING_METHODS = {method for _, method in FILE_CLASSES_WRITING}
WRITING_CONSTRUCTORS = {"QSaveFile", "QLockFile", "QPdfWriter", "QSettings", "basic_ofstream", "basic_fstream"}


def _enumerators(cursor):
    for inner in cursor.walk_preorder():
        if inner.kind == K.DECL_REF_EXPR:
            ref = inner.referenced
            if ref is not None and ref.kind == K.ENUM_CONSTANT_DECL:
                yield ref.spelling


def _object_class(call):
    """The class of the object a member function is called on."""
    children = list(call.get_children())
    if children and children[0].kind == K.MEMBER_REF_EXPR:
        inner = list(children[0].get_children())
        if inner:
            return type_class(inner[0].type)
    return None


def _opens_to_write(call, ref):
    """QFile::open and its kin: whether the mode can write (a mode not known is taken to write)."""
    mode_args = [a for a in call.get_arguments() if "OpenMode" in a.type.get_canonical().spelling
                 or "OpenModeFlag" in a.type.get_canonical().spelling]
    if not mode_args:
        return True  # QTemporaryFile::open() opens to read and write
    for arg in mode_args:
        modes = set(_enumerators(arg))
        if not modes or not modes <= READ_MODES:
            return True
    return False


def _c_open_flags_write(arg):
    flags = evaluate(arg)
    if not isinstance(flags, int):
        return True
    return (flags & O_ACCMODE) != 0 or (flags & (O_CREAT | O_TRUNC | O_APPEND)) != 0


def writes(cursor, reader):
    if cursor.kind != K.CALL_EXPR:
        return
    ref = reader.referenced(cursor)
    if ref is None:
        return
    name = ref.spelling
    if ref.kind == K.CONSTRUCTOR:
        if name in WRITING_CONSTRUCTORS:
            yield "write", qualified(ref.semantic_parent)
        return
    if ref.kind == K.CXX_METHOD:
        cls = _method_class(ref)
        cls_name = cls.spelling if cls is not None else ""
        if name == "open":
            bases = class_and_bases(cls) if cls is not None else set()
            if cls_name == "QIODevice":
                # Opened through the base: a file when the object is one, or when nothing tells it is not.
                objects = class_and_bases(_object_class(cursor)) - {"QIODevice", "QIODeviceBase", "QObject"}
                if objects and "QFileDevice" not in objects:
                    return
                cls_name = next((c for c in ("QSaveFile", "QTemporaryFile", "QFile") if c in objects), "QIODevice")
            elif "QFileDevice" not in bases:
                if cls_name in ("basic_ofstream", "basic_fstream", "basic_filebuf"):
                    yield "write", f"std::{cls_name}::open"
                return
            if _opens_to_write(cursor, ref):
                yield "write", f"{cls_name}::open for writing"
        elif name in WRITING_METHODS and ((cls_name, name) in FILE_CLASSES_WRITING or any(
                (b, name) in FILE_CLASSES_WRITING for b in class_and_bases(cls))):
            yield "write", f"{cls_name}::{name}"
        return
    if ref.kind != K.FUNCTION_DECL:
        return
    full = qualified(ref)
    args = list(cursor.get_arguments())
    if full in ("fopen", "fopen64", "freopen", "freopen64", "fdopen", "std::fopen", "std::freopen"):
        mode = evaluate(args[1]) if len(args) > 1 else None
        if not isinstance(mode, str) or re.search(r"[wa+]", mode):
            yield "write", f"{full}"
    elif full in ("open", "open64", "openat", "openat64", "__open_alias", "__open_2", "__open64_2"):
        flags = args[2] if full.startswith("openat") and len(args) > 2 else (args[1] if len(args) > 1 else None)
        if flags is None or _c_open_flags_write(flags):
            yield "write", f"{full} with write flags"
    elif full in ("sqlite3_open", "sqlite3_open16"):
        yield "write", full
    elif full == "sqlite3_open_v2":
        flags = evaluate(args[2]) if len(args) > 2 else None
        if not isinstance(flags, int) or not flags & SQLITE_OPEN_READONLY:
            yield "write", full
    elif full in RENAMES_AND_COPIES or full in PLATFORM_WRITERS:
        yield "write", full


# ---- leaving Edit Mode ----------------------------------------------------------------------------------

MODE_VARIABLE = "gOnline"  # 0 in Edit Mode, -1 in Monitor (online) Mode


def _operator_between(cursor, lhs):
    end = lhs.extent.end.offset
    for token in cursor.get_tokens():
        if token.extent.start.offset >= end:
            return token.spelling
    return None


def _is_mode_variable(cursor):
    if cursor.kind != K.DECL_REF_EXPR:
        while cursor.kind == K.UNEXPOSED_EXPR:
            children = list(cursor.get_children())
            if len(children) != 1:
                return False
            cursor = children[0]
        if cursor.kind != K.DECL_REF_EXPR:
            return False
    ref = cursor.referenced
    return ref is not None and ref.kind == K.VAR_DECL and ref.spelling == MODE_VARIABLE and \
        (ref.semantic_parent is None or ref.semantic_parent.kind == K.TRANSLATION_UNIT)


def edit_mode(cursor, reader):
    kind = cursor.kind
    if kind in (K.BINARY_OPERATOR, K.COMPOUND_ASSIGNMENT_OPERATOR):
        children = list(cursor.get_children())
        if len(children) != 2 or not _is_mode_variable(children[0]):
            return
        op = _operator_between(cursor, children[0])
        if op is None or not op.endswith("=") or op in ("==", "!=", "<=", ">="):
            return
        if op == "=" and evaluate(children[1]) == 0:
            return  # back into Edit Mode
        yield "edit-mode", f"{MODE_VARIABLE} {op}"
    elif kind == K.UNARY_OPERATOR:
        children = list(cursor.get_children())
        if len(children) == 1 and _is_mode_variable(children[0]):
            tokens = [t.spelling for t in cursor.get_tokens()]
            for op in ("++", "--", "&"):
                if op in tokens:
                    yield "edit-mode", f"{op}{MODE_VARIABLE}"
                    return


# ---- prompts -------------------------------------------------------------------------------------------

# The platform's prompts: each shows a modal box the user answers.
PROMPT_FUNCTIONS = {"ui::MsgBox", "ui::InputBox", "ui::CommonDialog::ShowOpen", "ui::CommonDialog::ShowSave",
                    "ui::CommonDialog::ShowPrinter"}


def prompts(cursor, reader):
    """A reference to a prompt function: the callee of each call (once), or the function taken as a
    pointer to be called later."""
    ref = reader.referenced(cursor)
    if ref is None or ref.kind not in (K.FUNCTION_DECL, K.CXX_METHOD):
        return
    full = qualified(ref)
    if full in PROMPT_FUNCTIONS:
        yield "prompt", full


# ---- the code's lists -----------------------------------------------------------------------------------

LIST_ENUMS = {"FileAction", "EditorsStoredFor"}


def lists(cursor, reader):
    kind = cursor.kind
    if kind == K.ENUM_CONSTANT_DECL:
        parent = cursor.semantic_parent
        if parent is not None and parent.spelling in LIST_ENUMS:
            yield "member", f"{parent.spelling}::{cursor.spelling}"
    elif kind == K.DECL_REF_EXPR:
        ref = reader.referenced(cursor)
        if ref is not None and ref.kind == K.ENUM_CONSTANT_DECL:
            parent = ref.semantic_parent
            if parent is not None and parent.spelling in LIST_ENUMS:
                yield "ref", f"{parent.spelling}::{ref.spelling}"
    elif kind == K.PARM_DECL and reader.function is not None:
        decl = cursor.type.get_canonical().get_declaration()
        if decl is not None and decl.kind == K.ENUM_DECL and decl.spelling in LIST_ENUMS:
            yield "takes", decl.spelling


# The matchers of each kind of cursor.
MATCHERS = {
    K.CXX_METHOD: [mouse],
    K.DECL_REF_EXPR: [mouse, lists, prompts],
    K.MEMBER_REF_EXPR: [prompts],
    K.CALL_EXPR: [mouse, names, locale, writes],
    K.CXX_DYNAMIC_CAST_EXPR: [mouse],
    K.STRING_LITERAL: [mouse, names],
    K.BINARY_OPERATOR: [edit_mode],
    K.COMPOUND_ASSIGNMENT_OPERATOR: [edit_mode],
    K.UNARY_OPERATOR: [edit_mode],
    K.ENUM_CONSTANT_DECL: [lists],
    K.PARM_DECL: [lists],
}

# The locale is read through a function named (called, or taken to be called later) and through a
# format's text as well as through a locale made.
for _kind in (K.DECL_REF_EXPR, K.MEMBER_REF_EXPR, K.STRING_LITERAL):
    MATCHERS.setdefault(_kind, []).append(locale)
