#!/usr/bin/env python3
"""The sanitizer plan: which test programs run under AddressSanitizer and
UndefinedBehaviorSanitizer, and which authoring parts are instrumented for
them. This text is its one explanation; `scripts/sanitize.sh --plan`
prints it, the groups and the plan of the tree as it stands.
scripts/sanitize.sh builds and runs the planned programs, and
scripts/setup.sh leaves them out of CI's plain build; both ask this script.

Only the programs of the sanitizer-ready folders take part: the engine's
and players' (label "sanitized", ZELK_SANITIZED_FOLDERS in cmake/Zelk.cmake:
engine, render engine, players, plug-ins) and the authoring ones (label
"authoring", ZELK_SANITIZED_AUTHORING_FOLDERS: authoring/, controls,
paramui; the on-screen ones run ZELK built with the sanitizers on their
private X servers). The platform libraries below them, and the authoring
parts a plan leaves out, compile as the plain build does and come from its
compiler cache: a fault in them is caught only where instrumented code or
the sanitizers' allocator meets it. ZELK_SANITIZE_PLAN (--mode) picks:

  engine   every engine and players' program (a developer's default)
  all      every program of both kinds, every authoring part instrumented
  change   CI's (.ci/run): the turn, and the programs the change touches

"change" puts under the sanitizers:

1. The turn. The landing number counts the landings: the commits on HEAD's
   first-parent line that change the base file (.ci/landed, below), one a
   landing. It picks one of the GROUPS of authoring programs (the number
   modulo their count) and one half of the engine's programs (modulo 2,
   split by their names' hash), so that every authoring group runs under
   the sanitizers at least once in as many landings as there are groups,
   and every engine program in two; a group reached only through the engine
   below it waits that long. Every authoring program is in one group: one
   in none fails the plan. ZELK_SANITIZE_TURN (--turn) gives another number.
2. The groups whose code the change touches, whole: an authoring group's
   code is every file of its programs' parts (below): sources, headers,
   build files, the reference pictures and data its tests read, the names
   the program exports (authoring/app/ZELK.exports). A file in a folder
   above parts (authoring/, authoring/setups/, authoring/schematic/: their
   build files) is the code of every part below it, and a file of the
   tests' support (tests/support) the code of every group one of whose
   programs links or loads the target it belongs to. A group whose code
   changed runs, whatever the budget.
3. The programs whose code the change touches, or the code of a target they
   link or load, within a budget.

The change is every file that differs between the working tree and the
base: the commit the previous landing ended at, which .ci/landed holds.
The lead runs scripts/begin-landing.sh on the main line when a session
begins; it writes that commit there and commits the file, so that what the
session then merges and commits all counts, commits made after the merges
included; ZELK_SANITIZE_BASE (--base) gives another base. When the base is
unknown (no .ci/landed, a commit this clone lacks, as a shallow one does,
or one that is not an ancestor of HEAD), every program counts as touched
and every authoring group as changed.

A file belongs to a target when it is one of its sources (a test batch's
sources included), lies in the target's own folder (the deepest folder with
a CMakeLists.txt that holds the file is the target's folder or one above
it), or lies under one of the target's include folders (in the folder of
that include folder's CMakeLists.txt). Files outside every program's
folders (docs, scripts, cmake/, the top CMakeLists.txt) touch none: the turn
takes those runs.

The touched programs beyond the turn and the changed groups are bounded by
the budget, so that a change to the engine, which every program links, does
not put the whole suite under the sanitizers: an engine program weighs 1, an
authoring one 2 (it instruments its editor and most start ZELK), and
together they weigh at most ZELK_SANITIZE_BUDGET (--budget, 16). Nearer ones
come first: a program whose own files changed, then one linking a changed
target directly, and so on; at equal distance the engine's programs
(lighter), then the authoring groups in the order of the coming turns. The
plan lists the touched programs left plain by the budget: an authoring
program is among them only when the change reaches it through a library
below its group's parts (the engine, say), and the turn reaches it later.

The authoring parts instrumented are those of the planned authoring
programs, and the parts with a changed file that one of them links (a part:
controls, paramui, authoring/<folder>, authoring/setups/<setup>,
authoring/schematic/<half>). The others compile as the plain build does.

The budget keeps a fresh CI run (an empty compiler cache) within 60
CPU-minutes and 90 minutes' wall. A landing that changes every authoring
group costs what "all" does, ≈44 CPU-minutes and ≈32 minutes' wall on two
cores; docs/benchmarks.md ("What CI costs") gives each figure with its load.
CI's plain build leaves the planned programs out (ZELK_SANITIZED_TESTS_ONLY:
scripts/setup.sh configures its folder again, ZELK_PLAIN_LEAVES, whenever
the plan differs) and runs every other program.

The programs and their targets come from a configured build folder
(--build): its CMake file API reply (asked for before its first configure;
asked for and configured again here if it has none), and test-programs.txt,
which cmake/Zelk.cmake writes with each program's kind.

    sanitize-plan.py --source TREE --build FOLDER [--mode engine|all|change]
                     [--base COMMIT | --changed FILE...] [--turn N] [--budget N]
                     [--print plan|programs|parts|why]

"plan" (the default) prints the plan and why each program is in it,
"programs" the planned programs on one line, "parts" the instrumented parts
as a CMake list ("none" when there are none), "why" this text and the
groups."""
import argparse
import glob
import hashlib
import json
import os
import subprocess
import sys

