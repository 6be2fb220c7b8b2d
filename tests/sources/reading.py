"""The program's sources as the compiler reads them.

Every translation unit the build compiles into the program (compile_commands.json, which CMake
writes into the build folder; a unity build's unit stands for the sources it includes, each read as
a unit of its own) is parsed with libclang under the build's own flags, and what the checks look
for is taken from the syntax tree, never from the text: a call is known by the function
it calls, an event type by the enumerator it names, however either is spelt (through a `using`, a
macro, `QEvent::Type::MouseButtonPress`, a class of the program's own that derives from a Qt view).

The product is every source under the source folder outside tests/ and tools/ and outside any
build folder; its folders are found, not listed. Each source of the product must be read: a .cpp
or .c the build does not compile, or a header no compiled source includes, fails (the checks would
not see it).

A parse is costly (the Qt headers): the headers the sources include from outside the program are
precompiled once per set of compile flags and the translation units parsed in parallel.
"""

import json
import locale
import os
import re
import shlex
import sys
import tempfile
from collections import namedtuple

try:
    import clang.cindex as ci
except ImportError:  # an interpreter of its own (pyenv, a venv): Debian's python3-clang is there
    for folder in ("/usr/lib/python3/dist-packages",):
        if os.path.isdir(os.path.join(folder, "clang")):
            sys.path.append(folder)
    import clang.cindex as ci

K = ci.CursorKind

# Not the program: the tests, the tools (the simulator, benchmarks, generators).
NOT_PRODUCT = ("tests", "tools")
SOURCE_SUFFIXES = (".cpp", ".c", ".h", ".hpp", ".cc", ".cxx")

# One finding of the reading: what (the primitive or the handler, as the checks name it), where
# (the file from the source folder and its line) and in which function ("Class::member", a free
# function's name, or "(initializer of name)").
Use = namedtuple("Use", "kind what file line column function")

FUNCTION_KINDS = {K.FUNCTION_DECL, K.CXX_METHOD, K.CONSTRUCTOR, K.DESTRUCTOR, K.CONVERSION_FUNCTION, K.FUNCTION_TEMPLATE}
CLASS_KINDS = {K.CLASS_DECL, K.STRUCT_DECL, K.UNION_DECL, K.CLASS_TEMPLATE, K.CLASS_TEMPLATE_PARTIAL_SPECIALIZATION}


# ---- libclang's constant evaluation (not in the Python binding) ------------------------------------

_evaluate = None


def _eval_functions():
    global _evaluate
    if _evaluate is None:
        import ctypes

        lib = ci.conf.lib
        lib.clang_Cursor_Evaluate.argtypes = [ci.Cursor]
        lib.clang_Cursor_Evaluate.restype = ctypes.c_void_p
        lib.clang_EvalResult_getKind.argtypes = [ctypes.c_void_p]
        lib.clang_EvalResult_getKind.restype = ctypes.c_int
        lib.clang_EvalResult_getAsLongLong.argtypes = [ctypes.c_void_p]
        lib.clang_EvalResult_getAsLongLong.restype = ctypes.c_longlong
        lib.clang_EvalResult_getAsStr.argtypes = [ctypes.c_void_p]
        lib.clang_EvalResult_getAsStr.restype = ctypes.c_char_p
        lib.clang_EvalResult_dispose.argtypes = [ctypes.c_void_p]
        _evaluate = lib
    return _evaluate


def evaluate(cursor):
    """The value of a constant expression: an int, a str, or None when it is none."""
    lib = _eval_functions()
    result = lib.clang_Cursor_Evaluate(cursor)
    if not result:
        return None
    try:
        kind = lib.clang_EvalResult_getKind(result)
        if kind == 1:  # CXEval_Int
            return lib.clang_EvalResult_getAsLongLong(result)
        if kind in (4, 5):  # CXEval_StrLiteral, CXEval_CFStr
            text = lib.clang_EvalResult_getAsStr(result)
            return text.decode("utf-8", "replace") if text is not None else None
        return None
    finally:
        lib.clang_EvalResult_dispose(result)


# ---- names ----------------------------------------------------------------------------------------


def qualified(cursor, namespaces=True):
    """"ns::Class::name" (anonymous namespaces left out); without namespaces, "Class::name"."""
    parts = [cursor.spelling]
    parent = cursor.semantic_parent
    while parent is not None and parent.kind != K.TRANSLATION_UNIT:
        if parent.kind == K.NAMESPACE:
            if namespaces and parent.spelling:
                parts.append(parent.spelling)
        elif parent.kind in CLASS_KINDS or parent.kind == K.ENUM_DECL:
            parts.append(parent.spelling)
        elif parent.kind in FUNCTION_KINDS:
            parts.append(parent.spelling)
        parent = parent.semantic_parent
    return "::".join(reversed(parts))


