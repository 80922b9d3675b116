// The folders a test reads, found at run time (see zelk_test_dirs): the
// build folder is the one above the program's own, the source tree the one
// the build was configured from.
#pragma once

namespace zelktest {

// Both answer a path that lives as long as the program.
const char* BuildPath(const char* relative);
const char* SourcePath(const char* relative);

}  // namespace zelktest
