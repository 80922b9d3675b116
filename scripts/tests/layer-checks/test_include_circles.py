#!/usr/bin/env python3
"""The include-circle check on small trees written for each case: a circle
of seven rooms is listed and fails, one of six passes, a source including
its own header makes no circle, and a header named without its folder is
looked for in the including file's module only. With floors: an include of
a higher floor (by the public prefix, by the folder below src/, from the
ground) is named and fails, one of the own or a lower floor passes, and a
circle over two floors fails whatever its size.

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


class Floors(unittest.TestCase):
    """A module `ed` with the floors low, mid and top, bottom first: public
    headers in include/ed/<floor>/, sources and private headers in
    src/<floor>/, shared headers in src/ itself (the ground)."""

    FLOORS = 'low,mid,top'

    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix='include-floors-')
        self.write('ed/src/Common.h')
        for floor in self.FLOORS.split(','):
            name = floor.capitalize()
            self.write(f'ed/include/ed/{floor}/{name}.h')
            self.write(f'ed/src/{floor}/{name}.cpp', f'ed/{floor}/{name}.h', 'Common.h')
            self.write(f'ed/src/{floor}/{name}Private.h')
        self.write('ed/src/mid/Mid.cpp', 'ed/mid/Mid.h', 'ed/low/Low.h', 'MidPrivate.h')
        self.write('ed/src/top/Top.cpp', 'ed/top/Top.h', 'ed/mid/Mid.h', 'ed/low/Low.h')

    def tearDown(self):
        shutil.rmtree(self.dir, ignore_errors=True)

    def write(self, path, *includes):
        IncludeCircles.write(self, path, *includes)

    def check(self):
        return subprocess.run([sys.executable, TOOL, '--floors', os.path.join(self.dir, 'ed') + ':' + self.FLOORS,
                               self.dir], capture_output=True, text=True)

    def test_includes_of_the_own_and_lower_floors_pass(self):
        result = self.check()
        self.assertEqual((result.returncode, result.stdout), (0, ''), result.stderr)

    def test_an_include_of_a_higher_floor_fails_and_is_named(self):
        cases = [
            ('by the public prefix', 'ed/src/low/Low.cpp', ('ed/low/Low.h', 'ed/mid/Mid.h'), 'low', 'mid'),
            ('a private header by its folder', 'ed/src/mid/Mid.cpp', ('ed/mid/Mid.h', 'top/TopPrivate.h'), 'mid',
             'top'),
            ('from the folder beside it', 'ed/src/low/Low.cpp', ('ed/low/Low.h', '../top/TopPrivate.h'), 'low',
             'top'),
            ('a public header of a lower floor', 'ed/include/ed/low/Low.h', ('ed/top/Top.h',), 'low', 'top'),
            ('from the ground', 'ed/src/Common.h', ('ed/low/Low.h',), 'the ground', 'low'),
        ]
        for name, path, includes, below, above in cases:
            with self.subTest(name):
                self.tearDown()
                self.setUp()
                self.write(path, *includes)
                result = self.check()
                self.assertEqual(result.returncode, 1, result.stdout)
                self.assertIn(f'{os.path.join(self.dir, path)} ({below}) includes ', result.stdout)
                self.assertIn(f'({above}), a floor above it', result.stdout)

    def test_a_circle_over_two_floors_fails_whatever_its_size(self):
        # Low's header names Mid's, whose source includes Low's: two rooms,
        # far below the size limit, on two floors.
        self.write('ed/include/ed/low/Low.h', 'ed/mid/Mid.h')
        lines = self.check().stdout.splitlines()
        self.assertIn(f'2 rooms in {os.path.join(self.dir, "ed")} bind the floors low, mid', lines)
        self.assertIn(f'    {os.path.join(self.dir, "ed")}:Low (low)', lines)

    def test_a_module_not_there_passes(self):
        shutil.rmtree(os.path.join(self.dir, 'ed'))
        result = self.check()
        self.assertEqual((result.returncode, result.stdout), (0, ''), result.stderr)


if __name__ == '__main__':
    unittest.main()