_bases = {}


def class_and_bases(cls):
    """The qualified names of a class and of every class it derives from."""
    if cls is None:
        return frozenset()
    cls = cls.get_definition() or cls
    key = cls.hash
    found = _bases.get(key)
    if found is None:
        names = {qualified(cls)}
        for child in cls.get_children():
            if child.kind == K.CXX_BASE_SPECIFIER:
                base = child.referenced
                if base is not None and base.kind == K.TYPEDEF_DECL:
                    base = base.underlying_typedef_type.get_declaration()
                if base is not None and base.hash != key:
                    names |= class_and_bases(base)
        found = _bases[key] = frozenset(names)
    return found


def type_class(t):
    """The class a type (or the type it points or refers to) names, or None."""
    if t is None:
        return None
    t = t.get_canonical()
    while t.kind in (ci.TypeKind.POINTER, ci.TypeKind.LVALUEREFERENCE, ci.TypeKind.RVALUEREFERENCE):
        t = t.get_pointee().get_canonical()
    decl = t.get_declaration()
    return decl if decl is not None and decl.kind in CLASS_KINDS else None


# ---- the build's translation units -------------------------------------------------------------------


class Unit(namedtuple("Unit", "file args language")):
    """One translation unit: its file and the flags libclang parses it with."""


def _parse_args(entry):
    argv = entry.get("arguments") or shlex.split(entry["command"])
    directory = entry.get("directory", ".")
    source = os.path.normpath(os.path.join(directory, entry["file"]))
    args, skip = [], False
    for i, a in enumerate(argv):
        if i == 0 or skip:
            skip = False
            continue
        if a in ("-o", "-c"):
            skip = a == "-o"
            continue
        # The build's precompiled header (GCC's, which libclang cannot load) only spares the compiler
        # work: each file is read as it stands, with what it includes itself.
        if a == "-include" and i + 1 < len(argv) and os.path.basename(argv[i + 1]).startswith("cmake_pch."):
            skip = True
            continue
        if a == "-Winvalid-pch":
            continue
        if a.startswith("-o") and len(a) > 2:
            continue
        if os.path.normpath(os.path.join(directory, a)) == source:
            continue
        # Relative include folders are the build folder's.
        for flag in ("-I", "-isystem", "-iquote"):
            if a.startswith(flag) and len(a) > len(flag) and not os.path.isabs(a[len(flag):]):
                a = flag + os.path.normpath(os.path.join(directory, a[len(flag):]))
        args.append(a)
    language = "c" if source.endswith(".c") else "c++"
    return Unit(source, tuple(args), language)


def is_build_folder(path):
    return os.path.exists(os.path.join(path, "CMakeCache.txt"))


class Product:
    """The product's sources: found under the source folder, read through the build's own list."""

    def __init__(self, source_root, build_dir):
        self.root = os.path.realpath(source_root)
        self.build = os.path.realpath(build_dir)
        self._is_product = {}

    def relative(self, path):
        return os.path.relpath(os.path.realpath(path), self.root)

    def is_product(self, path):
        """Whether a file (absolute) is one of the program's own sources."""
        known = self._is_product.get(path)
        if known is not None:
            return known
        real = os.path.realpath(path)
        ok = real.startswith(self.root + os.sep) and not real.startswith(self.build + os.sep)
        if ok:
            rel = os.path.relpath(real, self.root).split(os.sep)
            ok = rel[0] not in NOT_PRODUCT and not rel[0].startswith(".")
            if ok:  # inside some other build folder of the tree
                folder = self.root
                for part in rel[:-1]:
                    folder = os.path.join(folder, part)
                    if is_build_folder(folder):
                        ok = False
                        break
        self._is_product[path] = ok
        return ok

    def files_on_disk(self):
        """Every source file of the product as it stands in the tree."""
        found = []
        for folder, dirs, files in os.walk(self.root):
            rel = os.path.relpath(folder, self.root)
            top = rel.split(os.sep)[0]
            if rel != "." and (top in NOT_PRODUCT or top.startswith(".") or is_build_folder(folder)
                               or os.path.realpath(folder) == self.build):
                dirs[:] = []
                continue
            dirs.sort()
            for name in sorted(files):
                if name.endswith(SOURCE_SUFFIXES):
                    found.append(os.path.join(folder, name))
        return found

    def units(self):
        """The translation units of the product in compile_commands.json (each once)."""
        path = os.path.join(self.build, "compile_commands.json")
        if not os.path.exists(path):
            raise SystemExit(f"{path} is missing: the build writes it (CMAKE_EXPORT_COMPILE_COMMANDS)")
        with open(path) as f:
            entries = json.load(f)
        units, seen = [], set()
        for entry in entries:
            for unit in unity_sources(_parse_args(entry)):
                if not self.is_product(unit.file):
                    continue
                if (unit.file, unit.args) in seen:
                    continue
                seen.add((unit.file, unit.args))
                units.append(unit)
        return units


