"""What the checks look for in the syntax tree, each known by the declaration it names.

Each matcher takes a cursor (and the reader, for the cursors around it) and gives (kind, what):
  "write"      a file opened for writing, copied, renamed, or written by a Qt class
  "create"     of those, one that may make a new file (opened to write without "existing only", made
               by a class, copied), which its permissions are given at
  "locale"     the desktop's locale read
  "edit-mode"  the program's mode (gOnline) set to anything but Edit Mode
  "name"       a string literal that could name a window ("Compil")
  "register"   a window registered by name (forms::Forms::Register)
  "mouse"      a mouse handler: an override, an event type, a view's click signal, a drag, a menu
  "member"     an enumerator of FileAction or EditorsStoredFor declared
  "ref"        an enumerator of FileAction or EditorsStoredFor named
  "takes"      a function that takes a FileAction or EditorsStoredFor parameter
  "prompt"     a question or notice shown to the user (ui::MsgBox, ui::InputBox, a file or printer dialog)
  "calls"      a function called or taken (to be called later, connected to a signal): its USR
  "defines"    a function defined: "USR FIRST_LINE LAST_LINE" (what runs from where: the call graph)
  "checkable-click"  a button's click, press or release connected on a check box or an option button
  "button-signal"    the same on another button: "SIGNAL ORIGIN" (the member or variable it was kept in)
  "checkable"        a button made checkable (setCheckable): its ORIGIN
  "group-signal"     a button group's click, press or release connected: "SIGNAL ORIGIN" of the group
  "group-button"     a button put in a group: "GROUP_ORIGIN BUTTON_ORIGIN", or "GROUP_ORIGIN checkable"
  "device"     an integer written in a base other than ten, or a block of the device image made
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
    "GraphicsSceneMouseMove", "GraphicsSceneMousePress", "GraphicsSceneMouseRelease", "GraphicsSceneMouseDoubleClick",
    "GraphicsSceneContextMenu", "GraphicsSceneHoverEnter", "GraphicsSceneHoverMove", "GraphicsSceneHoverLeave",
    "GraphicsSceneWheel", "GraphicsSceneDragEnter", "GraphicsSceneDragMove", "GraphicsSceneDragLeave", "GraphicsSceneDrop",
}
# The event handlers a widget overrides for the pointer.
MOUSE_OVERRIDES = {
    "mousePressEvent", "mouseReleaseEvent", "mouseDoubleClickEvent", "mouseMoveEvent", "contextMenuEvent", "wheelEvent",
    "enterEvent", "leaveEvent", "dragEnterEvent", "dragMoveEvent", "dragLeaveEvent", "dropEvent", "tabletEvent",
    "hoverEnterEvent", "hoverMoveEvent", "hoverLeaveEvent",
}
# Signals only a pointer sends, by the class (or a class derived from it) that declares them.
MOUSE_SIGNALS = {
    "QAbstractItemView": {"clicked", "doubleClicked", "pressed", "entered", "viewportEntered"},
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
    # What a graphics view selects, it selects under the pointer (a click, a rubber band).
    "QGraphicsScene": {"selectionChanged"},
    "QGraphicsView": {"rubberBandChanged"},
}
ALL_MOUSE_SIGNALS = set().union(*MOUSE_SIGNALS.values())
# Event classes only a pointer sends: a cast to one is a test of the event's type.
MOUSE_EVENT_CLASSES = {"QMouseEvent", "QContextMenuEvent", "QWheelEvent", "QDropEvent", "QDragEnterEvent",
                       "QDragMoveEvent", "QDragLeaveEvent", "QHoverEvent", "QEnterEvent", "QSinglePointEvent",
                       "QPointerEvent", "QTabletEvent", "QGraphicsSceneMouseEvent", "QGraphicsSceneHoverEvent",
                       "QGraphicsSceneContextMenuEvent", "QGraphicsSceneWheelEvent", "QGraphicsSceneDragDropEvent"}
# Calls that let the pointer act: a graphics view's rubber band or its items picked by a click.
MOUSE_CALLS = {("QGraphicsView", "setDragMode"), ("QGraphicsView", "setRubberBandSelectionMode"),
               ("QGraphicsItem", "setSelected"), ("QGraphicsScene", "setSelectionArea")}
# Context-menu policies that hand the right button to the program (the others show none, or call the
# contextMenuEvent override, which is a handler of its own).
POINTER_MENU_POLICIES = {"CustomContextMenu", "ActionsContextMenu"}


def _mouse_type_names(enum):
    """The values of QEvent::Type that only a pointer sends, by value, read from the enum itself."""
    key = enum.hash
    names = _mouse_type_values.get(key)
    if names is None:
        names = {c.enum_value: c.spelling for c in enum.get_children()
                 if c.kind == K.ENUM_CONSTANT_DECL and c.spelling in MOUSE_EVENT_TYPES}
        _mouse_type_values[key] = names
    return names


_mouse_type_values = {}


def _event_type_enum(t):
    """QEvent::Type's declaration when the type is it."""
    decl = t.get_canonical().get_declaration() if t is not None else None
    if decl is not None and decl.kind == K.ENUM_DECL and decl.spelling == "Type":
        owner = decl.semantic_parent
        if owner is not None and owner.spelling == "QEvent":
            return decl
    return None


