/*
 * Builds the masked 32 by 32 image list holding the schematic editor's icon, at the screen's color
 * depth. The caller owns the list and gets null if it cannot be created; an icon that fails to
 * load leaves the list empty.
 */
#include "mfc/afxcmn.h"
#include "mfc/afxwin.h"
#include "schematic/model/VBehavior.h"
#include "host/Host.h"

namespace {

// The application's icon of the schematic editor.
constexpr UINT kSchematicIcon = 379;

UINT ColorFlagsForDepth(int bits) {
    switch (bits) {
    case 4:
        return ILC_COLOR4;
    case 8:
        return ILC_COLOR8;
    case 24:
        return ILC_COLOR24;
    case 32:
        return ILC_COLOR32;
    // Depths not listed, 16 among them, use 16-bit color.
    default:
        return ILC_COLOR16;
    }
}

}  // namespace

CImageList* CreateSchematicImageList() {
    const int bits = GetHost()->GetScreenBitDepth();
    auto* list = new CImageList;
    if (!list->Create(32, 32, ILC_MASK | ColorFlagsForDepth(bits), 1, 1)) {
        delete list;
        return nullptr;
    }
    if (HICON icon = ::LoadIcon(AfxGetInstanceHandle(), MAKEINTRESOURCE(kSchematicIcon))) list->Add(icon);
    return list;
}
