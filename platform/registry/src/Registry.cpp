// The registry store: an in-memory tree mirrored in a text file.
//
// File format, one item per line (lines that do not parse are kept as they
// are and written back, a section whose key line does not parse with all
// its lines, so a damaged file loses nothing at the next write):
//   ZELK REGISTRY 1
//   [HKEY_CURRENT_USER\Software\Quendral]      a key; %HH escapes bytes
//   "Name"=sz:"text"                           REG_SZ, C escapes
//   @=sz:"text"                                the default value
//   "Count"=dword:0000000a                     REG_DWORD
//   "Data"=hex(3):01,02,ff                     any type as its bytes
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cerrno>
#include <ctime>
#include <functional>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "registry/registry.h"
#include "sys/errors.h"
#include "sys/files.h"
#include "sys/paths.h"

namespace {

constexpr int kHiveCount = 4;
const char* const kHiveNames[kHiveCount] = {"HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE",
                                            "HKEY_USERS"};
constexpr std::size_t kMaxKeyName = 255;
constexpr std::size_t kMaxValueName = 16383;

struct Value {
    std::string name;
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
};

struct Key {
    std::string name;
    std::vector<Value> values;
    // Each value's position by its name folded to lower case: a key may
    // hold many thousands of values.
    std::unordered_map<std::string, std::size_t> valueAt;
    std::vector<std::unique_ptr<Key>> subkeys;  // in name order, without regard to case
    std::vector<std::string> unread;            // lines of its section that did not parse, as they were
    bool isVolatile = false;
    FILETIME lastWrite{};
};

int CompareNoCase(const std::string& a, const std::string& b) { return _stricmp(a.c_str(), b.c_str()); }

// The name as callers can ask for it (up to a zero byte the file may hold
// in it) in lower case.
std::string Folded(const std::string& name) {
    std::string folded = name.c_str();
    for (char& c : folded) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return folded;
}

FILETIME Now() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return zsys::FileTimeFromUnix(ts.tv_sec, ts.tv_nsec);
}

// Where a subkey of that name is or would go.
std::vector<std::unique_ptr<Key>>::iterator SubkeyPlace(Key* key, const std::string& name) {
    return std::lower_bound(
        key->subkeys.begin(), key->subkeys.end(), name,
        [](const std::unique_ptr<Key>& k, const std::string& n) { return CompareNoCase(k->name, n) < 0; });
}

Key* FindSubkey(Key* key, const std::string& name) {
    auto at = SubkeyPlace(key, name);
    return at != key->subkeys.end() && CompareNoCase((*at)->name, name) == 0 ? at->get() : nullptr;
}

Key* AddSubkey(Key* key, const std::string& name) {
    auto fresh = std::make_unique<Key>();
    fresh->name = name;
    fresh->lastWrite = Now();
    Key* raw = fresh.get();
    key->subkeys.insert(SubkeyPlace(key, name), std::move(fresh));
    return raw;
}

Value* FindValue(Key* key, const std::string& name) {
    auto at = key->valueAt.find(Folded(name));
    return at == key->valueAt.end() ? nullptr : &key->values[at->second];
}

// Sets a value, added after the others when new.
void PutValue(Key* key, Value v) {
    if (Value* existing = FindValue(key, v.name)) {
        existing->type = v.type;
        existing->data = std::move(v.data);
        return;
    }
    key->valueAt.emplace(Folded(v.name), key->values.size());
    key->values.push_back(std::move(v));
}

bool EraseValue(Key* key, const std::string& name) {
    auto at = key->valueAt.find(Folded(name));
    if (at == key->valueAt.end()) return false;
    const std::size_t gone = at->second;
    key->valueAt.erase(at);
    key->values.erase(key->values.begin() + static_cast<std::ptrdiff_t>(gone));
    for (auto& [folded, position] : key->valueAt)
        if (position > gone) --position;
    return true;
}

void ClearKey(Key* key) {
    key->subkeys.clear();
    key->values.clear();
    key->valueAt.clear();
    key->unread.clear();
}

// Splits "a\b\c" into its names; empty names (doubled or trailing
// separators) are passed over. False for a name longer than allowed.
bool SplitKeyPath(const char* path, std::vector<std::string>& parts) {
    parts.clear();
    if (!path) return true;
    std::string current;
    for (const char* p = path;; ++p) {
        if (*p == '\\' || *p == '\0') {
            if (!current.empty()) {
                if (current.size() > kMaxKeyName) return false;
                parts.push_back(current);
            }
            current.clear();
            if (*p == '\0') break;
        } else {
            current += *p;
        }
    }
    return true;
}

// ---- the file's text forms