# The groups the turn takes, one a landing. Every authoring program is in
# one group (scripts/sanitize.sh fails on one in none); a group holds
# programs of neighbouring parts, so that a turn instruments a few parts.
GROUPS = [
    'controls_tests paramui_tests uikit_tests host_tests',
    'setupbase_tests colorbox_tests setupattributes_tests camerasetup_tests curvesetup_tests dataarraysetup_tests',
    'framesetup_tests gridsetup_tests groupsetup_tests lightsetup_tests materialsetup_tests meshsetup_tests',
    'object3dsetup_tests soundsetup_tests sprite2dsetup_tests sprite3dsetup_tests texturesetup_tests '
    'timemanager_tests',
    'level_editor_tests managers_tests wiring_program_tests',
    'layout3d_tests xmesh_plugin_tests layout3d_screen_tests ZelkPicturesScreenTests',
    'schematic_model_tests schematic_editor_actions_tests schematic_editor_column_tests '
    'schematic_editor_creation_tests',
    'schematic_editor_debugger_tests schematic_editor_dialogs_tests schematic_editor_editing_tests '
    'schematic_editor_editor_tests schematic_editor_identities_tests',
    'schematic_editor_filterbox_tests schematic_editor_link_tests schematic_editor_panels_tests '
    'schematic_editor_selection_tests schematic_editor_vector_tests',
    'schematic_editor_view_tests schematic_editor_viewparts_tests SchematicScreenTests '
    'ZelkSchematicWorkScreenTests',
    'app_dialogs_tests app_instance_screen_tests app_level_tests app_objects_tests app_prefs_tests '
    'ZelkScenarioTests',
    'ZelkScreenTests ZelkNewUserScreenTests ZelkEditsScreenTests ZelkLongWorkScreenTests',
    'ZelkDesktopScreenTests ZelkScenarioScreenTests ZelkWindowManagerScreenTests ZelkFrameScreenTests',
]
GROUPS = [g.split() for g in GROUPS]
# A program's part is the one its folder lies in, but for the on-screen
# programs of the application's folder that drive one editor: theirs is the
# editor's.
DRIVES = {
    'ZelkPicturesScreenTests': ['authoring/layout3d'],
    'SchematicScreenTests': ['authoring/schematic/model', 'authoring/schematic/editor'],
    'ZelkSchematicWorkScreenTests': ['authoring/schematic/model', 'authoring/schematic/editor'],
}

WEIGHT = {'sanitized': 1, 'authoring': 2}
DEFAULT_BUDGET = 16


def fail(message):
    print('sanitize-plan: ' + message, file=sys.stderr)
    sys.exit(2)


# --- the build's targets --------------------------------------------------

