#!/usr/bin/env python3
"""Lists the classes whose member functions are defined in more files than
a limit (10 unless CLASS_FILE_LIMIT says otherwise), in the C++ sources
under the given folders (authoring/ by default): "N files: Class" and the
files, one a line; prints nothing when there are none.

A definition is a line that starts at the margin, names `Class::member(`
and does not end in ';' (a declaration or a call does not start there)."""
import collections
import os
import re
import signal
import sys

DEFAULT_LIMIT = 10
SOURCE_SUFFIXES = ('.cpp', '.cc', '.h', '.hpp')
DEFINITION = re.compile(r'^(?![\s#/]|return\b)[^=;(]*?\b(\w+)::(~?\w+|operator\s*\S+)\s*\(')


def definitions(path):
    with open(path, errors='replace') as source:
        for line in source:
            match = DEFINITION.match(line)
            if match and not line.rstrip().endswith(';'):
                yield match.group(1)


def main():
    # A reader that stops early (head) ends the listing quietly.
    signal.signal(signal.SIGPIPE, signal.SIG_DFL)
    roots = sys.argv[1:] or ['authoring']
    limit = int(os.environ.get('CLASS_FILE_LIMIT', DEFAULT_LIMIT))
    files_of = collections.defaultdict(set)
    for root in roots:
        for folder, _, names in os.walk(root):
            for file_name in names:
                if file_name.endswith(SOURCE_SUFFIXES):
                    path = os.path.join(folder, file_name)
                    for class_name in definitions(path):
                        files_of[class_name].add(path)
    for class_name, files in sorted(files_of.items(), key=lambda item: (-len(item[1]), item[0])):
        if len(files) > limit:
            print(f'{len(files)} files: {class_name}')
            for path in sorted(files):
                print(f'    {path}')


if __name__ == '__main__':
    main()