std::string EscapeKeyName(const std::string& name) {
    std::string out;
    for (unsigned char c : name) {
        if (c < 0x20 || c == 0x7F || c == '%' || c == '[' || c == ']') {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool UnescapeKeyName(const std::string& text, std::string& out) {
    out.clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%') {
            if (i + 2 >= text.size()) return false;
            int hi = HexDigit(text[i + 1]), lo = HexDigit(text[i + 2]);
            if (hi < 0 || lo < 0) return false;
            out += static_cast<char>(hi * 16 + lo);
            i += 2;
        } else {
            out += text[i];
        }
    }
    return true;
}

std::string Quote(const char* data, std::size_t size) {
    std::string out = "\"";
    for (std::size_t i = 0; i < size; ++i) {
        unsigned char c = static_cast<unsigned char>(data[i]);
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '"':
            out += "\\\"";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20 || c == 0x7F) {
                char hex[8];
                std::snprintf(hex, sizeof hex, "\\x%02X", c);
                out += hex;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    return out + "\"";
}

// Reads a quoted string at text[pos]; pos ends after the closing quote.
bool Unquote(const std::string& text, std::size_t& pos, std::string& out) {
    out.clear();
    if (pos >= text.size() || text[pos] != '"') return false;
    for (++pos; pos < text.size(); ++pos) {
        char c = text[pos];
        if (c == '"') {
            ++pos;
            return true;
        }
        if (c != '\\') {
            out += c;
            continue;
        }
        if (++pos >= text.size()) return false;
        switch (text[pos]) {
        case '\\':
            out += '\\';
            break;
        case '"':
            out += '"';
            break;
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        case 't':
            out += '\t';
            break;
        case 'x': {
            if (pos + 2 >= text.size()) return false;
            int hi = HexDigit(text[pos + 1]), lo = HexDigit(text[pos + 2]);
            if (hi < 0 || lo < 0) return false;
            out += static_cast<char>(hi * 16 + lo);
            pos += 2;
            break;
        }
        default:
            return false;
        }
    }
    return false;
}

bool IsPlainString(const Value& v) {
    if (v.type != REG_SZ || v.data.empty() || v.data.back() != 0) return false;
    return std::find(v.data.begin(), v.data.end() - 1, BYTE{0}) == v.data.end() - 1;
}

std::string FormatValue(const Value& v) {
    std::string line = v.name.empty() ? std::string("@") : Quote(v.name.data(), v.name.size());
    line += '=';
    if (IsPlainString(v)) {
        line += "sz:" + Quote(reinterpret_cast<const char*>(v.data.data()), v.data.size() - 1);
    } else if (v.type == REG_DWORD && v.data.size() == 4) {
        DWORD d = static_cast<DWORD>(v.data[0]) | static_cast<DWORD>(v.data[1]) << 8 |
                  static_cast<DWORD>(v.data[2]) << 16 | static_cast<DWORD>(v.data[3]) << 24;
        char hex[16];
        std::snprintf(hex, sizeof hex, "dword:%08x", d);
        line += hex;
    } else {
        char head[32];
        std::snprintf(head, sizeof head, "hex(%u):", v.type);
        line += head;
        for (std::size_t i = 0; i < v.data.size(); ++i) {
            char hex[4];
            std::snprintf(hex, sizeof hex, i ? ",%02x" : "%02x", v.data[i]);
            line += hex;
        }
    }
    return line;
}

bool ParseValue(const std::string& line, Value& v) {
    std::size_t pos = 0;
    if (line.empty()) return false;
    if (line[0] == '@') {
        v.name.clear();
        pos = 1;
    } else if (!Unquote(line, pos, v.name) || v.name.size() > kMaxValueName) {
        return false;
    }
    if (pos >= line.size() || line[pos] != '=') return false;
    std::string rest = line.substr(pos + 1);
    v.data.clear();
    if (rest.compare(0, 3, "sz:") == 0) {
        std::size_t at = 3;
        std::string text;
        if (!Unquote(rest, at, text) || at != rest.size()) return false;
        v.type = REG_SZ;
        v.data.assign(text.begin(), text.end());
        v.data.push_back(0);
        return true;
    }
    if (rest.compare(0, 6, "dword:") == 0) {
        std::string digits = rest.substr(6);
        if (digits.empty() || digits.size() > 8) return false;
        DWORD d = 0;
        for (char c : digits) {
            int h = HexDigit(c);
            if (h < 0) return false;
            d = d << 4 | static_cast<DWORD>(h);
        }
        v.type = REG_DWORD;
        v.data = {static_cast<BYTE>(d), static_cast<BYTE>(d >> 8), static_cast<BYTE>(d >> 16),
                  static_cast<BYTE>(d >> 24)};
        return true;
    }
    if (rest.compare(0, 4, "hex(") == 0) {
        std::size_t close = rest.find("):");
        if (close == std::string::npos || close == 4) return false;
        DWORD type = 0;
        for (std::size_t i = 4; i < close; ++i) {
            if (!std::isdigit(static_cast<unsigned char>(rest[i])) || type > 0x0FFFFFFF) return false;
            type = type * 10 + static_cast<DWORD>(rest[i] - '0');
        }
        std::string bytes = rest.substr(close + 2);
        for (std::size_t i = 0; i < bytes.size();) {
            if (i + 1 >= bytes.size()) return false;
            int hi = HexDigit(bytes[i]), lo = HexDigit(bytes[i + 1]);
            if (hi < 0 || lo < 0) return false;
            v.data.push_back(static_cast<BYTE>(hi * 16 + lo));
            i += 2;
            if (i < bytes.size()) {
                if (bytes[i] != ',') return false;
                ++i;
                if (i == bytes.size()) return false;
            }
        }
        v.type = type;
        return true;
    }
    return false;
}

// ---- the store

struct FileIdentity {
    bool exists = false;
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    long long mtimeNs = 0;
    bool operator==(const FileIdentity&) const = default;
};

FileIdentity IdentityOf(const std::string& path) {
    FileIdentity id;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return id;
    id.exists = true;
    id.dev = st.st_dev;
    id.ino = st.st_ino;
    id.size = st.st_size;
    id.mtimeNs = static_cast<long long>(st.st_mtim.tv_sec) * 1'000'000'000LL + st.st_mtim.tv_nsec;
    return id;
}

// Writers in several processes take turns: a writer holds an exclusive lock
// on a file beside the registry's from reading the file's current content
// to putting the changed content in its place, so that a write another
// process answered success for is never written over by a copy read before
// it. The lock file also counts the writes made under it, which tells a
// writer that the file changed even where its identity cannot (an inode
// number used again within one tick of the clock, at the same size). A
// writer that cannot take its turn (the lock file is a symbolic link, the
// file system keeps no locks) does not write: Held says so and Problem why.
class WriterTurn {
public:
    explicit WriterTurn(const std::string& nativeRegistry) {
        const std::string path = nativeRegistry + ".lock";
        fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd_ < 0 && errno == ENOENT && nativeRegistry.rfind('/') != std::string::npos) {
            MakeFolders(nativeRegistry.substr(0, nativeRegistry.rfind('/')));
            fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        }
        // A folder this process may not write: the lock of a file it could
        // not write either, or none at all.
        if (fd_ < 0) fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd_ < 0) {
            struct stat st {};
            problem_ = ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)
                           ? path + " is a symbolic link"
                           : path + " cannot be opened (" + std::strerror(errno) + ")";
            return;
        }
        int result;
        do {
            result = ::flock(fd_, LOCK_EX);
        } while (result != 0 && errno == EINTR);
        if (result != 0) {
            problem_ = path + " cannot be locked (" + std::strerror(errno) + ")";
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~WriterTurn() {
        if (fd_ >= 0) ::close(fd_);  // lets the next writer go
    }
    WriterTurn(const WriterTurn&) = delete;
    WriterTurn& operator=(const WriterTurn&) = delete;

    bool Held() const { return fd_ >= 0; }
    // Why the turn could not be taken; empty when it is held.
    const std::string& Problem() const { return problem_; }

    // How many writes were made under the lock; 0 without one.
    std::uint64_t Writes() const {
        std::uint64_t count = 0;
        if (fd_ < 0 || ::pread(fd_, &count, sizeof count, 0) != static_cast<ssize_t>(sizeof count)) return 0;
        return count;
    }
    // Counts a write made; answers the new count.
    std::uint64_t CountWrite() const {
        const std::uint64_t count = Writes() + 1;
        if (fd_ < 0 || ::pwrite(fd_, &count, sizeof count, 0) != static_cast<ssize_t>(sizeof count)) return 0;
        return count;
    }

    static void MakeFolders(const std::string& folder) {
        std::string partial;
        for (std::size_t i = 0; i < folder.size(); ++i) {
            partial += folder[i];
            if ((folder[i] == '/' && i > 0) || i + 1 == folder.size()) ::mkdir(partial.c_str(), 0700);
        }
    }

private:
    int fd_ = -1;
    std::string problem_;
};

// Removes what writers killed part way through a write left beside the
// registry: their temporary files, named after it with a process and a
// count in hexadecimal. Call with the writers' turn held: no writer that
// is alive can be in the middle of a write then.
void RemoveLeftTemporaries(const std::string& nativeRegistry) {
    const std::size_t cut = nativeRegistry.rfind('/');
    const std::string folder = cut == std::string::npos ? "." : cut == 0 ? "/" : nativeRegistry.substr(0, cut);
    const std::string base = nativeRegistry.substr(cut == std::string::npos ? 0 : cut + 1);
    DIR* d = ::opendir(folder.c_str());
    if (!d) return;
    auto hex = [](const std::string& text, std::size_t from, std::size_t to) {
        if (from >= to) return false;
        for (std::size_t i = from; i < to; ++i)
            if (!std::isxdigit(static_cast<unsigned char>(text[i])) ||
                std::isupper(static_cast<unsigned char>(text[i])))
                return false;
        return true;
    };
    while (dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (name.size() <= base.size() + 4 || name.compare(0, base.size(), base) != 0 || name[base.size()] != '.' ||
            name.back() != '~')
            continue;
        const std::size_t dot = name.find('.', base.size() + 1);
        if (dot == std::string::npos || !hex(name, base.size() + 1, dot) || !hex(name, dot + 1, name.size() - 1))
            continue;
        const std::string left = folder + "/" + name;
        struct stat st {};
        if (::lstat(left.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::unlink(left.c_str());
    }
    ::closedir(d);
}

struct Handle {
    int hive = 0;
    std::vector<std::string> path;
    REGSAM access = 0;
};

class Store;

// A change to the tree, kept until the file holds it: when the file is
// read again meanwhile (another process wrote it), the change is made
// again to what was read, so that a change that could not be written yet
// is written into the file as the others left it, never over their writes.
using Change = std::function<void(Store&)>;

class Store {
public:
    std::mutex lock;

    // Makes memory match the file (by path and identity), with the changes
    // not written yet made to it. Call with lock.
    void Refresh() {
        std::string path = zreg::RegistryFilePath();
        if (loaded_ && path == path_ && IdentityOf(path) == identity_) return;
        Reload(path);
    }

    // Takes the writers' turn for the registry file and makes memory match
    // the file as the last writer left it. Call with lock; the change made
    // next and its Save must happen while the turn is held.
    std::unique_ptr<WriterTurn> RefreshToWrite() {
        const std::string path = zreg::RegistryFilePath();
        auto turn = std::make_unique<WriterTurn>(path);
        const std::uint64_t writes = turn->Writes();
        if (!loaded_ || path != path_ || (turn->Held() && writes != writesSeen_) || !(IdentityOf(path) == identity_))
            Reload(path);
        if (turn->Held()) writesSeen_ = writes;
        turn_ = turn.get();
        return turn;
    }
    void EndTurn() { turn_ = nullptr; }

    // Makes a change and writes it (Save).
    LSTATUS Apply(Change change) {
        change(*this);
        pending_.push_back(std::move(change));
        return Save();
    }

    void Forget() {
        loaded_ = false;
        pending_.clear();
    }

    Key* Hive(int i) { return &hives_[i]; }

    // The key at hive + path, or null.
    Key* Find(int hive, const std::vector<std::string>& path) {
        Key* k = &hives_[hive];
        for (const auto& name : path) {
            k = FindSubkey(k, name);
            if (!k) return nullptr;
        }
        return k;
    }

    // Writes the file; answers ERROR_SUCCESS or ERROR_CANTWRITE (the changes
    // stay in memory and are written with the next write that can, and the
    // reason is told). A file that is not one this store may write over is
    // left as it is until it is gone; a write that cannot take its turn with
    // the other processes' writes is not made.
    LSTATUS Save() {
        if (!writable_ && !IdentityOf(path_).exists) {
            writable_ = true;
            readProblem_.clear();
        }
        if (!writable_) return ERROR_CANTWRITE;
        if (!turn_ || !turn_->Held()) {
            writeProblem_ = "cannot write " + path_ + " in turn with other processes: " +
                            (turn_ ? turn_->Problem() : std::string("no turn taken")) +
                            "; the changes are kept in memory and written with the next write that can take its "
                            "turn";
            Tell(writeProblem_);
            return ERROR_CANTWRITE;
        }
        // What did not parse comes first: lines of no section stay of none
        // when read again, as a damaged section's lines stay its own.
        std::string text = std::string(kMagic) + "1\n";
        for (const std::string& block : unread_) text += "\n" + block;
        for (int i = 0; i < kHiveCount; ++i) Write(&hives_[i], kHiveNames[i], text);
        std::string folder = zsys::PathFolder(path_.c_str());
        if (!folder.empty()) WriterTurn::MakeFolders(folder);
        RemoveLeftTemporaries(path_);
        if (!zsys::WriteWholeFileAtomic(zsys::ProgramPathOrNative(path_).c_str(), text.data(), text.size())) {
            writeProblem_ = "cannot write " + path_ + ": " + std::strerror(errno) +
                            "; the changes are kept in memory and written with the next one";
            Tell(writeProblem_);
            return ERROR_CANTWRITE;
        }
        pending_.clear();
        identity_ = IdentityOf(path_);
        writesSeen_ = turn_->CountWrite();
        writeProblem_.clear();
        return ERROR_SUCCESS;
    }

    // What the store could not write last or else could not read, empty
    // when all went well.
    const std::string& Problem() const { return writeProblem_.empty() ? readProblem_ : writeProblem_; }

    HKEY NewHandle(int hive, std::vector<std::string> path, REGSAM access) {
        auto* h = new Handle{hive, std::move(path), access};
        handles_.insert(h);
        return reinterpret_cast<HKEY>(h);
    }

    // The handle behind an HKEY (the four hives included), or null.
    Handle* Resolve(HKEY key, Handle& scratch) {
        for (int i = 0; i < kHiveCount; ++i) {
            if (key == HiveKey(i)) {
                scratch = Handle{i, {}, KEY_ALL_ACCESS};
                return &scratch;
            }
        }
        auto* h = reinterpret_cast<Handle*>(key);
        return handles_.count(h) ? h : nullptr;
    }

    bool Close(HKEY key) {
        auto* h = reinterpret_cast<Handle*>(key);
        if (!handles_.erase(h)) return false;
        delete h;
        return true;
    }

    static HKEY HiveKey(int i) {
        switch (i) {
        case 0:
            return HKEY_CLASSES_ROOT;
        case 1:
            return HKEY_CURRENT_USER;
        case 2:
            return HKEY_LOCAL_MACHINE;
        default:
            return HKEY_USERS;
        }
    }

private:
    static constexpr const char* kMagic = "ZELK REGISTRY ";

    // Reads the file, then makes again the changes it does not hold yet
    // (those of the same file only: another file, or a store told to
    // forget, starts afresh).
    void Reload(const std::string& path) {
        if (!loaded_ || path != path_) pending_.clear();
        Load(path);
        for (const Change& change : pending_) change(*this);
    }

    void Load(const std::string& path) {
        for (auto& h : hives_) h = Key{};
        for (int i = 0; i < kHiveCount; ++i) hives_[i].name = kHiveNames[i];
        unread_.clear();
        path_ = path;
        loaded_ = true;
        writable_ = true;
        readProblem_.clear();
        writeProblem_.clear();
        identity_ = IdentityOf(path);
        std::vector<std::uint8_t> bytes;
        if (!identity_.exists) return;
        if (!zsys::ReadWholeFile(zsys::ProgramPathOrNative(path).c_str(), bytes)) {
            Refuse("cannot read " + path + ": " + std::strerror(errno));
            return;
        }
        std::string text(bytes.begin(), bytes.end());
        // A file with nothing in it yet is as good as none.
        if (text.find_first_not_of(" \t\r\n") != std::string::npos) CheckHeader(text);
        Parse(text);
    }

    // Only a file of this store's own version is written over: another
    // one is a newer program's, or no registry at all.
    void CheckHeader(const std::string& text) {
        if (text.compare(0, std::strlen(kMagic), kMagic) != 0) {
            Refuse(path_ + " is not a registry file");
            return;
        }
        const long version = std::strtol(text.c_str() + std::strlen(kMagic), nullptr, 10);
        if (version != 1)
            Refuse(path_ + " was written by another version of the registry (" + std::to_string(version) + ")");
    }

    // The file's lines into the tree; those that do not parse are kept as
    // they are: a value line under its key, a section whose key line does
    // not parse whole, with its lines.
    void Parse(const std::string& text) {
        Key* current = nullptr;
        std::string* block = nullptr;
        std::size_t unread = 0;
        std::size_t start = 0;
        bool first = true;
        while (start < text.size()) {
            std::size_t end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            const std::string raw = text.substr(start, end - start);
            start = end + 1;
            std::string line = raw;
            while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.pop_back();
            const bool header = first && line.compare(0, std::strlen(kMagic), kMagic) == 0;
            first = false;
            if (line.empty() || header) continue;
            if (line[0] == '[') {
                current = line.back() == ']' ? SectionKey(line.substr(1, line.size() - 2)) : nullptr;
                block = nullptr;
                if (current) continue;
            }
            Value v;
            if (current && line[0] != ';' && line[0] != '#' && ParseValue(line, v)) {
                PutValue(current, std::move(v));
                continue;
            }
            ++unread;
            if (current) {
                current->unread.push_back(raw);
                continue;
            }
            if (!block) block = &unread_.emplace_back();
            *block += raw + "\n";
        }
        if (unread > 0 && writable_) {
            readProblem_ =
                std::to_string(unread) + " lines of " + path_ + " could not be read; they are kept as they are";
            Tell(readProblem_);
        }
    }

    void Refuse(const std::string& why) {
        writable_ = false;
        readProblem_ = why + "; it is left as it is and changes are kept in memory only";
        Tell(readProblem_);
    }

    // A problem is told once on the error output, not at every call.
    void Tell(const std::string& problem) {
        if (problem == told_) return;
        std::fprintf(stderr, "Registry: %s\n", problem.c_str());
        told_ = problem;
    }

    // The key a section line names, created as needed; null when the line
    // is damaged or names no hive.
    Key* SectionKey(const std::string& body) {
        std::vector<std::string> parts;
        std::size_t pos = 0;
        while (pos <= body.size()) {
            std::size_t sep = body.find('\\', pos);
            std::string raw = body.substr(pos, sep == std::string::npos ? std::string::npos : sep - pos);
            std::string name;
            if (!UnescapeKeyName(raw, name) || name.empty() || name.size() > kMaxKeyName) return nullptr;
            parts.push_back(name);
            if (sep == std::string::npos) break;
            pos = sep + 1;
        }
        if (parts.empty()) return nullptr;
        int hive = -1;
        for (int i = 0; i < kHiveCount; ++i)
            if (CompareNoCase(parts[0], kHiveNames[i]) == 0) hive = i;
        if (hive < 0) return nullptr;
        Key* k = &hives_[hive];
        for (std::size_t i = 1; i < parts.size(); ++i) {
            Key* next = FindSubkey(k, parts[i]);
            k = next ? next : AddSubkey(k, parts[i]);
        }
        return k;
    }

    // A key gets a section when it holds values or kept lines, or when
    // nothing under it does: a key on the way to another is made again by
    // that key's section, so a deep key's path is written once and not once
    // for every key above it. Keys are walked without recursion and share
    // one path that grows and shrinks, so a write takes time in proportion
    // to what it writes however deep the keys go.
    void Write(const Key* hive, const char* hiveName, std::string& text) {
        struct Pending {
            const Key* key;
            std::size_t parentPathSize;  // where the key's own name starts in the path
        };
        std::string path = hiveName;
        std::vector<Pending> pending{{hive, 0}};
        while (!pending.empty()) {
            const Pending at = pending.back();
            pending.pop_back();
            const Key* key = at.key;
            if (key->isVolatile) continue;
            if (key != hive) {
                path.resize(at.parentPathSize);
                path += '\\';
                path += EscapeKeyName(key->name);
            }
            bool kept = false;
            for (const auto& sub : key->subkeys) kept = kept || !sub->isVolatile;
            const bool section = !key->values.empty() || !key->unread.empty() || (key != hive && !kept);
            if (section) {
                text += "\n[";
                text += path;
                text += "]\n";
                for (const Value& v : key->values) text += FormatValue(v) + "\n";
                for (const std::string& line : key->unread) text += line + "\n";
            }
            // Pushed last first so that they are written in name order.
            for (auto sub = key->subkeys.rbegin(); sub != key->subkeys.rend(); ++sub)
                pending.push_back({sub->get(), path.size()});
        }
    }

    Key hives_[kHiveCount];
    std::vector<std::string> unread_;  // sections that did not parse, as they were
    std::string path_;
    bool loaded_ = false;
    std::vector<Change> pending_;  // changes the file does not hold yet, in the order made
    bool writable_ = true;         // the file is one this store may write over
    std::string readProblem_;
    std::string writeProblem_;
    std::string told_;
    FileIdentity identity_;
    std::uint64_t writesSeen_ = 0;      // the writers' count when memory last matched the file
    const WriterTurn* turn_ = nullptr;  // held by the write under way
    std::unordered_set<Handle*> handles_;
};

Store& TheStore() {
    static auto* store = new Store;
    return *store;
}

enum class Intent { Read, Write };

// An open key for one call: the store locked and refreshed, the handle
// resolved, its key looked up. A call that may write holds the writers'
// turn until it returns, so that its change is made to the file's current
// content.
class Access {
public:
    explicit Access(HKEY key, Intent intent = Intent::Read) : guard_(TheStore().lock) {
        if (intent == Intent::Write)
            turn_ = TheStore().RefreshToWrite();
        else
            TheStore().Refresh();
        handle_ = TheStore().Resolve(key, scratch_);
        if (!handle_) {
            status_ = ERROR_INVALID_HANDLE;
            return;
        }
        key_ = TheStore().Find(handle_->hive, handle_->path);
        if (!key_) status_ = ERROR_KEY_DELETED;
    }
    LSTATUS Status() const { return status_; }
    bool Allowed(REGSAM right) const { return (handle_->access & right) == right; }
    Key* key() const { return key_; }
    Handle* handle() const { return handle_; }
    Store& store() const { return TheStore(); }
    ~Access() {
        if (turn_) TheStore().EndTurn();
    }
    Access(const Access&) = delete;
    Access& operator=(const Access&) = delete;

private:
    std::lock_guard<std::mutex> guard_;
    std::unique_ptr<WriterTurn> turn_;
    Handle scratch_;
    Handle* handle_ = nullptr;
    Key* key_ = nullptr;
    LSTATUS status_ = ERROR_SUCCESS;
};

// Copies a name into a character buffer of *size (with the zero); sets
// *size to the length copied, or answers ERROR_MORE_DATA.
LSTATUS CopyName(const std::string& name, LPSTR out, LPDWORD size) {
    if (!out || !size) return ERROR_INVALID_PARAMETER;
    if (name.size() + 1 > *size) return ERROR_MORE_DATA;
    std::memcpy(out, name.c_str(), name.size() + 1);
    *size = static_cast<DWORD>(name.size());
    return ERROR_SUCCESS;
}

// Copies value data; with data null only the size is answered.
LSTATUS CopyData(const Value& v, LPDWORD type, LPBYTE data, LPDWORD size) {
    if (type) *type = v.type;
    if (!size) return data ? ERROR_INVALID_PARAMETER : ERROR_SUCCESS;
    DWORD needed = static_cast<DWORD>(v.data.size());
    if (!data) {
        *size = needed;
        return ERROR_SUCCESS;
    }
    if (*size < needed) {
        *size = needed;
        return ERROR_MORE_DATA;
    }
    if (needed) std::memcpy(data, v.data.data(), needed);
    *size = needed;
    return ERROR_SUCCESS;
}

// Makes the keys of a path that are missing. The option applies to the
// key the path names; keys under a volatile key are volatile themselves.
void MakeKeys(Store& store, int hive, const std::vector<std::string>& path, bool isVolatile) {
    Key* k = store.Hive(hive);
    for (std::size_t i = 0; i < path.size(); ++i) {
        Key* next = FindSubkey(k, path[i]);
        if (!next) {
            next = AddSubkey(k, path[i]);
            next->isVolatile = k->isVolatile || (i + 1 == path.size() && isVolatile);
            k->lastWrite = Now();
        }
        k = next;
    }
}

LSTATUS OpenOrCreate(HKEY key, LPCSTR subKey, REGSAM access, PHKEY result, bool create, DWORD options,
                     LPDWORD disposition) {
    if (!result) return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    std::vector<std::string> parts;
    if (!SplitKeyPath(subKey, parts)) return ERROR_INVALID_PARAMETER;
    Access a(key, create ? Intent::Write : Intent::Read);
    if (a.Status() != ERROR_SUCCESS) return a.Status();
    Key* k = a.key();
    std::vector<std::string> path = a.handle()->path;
    std::size_t found = 0;
    for (; found < parts.size(); ++found) {
        Key* next = FindSubkey(k, parts[found]);
        if (!next) break;
        path.push_back(next->name);
        k = next;
    }
    const bool created = found < parts.size();
    if (created) {
        if (!create) return ERROR_FILE_NOT_FOUND;
        if (!a.Allowed(KEY_CREATE_SUB_KEY)) return ERROR_ACCESS_DENIED;
        path.insert(path.end(), parts.begin() + static_cast<std::ptrdiff_t>(found), parts.end());
        const bool isVolatile = (options & REG_OPTION_VOLATILE) != 0;
        const LSTATUS status = a.store().Apply(
            [hive = a.handle()->hive, path, isVolatile](Store& store) { MakeKeys(store, hive, path, isVolatile); });
        if (status != ERROR_SUCCESS) return status;
    }
    if (disposition) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    *result = a.store().NewHandle(a.handle()->hive, std::move(path), access);
    return ERROR_SUCCESS;
}

}  // namespace

namespace zreg {

std::string RegistryFilePath() {
    if (const char* file = std::getenv("ZELK_REGISTRY_FILE"); file && *file) return file;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) return std::string(xdg) + "/zelk/registry.txt";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/.config/zelk/registry.txt";
}

void ReloadRegistry() {
    std::lock_guard<std::mutex> guard(TheStore().lock);
    TheStore().Forget();
}

std::string RegistryProblem() {
    std::lock_guard<std::mutex> guard(TheStore().lock);
    TheStore().Refresh();
    return TheStore().Problem();
}

}  // namespace zreg

LSTATUS RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD, REGSAM access, PHKEY result) {
    return OpenOrCreate(key, subKey, access, result, false, 0, nullptr);
}

