#!/usr/bin/env python3
"""Splits one target's sources into unity batches whose files can be
compiled one after the other in a single translation unit.

    unity_groups.py BATCH FILE...

prints one line per file that joins a batch, "<group>\t<file>"; a file left
out is compiled on its own. Two files go to different batches when both
define one name with internal linkage (in an anonymous namespace, static or
a namespace-scope const), or one declares a name the other defines at file
scope with a using-declaration or alias. The reading is by text, not by a
compiler: it errs towards keeping files apart. A file that defines or
undefines a macro is compiled on its own, since a macro set before an
include must come before every other inclusion of that header.

Called by cmake/Tavix.cmake at configure time; a helper added to a file
later takes effect at the next configure (cmake -S . -B <build>).
"""
import os
import re
import sys

_MACRO = re.compile(r'^\s*#\s*(define|undef)\b', re.M)
_DIRECTIVE = re.compile(r'^\s*#[^\n]*(\\\n[^\n]*)*', re.M)
_KEYWORDS = {'if', 'for', 'while', 'return', 'switch', 'sizeof', 'decltype', 'alignof', 'noexcept',
             'static_assert', 'namespace'}


_LEXEMES = re.compile(r'R"([^(\s]*)\(.*?\)\1"|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'|//[^\n]*|/\*.*?\*/',
                      re.S)


def _clean(text):
    """The text without comments, with every string and character literal
    emptied, read left to right (a "//" inside a string is no comment)."""
    # Digit separators (1'000) would read as character literals.
    text = re.sub(r"(?<=[0-9a-fA-F])'(?=[0-9a-fA-F])", '', text)

    def blank(m):
        t = m.group()
        if t.startswith('//'):
            return ''
        if t.startswith('/*'):
            return ' '
        return "''" if t.startswith("'") else '""'

    text = _LEXEMES.sub(blank, text)
    return _DIRECTIVE.sub('', text)


# After a class's name: not a specialization of a template declared
# elsewhere (EnumNames<Kind>) nor a class of another namespace
# (tavix::EnumNames<...>), neither of which defines a type of its own.
_NOT_SPECIALIZED = r'(?!\s*(?:<|::)|\w)'


def _declared_name(stmt, internal):
    """The name a file-scope statement gives with internal linkage, if any."""
    stmt = ' '.join(stmt.split())
    if not stmt:
        return None
    if stmt.startswith('using ') and not stmt.startswith('using namespace'):
        m = re.match(r'using\s+(\w+)\s*=', stmt) or re.search(r'::\s*(\w+)\s*$', stmt)
        return m.group(1) if m else None
    if m := re.match(r'namespace\s+(\w+)\s*=', stmt):
        return m.group(1)
    if not internal and not re.match(r'(static|constexpr|const)\b', stmt):
        return None
    if re.match(r'(using namespace|extern)\b', stmt):
        return None
    stmt = re.sub(r'^template\s*<[^{}()]*?>\s*', '', stmt)
    m = re.match(r'(struct|class|enum class|enum struct|enum|union)\s+(\w+)' + _NOT_SPECIALIZED, stmt)
    if m:
        return m.group(2)
    if re.match(r'(struct|class|union)\s+\w', stmt):
        return None  # a specialization, or a member of another namespace
    m = re.match(r'(MATCHER\w*|ACTION\w*)\s*\(\s*(\w+)', stmt)
    if m:
        return m.group(2)
    if '(' in stmt:
        head = stmt.split('(')[0]
        if '=' in head:
            m = re.search(r'(\w+)\s*(\[[^\]]*\])*\s*=', head)
            return m.group(1) if m else None
        m = re.search(r'(operator\s*\S+|\w+)\s*$', head)
        if not m:
            return None
        name = m.group(1)
        if name in _KEYWORDS or head.strip() == name:
            return None  # a control statement, or a macro such as TEST(...) with no type before it
        return name
    m = re.search(r'(\w+)\s*(\[[^\]]*\])*\s*(=.*)?$', stmt)
    return m.group(1) if m else None


_TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
_QUOTED_INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
# A namespace of ours named like GoogleTest's: after it, `testing::` in
# namespace tavix no longer means GoogleTest's.
_OWN_TESTING = re.compile(r'\bnamespace\s+(\w+::)+testing\b|\bnamespace\s+testing\s*\{')


_USING_NAMESPACE = re.compile(r'\busing\s+namespace\s+([\w:]+)\s*;')


def _kind(folder, raw, text):
    """What stays in force after a file, for the files after it in a batch:
    its using-directives (the standard library's literals aside) and
    whether it brings in a namespace of ours named testing. A file may
    follow files whose kind is part of its own, never the other way round,
    so the files of one batch have kinds each part of the next."""
    texts = [raw]
    for include in _resolve(folder, raw):
        try:
            with open(include, encoding='utf-8', errors='replace') as f:
                texts.append(f.read())
        except OSError:
            pass
    kind = set(n.lstrip(':') for n in _USING_NAMESPACE.findall(text) if not n.lstrip(':').startswith('std'))
    if any(_OWN_TESTING.search(t) for t in texts):
        kind.add('own-testing')
    return frozenset(kind)


