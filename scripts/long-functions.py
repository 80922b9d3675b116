#!/usr/bin/env python3
"""Lists the function bodies longer than a limit (150 lines unless
LONG_FUNCTION_LIMIT says otherwise) in the C++ sources under the given
folders (authoring/ by default), one "file:line: name N lines" each, and
exits with 1; prints nothing and exits with 0 when there are none.

A function is a brace block, outside any other function, whose head (the
text since the last ';', '{' or '}') has a parameter list; a lambda or a
block inside a function counts as part of it. Comments and literals are
blanked first so that their braces do not count."""
import os
import re
import signal
import sys

DEFAULT_LIMIT = 150
SCOPE_KEYWORD = re.compile(r'\b(namespace|class|struct|union|enum)\b')
# Words that may end a function's head after its parameter list.
HEAD_SUFFIXES = {'const', 'override', 'noexcept', 'final', 'mutable', 'try'}
SOURCE_SUFFIXES = ('.cpp', '.cc', '.h', '.hpp')


def blank(text, start, end):
    return ''.join(ch if ch == '\n' else ' ' for ch in text[start:end])


def strip_comments_and_literals(text):
    out, i, n = [], 0, len(text)
    while i < n:
        if text.startswith('//', i):
            j = text.find('\n', i)
            j = n if j < 0 else j
        elif text.startswith('/*', i):
            j = text.find('*/', i + 2)
            j = n if j < 0 else j + 2
        elif text.startswith('R"', i) and (i == 0 or not text[i - 1].isalnum()):
            m = re.match(r'R"([^(\s]*)\(', text[i:])
            close = text.find(')' + m.group(1) + '"', i) if m else -1
            j = n if close < 0 else close + len(m.group(1)) + 2
        elif text[i] in '"\'' and not (text[i] == '\'' and i > 0 and text[i - 1].isalnum()):
            quote, j = text[i], i + 1
            while j < n and text[j] != quote and text[j] != '\n':
                j += 2 if text[j] == '\\' else 1
            j = min(j + 1, n)
        else:
            out.append(text[i])
            i += 1
            continue
        out.append(blank(text, i, j))
        i = j
    return ''.join(out)


def classify(head, inside_function):
    """'fn', 'scope', 'block' or 'init' (a braced initializer in a head)."""
    if inside_function:
        return 'block'
    before_parameters = head.split('(')[0]
    if SCOPE_KEYWORD.search(before_parameters):
        return 'scope'
    if head.endswith('='):
        return 'block'
    words = re.findall(r'\w+', head)
    if head and (head[-1].isalnum() or head[-1] == '_') and words and words[-1] not in HEAD_SUFFIXES:
        return 'init'
    return 'fn' if '(' in head else 'scope'


def functions(text):
    """(name, first line, last line) of each function body."""
    stack = []
    head_start, line = 0, 1
    for i, c in enumerate(text):
        if c == '\n':
            line += 1
        elif c == ';':
            head_start = i + 1
        elif c == '{':
            head = text[head_start:i].strip()
            inside = any(kind == 'fn' for kind, _, _ in stack)
            kind = classify(head, inside)
            name = head.split('(')[0].split()[-1] if kind == 'fn' and head.split('(')[0].split() else ''
            stack.append((kind, name, line))
            if kind != 'init':
                head_start = i + 1
        elif c == '}' and stack:
            kind, name, start = stack.pop()
            if kind == 'fn' and not any(k == 'fn' for k, _, _ in stack):
                yield name, start, line
            if kind != 'init':
                head_start = i + 1


def main():
    # A reader that stops early (head) ends the listing quietly.
    signal.signal(signal.SIGPIPE, signal.SIG_DFL)
    roots = sys.argv[1:] or ['authoring']
    limit = int(os.environ.get('LONG_FUNCTION_LIMIT', DEFAULT_LIMIT))
    found = False
    for root in roots:
        for folder, _, names in sorted(os.walk(root)):
            for file_name in sorted(names):
                if not file_name.endswith(SOURCE_SUFFIXES):
                    continue
                path = os.path.join(folder, file_name)
                with open(path, errors='replace') as source:
                    text = strip_comments_and_literals(source.read())
                for name, first, last in functions(text):
                    if last - first + 1 > limit:
                        print(f'{path}:{first}: {name} {last - first + 1} lines')
                        found = True
    return 1 if found else 0


if __name__ == '__main__':
    sys.exit(main())
