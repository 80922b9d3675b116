// Where a token came from, and the error zrc stops with.
#pragma once

#include <stdexcept>
#include <string>

namespace zrc {

struct Where {
    std::string file;
    int line = 0;
};

// Every fault of a script ends the compilation with one line naming the file
// and line: "<file>:<line>: error: <message>".
class Error : public std::runtime_error {
public:
    Error(const Where& where, const std::string& message) : std::runtime_error(message), where_(where) {}
    const Where& where() const { return where_; }

private:
    Where where_;
};

}  // namespace zrc
