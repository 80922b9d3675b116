#!/usr/bin/env python3
"""The sanitizer plan (scripts/sanitize-plan.py) on the targets of a
configured build folder, with the changed files given: a change to one
group's part plans that group whatever the budget and instruments its part;
a change to the engine plans the engine's programs within the budget, also
in a landing that changes groups too; an unchanged tree plans the turn
alone, and the turns reach every authoring program. On small git histories:
the base is the commit .ci/landed holds (scripts/begin-landing.sh writes
it), so that commits after a landing's merges count too; the landings are
counted by that file's commits; a missing or unknown base counts every
program as touched.

    test_sanitize_plan.py --build FOLDER"""
import os
import subprocess
import sys
import tempfile
import types
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.normpath(os.path.join(HERE, '..', '..', '..'))
TOOL = os.path.join(SOURCE, 'scripts', 'sanitize-plan.py')
BUILD = None

# The plan's file name is no module name: it is read as one by hand, and
# known by its name while it runs (its classes look their module up).
plan = types.ModuleType('sanitize_plan')
plan.__file__ = TOOL
sys.modules['sanitize_plan'] = plan
with open(TOOL, encoding='utf-8') as _source:
    exec(compile(_source.read(), TOOL, 'exec'), plan.__dict__)


def run(*args):
    result = subprocess.run([sys.executable, TOOL, '--source', SOURCE, '--build', BUILD, '--mode', 'change',
                             *args], capture_output=True, text=True)
    if result.returncode != 0:
        raise AssertionError(result.stderr)
    return result.stdout


def programs(*args):
    return run(*args, '--print', 'programs').split()


def parts(*args):
    return run(*args, '--print', 'parts').strip().split(';')


def kinds():
    found = {}
    with open(os.path.join(BUILD, 'test-programs.txt')) as f:
        for line in f:
            name, kind = line.split()
            found[name] = kind
    return found


def half(kind, turn):
    return {p for p, k in kind.items() if k == 'sanitized' and plan.engine_half(p) == turn % 2}


