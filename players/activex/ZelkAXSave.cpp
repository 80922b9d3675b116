// Save: the downloaded composition copied under a name the user chooses.
#include <cstdio>
#include <cstring>

#include "SaveCopy.h"
#include "ZelkAXCtrl.h"
#include "sys/files.h"
#include "win/commdlg.h"

void CZelkAXCtrl::Save(const char* file) {
    char chosen[260] = {};
    // A null name becomes empty and a long one is cut to 259 characters.
    std::snprintf(chosen, sizeof chosen, "%s", file ? file : "");
    OPENFILENAMEA ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = m_hWnd;
    ofn.lpstrFilter = "Zelk Compositions (*.qcp)\0*.qcp\0";
    ofn.lpstrFile = chosen;
    ofn.nMaxFile = sizeof chosen;
    ofn.lpstrDefExt = "qcp";
    ofn.Flags = OFN_OVERWRITEPROMPT;
    // A cancelled or failed dialog ends here, with nothing copied and no message.
    if (!GetSaveFileNameA(&ofn)) return;
    SaveCopyTo(chosen);
}

void CZelkAXCtrl::SaveCopyTo(const char* chosen) {
    std::string downloaded;
    {
        // Held only while the name is copied, so neither the file copy nor the message box blocks
        // a thread wanting the lock.
        std::lock_guard<std::mutex> g(m_downloadLock);
        downloaded = m_saved;
    }
    if (!zelkax::CopyFileInBlocks(downloaded.c_str(), chosen)) MessageBox("File save failed.", nullptr, MB_OK);
}
