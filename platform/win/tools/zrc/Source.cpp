/*
 * Reads a resource script with the files it includes, applies the preprocessor directives and
 * macros, and evaluates integer expressions over the resulting tokens. Read hands the script to
 * ReadFile, which cuts the text into logical lines and sends each one either to Directive or
 * through Tokenize and Expand into one flat token list. Directive calls ReadFile again for an
 * include, so macros_ and files_ are shared across the nesting. A token's file is an index into
 * files_, which is why that list only grows. Macros take effect from the point where they are
 * stored, so Define has to be called before Read.
 */
#include "Source.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "Charset.h"
#include "Symbols.h"

namespace zrc {
namespace {

// The script itself is at depth 0 and an include at depth 32 is still read. The limit also ends a
// cycle of files that include each other.
constexpr int kMaxIncludeDepth = 32;
// Expand already refuses to enter a macro inside itself, so this bounds long chains of different
// macros, and with them the recursion.
constexpr int kMaxExpansionDepth = 64;

// Decides whether a file contributes only its directives or also its text. The extension is
// compared without regard to case, so Res.H is a header. A dot in a folder does no harm: for
// a.b/list the part after the dot is "b/list", which matches nothing.
bool IsHeader(const std::string& path) {
    auto dot = path.find_last_of('.');
    if (dot == std::string::npos) return false;
    std::string ext = path.substr(dot + 1);
    for (auto& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == "h" || ext == "hpp" || ext == "hh" || ext == "hxx";
}

// Headers of the original platform that scripts include for the names zrc
// has built in.
bool IsSystemHeader(std::string name) {
    for (auto& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The whole name is compared, so a name with a folder in front, such as sdk/windows.h, does
    // not match.
    for (const char* known : {"windows.h", "winres.h", "winresrc.h", "afxres.h", "winuser.h", "commctrl.h", "winver.h",
                              "dlgs.h", "richedit.h", "ntverp.h", "afxres.rc"})
        if (name == known) return true;
    return false;
}

// Keeps the trailing slash so that a file name can be appended directly: a/b.rc gives "a/", and
// b.rc gives an empty string, which leaves the name relative to the current directory.
std::string Folder(const std::string& path) {
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Scripts may write paths with backslashes; the lookups below test and join with forward slashes.
std::string Slashes(std::string s) {
    std::replace(s.begin(), s.end(), '\\', '/');
    return s;
}

bool Readable(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return static_cast<bool>(in);
}

// The cast matters: bytes of UTF-8 text can be negative as char, and passing those to the cctype
// functions is undefined.
bool IdentStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

}  // namespace

// Built-in symbols become ordinary macros, so a script can test them with #ifdef, redefine them or
// remove them with #undef. The table ends at the entry whose name is null.
Source::Source(std::vector<std::string> includeDirs) : includeDirs_(std::move(includeDirs)) {
    for (const Symbol* s = BuiltinSymbols(); s->name; ++s) {
        Macro m;
        Token t;
        if (s->text) {
            t.kind = Tok::String;
            t.text = s->text;
        } else if (s->value < 0) {
            // Tokenize produces only non-negative numbers and leaves the sign as punctuation, so a
            // negative symbol takes the same shape: -1 is stored as "-" followed by 1, and the
            // evaluator's unary minus puts it together again.
            Token minus;
            minus.kind = Tok::Punct;
            minus.text = "-";
            m.tokens.push_back(minus);
            t.kind = Tok::Number;
            t.value = -s->value;
        } else {
            t.kind = Tok::Number;
            t.value = s->value;
        }
        m.tokens.push_back(t);
        macros_[s->name] = m;
    }
}

// An empty value defines the name as 1, unlike an empty #define in a script, which expands to
// nothing. File -1 marks the tokens as coming from the command line, so a fault in the value is
// reported there. An earlier definition of the name is replaced.
void Source::Define(const std::string& name, const std::string& value) {
    Macro m;
    m.tokens = Tokenize(value.empty() ? "1" : value, 0, -1, 0, false);
    macros_[name] = m;
}

// Turns a token's file index back into a path. An index outside files_, such as the -1 used by
// Define, is reported as the command line.
Where Source::WhereOf(const Token& t) const {
    if (t.file < 0 || t.file >= static_cast<int>(files_.size())) return {"<command line>", 0};
    return {files_[static_cast<std::size_t>(t.file)], t.line};
}

int Source::AddFile(const std::string& path) {
    files_.push_back(path);
    return static_cast<int>(files_.size()) - 1;
}

// Checks the script first because ReadFile does not test its stream: a file that cannot be opened
// would read as empty text and give no tokens.
std::vector<Token> Source::Read(const std::string& script) {
    std::vector<Token> out;
    if (!Readable(script)) throw Error({script, 0}, "cannot open the script");
    ReadFile(script, 0, out);
    return out;
}

// Looks for a file named in a statement: an absolute path is tried alone, otherwise the folder of
// the naming file comes before the include folders in their given order. The path found is also
// appended to files_, so that list holds more than the files read as text. An empty result means
// nothing could be opened.
std::string Source::FindFile(const std::string& name, int fromFile) {
    std::string n = Slashes(name);
    std::vector<std::string> tries;
    if (!n.empty() && n[0] == '/') {
        tries.push_back(n);
    } else {
        if (fromFile >= 0 && fromFile < static_cast<int>(files_.size()))
            tries.push_back(Folder(files_[static_cast<std::size_t>(fromFile)]) + n);
        for (const auto& d : includeDirs_) tries.push_back(d + "/" + n);
    }
    for (const auto& p : tries)
        if (Readable(p)) {
            AddFile(p);
            return p;
        }
    return std::string();
}

// Same order as FindFile, except that the including file's folder is searched only for the quoted
// form, and nothing is added to files_ because ReadFile does that itself. With `quoted` set,
// fromFile must be a valid index.
std::string Source::FindInclude(const std::string& name, bool quoted, int fromFile) const {
    std::string n = Slashes(name);
    if (!n.empty() && n[0] == '/') return Readable(n) ? n : std::string();
    if (quoted) {
        std::string p = Folder(files_[static_cast<std::size_t>(fromFile)]) + n;
        if (Readable(p)) return p;
    }
    for (const auto& d : includeDirs_) {
        std::string p = d + "/" + n;
        if (Readable(p)) return p;
    }
    return std::string();
}

// Splits a file into logical lines: comments become a space, a backslash at
// the end of a line joins the next one, strings are kept whole.
std::vector<Source::Line> Source::Lines(const std::string& text, int file, bool header) {
    std::vector<Line> lines;
    std::string cur;
    int curLine = 1, line = 1;
    bool inComment = false;
    std::size_t i = 0, n = text.size();
    auto endLine = [&]() {
        // The carriage return goes first; otherwise a backslash before a CRLF line end would not
        // be the last character and the lines would not be joined.
        if (!cur.empty() && cur.back() == '\r') cur.pop_back();
        if (!cur.empty() && cur.back() == '\\') {
            cur.pop_back();  // continued on the next line
            return;
        }
        lines.push_back({curLine, cur});
        cur.clear();
        // The caller raises `line` only after this call, hence the + 1.
        curLine = line + 1;
    };
    while (i < n) {
        char c = text[i];
        if (c == '\n') {
            endLine();
            ++line;
            ++i;
            if (!inComment && cur.empty()) curLine = line;
            continue;
        }
        if (inComment) {
            if (c == '*' && i + 1 < n && text[i + 1] == '/') {
                inComment = false;
                cur += ' ';
                i += 2;
            } else {
                ++i;
            }
            continue;
        }
        // Stops at the newline without consuming it, so the branch above still ends the logical
        // line.
        if (c == '/' && i + 1 < n && text[i + 1] == '/') {
            while (i < n && text[i] != '\n') ++i;
            continue;
        }
        if (c == '/' && i + 1 < n && text[i + 1] == '*') {
            inComment = true;
            i += 2;
            continue;
        }
        // Copying the literal here keeps comment marks inside it from being taken for comments. In
        // a header, '"' must not open a string, hence the second quote character; in a script an
        // apostrophe has no such meaning.
        if (c == '"' || (header && c == '\'')) {
            // A string (or a header's character literal) up to its closing
            // quote on the same line; "" inside a script's string is a quote.
            char q = c;
            cur += text[i++];
            bool closed = false;
            while (i < n && text[i] != '\n') {
                char d = text[i];
                cur += d;
                ++i;
                // Takes the escaped character along with its backslash, so \" does not end the
                // string. A newline is left alone, which means a string cannot be continued over a
                // line end.
                if (d == '\\' && i < n && text[i] != '\n') {
                    cur += text[i++];
                } else if (d == q) {
                    if (q == '"' && i < n && text[i] == '"') {
                        cur += text[i++];
                        continue;
                    }
                    closed = true;
                    break;
                }
            }
            // Headers are let off because they may hold C++ text that these simple quoting rules
            // do not fit, and ReadFile uses only their directive lines.
            if (!closed && !header) throw Error({files_[static_cast<std::size_t>(file)], line}, "string not closed");
            continue;
        }
        cur += c;
        ++i;
    }
    if (inComment && !header) throw Error({files_[static_cast<std::size_t>(file)], line}, "comment not closed");
    // Pushes a last line that has no newline, and also one whose final backslash had nothing left
    // to join.
    if (!cur.empty()) lines.push_back({curLine, cur});
    return lines;
}

// Cuts s into tokens from offset i. `file` is an index into files_, or -1 for the command line.
// With `header` set, a character or number suffix it does not know ends the reading and the tokens
// so far are returned; other faults, such as an open string, throw in both modes.
std::vector<Token> Source::Tokenize(const std::string& s, std::size_t i, int file, int line, bool header) {
    std::vector<Token> out;
    Where where = file >= 0 ? Where{files_[static_cast<std::size_t>(file)], line} : Where{"<command line>", 0};
    auto fail = [&](const std::string& msg) { throw Error(where, msg); };
    std::size_t n = s.size();
    while (i < n) {
        char c = s[i];
        if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
            ++i;
            continue;
        }
        Token t;
        t.file = file;
        t.line = line;
        // Has to precede the identifier test, which would otherwise take the L as a name. With c
        // and i moved to the quote, the string branch below runs.
        if (c == 'L' && i + 1 < n && s[i + 1] == '"') c = s[++i];  // wide strings are read as narrow ones
        if (IdentStart(c)) {
            std::size_t b = i;
            while (i < n && IdentChar(s[i])) ++i;
            t.kind = Tok::Ident;
            t.text = s.substr(b, i - b);
        } else if (std::isdigit(static_cast<unsigned char>(c))) {
            std::size_t b = i;
            std::uint64_t v = 0;
            // Only the 0x prefix changes the base; a plain leading zero does not, so 010 is ten.
            bool hex = c == '0' && i + 1 < n && (s[i + 1] == 'x' || s[i + 1] == 'X');
            if (hex) {
                i += 2;
                if (i >= n || !std::isxdigit(static_cast<unsigned char>(s[i]))) fail("malformed number");
                while (i < n && std::isxdigit(static_cast<unsigned char>(s[i]))) {
                    int d = std::isdigit(static_cast<unsigned char>(s[i]))
                                ? s[i] - '0'
                                : std::tolower(static_cast<unsigned char>(s[i])) - 'a' + 10;
                    v = v * 16 + static_cast<unsigned>(d);
                    // Checked after each digit, so v is at most 32 bits wide before the next
                    // multiplication and the 64-bit sum cannot wrap, however many digits follow.
                    if (v > 0xFFFFFFFFull) fail("number too large");
                    ++i;
                }
            } else {
                while (i < n && std::isdigit(static_cast<unsigned char>(s[i]))) {
                    v = v * 10 + static_cast<unsigned>(s[i] - '0');
                    if (v > 0xFFFFFFFFull) fail("number too large");
                    ++i;
                }
            }
            // Suffixes are accepted in any order and number; only l or L leaves a trace, in
            // isLong.
            while (i < n && (s[i] == 'l' || s[i] == 'L' || s[i] == 'u' || s[i] == 'U')) {
                if (s[i] == 'l' || s[i] == 'L') t.isLong = true;
                ++i;
            }
            // A letter, digit or underscore directly after the number makes it malformed. The
            // message shows the text up to the first offending character: 12abc is reported as
            // '12a'.
            if (i < n && IdentChar(s[i])) {
                if (header) return out;  // C++ text zrc need not read
                fail("malformed number '" + s.substr(b, i - b + 1) + "'");
            }
            t.kind = Tok::Number;
            t.value = static_cast<std::int64_t>(v);
        } else if (c == '"') {
            ++i;
            std::string bytes;
            for (;;) {
                // Lines lets an open string in a header through, and a value given to Define does
                // not pass through Lines at all, so the end of the text is checked here as well.
                if (i >= n) fail("string not closed");
                char d = s[i];
                if (d == '"') {
                    // A doubled quote stands for one quote and the string goes on: "a""b" yields
                    // a"b.
                    if (i + 1 < n && s[i + 1] == '"') {
                        bytes += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                if (d == '\\' && i + 1 < n) {
                    char e = s[i + 1];
                    i += 2;
                    switch (e) {
                    case 'n':
                        bytes += '\n';
                        break;
                    case 't':
                        bytes += '\t';
                        break;
                    case 'r':
                        bytes += '\r';
                        break;
                    case 'a':
                        bytes += '\b';
                        break;  // right-aligns the rest of a menu item's text
                    case 'b':
                        bytes += '\b';
                        break;
                    case 'f':
                        bytes += '\f';
                        break;
                    case 'v':
                        bytes += '\v';
                        break;
                    case '\\':
                        bytes += '\\';
                        break;
                    case '"':
                        bytes += '"';
                        break;
                    case '\'':
                        bytes += '\'';
                        break;
                    case '?':
                        bytes += '?';
                        break;
                    case 'x':
                    case 'X': {
                        int v = 0, k = 0;
                        // At most two digits are taken, so the value fits a byte and later hex
                        // digits are text: \x41B gives the byte 0x41 followed by B.
                        while (k < 2 && i < n && std::isxdigit(static_cast<unsigned char>(s[i]))) {
                            char h = s[i++];
                            v = v * 16 + (std::isdigit(static_cast<unsigned char>(h))
                                              ? h - '0'
                                              : std::tolower(static_cast<unsigned char>(h)) - 'a' + 10);
                            ++k;
                        }
                        if (k == 0) fail("\\x without hex digits");
                        bytes += static_cast<char>(v);
                        break;
                    }
                    default:
                        // Up to three octal digits, the first already in e. \1012 gives 0101,
                        // which is 65, followed by the character 2; \400 would be 256 and is
                        // refused.
                        if (e >= '0' && e <= '7') {
                            int v = e - '0', k = 1;
                            while (k < 3 && i < n && s[i] >= '0' && s[i] <= '7') {
                                v = v * 8 + (s[i++] - '0');
                                ++k;
                            }
                            if (v > 0xFF) fail("octal escape out of range");
                            bytes += static_cast<char>(v);
                        } else {
                            bytes += '\\';  // not an escape: both characters stay
                            bytes += e;
                        }
                    }
                    continue;
                }
                // Source text is UTF-8 but string tokens hold Windows-1252 bytes, so é (U+00E9),
                // two bytes in the file, becomes the single byte 0xE9. Escapes above append their
                // byte directly, without this conversion. The loop does not step i here; it passes
                // its address to the decoder for that.
                if (static_cast<unsigned char>(d) >= 0x80) {
                    std::uint32_t cp = 0;
                    if (!DecodeUtf8(s, &i, &cp)) fail("invalid UTF-8 in a string");
                    std::uint8_t b = 0;
                    if (!ToCp1252(cp, &b)) {
                        char buf[96];
                        std::snprintf(buf, sizeof buf, "character U+%04X is outside Windows-1252", cp);
                        fail(buf);
                    }
                    bytes += static_cast<char>(b);
                    continue;
                }
                bytes += d;
                ++i;
            }
            t.kind = Tok::String;
            t.text = bytes;
        } else {
            static const char* const kTwo[] = {"||", "&&", "==", "!=", "<=", ">=", "<<", ">>"};
            t.kind = Tok::Punct;
            // Pairs are tried before single characters so that << becomes one shift token and not
            // two comparisons. The evaluator relies on this, since it compares whole token texts.
            for (const char* two : kTwo)
                if (i + 1 < n && s[i] == two[0] && s[i + 1] == two[1]) t.text = two;
            if (t.text.empty()) {
                if (std::string(",|&+-*/%(){}~!^<>?:=").find(c) == std::string::npos) {
                    if (header) return out;
                    if (static_cast<unsigned char>(c) >= 0x80) fail("non-ASCII character outside a string");
                    fail(std::string("unexpected character '") + c + "'");
                }
                t.text = std::string(1, c);
            }
            i += t.text.size();
        }
        out.push_back(t);
    }
    return out;
}

// Appends `in` to `out` with macros replaced, recursively. `active` holds the names being
// expanded, and `site` is the token in the file that started it, null at the outermost call. Each
// token that results from a macro is given the position of `site`, so errors point to the place of
// use and not to the definition.
void Source::Expand(const std::vector<Token>& in, std::vector<Token>& out, std::vector<std::string>& active,
                    const Token* site) {
    // `site` can be dereferenced here: it is null only in the outermost call, where callers pass
    // an empty `active`.
    if (active.size() > static_cast<std::size_t>(kMaxExpansionDepth))
        throw Error(WhereOf(*site), "macros nest too deeply");
    for (const Token& t : in) {
        const Token& where = site ? *site : t;
        auto it = t.kind == Tok::Ident ? macros_.find(t.text) : macros_.end();
        // A name found inside its own expansion is passed through as it is. With A defined as B
        // and B as A, the token A expands to B, then to A, and stops there.
        if (it == macros_.end() || std::find(active.begin(), active.end(), t.text) != active.end()) {
            Token copy = t;
            copy.file = where.file;
            copy.line = where.line;
            out.push_back(copy);
            continue;
        }
        // Raised on use, not on definition, so a header may define macros with parameters as long
        // as the script leaves them alone. They still count as defined for #ifdef.
        if (!it->second.usable) throw Error(WhereOf(where), "'" + t.text + "' is a macro zrc cannot expand");
        active.push_back(t.text);
        Expand(it->second.tokens, out, active, &where);
        active.pop_back();
    }
}

// Evaluates the expression of an #if or #elif, starting at offset `from`. Names left over after
// expansion count as 0.
std::int64_t Source::Condition(const std::string& text, std::size_t from, int file, int line, bool header) {
    std::vector<Token> raw = Tokenize(text, from, file, line, header), resolved, expanded;
    // defined NAME / defined(NAME) are answered before expansion.
    for (std::size_t i = 0; i < raw.size(); ++i) {
        // If expansion came first, the name would be gone: with A defined as 5, defined(A) would
        // turn into defined(5). The answer is a number token that keeps the position of `defined`
        // for error messages.
        if (raw[i].kind == Tok::Ident && raw[i].text == "defined") {
            std::size_t j = i + 1;
            bool paren = j < raw.size() && raw[j].text == "(";
            if (paren) ++j;
            if (j >= raw.size() || raw[j].kind != Tok::Ident) throw Error(WhereOf(raw[i]), "defined without a name");
            Token v = raw[i];
            v.kind = Tok::Number;
            v.value = macros_.count(raw[j].text) ? 1 : 0;
            resolved.push_back(v);
            if (paren) {
                ++j;
                if (j >= raw.size() || raw[j].text != ")") throw Error(WhereOf(raw[i]), "defined( not closed");
            }
            i = j;
            continue;
        }
        resolved.push_back(raw[i]);
    }
    std::vector<std::string> active;
    Expand(resolved, expanded, active, nullptr);
    std::size_t at = 0;
    std::int64_t v = Evaluate(expanded, &at, *this, true);
    // Evaluate stops at the first token that does not continue the expression, so leftovers must
    // be caught here: for "1 2" it stops with `at` at 1 of 2.
    if (at != expanded.size()) throw Error({files_[static_cast<std::size_t>(file)], line}, "malformed #if expression");
    return v;
}

// Carries out one directive line. `conds` is the stack of open conditionals of this file, and
// `out` receives the tokens of included files. The caller has made sure that the first non-blank
// character is '#'.
void Source::Directive(const std::string& text, int file, int line, int depth, bool header,
                       std::vector<Conditional>& conds, std::vector<Token>& out) {
    Where where{files_[static_cast<std::size_t>(file)], line};
    std::size_t i = text.find('#') + 1;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    std::size_t b = i;
    while (i < text.size() && IdentChar(text[i])) ++i;
    std::string name = text.substr(b, i - b);
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    bool active = conds.empty() || conds.back().active;

    if (name == "if" || name == "ifdef" || name == "ifndef") {
        bool v = false;
        // Inside a skipped block the condition is not evaluated, so it may use things zrc cannot
        // read. The entry is still pushed, with an inactive parent, so that its #endif does not
        // close the outer block.
        if (active) {
            if (name == "if") {
                v = Condition(text, i, file, line, header) != 0;
            } else {
                std::size_t e = i;
                while (e < text.size() && IdentChar(text[e])) ++e;
                if (e == i) throw Error(where, "#" + name + " without a name");
                v = macros_.count(text.substr(i, e - i)) != 0;
                if (name == "ifndef") v = !v;
            }
        }
        conds.push_back({active, active && v, active && v, false, line});
        return;
    }
    if (name == "elif" || name == "else" || name == "endif") {
        if (conds.empty()) throw Error(where, "#" + name + " without #if");
        Conditional& c = conds.back();
        if (name == "endif") {
            conds.pop_back();
        } else if (c.sawElse) {
            throw Error(where, "#" + name + " after #else");
        } else if (name == "else") {
            c.sawElse = true;
            // `taken` records that some branch has already been chosen. For #if 0, #elif 1, #else,
            // the #elif sets active and taken, and the #else then finds taken set and stays off.
            c.active = c.parentActive && !c.taken;
            c.taken = c.taken || c.active;
        } else {
            // The && chain keeps Condition from running once a branch is taken or when the
            // enclosing block is skipped.
            bool v = c.parentActive && !c.taken && Condition(text, i, file, line, header) != 0;
            c.active = v;
            c.taken = c.taken || v;
        }
        return;
    }
    // Conditionals must be handled above this line to keep the nesting right; other directives in
    // a skipped block have no effect, not even an error for an unknown name.
    if (!active) return;
    if (name == "define") {
        std::size_t e = i;
        while (e < text.size() && IdentChar(text[e])) ++e;
        if (e == i) throw Error(where, "#define without a name");
        std::string macro = text.substr(i, e - i);
        Macro m;
        // Only a parenthesis touching the name starts a parameter list: "#define A (1)" is a plain
        // macro with three tokens.
        if (e < text.size() && text[e] == '(') {
            m.usable = false;  // macros with parameters are not expanded
        } else {
            try {
                // `header` is passed as false on purpose: header mode would return a shortened
                // token list, and the macro would look usable with half its body. This way the
                // fault throws and the catch marks the macro instead.
                m.tokens = Tokenize(text, e, file, line, false);
            } catch (const Error&) {
                if (!header) throw;
                m.usable = false;  // C++ text of a header: harmless until used
            }
        }
        macros_[macro] = m;
    } else if (name == "undef") {
        std::size_t e = i;
        while (e < text.size() && IdentChar(text[e])) ++e;
        macros_.erase(text.substr(i, e - i));
    } else if (name == "include") {
        if (i >= text.size() || (text[i] != '"' && text[i] != '<'))
            throw Error(where, "#include needs \"file\" or <file>");
        char close = text[i] == '"' ? '"' : '>';
        std::size_t e = text.find(close, i + 1);
        if (e == std::string::npos) throw Error(where, "#include name not closed");
        std::string inc = text.substr(i + 1, e - i - 1);
        std::string path = FindInclude(inc, close == '"', file);
        if (path.empty()) {
            // Asked only after the search has failed, so a file of the same name next to the
            // script or in an include folder takes precedence over the built-in names.
            if (IsSystemHeader(inc)) return;  // its names are built in
            throw Error(where, "cannot open include file '" + inc + "'");
        }
        if (depth + 1 > kMaxIncludeDepth) throw Error(where, "includes nest too deeply");
        ReadFile(path, depth + 1, out);
    } else if (name == "error") {
        throw Error(where, "#error " + text.substr(i));
    } else if (name == "pragma" || name == "line" || name == "warning" || name.empty()) {
        // nothing to do
    } else if (!header) {
        throw Error(where, "unknown directive #" + name);
    }
}

// Reads one file and appends its tokens to `out`. Lines are handled strictly in order, so a
// #define or #include affects the lines after it. `conds` is local, which means each #if has to be
// closed in the file that opened it.
void Source::ReadFile(const std::string& path, int depth, std::vector<Token>& out) {
    std::ifstream in(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A UTF-8 byte order mark is dropped; its bytes would otherwise be rejected as non-ASCII
    // characters outside a string.
    if (text.size() >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
    int file = AddFile(path);
    bool header = IsHeader(path);
    std::vector<Conditional> conds;
    for (const Line& l : Lines(text, file, header)) {
        std::size_t first = l.text.find_first_not_of(" \t");
        if (first == std::string::npos) continue;
        if (l.text[first] == '#') {
            Directive(l.text, file, l.number, depth, header, conds, out);
            continue;
        }
        // Text of a header is C++ and is dropped whether or not a conditional is active; only its
        // directives count. Included files with other extensions add their tokens at the place of
        // the #include.
        if (header || (!conds.empty() && !conds.back().active)) continue;
        std::vector<Token> raw = Tokenize(l.text, first, file, l.number, false);
        std::vector<std::string> active;
        Expand(raw, out, active, nullptr);
    }
    if (!conds.empty()) throw Error({path, conds.back().line}, "#if without #endif");
}

// ---- expressions ----
namespace {

// Recursive descent over the token list that computes values while parsing. `at` refers to the
// caller's position, so after a call it stands on the first token not used. Arithmetic is done in
// 64-bit signed integers.
struct Evaluator {
    const std::vector<Token>& t;
    std::size_t& at;
    const Source& source;
    bool undefinedIsZero;

    // Checks the kind as well, so a string whose text is "(" is not taken for a parenthesis.
    bool Is(const char* p) const { return at < t.size() && t[at].kind == Tok::Punct && t[at].text == p; }
    [[noreturn]] void Fail(const std::string& msg) const {
        // At the end of the list the last token supplies the position. This needs a non-empty
        // list, which Evaluate checks before it builds an Evaluator.
        const Token& where = at < t.size() ? t[at] : t.back();
        throw Error(source.WhereOf(where), msg);
    }

    std::int64_t Primary() {
        if (at >= t.size()) Fail("expression expected");
        const Token& k = t[at];
        if (k.kind == Tok::Number) {
            ++at;
            return k.value;
        }
        if (k.kind == Tok::Ident) {
            if (undefinedIsZero) {
                ++at;
                return 0;
            }
            Fail("'" + k.text + "' is not defined");
        }
        if (Is("(")) {
            ++at;
            std::int64_t v = Ternary();
            if (!Is(")")) Fail("')' expected");
            ++at;
            return v;
        }
        // The operand is another Primary, so unary operators bind tighter than binary ones and can
        // be stacked: -2 + 5 is 3, and !!7 is 1.
        for (const char* u : {"-", "+", "~", "!"})
            if (Is(u)) {
                ++at;
                std::int64_t v = Primary();
                switch (u[0]) {
                case '-':
                    return -v;
                case '+':
                    return v;
                case '~':
                    // Cut to 32 bits, so ~0 is 0xFFFFFFFF and not -1. Unary minus is not cut.
                    return ~v & 0xFFFFFFFFll;
                default:
                    return !v;
                }
            }
        if (k.kind == Tok::String) Fail("a number was expected, not a string");
        Fail("a number was expected, not '" + k.text + "'");
    }

    // Binary operators by precedence level, lowest first.
    std::int64_t Level(int level) {
        static const std::vector<std::vector<const char*>> kLevels = {
            {"||"},       {"&&"},     {"|"},          {"^"}, {"&"}, {"==", "!="}, {"<", ">", "<=", ">="},
            {"<<", ">>"}, {"+", "-"}, {"*", "/", "%"}};
        if (level == static_cast<int>(kLevels.size())) return Primary();
        std::int64_t v = Level(level + 1);
        for (;;) {
            const char* op = nullptr;
            for (const char* o : kLevels[static_cast<std::size_t>(level)])
                if (Is(o)) op = o;
            if (!op) return v;
            ++at;
            std::int64_t r = Level(level + 1);
            std::string o = op;
            // Tested before the operator is applied, because integer division by zero is undefined
            // in C++.
            if ((o == "/" || o == "%") && r == 0) Fail("division by zero");
            if (o == "||")
                v = v || r;
            else if (o == "&&")
                v = v && r;
            else if (o == "|")
                v |= r;
            else if (o == "^")
                v ^= r;
            else if (o == "&")
                v &= r;
            else if (o == "==")
                v = v == r;
            else if (o == "!=")
                v = v != r;
            else if (o == "<")
                v = v < r;
            else if (o == ">")
                v = v > r;
            else if (o == "<=")
                v = v <= r;
            else if (o == ">=")
                v = v >= r;
            else if (o == "<<")
                v = r >= 0 && r < 63 ? v << r : 0;
            else if (o == ">>")
                v = r >= 0 && r < 63 ? v >> r : 0;
            else if (o == "+")
                v += r;
            else if (o == "-")
                v -= r;
            else if (o == "*")
                v *= r;
            else if (o == "/")
                v /= r;
            else
                v %= r;
        }
    }

    // Both arms are parsed whatever the condition, since `at` has to move past them. The last arm
    // is again a Ternary, so chains group from the right: 0 ? 1 : 0 ? 2 : 3 is 3.
    std::int64_t Ternary() {
        std::int64_t c = Level(0);
        if (!Is("?")) return c;
        ++at;
        std::int64_t a = Ternary();
        if (!Is(":")) Fail("':' expected");
        ++at;
        std::int64_t b = Ternary();
        return c ? a : b;
    }
};

}  // namespace

// Evaluates one expression starting at *at and leaves *at on the first token after it, so the
// caller decides whether more may follow. Names that are not macros are 0 or an error, depending
// on undefinedIsZero.
std::int64_t Evaluate(const std::vector<Token>& tokens, std::size_t* at, const Source& source, bool undefinedIsZero,
                      bool stopAtOr) {
    if (tokens.empty()) throw Error({source.Files().empty() ? "" : source.Files()[0], 0}, "expression expected");
    Evaluator e{tokens, *at, source, undefinedIsZero};
    // Level 3 is ^, so with stopAtOr a |, &&, || or ? outside parentheses is left for the caller:
    // "1 | 2" returns 1 with *at on the |. Parentheses start again at Ternary, so "(1 | 2)" gives
    // 3.
    return stopAtOr ? e.Level(3) : e.Ternary();
}

}  // namespace zrc
