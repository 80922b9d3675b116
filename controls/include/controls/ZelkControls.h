// Every control of the library in one include.
#pragma once

#include "controls/ZelkAngleCtrl.h"
#include "controls/ZelkBars.h"
#include "controls/ZelkButtons.h"
#include "controls/ZelkControl.h"
#include "controls/ZelkEdit.h"
#include "controls/ZelkFunctionDrawer.h"
#include "controls/ZelkHighlightButton.h"
#include "controls/ZelkListBoxes.h"
#include "controls/ZelkListViews.h"
#include "controls/ZelkSplitBar.h"
#include "controls/ZelkTrackCtrl.h"
#include "controls/ZelkValueControls.h"
