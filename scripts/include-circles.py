#!/usr/bin/env python3
"""Lists the include circles of more rooms than a limit (6 unless
INCLUDE_CIRCLE_LIMIT says otherwise) in the C++ sources under the given
folders (authoring/ by default), one "N rooms in module" line per circle and
its rooms below it, one a line, and exits with 1; prints nothing and exits
with 0 when there are none. With --all it lists every circle of two rooms or
more, and the number of rooms inside circles, and always exits with 0.

A room is a source file and the header of the same name in one module; a
module is the folder above a file's src/ or include/ folder (the file's own
folder when it has neither). A room points at another when one of its files
includes the other's header. A circle is a set of rooms each of which reaches
every other by following those arrows (a strongly connected component), so
none of them can be read, built or tested without all the others. A source
that includes its own header stays inside its room and makes no circle.

Tests and benchmarks are left out: they include what they check, and nothing
includes them.

An include "a/B.h" names the header whose path ends in /a/B.h, wherever it
lies; an include without a folder ("B.h") names a header of the including
file's own module only, as the compiler finds it beside the source."""
import collections
import os
import re
import signal
import sys

DEFAULT_LIMIT = 6
SOURCE_SUFFIXES = ('.cpp', '.cc', '.h', '.hpp')
LEFT_OUT_FOLDERS = {'tests', 'benchmarks'}
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def module_of(path):
    """The folder above the file's src/ or include/ folder."""
    parts = path.split('/')
    for index in range(len(parts) - 1):
        if parts[index] in ('src', 'include'):
            return '/'.join(parts[:index])
    return os.path.dirname(path)


def room_of(path):
    return module_of(path) + ':' + os.path.splitext(os.path.basename(path))[0]


def source_files(roots):
    for root in roots:
        for folder, subfolders, names in os.walk(root):
            subfolders[:] = sorted(name for name in subfolders if name not in LEFT_OUT_FOLDERS)
            for name in sorted(names):
                if name.endswith(SOURCE_SUFFIXES):
                    yield os.path.normpath(os.path.join(folder, name))


def included_files(path):
    with open(path, errors='replace') as source:
        for line in source:
            match = INCLUDE.match(line)
            if match:
                yield match.group(1)


def arrows(files):
    """Room -> the set of other rooms whose headers its files include."""
    by_name = collections.defaultdict(list)
    for path in files:
        by_name[os.path.basename(path)].append(path)
    pointing = collections.defaultdict(set)
    for path in files:
        own_room = room_of(path)
        pointing[own_room]
        for included in included_files(path):
            for candidate in by_name.get(os.path.basename(included), []):
                if '/' in included:
                    named = candidate.endswith('/' + included)
                else:
                    named = module_of(candidate) == module_of(path)
                if named and room_of(candidate) != own_room:
                    pointing[own_room].add(room_of(candidate))
    return pointing


def circles(pointing):
    """The strongly connected components of two rooms or more (Tarjan's
    algorithm, walked with a stack of its own so that deep chains do not
    reach the interpreter's recursion limit)."""
    index_of, lowest, on_stack, stack, found = {}, {}, set(), [], []
    counter = 0
    for start in sorted(pointing):
        if start in index_of:
            continue
        walk = [(start, iter(sorted(pointing[start])))]
        index_of[start] = lowest[start] = counter
        counter += 1
        stack.append(start)
        on_stack.add(start)
        while walk:
            room, next_rooms = walk[-1]
            advanced = False
            for target in next_rooms:
                if target not in index_of:
                    index_of[target] = lowest[target] = counter
                    counter += 1
                    stack.append(target)
                    on_stack.add(target)
                    walk.append((target, iter(sorted(pointing.get(target, ())))))
                    advanced = True
                    break
                if target in on_stack:
                    lowest[room] = min(lowest[room], index_of[target])
            if advanced:
                continue
            walk.pop()
            if walk:
                parent = walk[-1][0]
                lowest[parent] = min(lowest[parent], lowest[room])
            if lowest[room] == index_of[room]:
                component = []
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    component.append(member)
                    if member == room:
                        break
                if len(component) > 1:
                    found.append(sorted(component))
    return sorted(found, key=lambda component: (-len(component), component))


def main():
    # A reader that stops early (head) ends the listing quietly.
    signal.signal(signal.SIGPIPE, signal.SIG_DFL)
    arguments = sys.argv[1:]
    list_all = '--all' in arguments
    roots = [argument for argument in arguments if argument != '--all'] or ['authoring']
    limit = 1 if list_all else int(os.environ.get('INCLUDE_CIRCLE_LIMIT', DEFAULT_LIMIT))
    over = [component for component in circles(arrows(list(source_files(roots))))
            if len(component) > limit]
    for component in over:
        modules = sorted({room.split(':')[0] for room in component})
        print(f'{len(component)} rooms in {", ".join(modules)}')
        for room in component:
            print(f'    {room}')
    if list_all:
        print(f'{sum(len(component) for component in over)} rooms inside circles')
        return 0
    return 1 if over else 0


if __name__ == '__main__':
    sys.exit(main())