def reply_index(build):
    found = sorted(glob.glob(os.path.join(build, '.cmake', 'api', 'v1', 'reply', 'index-*.json')))
    return found[-1] if found else None


def ensure_reply(source, build):
    """Asks for the code model and configures the folder again when it has
    no answer yet (a folder configured before anyone asked)."""
    if reply_index(build):
        return
    if not os.path.exists(os.path.join(build, 'CMakeCache.txt')):
        fail(f'{build} is not a configured build folder')
    query = os.path.join(build, '.cmake', 'api', 'v1', 'query')
    os.makedirs(query, exist_ok=True)
    open(os.path.join(query, 'codemodel-v2'), 'w').close()
    subprocess.run(['cmake', '-S', source, '-B', build], check=True, stdout=subprocess.DEVNULL)
    if not reply_index(build):
        fail(f'cmake gave no code model in {build}')


def rel(path, source, build):
    """A path of the code model as one relative to the tree, or None for
    one outside it (system headers, the build folder)."""
    path = os.path.normpath(path if os.path.isabs(path) else os.path.join(source, path))
    if path == build or path.startswith(build + os.sep):
        return None
    if path == source or not path.startswith(source + os.sep):
        return None
    return os.path.relpath(path, source)


def load_targets(source, build):
    """{name: {'home', 'files', 'includes', 'deps'}} for every target."""
    source = os.path.realpath(source)
    build = os.path.realpath(build)
    reply = os.path.dirname(reply_index(build))
    with open(reply_index(build)) as f:
        index = json.load(f)
    with open(os.path.join(reply, index['reply']['codemodel-v2']['jsonFile'])) as f:
        model = json.load(f)
    config = model['configurations'][0]
    dirs = [d['source'] for d in config['directories']]
    names = {}
    targets = {}
    for entry in config['targets']:
        names[entry['id']] = entry['name']
        with open(os.path.join(reply, entry['jsonFile'])) as f:
            target = json.load(f)
        files = set()
        for src in target.get('sources', []):
            path = src['path']
            full = path if os.path.isabs(path) else os.path.join(source, path)
            if '/unity/' in path and os.path.isfile(full) and rel(full, source, build) is None:
                # A test program's batch: the sources it includes by their
                # path in the tree.
                with open(full) as batch:
                    for line in batch:
                        if line.startswith('#include "'):
                            files.add(os.path.normpath(line.split('"')[1]))
                continue
            r = rel(full, source, build)
            if r:
                files.add(r)
        includes = set()
        for group in target.get('compileGroups', []):
            for inc in group.get('includes', []):
                r = rel(inc['path'], source, build)
                if r:
                    includes.add(r)
        targets[entry['name']] = {
            'home': dirs[entry['directoryIndex']],
            'files': files,
            'includes': includes,
            'deps': [d['id'] for d in target.get('dependencies', [])],
        }
    for target in targets.values():
        target['deps'] = [names[d] for d in target['deps'] if d in names]
    return targets, set(dirs)


def load_programs(build):
    """{program: kind} of the sanitizer-ready folders' test programs."""
    path = os.path.join(build, 'test-programs.txt')
    if not os.path.exists(path):
        fail(f'{path} is missing: configure {build} again')
    programs = {}
    with open(path) as f:
        for line in f:
            name, kind = line.split()
            if kind in WEIGHT:
                programs[name] = kind
    return programs


# --- the change and the turn ------------------------------------------------

def git(source, *args):
    return subprocess.run(['git', '-C', source, *args], capture_output=True, text=True)


# The file that holds the commit the previous landing ended at.
LANDED = os.path.join('.ci', 'landed')


def landing_number(source):
    """The landings: the commits on HEAD's first-parent line that changed
    the base file (0 outside a git checkout)."""
    out = git(source, 'rev-list', '--first-parent', '--count', 'HEAD', '--', LANDED)
    return int(out.stdout) if out.returncode == 0 and out.stdout.strip() else 0


