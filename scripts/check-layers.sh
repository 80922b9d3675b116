#!/usr/bin/env bash
# Checks that the machine's layer stays below the engine (no folder of
# platform/ includes the engine's headers or links it: the engine's plug-ins
# live in plugins/), that the authoring folders keep their order, bottom to
# top: uikit/ -> host/ -> the editors -> wiring/ -> app/, and the schematic
# editor's folders theirs, that no include circle binds more than a few
# rooms, that no part holds its owner, and that their classes and functions
# stay small. Each check lists what breaks the rule;
# the script fails when any lists something.
#
#   scripts/check-layers.sh
set -uo pipefail
cd "$(dirname "$0")/.."

failed=0
check() {
    local what=$1
    shift
    local found
    found=$("$@")
    if [ -n "$found" ]; then
        echo "check-layers: $what:" >&2
        echo "$found" >&2
        failed=1
    fi
}

# The platform is the layer below the engine: what links the engine is an
# engine plug-in (plugins/) or lies above it.
check "a platform folder includes the engine's headers" \
    git grep -nE '^\s*#\s*include\s*[<"](Qz2|engine)/' -- platform
check "a platform folder links the engine" \
    git grep -nE '(^|[^A-Za-z0-9_])Qz2([^A-Za-z0-9_/]|$)' -- 'platform/**CMakeLists.txt' 'platform/**.cmake'

# The application is the top: only the wiring below it may see it.
check "an editor includes the application's headers" \
    git grep -l '#include "app/' -- authoring ':!authoring/app' ':!authoring/wiring'
# An editor reaches the 3D layout editor through the host, not its headers.
check "an editor includes the 3D layout editor's headers" \
    git grep -l '#include "layout3d/' -- authoring ':!authoring/layout3d' ':!authoring/app' ':!authoring/wiring'
# Libraries link only what lies below them: the helper that linked the
# application's archives into an editor's library is gone (the name is split
# here so that this file does not match it).
check "a library links the application's archives" \
    git grep -n 'zelk_use_app''_archives'
# A setup sees only what lies below it: the UI framework and the host.
check "a setup includes another editor's headers" \
    git grep -l '#include "\(managers\|schematic\|layout3d\)/' -- authoring/setups
# The editors ask the application through the host alone, never through the
# framework's application object.
check "an editor asks the framework's application" \
    git grep -n 'GetUIKApp()' -- authoring/layout3d authoring/schematic authoring/setups authoring/managers \
    authoring/host ':!*/tests/*'
# Notifications go by the names of host/Notifications.h, never by number.
check "a notification is sent by number" \
    git grep -nE 'SendUINotification\(\s*[0-9]'

# Files that include each other can only be read and changed together: no
# include circle of authoring/ binds more than six rooms (a room is a source
# and its header; see scripts/include-circles.py).
check "an include circle binds more than six rooms" \
    env INCLUDE_CIRCLE_LIMIT=6 python3 scripts/include-circles.py authoring

# The schematic editor's folders are its floors, bottom to top: the dialogs
# and the debugger, the parts every edit works on, the undo history, the
# edits, the view. A floor includes only the floors below it, and no include
# circle binds two of them.
check "a floor of the schematic editor includes a higher one" \
    python3 scripts/include-circles.py \
    --floors authoring/schematic/editor:dialogs,debugger,parts,history,edit,view authoring

# A part lives inside its owner and is handed what it works on: a class held
# by value or through a unique_ptr keeps no pointer or reference back to its
# owner, to an interface the owner implements, or to a context bag that
# points at the owner (a child window's link to its parent window aside; see
# scripts/owner-references.py).
check "a part keeps a reference to its owner" \
    python3 scripts/owner-references.py authoring

# A class grows a file only together with its own state: no class of the
# application has its member functions in more than six files.
check "a class has its member functions in more than six files" \
    env CLASS_FILE_LIMIT=6 python3 scripts/class-files.py authoring
# Functions stay short enough to read whole.
check "a function is over 100 lines" \
    env LONG_FUNCTION_LIMIT=100 python3 scripts/long-functions.py authoring

exit $failed