_WRAPPERS = {K.UNEXPOSED_EXPR, K.PAREN_EXPR, K.CXX_STATIC_CAST_EXPR, K.CSTYLE_CAST_EXPR, K.CXX_FUNCTIONAL_CAST_EXPR}


def _event_type_in(expr):
    """QEvent::Type's declaration when the expression is an event's type, however cast (a call of
    type(), a variable holding it, an int made of it)."""
    while expr is not None:
        enum = _event_type_enum(expr.type)
        if enum is not None:
            return enum
        if expr.kind not in _WRAPPERS:
            return None
        inner = [c for c in expr.get_children() if c.kind.is_expression()]
        expr = inner[-1] if inner else None
    return None


def _names_an_event_type(expr):
    """Whether the expression names an enumerator of QEvent::Type (the enumerator rule counts it)."""
    for inner in expr.walk_preorder():
        if inner.kind == K.DECL_REF_EXPR:
            ref = inner.referenced
            if ref is not None and ref.kind == K.ENUM_CONSTANT_DECL and _event_type_enum(ref.type) is not None:
                return True
    return False


def _event_type_compared(cursor, reader):
    """An event's type compared with a number that is a pointer's event type (e->type() == 2, a case 2
    of a switch over it): the handler of that type, as its enumerator would name it."""
    if cursor.kind == K.BINARY_OPERATOR:
        children = list(cursor.get_children())
        if len(children) != 2 or (_event_type_in(children[0]) is None and _event_type_in(children[1]) is None):
            return
        op = _operator_between(cursor, children[0])
        if op not in ("==", "!=", "<", "<=", ">", ">="):
            return
        for typed, other in (children, reversed(children)):
            enum = _event_type_in(typed)
            if enum is None or _names_an_event_type(other):
                continue
            value = evaluate(other)
            if not isinstance(value, int):
                continue
            names = _mouse_type_names(enum)
            if op in ("==", "!=") and value in names:
                yield "mouse", "QEvent::" + names[value]
            elif op not in ("==", "!="):
                yield "mouse", "QEvent::Type compared by number"
            return
    elif cursor.kind == K.CASE_STMT:
        label = next(iter(cursor.get_children()), None)
        switch = next((c for c in reversed(reader.stack) if c.kind == K.SWITCH_STMT), None)
        if label is None or switch is None or _names_an_event_type(label):
            return
        condition = next(iter(switch.get_children()), None)
        enum = _event_type_in(condition) if condition is not None else None
        value = evaluate(label)
        if enum is not None and isinstance(value, int) and value in _mouse_type_names(enum):
            yield "mouse", "QEvent::" + _mouse_type_names(enum)[value]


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
            policies = set()
            for arg in cursor.get_arguments():
                policies |= set(_enumerators(arg))
            if not policies or policies & POINTER_MENU_POLICIES:
                yield "mouse", "setContextMenuPolicy"
        elif ref.kind == K.CXX_METHOD and any((family, ref.spelling) in MOUSE_CALLS
                                              for family in class_and_bases(_method_class(ref))):
            yield "mouse", f"{_method_class(ref).spelling}::{ref.spelling}"
        elif ref.kind == K.CXX_METHOD and ref.spelling in ("isPointerEvent", "isSinglePointEvent") \
                and ref.semantic_parent is not None and ref.semantic_parent.spelling == "QEvent":
            yield "mouse", "QEvent::" + ref.spelling
    elif kind == K.CXX_DYNAMIC_CAST_EXPR:
        cls = type_class(cursor.type)
        if cls is not None and cls.spelling in MOUSE_EVENT_CLASSES:
            yield "mouse", f"dynamic_cast<{cls.spelling}>"
    elif kind in (K.CXX_STATIC_CAST_EXPR, K.CSTYLE_CAST_EXPR, K.CXX_REINTERPRET_CAST_EXPR):
        # An event taken as a pointer's: a handler, where nothing else in its function tells so
        # (check.py counts it only there: beside a test of the event's type it is that test's).
        cls = type_class(cursor.type)
        if cls is not None and cls.spelling in MOUSE_EVENT_CLASSES:
            yield "mouse-cast", f"cast to {cls.spelling}"
    elif kind in (K.BINARY_OPERATOR, K.CASE_STMT):
        yield from _event_type_compared(cursor, reader)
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
    "std::filesystem::resize_file", "std::filesystem::create_hard_link", "std::filesystem::create_symlink",
    "std::filesystem::create_directory_symlink", "std::filesystem::copy_symlink",
}
FILE_CLASSES_WRITING = {  # (class, method): a Qt class that writes a file
    ("QFile", "rename"), ("QFile", "copy"), ("QFile", "link"), ("QDir", "rename"), ("QFileDevice", "resize"),
    ("QFile", "resize"), ("QPrinter", "setOutputFileName"), ("QImage", "save"), ("QPixmap", "save"),
    ("QPicture", "save"), ("QImageWriter", "write"), ("QTextDocumentWriter", "write"), ("QSettings", "sync"),
}
# The platform's services that write a file for their caller: each call is a use, and the caller's
# door tells a failure with its FileAction (files::PutInPlace replaces a user's file with a new one
# made by files::CreateBeside; files::CreateClosed makes every file of the program's own).
PLATFORM_WRITERS = {"profile::WritePrivateProfileString", "files::PutInPlace", "files::CreateBeside", "files::CreateClosed",
                    "files::CopyClosed"}