def landed_base(source):
    """(the commit the previous landing ended at, None) when this clone
    holds it below HEAD, else (None, why it is unknown)."""
    path = os.path.join(source, LANDED)
    if not os.path.exists(path):
        return None, f'{LANDED} is missing'
    with open(path) as f:
        rows = [row.strip() for row in f if row.strip() and not row.lstrip().startswith('#')]
    if not rows:
        return None, f'{LANDED} names no commit'
    commit = rows[0]
    if git(source, 'cat-file', '-e', commit + '^{commit}').returncode != 0:
        return None, f'{LANDED} names {commit[:12]}, which this clone lacks'
    if git(source, 'merge-base', '--is-ancestor', commit, 'HEAD').returncode != 0:
        return None, f'{LANDED} names {commit[:12]}, which is not an ancestor of HEAD'
    return commit, None


def changed_files(source, base):
    out = git(source, 'diff', '--name-only', '--no-renames', base, '--')
    if out.returncode != 0:
        fail(f'git diff against {base} failed: {out.stderr.strip()}')
    files = set(out.stdout.split('\n'))
    untracked = git(source, 'ls-files', '--others', '--exclude-standard')
    files |= set(untracked.stdout.split('\n'))
    files.discard('')
    return sorted(files)


# --- what a change touches ---------------------------------------------------

def within(path, folder):
    return folder == '.' or folder == '' or path == folder or path.startswith(folder + '/')


def deepest_dir(path, dirs):
    folder = os.path.dirname(path)
    while folder and folder not in dirs:
        folder = os.path.dirname(folder)
    return folder or '.'


HEADER_SUFFIXES = ('.h', '.hpp', '.inl')
CODE_SUFFIXES = HEADER_SUFFIXES + ('.c', '.cc', '.cpp')


def owners(targets, dirs, path):
    """The targets whose own code the file is: {target: how}."""
    home = deepest_dir(path, dirs)
    found = {}
    for name, target in targets.items():
        if path in target['files']:
            found[name] = 'a source of'
    if home != '.':
        at_home = [name for name, target in targets.items() if target['home'] == home]
        if not at_home:
            # A folder that only gathers others (its build rules, say): the
            # targets below it.
            at_home = [name for name, target in targets.items() if within(target['home'], home)]
        for name in at_home:
            found.setdefault(name, 'in the folder of')
        if path.endswith(HEADER_SUFFIXES):
            for name, target in targets.items():
                if any(within(path, inc) and within(inc, home) for inc in target['includes']):
                    found.setdefault(name, 'a header of')
    return found


def reach(targets, program):
    """{target: the fewest links from the program to it} of everything the
    program links or loads, itself included (0)."""
    seen = {program: 0}
    frontier = [program]
    while frontier:
        following = []
        for name in frontier:
            for dep in targets.get(name, {}).get('deps', []):
                if dep not in seen:
                    seen[dep] = seen[name] + 1
                    following.append(dep)
        frontier = following
    return seen


def part_of(folder):
    """The authoring part a folder of the tree lies in, or None."""
    bits = folder.split('/')
    if bits[0] in ('controls', 'paramui'):
        return bits[0]
    if bits[0] != 'authoring' or len(bits) < 2:
        return None
    if bits[1] in ('setups', 'schematic'):
        return '/'.join(bits[:3]) if len(bits) >= 3 else None
    return '/'.join(bits[:2])


def program_parts(targets, program):
    """The authoring parts a program tests: its folder's, or those of the
    editor it drives."""
    if program in DRIVES:
        return DRIVES[program]
    part = part_of(targets[program]['home']) if program in targets else None
    return [part] if part else []


# The folders that only gather parts: a file of theirs is the code of every
# part below.
ABOVE_PARTS = ('authoring', 'authoring/setups', 'authoring/schematic')
# The tests' own support: the code of every program that links it.
TEST_SUPPORT = 'tests/support'


def parts_of_file(path, known):
    """The authoring parts (among `known`) whose code a changed file is: the
    part it lies in, whatever the file (a test's picture or data, the
    program's exports file), or every part below the folder above parts
    that holds it."""
    folder = os.path.dirname(path)
    if folder in ABOVE_PARTS:
        return {part for part in known if within(part, folder)}
    part = part_of(folder)
    return {part} if part else set()


