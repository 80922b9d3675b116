/*
 * Turns the tokens of a script into the finished bytes of its resources. ParseScript runs one
 * Parser, which walks the tokens with a single index that its helpers advance. Statement reads a
 * name and a type and hands over to the method for that type, which builds its data in a Bytes
 * buffer and passes it to Add. String tables are the exception: they are gathered in maps and
 * written as blocks after the last statement. The current language is shared state, so the place
 * of a LANGUAGE statement matters. Faults end the parse with an Error.
 */
#include "Script.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>

#include "Images.h"
#include "win/winres.h"
#include "win/winuser.h"

namespace zrc {
namespace {

// Resource types by ordinal.
constexpr std::uint16_t kCursor = 1, kBitmap = 2, kIcon = 3, kMenu = 4, kDialog = 5, kString = 6, kAccelerator = 9,
                        kRcData = 10, kGroupCursor = 12, kGroupIcon = 14, kVersion = 16;

// Styles the statements add (classic values; the control headers may not be
// part of the build that runs zrc).
constexpr std::uint32_t kDefaultDialogStyle = WS_POPUP | WS_BORDER | WS_SYSMENU;
// DialogCommon writes the point size and face exactly when this bit is in the style, so the bit
// and those fields must stay in step.
constexpr std::uint32_t kSetFont = 0x40;  // DS_SETFONT
// Every control starts from these bits; a NOT in its style can take them away again.
constexpr std::uint32_t kChild = WS_CHILD | WS_VISIBLE;

// Names and types are stored in capitals, so that Add also finds duplicates that differ only in
// case. The cast matters because toupper is undefined for negative values other than EOF, which
// bytes from 0x80 up become where char is signed.
std::string Upper(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Compares whole words without regard to case; the length test keeps MENU from matching MENUEX.
bool SameWord(const std::string& a, const char* b) {
    std::size_t n = std::strlen(b);
    if (a.size() != n) return false;
    for (std::size_t i = 0; i < n; ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Growing output buffer for resource data. Numbers go in low byte first whatever the byte order of
// the machine running the build, and are cut to the width asked for, so range checks belong to the
// caller.
class Bytes {
public:
    void U8(std::uint32_t v) { b_.push_back(static_cast<std::uint8_t>(v)); }
    void U16(std::uint32_t v) {
        U8(v & 0xFF);
        U8((v >> 8) & 0xFF);
    }
    // 0x12345678 is written as 78 56 34 12.
    void U32(std::uint32_t v) {
        U16(v & 0xFFFF);
        U16(v >> 16);
    }
    // No length is stored; the zero byte is what ends the text for a reader.
    void Text(const std::string& s) {
        b_.insert(b_.end(), s.begin(), s.end());
        U8(0);
    }
    void Raw(const std::vector<std::uint8_t>& v) { b_.insert(b_.end(), v.begin(), v.end()); }
    // Pads to a multiple of 4 counted from the start of the buffer, not from the start of the
    // block being written.
    void Pad4() {
        while (b_.size() % 4) U8(0);
    }
    // Overwrites two bytes that must already exist. WriteVersion uses it for a length known only
    // after the data has been written.
    void Put16At(std::size_t at, std::uint32_t v) {
        b_[at] = static_cast<std::uint8_t>(v & 0xFF);
        b_[at + 1] = static_cast<std::uint8_t>((v >> 8) & 0xFF);
    }
    std::size_t Size() const { return b_.size(); }
    // The reference is not const, so that callers can move the bytes out once a resource is
    // complete; a Size() they need has to be taken first.
    std::vector<std::uint8_t>& Data() { return b_; }

private:
    std::vector<std::uint8_t> b_;
};

// A dialog's class, menu or a control's class or text: none, an ordinal or a text.
struct NameOrOrdinal {
    // When false the other fields do not count. ParseControl fills this struct by braces, so the
    // order of the four members matters.
    bool present = false;
    bool isOrdinal = false;
    std::uint16_t ordinal = 0;
    std::string text;
};

// One line of a menu; a popup holds its own items as children. flags is in its output form except
// for the end mark, which depends on the position in the list and is added by WriteMenu.
struct MenuItem {
    std::uint16_t flags = 0;
    std::uint16_t id = 0;
    std::string text;
    bool popup = false;
    std::vector<MenuItem> children;
};

// One shape for the whole version tree: a BLOCK fills children, a VALUE fills value, and the root
// has a value and may have children.
struct VersionNode {
    std::string key;
    std::vector<std::uint8_t> value;
    std::vector<VersionNode> children;
};

// Recursive-descent parser for a single run, since Run moves the results out. It keeps references
// to the source and the tokens, which must outlive it, and needs no more than the token at at_ to
// decide what comes next.
class Parser {
public:
    Parser(Source& source, const std::vector<Token>& tokens) : src_(source), t_(tokens) {}

    std::vector<Resource> Run() {
        while (!AtEnd()) Statement();
        // Has to wait for the last statement, because any later STRINGTABLE may still add an id to
        // a block.
        Strings();
        return std::move(out_);
    }

private:
    // ---- tokens ----
    bool AtEnd() const { return at_ >= t_.size(); }
    Where Here() const {
        if (t_.empty()) return {src_.Files().empty() ? "" : src_.Files()[0], 0};
        return src_.WhereOf(AtEnd() ? t_.back() : t_[at_]);
    }
    // Names the token at at_, the one not yet read. As it never returns, functions with a result
    // can end in it, as Name and ParseControl do.
    [[noreturn]] void Fail(const std::string& msg) const {
        throw Error(Here(), AtEnd() ? "unexpected end of the script (" + msg + ")" : msg);
    }
    // Something missing at the end of what came before: named at the line
    // of the last token read, not where the next statement starts.
    [[noreturn]] void FailAfter(const std::string& msg) const {
        if (at_ > 0 && at_ <= t_.size()) throw Error(src_.WhereOf(t_[at_ - 1]), msg);
        Fail(msg);
    }
    // Tests for the end before touching t_, so a script cut short gives an Error instead of a read
    // past the tokens. The reference stays valid when at_ moves, since the token list is not
    // changed here.
    const Token& Peek() const {
        if (AtEnd()) Fail("more expected");
        return t_[at_];
    }
    const Token& Next() {
        const Token& k = Peek();
        ++at_;
        return k;
    }
    // Only an identifier counts as a keyword; the same letters in quotes are a string.
    bool IsWord(const char* w) const { return !AtEnd() && t_[at_].kind == Tok::Ident && SameWord(t_[at_].text, w); }
    bool IsPunct(const char* p) const { return !AtEnd() && t_[at_].kind == Tok::Punct && t_[at_].text == p; }
    // Steps forward only on a match. On false the index has not moved, so callers can try one
    // keyword after another.
    bool AcceptWord(const char* w) {
        if (!IsWord(w)) return false;
        ++at_;
        return true;
    }
    bool AcceptPunct(const char* p) {
        if (!IsPunct(p)) return false;
        ++at_;
        return true;
    }
    // A missing comma belongs to the line just read, hence FailAfter.
    void Comma() {
        if (!AcceptPunct(",")) FailAfter("',' expected");
    }
    bool AtBegin() const { return IsWord("BEGIN") || IsPunct("{"); }
    bool AtEndOfBlock() const { return IsWord("END") || IsPunct("}"); }
    void Begin() {
        if (!AtBegin()) Fail("BEGIN expected");
        ++at_;
    }
    void End() {
        if (!AtEndOfBlock()) Fail("END expected");
        ++at_;
    }
    // Evaluate gets the address of at_, so the index it moves is the parser's own.
    std::int64_t Expr() { return Evaluate(t_, &at_, src_, false); }
    std::int64_t Expr(std::int64_t min, std::int64_t max, const char* what) {
        // Taken before evaluating, so that a range error points at the start of the expression and
        // not at what follows it.
        Where w = Here();
        std::int64_t v = Expr();
        if (v < min || v > max)
            throw Error(w, std::string(what) + " " + std::to_string(v) + " is out of range (" + std::to_string(min) +
                               " to " + std::to_string(max) + ")");
        return v;
    }
    // Takes signed and unsigned spellings alike: -1 and 65535 both become 0xFFFF.
    std::uint16_t Word16(const char* what) { return static_cast<std::uint16_t>(Expr(-32768, 65535, what)); }
    std::int16_t Coord(const char* what) { return static_cast<std::int16_t>(Expr(-32768, 32767, what)); }
    // The same for 32 bits: -1 and 4294967295 both become 0xFFFFFFFF.
    std::uint32_t Dword(const char* what) {
        return static_cast<std::uint32_t>(Expr(-2147483648LL, 4294967295LL, what));
    }
    // Adjacent strings join.
    std::string Text(const char* what) {
        // The text was due right after the last token read, so that line is named even when the
        // next token is further down.
        if (AtEnd() || Peek().kind != Tok::String) FailAfter(std::string(what) + " expected (a string)");
        std::string s;
        while (!AtEnd() && t_[at_].kind == Tok::String) s += t_[at_++].text;
        return s;
    }
    // A style: terms joined by '|', each may be preceded by NOT to take its
    // bits away from what the statement gives by default.
    std::uint32_t Style(std::uint32_t base) {
        // Terms apply from left to right. With WS_CHILD | WS_VISIBLE as base, "NOT WS_VISIBLE |
        // WS_BORDER" leaves WS_CHILD | WS_BORDER; a later term can set again what an earlier NOT
        // removed.
        for (;;) {
            bool remove = AcceptWord("NOT");
            auto v = static_cast<std::uint32_t>(Evaluate(t_, &at_, src_, false, true));
            base = remove ? base & ~v : base | v;
            if (!AcceptPunct("|")) return base;
        }
    }

    // ---- statements ----
    void Statement() {
        // These two statements have no name in front, so they are tried before Name reads one. A
        // resource can bear either word as its name only in quotes.
        if (AcceptWord("LANGUAGE")) {
            language_ = Language();
            return;
        }
        if (AcceptWord("STRINGTABLE")) {
            StringTable();
            return;
        }
        // The start of the statement, handed down so that Add can blame it for a duplicate found
        // after the whole body has been read.
        Where where = Here();
        ResourceId name = Name("a resource name");
        if (AtEnd()) Fail("resource type expected after the name");
        const Token& type = Peek();
        if (type.kind == Tok::Ident) {
            struct Kind {
                const char* word;
                void (Parser::*parse)(const ResourceId&, const Where&);
            };
            // Words that have a parser of their own. The match is on the whole word, so the order
            // of the rows does not matter.
            static const Kind kKinds[] = {
                {"BITMAP", &Parser::Bitmap},       {"ICON", &Parser::Icon},
                {"CURSOR", &Parser::Cursor},       {"MENU", &Parser::Menu},
                {"MENUEX", &Parser::MenuEx},       {"DIALOG", &Parser::Dialog},
                {"DIALOGEX", &Parser::DialogEx},   {"ACCELERATORS", &Parser::Accelerators},
                {"VERSIONINFO", &Parser::Version}, {"RCDATA", &Parser::RcData},
            };
            for (const Kind& k : kKinds)
                if (SameWord(type.text, k.word)) {
                    // Steps over the type word first: each parse method starts at whatever follows
                    // the type.
                    ++at_;
                    (this->*k.parse)(name, where);
                    return;
                }
            // A word missing from the table is no error but a type of the script's own, kept by
            // name with ordinal 0. The same holds for a quoted type below, even if it spells a
            // keyword.
            ++at_;
            UserData({0, Upper(type.text)}, name, where);
            return;
        }
        if (type.kind == Tok::String) {
            ++at_;
            if (type.text.empty()) Fail("a resource type name may not be empty");
            UserData({0, Upper(type.text)}, name, where);
            return;
        }
        if (type.kind == Tok::Number) {
            // A number leads to UserData even when it is the ordinal of a known type: 5 stores the
            // data as given and does not parse a dialog.
            UserData({static_cast<std::uint16_t>(Expr(1, 65535, "resource type")), {}}, name, where);
            return;
        }
        Fail("resource type expected, not '" + type.text + "'");
    }

    // Packs the language id with the primary language in the low 10 bits and the sublanguage in
    // the 6 above. "9, 1" gives (1 << 10) | 9 = 0x409.
    std::uint16_t Language() {
        auto primary = static_cast<std::uint16_t>(Expr(0, 0x3FF, "language"));
        Comma();
        auto sub = static_cast<std::uint16_t>(Expr(0, 0x3F, "sublanguage"));
        return static_cast<std::uint16_t>((sub << 10) | primary);
    }

    // Gives either a name in capitals with ordinal 0 or an ordinal of at least 1 with no name, so
    // callers can tell the two apart by the ordinal alone.
    ResourceId Name(const char* what) {
        const Token& k = Peek();
        if (k.kind == Tok::String || k.kind == Tok::Ident) {
            ++at_;
            if (k.text.empty()) Fail("a resource name may not be empty");
            return {0, Upper(k.text)};
        }
        // These signs may open an expression as well. The range test comes after evaluation, so a
        // result of 0 or less is refused.
        if (k.kind == Tok::Number || IsPunct("(") || IsPunct("-") || IsPunct("~"))
            return {static_cast<std::uint16_t>(Expr(1, 65535, what)), {}};
        Fail(std::string(what) + " expected");
    }

    // Load and memory options of the 16-bit era: read and ignored.
    void MemoryOptions() {
        while (IsWord("PRELOAD") || IsWord("LOADONCALL") || IsWord("FIXED") || IsWord("MOVEABLE") ||
               IsWord("DISCARDABLE") || IsWord("PURE") || IsWord("IMPURE") || IsWord("SHARED") || IsWord("NONSHARED"))
            ++at_;
    }
    // Statements some resources take before BEGIN; LANGUAGE applies to that resource.
    std::uint16_t OptionalStatements() {
        // Works on a copy, so a LANGUAGE given here does not carry over to later resources. The
        // statements may come in any order, and the last LANGUAGE counts.
        std::uint16_t lang = language_;
        for (;;) {
            if (AcceptWord("LANGUAGE")) {
                lang = Language();
            } else if (AcceptWord("CHARACTERISTICS") || AcceptWord("VERSION")) {
                // Checked to be a 32-bit value, then dropped.
                Dword("value");
            } else {
                return lang;
            }
        }
    }

    void Add(std::uint16_t type, const ResourceId& name, std::vector<std::uint8_t> data, std::uint16_t lang,
             const Where& where) {
        Add(ResourceId{type, {}}, name, std::move(data), lang, where);
    }
    // The single way into out_. Type and name together must be unique; the language is not part of
    // the test, so one name in two languages is refused.
    void Add(const ResourceId& type, const ResourceId& name, std::vector<std::uint8_t> data, std::uint16_t lang,
             const Where& where) {
        for (const Resource& r : out_)
            if (r.type == type && r.name == name)
                throw Error(where, "resource " + (name.ordinal ? std::to_string(name.ordinal) : name.name) +
                                       " of this type is defined twice");
        out_.push_back({type, name, lang, std::move(data)});
    }

    std::string DataFile() {
        const Token& k = Peek();
        if (k.kind != Tok::String) Fail("file name expected (a string)");
        ++at_;
        std::string path = src_.FindFile(k.text, k.file);
        // An empty path is how the search says it found nothing. The index has already moved on,
        // so the error takes its position from k, the file name itself.
        if (path.empty()) throw Error(src_.WhereOf(k), "cannot open file '" + k.text + "'");
        return path;
    }

    template <class F>
    auto FromImage(const Where& where, F read) {
        // The image readers know nothing of scripts, so their ImageError gets the script position
        // here. Other exceptions pass through unchanged.
        try {
            return read();
        } catch (const ImageError& e) {
            throw Error(where, e.what());
        }
    }

    void Bitmap(const ResourceId& name, const Where& where) {
        MemoryOptions();
        // Two positions are kept: at is the file name, blamed for a bad image, and where is the
        // statement, blamed for a duplicate.
        Where at = Here();
        std::string path = DataFile();
        Add(kBitmap, name, FromImage(at, [&] { return ReadBitmapFile(path); }), language_, where);
    }

    // One file becomes several resources: each image goes in under a number from nextIcon_, and a
    // directory listing those numbers goes in under the name from the script. A file with three
    // images adds four resources.
    void Icon(const ResourceId& name, const Where& where) {
        MemoryOptions();
        Where at = Here();
        std::string path = DataFile();
        std::vector<IconImage> images = FromImage(at, [&] { return ReadIconFile(path, false); });
        Bytes group;
        group.U16(0);
        group.U16(zrcfmt::kGroupIcon);
        group.U16(static_cast<std::uint32_t>(images.size()));
        for (const IconImage& img : images) {
            std::uint16_t id = nextIcon_++;
            // Sizes have one byte each. 48 is stored as 48, while 256 does not fit and is stored
            // as 0.
            group.U8(img.width >= 256 ? 0 : static_cast<std::uint32_t>(img.width));
            group.U8(img.height >= 256 ? 0 : static_cast<std::uint32_t>(img.height));
            group.U8(static_cast<std::uint32_t>(img.colors));
            group.U8(0);
            group.U16(1);
            group.U16(static_cast<std::uint32_t>(img.bitCount));
            // This size and the id after it must agree with the image resource added below, since
            // the directory entry refers to that resource by them.
            group.U32(static_cast<std::uint32_t>(img.dib.size()));
            group.U16(id);
            Add(kIcon, {id, {}}, img.dib, language_, where);
        }
        Add(kGroupIcon, name, std::move(group.Data()), language_, where);
    }

    // Works like Icon, but with its own counter, a hot spot in front of each image, and directory
    // entries that hold 16-bit sizes. The hot spot lives in the image resource, not in the
    // directory.
    void Cursor(const ResourceId& name, const Where& where) {
        MemoryOptions();
        Where at = Here();
        std::string path = DataFile();
        std::vector<IconImage> images = FromImage(at, [&] { return ReadIconFile(path, true); });
        Bytes group;
        group.U16(0);
        group.U16(zrcfmt::kGroupCursor);
        group.U16(static_cast<std::uint32_t>(images.size()));
        for (const IconImage& img : images) {
            std::uint16_t id = nextCursor_++;
            Bytes data;
            data.U16(static_cast<std::uint32_t>(img.hotX));
            data.U16(static_cast<std::uint32_t>(img.hotY));
            data.Raw(img.dib);
            group.U16(static_cast<std::uint32_t>(img.width));
            // The height written is that of the DIB, colour and mask rows together, so a cursor of
            // 32 by 32 is listed as 32 by 64.
            group.U16(static_cast<std::uint32_t>(img.height * 2));
            group.U16(1);
            group.U16(static_cast<std::uint32_t>(img.bitCount));
            // Counts the four bytes of the hot spot too: a 32 by 32 cursor of 1 bit with a 40-byte
            // header and two colours has a DIB of 40 + 8 + 256 = 304 bytes and is listed with 308.
            // It must be read before the buffer is moved out below.
            group.U32(static_cast<std::uint32_t>(data.Size()));
            group.U16(id);
            Add(kCursor, {id, {}}, std::move(data.Data()), language_, where);
        }
        Add(kGroupCursor, name, std::move(group.Data()), language_, where);
    }

    // Numbers (16-bit; 32-bit with an L suffix) and strings (their bytes).
    void DataItems(Bytes& b) {
        // Items may be parted by commas or just by space, and a comma before END is accepted.
        // Strings get no NUL, so a script that wants one has to write it.
        Begin();
        while (!AtEndOfBlock()) {
            if (Peek().kind == Tok::String) {
                std::string s = Text("data");
                b.Raw(std::vector<std::uint8_t>(s.begin(), s.end()));
            } else {
                // The suffix has to be looked at before Expr steps over the number.
                bool wide = Peek().isLong;
                std::int64_t v = Expr(-2147483648LL, 4294967295LL, "value");
                if (wide)
                    b.U32(static_cast<std::uint32_t>(v));
                else if (v < -32768 || v > 65535)
                    Fail("value out of 16-bit range (write it with an L suffix)");
                else
                    b.U16(static_cast<std::uint32_t>(v));
            }
            AcceptPunct(",");
        }
        End();
    }

    // Shared by RCDATA and the types without a parser of their own. The data comes either from a
    // file, taken byte for byte, or from a BEGIN block.
    void UserData(const ResourceId& type, const ResourceId& name, const Where& where) {
        MemoryOptions();
        std::uint16_t lang = OptionalStatements();
        // A string at this place is a file name; literal text has to stand inside BEGIN and END.
        if (!AtEnd() && Peek().kind == Tok::String) {
            Where at = Here();
            std::string path = DataFile();
            std::ifstream in(path, std::ios::binary);
            if (!in) throw Error(at, "cannot open file '" + path + "'");
            std::vector<std::uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            Add(type, name, std::move(data), lang, where);
            return;
        }
        Bytes b;
        DataItems(b);
        Add(type, name, std::move(b.Data()), lang, where);
    }

    void RcData(const ResourceId& name, const Where& where) { UserData({kRcData, {}}, name, where); }

    // ---- strings ----
    void StringTable() {
        MemoryOptions();
        std::uint16_t lang = OptionalStatements();
        // Tables are merged by id, and one block can draw on several of them, so the language of
        // the first table serves for all string blocks.
        if (!anyString_) stringLanguage_ = lang;
        anyString_ = true;
        Begin();
        while (!AtEndOfBlock()) {
            Where where = Here();
            auto id = static_cast<std::uint16_t>(Expr(0, 65535, "string id"));
            AcceptPunct(",");
            std::string s = Text("the string");
            // Strings writes the length as 16 bits, so a longer text could not be described.
            if (s.size() > 65535) throw Error(where, "string too long");
            // emplace leaves an existing entry alone and reports it through second. Ids must be
            // unique across all tables of the script, not just within one.
            if (!strings_.emplace(id, s).second)
                throw Error(where, "string " + std::to_string(id) + " is defined twice");
            // Kept for Strings, which may find a clash long after this table was read.
            stringWhere_.emplace(id, where);
        }
        End();
    }

    // Blocks of 16 strings, block n holding ids 16 * (n - 1) to 16 * n - 1.
    void Strings() {
        std::map<std::uint16_t, Bytes> blocks;
        // Indexing the map is enough to create the block, once however many ids share it. Id 35
        // belongs to block 35 / 16 + 1 = 3.
        for (auto& [id, s] : strings_) blocks[static_cast<std::uint16_t>(id / 16 + 1)];
        for (auto& [block, b] : blocks) {
            // All 16 slots are written, because a string is found by counting from the start of
            // its block: id 35 is slot 3 of block 3, which starts at id 32. An id without a string
            // takes a length of 0, the same as an empty string.
            for (std::uint32_t i = 0; i < 16; ++i) {
                std::uint32_t id = (block - 1u) * 16u + i;
                auto it = strings_.find(static_cast<std::uint16_t>(id));
                const std::string s = it == strings_.end() ? std::string() : it->second;
                b.U16(static_cast<std::uint32_t>(s.size()));
                b.Raw(std::vector<std::uint8_t>(s.begin(), s.end()));
            }
            // lower_bound finds the lowest id used in this block. There is one, since only ids in
            // use created blocks, so at() finds its entry.
            Add(kString, {block, {}}, std::move(b.Data()), stringLanguage_,
                stringWhere_.at(strings_.lower_bound(static_cast<std::uint16_t>((block - 1) * 16))->first));
        }
    }

    // ---- menus ----
    void Menu(const ResourceId& name, const Where& where) { MenuCommon(name, where, false); }
    void MenuEx(const ResourceId& name, const Where& where) { MenuCommon(name, where, true); }

    // Both menu forms end in the same layout; ex only changes how the items are read.
    void MenuCommon(const ResourceId& name, const Where& where, bool ex) {
        MemoryOptions();
        std::uint16_t lang = OptionalStatements();
        Begin();
        // MenuItems also takes the closing END, so there is no End call here.
        std::vector<MenuItem> items = MenuItems(ex);
        if (items.empty()) throw Error(where, "a menu needs at least one item");
        Bytes b;
        b.U16(0);
        b.U16(0);
        WriteMenu(b, items);
        Add(kMenu, name, std::move(b.Data()), lang, where);
    }

    // Options may follow each other with or without commas, but after a comma an option must come.
    // Each one adds its bit, so order and repetition make no difference.
    std::uint16_t MenuOptions() {
        std::uint16_t flags = 0;
        for (;;) {
            bool comma = AcceptPunct(",");
            if (AcceptWord("CHECKED"))
                flags |= zrcfmt::kMenuChecked;
            else if (AcceptWord("GRAYED"))
                flags |= zrcfmt::kMenuGrayed;
            else if (AcceptWord("INACTIVE"))
                flags |= zrcfmt::kMenuDisabled;
            else if (AcceptWord("HELP"))
                flags |= zrcfmt::kMenuHelp;
            else if (AcceptWord("MENUBARBREAK"))
                flags |= zrcfmt::kMenuBarBreak;
            else if (AcceptWord("MENUBREAK"))
                flags |= zrcfmt::kMenuBreak;
            else if (comma)
                Fail("menu option expected (CHECKED, GRAYED, INACTIVE, HELP, MENUBARBREAK, MENUBREAK)");
            else
                return flags;
        }
    }

    // The extended form's type and state words as this system's flags.
    static std::uint16_t ExFlags(std::uint32_t type, std::uint32_t state) {
        // Bits outside these masks are dropped without a message. The popup and end marks are in
        // neither, since they follow from the statement and the item's position, not from the
        // numbers in the script.
        std::uint32_t keep = zrcfmt::kMenuBarBreak | zrcfmt::kMenuBreak | zrcfmt::kMenuSeparator | zrcfmt::kMenuHelp;
        std::uint32_t states = zrcfmt::kMenuGrayed | zrcfmt::kMenuDisabled | zrcfmt::kMenuChecked;
        return static_cast<std::uint16_t>((type & keep) | (state & states));
    }

    // Reads items up to and including the END of their block. The caller has already taken BEGIN,
    // and a popup calls this method again for its own block.
    std::vector<MenuItem> MenuItems(bool ex) {
        std::vector<MenuItem> items;
        while (!AtEndOfBlock()) {
            Where where = Here();
            MenuItem item;
            if (AcceptWord("MENUITEM")) {
                if (AcceptWord("SEPARATOR")) {
                    // Text and id stay empty and 0, but WriteMenu still writes both fields for a
                    // separator.
                    item.flags = zrcfmt::kMenuSeparator;
                } else {
                    item.text = Text("the item's text");
                    if (!ex) {
                        Comma();
                        item.id = Word16("command id");
                        item.flags = MenuOptions();
                    } else {
                        // Fields may be left empty between commas and then stay 0: "Open", 5, , 8
                        // gives id 5, type 0 and state 8. The state itself must be there once its
                        // comma is.
                        std::uint32_t type = 0, state = 0;
                        if (AcceptPunct(",")) {
                            if (!IsPunct(",")) item.id = Word16("command id");
                            if (AcceptPunct(",")) {
                                if (!IsPunct(",")) type = Dword("type");
                                if (AcceptPunct(",")) state = Dword("state");
                            }
                        }
                        item.flags = ExFlags(type, state);
                    }
                }
            } else if (AcceptWord("POPUP")) {
                item.popup = true;
                item.text = Text("the popup's text");
                if (!ex) {
                    item.flags = MenuOptions();
                } else {
                    // Same scheme as for items, with a help id as a fourth field. That id is read
                    // so that the script is accepted, and then dropped.
                    std::uint32_t type = 0, state = 0;
                    if (AcceptPunct(",")) {
                        if (!IsPunct(",")) Dword("id");  // popups carry no id in this system's layout
                        if (AcceptPunct(",")) {
                            if (!IsPunct(",")) type = Dword("type");
                            if (AcceptPunct(",")) {
                                if (!IsPunct(",")) state = Dword("state");
                                if (AcceptPunct(",")) Dword("help id");
                            }
                        }
                    }
                    item.flags = ExFlags(type, state);
                }
                // Comes after the options, because both branches above assign flags afresh and
                // would wipe the bit.
                item.flags |= zrcfmt::kMenuPopup;
                Begin();
                item.children = MenuItems(ex);
                // An empty level would have no last item to bear the end mark that WriteMenu sets.
                if (item.children.empty()) throw Error(where, "a popup needs at least one item");
            } else {
                Fail("MENUITEM or POPUP expected");
            }
            items.push_back(std::move(item));
        }
        End();
        return items;
    }

    // Writes depth first: a popup is followed at once by its own items, then by its next sibling.
    // No counts are stored, so the end mark on the last item of each level is what shows where
    // that level stops.
    static void WriteMenu(Bytes& b, const std::vector<MenuItem>& items) {
        for (std::size_t i = 0; i < items.size(); ++i) {
            const MenuItem& m = items[i];
            std::uint16_t flags = m.flags;
            if (i + 1 == items.size()) flags |= zrcfmt::kMenuEnd;
            b.U16(flags);
            // A popup has no id field at all, so a reader must look at the popup flag before it
            // knows what follows.
            if (!m.popup) b.U16(m.id);
            b.Text(m.text);
            if (m.popup) WriteMenu(b, m.children);
        }
    }

    // ---- accelerators ----
    void Accelerators(const ResourceId& name, const Where& where) {
        MemoryOptions();
        std::uint16_t lang = OptionalStatements();
        Begin();
        // One key, held back until the whole table is read, because only then is the last entry
        // known.
        struct Accel {
            std::uint8_t flags;
            std::uint16_t key, cmd;
        };
        std::vector<Accel> list;
        while (!AtEndOfBlock()) {
            Where at = Here();
            std::uint32_t key = 0;
            bool text = false, caret = false;
            if (Peek().kind == Tok::String) {
                std::string s = Text("key");
                text = true;
                // '^' and a letter mean the control character: "^C" and "^c" both give 'C' - 'A' +
                // 1 = 3.
                if (s.size() == 2 && s[0] == '^') {
                    char c = static_cast<char>(std::toupper(static_cast<unsigned char>(s[1])));
                    if (c < 'A' || c > 'Z') throw Error(at, "'^' must be followed by a letter");
                    key = static_cast<std::uint32_t>(c - 'A' + 1);
                    caret = true;
                } else if (s.size() == 1) {
                    // The cast stops sign extension where char is signed; without it 0xE9 would
                    // turn into 0xFFFFFFE9.
                    key = static_cast<std::uint8_t>(s[0]);
                } else {
                    throw Error(at, "an accelerator key is one character, or '^' and a letter");
                }
            } else {
                key = static_cast<std::uint32_t>(Expr(0, 65535, "key"));
            }
            Comma();
            auto cmd = static_cast<std::uint16_t>(Expr(0, 65535, "command id"));
            bool virt = false, ascii = false;
            std::uint8_t flags = 0;
            // Unlike menu options, each option here needs its comma.
            while (AcceptPunct(",")) {
                if (AcceptWord("VIRTKEY"))
                    virt = true;
                else if (AcceptWord("ASCII"))
                    ascii = true;
                else if (AcceptWord("NOINVERT"))
                    flags |= 0x02;
                else if (AcceptWord("SHIFT"))
                    flags |= 0x04;
                else if (AcceptWord("CONTROL"))
                    flags |= 0x08;
                else if (AcceptWord("ALT"))
                    flags |= 0x10;
                else
                    Fail("accelerator option expected (VIRTKEY, ASCII, NOINVERT, SHIFT, CONTROL, ALT)");
            }
            // These tests wait until all options are read, since the options may come in any
            // order. NOINVERT and ALT are accepted without VIRTKEY.
            if (virt && ascii) throw Error(at, "an accelerator is VIRTKEY or ASCII, not both");
            if (virt && caret) throw Error(at, "'^' keys are ASCII keys");
            if (!virt && (flags & (0x04 | 0x08))) throw Error(at, "SHIFT and CONTROL need VIRTKEY");
            if (virt) {
                flags |= 0x01;
                // Virtual keys of letters are their capitals.
                if (text && key >= 'a' && key <= 'z') key -= 'a' - 'A';
            }
            list.push_back({flags, static_cast<std::uint16_t>(key), cmd});
        }
        End();
        if (list.empty()) throw Error(where, "an accelerator table needs at least one key");
        Bytes b;
        for (std::size_t i = 0; i < list.size(); ++i) {
            // The table has no count; the flag on its last entry ends it, which is why an empty
            // table is refused. Every entry takes 8 bytes.
            b.U8(list[i].flags | (i + 1 == list.size() ? zrcfmt::kAccelLast : 0));
            b.U8(0);
            b.U16(list[i].key);
            b.U16(list[i].cmd);
            b.U16(0);
        }
        Add(kAccelerator, name, std::move(b.Data()), lang, where);
    }

    // ---- dialogs ----
    void Dialog(const ResourceId& name, const Where& where) { DialogCommon(name, where, false); }
    void DialogEx(const ResourceId& name, const Where& where) { DialogCommon(name, where, true); }

    // Three forms that a reader tells apart by the first byte: zero for none, the mark followed by
    // a 16-bit ordinal, or the text itself with its ending zero.
    static void WriteNameOrOrdinal(Bytes& b, const NameOrOrdinal& n) {
        if (!n.present) {
            b.U8(0);
        } else if (n.isOrdinal) {
            b.U8(zrcfmt::kOrdinalMark);
            b.U16(n.ordinal);
        } else {
            b.Text(n.text);
        }
    }

    NameOrOrdinal TextOrOrdinal(const char* what) {
        NameOrOrdinal n;
        n.present = true;
        if (Peek().kind == Tok::String) {
            n.text = Text(what);
            // Such a text would be read back as the mark of an ordinal, with its next two bytes
            // taken for the number.
            if (!n.text.empty() && static_cast<std::uint8_t>(n.text[0]) == zrcfmt::kOrdinalMark)
                Fail("a text may not start with the character 0xFF");
            // An empty text and no text are written alike, as a single zero byte.
            if (n.text.empty()) n.present = false;
        } else if (Peek().kind == Tok::Ident) {
            n.text = Upper(Next().text);  // a named resource
        } else {
            n.isOrdinal = true;
            n.ordinal = Word16(what);
        }
        return n;
    }

    NameOrOrdinal ControlClass() {
        static const struct {
            const char* name;
            std::uint16_t ordinal;
        } kClasses[] = {{"BUTTON", zrcfmt::kClassButton},       {"EDIT", zrcfmt::kClassEdit},
                        {"STATIC", zrcfmt::kClassStatic},       {"LISTBOX", zrcfmt::kClassListBox},
                        {"SCROLLBAR", zrcfmt::kClassScrollBar}, {"COMBOBOX", zrcfmt::kClassComboBox}};
        NameOrOrdinal n;
        n.present = true;
        // A number is taken as the ordinal of a class without comparing it with the table.
        if (Peek().kind == Tok::Number) {
            n.isOrdinal = true;
            n.ordinal = static_cast<std::uint16_t>(Expr(1, 65535, "class"));
            return n;
        }
        if (Peek().kind != Tok::String && Peek().kind != Tok::Ident) Fail("control class expected");
        n.text = Peek().kind == Tok::String ? Text("class") : Next().text;
        if (n.text.empty()) Fail("control class expected");
        // A known class name is stored as its ordinal. The text stays in n, but WriteNameOrOrdinal
        // looks at isOrdinal first and does not write it. Other names remain texts, in the case
        // the script used.
        for (const auto& k : kClasses)
            if (SameWord(n.text, k.name)) {
                n.isOrdinal = true;
                n.ordinal = k.ordinal;
            }
        return n;
    }

    // A parsed control, kept until all are read because their count goes in front of them. Text
    // may be an ordinal as well, as when an ICON control names its icon by number.
    struct Control {
        std::uint32_t style = 0, exStyle = 0;
        std::int16_t x = 0, y = 0, cx = 0, cy = 0;
        std::uint16_t id = 0;
        NameOrOrdinal cls, text;
    };

    // The rest of a control after its id: x, y, cx, cy [, style [, exstyle [, help id]]].
    void ControlRest(Control& c, bool ex, std::uint32_t base, bool sizeOptional = false) {
        Comma();
        c.x = Coord("x");
        Comma();
        c.y = Coord("y");
        // Without a comma after y the statement ends here and the size stays 0. Once the comma is
        // there, both width and height must follow.
        if (sizeOptional && !IsPunct(",")) {
            c.style = base;
            return;
        }
        Comma();
        c.cx = Coord("width");
        Comma();
        c.cy = Coord("height");
        c.style = base;
        // The script's style is worked into base, not put in its place, so the bits that come with
        // the statement stay unless a NOT removes them.
        if (AcceptPunct(",")) c.style = Style(base);
        if (AcceptPunct(",")) c.exStyle = Dword("extended style");
        if (ex && AcceptPunct(",")) Dword("help id");
    }

    Control ParseControl(bool ex) {
        struct Kind {
            const char* word;
            std::uint16_t cls;
            std::uint32_t style;
            // False for statements that go straight from the word to the id, such as EDITTEXT and
            // LISTBOX.
            bool textFirst;
        };
        // Each word fixes a class and the bits that make the variant; WS_CHILD and WS_VISIBLE are
        // added where the row is used.
        static const Kind kKinds[] = {
            {"LTEXT", zrcfmt::kClassStatic, 0x0 | WS_GROUP, true},                  // SS_LEFT
            {"RTEXT", zrcfmt::kClassStatic, 0x2 | WS_GROUP, true},                  // SS_RIGHT
            {"CTEXT", zrcfmt::kClassStatic, 0x1 | WS_GROUP, true},                  // SS_CENTER
            {"PUSHBUTTON", zrcfmt::kClassButton, 0x0 | WS_TABSTOP, true},           // BS_PUSHBUTTON
            {"DEFPUSHBUTTON", zrcfmt::kClassButton, 0x1 | WS_TABSTOP, true},        // BS_DEFPUSHBUTTON
            {"CHECKBOX", zrcfmt::kClassButton, 0x2 | WS_TABSTOP, true},             // BS_CHECKBOX
            {"AUTOCHECKBOX", zrcfmt::kClassButton, 0x3 | WS_TABSTOP, true},         // BS_AUTOCHECKBOX
            {"RADIOBUTTON", zrcfmt::kClassButton, 0x4 | WS_TABSTOP, true},          // BS_RADIOBUTTON
            {"STATE3", zrcfmt::kClassButton, 0x5 | WS_TABSTOP, true},               // BS_3STATE
            {"AUTO3STATE", zrcfmt::kClassButton, 0x6 | WS_TABSTOP, true},           // BS_AUTO3STATE
            {"GROUPBOX", zrcfmt::kClassButton, 0x7, true},                          // BS_GROUPBOX
            {"AUTORADIOBUTTON", zrcfmt::kClassButton, 0x9 | WS_TABSTOP, true},      // BS_AUTORADIOBUTTON
            {"PUSHBOX", zrcfmt::kClassButton, 0xA | WS_TABSTOP, true},              // BS_PUSHBOX
            {"EDITTEXT", zrcfmt::kClassEdit, 0x0 | WS_BORDER | WS_TABSTOP, false},  // ES_LEFT
            {"COMBOBOX", zrcfmt::kClassComboBox, 0x1 | WS_TABSTOP, false},          // CBS_SIMPLE
            {"LISTBOX", zrcfmt::kClassListBox, 0x1 | WS_BORDER, false},             // LBS_NOTIFY
            {"SCROLLBAR", zrcfmt::kClassScrollBar, 0x0, false},                     // SBS_HORZ
        };
        Control c;
        // Has its style before the position and names its class itself, so it cannot share
        // ControlRest.
        if (AcceptWord("CONTROL")) {
            c.text = TextOrOrdinal("text");
            Comma();
            c.id = Word16("control id");
            Comma();
            c.cls = ControlClass();
            Comma();
            c.style = Style(kChild);
            Comma();
            c.x = Coord("x");
            Comma();
            c.y = Coord("y");
            Comma();
            c.cx = Coord("width");
            Comma();
            c.cy = Coord("height");
            if (AcceptPunct(",")) c.exStyle = Dword("extended style");
            if (ex && AcceptPunct(",")) Dword("help id");
            return c;
        }
        // Kept out of the table because it alone may leave out the width and height.
        if (AcceptWord("ICON")) {
            c.cls = {true, true, zrcfmt::kClassStatic, {}};
            c.text = TextOrOrdinal("icon");
            Comma();
            c.id = Word16("control id");
            ControlRest(c, ex, kChild | 0x3, true);  // SS_ICON
            return c;
        }
        for (const Kind& k : kKinds)
            if (AcceptWord(k.word)) {
                // In member order: present, isOrdinal, ordinal, text.
                c.cls = {true, true, k.cls, {}};
                if (k.textFirst) {
                    c.text = TextOrOrdinal("text");
                    Comma();
                }
                c.id = Word16("control id");
                ControlRest(c, ex, kChild | k.style);
                return c;
            }
        Fail("control statement expected (CONTROL, LTEXT, PUSHBUTTON, EDITTEXT, ...)");
    }

    // Reads both dialog forms into one layout. The extended form's help ids, font details and
    // creation data are read so that such scripts are accepted, but nothing of them is written.
    void DialogCommon(const ResourceId& name, const Where& where, bool ex) {
        MemoryOptions();
        std::int16_t x = Coord("x");
        Comma();
        std::int16_t y = Coord("y");
        Comma();
        std::int16_t cx = Coord("width");
        Comma();
        std::int16_t cy = Coord("height");
        if (ex && AcceptPunct(",")) Dword("help id");
        std::uint32_t style = kDefaultDialogStyle, exStyle = 0;
        bool hasCaption = false, hasFont = false;
        std::string caption, face;
        std::uint16_t points = 0;
        NameOrOrdinal menu, cls;
        std::uint16_t lang = language_;
        while (!AtBegin()) {
            if (AcceptWord("STYLE")) {
                // Starts from 0, so a STYLE statement replaces the default style as a whole.
                style = Style(0);
            } else if (AcceptWord("EXSTYLE")) {
                exStyle = Dword("extended style");
            } else if (AcceptWord("CAPTION")) {
                caption = Text("caption");
                hasCaption = true;
            } else if (AcceptWord("FONT")) {
                // The lower limit of 1 leaves 0 to mean that no FONT was given.
                points = static_cast<std::uint16_t>(Expr(1, 255, "point size"));
                Comma();
                face = Text("font face");
                hasFont = true;
                // The extended form's weight, italic and character set: not kept.
                for (int i = 0; i < 3 && AcceptPunct(","); ++i) Expr();
            } else if (AcceptWord("MENU")) {
                ResourceId m = Name("menu");
                menu.present = true;
                // Name gives ordinal 0 only along with a name, so this test settles which of the
                // two is in use.
                menu.isOrdinal = m.ordinal != 0;
                menu.ordinal = m.ordinal;
                menu.text = m.name;
            } else if (AcceptWord("CLASS")) {
                cls = TextOrOrdinal("class");
            } else if (AcceptWord("LANGUAGE")) {
                lang = Language();
            } else if (AcceptWord("CHARACTERISTICS") || AcceptWord("VERSION")) {
                Dword("value");
            } else {
                Fail("dialog statement or BEGIN expected");
            }
        }
        // Done after the loop, because a STYLE standing below CAPTION or FONT would otherwise wipe
        // these bits.
        if (hasCaption) style |= WS_CAPTION;
        if (hasFont) style |= kSetFont;
        Begin();
        std::vector<Control> controls;
        while (!AtEndOfBlock()) {
            controls.push_back(ParseControl(ex));
            // A control starts with a keyword of its own, so a BEGIN at this point can only open
            // creation data.
            if (ex && AtBegin()) {
                // Creation data of the extended form: not kept.
                Bytes ignored;
                DataItems(ignored);
            }
        }
        End();
        // The count is written as 16 bits.
        if (controls.size() > 65535) throw Error(where, "too many controls");
        Bytes b;
        b.U32(style);
        b.U32(exStyle);
        b.U16(static_cast<std::uint32_t>(controls.size()));
        for (std::int16_t v : {x, y, cx, cy}) b.U16(static_cast<std::uint16_t>(v));
        WriteNameOrOrdinal(b, menu);
        WriteNameOrOrdinal(b, cls);
        b.Text(caption);
        // Tests the style and not hasFont, since STYLE can set the bit without a FONT. In that
        // case 8 points and an empty face are written, so that the fields the bit announces are
        // there.
        if (style & kSetFont) {
            b.U16(points ? points : 8);
            b.Text(face);
        }
        for (const Control& c : controls) {
            b.U32(c.style);
            b.U32(c.exStyle);
            for (std::int16_t v : {c.x, c.y, c.cx, c.cy}) b.U16(static_cast<std::uint16_t>(v));
            b.U16(c.id);
            WriteNameOrOrdinal(b, c.cls);
            WriteNameOrOrdinal(b, c.text);
            b.U16(0);
        }
        Add(kDialog, name, std::move(b.Data()), lang, where);
    }

    // ---- version ----
    void Version(const ResourceId& name, const Where& where) {
        MemoryOptions();
        std::uint32_t fileVersion[2] = {0, 0}, productVersion[2] = {0, 0};
        std::uint32_t flagsMask = 0, flags = 0, os = 0, type = 0, subtype = 0;
        // Reads one to four parts and packs them in pairs, the first of each pair in the high
        // half. "1, 2, 3, 4" gives 0x00010002 and 0x00030004; parts left out count as 0, so "5"
        // gives 0x00050000 and 0.
        auto quad = [&](std::uint32_t* out) {
            std::uint32_t parts[4] = {0, 0, 0, 0};
            for (int i = 0; i < 4; ++i) {
                parts[i] = static_cast<std::uint32_t>(Expr(0, 65535, "version part"));
                if (!AcceptPunct(",")) break;
            }
            out[0] = (parts[0] << 16) | parts[1];
            out[1] = (parts[2] << 16) | parts[3];
        };
        // The statements may come in any order; one given twice keeps its last value, and one left
        // out stays 0.
        while (!AtBegin()) {
            if (AcceptWord("FILEVERSION"))
                quad(fileVersion);
            else if (AcceptWord("PRODUCTVERSION"))
                quad(productVersion);
            else if (AcceptWord("FILEFLAGSMASK"))
                flagsMask = Dword("flags mask");
            else if (AcceptWord("FILEFLAGS"))
                flags = Dword("flags");
            else if (AcceptWord("FILEOS"))
                os = Dword("operating system");
            else if (AcceptWord("FILETYPE"))
                type = Dword("file type");
            else if (AcceptWord("FILESUBTYPE"))
                subtype = Dword("file subtype");
            else
                Fail("version statement or BEGIN expected");
        }
        Begin();
        VersionNode root;
        root.key = "VS_VERSION_INFO";
        Bytes fixed;
        // The fields in the order of VS_FIXEDFILEINFO: 13 values of 32 bits, 52 bytes in all.
        for (std::uint32_t v : {0xFEEF04BDu, 0x00010000u, fileVersion[0], fileVersion[1], productVersion[0],
                                productVersion[1], flagsMask, flags, os, type, subtype, 0u, 0u})
            fixed.U32(v);
        root.value = std::move(fixed.Data());
        // Takes the closing END as well.
        root.children = VersionBlocks();
        Bytes b;
        WriteVersion(b, root, where);
        Add(kVersion, name, std::move(b.Data()), language_, where);
    }

    // Reads blocks and values up to and including END, calling itself for each BLOCK, so blocks
    // may nest.
    std::vector<VersionNode> VersionBlocks() {
        std::vector<VersionNode> nodes;
        while (!AtEndOfBlock()) {
            VersionNode n;
            if (AcceptWord("BLOCK")) {
                n.key = Text("block name");
                Begin();
                n.children = VersionBlocks();
            } else if (AcceptWord("VALUE")) {
                n.key = Text("value name");
                // Texts alone make a text value (with its NUL); numbers make
                // 16-bit words (32-bit with an L suffix).
                Bytes v;
                // Both kinds are noted and judged after the loop, because a mix shows only once
                // all parts are read.
                bool anyNumber = false, anyText = false;
                std::string text;
                while (AcceptPunct(",")) {
                    if (Peek().kind == Tok::String) {
                        std::string s = Text("value");
                        text += s;
                        v.Raw(std::vector<std::uint8_t>(s.begin(), s.end()));
                        anyText = true;
                    } else {
                        bool wide = Peek().isLong;
                        std::int64_t x = Expr(-2147483648LL, 4294967295LL, "value");
                        if (wide)
                            v.U32(static_cast<std::uint32_t>(x));
                        else if (x < -32768 || x > 65535)
                            Fail("value out of 16-bit range (write it with an L suffix)");
                        else
                            v.U16(static_cast<std::uint32_t>(x));
                        anyNumber = true;
                    }
                }
                if (anyText && anyNumber) Fail("a version value is texts or numbers, not both");
                // Parts join with a single NUL at the very end, even across commas: "a", "b" gives
                // the three bytes 'a', 'b', 0.
                if (anyText) {
                    n.value.assign(text.begin(), text.end());
                    n.value.push_back(0);
                } else {
                    // A VALUE without any comma comes through here too and has an empty value.
                    n.value = std::move(v.Data());
                }
            } else {
                Fail("BLOCK or VALUE expected");
            }
            nodes.push_back(std::move(n));
        }
        End();
        return nodes;
    }

    void WriteVersion(Bytes& b, const VersionNode& n, const Where& where) {
        // Writes a node and then its children inside it, so that every length spans the whole
        // subtree. Each block starts at a multiple of 4, which makes the padding right within the
        // block as well as within the buffer.
        std::size_t start = b.Size();
        b.U16(0);  // length, below
        b.U16(static_cast<std::uint32_t>(n.value.size()));
        b.Text(n.key);
        // Brings the value to a multiple of 4: the key "Comments" takes 4 + 9 = 13 bytes with both
        // numbers in front, so 3 zeros follow.
        b.Pad4();
        b.Raw(n.value);
        for (const VersionNode& c : n.children) {
            // Padding goes before a child, not after it. A child's own length therefore leaves out
            // the zeros that follow it, while the parent's length includes those between its
            // children.
            b.Pad4();
            WriteVersion(b, c, where);
        }
        std::size_t length = b.Size() - start;
        // U16 above keeps only the low 16 bits of a larger size; the throw makes sure that such a
        // buffer never reaches Add.
        if (length > 0xFFFF || n.value.size() > 0xFFFF) throw Error(where, "version block too large");
        b.Put16At(start, static_cast<std::uint32_t>(length));
    }

    Source& src_;
    const std::vector<Token>& t_;
    std::size_t at_ = 0;
    // Set by a LANGUAGE statement standing on its own and valid until the next one; 0 before the
    // first.
    std::uint16_t language_ = 0;
    std::vector<Resource> out_;
    // The strings of all tables by id. Strings relies on the sorted order to find the first id of
    // a block.
    std::map<std::uint16_t, std::string> strings_;
    std::map<std::uint16_t, Where> stringWhere_;
    std::uint16_t stringLanguage_ = 0;
    bool anyString_ = false;
    // Separate counters, because icon and cursor images are different types and may share numbers.
    // They start at 1, as ordinal 0 marks a name.
    std::uint16_t nextIcon_ = 1, nextCursor_ = 1;
};

}  // namespace

// Each call has a parser of its own, so language, strings and image numbers start afresh for every
// script.
std::vector<Resource> ParseScript(Source& source, const std::vector<Token>& tokens) {
    Parser p(source, tokens);
    return p.Run();
}

}  // namespace zrc
