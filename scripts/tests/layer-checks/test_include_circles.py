#!/usr/bin/env python3
"""The include-circle check on small trees written for each case: a circle
of seven rooms is listed and fails, one of six passes, a source including
its own header makes no circle, and a header named without its folder is
looked for in the including file's module only.

    test_include_circles.py"""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
TOOL = os.path.join(HERE, '..', '..', 'include-circles.py')


class IncludeCircles(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix='include-circles-')

    def tearDown(self):
        shutil.rmtree(self.dir, ignore_errors=True)

    def write(self, path, *includes):
        full = os.path.join(self.dir, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, 'w') as out:
            out.write('#pragma once\n')
            for included in includes:
                out.write(f'#include "{included}"\n')

    def ring(self, module, count):
        """`count` rooms of `module`, each a header and its source; room i's
        source includes room i+1's header, the last one's the first's."""
        for i in range(count):
            self.write(f'{module}/include/{module}/R{i}.h')
            self.write(f'{module}/src/R{i}.cpp', f'{module}/R{i}.h', f'{module}/R{(i + 1) % count}.h')

    def check(self, *extra):
        return subprocess.run([sys.executable, TOOL, *extra, self.dir], capture_output=True, text=True,
                              env=dict(os.environ, INCLUDE_CIRCLE_LIMIT='6'))

    def test_a_circle_over_the_limit_fails_and_is_listed_room_by_room(self):
        self.ring('big', 7)
        result = self.check()
        self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
        lines = result.stdout.splitlines()
        self.assertTrue(lines[0].startswith('7 rooms in '), lines)
        self.assertEqual([line.strip().split(':')[-1] for line in lines[1:]], [f'R{i}' for i in range(7)])

    def test_circles_up_to_the_limit_pass(self):
        for count in (2, 6):
            with self.subTest(rooms=count):
                shutil.rmtree(self.dir)
                self.ring('small', count)
                result = self.check()
                self.assertEqual((result.returncode, result.stdout), (0, ''), result.stderr)
                listed = self.check('--all')
                self.assertIn(f'{count} rooms in ', listed.stdout)

    def test_a_source_including_its_own_header_makes_no_circle(self):
        # Each source includes its own header, which includes nothing back:
        # the two files are one room and the chain has no circle.
        self.write('m/include/m/A.h')
        self.write('m/src/A.cpp', 'm/A.h', 'm/B.h')
        self.write('m/include/m/B.h')
        self.write('m/src/B.cpp', 'm/B.h')
        listed = self.check('--all')
        self.assertEqual(listed.stdout.strip(), '0 rooms inside circles')

    def test_a_header_named_without_its_folder_is_found_in_the_own_module_only(self):
        # "R1.h" in module a is a's own R1; module b's R1 including a's R0
        # does not close a circle with it.
        self.write('a/include/R0.h', 'R1.h')
        self.write('a/include/R1.h')
        self.write('b/include/R1.h', 'R0.h')
        self.assertEqual(self.check('--all').stdout.strip(), '0 rooms inside circles')
        self.write('a/include/R1.h', 'R0.h')
        self.assertEqual(self.check('--all').stdout.splitlines()[0], '2 rooms in ' + os.path.join(self.dir, 'a'))

    def test_tests_and_benchmarks_are_left_out(self):
        self.ring('m', 7)
        os.rename(os.path.join(self.dir, 'm'), os.path.join(self.dir, 'tests'))
        result = self.check()
        self.assertEqual((result.returncode, result.stdout), (0, ''))


if __name__ == '__main__':
    unittest.main()