_QUOTED_INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)


def unity_sources(unit):
    """The sources a translation unit stands for: a unity build's unit (CMake's unity_<n>_<lang>.<ext>
    in a Unity folder of the build) compiles several sources in one, each of which is read as its
    own translation unit with the unit's flags, as the build compiles it without the unity build;
    any other unit stands for itself."""
    folder, name = os.path.split(unit.file)
    if os.path.basename(folder) != "Unity" or not name.startswith("unity_"):
        return [unit]
    with open(unit.file, encoding="utf-8", errors="replace") as f:
        included = _QUOTED_INCLUDE.findall(f.read())
    return [Unit(os.path.normpath(os.path.join(folder, path)), unit.args, "c" if path.endswith(".c") else "c++")
            for path in included]


# ---- precompiled outside headers -------------------------------------------------------------------

_INCLUDE = re.compile(r'^\s*#\s*include\s*<([^>]+)>', re.M)


def outside_headers(product):
    """The headers the product includes from outside itself (<QFile>, <vector>), for the preamble."""
    names = set()
    for path in product.files_on_disk():
        with open(path, encoding="utf-8", errors="replace") as f:
            for name in _INCLUDE.findall(f.read()):
                if not os.path.exists(os.path.join(product.root, name)):
                    names.add(name.strip())
    return sorted(names)


def preamble_text(product):
    return "".join(f"#if __has_include(<{h}>)\n#include <{h}>\n#endif\n" for h in outside_headers(product)
                   if not h.endswith(".c"))


def make_preamble(index, args, text, header):
    """A precompiled header of `text` for the flags `args`: its path, or None when it cannot be made
    (the units are then read whole)."""
    with open(header, "w") as f:
        f.write(text)
    tu = index.parse(header, args=list(args) + ["-x", "c++-header"], options=ci.TranslationUnit.PARSE_INCOMPLETE)
    if errors_of(tu):
        return None
    try:
        tu.save(header + ".pch")
    except ci.TranslationUnitSaveError:
        return None
    return header + ".pch"


# ---- the reading of one translation unit --------------------------------------------------------------


class Reader:
    """Walks the product's part of a translation unit and hands each cursor to the matchers of its
    kind.

    `matchers` maps a cursor kind to the matchers called for cursors of that kind, each as
    matcher(cursor, reader), giving (kind, what) pairs; the reader adds where and in which
    function."""

    def __init__(self, product, matchers):
        self.product = product
        self.matchers = matchers
        self.uses = []
        self.functions = set()  # (file, function) of every function defined in the product
        self.function = None
        self.stack = []  # the cursors around the one being read
        self._ref = None

    def inside(self, predicate):
        """Whether a cursor around the current one (its parent, theirs...) satisfies predicate."""
        return any(predicate(c) for c in reversed(self.stack))

    def referenced(self, cursor):
        """cursor.referenced, read once for the cursor being matched."""
        if self._ref is None or self._ref[0] is not cursor:
            self._ref = (cursor, cursor.referenced)
        return self._ref[1]

    def read(self, tu):
        for cursor in tu.cursor.get_children():
            location = cursor.location
            if location.file is None or not self.product.is_product(location.file.name):
                continue
            self.function = None
            self._walk(cursor)

    def _where(self, cursor):
        """The file (from the source folder) and line of the cursor, or of the nearest cursor around it
        that stands in the product (an argument a header's default gives stands in the header)."""
        for c in [cursor] + list(reversed(self.stack)):
            location = c.location
            if location.file is not None and self.product.is_product(location.file.name):
                return self.product.relative(location.file.name), location.line, location.column
        return "(unknown)", 0, 0

    def _walk(self, cursor):
        kind = cursor.kind
        previous = self.function
        if kind in FUNCTION_KINDS and cursor.is_definition():
            self.function = qualified(cursor, namespaces=False)
            self.functions.add((self._where(cursor)[0], self.function))
        elif kind == K.VAR_DECL and self.function is None:
            self.function = f"(initializer of {cursor.spelling})"
        for matcher in self.matchers.get(kind, ()):
            for what_kind, what in matcher(cursor, self) or ():
                file, line, column = self._where(cursor)
                self.uses.append(Use(what_kind, what, file, line, column, self.function or "(file)"))
        self.stack.append(cursor)
        for child in cursor.get_children():
            self._walk(child)
        self.stack.pop()
        self.function = previous