# What makes a new file among the writes: its permissions are given there. (The platform's services
# above make theirs through files::CreateClosed, the door of the rule on them.)
CREATING_FUNCTIONS = {"creat", "creat64", "std::filesystem::copy_file", "std::filesystem::copy", "sqlite3_open", "sqlite3_open16"}
CREATING_METHODS = {("QFile", "copy"), ("QPrinter", "setOutputFileName"), ("QImage", "save"), ("QPixmap", "save"),
                    ("QPicture", "save"), ("QImageWriter", "write"), ("QTextDocumentWriter", "write"), ("QSettings", "sync")}
# QIODevice's modes that may make a file that is not there (unless "existing only" is among them).
CREATING_MODES = {"WriteOnly", "ReadWrite", "Append", "Truncate", "NewOnly"}
SQLITE_OPEN_CREATE = 0x4
WRITING_METHODS = {method for _, method in FILE_CLASSES_WRITING}
WRITING_CONSTRUCTORS = {"QSaveFile", "QLockFile", "QPdfWriter", "QSettings", "basic_ofstream", "basic_fstream"}
# What makes an object of a class it is given (a template argument, a container's element): a writing
# class made so is made as surely as by its constructor.
CREATORS = {"make_unique", "make_shared", "allocate_shared", "make_unique_for_overwrite", "make_shared_for_overwrite",
            "construct_at", "make_optional", "emplace", "emplace_back", "emplace_front", "try_emplace", "emplace_hint"}
C_OPENS = {"fopen", "fopen64", "freopen", "freopen64", "fdopen", "std::fopen", "std::freopen", "open", "open64",
           "openat", "openat64", "__open_alias", "__open_2", "__open64_2", "sqlite3_open", "sqlite3_open16",
           "sqlite3_open_v2"}


def _classes_in(t, depth=0):
    """The classes a type names: itself, what it points or refers to, and its template arguments."""
    if t is None or depth > 4:
        return set()
    t = t.get_canonical()
    while t.kind in (ci.TypeKind.POINTER, ci.TypeKind.LVALUEREFERENCE, ci.TypeKind.RVALUEREFERENCE):
        t = t.get_pointee().get_canonical()
    found = set()
    decl = t.get_declaration()
    if decl is not None and decl.kind in CLASS_KINDS:
        found.add(decl.spelling)
    for i in range(max(t.get_num_template_arguments(), 0)):
        found |= _classes_in(t.get_template_argument_type(i), depth + 1)
    return found


def _made_through(cursor, ref):
    """The writing classes a creator makes (std::make_unique<QSaveFile>, an optional's emplace, an
    optional made in place)."""
    made = _classes_in(cursor.type)
    if ref.kind != K.CONSTRUCTOR:
        for i in range(max(ref.get_num_template_arguments(), 0)):
            made |= _classes_in(ref.get_template_argument_type(i))
    obj = _object_class(cursor)
    if obj is not None:
        made |= _classes_in(obj.type)
    return sorted(made & WRITING_CONSTRUCTORS)


def _writer_named(ref):
    """What a function writes when it is called, when it is one that writes (however called)."""
    if ref.kind == K.FUNCTION_DECL:
        full = qualified(ref)
        if full in RENAMES_AND_COPIES or full in PLATFORM_WRITERS or full in C_OPENS:
            return full
    elif ref.kind == K.CXX_METHOD:
        cls = _method_class(ref)
        bases = class_and_bases(cls) if cls is not None else set()
        if any((b, ref.spelling) in FILE_CLASSES_WRITING for b in bases) or \
                (ref.spelling == "open" and "QFileDevice" in bases):
            return f"{cls.spelling}::{ref.spelling}"
    return None


def _callee_of_a_call(cursor, reader):
    """Whether the cursor being read is what a call calls (the call is read as the call), not an
    argument handed to it or a pointer taken."""
    below = cursor
    for around in reversed(reader.stack):
        if around.kind in (K.UNEXPOSED_EXPR, K.PAREN_EXPR):
            below = around
            continue
        return around.kind == K.CALL_EXPR and next(iter(around.get_children()), None) == below
    return False


