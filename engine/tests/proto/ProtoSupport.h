// Fixtures of the prototype and persistence tests: a console that records
// its lines, and temporary trees of the DLLs built for these tests.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace prototest {

class Console {
public:
    Console();
    ~Console();
    std::vector<std::string> Lines() const;
    std::vector<int> Beeps() const;

private:
    void* hwnd_ = nullptr;
};

// Copies the test module `module` (without extension) to `to`.
void CopyModule(const std::string& module, const std::filesystem::path& to);

}  // namespace prototest
