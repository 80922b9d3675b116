#!/usr/bin/env python3
"""The fault-planting tool on a small fixture: a fault the fixture's test
sees is reported caught, one it cannot see survived, one that does not
compile not built; the source comes back byte for byte, also when the tool
is stopped while a fault is planted.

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
        done = self.plant('-f', 'Larger', '-f', 'Unchecked', '--kinds', 'comparison,constant', '--all', '--log', log,
                          '--subsystem', 'fixture')
        self.assertEqual(done.returncode, 1, done.stdout + done.stderr)
        # Larger's comparison is seen by the test; Unchecked's 3 is not. The
        # comment's and the string's comparison and 7 are no candidates.
        self.assertIn('caught    fixture.cpp:6:37: comparison: `int Larger(int a, int b) { return a > b ? a : b; }` -> '
                      '`int Larger(int a, int b) { return a <= b ? a : b; }`',
                      done.stdout)
        self.assertIn('2 planted and built, 1 caught, 1 survived, 0 not built', done.stdout)
        self.assertIn("SURVIVED fixture.cpp:11:16: constant: `return a * 3 + (*text - 'a');` -> "
                      "`return a * 4 + (*text - 'a');`", done.stdout)
        with open(log) as f:
            text = f.read()
        self.assertIn('### fixture: `', text)
        self.assertIn('planted 2, caught 1, survived 1 (not built 0)', text)
        self.assertIn("- survived line 11, constant: `return a * 3 + (*text - 'a');` -> "
                      "`return a * 4 + (*text - 'a');`", text)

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