def _creator_named(name):
    """Whether a function that writes (as _writer_named names it) makes a new file whenever called."""
    return name in CREATING_FUNCTIONS or any(name == f"{cls}::{method}" for cls, method in CREATING_METHODS)


def writers_taken(cursor, reader):
    """A function that writes, taken to be called later (&QFile::copy, &std::rename handed on)."""
    ref = reader.referenced(cursor)
    if ref is None or ref.kind not in (K.FUNCTION_DECL, K.CXX_METHOD) or _callee_of_a_call(cursor, reader):
        return
    name = _writer_named(ref)
    if name is not None:
        yield "write", "&" + name
        if _creator_named(name):
            yield "create", "&" + name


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


def _unwrapped(expr):
    """The expression under the conversions the compiler adds (to a base class, a copy of a value,
    parentheses)."""
    while expr is not None:
        copy = expr.kind == K.CALL_EXPR and expr.referenced is not None and expr.referenced.kind == K.CONSTRUCTOR
        if expr.kind not in (K.UNEXPOSED_EXPR, K.PAREN_EXPR) and not copy:
            return expr
        inner = [c for c in expr.get_children() if c.kind.is_expression()]
        if len(inner) != 1:
            return expr
        expr = inner[0]
    return expr


def _local_variable(expr):
    """The local variable an expression reads, through casts and parentheses; None for anything else."""
    expr = _unwrapped(expr)
    if expr is None or expr.kind != K.DECL_REF_EXPR:
        return None
    var = expr.referenced
    if var is None or var.kind != K.VAR_DECL or var.semantic_parent is None or var.semantic_parent.kind not in FUNCTION_KINDS:
        return None
    return var


def _initializer(var):
    inner = [c for c in var.get_children() if c.kind.is_expression()]
    return inner[-1] if inner else None


def _assigned(var, reader):
    """Whether a local variable is assigned anywhere in its function (it then holds more than its
    initializer)."""
    function = next((c for c in reversed(reader.stack) if c.kind in FUNCTION_KINDS), None)
    if function is None:
        return True
    for inner in function.walk_preorder():
        if inner.kind in (K.BINARY_OPERATOR, K.COMPOUND_ASSIGNMENT_OPERATOR) or \
                (inner.kind == K.CALL_EXPR and inner.spelling.startswith("operator") and inner.spelling.endswith("=")):
            children = list(inner.get_children())
            assigned = _local_variable(children[0]) if children else None
            if assigned is not None and assigned == var and (inner.kind != K.BINARY_OPERATOR or
                                                                       _operator_between(inner, children[0]) == "="):
                return True
    return False


def _open_modes(call, reader):
    """The modes a QFile::open and its kin are given: a set of QIODevice's mode names per mode argument,
    None for one not known (a mode held in a local variable is known by its initializer when nothing
    assigns it again); no argument at all (QTemporaryFile::open()) gives [None]."""
    mode_args = [a for a in call.get_arguments() if "OpenMode" in a.type.get_canonical().spelling
                 or "OpenModeFlag" in a.type.get_canonical().spelling]
    if not mode_args:
        return [None]
    found = []
    for arg in mode_args:
        modes = set(_enumerators(arg))
        var = _local_variable(arg) if not modes and reader is not None else None
        if var is not None and _initializer(var) is not None and not _assigned(var, reader):
            modes = set(_enumerators(_initializer(var)))
        found.append(modes or None)
    return found


def _opens_to_write(call, ref, reader=None):
    """QFile::open and its kin: whether the mode can write (a mode not known is taken to write)."""
    return any(modes is None or not modes <= READ_MODES for modes in _open_modes(call, reader))


def _opens_to_create(call, reader=None):
    """QFile::open and its kin: whether the open may make the file (a mode not known is taken to)."""
    return any(modes is None or (modes & CREATING_MODES and "ExistingOnly" not in modes) for modes in _open_modes(call, reader))


def _device_origin(expr, depth=0):
    """The class of the device a QIODevice pointer or reference was made from, where a local
    variable's initializer tells it (QIODevice* device = &buffer;)."""
    if expr is None or depth > 4:
        return None
    while expr.kind in (K.UNEXPOSED_EXPR, K.PAREN_EXPR, K.CXX_STATIC_CAST_EXPR, K.CSTYLE_CAST_EXPR):
        inner = [c for c in expr.get_children() if c.kind.is_expression()]
        if not inner:
            return None
        expr = inner[-1]
    cls = type_class(expr.type)
    if cls is not None and class_and_bases(cls) - {"QIODevice", "QIODeviceBase", "QObject"}:
        return cls
    if expr.kind == K.UNARY_OPERATOR or expr.kind == K.CXX_NEW_EXPR:
        inner = [c for c in expr.get_children() if c.kind.is_expression()]
        return _device_origin(inner[-1], depth + 1) if inner else type_class(expr.type)
    var = _local_variable(expr)
    return _device_origin(_initializer(var), depth + 1) if var is not None else None


