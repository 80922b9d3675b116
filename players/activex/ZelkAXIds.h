// The identity of the ActiveX player control: class, type library and
// interface ids, program ids, dispatch ids and resource ids. Hosts and
// tests use them to make, script and check the control.
#pragma once

#include "com/objbase.h"

namespace zelkax {

inline constexpr GUID kLibid{0x9F3B6A20, 0x4C71, 0x4D2E, {0xA8, 0xB5, 0x3E, 0x6F, 0x1C, 0x07, 0xD9, 0x12}};
inline constexpr IID kDispatchIid{0x9F3B6A21, 0x4C71, 0x4D2E, {0xA8, 0xB5, 0x3E, 0x6F, 0x1C, 0x07, 0xD9, 0x12}};
inline constexpr IID kEventsIid{0x9F3B6A22, 0x4C71, 0x4D2E, {0xA8, 0xB5, 0x3E, 0x6F, 0x1C, 0x07, 0xD9, 0x12}};
inline constexpr CLSID kControlClsid{0x9F3B6A23, 0x4C71, 0x4D2E, {0xA8, 0xB5, 0x3E, 0x6F, 0x1C, 0x07, 0xD9, 0x12}};
inline constexpr CLSID kPageClsid{0x9F3B6A24, 0x4C71, 0x4D2E, {0xA8, 0xB5, 0x3E, 0x6F, 0x1C, 0x07, 0xD9, 0x12}};
inline constexpr const char* kControlClsidText = "{9F3B6A23-4C71-4D2E-A8B5-3E6F1C07D912}";
inline constexpr const char* kControlProgId = "Quendral.ZelkCtrl";
inline constexpr const char* kPageProgId = "ZELKAX.ZelkAXPropPage.1";
inline constexpr const char* kMimeType = "application/x-zelk";

// Miscellaneous status: activate when visible, set client site first,
// inside-out, cannot link inside, recompose on resize.
inline constexpr DWORD kMiscStatus = 0x20191;

enum : int {
    kDispUseLoadingTransition = 1,
    kDispFileToLoad = 2,
    kDispTransitionFile = 3,
    kDispLoad = 4,
    kDispPlay = 5,
    kDispPause = 6,
    kDispReset = 7,
    kDispGoFullScreen = 8,
    kDispStopFullScreen = 9,
    kDispIsFullScreen = 10,
    kDispGetPercentDownloaded = 11,
    kDispSave = 12,
    kDispGetObjectID = 13,
    kDispLaunchObjectScript = 14,
    kDispLaunchScene = 15,
    kDispSendMessageToObject = 16,
    kDispSetAttribute = 17,
    kDispGetAttribute = 18,
};

// Resources (ZelkAX.rc).
enum : unsigned {
    IDS_ZELKAX = 1,
    IDS_ZELKAX_PPG = 2,
    IDS_ZELKAX_PPG_CAPTION = 200,
    IDD_PROPPAGE_ZELKAX = 200,
    IDB_ZELKAX = 1,
    IDR_CONTEXT = 201,
    ID_PAUSE = 32768,
    ID_RESET = 32770,
    ID_FULLSCREEN = 32771,
    ID_PLAY = 32773,
    ID_HOME_PAGE = 32775,
    ID_PLUGIN_PAGE = 32779,
};

}  // namespace zelkax