class PlanOfTheTree(unittest.TestCase):
    def test_an_unchanged_tree_plans_the_turn_and_the_turns_reach_every_program(self):
        kind = kinds()
        authoring = {p for p, k in kind.items() if k == 'authoring'}
        reached = set()
        for turn in range(len(plan.GROUPS)):
            with self.subTest(turn=turn):
                planned = set(programs('--changed', '--turn', str(turn)))
                self.assertEqual(planned & authoring, set(plan.GROUPS[turn]) & authoring)
                self.assertEqual(planned - authoring, half(kind, turn))
                reached |= planned & authoring
        self.assertEqual(reached, authoring)
        # The turns after a landing take the other half of the engine's.
        self.assertEqual(half(kind, 0) | half(kind, 1), {p for p, k in kind.items() if k == 'sanitized'})

    def test_a_turn_instruments_every_part_its_programs_test(self):
        # (turn, parts it instruments): parts named one a line once kept a
        # line's end and were not instrumented at all.
        table = [
            (1, ['authoring/setups/attributes', 'authoring/setups/base', 'authoring/setups/camera',
                 'authoring/setups/colourbox', 'authoring/setups/curve', 'authoring/setups/dataarray']),
            (2, ['authoring/setups/frame', 'authoring/setups/grid', 'authoring/setups/group',
                 'authoring/setups/light', 'authoring/setups/material', 'authoring/setups/mesh']),
            (3, ['authoring/setups/object3d', 'authoring/setups/sound', 'authoring/setups/sprite2d',
                 'authoring/setups/sprite3d', 'authoring/setups/texture', 'authoring/setups/timemanager']),
            (5, ['authoring/layout3d']),
            (9, ['authoring/schematic/editor', 'authoring/schematic/model']),
            (11, ['authoring/app']),
        ]
        for turn, expected in table:
            with self.subTest(turn=turn):
                self.assertEqual(parts('--changed', '--turn', str(turn)), expected)

    def test_a_change_to_one_groups_library_plans_that_group(self):
        changed = 'authoring/setups/camera/src/CameraSetup.cpp'
        out = run('--changed', changed, '--turn', '0')
        planned = programs('--changed', changed, '--turn', '0')
        self.assertIn('camerasetup_tests', planned)
        self.assertIn('authoring/setups/camera', parts('--changed', changed, '--turn', '0'))
        self.assertIn(f'camerasetup_tests: touched: {changed}', out)
        # The schematic editor's own programs do not link the camera's setup.
        self.assertNotIn('schematic_editor_view_tests', run('--changed', changed, '--turn', '0', '--budget', '1000'))
        self.assertNotIn('authoring/setups/sound', parts('--changed', changed, '--turn', '0'))

    def test_a_change_to_the_engine_plans_the_engines_programs_within_the_budget(self):
        kind = kinds()
        targets, _ = plan.load_targets(SOURCE, BUILD)
        # Those that link the engine (the sound layer's and the render
        # engine's own programs do not).
        engine = {p for p, k in kind.items() if k == 'sanitized' and 'Qz2' in plan.reach(targets, p)}
        self.assertGreater(len(engine), 40)
        changed = 'engine/core/QzFile.cpp'
        everything = set(programs('--changed', changed, '--turn', '0', '--budget', '1000'))
        self.assertEqual(everything & engine, engine)
        planned = set(programs('--changed', changed, '--turn', '0'))
        beyond = planned - half(kind, 0) - set(plan.GROUPS[0])
        self.assertLessEqual(sum(plan.WEIGHT[kind[p]] for p in beyond), plan.DEFAULT_BUDGET)
        # The engine's own programs come first: the budget goes to them.
        self.assertEqual(len(beyond & engine), min(plan.DEFAULT_BUDGET, len(engine - half(kind, 0))))
        self.assertIn('left plain by the budget', run('--changed', changed, '--turn', '0'))

    def test_a_change_outside_every_programs_folders_plans_the_turn(self):
        self.assertEqual(programs('--changed', 'README.md', 'docs/features.md', '--turn', '4'),
                         programs('--changed', '--turn', '4'))


    def test_a_change_to_one_groups_part_plans_that_group_whatever_the_budget(self):
        # (a changed file, the groups its part belongs to); the turn, group
        # 4, is none of them, and the budget is spent before any is reached.
        table = [
            ('authoring/setups/camera/src/CameraSetup.cpp', [1]),
            ('controls/include/controls/Controls.h', [0]),
            ('authoring/layout3d/CMakeLists.txt', [5]),
            ('authoring/schematic/model/src/Model.cpp', [6, 9]),
            ('authoring/schematic/editor/tests/EditorTest.cpp', [6, 7, 8, 9]),
            ('authoring/app/src/App.cpp', [10, 11, 12]),
            # A group's reference pictures and test data are its code, and
            # so is the list of names the program exports.
            ('authoring/setups/camera/tests/pictures/camera-page.png', [1]),
            ('authoring/layout3d/tests/pictures/layout-toolbar.png', [5]),
            ('authoring/setups/mesh/tests/data/cube.obj', [2]),
            ('authoring/app/ZELK.exports', [10, 11, 12]),
        ]
        kind = kinds()
        authoring = {p for p, k in kind.items() if k == 'authoring'}
        for changed, groups in table:
            for budget in ('0', '16'):
                with self.subTest(changed=changed, budget=budget):
                    args = ('--changed', changed, '--turn', '4', '--budget', budget)
                    planned = set(programs(*args))
                    for group in groups:
                        self.assertLessEqual(set(plan.GROUPS[group]) & authoring, planned, f'group {group}')
                    self.assertIn(plan.part_of(os.path.dirname(changed)), parts(*args))
                    if budget == '0':
                        # The other authoring programs come by the turn alone.
                        expected = set(plan.GROUPS[4]).union(*(plan.GROUPS[g] for g in groups)) & authoring
                        self.assertEqual(planned & authoring, expected)

    def test_a_change_above_the_parts_or_to_the_tests_support_plans_every_group_below_or_linking_it(self):
        # (a changed file, the groups whose code it is); the turn, group 4,
        # is left out of the comparison, and the budget is spent before any
        # group is reached.
        every = list(range(len(plan.GROUPS)))
        table = [
            ('authoring/CMakeLists.txt', every),
            ('authoring/setups/CMakeLists.txt', [1, 2, 3]),
            ('authoring/schematic/CMakeLists.txt', [6, 7, 8, 9]),
            # Every test program links the tests' support library.
            ('tests/support/src/TestSupport.cpp', every),
            ('tests/support/include/zelktest/TestSupport.h', every),
        ]
        kind = kinds()
        authoring = {p for p, k in kind.items() if k == 'authoring'}
        for changed, groups in table:
            with self.subTest(changed=changed):
                planned = set(programs('--changed', changed, '--turn', '4', '--budget', '0')) & authoring
                expected = set().union(*(plan.GROUPS[g] for g in groups)) & authoring
                self.assertEqual(planned - set(plan.GROUPS[4]), expected - set(plan.GROUPS[4]))
        # The screen session's library is linked by the on-screen programs
        # alone: their groups, and none other beyond the turn.
        targets, _ = plan.load_targets(SOURCE, BUILD)
        linking = {p for p in authoring if 'ZelkScreenSession' in plan.reach(targets, p)}
        self.assertTrue(linking)
        planned = set(programs('--changed', 'tests/support/src/ScreenSession.cpp', '--turn', '4', '--budget', '0'))
        groups = {g for g, members in enumerate(plan.GROUPS) if linking & set(members)}
        expected = set().union(*(plan.GROUPS[g] for g in groups | {4})) & authoring
        self.assertEqual(planned & authoring, expected)

    def test_an_engine_change_in_a_large_landing_stays_within_the_budget(self):
        kind = kinds()
        changed = ['engine/core/QzFile.cpp', 'authoring/setups/camera/src/CameraSetup.cpp',
                   'authoring/layout3d/src/Layout3D.cpp']
        args = ('--changed', *changed, '--turn', '4')
        planned = set(programs(*args))
        groups = set(plan.GROUPS[1]) | set(plan.GROUPS[5])
        self.assertLessEqual(groups & set(kind), planned)
        beyond = planned - half(kind, 4) - set(plan.GROUPS[4]) - groups
        self.assertTrue(beyond)
        self.assertLessEqual(sum(plan.WEIGHT[kind[p]] for p in beyond), plan.DEFAULT_BUDGET)
        out = run(*args)
        left = out[out.index('left plain by the budget'):]
        self.assertIn('ZelkScreenTests', left)
        for p in groups:
            self.assertNotIn(f'  {p}:', left)

    def test_an_unknown_change_counts_every_program_and_changes_every_group(self):
        kind = kinds()
        targets, dirs = plan.load_targets(SOURCE, BUILD)
        planned, instrumented, left, _ = plan.make_plan(targets, dirs, kind, 'change', None, '', 3, 16)
        sanitized = {p for p, k in kind.items() if k in plan.WEIGHT}
        authoring = {p for p, k in kind.items() if k == 'authoring'}
        self.assertLessEqual(authoring, set(planned))
        self.assertEqual(set(planned) | set(left), sanitized)
        self.assertIn('authoring/app', instrumented)
        self.assertIn('authoring/setups/timemanager', instrumented)


