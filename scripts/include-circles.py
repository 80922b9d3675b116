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
file's own module only, as the compiler finds it beside the source.

With --floors MODULE:F1,F2,... (the option may come again for another
module) it checks instead that the module's folders F1, F2, ... stand as
floors, bottom to top: a file's floor is the first of those folders on its
path below the module's src/ or include/ folder, the ground when it lies on
none (src/ itself, say). A file includes only files of its own floor or of
lower ones (the ground includes no floor), and no circle binds rooms of two
floors. It lists each include that reaches a higher floor and each circle
over two floors, with its rooms and their floors, and exits with 1; it
prints nothing and exits with 0 when there are none, or when the module is
not there."""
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


def resolver(files):
    """included(path, include) -> the files an include of the file names."""
    by_name = collections.defaultdict(list)
    for path in files:
        by_name[os.path.basename(path)].append(path)

    def included(path, include):
        if include.startswith('../'):
            beside = os.path.normpath(os.path.join(os.path.dirname(path), include))
            yield from (candidate for candidate in by_name.get(os.path.basename(include), []) if candidate == beside)
            return
        for candidate in by_name.get(os.path.basename(include), []):
            if '/' in include:
                if candidate.endswith('/' + include):
                    yield candidate
            elif module_of(candidate) == module_of(path):
                yield candidate

    return included


def arrows(files):
    """Room -> the set of other rooms whose headers its files include."""
    resolve = resolver(files)
    pointing = collections.defaultdict(set)
    for path in files:
        own_room = room_of(path)
        pointing[own_room]
        for include in included_files(path):
            for candidate in resolve(path, include):
                if room_of(candidate) != own_room:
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


def floor_of(path, module, floors):
    """The index of the file's floor among `floors` (bottom first), -1 for the
    ground; None for a file outside the module's src/ and include/ folders."""
    if module_of(path) != module:
        return None
    parts = os.path.relpath(path, module).split('/')
    if parts[0] not in ('src', 'include'):
        return None
    for folder in parts[1:-1]:
        if folder in floors:
            return floors.index(folder)
    return -1


def floor_breaches(files, module, floors):
    """The lines naming each include of the module that reaches a higher
    floor, and each circle that binds rooms of two floors or more."""
    module = os.path.normpath(module)
    name = lambda index: floors[index] if index >= 0 else 'the ground'
    resolve = resolver(files)
    found = []
    for path in files:
        own = floor_of(path, module, floors)
        if own is None:
            continue
        for include in included_files(path):
            for target in resolve(path, include):
                other = floor_of(target, module, floors)
                if other is not None and other > own:
                    found.append(f'{path} ({name(own)}) includes {target} ({name(other)}), a floor above it')
    rooms = collections.defaultdict(set)
    for path in files:
        index = floor_of(path, module, floors)
        if index is not None:
            rooms[room_of(path)].add(index)
    for component in circles(arrows(files)):
        spanned = sorted(set().union(*(rooms.get(room, set()) for room in component)))
        if len(spanned) > 1:
            found.append(f'{len(component)} rooms in {module} bind the floors '
                         + ', '.join(name(index) for index in spanned))
            found.extend(f'    {room} ({", ".join(name(i) for i in sorted(rooms.get(room, set())))})'
                         for room in component)
    return found


def main():
    # A reader that stops early (head) ends the listing quietly.
    signal.signal(signal.SIGPIPE, signal.SIG_DFL)
    arguments = sys.argv[1:]
    floored = []
    while '--floors' in arguments:
        at = arguments.index('--floors')
        module, _, names = arguments[at + 1].partition(':')
        floored.append((module, names.split(',')))
        del arguments[at:at + 2]
    list_all = '--all' in arguments
    roots = [argument for argument in arguments if argument != '--all'] or ['authoring']
    files = list(source_files(roots))
    if floored:
        found = [line for module, floors in floored for line in floor_breaches(files, module, floors)]
        for line in found:
            print(line)
        return 1 if found else 0
    limit = 1 if list_all else int(os.environ.get('INCLUDE_CIRCLE_LIMIT', DEFAULT_LIMIT))
    over = [component for component in circles(arrows(files)) if len(component) > limit]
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