def group_code_hits(targets, dirs, members, changed, known):
    """The changed files that are a group's code (see the module's notes)."""
    own = {part for p in members for part in program_parts(targets, p)}
    hits = []
    for f in changed:
        if parts_of_file(f, known) & own:
            hits.append(f)
        elif within(f, TEST_SUPPORT):
            # A source compiled into one of its libraries is that library's
            # alone; any other file (a header) is the folder's.
            found = owners(targets, dirs, f)
            support = {t for t, how in found.items() if how == 'a source of'} or set(found)
            if any(support & set(reach(targets, p)) for p in members if p in targets):
                hits.append(f)
    return sorted(hits)


def engine_half(name):
    """The half an engine program belongs to, by its name's hash."""
    return 0 if hashlib.md5(name.encode()).hexdigest()[0] in '02468ace' else 1


# --- the plan ----------------------------------------------------------------

def make_plan(targets, dirs, programs, mode, changed, base_why, turn, budget):
    """(planned {program: why}, parts, left {program: why}, header lines)."""
    planned = {}
    left = {}
    header = []
    authoring = sorted(p for p, k in programs.items() if k == 'authoring')
    engine = sorted(p for p, k in programs.items() if k == 'sanitized')
    if mode == 'engine':
        header.append('plan "engine": every engine and players\' program, no authoring one')
        planned = {p: 'engine plan' for p in engine}
    elif mode == 'all':
        header.append('plan "all": every engine, players\' and authoring program')
        planned = {p: 'all plan' for p in engine + authoring}
    else:
        group = turn % len(GROUPS)
        half = turn % 2
        header.append(f'plan "change": landing number {turn}: authoring group {group} of {len(GROUPS)}, '
                      f'engine half {half}')
        header.append(base_why)
        for p in GROUPS[group]:
            if p in programs:
                planned[p] = f'turn (group {group})'
        for p in engine:
            if engine_half(p) == half:
                planned[p] = f'turn (engine half {half})'
        # The groups whose code changed, whole and outside the budget.
        changed_group = {}
        known = {part for p in programs for part in program_parts(targets, p)}
        for i, members in enumerate(GROUPS):
            if changed is None:
                why = f'group {i}\'s code: the change is unknown'
            else:
                hits = group_code_hits(targets, dirs, members, changed, known)
                if not hits:
                    continue
                more = f' and {len(hits) - 1} more' if len(hits) > 1 else ''
                why = f'group {i}\'s code changed: {hits[0]}{more}'
            for p in members:
                if p in programs:
                    changed_group[p] = why
        # The touched programs, nearest first.
        touched = {}
        by_file = {}
        if changed is None:
            for p in engine + authoring:
                touched[p] = (1, 'the change is unknown')
        else:
            by_file = {f: owners(targets, dirs, f) for f in changed}
            for p in engine + authoring:
                links = reach(targets, p)
                best = None
                for f in changed:
                    d = min((links[t] for t in by_file[f] if t in links), default=None)
                    if d is not None and (best is None or d < best[0]):
                        hit = sorted(t for t in by_file[f] if links.get(t) == d)[0]
                        best = (d, f, hit)
                if best:
                    d, f, hit = best
                    how = f'{by_file[f][hit]} {hit}' + (f', {d} link(s) away' if d else '')
                    touched[p] = (d, f'touched: {f} ({how})')

        def turn_order(p):
            for i in range(len(GROUPS)):
                if p in GROUPS[(group + i) % len(GROUPS)]:
                    return i
            return len(GROUPS)

        order = sorted((p for p in touched if p not in planned and p not in changed_group),
                       key=lambda p: (touched[p][0], programs[p] != 'sanitized', turn_order(p), p))
        used = 0
        for p in touched:
            if p in planned or p in changed_group:
                planned[p] = '; '.join(w for w in (planned.get(p), touched[p][1]) if w)
        for p, why in changed_group.items():
            planned[p] = planned[p] + '; ' + why if p in planned else why
        for p in order:
            w = WEIGHT[programs[p]]
            if used + w <= budget:
                used += w
                planned[p] = touched[p][1]
            else:
                left[p] = touched[p][1]
        header.append(f'budget beyond the turn and the changed groups: {used} of {budget} used '
                      '(engine program 1, authoring 2)')
    # The parts instrumented.
    parts = set()
    if mode == 'all':
        parts = {part_of(t['home']) for t in targets.values()} - {None}
    elif mode == 'change':
        for p in planned:
            if programs[p] == 'authoring':
                parts.update(program_parts(targets, p))
        if changed:
            reached = set()
            for p in planned:
                if programs[p] == 'authoring':
                    reached |= set(reach(targets, p))
            for f in changed:
                part = part_of(os.path.dirname(f))
                if part and f.endswith(CODE_SUFFIXES) and reached & set(by_file[f]):
                    parts.add(part)
    return planned, sorted(parts), left, header


