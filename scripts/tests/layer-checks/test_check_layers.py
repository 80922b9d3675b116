#!/usr/bin/env python3
"""scripts/check-layers.sh on small trees it is copied into: a folder of
platform/ that includes the engine's headers or links the engine fails the
check and is named; the engine's plug-ins in plugins/ may, and a platform
source that only names the engine in a comment passes. A floor of the
schematic editor that includes a higher one fails and is named; includes
down its floors pass.

    test_check_layers.py"""
import os
import shutil
import subprocess
import tempfile
import textwrap
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPTS = os.path.normpath(os.path.join(HERE, '..', '..'))

# What every tree holds: a platform library and the engine's plug-in, as
# the suite has them.
BASE = {
    'platform/sys/CMakeLists.txt': 'zelk_library(ZelkSys SHARED SOURCES src/Sys.cpp)\n',
    'platform/sys/src/Sys.cpp': '''
        // The engine (Qz2) asks for time through here.
        #include "sys/Sys.h"
        int SysTime() { return 0; }
        ''',
    'plugins/blocks/CMakeLists.txt': 'zelk_plugin(ZelkBlocks x SOURCES src/Blocks.cpp LINK Qz2 ZelkWin)\n',
    'plugins/blocks/src/Blocks.cpp': '#include "Qz2/QzBehavior.h"\n',
}

# (case, files added to the base tree, the folder the check names or None)
CASES = [
    ('the suite as it is', {}, None),
    ('an engine header by its prefix', {'platform/win/src/Win.cpp': '#include "Qz2/QzObject.h"\n'},
     'platform/win/src/Win.cpp'),
    ('an engine header in angle brackets, indented',
     {'platform/sound/include/sound/Sound.h': '#pragma once\n  #  include <Qz2/QzSound.h>\n'},
     'platform/sound/include/sound/Sound.h'),
    ('a private engine header by its folder',
     {'platform/fendrel/src/Gl.cpp': '#include "engine/core/QzEngineInternal.h"\n'},
     'platform/fendrel/src/Gl.cpp'),
    ('the engine linked', {'platform/net/CMakeLists.txt': 'zelk_library(ZelkNet SHARED SOURCES a.cpp LINK Qz2 ZelkSys)\n'},
     'platform/net/CMakeLists.txt'),
    ('a plug-in of plugins/ including the engine',
     {'plugins/fileloader/src/FileLoader.cpp': '#include "Qz2/QzFile.h"\n'}, None),
    ('an engine-like name that is not the engine',
     {'platform/sys/src/Names.cpp': '#include "sys/Qz2Names.h"\n// links Qz2 above\n',
      'platform/sys/tests/CMakeLists.txt': 'zelk_test(sys_tests SOURCES a.cpp LINK Qz2Mock)\n'}, None),
]


# The schematic editor's floors as the suite has them, each including the
# one below it.
EDITOR = 'authoring/schematic/editor'
EDITOR_TREE = {
    f'{EDITOR}/src/SchematicEditorCommon.h': '#pragma once\n',
    f'{EDITOR}/include/schematic/editor/dialogs/EditPriorityDialog.h': '#pragma once\n',
    f'{EDITOR}/src/dialogs/EditPriorityDialog.cpp': '#include "schematic/editor/dialogs/EditPriorityDialog.h"\n',
    f'{EDITOR}/include/schematic/editor/parts/SchematicSelection.h': '#pragma once\n',
    f'{EDITOR}/src/parts/SchematicSelection.cpp': '#include "schematic/editor/parts/SchematicSelection.h"\n'
                                                  '#include "SchematicEditorCommon.h"\n',
    f'{EDITOR}/include/schematic/editor/history/SchematicHistory.h':
        '#pragma once\n#include "schematic/editor/parts/SchematicSelection.h"\n',
    f'{EDITOR}/src/history/SchematicSteps.h': '#pragma once\n',
    f'{EDITOR}/include/schematic/editor/edit/SchematicRemoval.h':
        '#pragma once\n#include "schematic/editor/history/SchematicHistory.h"\n',
    f'{EDITOR}/include/schematic/editor/view/UIKSchematicView.h':
        '#pragma once\n#include "schematic/editor/edit/SchematicRemoval.h"\n'
        '#include "schematic/editor/dialogs/EditPriorityDialog.h"\n',
}

# (case, a file written over the tree, the file the check names or None)
EDITOR_CASES = [
    ('the floors as they stand', {}, None),
    ('the parts including an edit',
     {f'{EDITOR}/src/parts/SchematicSelection.cpp': '#include "schematic/editor/edit/SchematicRemoval.h"\n'},
     f'{EDITOR}/src/parts/SchematicSelection.cpp'),
    ('the history including the view',
     {f'{EDITOR}/include/schematic/editor/history/SchematicHistory.h':
          '#pragma once\n#include "schematic/editor/view/UIKSchematicView.h"\n'},
     f'{EDITOR}/include/schematic/editor/history/SchematicHistory.h'),
    ('a dialog including a private header of the history',
     {f'{EDITOR}/src/dialogs/EditPriorityDialog.cpp': '#include "history/SchematicSteps.h"\n'},
     f'{EDITOR}/src/dialogs/EditPriorityDialog.cpp'),
]


class CheckLayers(unittest.TestCase):
    def run_check(self, extra):
        with tempfile.TemporaryDirectory() as root:
            shutil.copytree(SCRIPTS, os.path.join(root, 'scripts'),
                            ignore=shutil.ignore_patterns('tests', '__pycache__'))
            for path, text in {**BASE, **extra}.items():
                full = os.path.join(root, path)
                os.makedirs(os.path.dirname(full), exist_ok=True)
                with open(full, 'w') as f:
                    f.write(textwrap.dedent(text))
            subprocess.run(['git', 'init', '-q', root], check=True)
            subprocess.run(['git', '-C', root, 'add', '-A'], check=True)
            return subprocess.run(['bash', os.path.join(root, 'scripts', 'check-layers.sh')],
                                  capture_output=True, text=True)

    def check_cases(self, cases, tree, complaint):
        """Each case's files written over `tree`: the check passes silently,
        or fails with `complaint` and names the file."""
        for name, extra, named in cases:
            with self.subTest(name):
                result = self.run_check({**tree, **extra})
                if named is None:
                    self.assertEqual(result.returncode, 0, result.stderr)
                    self.assertEqual(result.stderr, '')
                else:
                    self.assertNotEqual(result.returncode, 0)
                    self.assertIn(complaint, result.stderr)
                    self.assertIn(named, result.stderr)

    def test_platform_folders_stay_below_the_engine(self):
        self.check_cases(CASES, {}, 'platform folder')

    def test_a_lower_floor_of_the_schematic_editor_includes_no_higher_one(self):
        self.check_cases(EDITOR_CASES, EDITOR_TREE, 'a floor of the schematic editor includes a higher one')


if __name__ == '__main__':
    unittest.main()