def _using_declaration(stmt):
    """A using-declaration ("using a::b;") or an alias ("using X = a::b;",
    "namespace fs = std::filesystem;"), spaces normalised, or None: made
    twice alike in one namespace, each is no clash."""
    stmt = ' '.join(stmt.split())
    if stmt.startswith('using ') and not stmt.startswith('using namespace') or re.match(r'namespace\s+\w+\s*=', stmt):
        return stmt
    return None


def _scan(text, every, usings=None, scoped=None):
    """Names declared at namespace scope: (names, types). With `every` (a
    header) every declaration counts, else only those with internal linkage
    and aliases; types are the classes, structs, enums and unions defined,
    with their namespace ("tavix::TokenKind"). Given `usings` (a dict), a
    source file's using-declarations go there instead, name -> the
    declaration with its namespace: one using-declaration made twice in one
    namespace is no clash. Given `scoped` (a dict), each name goes there
    too, name -> (its namespace, the using-declaration or "")."""
    names = set()
    types = set()
    stack = []  # (kind, namespace name) per open brace; kind 'ns', 'anon' or 'other'
    last = 0
    for m in re.finditer(r'[{};]', text):
        stmt = text[last:m.start()].strip()
        last = m.end()
        at_file_scope = all(k != 'other' for k, _ in stack)
        internal = every or (bool(stack) and stack[-1][0] == 'anon')
        if m.group() == '{':
            kind, ns = 'other', ''
            if re.search(r'\bnamespace\s*$', stmt):
                kind = 'anon'
            elif n := re.search(r'\bnamespace\s+([\w:]+)\s*$', stmt):
                kind, ns = 'ns', n.group(1)
            elif re.search(r'\bextern\s+""\s*$', stmt):
                kind = 'ns'
            if at_file_scope and kind == 'other':
                name = _declared_name(stmt, internal)
                if name:
                    names.add(name)
                    if scoped is not None:
                        scoped.setdefault(name, set()).add(('::'.join(n for k, n in stack if k == 'ns' and n), ''))
                t = re.match(r'(?:template\s*<[^{}()]*?>\s*)?(?:struct|class|enum class|enum struct|enum|union)\s+'
                             r'(?:\[\[[^\]]*\]\]\s*)?(\w+)' + _NOT_SPECIALIZED, ' '.join(stmt.split()))
                if t:
                    path = [n for k, n in stack if k == 'ns' and n]
                    types.add('::'.join(path + [t.group(1)]))
            stack.append((kind, ns))
        elif m.group() == '}':
            if stack:
                stack.pop()
        elif at_file_scope:
            name = _declared_name(stmt, internal)
            using = _using_declaration(stmt) if usings is not None or scoped is not None else None
            path = '::'.join(n for k, n in stack if k == 'ns' and n)
            if name and using and usings is not None:
                usings.setdefault(name, set()).add(path + ' ' + using)
            elif name:
                names.add(name)
                if scoped is not None:
                    scoped.setdefault(name, set()).add((path, using or ''))
    return names, types


_headers = {}  # path -> (names, types, included paths, scoped names)


def _header(path):
    if path not in _headers:
        _headers[path] = (set(), {}, [], {})
        try:
            with open(path, encoding='utf-8', errors='replace') as f:
                raw = f.read()
        except OSError:
            return _headers[path]
        scoped = {}
        names, types = _scan(_clean(raw), True, scoped=scoped)
        includes = _resolve(os.path.dirname(path), raw)
        _headers[path] = (names, {t: path for t in types}, includes, scoped)
    return _headers[path]


def _resolve(folder, raw):
    """The quoted includes of a file: beside it first, as the compiler
    looks, else from the top of the checkout."""
    out = []
    for include in _QUOTED_INCLUDE.findall(raw):
        beside = os.path.join(folder, include)
        out.append(beside if os.path.exists(beside) else os.path.join(_TOP, include))
    return out


def _closure(path, raw):
    """Names, types (type -> defining header) and scoped names (as _scan
    gives them) of the project headers a file includes, directly or not."""
    names, types, scoped = set(), {}, {}
    seen = set()
    todo = _resolve(os.path.dirname(os.path.abspath(path)), raw)
    while todo:
        path = os.path.normpath(todo.pop())
        if path in seen or not path.endswith(('.h', '.hpp')):
            continue
        seen.add(path)
        n, t, inc, sc = _header(path)
        names |= n
        types.update(t)
        for name, where in sc.items():
            scoped.setdefault(name, set()).update(where)
        todo.extend(inc)
    return names, types, scoped


