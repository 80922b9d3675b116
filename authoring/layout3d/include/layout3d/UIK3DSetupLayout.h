// What the setups ask the 3D layout editor to keep for them beside its own
// lists, tools and views: the pick a setup asked for, the curve the point
// tools work on, and the point tools' referential, which is the layout's
// tool option while a point tool runs. The layout editor answers the setups
// (CUIKSetupLayout) and keeps these with its own state.
#pragma once

#include "host/SetupLayout.h"

struct CUIK3DSetupRequests {
    int referential = 0;
    CUIKView* pointToolView = nullptr;
    int pickForSetup = 0;
    CUIKView* pickRequester = nullptr;
    QZ_ID pointToolCurve = 0;
};
