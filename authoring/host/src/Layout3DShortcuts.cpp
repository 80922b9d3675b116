// The 3D layout editor alive now.
#include "host/Layout3DShortcuts.h"

namespace {

CUIK3DEditorShortcuts* gLive = nullptr;

}  // namespace

CUIK3DEditorShortcuts* GetLive3DLayout() { return gLive; }

void SetLive3DLayout(CUIK3DEditorShortcuts* layout) { gLive = layout; }
