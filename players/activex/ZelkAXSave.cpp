// Save: the downloaded composition copied under a name the user chooses.
#include <cstring>

#include "SaveCopy.h"
#include "ZelkAXCtrl.h"
#include "sys/files.h"
#if __has_include("win/commdlg.h")
#include "win/commdlg.h"
#define ZELKAX_SAVE_DIALOG 1
#endif

void CZelkAXCtrl::Save(const char* file) {
#ifdef ZELKAX_SAVE_DIALOG
    char chosen[260] = {};
    std::snprintf(chosen, sizeof chosen, "%s", file ? file : "");
    OPENFILENAMEA ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = m_hWnd;
    ofn.lpstrFilter = "Zelk Compositions (*.qcp)\0*.qcp\0";
    ofn.lpstrFile = chosen;
    ofn.nMaxFile = sizeof chosen;
    ofn.lpstrDefExt = "qcp";
    ofn.Flags = OFN_OVERWRITEPROMPT;
    if (!GetSaveFileNameA(&ofn)) return;
    SaveCopyTo(chosen);
#else
    // Without the window system's save dialog there is no one to choose
    // the name: a script never names the file written.
    (void)file;
#endif
}

void CZelkAXCtrl::SaveCopyTo(const char* chosen) {
    std::string downloaded;
    {
        std::lock_guard<std::mutex> g(m_downloadLock);
        downloaded = m_saved;
    }
    if (!zelkax::CopyFileInBlocks(downloaded.c_str(), chosen)) MessageBox("File save failed.", nullptr, MB_OK);
}
