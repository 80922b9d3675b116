#!/usr/bin/env python3
"""The owner-reference check on a small tree of headers and a source: a part
held by value or through std::unique_ptr that points back at its owner, at
an interface its owner implements, or at a context bag that points at the
owner is listed; a part that takes only what it uses, a window's pointer to
its parent window and a class merely pointing at another are not.

    test_owner_references.py"""
import os
import shutil
import subprocess
import sys
import tempfile
import textwrap
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
TOOL = os.path.join(HERE, '..', '..', 'owner-references.py')

FIXTURE = {
    'kit/include/kit/Window.h': '''
        class CUIKWindow {
        public:
            virtual ~CUIKWindow() = default;
        };
        ''',
    # A part holding its owner by reference, and one owned through a
    # unique_ptr holding it by pointer.
    'ed/include/ed/Editor.h': '''
        #include <memory>
        class Editor;
        class Drops {
        public:
            explicit Drops(Editor& editor) : editor_(editor) {}
            int Count() const { return 0; }
        private:
            Editor& editor_;
        };
        class Files {
            Editor* editor_ = nullptr;  // {not a block}
        };
        class Services;
        class Editor {
        public:
            Editor() : drops_(*this) {}
        private:
            Drops drops_{*this};
            std::unique_ptr<Files> files_;
            Services* services_ = nullptr;
        };
        ''',
    # A part calling back through an interface its owner implements, and
    # parts sharing a context bag that points at the owner.
    'ed/include/ed/View.h': '''
        struct ViewOperations {
            virtual void Redraw() = 0;
        };
        struct Context {
            ViewOperations& ops;
            int window = 0;
        };
        class Selection {
            Context& ctx_;
        };
        class Column {
            const ViewOperations* ops_;
        };
        class Picking {
            const int* items_;
        };
        class View : public ViewOperations {
            void Redraw() override {}
            Context ctx_{*this, 0};
            Selection selection_{ctx_};
            Column column_;
            Picking picking_;
        };
        ''',
    # Window children pointing at the window they lie in: the window tree.
    'ed/src/Panel.cpp': '''
        #include "kit/Window.h"
        namespace {
        class Panel;
        class Slider : public CUIKWindow {
            Panel* panel_;
        };
        class Panel : public CUIKWindow {
            Slider slider_;
        };
        }
        ''',
}


class OwnerReferences(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.mkdtemp(prefix='owner-references-')
        for path, text in FIXTURE.items():
            full = os.path.join(cls.dir, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, 'w') as out:
                out.write(textwrap.dedent(text).lstrip('\n'))
        cls.result = subprocess.run([sys.executable, TOOL, cls.dir], capture_output=True, text=True)
        cls.found = [line for line in cls.result.stdout.splitlines() if not line.startswith(' ')]

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.dir, ignore_errors=True)

    def test_the_check_fails_and_lists_each_part_holding_its_owner(self):
        self.assertEqual(self.result.returncode, 1, self.result.stderr)
        self.assertEqual(sorted(self.found), sorted([
            'Editor::drops_ holds Drops, whose Drops::editor_ points back at Editor',
            'Editor::files_ holds Files, whose Files::editor_ points back at Editor',
            'View::column_ holds Column, whose Column::ops_ points back at ViewOperations',
            'View::ctx_ holds Context, whose Context::ops points back at ViewOperations',
            'View::selection_ holds Selection, whose Selection::ctx_ points back at Context '
            '(a context that points at View)',
        ]))

    def test_each_finding_names_the_owners_member_and_the_parts_field(self):
        places = self.result.stdout.splitlines()
        index = places.index('Editor::drops_ holds Drops, whose Drops::editor_ points back at Editor')
        self.assertEqual(places[index + 1].strip(), os.path.join(self.dir, 'ed/include/ed/Editor.h') + ':18')
        self.assertEqual(places[index + 2].strip(), os.path.join(self.dir, 'ed/include/ed/Editor.h') + ':8')

    def test_a_tree_without_such_parts_passes(self):
        for path in ('ed/include/ed/Editor.h', 'ed/include/ed/View.h'):
            os.rename(os.path.join(self.dir, path), os.path.join(self.dir, path + '.off'))
        try:
            result = subprocess.run([sys.executable, TOOL, self.dir], capture_output=True, text=True)
            self.assertEqual((result.returncode, result.stdout), (0, ''), result.stderr)
        finally:
            for path in ('ed/include/ed/Editor.h', 'ed/include/ed/View.h'):
                os.rename(os.path.join(self.dir, path + '.off'), os.path.join(self.dir, path))


    def test_references_being_untied_are_left_unlisted_until_gone(self):
        known = os.path.join(self.dir, 'known.txt')
        cases = [
            # every finding known: passes quietly
            (self.found, 0, []),
            # one finding not on the list: it alone is listed
            (self.found[1:], 1, [self.found[0]]),
            # a line for a reference no longer there: listed, to be taken off
            (self.found + ['Gone::part_ holds Part, whose Part::gone_ points back at Gone'], 1,
             ['Gone::part_ holds Part, whose Part::gone_ points back at Gone']),
        ]
        for lines, code, listed in cases:
            with open(known, 'w') as out:
                out.write('# being untied\n' + ''.join(line + '\n' for line in lines))
            result = subprocess.run([sys.executable, TOOL, '--known', known, self.dir], capture_output=True, text=True)
            found = [line for line in result.stdout.splitlines() if not line.startswith(' ')]
            self.assertEqual((result.returncode, found), (code, listed), result.stderr)

if __name__ == '__main__':
    unittest.main()
