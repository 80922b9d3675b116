#!/usr/bin/env python3
"""Lists the part types that keep a reference to their owner, in the C++
sources under the given folders (authoring/ by default), one
"Owner::member_ holds Part, whose Part::field_ points back at Target" line
each with the files below it, and exits with 1; prints nothing and exits
with 0 when there are none.

The rule, read from the class definitions of headers and sources alike (a
class local to a source file counts as one in a header):

- A part is a class that another class, its owner, holds as a member by
  value (`Part part_;`) or through `std::unique_ptr<Part>`: the owner makes
  it and it lives exactly as long as the owner.
- The part keeps a reference to its owner when one of its members is a
  pointer or a reference (`T*`, `T&`, const or not) to the owner's class, to
  a class the owner derives from (an interface it implements to be called
  back through, or a framework base it is passed as), or to a context: a
  class the owner also holds as a part that itself points at the owner in
  that way (a bag of the owner's fields handed to every part).
- A window held by a window is not such a part: the framework's windows
  (classes deriving from `CWnd` or `CUIKWindow`) know their parent window by
  design, and a child window's pointer to the window it lies in is that
  window tree's link, not a part calling its owner back. So when both the
  part and the owner are windows, the pointer does not count.

Tests and benchmarks are left out. Class names are matched by their last
name; where two classes share it, the one in the same file, then in the
same folder, is taken, and a name that stays ambiguous is left out.
Templates' parameters are not followed."""
import collections
import os
import re
import signal
import sys

SOURCE_SUFFIXES = ('.cpp', '.cc', '.h', '.hpp')
LEFT_OUT_FOLDERS = {'tests', 'benchmarks'}
# The framework's window classes: a class deriving from one is a window.
WINDOW_BASES = {'CWnd', 'CUIKWindow'}
CLASS_HEAD = re.compile(r'\b(class|struct|union)\s+(?:\w+\s+)*?(\w+)\s*(?:final\s*)?(?::(.*))?$', re.S)
ACCESS_LABEL = re.compile(r'^\s*(public|private|protected)\s*:(?!:)')
NOT_DATA = re.compile(r'^\s*(using|typedef|friend|static|template|enum|class|struct|union|'
                      r'namespace|static_assert|operator)\b')
UNIQUE_PTR = re.compile(r'^(?:std::)?unique_ptr\s*<\s*([\w:]+)\s*(?:,[^>]*)?>$')
PLAIN_TYPE = re.compile(r'^(?:const\s+|volatile\s+|mutable\s+)*([\w:]+)$')
POINTER_TYPE = re.compile(r'^(?:const\s+|mutable\s+)*([\w:]+)\s*(?:const\s*)?([*&])\s*(?:const\s*)?$')


class ClassInfo:
    def __init__(self, name, path, line, bases):
        self.name = name
        self.path = path
        self.line = line
        self.bases = bases
        # (kind, type name, member name, line); kind is 'part' or 'pointer'.
        self.members = []


def blank_comments_and_literals(text):
    """The text with comments, string and character literals and preprocessor
    lines turned into spaces (line breaks kept), so that their braces and
    semicolons do not count."""
    out, i, n = [], 0, len(text)
    at_line_start = True
    while i < n:
        ch = text[i]
        if at_line_start and text[i:].lstrip(' \t').startswith('#'):
            end = i
            while True:
                end = text.find('\n', end)
                if end < 0:
                    end = n
                    break
                if text[end - 1] != '\\':
                    break
                end += 1
            out.append(re.sub(r'[^\n]', ' ', text[i:end]))
            i = end
            continue
        if text.startswith('//', i):
            end = text.find('\n', i)
            end = n if end < 0 else end
            out.append(' ' * (end - i))
            i = end
            continue
        if text.startswith('/*', i):
            end = text.find('*/', i + 2)
            end = n if end < 0 else end + 2
            out.append(re.sub(r'[^\n]', ' ', text[i:end]))
            i = end
            continue
        if ch in '"\'':
            j = i + 1
            while j < n and text[j] != ch and text[j] != '\n':
                j += 2 if text[j] == '\\' else 1
            out.append(ch + ' ' * (min(j, n) - i - 1) + (ch if j < n else ''))
            i = j + 1
            continue
        out.append(ch)
        at_line_start = ch == '\n' or (at_line_start and ch in ' \t')
        i += 1
    return ''.join(out)


