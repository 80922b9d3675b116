// Reading a resource script: its files, comments, the preprocessor
// (#include, #define, #undef, #if/#ifdef/#ifndef/#elif/#else/#endif,
// #pragma, #error) and the tokens the parser reads, with macros expanded.
//
// Included header files (.h, .hpp, .hh) contribute only their directives,
// so that one header of ids serves both the script and C++ code.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Diagnostics.h"

namespace zrc {

enum class Tok { Ident, Number, String, Punct };

struct Token {
    Tok kind = Tok::Punct;
    std::string text;        // identifier, punctuation, or a string's bytes in Windows-1252
    std::int64_t value = 0;  // numbers
    bool isLong = false;     // a number with an L suffix
    int file = 0;            // index in Source::Files()
    int line = 0;
};

class Source {
public:
    explicit Source(std::vector<std::string> includeDirs);
    // A name defined before the script is read ("-D name=value").
    void Define(const std::string& name, const std::string& value);
    // Reads the script with everything it includes into tokens.
    std::vector<Token> Read(const std::string& script);

    // Every file read, the script first, then headers and data files as found.
    const std::vector<std::string>& Files() const { return files_; }
    Where WhereOf(const Token& t) const;
    // A data file named in the script: relative to the file that names it,
    // then in the include folders. Empty when not found. Adds it to Files().
    std::string FindFile(const std::string& name, int fromFile);

private:
    struct Macro {
        std::vector<Token> tokens;
        bool usable = true;  // false for macros with parameters or text zrc cannot read
    };
    struct Line {
        int number;
        std::string text;
    };
    struct Conditional {
        bool parentActive;
        bool active;
        bool taken;
        bool sawElse;
        int line;  // of the #if
    };

    void ReadFile(const std::string& path, int depth, std::vector<Token>& out);
    std::vector<Line> Lines(const std::string& text, int file, bool header);
    std::vector<Token> Tokenize(const std::string& text, std::size_t from, int file, int line, bool header);
    void Expand(const std::vector<Token>& in, std::vector<Token>& out, std::vector<std::string>& active,
                const Token* site);
    void Directive(const std::string& text, int file, int line, int depth, bool header, std::vector<Conditional>& conds,
                   std::vector<Token>& out);
    std::int64_t Condition(const std::string& text, std::size_t from, int file, int line, bool header);
    std::string FindInclude(const std::string& name, bool quoted, int fromFile) const;
    int AddFile(const std::string& path);

    std::vector<std::string> includeDirs_;
    std::vector<std::string> files_;
    std::map<std::string, Macro> macros_;
};

// Evaluates an integer expression over tokens[*at...], C precedence, stopping
// at the first token that cannot continue it. Identifiers are errors unless
// `undefinedIsZero` (as in #if). With `stopAtOr` the expression ends before
// a '|' (the terms of a style list, where NOT may follow).
std::int64_t Evaluate(const std::vector<Token>& tokens, std::size_t* at, const Source& source, bool undefinedIsZero,
                      bool stopAtOr = false);

}  // namespace zrc