def _c_open_flags_write(arg):
    flags = evaluate(arg)
    if not isinstance(flags, int):
        return True
    return (flags & O_ACCMODE) != 0 or (flags & (O_CREAT | O_TRUNC | O_APPEND)) != 0


def _c_open_flags_create(arg):
    flags = evaluate(arg)
    return not isinstance(flags, int) or (flags & O_CREAT) != 0


def writes(cursor, reader):
    """A file written ("write"), and, of those, one that may make a new file ("create")."""
    for kind, what, makes in _writes(cursor, reader):
        yield kind, what
        if makes:
            yield "create", what


def _writes(cursor, reader):
    if cursor.kind != K.CALL_EXPR:
        return
    ref = reader.referenced(cursor)
    if ref is None:
        return
    name = ref.spelling
    if name in CREATORS or (ref.kind == K.CONSTRUCTOR and any(
            "in_place" in a.type.get_canonical().spelling for a in cursor.get_arguments())):
        for cls in _made_through(cursor, ref):
            yield "write", f"{cls} made by {name}", True
        return
    if ref.kind == K.CONSTRUCTOR:
        if name in WRITING_CONSTRUCTORS:
            yield "write", qualified(ref.semantic_parent), True
        return
    if ref.kind == K.CXX_METHOD:
        cls = _method_class(ref)
        cls_name = cls.spelling if cls is not None else ""
        if name == "open":
            bases = class_and_bases(cls) if cls is not None else set()
            if cls_name == "QIODevice":
                # Opened through the base: a file when the object is one, or when nothing tells it is not
                # (the object, or what the pointer to it was made from).
                objects = class_and_bases(_object_class(cursor)) - {"QIODevice", "QIODeviceBase", "QObject"}
                if objects and "QFileDevice" not in objects:
                    return
                if not objects:
                    member = next(iter(cursor.get_children()), None)
                    target = next(iter(member.get_children()), None) if member is not None else None
                    origin = class_and_bases(_device_origin(target)) - {"QIODevice", "QIODeviceBase", "QObject"}
                    if origin and "QFileDevice" not in origin:
                        return
                cls_name = next((c for c in ("QSaveFile", "QTemporaryFile", "QFile") if c in objects), "QIODevice")
            elif "QFileDevice" not in bases:
                if cls_name in ("basic_ofstream", "basic_fstream", "basic_filebuf"):
                    yield "write", f"std::{cls_name}::open", True
                return
            if _opens_to_write(cursor, ref, reader):
                yield "write", f"{cls_name}::open for writing", _opens_to_create(cursor, reader)
        elif name in WRITING_METHODS and ((cls_name, name) in FILE_CLASSES_WRITING or any(
                (b, name) in FILE_CLASSES_WRITING for b in class_and_bases(cls))):
            yield "write", f"{cls_name}::{name}", any((b, name) in CREATING_METHODS for b in class_and_bases(cls) | {cls_name})
        return
    if ref.kind != K.FUNCTION_DECL:
        return
    full = qualified(ref)
    args = list(cursor.get_arguments())
    if full in ("fopen", "fopen64", "freopen", "freopen64", "fdopen", "std::fopen", "std::freopen"):
        mode = evaluate(args[1]) if len(args) > 1 else None
        if not isinstance(mode, str) or re.search(r"[wa+]", mode):
            yield "write", f"{full}", not isinstance(mode, str) or bool(re.search(r"[wa]", mode))
    elif full in ("open", "open64", "openat", "openat64", "__open_alias", "__open_2", "__open64_2"):
        flags = args[2] if full.startswith("openat") and len(args) > 2 else (args[1] if len(args) > 1 else None)
        if flags is None or _c_open_flags_write(flags):
            yield "write", f"{full} with write flags", flags is None or _c_open_flags_create(flags)
    elif full in ("sqlite3_open", "sqlite3_open16"):
        yield "write", full, True
    elif full == "sqlite3_open_v2":
        flags = evaluate(args[2]) if len(args) > 2 else None
        if not isinstance(flags, int) or not flags & SQLITE_OPEN_READONLY:
            yield "write", full, not isinstance(flags, int) or bool(flags & SQLITE_OPEN_CREATE)
    elif full in RENAMES_AND_COPIES or full in PLATFORM_WRITERS:
        yield "write", full, full in CREATING_FUNCTIONS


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


def _binds_a_reference(cursor, reader):
    """Where the variable named here is bound to a reference that may change it: an argument of a
    non-const reference parameter (std::exchange, std::swap, a function of the program's), or a
    non-const reference variable; what it is bound by, or None."""
    parent = reader.stack[-1] if reader.stack else None
    if parent is None:
        return None
    if parent.kind == K.CALL_EXPR:
        args = list(parent.get_arguments())
        callee = parent.referenced
        index = next((i for i, a in enumerate(args) if a == cursor), None)
        if index is None or callee is None:
            return None
        params = list(callee.get_arguments())
        if index < len(params):
            t = params[index].type
        elif callee.type.kind == ci.TypeKind.FUNCTIONPROTO and index < len(list(callee.type.argument_types())):
            t = list(callee.type.argument_types())[index]
        else:
            return None
        if t.kind == ci.TypeKind.LVALUEREFERENCE and not t.get_pointee().is_const_qualified():
            return callee.spelling
    elif parent.kind == K.VAR_DECL:
        t = parent.type
        if t.kind == ci.TypeKind.LVALUEREFERENCE and not t.get_pointee().is_const_qualified():
            return "a reference"
    return None


