#!/usr/bin/env python3
"""The fault-planting tool on a small fixture: a fault the fixture's test
sees is reported caught, one it cannot see survived, one that does not
compile not built; the source comes back byte for byte, also when the tool
is stopped while a fault is planted; --log keeps one row per file on its
folder's page, updated in place or added in the order of the files, and the
folder's row of the log's table summed from the page (--sum sums every
page again).

    test_plant_faults.py [--cxx COMPILER]

The fixture is copied to a fresh folder and built there by a direct
compiler call, so that the test costs a few compiles of two small files."""
import argparse
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import types
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
TOOL = os.path.join(HERE, '..', '..', 'plant-faults.py')
CXX = 'c++'
HEAD = '| file | planted | caught | what became of the survivors |'
RULE = '|---|---:|---:|---|'
FOLDER_HEAD = '| folder | files | planted | caught | open | page |'
FOLDER_RULE = '|---|---:|---:|---:|---:|---|'
# The fixture lies in a folder of sources as the tree's files do, so that its
# row belongs to the folder `lib/parts` and its page.
SOURCE = 'lib/parts/src/fixture.cpp'
PAGE_TITLE = ['# Planted faults in `lib/parts`', '', 'One row per file; how to read a row: [log.md](../log.md).']


class PlantFaults(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix='plant-faults-')
        sources = os.path.join(self.dir, os.path.dirname(SOURCE))
        os.makedirs(sources)
        for name in ('fixture.cpp', 'fixture.h', 'fixture_test.cpp'):
            shutil.copy(os.path.join(HERE, name), sources)
        self.source = os.path.join(self.dir, SOURCE)
        self.log = os.path.join(self.dir, 'log.md')
        self.page = os.path.join(self.dir, 'log', 'lib-parts.md')
        with open(self.source, 'rb') as f:
            self.original = f.read()

    def tearDown(self):
        shutil.rmtree(self.dir, ignore_errors=True)

    def command(self, *args):
        sources = os.path.dirname(SOURCE)
        return [sys.executable, TOOL, SOURCE, '-t', './fixture_test', '--timeout', '30', '--build-cmd',
                '%s -O0 -o fixture_test %s/fixture.cpp %s/fixture_test.cpp' % (CXX, sources, sources)] + list(args)

    def plant(self, *args):
        done = subprocess.run(self.command(*args), cwd=self.dir, capture_output=True, text=True, timeout=120)
        self.assertSourceIsBack()
        return done

    def assertSourceIsBack(self):
        with open(self.source, 'rb') as f:
            self.assertEqual(f.read(), self.original)
        self.assertFalse(os.path.exists(self.source + '.plant-backup'))

    def test_a_fault_the_test_sees_is_caught_and_one_it_cannot_see_survives(self):
        done = self.plant('-f', 'Larger', '-f', 'Unchecked', '--kinds', 'comparison,constant', '--all',
                          '--log', self.log)
        self.assertEqual(done.returncode, 1, done.stdout + done.stderr)
        # Larger's comparison is seen by the test; Unchecked's 3 is not. The
        # comment's and the string's comparison and 7 are no candidates.
        self.assertIn('caught    lib/parts/src/fixture.cpp:6:37: comparison: '
                      '`int Larger(int a, int b) { return a > b ? a : b; }` -> '
                      '`int Larger(int a, int b) { return a <= b ? a : b; }`', done.stdout)
        self.assertIn('2 planted and built, 1 caught, 1 survived, 0 not built', done.stdout)
        self.assertIn("SURVIVED lib/parts/src/fixture.cpp:11:16: constant: `return a * 3 + (*text - 'a');` -> "
                      "`return a * 4 + (*text - 'a');`", done.stdout)
        # A log that does not exist yet starts as the folders' table, and the
        # folder's page as the files' table, each with its row.
        self.assertEqual(self.lines(self.log),
                         ['# Planted faults', '', FOLDER_HEAD, FOLDER_RULE,
                          '| `lib/parts` | 1 | 2 | 1 | 1 | [lib-parts.md](log/lib-parts.md) |'])
        self.assertEqual(self.lines(self.page),
                         PAGE_TITLE + ['', HEAD, RULE,
                                       '| `%s` | 2 | 1 | **open**: line 11, constant: `3` -> `4` |' % SOURCE])

    def lines(self, path):
        with open(path) as f:
            return f.read().split('\n')[:-1]

    def write_log(self, folder_rows, page_rows=None):
        """The log: its use, the folders' table and more after it; and, given
        rows, the page of `lib/parts`."""
        with open(self.log, 'w') as f:
            f.write('\n'.join(['# Planted faults', '', 'How to read it.', '', FOLDER_HEAD, FOLDER_RULE] +
                              folder_rows + ['', '## After the table', '', '| not | the | table |']) + '\n')
        if page_rows is not None:
            os.makedirs(os.path.dirname(self.page))
            with open(self.page, 'w') as f:
                f.write('\n'.join(PAGE_TITLE + ['', HEAD, RULE] + page_rows) + '\n')

    FIRST_FOLDER = '| `a/first` | 1 | 3 | 3 | 0 | [a-first.md](log/a-first.md) |'
    LAST_FOLDER = '| `z/last` | 2 | 4 | 2 | 1 | [z-last.md](log/z-last.md) |'
    FIRST_FILE = '| `lib/parts/include/a.h` | 3 | 3 | — |'
    LAST_FILE = '| `lib/parts/src/z.cpp` | 4 | 2 | unseen: *tie*; **open**: line 3, removed: `f();` removed |'

    def test_a_run_updates_the_files_row_on_its_page_and_its_folders_totals_in_place(self):
        self.write_log([self.FIRST_FOLDER, '| `lib/parts` | 3 | 12 | 9 | 1 | [lib-parts.md](log/lib-parts.md) |',
                        self.LAST_FOLDER],
                       [self.FIRST_FILE, '| `%s` | 5 | 4 | tested by `Fixture.Larger` |' % SOURCE, self.LAST_FILE])
        log, page = self.lines(self.log), self.lines(self.page)
        self.plant('-f', 'Larger', '-f', 'Unchecked', '--kinds', 'comparison,constant', '--all', '--log', self.log)
        # The file's row gains the run's faults and its survivor; the others stay.
        row = page.index('| `%s` | 5 | 4 | tested by `Fixture.Larger` |' % SOURCE)
        page[row] = ('| `%s` | 7 | 5 | tested by `Fixture.Larger`; **open**: line 11, constant: `3` -> `4` |'
                     % SOURCE)
        self.assertEqual(self.lines(self.page), page)
        # The folder's row is the page's sums: 3 + 7 + 4 planted, 3 + 5 + 2
        # caught, two entries open; the log keeps every other line.
        row = log.index('| `lib/parts` | 3 | 12 | 9 | 1 | [lib-parts.md](log/lib-parts.md) |')
        log[row] = '| `lib/parts` | 3 | 14 | 10 | 2 | [lib-parts.md](log/lib-parts.md) |'
        self.assertEqual(self.lines(self.log), log)

    def test_a_files_first_run_adds_its_row_in_the_order_of_the_files(self):
        self.write_log(['| `lib/parts` | 2 | 7 | 5 | 1 | [lib-parts.md](log/lib-parts.md) |'],
                       [self.FIRST_FILE, self.LAST_FILE])
        log = self.lines(self.log)
        self.plant('-f', 'Larger', '--kinds', 'comparison', '--all', '--log', self.log)
        self.assertEqual(self.lines(self.page), PAGE_TITLE + ['', HEAD, RULE, self.FIRST_FILE,
                                                              '| `%s` | 1 | 1 | — |' % SOURCE, self.LAST_FILE])
        log[log.index('| `lib/parts` | 2 | 7 | 5 | 1 | [lib-parts.md](log/lib-parts.md) |')] = \
            '| `lib/parts` | 3 | 8 | 6 | 1 | [lib-parts.md](log/lib-parts.md) |'
        self.assertEqual(self.lines(self.log), log)

    def test_a_first_run_in_a_new_folder_makes_its_page_and_its_row_in_the_order_of_the_folders(self):
        self.write_log([self.FIRST_FOLDER, self.LAST_FOLDER])
        log = self.lines(self.log)
        self.plant('-f', 'Larger', '--kinds', 'comparison', '--all', '--log', self.log)
        self.assertEqual(self.lines(self.page), PAGE_TITLE + ['', HEAD, RULE, '| `%s` | 1 | 1 | — |' % SOURCE])
        at = log.index(self.LAST_FOLDER)
        self.assertEqual(self.lines(self.log),
                         log[:at] + ['| `lib/parts` | 1 | 1 | 1 | 0 | [lib-parts.md](log/lib-parts.md) |'] + log[at:])

    def test_a_survivor_planted_again_and_caught_names_its_program_without_counting_again(self):
        self.write_log(['| `lib/parts` | 1 | 2 | 1 | 2 | [lib-parts.md](log/lib-parts.md) |'],
                       ['| `%s` | 2 | 1 | **open**: line 6, comparison: `>` -> `<=`; '
                        '**open**: line 11, constant: `3` -> `4` |' % SOURCE])
        self.plant('-f', 'Larger', '--kinds', 'comparison', '--all', '--at', '6:37', '--log', self.log)
        self.assertIn('| `%s` | 2 | 1 | line 6 caught again by `./fixture_test`; '
                      '**open**: line 11, constant: `3` -> `4` |' % SOURCE, self.lines(self.page))
        self.assertIn('| `lib/parts` | 1 | 2 | 1 | 1 | [lib-parts.md](log/lib-parts.md) |', self.lines(self.log))

    def test_a_page_edited_by_hand_is_summed_again_into_its_folders_row(self):
        self.write_log([self.FIRST_FOLDER, '| `lib/parts` | 2 | 7 | 5 | 1 | [lib-parts.md](log/lib-parts.md) |'],
                       [self.FIRST_FILE, self.LAST_FILE.replace('**open**: line 3, removed: `f();` removed',
                                                                'unseen: the step is done again below')])
        log = self.lines(self.log)
        done = subprocess.run([sys.executable, TOOL, '--sum', 'log.md'], cwd=self.dir, capture_output=True,
                              text=True, timeout=60)
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        # The page of a/first is missing: its row is left as it is.
        log[log.index('| `lib/parts` | 2 | 7 | 5 | 1 | [lib-parts.md](log/lib-parts.md) |')] = \
            '| `lib/parts` | 2 | 7 | 5 | 0 | [lib-parts.md](log/lib-parts.md) |'
        self.assertEqual(self.lines(self.log), log)

    def test_a_files_folder_is_the_one_holding_its_sources(self):
        # The tool's file name is no module name: it is read as one by hand.
        tool = types.ModuleType('plant_faults')
        tool.__file__ = TOOL
        with open(TOOL, encoding='utf-8') as source:
            exec(compile(source.read(), TOOL, 'exec'), tool.__dict__)
        for name, folder in (('authoring/schematic/editor/src/view/UIKSchematicView.cpp', 'authoring/schematic/editor'),
                             ('platform/win/src/commdlg/FileDialog.cpp', 'platform/win'),
                             ('engine/include/QzContext.h', 'engine'),
                             ('controls/src/ZelkBars.cpp', 'controls'),
                             ('renderengine/objects/WyMoveable.h', 'renderengine/objects'),
                             ('players/sample/SampleScene.cpp', 'players/sample'),
                             ('fixture.cpp', '.')):
            self.assertEqual(tool.folder_of(name), folder, name)
        self.assertEqual(tool.page_of('docs/planted-faults.md', 'engine/core'),
                         os.path.join('docs', 'planted-faults', 'engine-core.md'))

    def test_a_fault_that_does_not_compile_is_not_built(self):
        done = self.plant('-f', 'CallsLabelled', '--kinds', 'swapped', '--all')
        self.assertIn('[1/1] not built lib/parts/src/fixture.cpp:16:', done.stdout)
        self.assertIn('0 planted and built, 0 caught, 0 survived, 1 not built', done.stdout)

    def test_the_same_seed_draws_the_same_faults(self):
        def listed(seed):
            done = subprocess.run(self.command('--list', '-n', '4', '--seed', str(seed)), cwd=self.dir,
                                  capture_output=True, text=True, check=True)
            return done.stdout
        self.assertEqual(listed(5), listed(5))
        self.assertIn('4 chosen with seed 5', listed(5))
        drawn = listed(5) + listed(6) + listed(7)
        # Neither the comment's line nor the string's.
        self.assertNotIn('fixture.cpp:9:', drawn)
        self.assertNotIn('fixture.cpp:10:', drawn)
        self.assertIn(SOURCE + ':', drawn)

    def test_stopped_while_a_fault_is_planted_the_source_comes_back(self):
        env = dict(os.environ, PLANT_FIXTURE_HANG='1')
        tool = subprocess.Popen(self.command('-f', 'Larger', '--kinds', 'comparison', '--all'), cwd=self.dir,
                                env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        hanging = os.path.join(self.dir, 'hanging')
        deadline = time.monotonic() + 60
        while not os.path.exists(hanging) and time.monotonic() < deadline and tool.poll() is None:
            time.sleep(0.05)
        self.assertTrue(os.path.exists(hanging), 'the fault was never run')
        with open(self.source, 'rb') as f:
            self.assertNotEqual(f.read(), self.original)  # the fault is in place
        tool.send_signal(signal.SIGINT)
        out, err = tool.communicate(timeout=30)
        self.assertEqual(tool.returncode, 130, out + err)
        self.assertIn('the file is restored', err)
        self.assertSourceIsBack()


if __name__ == '__main__':
    parser = argparse.ArgumentParser()
    parser.add_argument('--cxx', default='c++')
    known, rest = parser.parse_known_args()
    CXX = known.cxx
    unittest.main(argv=[sys.argv[0]] + rest)
