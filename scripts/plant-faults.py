#!/usr/bin/env python3
"""Plants faults in a source file, one at a time, and tells which ones the
tests let through.

    scripts/plant-faults.py engine/behavior/QzOperationsVector.cpp -t ops_tests
    scripts/plant-faults.py FILE -f Name -t prog_tests -n 30 --seed 7 --log docs/planted-faults.md
    scripts/plant-faults.py FILE --lines 120-260 -t build/tests/prog_tests --list

Each fault is the kind of slip a developer makes: a comparison or a
condition inverted, a constant or a flag changed, a step or a call removed,
two arguments or fields swapped, an off-by-one. For each one the tool writes
the file with the fault, rebuilds the test programs (by default
`cmake --build build --target <programs> --parallel 3`, so only what the file
reaches is rebuilt), runs them with a time limit, and writes the file back
exactly as it was. A fault is "caught" when a program fails or runs out of
time, "survived" when all pass, and "not built" when the build fails; the
survivors are listed last with their file:line and the change. --log keeps
the file's row up to date on its folder's page (docs/planted-faults/ for
docs/planted-faults.md): the faults planted and caught, added to the earlier
runs', and each survivor as an open entry, for a person to turn into the test
that now fails with it or the reason no one can see it; the log itself keeps
one row per folder, summed from its page (--sum LOG sums every page again,
after pages were edited by hand).

The candidates are every place in the file (or in the functions named, or the
lines given) where one of those slips can be made, outside comments, strings
and preprocessor lines; --seed and --count choose the ones planted, the same
ones for the same seed. The file is copied to FILE.plant-backup before the
first fault and restored from it whatever happens (an error, Ctrl-C, a
kill); if a run was cut off harder than that, --restore puts it back.

A test program is a CTest name (`ops_tests`, run with the command, folder
and environment CTest gives it; a program split in shards runs every shard)
or a path to a program (run as it is). --build-cmd replaces the build, e.g.
a direct compiler call for a small program outside the tree. The tests must
pass before any fault is planted, else nothing is measured.
"""
import argparse
import json
import os
import random
import re
import shlex
import shutil
import signal
import subprocess
import sys
import time

KINDS = ('comparison', 'condition', 'constant', 'flag', 'removed', 'swapped', 'off-by-one')
BACKUP_SUFFIX = '.plant-backup'


# ---------------------------------------------------------------- the source

def blank_comments_and_literals(text):
    """The text with comments and string and character literals turned to
    spaces (line breaks kept), so that offsets stay those of the text."""
    out, i, n = [], 0, len(text)

    def blank(a, b):
        return ''.join(ch if ch == '\n' else ' ' for ch in text[a:b])

    while i < n:
        c = text[i]
        if text.startswith('//', i):
            j = text.find('\n', i)
            j = n if j < 0 else j
        elif text.startswith('/*', i):
            j = text.find('*/', i + 2)
            j = n if j < 0 else j + 2
        elif text.startswith('R"', i) and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == '_')):
            m = re.match(r'R"([^(\s]*)\(', text[i:])
            close = text.find(')' + m.group(1) + '"', i) if m else -1
            j = n if close < 0 else close + len(m.group(1)) + 2
        elif c == '"' or (c == "'" and not (i > 0 and (text[i - 1].isalnum() or text[i - 1] == '_'))):
            j = i + 1
            while j < n and text[j] != c and text[j] != '\n':
                j += 2 if text[j] == '\\' else 1
            j = min(j + 1, n)
        else:
            out.append(c)
            i += 1
            continue
        # A literal keeps its quotes, so that what surrounds it still reads
        # as an operand; its insides are never planted in.
        piece = blank(i, j)
        if c in '"\'' and j - i >= 2 and not text.startswith('//', i) and not text.startswith('/*', i):
            piece = c + piece[1:-1] + c
        out.append(piece)
        i = j
    return ''.join(out)


def blank_preprocessor(code):
    """Preprocessor lines (and their continuations) turned to spaces."""
    lines = code.split('\n')
    out, continued = [], False
    for line in lines:
        if continued or line.lstrip().startswith('#'):
            continued = line.rstrip().endswith('\\')
            out.append(' ' * len(line))
        else:
            out.append(line)
    return '\n'.join(out)


def matching(code, i, open_ch, close_ch):
    """The offset of the bracket closing the one at i, or -1."""
    depth = 0
    for j in range(i, len(code)):
        if code[j] == open_ch:
            depth += 1
        elif code[j] == close_ch:
            depth -= 1
            if depth == 0:
                return j
    return -1


