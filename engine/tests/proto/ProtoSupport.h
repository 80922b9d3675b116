// Fixtures of the prototype and persistence tests: a console that records
// its lines, and temporary trees of the DLLs built for these tests.
#pragma once

#include "Qz2/QzBehavior.h"
#include "QzTestConsole.h"

#include <filesystem>
#include <string>
#include <vector>

namespace prototest {

using Console = qztest::Console;

// A building block function that does nothing and is done at once.
inline int Nothing(QzBehavior*, int) { return 0; }

// Copies the test module `module` (without extension) to `to`.
void CopyModule(const std::string& module, const std::filesystem::path& to);

}  // namespace prototest
