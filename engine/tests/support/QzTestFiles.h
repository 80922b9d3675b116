// Composition files written and read back by the engine tests.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

class QzObject;

namespace qztest {

// Saves `object` alone (flags 0: what it depends on travels with it) to a
// new file at `path` and loads the file back; `loaded` takes the loaded
// objects in load order. Fails when the save or the load does.
::testing::AssertionResult SaveAndLoad(QzObject* object, const std::string& path, std::vector<QzObject*>& loaded);

}  // namespace qztest