def main():
    parser = argparse.ArgumentParser(description='The sanitizer plan.')
    parser.add_argument('--source', default=os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))
    parser.add_argument('--build', required=True)
    parser.add_argument('--mode', choices=('engine', 'all', 'change'), default='engine')
    parser.add_argument('--base', default=os.environ.get('ZELK_SANITIZE_BASE') or None)
    parser.add_argument('--changed', nargs='*', help='the changed files, instead of asking git')
    parser.add_argument('--turn', type=int, default=None)
    parser.add_argument('--budget', type=int, default=int(os.environ.get('ZELK_SANITIZE_BUDGET', DEFAULT_BUDGET)))
    parser.add_argument('--print', dest='what', choices=('plan', 'programs', 'parts', 'why'), default='plan')
    args = parser.parse_args()
    if args.what == 'why':
        print(__doc__)
        print('\nThe groups the turn takes, one a landing:')
        for i, members in enumerate(GROUPS):
            print(f'group {i}: ' + ' '.join(members))
        return
    source = os.path.realpath(args.source)
    build = os.path.realpath(args.build)
    ensure_reply(source, build)
    targets, dirs = load_targets(source, build)
    programs = load_programs(build)
    # A new authoring program joins a group, or the plan fails: every
    # program must come round.
    grouped = {p for g in GROUPS for p in g}
    missing = sorted(p for p, kind in programs.items() if kind == 'authoring' and p not in grouped)
    if missing:
        fail('authoring programs in no group of scripts/sanitize-plan.py: ' + ' '.join(missing))

    turn = args.turn
    if turn is None and os.environ.get('ZELK_SANITIZE_TURN'):
        turn = int(os.environ['ZELK_SANITIZE_TURN'])
    changed = None
    base_why = ''
    if args.mode == 'change':
        if turn is None:
            turn = landing_number(source)
        if args.changed is not None:
            changed = sorted(set(args.changed))
            base_why = f'change: the {len(changed)} file(s) given'
        elif args.base:
            changed = changed_files(source, args.base)
            base_why = f'change: {len(changed)} file(s) differ from {args.base[:12]} (given)'
        else:
            base, unknown = landed_base(source)
            if base:
                changed = changed_files(source, base)
                base_why = f'change: {len(changed)} file(s) differ from {base[:12]} (the previous landing\'s end)'
            else:
                base_why = f'change: unknown ({unknown}): every program counts as touched, every group as changed'
    planned, parts, left, header = make_plan(targets, dirs, programs, args.mode, changed, base_why,
                                             turn or 0, args.budget)
    ordered = sorted(planned, key=lambda p: (programs[p] != 'sanitized', p))
    if args.what == 'programs':
        print(' '.join(ordered))
    elif args.what == 'parts':
        print(';'.join(parts) if parts else 'none')
    else:
        for line in header:
            print(line)
        print('instrumented authoring parts: ' + (' '.join(parts) if parts else 'none'))
        print(f'under the sanitizers ({len(ordered)}):')
        for p in ordered:
            print(f'  {p}: {planned[p]}')
        if left:
            print(f'touched but left plain by the budget ({len(left)}):')
            for p in sorted(left):
                print(f'  {p}: {left[p]}')


if __name__ == '__main__':
    main()
