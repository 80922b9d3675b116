#!/usr/bin/env python3
"""The sanitizer plan (scripts/sanitize-plan.py) on the targets of a
configured build folder, with the changed files given: a change to one
group's library plans that group's programs and instruments its part; a
change to the engine plans the engine's programs within the budget; an
unchanged tree plans the turn alone, and the turns reach every authoring
program. On small git histories: the last landing is the merge before the
current change, and the landing number counts runs of merges.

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


class Landings(unittest.TestCase):
    """A history: two commits, a landing of two branches (two merges), two
    more commits."""

    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.root = self.dir.name
        self.git('init', '-q', '-b', 'main')
        self.commit('a.txt', 'first')
        self.commit('a.txt', 'second')
        for branch in ('one', 'two'):
            self.git('checkout', '-q', '-b', branch)
            self.commit(branch + '.txt', branch)
            self.git('checkout', '-q', 'main')
            self.git('merge', '-q', '--no-ff', '-m', 'Merge ' + branch, branch)
        self.landed = self.git('rev-parse', 'HEAD')

    def tearDown(self):
        self.dir.cleanup()

    def git(self, *args):
        env = dict(os.environ, GIT_AUTHOR_NAME='t', GIT_AUTHOR_EMAIL='t@t', GIT_COMMITTER_NAME='t',
                   GIT_COMMITTER_EMAIL='t@t')
        return subprocess.run(['git', '-C', self.root, *args], check=True, capture_output=True, text=True,
                              env=env).stdout.strip()

    def commit(self, name, text):
        with open(os.path.join(self.root, name), 'w') as f:
            f.write(text)
        self.git('add', name)
        self.git('commit', '-q', '-m', text)

    def test_commits_after_a_landing_are_the_change(self):
        self.commit('b.txt', 'third')
        self.commit('c.txt', 'fourth')
        line = plan.first_parent_line(self.root)
        self.assertEqual(plan.last_landing(line), self.landed)
        self.assertEqual(plan.landing_number(line), 1)
        self.assertEqual(plan.changed_files(self.root, self.landed), ['b.txt', 'c.txt'])

    def test_a_landing_being_checked_is_the_change_back_to_the_one_before(self):
        self.commit('b.txt', 'third')
        before = self.landed
        for branch in ('three', 'four'):
            self.git('checkout', '-q', '-b', branch)
            self.commit(branch + '.txt', branch)
            self.git('checkout', '-q', 'main')
            self.git('merge', '-q', '--no-ff', '-m', 'Merge ' + branch, branch)
        line = plan.first_parent_line(self.root)
        self.assertEqual(plan.last_landing(line), before)
        self.assertEqual(plan.landing_number(line), 2)
        self.assertEqual(plan.changed_files(self.root, before), ['b.txt', 'four.txt', 'three.txt'])

    def test_a_history_without_a_landing_has_no_base(self):
        root = tempfile.mkdtemp(dir=self.root)
        subprocess.run(['git', 'init', '-q', root], check=True)
        subprocess.run(['git', '-C', root, '-c', 'user.name=t', '-c', 'user.email=t@t', 'commit', '-q',
                        '--allow-empty', '-m', 'only'], check=True)
        line = plan.first_parent_line(root)
        self.assertIsNone(plan.last_landing(line))
        self.assertEqual(plan.landing_number(line), 0)


if __name__ == '__main__':
    if '--build' in sys.argv:
        i = sys.argv.index('--build')
        BUILD = os.path.realpath(sys.argv[i + 1])
        del sys.argv[i:i + 2]
    else:
        BUILD = os.path.join(SOURCE, 'build')
    unittest.main()
