#!/usr/bin/env python3
"""The fault-planting tool on a small fixture: a fault the fixture's test
sees is reported caught, one it cannot see survived, one that does not
compile not built; the source comes back byte for byte, also when the tool
is stopped while a fault is planted; --log keeps one row per file of the
log's table, updated in place or added in the order of the files.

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
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
TOOL = os.path.join(HERE, '..', '..', 'plant-faults.py')
CXX = 'c++'
HEAD = '| file | planted | caught | what became of the survivors |'
RULE = '|---|---:|---:|---|'


class PlantFaults(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix='plant-faults-')
        for name in ('fixture.cpp', 'fixture.h', 'fixture_test.cpp'):
            shutil.copy(os.path.join(HERE, name), self.dir)
        self.source = os.path.join(self.dir, 'fixture.cpp')
        with open(self.source, 'rb') as f:
            self.original = f.read()

    def tearDown(self):
        shutil.rmtree(self.dir, ignore_errors=True)

    def command(self, *args):
        return [sys.executable, TOOL, 'fixture.cpp', '-t', './fixture_test', '--timeout', '30',
                '--build-cmd', CXX + ' -O0 -o fixture_test fixture.cpp fixture_test.cpp'] + list(args)

    def plant(self, *args):
        done = subprocess.run(self.command(*args), cwd=self.dir, capture_output=True, text=True, timeout=120)
        self.assertSourceIsBack()
        return done

    def assertSourceIsBack(self):
        with open(self.source, 'rb') as f:
            self.assertEqual(f.read(), self.original)
        self.assertFalse(os.path.exists(self.source + '.plant-backup'))

    def test_a_fault_the_test_sees_is_caught_and_one_it_cannot_see_survives(self):
        log = os.path.join(self.dir, 'log.md')
        done = self.plant('-f', 'Larger', '-f', 'Unchecked', '--kinds', 'comparison,constant', '--all', '--log', log)
        self.assertEqual(done.returncode, 1, done.stdout + done.stderr)
        # Larger's comparison is seen by the test; Unchecked's 3 is not. The
        # comment's and the string's comparison and 7 are no candidates.
        self.assertIn('caught    fixture.cpp:6:37: comparison: `int Larger(int a, int b) { return a > b ? a : b; }` -> '
                      '`int Larger(int a, int b) { return a <= b ? a : b; }`',
                      done.stdout)
        self.assertIn('2 planted and built, 1 caught, 1 survived, 0 not built', done.stdout)
        self.assertIn("SURVIVED fixture.cpp:11:16: constant: `return a * 3 + (*text - 'a');` -> "
                      "`return a * 4 + (*text - 'a');`", done.stdout)
        # A log that does not exist yet starts as the table, with the file's row.
        self.assertEqual(self.log_lines(log),
                         ['# Planted faults', '', HEAD, RULE,
                          '| `fixture.cpp` | 2 | 1 | **open**: line 11, constant: `3` -> `4` |'])

    def log_lines(self, log):
        with open(log) as f:
            return f.read().split('\n')[:-1]

    def write_log(self, log, rows):
        with open(log, 'w') as f:
            f.write('\n'.join(['# Planted faults', '', 'How to read it.', '', HEAD, RULE] + rows +
                              ['', '## After the table', '', '| not | the | table |']) + '\n')

    def test_a_run_updates_the_files_row_in_place_and_keeps_what_became_of_earlier_survivors(self):
        log = os.path.join(self.dir, 'log.md')
        first, last = '| `a/first.cpp` | 3 | 3 | — |', '| `z/last.cpp` | 4 | 2 | tested by `Z.Y`; unseen: *tie* |'
        self.write_log(log, [first, '| `fixture.cpp` | 5 | 4 | tested by `Fixture.Larger` |', last])
        before = self.log_lines(log)
        self.plant('-f', 'Larger', '-f', 'Unchecked', '--kinds', 'comparison,constant', '--all', '--log', log)
        after = self.log_lines(log)
        row = before.index('| `fixture.cpp` | 5 | 4 | tested by `Fixture.Larger` |')
        self.assertEqual(after[row],
                         '| `fixture.cpp` | 7 | 5 | tested by `Fixture.Larger`; **open**: line 11, constant: `3` -> `4` |')
        self.assertEqual(after[:row] + after[row + 1:], before[:row] + before[row + 1:])

    def test_a_files_first_run_adds_its_row_in_the_order_of_the_files(self):
        log = os.path.join(self.dir, 'log.md')
        first, last = '| `a/first.cpp` | 3 | 3 | — |', '| `z/last.cpp` | 4 | 2 | unseen: *tie* |'
        self.write_log(log, [first, last])
        before = self.log_lines(log)
        self.plant('-f', 'Larger', '--kinds', 'comparison', '--all', '--log', log)
        after = self.log_lines(log)
        row = before.index(last)
        self.assertEqual(after, before[:row] + ['| `fixture.cpp` | 1 | 1 | — |'] + before[row:])

    def test_a_survivor_planted_again_and_caught_names_its_program_without_counting_again(self):
        log = os.path.join(self.dir, 'log.md')
        self.write_log(log, ['| `fixture.cpp` | 2 | 1 | **open**: line 6, comparison: `>` -> `<=`; '
                             '**open**: line 11, constant: `3` -> `4` |'])
        self.plant('-f', 'Larger', '--kinds', 'comparison', '--all', '--at', '6:37', '--log', log)
        self.assertIn('| `fixture.cpp` | 2 | 1 | line 6 caught again by `./fixture_test`; '
                      '**open**: line 11, constant: `3` -> `4` |', self.log_lines(log))

    def test_a_fault_that_does_not_compile_is_not_built(self):
        done = self.plant('-f', 'CallsLabelled', '--kinds', 'swapped', '--all')
        self.assertIn('[1/1] not built fixture.cpp:16:', done.stdout)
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
