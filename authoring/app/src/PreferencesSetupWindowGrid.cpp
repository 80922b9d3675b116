// The reference grid page (page 2): the grid's plane or free
// transformation, its section counts and sizes, and "Reset". The handler
// also redraws the 3D layout views (and rebuilds the grid mesh for entered
// values) for the other pages' commands and values, which reach it too.
#include <cstdio>
#include <cstdlib>

#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzObjectManager.h"
#include "PreferencesPages.h"
#include "app/PreferencesSetupWindow.h"
#include "uikit/UIKApp.h"
#include "uikit/UIKButton.h"
#include "uikit/UIKGDIManager.h"
#include "uikit/UIKGraphicItem.h"
#include "uikit/UIKSimpleControls.h"

// Fills the page from the 3D editor's settings, and adds nothing when there is no editor. The ids
// given here are the ones HandleGridPage tests, so an id has to change in both methods. The page
// keeps no copy of the values: a control shows a setting as it is now, and the handler writes
// straight back to the same settings.
void PreferencesSetupWindow::BuildGridPage() {
    RECT client{0, 0, 0, 0};
    if (CUIKWinWnd* w = GetWnd()) w->GetClientRect(&client);
    CUIKPrefs3DEditor* editor = Editor3D();
    if (!editor) return;
    CUIK3DLayoutSettings& s = editor->Settings();
    auto label = [&](const char* name, UINT id, RECT r, int color = 4) { return AddText(name, id, r, color, 0); };
    AddHeader("Grid", 107, RECT{40, T + 33, 120, T + 48});
    AddBackground("Grid Background", 108, RECT{20, T + 50, 370, T + 250});
    label("Grid Orientation", 107, RECT{50, T + 60, 140, T + 80});
    // The plane values are sums of one bit per axis, X 1, Y 2 and Z 4: X+Y is 3, Y+Z is 6, X+Z is
    // 5. Bit 8 marks the free transformation and is tested as a bit below, while the planes need
    // an exact match, so at most one of the four boxes starts ticked.
    AddCheckBox("Check X+Y", 109, RECT{153, T + 62, 165, T + 74}, s.gridOrientation == 3);
    label("X+Y", 107, RECT{170, T + 60, 200, T + 80});
    AddCheckBox("Check Y+Z", 110, RECT{223, T + 62, 235, T + 74}, s.gridOrientation == 6);
    label("Y+Z", 107, RECT{240, T + 60, 270, T + 80});
    AddCheckBox("Check X+Z", 111, RECT{293, T + 62, 305, T + 74}, s.gridOrientation == 5);
    label("X+Z", 107, RECT{310, T + 60, 340, T + 80});
    AddCheckBox("Check Transform", 112, RECT{153, T + 82, 165, T + 94}, (s.gridOrientation & 8) != 0);
    label("Free Transformation", 107, RECT{170, T + 80, 280, T + 100});
    if (auto* line = static_cast<CUIKGraphicItem*>(AddGraphicItem(
            "Orientation Line", CUIK_GRAPHICITEM_FRAME, RECT{90, T + 100, 290, T + 101}, theUIColors[3], 113, nullptr)))
        line->SetBackColor(theUIColors[3]);
    if (CUIKGraphicItem* t = label("Sections Count", 107, RECT{30, T + 110, 360, T + 130})) t->SetXAlign(1);
    label("Horizontal", 114, RECT{50, T + 130, 120, T + 150}, 7);
    // The edit box is made before its slider because AddSlider takes it as an argument. The same
    // variable is used again for each pair, so each slider has to follow its own edit box
    // directly.
    CUIKEdit* e = AddEdit("Horizontal EditBox", 115, RECT{120, T + 131, 190, T + 144}, FormatInt(s.gridXSections));
    AddSlider("Horizontal Slider", 116, RECT{200, T + 130, 300, T + 150}, 1.0f, 100.0f, 100,
              static_cast<float>(s.gridXSections), e, 1);
    label("Vertical", 114, RECT{50, T + 150, 120, T + 170}, 7);
    e = AddEdit("Vertical EditBox", 117, RECT{120, T + 151, 190, T + 164}, FormatInt(s.gridYSections));
    AddSlider("Vertical Slider", 118, RECT{200, T + 150, 300, T + 170}, 1.0f, 100.0f, 100,
              static_cast<float>(s.gridYSections), e, 1);
    if (CUIKGraphicItem* t = label("Size per Section", 107, RECT{30, T + 175, 360, T + 195})) t->SetXAlign(1);
    label("Horizontal", 119, RECT{50, T + 195, 120, T + 215}, 7);
    e = AddEdit("Horizontal EditBox", 120, RECT{120, T + 196, 190, T + 209}, Format("%g", s.gridXStep));
    AddSlider("Horizontal Slider", 121, RECT{200, T + 195, 300, T + 215}, 1.0f, 500.0f, 500, s.gridXStep, e, 1);
    label("Vertical", 119, RECT{50, T + 215, 120, T + 235}, 7);
    e = AddEdit("Vertical EditBox", 122, RECT{120, T + 216, 190, T + 229}, Format("%g", s.gridYStep));
    AddSlider("Vertical Slider", 123, RECT{200, T + 215, 300, T + 235}, 1.0f, 500.0f, 500, s.gridYStep, e, 1);
    // The button is placed from the bottom right corner of the window. In a client area of 640 by
    // 480 it runs from x 390 to 473 and from y 450 to 473.
    const int R = client.right, B = client.bottom;
    if (auto* reset = static_cast<CUIKButton*>(AddGraphicItem(
            "Reset", CUIK_GRAPHICITEM_BUTTON, RECT{R - 250, B - 30, R - 167, B - 7}, theUIColors[2], 124, nullptr))) {
        reset->SetButtonStyle(CUIK_BUTTON_HOTBITMAP);
        reset->LoadBitmaps(661u, 663u, 662u, 662u, 661u);
    }
}

