// The recent-file list of the File menu, kept in the profile's "General"
// section, and the registry of editor plug-in libraries.
#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "sys/files.h"
#include "sys/paths.h"
#include "app/UIKApp.h"
#include "registry/registry.h"
#include "sys/debugout.h"
#include "sys/module.h"
#include "uikit/UIKMainWindow.h"
#include "uikit/UIKMenuBar.h"

namespace {

// The separator has a command id of its own, so UpdateRecentFileMenu can find and remove it by
// command just as it does the file entries.
constexpr UINT kRecentSeparatorId = 0xF02A;
// RemoveRecentFile opens this key directly, while the other methods go through the profile calls
// with kUIKGeneralSection. Both have to lead to the same values, or a removal would miss what
// AddRecentFile wrote.
constexpr const char* kGeneralKeyPath = "Software\\Quendral\\Zelk 1.0\\General";

// Slots count from zero in the code and from one in the profile: index 0 is "Recent File 1".
CString RecentValueName(int index) {
    CString name;
    name.Format("Recent File %d", index + 1);
    return name;
}

bool SameNoCase(const std::string& a, const std::string& b);

// The length test comes first because the subtraction is unsigned: a one-letter text against ".so"
// would otherwise start far past its end.
bool EndsWithNoCase(const std::string& text, const char* tail) {
    std::string t(tail);
    return text.size() >= t.size() && SameNoCase(text.substr(text.size() - t.size()), t);
}

bool SameNoCase(const std::string& a, const std::string& b) {
    // Equal sizes are required before the comparison, since std::equal reads as many characters of
    // b as a has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

// ---------------------------------------------------------------- recent files

void CUIKApp::GetRecentFile(int index, CString* path) {
    // For an index out of range the caller's string keeps its old content; the overload below
    // empties its own first for that reason.
    if (!path || index < 0 || index >= recentFileCount_) return;
    CWinApp* app = AfxGetApp();
    *path = app ? app->GetProfileString(kUIKGeneralSection, RecentValueName(index), "") : CString();
}

// The pointer leads into recentFileText_, so it holds only until the next call. An index out of
// range gives "".
const char* CUIKApp::GetRecentFile(int index) {
    recentFileText_.Empty();
    GetRecentFile(index, &recentFileText_);
    return recentFileText_;
}

// Puts the path in front and closes the gap its old copy leaves. With four slots holding A, B, C,
// D, adding C writes C, A, B, D, while adding E writes E, A, B, C and drops D.
void CUIKApp::AddRecentFile(const char* path) {
    if (!path) return;
    CWinApp* app = AfxGetApp();
    if (!app) return;
    std::vector<CString> texts{CString(path)};
    int oldCopy = -1;
    for (int i = 0; i < recentFileCount_; ++i) {
        CString entry;
        GetRecentFile(i, &entry);
        // Only the first equal entry is remembered, and letters' case counts here.
        if (oldCopy < 0 && entry == path) oldCopy = i;
        texts.push_back(entry);
    }
    int written = 0;
    for (int i = 0; i < static_cast<int>(texts.size()) && written < recentFileCount_; ++i) {
        // The new path sits at texts[0], so the entry read from slot oldCopy is at oldCopy + 1.
        // Empty entries are passed over too, which moves later ones up.
        if (texts[i].IsEmpty() || (oldCopy >= 0 && i == oldCopy + 1)) continue;
        app->WriteProfileString(kUIKGeneralSection, RecentValueName(written++), texts[i]);
    }
    // Slots not filled this time are blanked, so that no earlier entry stays behind the shortened
    // list.
    for (; written < recentFileCount_; ++written)
        app->WriteProfileString(kUIKGeneralSection, RecentValueName(written), "");
    UpdateRecentFileMenu();
}

// Moves each later value down one slot, then deletes the last one left over. With four values and
// index 1, values 3 and 4 go to 2 and 3, and "Recent File 4" is deleted.
void CUIKApp::RemoveRecentFile(int index) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kGeneralKeyPath, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return;
    if (index >= 0 && index < recentFileCount_) {
        int i = index;
        for (; i + 1 < recentFileCount_; ++i) {
            BYTE buffer[256];
            // Set again on each pass, because the query replaces it with the size of the value it
            // read.
            DWORD size = sizeof(buffer);
            DWORD type = 0;
            if (RegQueryValueExA(key, RecentValueName(i + 1), nullptr, &type, buffer, &size) != ERROR_SUCCESS) break;
            RegSetValueExA(key, RecentValueName(i), 0, type, buffer, size);
        }
        RegDeleteValueA(key, RecentValueName(i));
    }
    RegCloseKey(key);
    UpdateRecentFileMenu();
}

// Takes the old recent-file items out of the first submenu and builds them again from the profile.
// Without a menu or a live menu window it does nothing.
void CUIKApp::UpdateRecentFileMenu() {
    CUIKMenuBar* bar = mainWindow_ ? mainWindow_->GetMenuBar() : nullptr;
    CUIKWinMenuBar* window = bar ? bar->GetWinMenuBar() : nullptr;
    CMenu* menu = bar ? bar->GetMenu() : nullptr;
    CMenu* file = menu ? menu->GetSubMenu(0) : nullptr;
    if (!file || !window || !window->GetSafeHwnd()) return;

    CString entries[4];
    bool any = false;
    for (int i = 0; i < recentFileCount_ && i < 4; ++i) {
        GetRecentFile(i, &entries[i]);
        any = any || !entries[i].IsEmpty();
    }
    const UINT ids[] = {kRecentSeparatorId, kUIKRecentFileFirst, kUIKRecentFileFirst + 1, kUIKRecentFileFirst + 2,
                        kUIKRecentFileLast};
    for (UINT id : ids) {
        MENUITEMINFO info{};
        info.cbSize = sizeof(info);
        info.fMask = MIIM_DATA;
        // The item data points to a record allocated by an earlier call. The window must drop it
        // from its list before the delete, or it would keep a dangling pointer.
        if (::GetMenuItemInfo(file->GetSafeHmenu(), id, FALSE, &info) && info.dwItemData) {
            auto* record = reinterpret_cast<CUIKMenuItemData*>(info.dwItemData);
            window->RemoveRecord(record);
            delete record;
        }
        file->RemoveMenu(id, MF_BYCOMMAND);
    }
    // The section goes in front of the last two items: with 12 items left, it starts at position
    // 10. With no entries the work ends here, with the old section and its separator already
    // removed.
    int position = file->GetMenuItemCount() - 2;
    if (!any) return;

    CDC* dc = window->GetDC();
    CFont* old = dc ? dc->SelectObject(GetUIFont(0)) : nullptr;
    if (dc && !old) OutputDebugString("CDC::SelectObject, CUIKApp::UpdateRecentFileMenu\n");
    // Turns the plain item just inserted at position into an owner-drawn one and moves position
    // on, so each call needs its own InsertMenu right before it.
    auto place = [&](UINT id, UINT flags, const CString& text, int width, int height) {
        auto* record = new CUIKMenuItemData;
        record->position = position;
        record->commandId = id;
        record->flags = flags;
        record->text = text;
        record->width = width;
        record->height = height;
        file->ModifyMenu(position, MF_BYPOSITION | MF_OWNERDRAW, id, reinterpret_cast<LPCSTR>(record));
        if (flags & MF_SEPARATOR) UIKKeepOwnerDrawnSeparator(file->GetSafeHmenu(), static_cast<UINT>(position));
        window->AddRecord(record);
        ++position;
    };
    file->InsertMenu(position, MF_BYPOSITION | MF_SEPARATOR, kRecentSeparatorId, nullptr);
    place(kRecentSeparatorId, MF_SEPARATOR, CString(), 50, 6);
    for (int i = 0; i < 4; ++i) {
        if (entries[i].IsEmpty()) continue;
        CString text;
        // Number and command id follow the slot, not the place in the menu: with slot 2 empty, the
        // items read 1) and 3).
        text.Format("%d) %s", i + 1, static_cast<const char*>(entries[i]));
        UINT id = kUIKRecentFileFirst + static_cast<UINT>(i);
        file->InsertMenu(position, MF_BYPOSITION | MF_STRING, id, text);
        int width = dc ? dc->GetTextExtent(text).cx : 0;
        place(id, 0, text, width, 20);
    }
    if (dc) {
        if (old) dc->SelectObject(old);
        window->ReleaseDC(dc);
    }
}

// ---------------------------------------------------------------- editor libraries

int CUIKApp::ScanEditorDlls(CUIKString folder) {
    std::vector<zsys::FolderItem> items;
    // Only the starting folder's failure reaches the caller; results from subfolders and single
    // files are dropped, so one bad item does not stop the scan.
    if (!zsys::ReadFolder(folder, &items)) return -51;
    std::sort(items.begin(), items.end(),
              [](const zsys::FolderItem& a, const zsys::FolderItem& b) { return a.name < b.name; });
    const std::string base = zsys::JoinPath(static_cast<const char*>(folder), "");
    for (const zsys::FolderItem& item : items) {
        if (item.name[0] == '.') continue;
        const std::string path = base + item.name;
        if (item.folder)
            ScanEditorDlls(path.c_str());
        else
            RegisterEditorDll(path.c_str());
    }
    return 0;
}

int CUIKApp::RegisterEditorDll(CUIKString path) {
    std::string file(static_cast<const char*>(path));
    if (!EndsWithNoCase(file, ".so")) return -3;
    // Tested before LoadLibrary, so a known path gains no second load reference.
    for (int i = 0; i < editorDllCount_; ++i)
        if (SameNoCase(editorDlls_[i].path, file)) return -52;
    HMODULE module = LoadLibrary(file.c_str());
    if (!module) return -3;
    using InfoFunction = void (*)(void*);
    auto info = reinterpret_cast<InfoFunction>(GetProcAddress(module, "GetEditorDllInfo"));
    if (!info) {
        // A library that declares no editor is not kept loaded.
        FreeLibrary(module);
        return -3;
    }
    // The table is reallocated for each new library, so pointers obtained from GetEditorDll do not
    // survive a registration.
    auto* table = new CUIKEditorDllInfo[editorDllCount_ + 1];
    for (int i = 0; i < editorDllCount_; ++i) table[i] = std::move(editorDlls_[i]);
    delete[] editorDlls_;
    editorDlls_ = table;
    CUIKEditorDllInfo& record = editorDlls_[editorDllCount_++];
    record.module = module;
    record.path = file;
    // The library fills a record whose first field names its editor.
    struct {
        const char* name;
        void* rest[15];
    } given{};
    info(&given);
    record.name = given.name ? given.name : "";
    return 0;
}

CUIKEditorDllInfo* CUIKApp::GetEditorDll(int index) {
    if (index < 0 || index >= editorDllCount_) return nullptr;
    return &editorDlls_[index];
}