def matching_brace(text, start):
    depth = 0
    for index in range(start, len(text)):
        if text[index] == '{':
            depth += 1
        elif text[index] == '}':
            depth -= 1
            if depth == 0:
                return index
    return len(text) - 1


def last_name(qualified):
    return re.sub(r'<.*', '', qualified).split('::')[-1].strip()


def base_names(text):
    if not text:
        return []
    names, depth, current = [], 0, ''
    for ch in text + ',':
        if ch == '<':
            depth += 1
        elif ch == '>':
            depth -= 1
        elif ch == ',' and depth == 0:
            words = re.sub(r'<.*', '', current).split()
            if words:
                names.append(last_name(words[-1]))
            current = ''
            continue
        if depth == 0 and ch not in '<>':
            current += ch
    return names


def data_member(statement):
    """(kind, type name, member name) of a data member's declaration, or None
    for anything else (functions, aliases, static members)."""
    statement = ' '.join(statement.split())
    if not statement or NOT_DATA.match(statement):
        return None
    cut = len(statement)
    for mark in ('=', '{'):
        if mark in statement:
            cut = min(cut, statement.index(mark))
    declaration = statement[:cut]
    if '(' in declaration or ')' in declaration:
        return None
    declaration = re.sub(r'\[[^\]]*\]', '', declaration)
    declaration = re.sub(r':\s*\d+\s*$', '', declaration).strip()
    match = re.match(r'^(.*?)\s*\b(\w+)$', declaration)
    if not match or not match.group(1):
        return None
    type_text, member = match.group(1).strip(), match.group(2)
    pointer = POINTER_TYPE.match(type_text)
    if pointer:
        return 'pointer', last_name(pointer.group(1)), member
    owned = UNIQUE_PTR.match(type_text)
    if owned:
        return 'part', last_name(owned.group(1)), member
    plain = PLAIN_TYPE.match(type_text)
    if plain:
        return 'part', last_name(plain.group(1)), member
    return None


def read_classes(path):
    """The classes the file defines, at any depth outside function bodies."""
    with open(path, errors='replace') as source:
        text = blank_comments_and_literals(source.read())
    found = []

    def line_of(index):
        return text.count('\n', 0, index) + 1

    def walk(start, end, owner):
        # owner: the ClassInfo whose body this is, or None at namespace scope.
        pending_start = start
        i = start
        while i < end:
            ch = text[i]
            if ch == ';' or ch == '}':
                if ch == ';' and owner is not None:
                    statement = text[pending_start:i]
                    label = ACCESS_LABEL.match(statement)
                    while label:
                        statement = statement[label.end():]
                        label = ACCESS_LABEL.match(statement)
                    member = data_member(re.sub(r'\{[^{}]*\}', '', statement))
                    if member:
                        owner.members.append(member + (line_of(i),))
                pending_start = i + 1
            elif ch == '{':
                head = text[pending_start:i]
                stripped = head
                label = ACCESS_LABEL.match(stripped)
                while label:
                    stripped = stripped[label.end():]
                    label = ACCESS_LABEL.match(stripped)
                close = matching_brace(text, i)
                class_head = CLASS_HEAD.search(stripped)
                is_class = class_head and '(' not in stripped and not re.search(r'\benum\b', stripped)
                if is_class and class_head.group(2) not in ('final',):
                    info = ClassInfo(class_head.group(2), path, line_of(i), base_names(class_head.group(3)))
                    found.append(info)
                    walk(i + 1, close, info)
                    pending_start = close + 1
                elif re.match(r'^\s*(namespace\b[^(]*|extern\s*"\s*")$', stripped):
                    walk(i + 1, close, None)
                    pending_start = close + 1
                elif owner is not None and ('(' not in stripped or
                                            ('=' in stripped and stripped.index('=') < stripped.index('('))):
                    # A brace initializer of a member: the statement goes on.
                    pass
                else:
                    # A function body, or a block at namespace scope.
                    pending_start = close + 1
                i = close + 1
                continue
            i += 1

    walk(0, len(text), None)
    return found


