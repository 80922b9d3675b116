// The editor plug-in libraries the application found: each one's file, the
// editor name it gave and its module, in the order they were registered.
#pragma once

#include <string>

#include "mfc/afxwin.h"
#include "uikit/UIKString.h"

// One loaded editor library: its file, the editor name it gave, its module.
// The texts are strings: a path found deep in a folder tree, or a name a
// library gives, has no length limit.
struct CUIKEditorDllInfo {
    std::string path;
    std::string name;
    HMODULE module = nullptr;
};

class CUIKEditorDllRegistry {
public:
    CUIKEditorDllRegistry() = default;
    ~CUIKEditorDllRegistry();
    CUIKEditorDllRegistry(const CUIKEditorDllRegistry&) = delete;
    CUIKEditorDllRegistry& operator=(const CUIKEditorDllRegistry&) = delete;

    // Registers every editor library (".so", any letter case) of the folder
    // tree: 0, or -51 when the folder cannot be listed.
    int Scan(CUIKString folder);
    // 0; -3 not a library, not loadable or without "GetEditorDllInfo"
    // (then unloaded again); -52 registered before.
    int Register(CUIKString path);
    CUIKEditorDllInfo* Get(int index);
    int GetCount() const { return count_; }
    CUIKEditorDllInfo* GetTable() const { return table_; }
    // Takes over a table made with new[].
    void SetTable(CUIKEditorDllInfo* table, int count);
    // Unloads every library and empties the table.
    void FreeAll();
    // Empties the table, leaving the libraries loaded.
    void Forget();

private:
    int count_ = 0;
    CUIKEditorDllInfo* table_ = nullptr;
};
