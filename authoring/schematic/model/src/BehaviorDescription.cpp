// The description side file of a script file, and the script lookups.
#include "sys/files.h"
#include "schematic/model/BehaviorDescription.h"

#include <strings.h>

#include <cstdio>
#include <cstring>

#include "Qz2/QzBeObject.h"
#include "Qz2/QzBehavior.h"
#include "Qz2/QzClassTable.h"
#include "schematic/model/VNode.h"
#include "schematic/model/VScript.h"
#include "schematic/model/VTypes.h"

namespace {

// Index of the first character of the file name (after the last separator).
std::size_t FileNameStart(const std::string& path) {
    // Both separators count, so mixed paths work. A path with no separator starts at 0, and one
    // that ends in a separator gives its length, which leaves an empty file name.
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? 0 : slash + 1;
}

// Index of the extension's dot inside the file name, or npos.
std::size_t ExtensionDot(const std::string& path) {
    const std::size_t dot = path.rfind('.');
    // A dot in a directory is not an extension: in "a.b/run" the last dot is at 1 but the name
    // starts at 4, so npos is returned.
    if (dot == std::string::npos || dot < FileNameStart(path)) return std::string::npos;
    return dot;
}

int CompareNoCase(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()); }

// Reads bytes up to a newline (not kept) or the end of the file.
std::string ReadLine(std::FILE* f) {
    std::string line;
    for (int c = std::fgetc(f); c != EOF && c != '\n'; c = std::fgetc(f)) line.push_back(static_cast<char>(c));
    return line;
}

void PutLE32(unsigned char* out, std::uint32_t v) {
    // The lowest byte goes first whatever the host's byte order, so 0x0102 is stored as 02 01 00
    // 00 and GetLE32 reads it back on another machine.
    for (int i = 0; i < 4; ++i) out[i] = static_cast<unsigned char>(v >> (8 * i));
}

std::uint32_t GetLE32(const unsigned char* in) {
    // Each byte is widened to unsigned before its shift; as a plain int, a top byte of 0x80 or
    // more would be shifted into the sign bit.
    return static_cast<std::uint32_t>(in[0]) | static_cast<std::uint32_t>(in[1]) << 8 |
           static_cast<std::uint32_t>(in[2]) << 16 | static_cast<std::uint32_t>(in[3]) << 24;
}

}  // namespace

std::string BehaviorDescription::SideFilePath(const char* scriptPath) {
    std::string path = scriptPath ? scriptPath : "";
    const std::size_t dot = ExtensionDot(path);
    if (dot == std::string::npos) return path + ".dsc";
    // The dot itself is kept, so "run.txt" becomes "run.dsc"; a name without an extension gets
    // ".dsc" appended above.
    return path.substr(0, dot + 1) + "dsc";
}

BehaviorDescription::BehaviorDescription(const char* scriptPath)
    : scriptPath_(scriptPath ? scriptPath : ""), path_(SideFilePath(scriptPath)) {
    const std::size_t start = FileNameStart(scriptPath_);
    const std::size_t dot = ExtensionDot(scriptPath_);
    // The title is the bare file name: for "dir/run.txt" the name starts at 4 and the dot is at 7,
    // so three characters, "run", are taken.
    title_ = scriptPath_.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
}

bool BehaviorDescription::Read() {
    // A script that is itself named ".dsc" has no side file of its own.
    if (path_ == scriptPath_) return false;
    std::FILE* f = zsys::FileOpen(path_.c_str(), "rb");
    if (!f) return false;
    unsigned char word[4];
    // The order is the one Write uses: class id, version bits, name line, author line,
    // description. A file too short for a number leaves that member as it was.
    if (std::fread(word, 1, 4, f) == 4) classId = static_cast<std::int32_t>(GetLE32(word));
    if (std::fread(word, 1, 4, f) == 4) {
        const std::uint32_t bits = GetLE32(word);
        std::memcpy(&version, &bits, 4);
    }
    name = ReadLine(f);
    author = ReadLine(f);
    std::string rest;
    char buffer[4096];
    // The description is the remainder of the file, not one line, so it may hold newlines; name
    // and author end at their first newline and must not contain one.
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) rest.append(buffer, n);
    if (!rest.empty()) {
        rest.pop_back();  // the writer's closing newline
        description = rest;
    }
    std::fclose(f);
    return true;
}

bool BehaviorDescription::Write() {
    if (path_ == scriptPath_) return false;
    std::FILE* f = zsys::FileOpen(path_.c_str(), "wb");
    if (!f) return false;
    unsigned char head[8];
    PutLE32(head, static_cast<std::uint32_t>(classId));
    std::uint32_t bits;
    // The bit pattern of version is stored, not its converted value, so the fraction survives;
    // Read reverses this with the same four-byte copy.
    std::memcpy(&bits, &version, 4);
    PutLE32(head + 4, bits);
    bool ok = std::fwrite(head, 1, 8, f) == 8;
    for (const std::string* text : {&name, &author, &description}) {
        ok = ok && std::fwrite(text->data(), 1, text->size(), f) == text->size();
        ok = ok && std::fputc('\n', f) != EOF;
    }
    // fclose stands first so that the file is closed even after a failed write, and because
    // buffered bytes may fail to reach the disk only at this point.
    return std::fclose(f) == 0 && ok;
}

int BehaviorDescription::Compare(const BehaviorDescription& other, int column) const {
    switch (column) {
    case 0:
        return CompareNoCase(title_, other.title_);
    case 1: {
        const char* a = QzClassIDToString(classId);
        const char* b = QzClassIDToString(other.classId);
        if (!a || !b || !*a || !*b) return 0;
        return strcasecmp(a, b);
    }
    case 3:
        return CompareNoCase(description, other.description);
    case 4:
        // Newer versions first, as the lists have always shown them,
        // with equal versions comparing equal.
        if (version < other.version) return 1;
        if (version > other.version) return -1;
        return 0;
    case 5:
        return CompareNoCase(author, other.author);
    default:
        return 0;
    }
}

bool IsScriptGraphHidden(QzObject* object) {
    if (!object || !QzIsChildClassOf(object, QZCID_BEHAVIOR)) return false;
    VNode* node = GetNodeFromQzObject(object);
    // A behavior without a script node counts as hidden, while an object that is no behavior at
    // all gives false. The answer therefore depends on the node map being filled.
    if (!node || !IsVNodeKindOf(node, VT_SCRIPT)) return true;
    return static_cast<VScript*>(node->GetObject())->IsGraphHidden() != 0;
}

QzBehavior* GetFirstShownScript(QzObject* object) {
    if (!object || !QzIsChildClassOf(object, QZCID_BEOBJECT)) return nullptr;
    QzBeObject* owner = static_cast<QzBeObject*>(object);
    // Scripts are tried in the engine's order and the lowest index that is not hidden wins; null
    // means there is none.
    for (int i = 0; i < owner->GetScriptCount(); ++i) {
        QzBehavior* script = owner->GetScript(i);
        if (script && !IsScriptGraphHidden(script)) return script;
    }
    return nullptr;
}
