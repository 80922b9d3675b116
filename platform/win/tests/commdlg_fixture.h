// Shared by the common dialog tests: a folder of real files made in the
// temporary folder, and a script that drives the dialogs' modal loops one
// step per idle moment.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "win/commctrl.h"
#include "win/commdlg.h"
#include "win/dlgs.h"
#include "win/windows.h"

namespace cdtest {

// A fresh folder under the temporary folder, removed with everything in it.
class TempFolder {
public:
    TempFolder() {
        std::string base = (std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp");
        std::string pattern = base + "/zelk_cdlg_XXXXXX";
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        const char* made = mkdtemp(buf.data());
        path_ = made ? made : "";
        // The dialogs work on absolute paths without symbolic links.
        std::error_code ec;
        auto canonical = std::filesystem::canonical(path_, ec);
        if (!ec) path_ = canonical.string();
    }
    ~TempFolder() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    const std::string& Path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }
    void File(const std::string& name, const std::string& content = "x") const {
        std::FILE* f = std::fopen((*this / name).c_str(), "wb");
        ASSERT_NE(f, nullptr) << name;
        std::fwrite(content.data(), 1, content.size(), f);
        std::fclose(f);
    }
    void Folder(const std::string& name) const { ASSERT_EQ(mkdir((*this / name).c_str(), 0755), 0) << name; }
    std::string Content(const std::string& name) const {
        std::FILE* f = std::fopen((*this / name).c_str(), "rb");
        if (!f) return std::string();
        std::string s;
        char buf[256];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
        std::fclose(f);
        return s;
    }

private:
    std::string path_;
};

// Steps run one per idle moment of the modal loops of the thread, whichever
// loop is innermost (the file dialog, or a message box it opened); a script
// that runs out gives up, which cancels the loop. Each step must give the
// loop something to do (input, a message), or no idle moment follows.
struct Script {
    using Step = std::function<void(const WinModalState&)>;
    std::vector<Step> steps;
    size_t next = 0;
    bool ranOut = false;
    std::vector<WinModalKind> kinds;  // of each idle moment a step was asked for

    void Install() {
        WinSetModalScript([this](const WinModalState& s) -> BOOL {
            kinds.push_back(s.kind);
            if (next >= steps.size()) {
                ranOut = true;
                return FALSE;
            }
            steps[next++](s);
            return TRUE;
        });
    }
    ~Script() { WinSetModalScript({}); }
};

inline void Press(int vk) {
    WinInjectKey(vk, true);
    WinInjectKey(vk, false);
}

// The file dialog a step runs in (the top-level window of the loop's window).
inline HWND DialogOf(const WinModalState& s) { return GetAncestor(s.window, GA_ROOT); }

inline std::string ItemText(HWND dlg, int id) {
    char buf[1024] = {};
    GetDlgItemTextA(dlg, id, buf, sizeof buf);
    return buf;
}

// The names the dialog's list shows, in order.
inline std::vector<std::string> ListNames(HWND dlg) {
    std::vector<std::string> out;
    HWND list = GetDlgItem(dlg, lst1);
    int n = ListView_GetItemCount(list);
    for (int i = 0; i < n; ++i) {
        char buf[260] = {};
        ListView_GetItemText(list, i, 0, buf, sizeof buf);
        out.push_back(buf);
    }
    return out;
}

inline int ListIndex(HWND dlg, const std::string& name) {
    std::vector<std::string> names = ListNames(dlg);
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return static_cast<int>(i);
    return -1;
}

// Clicks a dialog's button by its id, as a click on it would.
inline void ClickButton(HWND dialog, int id) { ::SendMessage(::GetDlgItem(dialog, id), BM_CLICK, 0, 0); }

// Clicks an item of the list (with Ctrl held when `ctrl`), as the mouse would.
inline void ClickItem(HWND dlg, const std::string& name, bool ctrl = false, bool twice = false) {
    HWND list = GetDlgItem(dlg, lst1);
    int i = ListIndex(dlg, name);
    ASSERT_GE(i, 0) << name;
    RECT r{};
    ListView_GetItemRect(list, i, &r, LVIR_LABEL);
    POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ClientToScreen(list, &p);
    if (ctrl) WinInjectKey(VK_CONTROL, true);
    for (int k = 0; k < (twice ? 2 : 1); ++k) {
        WinInjectMouse(p.x, p.y, 1, true);
        WinInjectMouse(p.x, p.y, 1, false);
    }
    if (ctrl) WinInjectKey(VK_CONTROL, false);
}

// An OPENFILENAME over its own buffers.
struct Ofn {
    OPENFILENAMEA ofn{};
    std::vector<char> file = std::vector<char>(4096, '\0');
    std::vector<char> title = std::vector<char>(4096, '\0');
    std::string filter;

    Ofn(const std::string& filterList, DWORD flags, const char* initialDir) : filter(filterList) {
        ofn.lStructSize = OPENFILENAME_SIZE_VERSION_400;
        ofn.lpstrFilter = filter.empty() ? nullptr : filter.c_str();
        ofn.nFilterIndex = 1;
        ofn.lpstrFile = file.data();
        ofn.nMaxFile = static_cast<DWORD>(file.size());
        ofn.lpstrFileTitle = title.data();
        ofn.nMaxFileTitle = static_cast<DWORD>(title.size());
        ofn.lpstrInitialDir = initialDir;
        ofn.Flags = flags;
    }
    // The result as NUL-separated parts up to the empty one.
    std::vector<std::string> Parts() const {
        std::vector<std::string> out;
        const char* p = file.data();
        while (*p) {
            out.emplace_back(p);
            p += out.back().size() + 1;
        }
        return out;
    }
};

// A filter list from "|"-separated text (the bars become NULs).
inline std::string Filter(std::string text) {
    for (char& c : text)
        if (c == '|') c = '\0';
    return text;
}

}  // namespace cdtest