def source_files(roots):
    for root in roots:
        for folder, subfolders, names in os.walk(root):
            subfolders[:] = sorted(name for name in subfolders if name not in LEFT_OUT_FOLDERS)
            for name in sorted(names):
                if name.endswith(SOURCE_SUFFIXES):
                    yield os.path.normpath(os.path.join(folder, name))


class Index:
    def __init__(self, classes):
        self.by_name = collections.defaultdict(list)
        for info in classes:
            # A class defined in its header and declared again elsewhere is
            # one class: the first definition seen with members wins.
            self.by_name[info.name].append(info)

    def find(self, name, near):
        candidates = self.by_name.get(name, [])
        for same in (lambda c: c.path == near.path,
                     lambda c: os.path.dirname(os.path.dirname(c.path)) == os.path.dirname(
                         os.path.dirname(near.path)),
                     lambda c: True):
            chosen = [c for c in candidates if same(c)]
            if len(chosen) == 1:
                return chosen[0]
            if len(chosen) > 1:
                return None
        return None

    def ancestors(self, info):
        """The names of the classes `info` derives from, through any chain."""
        seen, todo = set(), [(info, name) for name in info.bases]
        while todo:
            near, name = todo.pop()
            if name in seen:
                continue
            seen.add(name)
            base = self.find(name, near)
            if base:
                todo.extend((base, grand) for grand in base.bases)
        return seen

    def is_window(self, info):
        return info.name in WINDOW_BASES or bool(self.ancestors(info) & WINDOW_BASES)


def owner_references(classes):
    index = Index(classes)
    findings = []
    for owner in classes:
        owner_names = {owner.name} | index.ancestors(owner)
        parts = []
        for kind, type_name, member, line in owner.members:
            if kind != 'part' or type_name == owner.name:
                continue
            part = index.find(type_name, owner)
            if part:
                parts.append((member, part, line))

        def points_at_owner(info):
            return [(field, target, line) for kind, target, field, line in info.members
                    if kind == 'pointer' and target in owner_names]

        contexts = {part.name for _, part, _ in parts if points_at_owner(part)}
        owner_is_window = index.is_window(owner)
        for member, part, member_line in parts:
            if owner_is_window and index.is_window(part):
                continue
            for kind, target, field, line in part.members:
                if kind != 'pointer':
                    continue
                if target in owner_names:
                    through = ''
                elif target in contexts and target != part.name:
                    through = f' (a context that points at {owner.name})'
                else:
                    continue
                findings.append((f'{owner.name}::{member} holds {part.name}, whose {part.name}::{field} '
                                 f'points back at {target}{through}',
                                 f'{owner.path}:{member_line}', f'{part.path}:{line}'))
    return sorted(set(findings))


def main():
    # A reader that stops early (head) ends the listing quietly.
    signal.signal(signal.SIGPIPE, signal.SIG_DFL)
    args = sys.argv[1:]
    # --known FILE: the references still being untied, one finding's first
    # line each (# starts a comment). They are not listed; one that is gone
    # is, so that the file only shrinks.
    known = None
    if len(args) >= 2 and args[0] == '--known':
        with open(args[1], encoding='utf-8') as f:
            known = {line.strip() for line in f if line.strip() and not line.lstrip().startswith('#')}
        args = args[2:]
    roots = args or ['authoring']
    classes = []
    for path in source_files(roots):
        classes.extend(read_classes(path))
    findings = owner_references(classes)
    failed = False
    for what, owner_place, part_place in findings:
        if known is not None and what in known:
            continue
        print(what)
        print(f'    {owner_place}')
        print(f'    {part_place}')
        failed = True
    if known is not None:
        for gone in sorted(known - {what for what, _, _ in findings}):
            print(f'{gone}\n    no longer found: take it off the list of references being untied')
            failed = True
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main())