def edit_mode(cursor, reader):
    kind = cursor.kind
    if kind == K.DECL_REF_EXPR:
        if _is_mode_variable(cursor):
            by = _binds_a_reference(cursor, reader)
            if by is not None:
                yield "edit-mode", f"{MODE_VARIABLE} bound to {by}"
        return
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


# Qt's own dialogs: one of any class derived from QDialog (a message box, an input, progress or error
# dialog, a plain QDialog) shown by a call on it, and Qt's static questions, each of which shows one.
DIALOG_SHOWS = {"exec", "open", "show", "showMessage"}
QT_QUESTIONS = {
    "QMessageBox": {"question", "information", "warning", "critical", "about", "aboutQt"},
    "QInputDialog": {"getText", "getMultiLineText", "getItem", "getInt", "getDouble"},
    "QFileDialog": {"getOpenFileName", "getOpenFileNames", "getSaveFileName", "getExistingDirectory",
                    "getOpenFileUrl", "getOpenFileUrls", "getSaveFileUrl", "getExistingDirectoryUrl",
                    "getOpenFileContent", "saveFileContent"},
    "QColorDialog": {"getColor"},
    "QFontDialog": {"getFont"},
    "QErrorMessage": {"qtHandler"},
}


def _shown_class(cursor, reader, method_class):
    """The class of the object a dialog's method is called on: the object named, or the class whose
    member function calls it on itself; the method's own class where neither tells."""
    if cursor.kind == K.MEMBER_REF_EXPR:
        children = list(cursor.get_children())
        if children:
            return type_class(_unwrapped(children[0]).type) or method_class
        for around in reversed(reader.stack):
            if around.kind in FUNCTION_KINDS:
                owner = around.semantic_parent
                return owner if owner is not None and owner.kind in CLASS_KINDS else method_class
    return method_class


def prompts(cursor, reader):
    """A reference to a prompt function: the callee of each call (once), or the function taken as a
    pointer to be called later; a Qt dialog shown, or one of Qt's static questions."""
    ref = reader.referenced(cursor)
    if ref is None or ref.kind not in (K.FUNCTION_DECL, K.CXX_METHOD):
        return
    full = qualified(ref)
    if full in PROMPT_FUNCTIONS:
        yield "prompt", full
        return
    cls = _method_class(ref) if ref.kind == K.CXX_METHOD else None
    if cls is None:
        return
    name = ref.spelling
    bases = class_and_bases(cls)
    for owner, questions in QT_QUESTIONS.items():
        if name in questions and owner in bases:
            yield "prompt", f"{owner}::{name}"
            return
    if name in DIALOG_SHOWS:
        shown = _shown_class(cursor, reader, cls)
        if "QDialog" in class_and_bases(shown):
            yield "prompt", f"{qualified(shown)}::{name}"


# ---- the call graph ---------------------------------------------------------------------------------------

CALLABLE_KINDS = {K.FUNCTION_DECL, K.CXX_METHOD, K.CONSTRUCTOR, K.DESTRUCTOR, K.CONVERSION_FUNCTION, K.FUNCTION_TEMPLATE}


def calls(cursor, reader):
    """A function the code reaches: named as a call's callee or taken as a pointer (a slot connected, a
    callback handed on), or a constructor run."""
    if cursor.kind == K.CALL_EXPR:
        ref = reader.referenced(cursor)
        if ref is None or ref.kind != K.CONSTRUCTOR:
            return  # a call of a function names it in its callee, read there
    else:
        ref = reader.referenced(cursor)
        if ref is None or ref.kind not in CALLABLE_KINDS:
            return
    usr = ref.get_usr()
    if usr:
        yield "calls", usr


def defines(cursor, reader):
    if cursor.is_definition():
        usr = cursor.get_usr()
        if usr:
            yield "defines", f"{usr} {cursor.extent.start.line} {cursor.extent.end.line}"


# ---- what a checkable control's handler runs on ------------------------------------------------------------

# A button's signals that only a click sends (the mouse, Space, an underlined letter): a check box's
# or an option button's state changes without them (a screen reader's Toggle, the program).
BUTTON_CLICK_SIGNALS = {"clicked", "pressed", "released"}
GROUP_CLICK_SIGNALS = {"buttonClicked", "idClicked", "buttonPressed", "idPressed", "buttonReleased", "idReleased"}
# Buttons that are checkable as they are made.
CHECKABLE_CLASSES = {"QCheckBox", "QRadioButton"}