class Landings(unittest.TestCase):
    """A history: two commits, the landing begun after them, a landing of
    two branches (two merges), then a commit after the merges."""

    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.root = self.dir.name
        self.git('init', '-q', '-b', 'main')
        os.makedirs(os.path.join(self.root, 'scripts'))
        with open(os.path.join(SOURCE, 'scripts', 'begin-landing.sh')) as f:
            self.write('scripts/begin-landing.sh', f.read())
        os.chmod(os.path.join(self.root, 'scripts', 'begin-landing.sh'), 0o755)
        self.git('add', 'scripts')
        self.commit('a.txt', 'first')
        self.commit('a.txt', 'second')
        self.ended = self.git('rev-parse', 'HEAD')
        self.begin()
        self.land('one', 'two')
        self.commit('b.txt', 'after the merges')

    def tearDown(self):
        self.dir.cleanup()

    def git(self, *args, cwd=None):
        env = dict(os.environ, GIT_AUTHOR_NAME='t', GIT_AUTHOR_EMAIL='t@t', GIT_COMMITTER_NAME='t',
                   GIT_COMMITTER_EMAIL='t@t')
        return subprocess.run(['git', '-C', cwd or self.root, *args], check=True, capture_output=True,
                              text=True, env=env).stdout.strip()

    def write(self, name, text):
        path = os.path.join(self.root, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, 'w') as f:
            f.write(text)

    def commit(self, name, text):
        self.write(name, text)
        self.git('add', name)
        self.git('commit', '-q', '-m', text)

    def begin(self):
        env = dict(os.environ, GIT_AUTHOR_NAME='t', GIT_AUTHOR_EMAIL='t@t', GIT_COMMITTER_NAME='t',
                   GIT_COMMITTER_EMAIL='t@t')
        subprocess.run([os.path.join(self.root, 'scripts', 'begin-landing.sh')], check=True,
                       capture_output=True, env=env)

    def land(self, *branches):
        for branch in branches:
            self.git('checkout', '-q', '-b', branch)
            self.commit(branch + '.txt', branch)
            self.git('checkout', '-q', 'main')
            self.git('merge', '-q', '--no-ff', '-m', 'Merge ' + branch, branch)

    def test_the_base_is_where_the_previous_landing_ended_and_commits_after_the_merges_count(self):
        self.assertEqual(plan.landed_base(self.root), (self.ended, None))
        self.assertEqual(plan.changed_files(self.root, self.ended),
                         ['.ci/landed', 'b.txt', 'one.txt', 'two.txt'])
        self.assertEqual(plan.landing_number(self.root), 1)

    def test_each_landing_begun_counts_once(self):
        self.begin()
        self.assertEqual(plan.landing_number(self.root), 2)
        self.begin()
        self.assertEqual(plan.landing_number(self.root), 2)
        self.land('three')
        self.assertEqual(plan.landing_number(self.root), 2)
        self.assertEqual(plan.changed_files(self.root, plan.landed_base(self.root)[0]),
                         ['.ci/landed', 'three.txt'])

    def test_a_missing_or_unknown_base_is_no_base(self):
        shallow = os.path.join(self.root, 'shallow')
        subprocess.run(['git', 'clone', '-q', '--depth', '1', 'file://' + self.root, shallow], check=True,
                       capture_output=True)
        self.assertIsNone(plan.landed_base(shallow)[0])
        self.assertIn('lacks', plan.landed_base(shallow)[1])
        self.git('checkout', '-q', '-b', 'side', self.ended)
        self.commit('c.txt', 'aside')
        aside = self.git('rev-parse', 'HEAD')
        self.git('checkout', '-q', 'main')
        self.write('.ci/landed', aside + '\n')
        self.assertIn('not an ancestor', plan.landed_base(self.root)[1])
        self.write('.ci/landed', '# no commit\n')
        self.assertIsNone(plan.landed_base(self.root)[0])
        os.remove(os.path.join(self.root, '.ci', 'landed'))
        self.assertIn('missing', plan.landed_base(self.root)[1])

    def test_the_plan_of_a_tree_without_a_base_counts_every_program(self):
        # The tool on this history, with the build's targets: what this
        # clone cannot see may have changed everywhere.
        os.remove(os.path.join(self.root, '.ci', 'landed'))
        kind = kinds()
        result = subprocess.run([sys.executable, TOOL, '--source', self.root, '--build', BUILD, '--mode',
                                 'change', '--turn', '2'], capture_output=True, text=True, check=True)
        self.assertIn('every program counts as touched', result.stdout)
        listed = result.stdout[:result.stdout.find('left plain by the budget')]
        for p, k in kind.items():
            if k == 'authoring':
                self.assertIn(f'  {p}: ', listed)

    def test_a_change_since_the_base_plans_the_groups_it_changes(self):
        self.commit('authoring/setups/camera/src/CameraSetup.cpp', 'a setup')
        result = subprocess.run([sys.executable, TOOL, '--source', self.root, '--build', BUILD, '--mode',
                                 'change', '--turn', '4', '--budget', '0', '--print', 'programs'],
                                capture_output=True, text=True, check=True)
        planned = set(result.stdout.split())
        self.assertLessEqual(set(plan.GROUPS[1]) & set(kinds()), planned)
        self.assertNotIn('framesetup_tests', planned)


if __name__ == '__main__':
    if '--build' in sys.argv:
        i = sys.argv.index('--build')
        BUILD = os.path.realpath(sys.argv[i + 1])
        del sys.argv[i:i + 2]
    else:
        BUILD = os.path.join(SOURCE, 'build')
    unittest.main()