def new_index(**options):
    """A libclang index whose parses run as the compiler runs, whatever the desktop's language.

    libclang looks its command-line options up in a table ordered without regard to case, lowering
    through the C library, whose case mapping Python took from the desktop when it started. Under a
    Turkish one "I" lowers to itself (its lower case is the dotless one, no ASCII letter): the look-up
    goes astray and no translation unit parses. The compiler keeps the C library's own mapping; so do
    the parses (in UTF-8, as the sources are written)."""
    try:
        locale.setlocale(locale.LC_CTYPE, "C.UTF-8")
    except locale.Error:
        locale.setlocale(locale.LC_CTYPE, "C")
    return ci.Index.create(**options)


def parse(index, unit, preamble=None, unsaved=None):
    args = list(unit.args)
    if preamble:
        args += ["-include-pch", preamble]
    args += ["-Wno-everything", "-ferror-limit=0"]
    return index.parse(unit.file, args=args, unsaved_files=unsaved)


def errors_of(tu):
    # libclang 14 reports the builtin __va_list_tag of a precompiled header as overloaded twice, with no
    # place in any file: an error of the preamble's reading, not of the source.
    return [f"{d.location.file}:{d.location.line}: {d.spelling}" for d in tu.diagnostics
            if d.severity >= ci.Diagnostic.Error
            and not (d.location.file is None and "__va_list_tag" in d.spelling)]


# ---- in parallel -------------------------------------------------------------------------------------

_worker = {}


def _init_worker(root, build, matchers_module):
    import importlib

    module = importlib.import_module(matchers_module)
    _worker["product"] = Product(root, build)
    _worker["matchers"] = module.MATCHERS
    # The declarations of the precompiled headers are not the product's: not visited.
    _worker["index"] = new_index(excludeDecls=True)


def _make_one_preamble(job):
    args, text, header = job
    return args, make_preamble(_worker["index"], args, text, header)


def _read_one(job):
    unit, preamble = job
    product, index = _worker["product"], _worker["index"]
    tu = parse(index, unit, preamble)
    errors = errors_of(tu)
    if errors and preamble:  # the preamble did not fit this unit: read it whole
        tu = parse(index, unit)
        errors = errors_of(tu)
    reader = Reader(product, _worker["matchers"])
    reader.read(tu)
    includes = {product.relative(i.include.name) for i in tu.get_includes()
                if i.include is not None and product.is_product(i.include.name)}
    return product.relative(unit.file), errors, reader.uses, reader.functions, includes


class Reading(namedtuple("Reading", "units errors uses functions read")):
    """What the reading found: the units read, their parse errors, every Use (each once, though a
    header is read in every unit that includes it), the functions defined, the product files read."""


def read_product(source_root, build_dir, matchers_module, jobs=None, log=print):
    import multiprocessing
    import time

    product = Product(source_root, build_dir)
    units = product.units()
    start = time.time()
    jobs = jobs or os.cpu_count() or 1
    errors, uses, functions, read = {}, set(), set(), set()
    with tempfile.TemporaryDirectory(prefix="tav-reading-") as folder, \
            multiprocessing.Pool(jobs, initializer=_init_worker,
                                 initargs=(product.root, product.build, matchers_module)) as pool:
        text = preamble_text(product)
        groups = sorted({u.args for u in units if u.language == "c++"})
        made = pool.map(_make_one_preamble,
                        [(args, text, os.path.join(folder, f"outside{i}.hpp")) for i, args in enumerate(groups)])
        preambles = dict(made)
        log(f"reading: {len(units)} translation units, {sum(1 for _, p in made if p)} of {len(groups)} preambles "
            f"precompiled ({time.time() - start:.0f} s)")
        # Largest first, so the last to start are short.
        ordered = sorted(units, key=lambda u: -os.path.getsize(u.file))
        work = [(u, preambles.get(u.args)) for u in ordered]
        for file, unit_errors, unit_uses, unit_functions, includes in pool.imap_unordered(_read_one, work):
            if unit_errors:
                errors[file] = unit_errors
            uses.update(unit_uses)
            functions.update(unit_functions)
            read.add(file)
            read.update(includes)
    log(f"reading: done in {time.time() - start:.0f} s with {jobs} processes")
    return Reading([product.relative(u.file) for u in units], errors, sorted(uses), functions, read)