def function_ranges(code, name):
    """(start, end) of the body of each function called `name` defined in the
    code (`Class::name` too)."""
    ranges = []
    for m in re.finditer(r'(?<![\w])' + re.escape(name) + r'\s*\(', code):
        before = code[:m.start()].rstrip()
        if before.endswith('.') or before.endswith('->'):
            continue
        close = matching(code, m.end() - 1, '(', ')')
        if close < 0:
            continue
        j = close + 1
        # Qualifiers, a trailing return type and a constructor's initializers
        # run up to the body; a ';' first means a declaration or a call.
        depth = 0
        while j < len(code):
            ch = code[j]
            if ch in '([':
                depth += 1
            elif ch in ')]':
                depth -= 1
            elif ch == ';' and depth == 0:
                j = -1
                break
            elif ch == '{' and depth == 0:
                prev = code[:j].rstrip()
                # A braced member initializer "m_x{...}" is not the body.
                if re.search(r'[:,]\s*[\w:]+$', prev) and ':' in code[close:j]:
                    end = matching(code, j, '{', '}')
                    if end < 0:
                        j = -1
                        break
                    j = end + 1
                    continue
                break
            elif ch == '}' and depth == 0:
                j = -1
                break
            j += 1
        if j < 0 or j >= len(code):
            continue
        end = matching(code, j, '{', '}')
        if end > 0:
            ranges.append((j, end + 1))
    return ranges


def line_starts(text):
    starts = [0]
    for i, ch in enumerate(text):
        if ch == '\n':
            starts.append(i + 1)
    return starts


class Fault:
    def __init__(self, kind, start, end, replacement):
        self.kind, self.start, self.end, self.replacement = kind, start, end, replacement
        self.line = 0
        self.before = self.after = ''

    def describe(self, text, starts):
        import bisect
        self.line = bisect.bisect_right(starts, self.start)
        self.column = self.start - starts[self.line - 1] + 1
        # The whole lines the change touches, before and after.
        first = starts[self.line - 1]
        last = text.find('\n', self.end)
        last = len(text) if last < 0 else last
        lead = len(' '.join(text[first:self.start].split())) if text[first:self.start].strip() else 0
        self.before = one_line(text[first:last], lead)
        self.after = one_line(text[first:self.start] + self.replacement + text[self.end:last], lead)

    def apply(self, text):
        return text[:self.start] + self.replacement + text[self.end:]