def _is_connect(ref):
    return ref is not None and ref.spelling == "connect" and ref.semantic_parent is not None \
        and ref.semantic_parent.spelling == "QObject"


def _origin(expr, reader, depth=0):
    """Where a button the expression reads is kept: the member or the variable (a local one through
    what it was made from, where nothing assigns it again), an array's whole; None where the reading
    cannot tell (a parameter, a call's result)."""
    expr = _unwrapped(expr)
    if expr is None or depth > 4:
        return None
    while expr.kind in (K.UNEXPOSED_EXPR, K.PAREN_EXPR, K.CXX_STATIC_CAST_EXPR, K.CSTYLE_CAST_EXPR,
                        K.CXX_REINTERPRET_CAST_EXPR, K.CXX_DYNAMIC_CAST_EXPR):
        inner = [c for c in expr.get_children() if c.kind.is_expression()]
        if not inner:
            return None
        expr = inner[-1]
    # An element of an array (a built-in one, or a container's: std::array's operator[], at()).
    if expr.kind == K.ARRAY_SUBSCRIPT_EXPR or (expr.kind == K.CALL_EXPR and expr.spelling in ("operator[]", "at")):
        inner = [c for c in expr.get_children() if c.kind.is_expression()]
        if expr.kind == K.CALL_EXPR and inner and inner[0].kind == K.MEMBER_REF_EXPR and inner[0].spelling == "at":
            inner = [c for c in inner[0].get_children() if c.kind.is_expression()]
        return _origin(inner[0], reader, depth + 1) if inner else None
    if expr.kind == K.MEMBER_REF_EXPR:
        ref = expr.referenced
        return qualified(ref) if ref is not None and ref.kind == K.FIELD_DECL else None
    if expr.kind == K.DECL_REF_EXPR:
        var = expr.referenced
        if var is None or var.kind != K.VAR_DECL:
            return None
        local = _local_variable(expr)
        if local is not None and not _assigned(local, reader):
            init = _initializer(local)
            found = _origin(init, reader, depth + 1) if init is not None else None
            if found is not None:
                return found
        return qualified(var)
    return None


def _written_classes(expr):
    """The classes an expression is of, and those of the expression it was converted from (a check box
    handed on as a QAbstractButton is still a check box)."""
    classes = set()
    while expr is not None:
        classes |= class_and_bases(type_class(expr.type))
        if expr.kind not in (K.UNEXPOSED_EXPR, K.PAREN_EXPR, K.CXX_STATIC_CAST_EXPR, K.CSTYLE_CAST_EXPR):
            break
        inner = [c for c in expr.get_children() if c.kind.is_expression()]
        expr = inner[-1] if inner else None
    return classes


def _signal_of(arg):
    """The signal a connection's second argument names: (its class, its name), by the member pointer
    however it is wrapped (qOverload, a cast), or by SIGNAL()'s text (class None)."""
    for inner in arg.walk_preorder():
        if inner.kind == K.DECL_REF_EXPR:
            ref = inner.referenced
            if ref is not None and ref.kind == K.CXX_METHOD:
                return _method_class(ref), ref.spelling
        elif inner.kind == K.STRING_LITERAL:
            m = re.match(r"^2(\w+)\(", literal_text(inner) or "")
            if m:
                return None, m.group(1)
    return None, None


def _object_of_call(call):
    """The object a member function is called on (`b` of `b->setCheckable(true)`)."""
    children = list(call.get_children())
    if children and children[0].kind == K.MEMBER_REF_EXPR:
        inner = [c for c in children[0].get_children() if c.kind.is_expression()]
        return inner[0] if inner else None
    return None


def checkables(cursor, reader):
    ref = reader.referenced(cursor)
    if ref is None:
        return
    if _is_connect(ref):
        args = list(cursor.get_arguments())
        if len(args) < 2:
            return
        sender = args[0]
        bases = _written_classes(sender)
        declared, signal = _signal_of(args[1])
        if signal is None:
            return
        owner = class_and_bases(declared) if declared is not None else bases
        if signal in BUTTON_CLICK_SIGNALS and "QAbstractButton" in owner:
            if bases & CHECKABLE_CLASSES:
                yield "checkable-click", f"{signal} of {sorted(bases & CHECKABLE_CLASSES)[0]}"
            else:
                origin = _origin(sender, reader)
                if origin is not None:
                    yield "button-signal", f"{signal} {origin}"
        elif signal in GROUP_CLICK_SIGNALS and "QButtonGroup" in owner:
            origin = _origin(sender, reader)
            if origin is not None:
                yield "group-signal", f"{signal} {origin}"
    elif ref.kind == K.CXX_METHOD and ref.spelling == "setCheckable" and "QAbstractButton" in class_and_bases(_method_class(ref)):
        args = list(cursor.get_arguments())
        if args and evaluate(args[0]) == 0:
            return
        target = _object_of_call(cursor)
        origin = _origin(target, reader) if target is not None else None
        if origin is not None:
            yield "checkable", origin
    elif ref.kind == K.CXX_METHOD and ref.spelling == "addButton" and _method_class(ref) is not None \
            and _method_class(ref).spelling == "QButtonGroup":
        args = list(cursor.get_arguments())
        target = _object_of_call(cursor)
        group = _origin(target, reader) if target is not None else None
        if group is None or not args:
            return
        if _written_classes(args[0]) & CHECKABLE_CLASSES:
            yield "group-button", f"{group} checkable"
        else:
            button = _origin(args[0], reader)
            if button is not None:
                yield "group-button", f"{group} {button}"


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