// Applies a command or an entered value to the grid settings, then to the grid itself. It returns
// 0 on each path, even for messages it has acted on.
int PreferencesSetupWindow::HandleGridPage(CUIKWindow*, UINT message, WPARAM wParam, LPARAM) {
    CUIKPrefs3DEditor* editor = Editor3D();
    if (!editor) return 0;
    CUIK3DLayoutSettings& s = editor->Settings();
    // The grid is looked up by its object ID for each message instead of being kept as a pointer.
    // The reset branch allows for a null result.
    auto* grid = static_cast<Qz3dEntity*>(QzGetObject(editor->GetGridObjectID()));
    const UINT id = LOWORD(wParam);
    if (message == WM_COMMAND) {
        if (id == 109 || id == 110 || id == 111) {
            // The same plane values as in BuildGridPage: 109 gives 3, 110 gives 6, 111 gives 5.
            s.gridOrientation = id == 109 ? 3 : id == 110 ? 6 : 5;
            // The four boxes act as one choice: the chosen one is ticked and the other three are
            // cleared, so clicking a ticked box leaves it ticked.
            for (UINT b = 109; b <= 112; ++b) SetTick(b, b == id);
            editor->RemoveFromSelection(grid, 1);
            // The count is taken after the grid has left the selection. If the grid was the only
            // selected object the count is now 0 and the lock is released; if another object is
            // still selected the lock stays.
            if (editor->IsSelectionLocked() && editor->GetSelectionCount() == 0) editor->SetSelectionLocked(0);
            editor->PlaceReferenceGrid();
        } else if (id == 112) {
            // The value is 8 alone, so the previous plane is not remembered. Unlike the plane
            // boxes, this choice leaves the selection as it is.
            s.gridOrientation = 8;
            for (UINT b = 109; b <= 112; ++b) SetTick(b, b == 112);
            editor->PlaceReferenceGrid();
        } else if (id == 124) {
            // Reset goes back to the X+Z plane, the value that belongs to box 111.
            s.gridOrientation = 5;
            for (UINT b : {111u, 112u, 109u, 110u}) SetTick(b, b == 111);
            if (grid) {
                WyVector origin(0, 0, 0), one(1, 1, 1);
                grid->SetPosition(&origin, nullptr, 0);
                grid->SetScale(&one, 0);
            }
            s.gridColor = 0xFFFFFFFFu;
            s.gridXSections = s.gridYSections = 20;
            s.gridXStep = s.gridYStep = 10.0f;
            // The mesh is rebuilt only after the section counts and steps have their new values,
            // since the call is given none of them.
            editor->BuildReferenceGridMesh();
            // The settings were written directly, so each edit box and each slider has to be
            // brought into line here. A control that is missing is skipped.
            if (CUIKEdit* e = EditItem(115)) e->SetText(FormatInt(s.gridXSections).GetString());
            if (CUIKSlider* sl = SliderItem(116)) sl->SetPos(static_cast<float>(s.gridXSections));
            if (CUIKEdit* e = EditItem(117)) e->SetText(FormatInt(s.gridYSections).GetString());
            if (CUIKSlider* sl = SliderItem(118)) sl->SetPos(static_cast<float>(s.gridYSections));
            if (CUIKEdit* e = EditItem(120)) e->SetText(Format("%g", s.gridXStep).GetString());
            if (CUIKSlider* sl = SliderItem(121)) sl->SetPos(s.gridXStep);
            if (CUIKEdit* e = EditItem(122)) e->SetText(Format("%g", s.gridYStep).GetString());
            if (CUIKSlider* sl = SliderItem(123)) sl->SetPos(s.gridYStep);
            // The button toggles itself on every click.
            if (CUIKButton* reset = ButtonItem(124)) reset->SetCheck(0);
            editor->PlaceReferenceGrid();
        }
        // This lies outside the chain of ids, so a command that matched no branch still redraws
        // the views. Only id 0 does not.
        if (id != 0) editor->InvalidateLayoutViews();
    } else if (message == CUIKWM_VALIDATE && id != 0) {
        // Only an edit box's text is read (the colour box reports 1 and 2,
        // the ids of the Cancel and OK buttons).
        CString text;
        if (EditText(id, &text)) {
            // The text is read both ways before the id is looked at: the section counts use the
            // whole number, the sizes use the float.
            float f = UIKTypedNumber(text.GetString());
            int n = std::atoi(text.GetString());
            switch (id) {
            case 115:
            case 117:
                // The parsed number is written back so that the box shows what was stored: "12.7"
                // is stored as 12 and the box then reads 12. The sizes below are stored without
                // rewriting their text.
                if (CUIKEdit* e = EditItem(id)) e->SetText(FormatInt(n).GetString());
                (id == 115 ? s.gridXSections : s.gridYSections) = n;
                break;
            case 120:
                s.gridXStep = f;
                break;
            case 122:
                s.gridYStep = f;
                break;
            default:
                break;
            }
        }
        editor->BuildReferenceGridMesh();
        editor->InvalidateLayoutViews();
    }
    return 0;
}
