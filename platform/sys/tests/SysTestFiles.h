// Helpers shared by the system layer tests.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

namespace systest {

// Makes the file p (or empties it) and writes content into it.
inline void Touch(const std::filesystem::path& p, const std::string& content = "") {
    std::ofstream(p, std::ios::binary) << content;
}

}  // namespace systest
