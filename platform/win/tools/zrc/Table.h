// The compiled table (layout in win/winrestable.h) and the C++ source that
// carries it into a module.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Script.h"

namespace zrc {

std::vector<std::uint8_t> BuildTable(const std::vector<Resource>& resources);

// A C++ source defining the table in the module's resource section, with the
// static object that registers it while the module is loaded.
std::string TableSource(const std::vector<std::uint8_t>& table, const std::string& scriptName);

}  // namespace zrc
