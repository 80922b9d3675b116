// Parameter panels: small child windows that show the value of one
// parameter and let the author change it. A panel is made by the
// ParameterUIFunction of its parameter's type inside a window of the host;
// from then on host and panel talk only through the messages below.
//
// PanelRecord and FoldState held a 32-bit pointer in their first form; the
// fold pointer is native here. Neither is ever saved.
#pragma once

#include <cstdint>

#include "Qz2/QzTypes.h"
#include "win/windows.h"

class QzParameterOut;

// ---------------------------------------------------------------- messages
// Host to panel.
constexpr UINT PPM_APPLY = 1225;    // write the value shown into the panel's own parameter; 1
constexpr UINT PPM_CANCEL = 1226;   // the edit is abandoned; 1
constexpr UINT PPM_LOAD = 1227;     // lParam QzParameterOut*: show its value and name; 1
constexpr UINT PPM_STORE = 1228;    // lParam QzParameterOut*: write the value shown into it; 1
constexpr UINT PPM_PREPARE = 1229;  // once after creation: fill lists, record the unfolded size
// Panel to a host window that shows the 3D scene: wParam POINT* in that
// window's client coordinates, lParam a class id; answers the picked QZ_ID.
constexpr UINT PPM_PICK = 1231;
// Panel to its parent.
constexpr UINT PPM_RELAYOUT = 1233;  // the panel changed its size
constexpr UINT PPM_CHANGED = 1235;   // wParam the panel's HWND: the author finished an edit

// Bitmaps every panel shares.
constexpr int kPickBitmap = 139;
constexpr int kFoldedBitmap = 145;
constexpr int kUnfoldedBitmap = 146;
// The height of a folded panel, in pixels.
constexpr int kFoldedHeight = 22;

// ---------------------------------------------------------------- records
struct FoldState {
    RECT fullSize;          // {0, 0, width, height} of the unfolded panel, taken at PPM_PREPARE
    std::int32_t expanded;  // 1 at creation
    std::int32_t reserved;
};

struct PanelRecord {
    QZ_ID parameterId;         // the parameter the panel edits; 0 for a null parameter
    std::int32_t picking;      // 1 while a pick in the 3D view is under way
    FoldState* fold;           // fold state of a foldable panel, else null
    std::int32_t classFilter;  // class that limits the objects offered or picked
};

// The creator of a panel for a parameter inside `parent`; null when the
// window is not made. Hosts pass a third argument that creators ignore.
using ParameterUIFunction = HWND (*)(QzParameterOut* parameter, HWND parent, int reserved);

// ---------------------------------------------------------------- creators
// Value panels.
HWND CreateFloatPanel(QzParameterOut* parameter, HWND parent, int reserved = 0);
HWND CreatePercentagePanel(QzParameterOut* parameter, HWND parent, int reserved = 0);
HWND CreateAnglePanel(QzParameterOut* parameter, HWND parent, int reserved = 0);
HWND CreateIntegerPanel(QzParameterOut* parameter, HWND parent, int reserved = 0);
HWND CreateKeyPanel(QzParameterOut* parameter, HWND parent, int reserved = 0);
HWND CreateBooleanPanel(QzParameterOut* parameter, HWND parent, int reserved = 0);
HWND CreateStringPanel(QzParameterOut* parameter, HWND parent, int reserved = 0);
HWND CreateVectorPanel(QzParameterOut* parameter, HWND parent, int reserved = 0);
HWND CreateVector2DPanel(QzParameterOut* parameter, HWND parent, int reserved = 0);
HWND CreateMatrixPanel(QzParameterOut* parameter, HWND parent, int reserved = 0);
HWND CreateColorPanel(QzParameterOut* parameter, HWND parent, int reserved = 0);
HWND CreateBoxPanel(QzParameterOut* parameter, HWND parent, int reserved = 0);
// Object reference panels.
HWND CreateEntityPanel(QzParameterOut* parameter, HWND parent, int reserved = 0);
HWND CreateObjectPanel(QzParameterOut* parameter, HWND parent, int reserved = 0);
HWND CreateFilteredObjectPanel(QzParameterOut* parameter, HWND parent, int reserved = 0);
HWND CreateScriptPanel(QzParameterOut* parameter, HWND parent, int reserved = 0);
HWND CreateAnimationPanel(QzParameterOut* parameter, HWND parent, int reserved = 0);
HWND CreateObjectAnimationPanel(QzParameterOut* parameter, HWND parent, int reserved = 0);
HWND CreateSynchroObjectPanel(QzParameterOut* parameter, HWND parent, int reserved = 0);
HWND CreateMessagePanel(QzParameterOut* parameter, HWND parent, int reserved = 0);
HWND CreateAttributePanel(QzParameterOut* parameter, HWND parent, int reserved = 0);
HWND CreateObjectArrayPanel(QzParameterOut* parameter, HWND parent, int reserved = 0);
// Enumeration, flags and structure editors.
HWND CreateEnumPanel(QzParameterOut* parameter, HWND parent, int reserved = 0);
HWND CreateFlagsPanel(QzParameterOut* parameter, HWND parent, int reserved = 0);
HWND CreateStructurePanel(QzParameterOut* parameter, HWND parent, int reserved = 0);
// The 2D curve editor.
HWND Create2DCurvePanel(QzParameterOut* parameter, HWND parent, int reserved = 0);

// ---------------------------------------------------------------- shared handling
// What every panel procedure does with the messages it leaves: edits that
// end (focus lost, list choice, Enter) notify the parent with PPM_CHANGED,
// colour requests go to the parent. 0 for everything else.
LRESULT CommonPanelProc(HWND panel, UINT message, WPARAM wParam, LPARAM lParam);

// Selects the first entry whose item data is `value`: 1, else 0 and the
// selection unchanged.
int SelectComboItemByData(HWND dialog, int control, DWORD_PTR value);
// Selects the entry whose whole text is `text` (without regard to case);
// clears the selection when none is.
void SelectComboItemByText(HWND dialog, int control, const char* text);
// Selects the first entry whose item data is `value` (1), else the first
// entry (0).
int SelectItemByDataOrFirst(HWND combo, DWORD_PTR value);

// The record a panel window keeps (null for none).
PanelRecord* GetPanelRecord(HWND panel);