def one_line(s, around=0, width=100):
    s = ' '.join(s.split())
    if len(s) <= width:
        return s
    a = max(0, min(around - width // 3, len(s) - width))
    return ('...' if a else '') + s[a:a + width] + ('...' if a + width < len(s) else '')


INVERSE = {'==': '!=', '!=': '==', '<': '>=', '>': '<=', '<=': '>', '>=': '<'}
BOUNDARY = {'<': '<=', '<=': '<', '>': '>=', '>=': '>'}
# Member names whose partner a slip easily takes instead.
FIELD_PARTNERS = {}
for _a, _b in (('x', 'y'), ('y', 'z'), ('z', 'x'), ('left', 'right'), ('top', 'bottom'), ('cx', 'cy'),
               ('width', 'height'), ('min', 'max'), ('first', 'second'), ('Min', 'Max'), ('Left', 'Right'),
               ('Top', 'Bottom'), ('Width', 'Height'), ('u', 'v'), ('r', 'g'), ('g', 'b'), ('b', 'r'),
               ('start', 'end'), ('Start', 'End'), ('row', 'col'), ('lo', 'hi')):
    FIELD_PARTNERS.setdefault(_a, _b)
    FIELD_PARTNERS.setdefault(_b, _a)
NOT_CALLS = {'if', 'while', 'for', 'switch', 'return', 'sizeof', 'alignof', 'decltype', 'catch', 'static_assert',
             'defined', 'noexcept', 'alignas', 'static_cast', 'reinterpret_cast', 'const_cast', 'dynamic_cast'}
NOT_STEPS = {'return', 'break', 'continue', 'goto', 'case', 'default', 'else', 'throw', 'using', 'typedef',
             'static_assert', 'delete', 'do', 'if', 'while', 'for', 'switch', 'co_return', 'co_yield', 'new',
             'const', 'constexpr', 'static', 'auto', 'unsigned', 'signed', 'struct', 'class', 'enum', 'namespace',
             'public', 'private', 'protected', 'template', 'typename', 'friend', 'virtual', 'inline', 'extern',
             'va_end', 'va_start', 'assert'}
EXPR_STEP = re.compile(r'(\+\+|--|\*+)?[A-Za-z_]\w*(?:\s*(?:\.|->|::)\s*~?[A-Za-z_]\w*|\[[^\];]*\])*'
                       r'\s*(\(|=(?!=)|\+=|-=|\*=|/=|%=|\|=|&=|\^=|<<=|>>=|\+\+|--)')


def candidates(text, scopes):
    """Every fault that can be planted within the scopes (offset ranges)."""
    code = blank_preprocessor(blank_comments_and_literals(text))
    found = []

    def inside(i):
        return any(a <= i < b for a, b in scopes)

    # Comparisons: inverted, and their boundary moved by one. Binary
    # operators stand between spaces in this tree's formatting, which tells
    # "a < b" from a template's brackets and a shift.
    for m in re.finditer(r'(?<=\S) (==|!=|<=|>=|<|>) (?=\S)', code):
        op = m.group(1)
        if not inside(m.start(1)):
            continue
        found.append(Fault('comparison', m.start(1), m.end(1), INVERSE[op]))
        if op in BOUNDARY and not picks_one_of_its_operands(code, m.start(1), m.end(1)):
            found.append(Fault('off-by-one', m.start(1), m.end(1), BOUNDARY[op]))
    # Conditions: an if's or while's condition negated, && for || and back,
    # a '!' dropped.
    for m in re.finditer(r'\b(if|while)\s*\(', code):
        open_at = m.end() - 1
        close = matching(code, open_at, '(', ')')
        if close < 0 or not inside(open_at) or ';' in code[open_at:close]:
            continue
        inner = text[open_at + 1:close]
        found.append(Fault('condition', open_at + 1, close, '!(' + inner + ')'))
    for m in re.finditer(r' (&&|\|\|) ', code):
        if inside(m.start(1)):
            found.append(Fault('condition', m.start(1), m.end(1), '||' if m.group(1) == '&&' else '&&'))
    for m in re.finditer(r'(?<![\w)\]!=<>])!(?=[\w(*])', code):
        if inside(m.start()):
            found.append(Fault('condition', m.start(), m.end(), ''))
    # Constants: a number changed, true for false, a flag left out of a set.
    for m in re.finditer(r'(?<![\w.])(0[xX][0-9a-fA-F]+|\d+\.\d*(?:[eE][-+]?\d+)?|\d+)([uUlLfF]*)(?![\w.])', code):
        if not inside(m.start()):
            continue
        digits = m.group(1)
        if digits.lower().startswith('0x'):
            value = int(digits, 16)
            new = hex(value + 1 if value % 2 == 0 else value - 1) if value else '0x1'
        elif '.' in digits:
            value = float(digits)
            new = repr(value + 1.0) if value != 1.0 else '0.5'
        else:
            value = int(digits)
            new = str({0: 1, 1: 0}.get(value, value + 1))
        found.append(Fault('constant', m.start(1), m.end(1), new))
    for m in re.finditer(r'\b(true|false|TRUE|FALSE)\b', code):
        if inside(m.start()):
            swapped = {'true': 'false', 'false': 'true', 'TRUE': 'FALSE', 'FALSE': 'TRUE'}[m.group(1)]
            found.append(Fault('constant', m.start(), m.end(), swapped))
    for m in re.finditer(r'(?<![|\w])\s?\|\s([A-Z][A-Z0-9_]{2,})\b(?!\s*\()', code):
        if inside(m.start()):
            found.append(Fault('flag', m.start(), m.end(), ''))
    # The first flag of a set (the others are left out with the '|' before them).
    for m in re.finditer(r'(?<!\|\s)\b([A-Z][A-Z0-9_]{2,})\s\|\s(?=[A-Z][A-Z0-9_]{2,}\b)', code):
        if inside(m.start()):
            found.append(Fault('flag', m.start(), m.end(), ''))
    # Off by one: a "+ 1" or "- 1" left out.
    for m in re.finditer(r' [-+] 1(?![\w.])', code):
        if inside(m.start()):
            found.append(Fault('off-by-one', m.start(), m.end(), ''))
    # Steps: a statement that does something (a call, an assignment, a
    # step of a counter) left out; a declaration or a jump is left alone.
    starts = line_starts(code)
    for s in starts:
        m = re.match(r'[ \t]*', code[s:])
        at = s + m.end()
        if not inside(at):
            continue
        word = re.match(r'[A-Za-z_]\w*', code[at:])
        if word and word.group(0) in NOT_STEPS:
            continue
        if not EXPR_STEP.match(code, at):
            continue
        end = statement_end(code, at)
        if end < 0:
            continue
        found.append(Fault('removed', at, end + 1, ';'))
    # Swapped: two neighbouring arguments of a call, or a member for its
    # partner (x for y, left for right...).
    for m in re.finditer(r'([A-Za-z_]\w*)\s*(?:<[^<>;()]*>)?\(', code):
        if m.group(1) in NOT_CALLS or not inside(m.start()):
            continue
        open_at = m.end() - 1
        close = matching(code, open_at, '(', ')')
        if close < 0 or close - open_at > 600 or declares(code, m.start(), close):
            continue
        args = split_arguments(code, open_at + 1, close)
        for (a0, a1), (b0, b1) in zip(args, args[1:]):
            ta, tb = text[a0:a1], text[b0:b1]
            if ta.strip() and tb.strip() and ta.strip() != tb.strip():
                found.append(Fault('swapped', a0, b1, tb + text[a1:b0] + ta))
    for m in re.finditer(r'(?:\.|->)([A-Za-z_]\w*)\b(?!\s*\()', code):
        name = m.group(1)
        if name in FIELD_PARTNERS and inside(m.start(1)):
            found.append(Fault('swapped', m.start(1), m.end(1), FIELD_PARTNERS[name]))
    starts = line_starts(text)
    for f in found:
        f.describe(text, starts)
    # One fault per place and change.
    unique = {}
    for f in found:
        unique.setdefault((f.start, f.end, f.replacement), f)
    return sorted(unique.values(), key=lambda f: (f.start, f.kind, f.replacement))


def picks_one_of_its_operands(code, op_start, op_end):
    """Whether the comparison is `a < b ? a : b` (or `? b : a`): moving its
    boundary picks the other of two equal values, the same result."""
    left = re.search(r'([\w.\->\[\]]+)\s*$', code[max(0, op_start - 60):op_start])
    right = re.match(r'\s*([\w.\->\[\]]+)\s*\?\s*([\w.\->\[\]]+)\s*:\s*([\w.\->\[\]]+)\s*[,;)]',
                     code[op_end:op_end + 200])
    if not left or not right:
        return False
    return {left.group(1), right.group(1)} == {right.group(2), right.group(3)}


def declares(code, name_at, close):
    """Whether the brackets closing at `close` hold a function's parameters
    rather than a call's arguments: a type stands before the name, or a body,
    qualifier or initializer list follows."""
    after = code[close + 1:close + 40].lstrip()
    if re.match(r'(\{|const\b|override\b|noexcept\b|final\b|->|:(?!:)|= (default|delete)\b)', after):
        return True
    head = code[max(0, name_at - 80):name_at]
    head = re.sub(r'(\w+::)+$', '', head.rstrip() + ' ' if head[-1:].isspace() else head)
    m = re.search(r'([A-Za-z_][\w>]*)([*&]*)\s+([*&]*)$', head)
    return bool(m) and m.group(1) not in ('return', 'else', 'case', 'co_return', 'throw', 'new', 'delete', 'and',
                                          'or', 'not', 'co_await', 'sizeof')


def statement_end(code, at):
    """The ';' ending the statement that starts at `at` when it is a simple
    one of at most eight lines, else -1."""
    depth, lines = 0, 0
    for j in range(at, len(code)):
        ch = code[j]
        if ch in '([{':
            if ch == '{' and depth == 0:
                return -1
            depth += 1
        elif ch in ')]}':
            depth -= 1
            if depth < 0:
                return -1
        elif ch == ';' and depth == 0:
            return j
        elif ch == '\n':
            lines += 1
            if lines >= 8:
                return -1
    return -1


def split_arguments(code, start, end):
    """(start, end) of each argument between the brackets, trimmed."""
    args, depth, begin = [], 0, start
    for j in range(start, end):
        ch = code[j]
        if ch in '([{':
            depth += 1
        elif ch in ')]}':
            depth -= 1
        elif ch == ',' and depth == 0:
            args.append((begin, j))
            begin = j + 1
    args.append((begin, end))
    trimmed = []
    for a, b in args:
        while a < b and code[a].isspace():
            a += 1
        while b > a and code[b - 1].isspace():
            b -= 1
        trimmed.append((a, b))
    if len(trimmed) < 2 or any(a == b for a, b in trimmed):
        return []
    # A comma of a template's argument list splits nothing: such a call is
    # left alone rather than torn apart.
    if any(code[a:b].count('<') != code[a:b].count('>') for a, b in trimmed):
        return []
    return trimmed


def choose(faults, count, seed, kinds):
    """`count` faults drawn with the seed, the kinds taken in turn so that
    none crowds out the others."""
    rng = random.Random(seed)
    by_kind = {}
    for f in faults:
        if f.kind in kinds:
            by_kind.setdefault(f.kind, []).append(f)
    order = sorted(by_kind)
    for k in order:
        rng.shuffle(by_kind[k])
    rng.shuffle(order)
    chosen = []
    while len(chosen) < count and any(by_kind.values()):
        for k in order:
            if by_kind[k] and len(chosen) < count:
                chosen.append(by_kind[k].pop())
    return chosen


# ----------------------------------------------------------------- the tests

class Program:
    def __init__(self, name, command, cwd=None, env=None):
        self.name, self.command, self.cwd, self.env = name, command, cwd, env or {}


def target_of(test):
    if os.sep in test or os.path.exists(test):
        return os.path.basename(test)
    return re.sub(r'(/\d+|\.[A-Za-z_].*)$', '', test)


def ctest_programs(build_dir, tests, extra_args):
    """The CTest commands for the names given (a program's shards too)."""
    programs, missing = [], []
    paths = [t for t in tests if os.sep in t or os.path.exists(t)]
    names = [t for t in tests if t not in paths]
    for p in paths:
        programs.append(Program(p, [os.path.abspath(p)] + extra_args))
    if names:
        pattern = '^(' + '|'.join(re.escape(n) for n in names) + r')(/[0-9]+)?$'
        out = subprocess.run(['ctest', '--show-only=json-v1', '-R', pattern], cwd=build_dir,
                             capture_output=True, text=True)
        listed = json.loads(out.stdout or '{"tests": []}').get('tests', [])
        seen = set()
        for t in listed:
            if not t.get('command'):
                continue
            props = {p['name']: p['value'] for p in t.get('properties', [])}
            env = dict(e.split('=', 1) for e in props.get('ENVIRONMENT', []))
            programs.append(Program(t['name'], t['command'] + extra_args, props.get('WORKING_DIRECTORY'), env))
            seen.add(re.sub(r'/\d+$', '', t['name']))
        missing = [n for n in names if n not in seen]
    return programs, missing


def run(command, timeout, cwd=None, env=None, shell=False):
    """(exit code or 'timeout', seconds, output tail)."""
    full_env = dict(os.environ)
    full_env.update(env or {})
    began = time.monotonic()
    proc = subprocess.Popen(command, cwd=cwd, env=full_env, shell=shell, stdout=subprocess.PIPE,
                            stderr=subprocess.STDOUT, start_new_session=True)
    try:
        out, _ = proc.communicate(timeout=timeout)
        code = proc.returncode
    except subprocess.TimeoutExpired:
        kill_group(proc)
        out, _ = proc.communicate()
        code = 'timeout'
    except BaseException:
        kill_group(proc)
        proc.wait()
        raise
    tail = out.decode(errors='replace')[-3000:] if out else ''
    return code, time.monotonic() - began, tail


def kill_group(proc):
    try:
        os.killpg(proc.pid, signal.SIGKILL)
    except (ProcessLookupError, PermissionError):
        pass


# -------------------------------------------------------------------- a run

class Interrupted(Exception):
    pass


def on_signal(signum, _frame):
    raise Interrupted('signal %d' % signum)


def restore(path):
    backup = path + BACKUP_SUFFIX
    if os.path.exists(backup):
        shutil.copyfile(backup, path)
        os.remove(backup)
        # A fresh time stamp, so that the next build compiles the file as it
        # stands again rather than keep an object built with a fault.
        os.utime(path, None)
        return True
    return False


def parse_lines(text):
    m = re.fullmatch(r'(\d+)(?:-(\d+))?', text)
    if not m:
        raise argparse.ArgumentTypeError('lines as A-B')
    a = int(m.group(1))
    return a, int(m.group(2) or a)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split('\n\n')[0],
                                 formatter_class=argparse.RawDescriptionHelpFormatter,
                                 epilog='\n\n'.join(__doc__.split('\n\n')[1:]))
    ap.add_argument('file', nargs='?', help='the source file to plant faults in')
    ap.add_argument('-t', '--test', action='append', default=[], metavar='PROGRAM',
                    help='a test program covering the file: a CTest name or a path (repeatable)')
    ap.add_argument('-f', '--function', action='append', default=[], metavar='NAME',
                    help='plant only in the bodies of functions of this name (repeatable)')
    ap.add_argument('--lines', type=parse_lines, action='append', default=[], metavar='A-B',
                    help='plant only in these lines (repeatable)')
    ap.add_argument('--at', action='append', default=[], metavar='LINE:COL',
                    help='plant only the faults that start there, as a survivor was listed (repeatable)')
    ap.add_argument('-n', '--count', type=int, default=20, help='how many faults to plant (default 20)')
    ap.add_argument('--all', action='store_true', help='plant every candidate')
    ap.add_argument('--seed', type=int, default=1, help='chooses the faults (default 1)')
    ap.add_argument('--kinds', default=','.join(KINDS), help='kinds to plant, comma separated: ' + ', '.join(KINDS))
    ap.add_argument('--build-dir', default=None, help='the CMake build folder (default: build/ of the tree)')
    ap.add_argument('--build-cmd', default=None,
                    help='the build, run by the shell in the current folder '
                    '(default: cmake --build BUILD --target PROGRAMS --parallel 3)')
    ap.add_argument('--target', action='append', default=[], help='a build target, when not the program names')
    ap.add_argument('--gtest-filter', default=None, help='runs only these cases of each program')
    ap.add_argument('--timeout', type=float, default=None,
                    help='seconds a program may run with a fault (default: 3 times its time without one + 10)')
    ap.add_argument('--build-timeout', type=float, default=900, help='seconds a build may take (default 900)')
    ap.add_argument('--list', action='store_true', help='list the faults that would be planted and stop')
    ap.add_argument('--log', default=None,
                    help="updates the file's row on its folder's page and the folder's row in this table "
                         '(Markdown; docs/planted-faults.md), adding the page and the rows where they are missing')
    ap.add_argument('--restore', action='store_true', help='puts back a file an earlier run left with a fault')
    ap.add_argument('--sum', default=None, metavar='LOG',
                    help="sums each folder's page again into its row of this table, after a page was edited "
                         'by hand, and plants nothing')
    ap.add_argument('-v', '--verbose', action='store_true', help='shows the output of failed builds and runs')
    args = ap.parse_args()

    if args.sum:
        for folder in folders_with_pages(args.sum):
            put_folder_row(args.sum, folder)
        print("plant-faults: every folder's row of %s summed from its page" % args.sum)
        return 0
    if not args.file:
        ap.error('name the source file to plant faults in')
    path = os.path.abspath(args.file)
    shown_path = os.path.relpath(path)
    if args.restore:
        print('restored' if restore(path) else 'nothing to restore', shown_path)
        return 0
    if os.path.exists(path + BACKUP_SUFFIX):
        sys.exit('plant-faults: %s exists: an earlier run was cut off; check it and run with --restore'
                 % (shown_path + BACKUP_SUFFIX))
    with open(path, 'rb') as f:
        original_bytes = f.read()
    text = original_bytes.decode('utf-8', errors='surrogateescape')

    code = blank_preprocessor(blank_comments_and_literals(text))
    scopes = []
    for name in args.function:
        found = function_ranges(code, name)
        if not found:
            sys.exit('plant-faults: no function %s defined in %s' % (name, shown_path))
        scopes += found
    if args.lines:
        starts = line_starts(text) + [len(text)]
        for a, b in args.lines:
            scopes.append((starts[max(a - 1, 0)], starts[min(b, len(starts) - 1)]))
    if not scopes:
        scopes = [(0, len(text))]
    kinds = set(k.strip() for k in args.kinds.split(',') if k.strip())
    unknown = kinds - set(KINDS)
    if unknown:
        sys.exit('plant-faults: unknown kinds: ' + ', '.join(sorted(unknown)))
    faults = candidates(text, scopes)
    if args.at:
        places = set(args.at)
        faults = [f for f in faults if '%d:%d' % (f.line, f.column) in places]
    chosen = choose(faults, len(faults) if args.all else args.count, args.seed, kinds)
    if args.list:
        print('%d candidates, %d chosen with seed %d' % (len(faults), len(chosen), args.seed))
        for f in chosen:
            print('%s:%d:%d: %s: `%s` -> `%s`' % (shown_path, f.line, f.column, f.kind, f.before, f.after))
        return 0
    if not args.test:
        sys.exit('plant-faults: name the test programs that cover the file (-t)')

    tree = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    build_dir = os.path.abspath(args.build_dir or os.path.join(tree, 'build'))
    targets = args.target or sorted(set(target_of(t) for t in args.test))
    if args.build_cmd:
        build = args.build_cmd
    else:
        build = ' '.join(['cmake', '--build', shlex.quote(build_dir), '--target'] +
                         [shlex.quote(t) for t in targets] + ['--parallel', '3'])
    extra = ['--gtest_filter=' + args.gtest_filter] if args.gtest_filter else []

    signal.signal(signal.SIGTERM, on_signal)
    signal.signal(signal.SIGHUP, on_signal)

    def build_now(plain_cache):
        # A build with a fault stays out of the shared compiler cache.
        env = {} if plain_cache else {'CCACHE_DISABLE': '1'}
        return run(build, args.build_timeout, env=env, shell=True)

    print('plant-faults: building and running the tests without a fault', flush=True)
    code_, _, out = build_now(True)
    if code_ != 0:
        sys.exit('plant-faults: the build fails without a fault:\n' + out)
    if args.build_cmd and all(os.sep in t or os.path.exists(t) for t in args.test):
        programs, missing = [Program(t, [os.path.abspath(t)] + extra) for t in args.test], []
    else:
        programs, missing = ctest_programs(build_dir, args.test, extra)
    if missing:
        sys.exit('plant-faults: no CTest test or program named ' + ', '.join(missing))
    limits = {}
    for p in programs:
        code_, took, out = run(p.command, args.timeout or 3600, p.cwd, p.env)
        if code_ != 0:
            sys.exit('plant-faults: %s fails without a fault (%s):\n%s' % (p.name, code_, out))
        limits[p.name] = args.timeout or 3 * took + 10

    results = []
    started = time.monotonic()
    interrupted = False
    try:
        shutil.copyfile(path, path + BACKUP_SUFFIX)
        for i, f in enumerate(chosen, 1):
            with open(path, 'wb') as out_file:
                out_file.write(f.apply(text).encode('utf-8', errors='surrogateescape'))
            code_, _, out = build_now(False)
            if code_ != 0:
                verdict, why = 'not built', out
            else:
                verdict, why = 'survived', ''
                for p in programs:
                    code_, _, out = run(p.command, limits[p.name], p.cwd, p.env)
                    if code_ != 0:
                        verdict, why = 'caught', '%s: %s' % (p.name, 'timed out' if code_ == 'timeout'
                                                            else 'exit %s' % code_)
                        if args.verbose:
                            why += '\n' + out
                        break
            with open(path, 'wb') as out_file:
                out_file.write(original_bytes)
            results.append((f, verdict, why))
            print('[%d/%d] %-9s %s:%d:%d: %s: `%s` -> `%s`%s' %
                  (i, len(chosen), verdict, shown_path, f.line, f.column, f.kind, f.before, f.after,
                   ('  (' + why.split('\n')[0] + ')') if verdict == 'caught' else ''), flush=True)
            if verdict == 'not built' and args.verbose:
                print(why[-1500:])
    except (KeyboardInterrupt, Interrupted) as e:
        print('plant-faults: stopped (%s); the file is restored' % (e or 'Ctrl-C'), file=sys.stderr)
        interrupted = True
    finally:
        restore(path)
        with open(path, 'rb') as f:
            if f.read() != original_bytes:
                print('plant-faults: %s DIFFERS from what it was!' % shown_path, file=sys.stderr)
    if interrupted:
        return 130
    # The tree is left built as it stands (the compiler cache has it).
    build_now(True)

    counts = {v: sum(1 for _, r, _ in results if r == v) for v in ('caught', 'survived', 'not built')}
    planted = counts['caught'] + counts['survived']
    print('\n%s: %d planted and built, %d caught, %d survived, %d not built (%.0f s)' %
          (shown_path, planted, counts['caught'], counts['survived'], counts['not built'],
           time.monotonic() - started))
    survivors = [f for f, r, _ in results if r == 'survived']
    for f in survivors:
        print('SURVIVED %s:%d:%d: %s: `%s` -> `%s`' % (shown_path, f.line, f.column, f.kind, f.before, f.after))
    if args.log:
        caught_again = [(f, re.sub(r'/\d+$', '', why.split(':')[0])) for f, r, why in results if r == 'caught']
        write_log(args, planted, counts, survivors, caught_again)
    return 1 if survivors else 0


TABLE_HEAD = '| file | planted | caught | what became of the survivors |'
TABLE_RULE = '|---|---:|---:|---|'
ROW = re.compile(r'^\| `(?P<key>[^`]+)` \| (?P<planted>\d+) \| (?P<caught>\d+) \| (?P<survivors>.*) \|$')
FOLDER_HEAD = '| folder | files | planted | caught | open | page |'
FOLDER_RULE = '|---|---:|---:|---:|---:|---|'
FOLDER_ROW = re.compile(r'^\| `(?P<key>[^`]+)` \| \d+ \| \d+ \| \d+ \| \d+ \| .* \|$')
OPEN_AT = re.compile(r'\*\*open\*\*: line (\d+), [^;]*')


def change_of(before, after):
    """The part of a line a fault changed, widened to whole words: `3` -> `4`."""
    a = 0
    while a < min(len(before), len(after)) and before[a] == after[a]:
        a += 1
    b = 0
    while b < min(len(before), len(after)) - a and before[-1 - b] == after[-1 - b]:
        b += 1
    while a > 0 and (before[a - 1].isalnum() or before[a - 1] == '_'):
        a -= 1
    while b > 0 and (before[len(before) - b].isalnum() or before[len(before) - b] == '_'):
        b -= 1
    old, new = before[a:len(before) - b].strip(), after[a:len(after) - b].strip()
    return '`%s` removed' % old if not new else '`%s` -> `%s`' % (old, new)


def log_name(path):
    """The file as the log names it: from the tree's top when it is in the tree."""
    tree = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    rel = os.path.relpath(os.path.abspath(path), tree)
    return os.path.relpath(path) if rel.startswith('..') else rel


def folder_of(name):
    """The folder whose page keeps a file's row: the one holding the file's
    src/, include/ or tests/ (`authoring/schematic/editor`), else the file's own."""
    parts = name.split('/')
    for i in range(1, len(parts) - 1):
        if parts[i] in ('src', 'include', 'tests'):
            return '/'.join(parts[:i])
    return '/'.join(parts[:-1]) or '.'


def page_of(log, folder):
    """The folder's page: beside the log, in the folder named as the log is
    (docs/planted-faults.md keeps docs/planted-faults/engine-core.md)."""
    slug = 'top' if folder == '.' else folder.replace('/', '-')
    return os.path.join(os.path.splitext(log)[0], slug + '.md')


def read_lines(path):
    if not os.path.exists(path):
        return []
    with open(path) as f:
        lines = f.read().split('\n')
    if lines and lines[-1] == '':
        lines.pop()
    return lines


def put_row(path, title, head, rule, pattern, key, make_row):
    """Replaces the row of `key` in the table under `head` with make_row(its
    match, or None where it has none), or adds it in the order of the keys.
    A file without the table gets it at its end; a missing file starts as
    the title lines and the table."""
    lines = read_lines(path)
    if head not in lines:
        lines = (lines or title) + ['', head, rule]
    first = lines.index(head) + 2
    end = first
    while end < len(lines) and lines[end].startswith('|'):
        end += 1
    at, found = first, None
    while at < end:
        m = pattern.match(lines[at])
        if m and m.group('key') == key:
            found = m
            break
        if m and m.group('key') > key:
            break
        at += 1
    row = make_row(found)
    if found:
        lines[at] = row
    else:
        lines.insert(at, row)
    os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
    with open(path, 'w') as f:
        f.write('\n'.join(lines) + '\n')


def page_rows(page):
    lines = read_lines(page)
    if TABLE_HEAD not in lines:
        return []
    rows = []
    for line in lines[lines.index(TABLE_HEAD) + 2:]:
        if not line.startswith('|'):
            break
        m = ROW.match(line)
        if m:
            rows.append(m)
    return rows


def folder_row(log, folder):
    """The folder's row of the log's table, summed from its page."""
    page = page_of(log, folder)
    rows = page_rows(page)
    link = os.path.relpath(page, os.path.dirname(log) or '.')
    return '| `%s` | %d | %d | %d | %d | [%s](%s) |' % (
        folder, len(rows), sum(int(m.group('planted')) for m in rows), sum(int(m.group('caught')) for m in rows),
        sum(len(OPEN_AT.findall(m.group('survivors'))) for m in rows), os.path.basename(page), link)


def folders_with_pages(log):
    pages = os.path.splitext(log)[0]
    names = sorted(n for n in os.listdir(pages) if n.endswith('.md')) if os.path.isdir(pages) else []
    return sorted(set(folder_of(m.group('key')) for n in names for m in page_rows(os.path.join(pages, n))))


def put_folder_row(log, folder):
    put_row(log, ['# Planted faults'], FOLDER_HEAD, FOLDER_RULE, FOLDER_ROW, folder,
            lambda _: folder_row(log, folder))


def write_log(args, planted, counts, survivors, caught_again):
    """Keeps the file's row up to date on its folder's page, and the folder's
    row of the log's table summed from the page: one row per file on a page
    sorted by file, one per folder in the log sorted by folder.

    A run adds its planted and caught faults to the file's row and each
    survivor as an **open** entry, which a person later turns into the test
    that now fails with it or the reason no one can see it. A run of --at
    plants survivors again: it counts nothing more, and an open entry it now
    catches names the program that caught it."""
    name = log_name(args.file)
    folder = folder_of(name)
    page = page_of(args.log, folder)
    totals = []

    def file_row(m):
        total, caught, told = (int(m.group('planted')), int(m.group('caught')), m.group('survivors')) if m \
            else (0, 0, '')
        entries = [] if told in ('', '—') else [told]
        if args.at:
            for f, program in caught_again:
                entries = [OPEN_AT.sub(lambda o: ('line %s caught again by `%s`' % (o.group(1), program))
                                       if int(o.group(1)) == f.line else o.group(0), e) for e in entries]
        else:
            total += planted
            caught += counts['caught']
            known = ''.join(entries)
            for f in survivors:
                entry = '**open**: line %d, %s: %s' % (f.line, f.kind, change_of(f.before, f.after))
                if entry not in known:
                    entries.append(entry.replace('|', '\\|'))
        totals[:] = [total, caught]
        return '| `%s` | %d | %d | %s |' % (name, total, caught, '; '.join(entries) or '—')

    back = os.path.relpath(args.log, os.path.dirname(page))
    title = ['# Planted faults in `%s`' % folder, '',
             'One row per file; how to read a row: [%s](%s).' % (os.path.basename(args.log), back)]
    put_row(page, title, TABLE_HEAD, TABLE_RULE, ROW, name, file_row)
    put_folder_row(args.log, folder)
    print('plant-faults: %s row of %s: planted %d, caught %d; its folder\'s row of %s'
          % (page, name, totals[0], totals[1], args.log))


if __name__ == '__main__':
    sys.exit(main())