class Source:
    def __init__(self, path):
        with open(path, encoding='utf-8', errors='replace') as f:
            raw = f.read()
        self.path = path
        self.alone = bool(_MACRO.search(raw))
        text = _clean(raw)
        self.usings = {}
        self.internal, _ = _scan(text, False, self.usings)
        self.header_names, self.header_types, self.header_scoped = _closure(path, raw)
        self.kind = _kind(os.path.dirname(os.path.abspath(path)), raw, text)

    def clashes(self, other):
        return bool(self.reasons(other))

    def reasons(self, other):
        """Why the two files cannot share a batch: a set of "kind",
        "name X" (a name one defines and the other defines or sees),
        "using X" (a using-declaration against another declaration) and
        "type T" (one type from two headers); empty when they can."""
        out = set()
        if not (self.kind <= other.kind or other.kind <= self.kind):
            out.add('kind')
        for name in self.internal & other.internal | self.internal & other.header_names | \
                other.internal & self.header_names:
            out.add('name ' + name)
        # A name one file brings in with a using-declaration and the other
        # defines, or brings in from elsewhere.
        for name in self.usings.keys() & other.internal | other.usings.keys() & self.internal:
            out.add('using ' + name)
        # An alias of a name the other file's headers declare otherwise.
        for one, two in ((self, other), (other, self)):
            for name in one.usings.keys() & two.header_names:
                aliases = {u.split(' ', 1)[1] for u in one.usings[name] if '=' in u}
                if aliases and any(using not in aliases for _, using in two.header_scoped.get(name, ())):
                    out.add('using ' + name)
        # A file of more using-directives comes later and sees the names of
        # their namespaces unqualified; an earlier file's using-declaration
        # of one of them meets it, unless both are the same declaration.
        if self.kind != other.kind:
            first, last = (self, other) if len(self.kind) < len(other.kind) else (other, self)
            for name in first.usings.keys() & last.header_names:
                if _meets(first.usings[name], last.header_scoped.get(name, ()), last.kind - first.kind):
                    out.add('using ' + name)
        # Two using-declarations of one name in one namespace must be the
        # same; in different namespaces each file finds its own first.
        for name in self.usings.keys() & other.usings.keys():
            mine, theirs = _by_namespace(self.usings[name]), _by_namespace(other.usings[name])
            if any(mine[n] != theirs[n] for n in mine.keys() & theirs.keys()):
                out.add('using ' + name)
        # One name defined as a type by two different headers.
        for t in self.split_types.keys() & other.split_types.keys():
            if self.split_types[t] != other.split_types[t]:
                out.add('type ' + t)
        return out


def _by_namespace(usings):
    """Using-declarations ("<namespace> <declaration>") per namespace."""
    out = {}
    for u in usings:
        namespace, declaration = u.split(' ', 1)
        out.setdefault(namespace, set()).add(declaration)
    return out


def _meets(usings, scoped, directives):
    """Whether a name some using-declarations (usings, "<namespace>
    <declaration>") bring in meets one of the same name declared in a
    namespace the using-directives name (scoped, as _scan gives them)."""
    same = {u.split(' ', 1)[1] for u in usings}
    for namespace, using in scoped:
        if any(namespace == d or namespace.endswith('::' + d) for d in directives) and using not in same:
            return True
    return False


def sources(files):
    """The files that may join a batch, read; a file missing (generated
    later) or defining macros is compiled on its own."""
    out = []
    for path in files:
        try:
            source = Source(path)
        except OSError:
            continue
        if not source.alone:
            out.append(source)
    # The types two headers define: only those can set two files apart.
    headers = {}
    for source in out:
        for t, header in source.header_types.items():
            headers.setdefault(t, set()).add(header)
    for source in out:
        source.split_types = {t: h for t, h in source.header_types.items() if len(headers[t]) > 1}
    return out


def pack(batch, sources, clashes=Source.clashes):
    """The batches, lists of Source in the order they are compiled. The
    files that clash with the most others are placed first (placed last,
    they would each open a batch of their own), each in the first batch
    with room that none of its files clashes with; in a batch the files of
    fewer using-directives come first."""
    apart = {id(s): sum(1 for o in sources if o is not s and clashes(s, o)) for s in sources}
    placed = []
    for source in sorted(sources, key=lambda s: -apart[id(s)]):
        for members in placed:
            if len(members) < batch and not any(clashes(source, m) for m in members):
                members.append(source)
                break
        else:
            placed.append([source])
    order = {id(s): i for i, s in enumerate(sources)}
    return [sorted(members, key=lambda s: (len(s.kind), order[id(s)])) for members in placed]


def groups(batch, files):
    out = []
    for index, members in enumerate(pack(batch, sources(files))):
        # A batch of one file gains nothing; leave it alone.
        if len(members) > 1:
            out.extend((index, m.path) for m in members)
    return out


def main(argv):
    batch = int(argv[1])
    files = [f for f in argv[2:] if f.endswith(('.cpp', '.cc', '.cxx'))]
    for index, path in groups(batch, files):
        print(f'{index}\t{path}')
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