# ---- a value written for the device ----------------------------------------------------------------

# Qt's conversions of an integer to digits, by the place of their base argument.
NUMBER_BASE_AT = {"QString::number": 1, "QString::setNum": 1, "QByteArray::number": 1, "QByteArray::setNum": 1,
                  "QString::arg": 2}
_BASE_SPELLINGS = {name.split("::")[-1] for name in NUMBER_BASE_AT}
INTEGRAL_KINDS = {ci.TypeKind.SHORT, ci.TypeKind.USHORT, ci.TypeKind.INT, ci.TypeKind.UINT, ci.TypeKind.LONG,
                  ci.TypeKind.ULONG, ci.TypeKind.LONGLONG, ci.TypeKind.ULONGLONG, ci.TypeKind.UCHAR, ci.TypeKind.SCHAR}
# The block of the device image: made in one place, from bytes its checked writers wrote.
DEVICE_BLOCK = "transfer::Block"


def _written_at(arg, call):
    """Whether an argument is written at the call (not the default the function's declaration gives)."""
    a, c = arg.extent, call.extent
    return (a.start.file is not None and c.start.file is not None and a.start.file.name == c.start.file.name
            and c.start.offset <= a.start.offset and a.end.offset <= c.end.offset)


def _names_device_block(t):
    decl = t.get_canonical().get_declaration() if t is not None else None
    return decl is not None and decl.kind in CLASS_KINDS and qualified(decl) == DEVICE_BLOCK


def device_values(cursor, reader):
    """An integer written as digits in a base other than ten (a device's field is written in
    hexadecimal), and a block of the device image made (a constructor called, or a braced list of it);
    a copy of a block made is none."""
    kind = cursor.kind
    if kind == K.INIT_LIST_EXPR:
        if _names_device_block(cursor.type):
            yield "device", "a block of the device image made"
        return
    ref = reader.referenced(cursor)
    if ref is None:
        return
    if ref.kind == K.CONSTRUCTOR:
        if _names_device_block(ref.semantic_parent.type) and not (ref.is_copy_constructor() or ref.is_move_constructor()):
            yield "device", "a block of the device image made"
        return
    if ref.spelling not in _BASE_SPELLINGS:
        return
    name = _plain_name(ref)
    at = NUMBER_BASE_AT.get(name)
    params = list(ref.get_arguments())
    if at is None or not params or params[0].type.get_canonical().kind not in INTEGRAL_KINDS:
        return
    args = list(cursor.get_arguments())
    if len(args) <= at or not _written_at(args[at], cursor):
        return
    base = evaluate(args[at])
    if base == 10:
        return
    yield "device", f"{name} in base {base if isinstance(base, int) else 'not known here'}"


# The matchers of each kind of cursor.
MATCHERS = {
    K.CXX_METHOD: [mouse, defines],
    K.FUNCTION_DECL: [defines],
    K.CONSTRUCTOR: [defines],
    K.DESTRUCTOR: [defines],
    K.CONVERSION_FUNCTION: [defines],
    K.FUNCTION_TEMPLATE: [defines],
    K.DECL_REF_EXPR: [mouse, lists, prompts, calls, writers_taken, edit_mode],
    K.MEMBER_REF_EXPR: [prompts, calls],
    K.CALL_EXPR: [mouse, names, locale, writes, calls, checkables, device_values],
    K.INIT_LIST_EXPR: [device_values],
    K.CXX_DYNAMIC_CAST_EXPR: [mouse],
    K.CXX_STATIC_CAST_EXPR: [mouse],
    K.CSTYLE_CAST_EXPR: [mouse],
    K.CXX_REINTERPRET_CAST_EXPR: [mouse],
    K.CASE_STMT: [mouse],
    K.STRING_LITERAL: [mouse, names],
    K.BINARY_OPERATOR: [edit_mode, mouse],
    K.COMPOUND_ASSIGNMENT_OPERATOR: [edit_mode],
    K.UNARY_OPERATOR: [edit_mode],
    K.ENUM_CONSTANT_DECL: [lists],
    K.PARM_DECL: [lists],
}

# The locale is read through a function named (called, or taken to be called later) and through a
# format's text as well as through a locale made.
for _kind in (K.DECL_REF_EXPR, K.MEMBER_REF_EXPR, K.STRING_LITERAL):
    MATCHERS.setdefault(_kind, []).append(locale)
