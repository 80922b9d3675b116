// The recent-file list of the File menu, kept in the profile's "General"
// section.
#include "app/UIKRecentFiles.h"

#include <vector>

#include "app/UIKApp.h"
#include "registry/registry.h"
#include "sys/debugout.h"
#include "uikit/UIKMainWindow.h"
#include "uikit/UIKMenuBar.h"

namespace {

constexpr UINT kRecentSeparatorId = 0xF02A;
// Remove opens this key directly while Get and Add go through CWinApp's profile functions, so it
// has to stay the key those functions use for the section.
constexpr const char* kGeneralKeyPath = "Software\\Quendral\\Zelk 1.0\\General";

CString RecentValueName(int index) {
    CString name;
    name.Format("Recent File %d", index + 1);
    return name;
}
}  // namespace

// An index outside 0 to count_ - 1 leaves *path as the caller had it. Without an application
// object the result is an empty string.
void CUIKRecentFiles::Get(int index, CString* path) const {
    if (!path || index < 0 || index >= count_) return;
    CWinApp* app = AfxGetApp();
    *path = app ? app->GetProfileString(kUIKGeneralSection, RecentValueName(index), "") : CString();
}

// The pointer leads into text_, which the next call on this object overwrites, so a caller that
// needs two entries at once copies the first.
const char* CUIKRecentFiles::Get(int index) {
    text_.Empty();
    Get(index, &text_);
    return text_;
}

// Every slot is read before one is written, since the writes shift the entries. With A, B, C, D
// stored, adding C gathers C, A, B, C, D and writes C, A, B, D; adding E writes E, A, B, C and D
// drops out.
void CUIKRecentFiles::Add(const char* path, CUIKMainWindow* main) {
    if (!path) return;
    CWinApp* app = AfxGetApp();
    if (!app) return;
    std::vector<CString> texts{CString(path)};
    int oldCopy = -1;
    for (int i = 0; i < count_; ++i) {
        CString entry;
        Get(i, &entry);
        if (oldCopy < 0 && entry == path) oldCopy = i;
        texts.push_back(entry);
    }
    int written = 0;
    for (int i = 0; i < static_cast<int>(texts.size()) && written < count_; ++i) {
        // The new path sits at 0 in texts, so the entry of slot n is found at n + 1. Blank slots
        // are passed over, which closes gaps.
        if (texts[i].IsEmpty() || (oldCopy >= 0 && i == oldCopy + 1)) continue;
        app->WriteProfileString(kUIKGeneralSection, RecentValueName(written++), texts[i]);
    }
    for (; written < count_; ++written) app->WriteProfileString(kUIKGeneralSection, RecentValueName(written), "");
    UpdateMenu(main);
}

void CUIKRecentFiles::Remove(int index, CUIKMainWindow* main) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kGeneralKeyPath, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return;
    if (index >= 0 && index < count_) {
        int i = index;
        // Each later value moves down one slot: with four entries and index 1, value 3 goes to 2
        // and value 4 to 3, and "Recent File 4" is then deleted.
        for (; i + 1 < count_; ++i) {
            BYTE buffer[256];
            DWORD size = sizeof(buffer);
            DWORD type = 0;
            if (RegQueryValueExA(key, RecentValueName(i + 1), nullptr, &type, buffer, &size) != ERROR_SUCCESS) break;
            RegSetValueExA(key, RecentValueName(i), 0, type, buffer, size);
        }
        RegDeleteValueA(key, RecentValueName(i));
    }
    RegCloseKey(key);
    UpdateMenu(main);
}

void CUIKRecentFiles::UpdateMenu(CUIKMainWindow* main) {
    CUIKMenuBar* bar = main ? main->GetMenuBar() : nullptr;
    CUIKWinMenuBar* window = bar ? bar->GetWinMenuBar() : nullptr;
    CMenu* menu = bar ? bar->GetMenu() : nullptr;
    CMenu* file = menu ? menu->GetSubMenu(0) : nullptr;
    if (!file || !window || !window->GetSafeHwnd()) return;

    CString entries[4];
    bool any = false;
    for (int i = 0; i < count_ && i < 4; ++i) {
        Get(i, &entries[i]);
        any = any || !entries[i].IsEmpty();
    }
    const UINT ids[] = {kRecentSeparatorId, kUIKRecentFileFirst, kUIKRecentFileFirst + 1, kUIKRecentFileFirst + 2,
                        kUIKRecentFileLast};
    for (UINT id : ids) {
        MENUITEMINFO info{};
        info.cbSize = sizeof(info);
        info.fMask = MIIM_DATA;
        // The item data is the record that an earlier pass stored through ModifyMenu. The window
        // has to forget it before it is deleted.
        if (::GetMenuItemInfo(file->GetSafeHmenu(), id, FALSE, &info) && info.dwItemData) {
            auto* record = reinterpret_cast<CUIKMenuItemData*>(info.dwItemData);
            window->RemoveRecord(record);
            delete record;
        }
        file->RemoveMenu(id, MF_BYCOMMAND);
    }
    // Counted after the old items are gone, so the block goes in ahead of the menu's last two
    // items: with ten left, the separator lands at 8 and the first file at 9.
    int position = file->GetMenuItemCount() - 2;
    if (!any) return;

    CDC* dc = window->GetDC();
    CFont* old = dc ? dc->SelectObject(GetUIFont(0)) : nullptr;
    if (dc && !old) OutputDebugString("CDC::SelectObject, CUIKApp::UpdateRecentFileMenu\n");
    auto place = [&](UINT id, UINT flags, const CString& text, int width, int height) {
        auto* record = new CUIKMenuItemData;
        record->position = position;
        record->commandId = id;
        record->flags = flags;
        record->text = text;
        record->width = width;
        record->height = height;
        // With MF_OWNERDRAW the last argument becomes the item's data, which is how the next
        // update finds the record to free.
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
