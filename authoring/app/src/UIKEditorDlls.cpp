// The registry of editor plug-in libraries: each library of the editors'
// folder tree that declares an editor, kept loaded until the exit.
#include "app/UIKEditorDlls.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <utility>
#include <vector>

#include "sys/files.h"
#include "sys/module.h"
#include "sys/paths.h"
#include "uikit/UIKResult.h"

namespace {

bool SameNoCase(const std::string& a, const std::string& b);

bool EndsWithNoCase(const std::string& text, const char* tail) {
    std::string t(tail);
    return text.size() >= t.size() && SameNoCase(text.substr(text.size() - t.size()), t);
}

bool SameNoCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

// Only the table goes here. The libraries themselves are unloaded by FreeAll, which has to run
// while the table still exists.
CUIKEditorDllRegistry::~CUIKEditorDllRegistry() { delete[] table_; }

// Registers the libraries of the folder and, by recursion, of its subfolders. Only an unreadable
// starting folder is reported, with -51.
int CUIKEditorDllRegistry::Scan(CUIKString folder) {
    std::vector<zsys::FolderItem> items;
    if (!zsys::ReadFolder(folder, &items)) return -51;
    // Sorting by name makes the registration order, and so the indexes Get takes, independent of
    // the order in which the folder is read.
    std::sort(items.begin(), items.end(),
              [](const zsys::FolderItem& a, const zsys::FolderItem& b) { return a.name < b.name; });
    const std::string base = zsys::JoinPath(static_cast<const char*>(folder), "");
    for (const zsys::FolderItem& item : items) {
        // A leading dot rules out "." and "..", which would send the recursion round in circles,
        // along with hidden items.
        if (item.name[0] == '.') continue;
        const std::string path = base + item.name;
        if (item.folder)
            Scan(path.c_str());
        else
            Register(path.c_str());
    }
    return 0;
}

// Returns 0 for a new library, -52 for a path already in the table, letters' case aside, and
// NothingDone for a file that is no loadable editor library.
int CUIKEditorDllRegistry::Register(CUIKString path) {
    std::string file(static_cast<const char*>(path));
    if (!EndsWithNoCase(file, ".so")) return UIKResult::NothingDone;
    for (int i = 0; i < count_; ++i)
        if (SameNoCase(table_[i].path, file)) return -52;
    HMODULE module = LoadLibrary(file.c_str());
    if (!module) return UIKResult::NothingDone;
    using InfoFunction = void (*)(void*);
    auto info = reinterpret_cast<InfoFunction>(GetProcAddress(module, "GetEditorDllInfo"));
    if (!info) {
        // A library that declares no editor is not kept loaded.
        FreeLibrary(module);
        return UIKResult::NothingDone;
    }
    // The table grows by exactly one record and moves in memory, so a pointer from Get is stale
    // after the next successful Register.
    auto* table = new CUIKEditorDllInfo[count_ + 1];
    for (int i = 0; i < count_; ++i) table[i] = std::move(table_[i]);
    delete[] table_;
    table_ = table;
    CUIKEditorDllInfo& record = table_[count_++];
    record.module = module;
    record.path = file;
    // The library fills a record whose first field names its editor.
    struct {
        const char* name;
        void* rest[15];
    } given{};
    // The record was zeroed beforehand, so a library that leaves the name unset gives a null
    // pointer, which becomes "" below.
    info(&given);
    record.name = given.name ? given.name : "";
    return 0;
}

CUIKEditorDllInfo* CUIKEditorDllRegistry::Get(int index) {
    if (index < 0 || index >= count_) return nullptr;
    return &table_[index];
}

// The registry takes the table over and later frees it with delete[], so it must come from new[].
// Passing the current table again only changes the count; a null table forces the count to 0.
void CUIKEditorDllRegistry::SetTable(CUIKEditorDllInfo* table, int count) {
    if (table_ && table_ != table) delete[] table_;
    table_ = table;
    count_ = table ? count : 0;
}

void CUIKEditorDllRegistry::FreeAll() {
    if (!table_) return;
    for (int i = 0; i < count_; ++i)
        if (table_[i].module) FreeLibrary(table_[i].module);
    Forget();
}

// Drops the records without unloading anything; FreeAll calls it after freeing the modules, whose
// handles are lost with the table.
void CUIKEditorDllRegistry::Forget() {
    delete[] table_;
    table_ = nullptr;
    count_ = 0;
}