LSTATUS RegOpenKeyA(HKEY key, LPCSTR subKey, PHKEY result) {
    return OpenOrCreate(key, subKey, KEY_ALL_ACCESS, result, false, 0, nullptr);
}

LSTATUS RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD, LPSTR, DWORD options, REGSAM access, LPSECURITY_ATTRIBUTES,
                        PHKEY result, LPDWORD disposition) {
    return OpenOrCreate(key, subKey, access, result, true, options, disposition);
}

LSTATUS RegCreateKeyA(HKEY key, LPCSTR subKey, PHKEY result) {
    return OpenOrCreate(key, subKey, KEY_ALL_ACCESS, result, true, 0, nullptr);
}

LSTATUS RegCloseKey(HKEY key) {
    for (int i = 0; i < kHiveCount; ++i)
        if (key == Store::HiveKey(i)) return ERROR_SUCCESS;
    std::lock_guard<std::mutex> guard(TheStore().lock);
    return TheStore().Close(key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LSTATUS RegFlushKey(HKEY key) {
    Access a(key, Intent::Write);
    if (a.Status() != ERROR_SUCCESS) return a.Status();
    return a.store().Save();
}

LSTATUS RegQueryValueExA(HKEY key, LPCSTR valueName, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD dataSize) {
    Access a(key);
    if (a.Status() != ERROR_SUCCESS) return a.Status();
    if (!a.Allowed(KEY_QUERY_VALUE)) return ERROR_ACCESS_DENIED;
    Value* v = FindValue(a.key(), valueName ? valueName : "");
    if (!v) return ERROR_FILE_NOT_FOUND;
    return CopyData(*v, type, data, dataSize);
}

LSTATUS RegSetValueExA(HKEY key, LPCSTR valueName, DWORD, DWORD type, const BYTE* data, DWORD dataSize) {
    if (!data && dataSize) return ERROR_INVALID_PARAMETER;
    std::string name = valueName ? valueName : "";
    if (name.size() > kMaxValueName) return ERROR_INVALID_PARAMETER;
    Access a(key, Intent::Write);
    if (a.Status() != ERROR_SUCCESS) return a.Status();
    if (!a.Allowed(KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
    std::vector<BYTE> bytes(data, data + dataSize);
    if (type == REG_SZ || type == REG_EXPAND_SZ) {
        if (bytes.empty() || bytes.back() != 0) bytes.push_back(0);
    } else if (type == REG_MULTI_SZ) {
        if (bytes.empty() || bytes.back() != 0) bytes.push_back(0);
        if (bytes.size() < 2 || bytes[bytes.size() - 2] != 0) bytes.push_back(0);
    }
    return a.store().Apply(
        [hive = a.handle()->hive, path = a.handle()->path, value = Value{name, type, std::move(bytes)}](Store& store) {
            // A key another process deleted meanwhile stays deleted.
            if (Key* k = store.Find(hive, path)) {
                PutValue(k, value);
                k->lastWrite = Now();
            }
        });
}

LSTATUS RegQueryValueA(HKEY key, LPCSTR subKey, LPSTR data, LONG* dataSize) {
    HKEY sub = nullptr;
    LSTATUS status = RegOpenKeyExA(key, subKey, 0, KEY_QUERY_VALUE, &sub);
    if (status != ERROR_SUCCESS) return status;
    DWORD type = 0;
    DWORD size = dataSize ? static_cast<DWORD>(*dataSize) : 0;
    status = RegQueryValueExA(sub, nullptr, nullptr, &type, reinterpret_cast<LPBYTE>(data), dataSize ? &size : nullptr);
    RegCloseKey(sub);
    if (status == ERROR_FILE_NOT_FOUND) {
        // A key without a default value reads as the empty string.
        if (dataSize) {
            if (data && *dataSize >= 1)
                data[0] = '\0';
            else if (data)
                return ERROR_MORE_DATA;
            *dataSize = 1;
        }
        return ERROR_SUCCESS;
    }
    if (dataSize) *dataSize = static_cast<LONG>(size);
    if (status == ERROR_SUCCESS && type != REG_SZ && type != REG_EXPAND_SZ) return ERROR_INVALID_DATA;
    return status;
}

LSTATUS RegSetValueA(HKEY key, LPCSTR subKey, DWORD type, LPCSTR data, DWORD) {
    if (type != REG_SZ || !data) return ERROR_INVALID_PARAMETER;
    HKEY sub = nullptr;
    LSTATUS status = RegCreateKeyExA(key, subKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &sub, nullptr);
    if (status != ERROR_SUCCESS) {
        if (sub) RegCloseKey(sub);
        return status;
    }
    status = RegSetValueExA(sub, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(data),
                            static_cast<DWORD>(std::strlen(data) + 1));
    RegCloseKey(sub);
    return status;
}

namespace {

LSTATUS DeleteKey(HKEY key, LPCSTR subKey, bool tree) {
    std::vector<std::string> parts;
    if (!SplitKeyPath(subKey, parts)) return ERROR_INVALID_PARAMETER;
    Access a(key, Intent::Write);
    if (a.Status() != ERROR_SUCCESS) return a.Status();
    const int hive = a.handle()->hive;
    std::vector<std::string> path = a.handle()->path;
    if (parts.empty()) {
        if (!tree) return ERROR_ACCESS_DENIED;  // a key cannot delete itself through its own handle
        return a.store().Apply([hive, path](Store& store) {
            if (Key* k = store.Find(hive, path)) {
                ClearKey(k);
                k->lastWrite = Now();
            }
        });
    }
    Key* parent = a.key();
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        parent = FindSubkey(parent, parts[i]);
        if (!parent) return ERROR_FILE_NOT_FOUND;
    }
    Key* gone = FindSubkey(parent, parts.back());
    if (!gone) return ERROR_FILE_NOT_FOUND;
    if (!tree && !gone->subkeys.empty()) return ERROR_ACCESS_DENIED;
    path.insert(path.end(), parts.begin(), parts.end() - 1);
    return a.store().Apply([hive, path, name = parts.back(), tree](Store& store) {
        Key* parent = store.Find(hive, path);
        if (!parent) return;
        auto it = SubkeyPlace(parent, name);
        if (it == parent->subkeys.end() || CompareNoCase((*it)->name, name) != 0) return;
        // A key that got subkeys from another process meanwhile is kept
        // by a deletion that would not have taken them.
        if (!tree && !(*it)->subkeys.empty()) return;
        parent->subkeys.erase(it);
        parent->lastWrite = Now();
    });
}

}  // namespace

LSTATUS RegDeleteKeyA(HKEY key, LPCSTR subKey) {
    if (!subKey || !*subKey) return ERROR_ACCESS_DENIED;  // the hive or the key itself
    return DeleteKey(key, subKey, false);
}

LSTATUS RegDeleteTreeA(HKEY key, LPCSTR subKey) { return DeleteKey(key, subKey, true); }

LSTATUS RegDeleteValueA(HKEY key, LPCSTR valueName) {
    Access a(key, Intent::Write);
    if (a.Status() != ERROR_SUCCESS) return a.Status();
    if (!a.Allowed(KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
    const std::string name = valueName ? valueName : "";
    if (!FindValue(a.key(), name)) return ERROR_FILE_NOT_FOUND;
    return a.store().Apply([hive = a.handle()->hive, path = a.handle()->path, name](Store& store) {
        Key* k = store.Find(hive, path);
        if (k && EraseValue(k, name)) k->lastWrite = Now();
    });
}

LSTATUS RegEnumKeyExA(HKEY key, DWORD index, LPSTR name, LPDWORD nameSize, LPDWORD, LPSTR keyClass, LPDWORD classSize,
                      FILETIME* lastWriteTime) {
    Access a(key);
    if (a.Status() != ERROR_SUCCESS) return a.Status();
    if (!a.Allowed(KEY_ENUMERATE_SUB_KEYS)) return ERROR_ACCESS_DENIED;
    auto& subkeys = a.key()->subkeys;
    if (index >= subkeys.size()) return ERROR_NO_MORE_ITEMS;
    const Key& k = *subkeys[index];
    LSTATUS status = CopyName(k.name, name, nameSize);
    if (status != ERROR_SUCCESS) return status;
    if (keyClass && classSize && *classSize > 0) keyClass[0] = '\0';
    if (classSize) *classSize = 0;
    if (lastWriteTime) *lastWriteTime = k.lastWrite;
    return ERROR_SUCCESS;
}

LSTATUS RegEnumKeyA(HKEY key, DWORD index, LPSTR name, DWORD nameSize) {
    DWORD size = nameSize;
    return RegEnumKeyExA(key, index, name, &size, nullptr, nullptr, nullptr, nullptr);
}

LSTATUS RegEnumValueA(HKEY key, DWORD index, LPSTR valueName, LPDWORD valueNameSize, LPDWORD, LPDWORD type, LPBYTE data,
                      LPDWORD dataSize) {
    Access a(key);
    if (a.Status() != ERROR_SUCCESS) return a.Status();
    if (!a.Allowed(KEY_QUERY_VALUE)) return ERROR_ACCESS_DENIED;
    auto& values = a.key()->values;
    if (index >= values.size()) return ERROR_NO_MORE_ITEMS;
    const Value& v = values[index];
    if (!valueName || !valueNameSize) return ERROR_INVALID_PARAMETER;
    // Check both sizes before copying anything, so a short buffer leaves
    // the caller's buffers as they were.
    if (v.name.size() + 1 > *valueNameSize) return ERROR_MORE_DATA;
    if (data && dataSize && *dataSize < v.data.size()) {
        *dataSize = static_cast<DWORD>(v.data.size());
        if (type) *type = v.type;
        return ERROR_MORE_DATA;
    }
    CopyName(v.name, valueName, valueNameSize);
    return CopyData(v, type, data, dataSize);
}

LSTATUS RegQueryInfoKeyA(HKEY key, LPSTR keyClass, LPDWORD classSize, LPDWORD, LPDWORD subKeys, LPDWORD maxSubKeyLength,
                         LPDWORD maxClassLength, LPDWORD values, LPDWORD maxValueNameLength, LPDWORD maxValueLength,
                         LPDWORD securityDescriptorSize, FILETIME* lastWriteTime) {
    Access a(key);
    if (a.Status() != ERROR_SUCCESS) return a.Status();
    const Key* k = a.key();
    if (keyClass && classSize && *classSize > 0) keyClass[0] = '\0';
    if (classSize) *classSize = 0;
    if (subKeys) *subKeys = static_cast<DWORD>(k->subkeys.size());
    if (maxSubKeyLength) {
        std::size_t m = 0;
        for (const auto& s : k->subkeys) m = std::max(m, s->name.size());
        *maxSubKeyLength = static_cast<DWORD>(m);
    }
    if (maxClassLength) *maxClassLength = 0;
    if (values) *values = static_cast<DWORD>(k->values.size());
    std::size_t maxName = 0, maxData = 0;
    for (const Value& v : k->values) {
        maxName = std::max(maxName, v.name.size());
        maxData = std::max(maxData, v.data.size());
    }
    if (maxValueNameLength) *maxValueNameLength = static_cast<DWORD>(maxName);
    if (maxValueLength) *maxValueLength = static_cast<DWORD>(maxData);
    if (securityDescriptorSize) *securityDescriptorSize = 0;
    if (lastWriteTime) *lastWriteTime = k->lastWrite;
    return ERROR_SUCCESS;
}
