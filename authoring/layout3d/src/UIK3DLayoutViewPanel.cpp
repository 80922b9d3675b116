// The layout view's panel and render window: the tooltips, the items of the
// frame window, the render context made on the render window, the layout
// after a resize, the helpers attached to the context and the cursor.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzBeObject.h"
#include "Qz2/QzCamera.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzCurve.h"
#include "Qz2/QzCurvePoint.h"
#include "Qz2/QzMaterial.h"
#include "Qz2/QzObject.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzRenderContext.h"
#include "Qz2/QzManager.h"
#include "Qz2/QzRenderManager.h"
#include "Qz2/QzTargetCamera.h"
#include "layout3d/UIK3DEditor.h"
#include "layout3d/UIK3DEditorHost.h"
#include "layout3d/UIK3DLayoutView.h"
#include "layout3d/UIK3DUtil.h"
#include "uikit/UIKButton.h"
#include "uikit/UIKGDIManager.h"
#include "uikit/UIKGraphicItem.h"
#include "uikit/UIKMenuButton.h"
#include "uikit/UIKPopupMenu.h"
#include "uikit/UIKSimpleControls.h"
#include "uikit/UIKWindow.h"
#include "win/winuser.h"

namespace {

// The position in this table is the tip number: a panel row with tip 9 shows "Select and Move
// (X)". Positions 0 and 60 to 64 are empty, which is why the rows with ids 60 and 61 bring their
// own text. InitializeView copies all 65 strings, so the size here, in GetTooltip and in CloseView
// has to change together.
const char* const kTooltips[65] = {"",
                                   "Top Bar",
                                   "Left Bar",
                                   "Bottom Bar",
                                   "3DView Background",
                                   "Optimize View",
                                   "Load File",
                                   "Go To FullScreen",
                                   "World Axis On/Off",
                                   "Select and Move (X)",
                                   "Select and Scale (V)",
                                   "Select and Rotate (C)",
                                   "X Axis Constraint (F5)",
                                   "Y Axis Constraint (F6)",
                                   "Z Axis Constraint (F7)",
                                   "Referent Axis",
                                   "Render Type",
                                   "Selection Entity Type",
                                   "Selection Groups",
                                   "Available Cameras",
                                   "Orbit Target/Orbit Around (O)",
                                   "Orbit Selected",
                                   "Orbit Target around Camera",
                                   "Dolly Camera (D)",
                                   "Roll Camera (R)",
                                   "Select tool (A)",
                                   "Camera Field of view (F)",
                                   "Camera Zoom (Z)",
                                   "Camera Pan (P)",
                                   "Grid On/Off (G)",
                                   "Grid Setup (Shift-G)",
                                   "Create Camera",
                                   "Create Light",
                                   "Create Curve",
                                   "Create Frame",
                                   "Freeze Behaviours",
                                   "Reset",
                                   "Show/Hide",
                                   "Align",
                                   "Plane Constraint (F8)",
                                   "Preferences",
                                   "Select Filter",
                                   "Combinated XY Axis",
                                   "Combinated YZ Axis",
                                   "Combinated ZX Axis",
                                   "Create Groups",
                                   "Normal Scaling",
                                   "Volumetric Scaling",
                                   "Uniform Scaling",
                                   "Normal Orbit",
                                   "Orbit Selected",
                                   "Filter Box",
                                   "Normal Zoom",
                                   "Zoom Selected",
                                   "Free Space",
                                   "Syncronisation",
                                   "SnapShot",
                                   "Zoom All",
                                   "Lock Selection (SPC)",
                                   "Current Level/Scene",
                                   "",
                                   "",
                                   "",
                                   "",
                                   ""};

// One entry of a menu button. A null text marks an unused slot, which FillMenuButton skips, so a
// menu may have fewer than three entries.
struct MenuEntry {
    const char* text;
    UINT id;
    UINT bitmaps[3];
};

// One item of the panel after the three that follow the frame's size.
struct PanelItem {
    const char* name;
    // Kind handed to AddGraphicItem: the rows use 0 for a plain item without control, 1 for a
    // combo box, 2 for a button, 3 for a menu button and 10 for a picture.
    int kind;
    // Left, top, right and bottom, not a position and a size: {161, 1, 180, 20} is 19 by 19
    // pixels.
    int rect[4];
    int color;
    UINT id;
    int tip;  // -1 none, -2 the name given in `tipText`
    const char* tipText;
    UINT bitmaps[5];  // buttons; bitmaps[0] alone for picture items
    DWORD menuStyle;
    MenuEntry menu[3];
    int hidden;  // 1 the control, 2 the control and its item
    // Five UIColor indices for the control itself. Only the first is tested, so {-1} leaves the
    // control's colours alone, although the other four entries are then 0.
    int controlColors[5];
    bool readOnly;  // the combo boxes whose edit field only shows
};

// BuildPanel creates the items in the order of these rows. The box with id 64 stands before the
// axis controls that lie within its rectangle, and it and its contents start hidden. A new row
// needs a pair of id and name not yet used in the frame, because the item is looked up by both.
const PanelItem kPanel[] = {
    {"Snap Shot", 2, {161, 1, 180, 20}, 3, 56, 56, nullptr, {809, 811, 810, 810, 809}, 0, {}, 0, {-1}, false},
    {"Select Filter", 2, {181, 1, 200, 20}, 3, 41, 41, nullptr, {777, 779, 778, 778, 777}, 0, {}, 0, {-1}, false},
    {"Selection Groups", 1, {205, 2, 335, 12}, 3, 18, 18, nullptr, {}, 0, {}, 0, {7, 0, 7, 7, 0}, false},
    {"3", 10, {340, 1, 341, 20}, 2, 55, -1, nullptr, {705}, 0, {}, 0, {-1}, false},
    {"Cameras", 1, {345, 2, 485, 12}, 3, 19, 19, nullptr, {}, 0, {}, 0, {7, 0, 7, 7, 0}, true},
    {"Preferences", 2, {493, 1, 512, 20}, 3, 40, 40, nullptr, {804, 806, 805, 805, 804}, 0, {}, 0, {-1}, false},
    {"Select", 2, {31, 22, 52, 43}, 3, 25, 25, nullptr, {774, 776, 775, 775, 774}, 0, {}, 0, {-1}, false},
    {"Move", 2, {9, 43, 30, 64}, 3, 9, 9, nullptr, {699, 701, 700, 700, 699}, 0, {}, 0, {-1}, false},
    {"Rotate", 2, {31, 43, 52, 64}, 3, 11, 11, nullptr, {727, 729, 728, 728, 727}, 0, {}, 0, {-1}, false},
    {"Scale Menu",
     3,
     {53, 43, 74, 64},
     7,
     10,
     10,
     nullptr,
     {},
     0x1018,
     {{"Normal", 46, {730, 732, 731}}, {"Volumetric", 47, {736, 738, 737}}, {"Uniform", 48, {733, 735, 734}}},
     0,
     {-1},
     false},
    {"Buttons Box", 0, {7, 74, 75, 130}, 3, 64, -1, nullptr, {}, 0, {}, 2, {-1}, false},
    {"X Axis", 2, {9, 74, 30, 95}, 3, 12, 12, nullptr, {590, 592, 591, 591, 1187}, 0, {}, 1, {-1}, false},
    {"Y Axis", 2, {31, 74, 52, 95}, 3, 13, 13, nullptr, {596, 598, 597, 597, 1188}, 0, {}, 1, {-1}, false},
    {"Z Axis", 2, {53, 74, 74, 95}, 3, 14, 14, nullptr, {602, 604, 603, 603, 1189}, 0, {}, 1, {-1}, false},
    {"Combi Axis",
     3,
     {23, 95, 56, 110},
     7,
     39,
     39,
     nullptr,
     {},
     0x1088,
     {{"XY", 42, {593, 595, 594}}, {"YZ", 43, {599, 601, 600}}, {"XZ", 44, {605, 607, 606}}},
     2,
     {-1},
     false},
    {"Axis Select", 1, {9, 110, 73, 120}, 3, 15, 15, nullptr, {}, 0, {}, 2, {3, 7, 3, 3, 7}, true},
    {"Grid Setup", 2, {9, 140, 30, 161}, 3, 30, 30, nullptr, {801, 803, 802, 803, 801}, 0, {}, 0, {-1}, false},
    {"Grid", 2, {31, 140, 52, 161}, 3, 29, 29, nullptr, {678, 680, 679, 679, 678}, 0, {}, 0, {-1}, false},
    {"Selection Mode",
     3,
     {52, 140, 73, 161},
     7,
     61,
     -2,
     "Selection Mode",
     {},
     0x1088,
     {{"Cross", 62, {1151, 1150, 1149}}, {"Strict", 63, {1152, 1153, 1154}}, {nullptr, 0, {}}},
     0,
     {-1},
     false},
    {"Lock Selection", 2, {31, 161, 52, 182}, 3, 58, 58, nullptr, {692, 694, 693, 693, 692}, 0, {}, 0, {-1}, false},
    {"Create Camera", 2, {9, 192, 30, 213}, 3, 31, 31, nullptr, {615, 617, 616, 616, 615}, 0, {}, 0, {-1}, false},
    {"Create Light", 2, {31, 192, 52, 213}, 3, 32, 32, nullptr, {624, 626, 625, 625, 624}, 0, {}, 0, {-1}, false},
    {"Create Frame", 2, {53, 192, 74, 213}, 3, 34, 34, nullptr, {621, 622, 623, 623, 621}, 0, {}, 0, {-1}, false},
    {"Create Curve", 2, {9, 213, 30, 234}, 3, 33, 33, nullptr, {618, 620, 619, 619, 618}, 0, {}, 0, {-1}, false},
    {"Create Grid",
     2,
     {31, 213, 52, 234},
     3,
     60,
     -2,
     "Create Grid Object",
     {1147, 1148, 1146, 1146, 1147},
     0,
     {},
     0,
     {-1},
     false},
    {"Dolly", 2, {9, 244, 30, 265}, 3, 23, 23, nullptr, {664, 666, 665, 665, 664}, 0, {}, 0, {-1}, false},
    {"Fov", 2, {31, 244, 52, 265}, 3, 26, 26, nullptr, {674, 676, 675, 675, 674}, 0, {}, 0, {-1}, false},
    {"Zoom",
     3,
     {53, 244, 74, 265},
     7,
     27,
     27,
     nullptr,
     {},
     0x1088,
     {{"Normal", 51, {836, 838, 837}}, {"Selected", 52, {842, 844, 843}}, {"All", 57, {839, 841, 840}}},
     0,
     {-1},
     false},
    {"Roll", 2, {9, 265, 30, 286}, 3, 24, 24, nullptr, {724, 726, 725, 725, 724}, 0, {}, 1, {-1}, false},
    {"Pan", 2, {31, 265, 52, 286}, 3, 28, 28, nullptr, {715, 717, 716, 716, 715}, 0, {}, 0, {-1}, false},
    {"Orbit Menu",
     3,
     {53, 265, 74, 286},
     7,
     20,
     20,
     nullptr,
     {},
     0x1088,
     {{"Normal", 49, {706, 708, 707}}, {"Selected", 50, {709, 711, 710}}, {nullptr, 0, {}}},
     0,
     {-1},
     false},
};

// An index outside 0 to 7 gives 0, which is black as a COLORREF, instead of a read outside the
// palette: UIColor(8) and UIColor(-1) are both 0.
COLORREF UIColor(int n) { return n >= 0 && n < 8 ? theUIColors[n] : 0; }

// A combo box that only shows a choice: its edit field takes no typing and
// draws in the box's own five colours, not in those it had when it was
// first shown.
void MakeChoiceOnly(CUIKComboBox* combo, const int* colors) {
    CUIKWinComboBox* box = combo ? combo->GetWinComboBox() : nullptr;
    CUIKWinEdit* edit = box ? box->GetWinEdit() : nullptr;
    if (!edit) return;
    // Read-only stops typing in the field, while the list of the box can still be used to choose.
    edit->SendMessage(EM_SETREADONLY, TRUE, 0);
    edit->SetColors(UIColor(colors[0]), UIColor(colors[1]), UIColor(colors[2]), UIColor(colors[3]), UIColor(colors[4]));
    edit->Invalidate();
}

// A graphic item of the frame without control, or null when the frame
// refused it.
CUIKGraphicItem* AddPlainItem(CUIKWindow* frame, const char* name, RECT r, int color, UINT id, const char* tip) {
    if (!frame->AddGraphicItem(name, 0, r, UIColor(color), id, tip)) return nullptr;
    // The id alone would not do: the tool bar pictures "1" and "2" and the panel row "3" all have
    // id 55.
    return frame->GetGraphicItem(id, name);
}

// What lies under the panel's controls and around the render area: the
// free space, the left bar and the 3D view's background, whose size follow
// the frame's.
void AddPanelBackground(CUIKWindow* frame, int W, int H, const char* viewTip) {
    // The three areas meet without gaps: x 0 to 6, 6 to 76 and 76 to W, starting at y 21, where
    // the tool bar ends. LayoutPanel sets the same rectangles again through the ids 53, 2 and 4,
    // so a change here has to be made there too.
    if (CUIKGraphicItem* i = AddPlainItem(frame, "Free Space", RECT{0, 21, 6, H}, 6, 53, nullptr)) i->SetDrawFrame(0);
    if (CUIKGraphicItem* i = AddPlainItem(frame, "Left Bar", RECT{6, 21, 76, H}, 3, 2, nullptr)) i->SetDrawBorder(0);
    AddPlainItem(frame, "3DView Background", RECT{76, 21, W, H}, 4, 4, viewTip);
}

// The tool bar across the frame's top and the pictures that open it.
void AddToolbar(CUIKWindow* frame, int W) {
    if (CUIKGraphicItem* i =
            AddPlainItem(frame, "TOOLBARBITMAP", RECT{0, 0, W, 21}, 7, kLayoutToolbarBitmap, nullptr)) {
        i->SetColors(UIColor(7), UIColor(7), UIColor(7), UIColor(7), UIColor(0));
        i->SetBackColor(UIColor(2));
        i->SetDrawFrame(1);
    }
    struct Picture {
        const char* name;
        RECT r;
        UINT id;
        int bitmap;
    };
    // Pictures "1" and "2" are one pixel wide, at x 7 and 160, and share id and bitmap. The second
    // ends at 161, where the first row of kPanel begins.
    for (const Picture& p : {Picture{"", RECT{1, 1, 7, 20}, 54, 834}, Picture{"1", RECT{7, 1, 8, 20}, 55, 705},
                             Picture{"2", RECT{160, 1, 161, 20}, 55, 705}})
        if (frame->AddGraphicItem(p.name, 10, p.r, UIColor(2), p.id, nullptr))
            if (CUIKGraphicItem* i = frame->GetGraphicItem(p.id, p.name)) i->SetBitmap(p.bitmap);
}

// The entries of a menu button of the panel, the first one chosen.
void FillMenuButton(CUIKMenuButton* m, const PanelItem& it, const RECT& r) {
    m->SetFlags(it.menuStyle);
    m->SetCellRect(0, 0, r.right - r.left, r.bottom - r.top);
    for (const MenuEntry& entry : it.menu) {
        if (!entry.text) continue;
        // The item's values are built from the entry's own id, for example 46 for "Normal" in the
        // scale menu, not from the button's id, 10.
        m->AddItem(entry.text, BitmapItemValues(static_cast<std::int32_t>(entry.id), entry.bitmaps));
    }
    m->SelectItem(0);
}

// A panel item the frame made (`made`, with its graphic item `item`) as the
// table gives it: its pictures, menu, colours, the editor's state it shows,
// and whether it is hidden.
void SetUpPanelItem(CUIKObject* made, CUIKGraphicItem* item, const PanelItem& it, const RECT& r,
                    const CUIK3DEditor& editor) {
    // What the frame returns may be a control or something without one, so the real class decides
    // what is set. A null control also matters for the hiding at the end.
    auto* control = dynamic_cast<CUIKWrapper*>(made);
    if (it.kind == 10 && item) item->SetBitmap(static_cast<int>(it.bitmaps[0]));
    if (it.kind == 0 && item && it.id == kLayoutButtonsBox) item->SetDrawFrame(0);
    if (auto* b = dynamic_cast<CUIKButton*>(made)) {
        b->SetButtonStyle(4);
        b->LoadBitmaps(it.bitmaps[0], it.bitmaps[1], it.bitmaps[2], it.bitmaps[3], it.bitmaps[4]);
    }
    if (auto* m = dynamic_cast<CUIKMenuButton*>(made)) FillMenuButton(m, it, r);
    if (control && it.controlColors[0] >= 0) {
        const int* k = it.controlColors;
        control->SetColors(UIColor(k[0]), UIColor(k[1]), UIColor(k[2]), UIColor(k[3]), UIColor(k[4]));
        if (it.readOnly) MakeChoiceOnly(dynamic_cast<CUIKComboBox*>(made), k);
    }
    if (it.id == kLayoutAxisSelect)
        if (auto* combo = dynamic_cast<CUIKComboBox*>(made)) {
            for (int i = 0; i < 5; ++i) combo->AddString(editor.m_referenceNames[i]);
            combo->SelectString(editor.m_referenceNames[0]);
        }
    if (it.id == kLayoutLockSelection)
        if (auto* b = dynamic_cast<CUIKButton*>(made)) b->SetCheck(editor.m_selectionLocked ? 1 : 0);
    // Hiding comes last, when bitmaps, menu and colours are already set. With 1 the control is
    // hidden and its graphic item is left alone, with 2 both are hidden. A row without control has
    // only its graphic item to hide, so that is hidden for either value.
    if (it.hidden) {
        if (control) control->Hide();
        if (it.hidden == 2 && item) item->Hide();
        if (!control && item) item->Hide();
    }
}

// The cursor set last by any layout view, and its resource id.
HCURSOR gLastCursor = nullptr;
// 0 means that no cursor was set yet; UpdateCursor then starts from 104. One value serves all
// views, because there is a single mouse cursor.
int gLastCursorId = 0;
// The render area LayoutPanel saw last (taken from the first view).
bool gSizeKnown = false;
int gLastWidth = 0;
int gLastHeight = 0;

// kUICursorIds and theUICursors are parallel: the same position holds an id and its handle, for 15
// cursors. An id that is not listed gives null, and ::SetCursor with null removes the cursor from
// the screen.
HCURSOR CursorOf(int id) {
    for (int i = 0; i < 15; ++i)
        if (static_cast<int>(kUICursorIds[i]) == id) return theUICursors[i];
    return nullptr;
}

}  // namespace

// Null before InitializeView has copied the texts, after CloseView has freed them, and for an id
// outside 0 to 64. The text belongs to the view, so callers must not free it.
const char* CUIK3DLayoutView::GetTooltip(int id) const {
    if (!m_tooltips || id < 0 || id >= 65) return nullptr;
    return m_tooltips[id];
}

// The steps depend on one another: the tooltips must exist before BuildPanel hands them to the
// items, BuildPanel makes the render window, and the context needs that window's handle and size.
// The result is 0 on every path, so it does not tell whether a context was made; m_ownContextId is
// set here only when one was.
int CUIK3DLayoutView::InitializeView() {
    CUIK3DEditor* e = m_3dEditor;
    if (!e) return 0;
    // Counted before the later steps can fail, so the next view gets a new number in its context's
    // name. A counter of 7 gives ZELK_RenderContext007.
    ++e->m_renderContextCounter;
    m_renderWindow = nullptr;
    m_renderRect = RECT{0, 0, 0, 0};
    m_alwaysRender = 0;
    m_invalidated = 1;
    m_repaintRequested = 0;
    if (!m_tooltips) {
        m_tooltips = new char*[65];
        for (int i = 0; i < 65; ++i) {
            // One byte more for the terminating zero, so even an empty text has its own allocation
            // and CloseView can delete all 65 alike.
            m_tooltips[i] = new char[std::strlen(kTooltips[i]) + 1];
            std::strcpy(m_tooltips[i], kTooltips[i]);
        }
    }
    BuildPanel();
    // Without its window a view has nothing to show a render context in.
    CWnd* wnd = m_renderWindow ? m_renderWindow->GetWnd() : nullptr;
    if (!wnd || !wnd->GetSafeHwnd()) return 0;
    RECT client{0, 0, 0, 0};
    m_renderWindow->GetClientRect(&client);
    char name[32];
    std::snprintf(name, sizeof name, "ZELK_RenderContext%03d", e->m_renderContextCounter);
    QzRenderManager* manager = QzGetRenderManager();
    QZRECT rect{client.left, client.top, client.right, client.bottom};
    QzRenderContext* rc = manager ? manager->CreateRenderContext(rect, wnd->GetSafeHwnd(), name) : nullptr;
    if (!rc) {
        char text[512];
        std::snprintf(text, sizeof text,
                      "Cannot create 3D Render Context ! (%dx%d Windowed)\n\nPlease switch to a Color depth / "
                      "Screen Size \ncompatible with your 3D Accelerator.(e.g. Hardware Accelerated)",
                      static_cast<int>(client.right - client.left), static_cast<int>(client.bottom - client.top));
        Get3DEditorHost()->MessageBox(text, nullptr, MB_OK);
        Get3DEditorHost()->ExitProgram();
        return 0;
    }
    // Has to come before the calls below: ApplyRenderMode and AttachHelpers fetch the context
    // through GetRenderContext and do nothing without one.
    SetRenderContext(rc);
    m_ownContextId = rc->GetID();
    ApplyRenderMode();
    // The context menu's commands go to the frame the view has now, not to
    // one it was given before.
    GetPopupMenu()->SetOwner(GetWindow());
    for (QZ_ID& id : m_menuObjects) id = 0;
    m_menuGridIndex = -1;
    AttachHelpers(1);
    Redraw();
    return 0;
}

// The areas that lie under the controls are added before them. Without a frame or an editor
// nothing is built, so InitializeView finds no render window and stops.
int CUIK3DLayoutView::BuildPanel() {
    CUIKWindow* frame = GetWindow();
    if (!frame || !m_3dEditor) return 0;
    RECT c{0, 0, 0, 0};
    frame->GetClientRect(&c);
    AddPanelBackground(frame, c.right, c.bottom, GetTooltip(4));
    CreateRenderWindow(frame, c.right, c.bottom);
    AddToolbar(frame, c.right);
    for (const PanelItem& it : kPanel) {
        RECT r{it.rect[0], it.rect[1], it.rect[2], it.rect[3]};
        // A tip of -2 takes the row's own text, 0 or more the view's copy of the table, and -1
        // gives no tip. "Create Grid" uses -2 because position 60 of the table is empty.
        const char* t = it.tip == -2 ? it.tipText : it.tip >= 0 ? GetTooltip(it.tip) : nullptr;
        CUIKObject* made = frame->AddGraphicItem(it.name, it.kind, r, UIColor(it.color), it.id, t);
        // The lookup may give null, which SetUpPanelItem tests for. An item the frame refused is
        // left out, and the rest of the panel is still built.
        if (made) SetUpPanelItem(made, frame->GetGraphicItem(it.id, it.name), it, r, *m_3dEditor);
    }
    return 0;
}

void CUIK3DLayoutView::CreateRenderWindow(CUIKWindow* frame, int W, int H) {
    m_renderX = 77;
    m_renderY = 22;
    // The render window leaves one pixel of the 3D view's background free on each side: with W 800
    // and H 600 it is 722 by 577 and runs from 77, 22 to 799, 599, inside an area from 76, 21 to
    // 800, 600. LayoutPanel repeats these numbers and has to agree with them.
    m_renderWidth = W - 78;
    m_renderHeight = H - 23;
    m_renderRect = RECT{77, 22, 77 + m_renderWidth, 22 + m_renderHeight};
    auto* render = new CUIKWindow;
    // Create returns 0 on success. The member is set only then; after a failure the window is
    // released at once and m_renderWindow stays null.
    if (render->Create("Zelk Rendering Window", m_renderRect, frame, 0, 8, 0x102b) == 0) {
        m_renderWindow = render;
        render->SetDrawFrame(0);
        // From here on the window calls back into this view, so CloseView has to clear the hook
        // before it gives the window up.
        render->SetMessageHook(this);
        render->Show();
    } else {
        render->Release();
    }
}

void CUIK3DLayoutView::LayoutPanel() {
    // On the very first call the size set by CreateRenderWindow counts as the last one, so a frame
    // that has not changed since then causes no resize of the context.
    if (!gSizeKnown) {
        gSizeKnown = true;
        gLastWidth = m_renderWidth;
        gLastHeight = m_renderHeight;
    }
    CUIKWindow* frame = GetWindow();
    if (!frame) return;
    RECT c{0, 0, 0, 0};
    frame->GetClientRect(&c);
    m_renderWidth = c.right - 78;
    m_renderHeight = c.bottom - 23;
    m_renderX = 77;
    m_renderY = 22;
    frame->SetGraphicItemRect(53, 0, c.top + 21, 6, c.bottom);
    frame->SetGraphicItemRect(2, 6, c.top + 21, 76, c.bottom);
    frame->SetGraphicItemRect(4, 76, 21, c.right, c.bottom);
    if (m_renderWindow) {
        m_renderWindow->MoveWindowRect(77, 22, m_renderWidth, m_renderHeight, FALSE);
        m_renderWindow->GetWindowRect(&m_renderRect);
    }
    // Comes after the window has been moved, so the context follows a window that already has its
    // new place and size. The view is marked invalid even without a context.
    if (m_renderWidth != gLastWidth || m_renderHeight != gLastHeight) {
        if (QzRenderContext* rc = GetRenderContext()) rc->Resize(0, 0);
        m_invalidated = 1;
    }
    gLastWidth = m_renderWidth;
    gLastHeight = m_renderHeight;
}

// LayoutPanel has to run first: RDW_UPDATENOW makes the frame paint before ::RedrawWindow returns,
// and it would otherwise paint with the old positions.
int CUIK3DLayoutView::Redraw() {
    LayoutPanel();
    if (CUIKWindow* frame = GetWindow())
        if (CWnd* wnd = frame->GetWnd(); wnd && wnd->GetSafeHwnd())
            ::RedrawWindow(wnd->GetSafeHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    return 0;
}

// Lighter than Redraw: it asks for the frame's graphic items only, without a new layout.
int CUIK3DLayoutView::RedrawSelection() {
    if (CUIKWindow* frame = GetWindow()) frame->DrawGraphicItems();
    return 0;
}

// Undoes InitializeView. The context and the render window both hold this view as the target of
// their calls, so callbacks and hook are removed before either is given up. Each part is tested
// first, so a view that got no window or no context can be closed too.
int CUIK3DLayoutView::CloseView() {
    if (m_tooltips) {
        for (int i = 0; i < 65; ++i) delete[] m_tooltips[i];
        delete[] m_tooltips;
        m_tooltips = nullptr;
    }
    if (QzRenderContext* rc = GetRenderContext()) {
        rc->RemovePostRenderCallBack(DrawHelpersCallback, this);
        rc->RemovePostSpriteRenderCallBack(DrawOverlayCallback, this);
        if (QzRenderManager* manager = QzGetRenderManager()) manager->DestroyRenderContext(rc);
    }
    m_renderContextId = 0;
    m_ownContextId = 0;
    if (m_renderWindow) {
        m_renderWindow->SetMessageHook(nullptr);
        CUIKWindow* w = m_renderWindow;
        // The member is null before Release runs, so code reached during the release, such as
        // UpdateCursor, does not find the dying window.
        m_renderWindow = nullptr;
        w->Release();
    }
    return 0;
}

// Copies the editor's three authoring settings to this view's context. SetAuthoringMode does the
// same for all views, and replaces them with the player's settings while playing.
void CUIK3DLayoutView::ApplyRenderMode() {
    QzRenderContext* rc = GetRenderContext();
    if (!rc || !m_3dEditor) return;
    rc->SetGlobalRenderMode(static_cast<WyShadeType>(m_3dEditor->m_settings.authorShadeType),
                            m_3dEditor->m_settings.authorRenderTypeTextured,
                            m_3dEditor->m_settings.authorRenderTypeWireframe);
}

// Brings the background back to opaque black without a texture, whatever was set before. Does
// nothing when there is no context or no background material.
void CUIK3DLayoutView::ResetBackgroundMaterial() {
    QzRenderContext* rc = GetRenderContext();
    QzMaterial* m = rc ? rc->GetBackgroundMaterial() : nullptr;
    if (!m) return;
    m->SetDiffuse(0.0f, 0.0f, 0.0f, 1.0f);
    m->SetSpecular(0.5f, 0.5f, 0.5f);
    m->SetEmissive(0.0f, 0.0f, 0.0f);
    m->SetTexture(nullptr);
    m->SetPower(0);
    m->SetTwoSided(0);
    m->SetTextureBlendMode(static_cast<WYTEXTURE_BLENDMODE>(2));
    m->SetTextureMagMode(static_cast<WYTEXTURE_FILTERMODE>(2));
    m->SetTextureMinMode(static_cast<WYTEXTURE_FILTERMODE>(2));
    m->SetSourceBlend(static_cast<WYBLEND_MODE>(2));
    m->SetDestBlend(static_cast<WYBLEND_MODE>(1));
    m->SetShadeMode(static_cast<WYSHADE_MODE>(2));
    m->SetFillMode(static_cast<WYFILL_MODE>(3));
    m->SetTextureAddressMode(static_cast<WYTEXTURE_ADDRESSMODE>(1));
    m->SetTextureBorderColor(0);
}

// The flag decides only whether the cameras are put into the context. The viewpoint and both combo
// boxes are set up in either case, which suits a context that already holds its cameras.
void CUIK3DLayoutView::AttachCamerasAndLists(QzRenderContext* rc, bool addCameras) {
    CUIK3DEditor* e = m_3dEditor;
    QzObjectArray* lists[2] = {e->m_authorCameras, e->m_cameras};
    if (addCameras)
        for (QzObjectArray* l : lists) {
            if (!l) continue;
            for (l->Reset(); !l->EndOfList(); l->Next()) {
                QzObject* o = l->GetData();
                if (!o) continue;
                rc->AddObject(o);
                // A target camera aims at a separate entity, which is added to the context along
                // with it.
                if (o->GetClassID() == QZCID_TARGETCAMERA)
                    if (Qz3dEntity* t = static_cast<QzTargetCamera*>(o)->GetTarget()) rc->AddObject(t);
            }
        }
    // The view looks through the first authoring camera. With an empty list, or a first object
    // that is no camera, m_cameraId and the viewpoint stay as they were.
    if (e->m_authorCameras && e->m_authorCameras->GetCount() > 0)
        if (QzObject* first = e->m_authorCameras->Seek(0); first && QzIsChildClassOf(first, QZCID_CAMERA)) {
            m_cameraId = first->GetID();
            rc->AttachViewpointToCamera(static_cast<QzCamera*>(first));
        }
    // Without any camera the combo box is left as it is, not emptied.
    const bool any =
        (e->m_authorCameras && e->m_authorCameras->GetCount() > 0) || (e->m_cameras && e->m_cameras->GetCount() > 0);
    if (any)
        if (CUIKComboBox* box = GetComboBox(kLayoutCameraList)) {
            box->ResetContent();
            // The noted ids belong to the entries just removed, so they have to be forgotten along
            // with them.
            ListedIds(kLayoutCameraList).Forget();
            box->SetEditText("");
            bool first = true;
            for (QzObjectArray* l : lists) {
                if (!l) continue;
                for (l->Reset(); !l->EndOfList(); l->Next()) layout3d::AddComboEntry(box, l->GetData());
                // Chosen once, after the first list that exists has been added. With authoring
                // cameras present, entry 0 is the camera the viewpoint was attached to above, and
                // adding the second list must not change that choice.
                if (first) box->SetCurSel(0);
                first = false;
            }
        }
    if (CUIKComboBox* groups = GetComboBox(kLayoutGroupList)) {
        groups->SetComboStyle(0);
        groups->ResetContent();
        ListedIds(kLayoutGroupList).Forget();
        groups->SetEditText("");
        // The groups that exist already: every view lists the selection
        // sets, a view opened after they were made as well. None is chosen.
        if (QzObjectArray* existing = CreateQzObjectArray()) {
            QzGetObjectListByType(QZCID_GROUP, existing, 1);
            for (existing->Reset(); !existing->EndOfList(); existing->Next())
                layout3d::AddComboEntry(groups, existing->GetData());
            DeleteQzObjectArray(existing);
        }
    }
}

// With 0 this refreshes the viewpoint's flag, the lists and the lock button; otherwise it also
// adds the cameras and the helper objects to the context. The viewpoint's flag needs no editor, so
// it is set before that test.
void CUIK3DLayoutView::AttachHelpers(int withHelpers) {
    QzRenderContext* rc = GetRenderContext();
    if (!rc) return;
    if (Qz3dEntity* vp = rc->GetViewpoint()) vp->SetBeObjectFlags(kInterfaceObjectFlag);
    CUIK3DEditor* e = m_3dEditor;
    if (!e) return;
    AttachCamerasAndLists(rc, withHelpers != 0);
    // An id of 0, or one whose object no longer exists, is passed over.
    if (withHelpers)
        for (QZ_ID id : {e->m_axisLabelX, e->m_axisLabelY, e->m_axisLabelZ, e->m_debugSprite, e->m_temporaryObjectId,
                         e->m_gridEntityId})
            if (QzObject* o = id ? QzGetObject(id) : nullptr) rc->AddObject(o);
    if (CUIKButton* lock = GetButton(kLayoutLockSelection)) lock->SetCheck(e->m_selectionLocked ? 1 : 0);
}

// Chooses a cursor id from the editor's tool and from what lies under the mouse, then sets it only
// on a change or when something else has replaced the cursor. The picked ids and m_mouseWindow
// must be up to date before the call, because they are only read here.
void CUIK3DLayoutView::UpdateCursor() {
    ++m_cursorUpdates;
    CUIK3DEditor* e = m_3dEditor;
    if (!e) return;
    // A view whose window is not shown leaves the cursor to others; a view without a window goes
    // on.
    if (GetWindow() && !IsShown()) return;
    if (!e->m_authoringMode && !e->m_settings.updateCursorInPlayerMode) return;
    bool forced = false;
    int c = 104;
    const bool over = m_renderWindow && e->m_mouseWindow == m_renderWindow;
    // Something else has set the cursor meanwhile. The last id becomes the start value, and forced
    // makes the code below set it again even if the id comes out unchanged; comparing ids alone
    // would leave the foreign cursor standing.
    if (over && ::GetCursor() != gLastCursor) {
        c = gLastCursorId ? gLastCursorId : 104;
        forced = true;
    }
    if (over) {
        // The editor keeps ids, so an object deleted since it was picked counts here as nothing
        // picked.
        const bool has3d = e->m_picked3dEntityId && QzGetObject(e->m_picked3dEntityId);
        const bool has2d = e->m_picked2dEntityId && QzGetObject(e->m_picked2dEntityId);
        const bool hasCh = e->m_pickedCharacterId && QzGetObject(e->m_pickedCharacterId);
        if (e->m_auxTool == 0) {
            switch (e->m_currentTool) {
            case 1:
            case 2:
            case 3: {
                const int t = e->m_currentTool == 1 ? 332 : e->m_currentTool == 2 ? 334 : 333;
                // With a button state of 1 or a locked selection the tool's cursor stays, whatever
                // is under the mouse. Otherwise a character goes before a 3D entity and that
                // before a 2D entity, and only a selected one shows the tool. With tool 2, an
                // unselected 3D entity gives 331 and a selected one 334.
                if (e->m_mouseButtons == 1 || e->m_selectionLocked)
                    c = t;
                else if (hasCh)
                    c = e->m_pickedCharacterSelected ? t : 331;
                else if (has3d)
                    c = e->m_picked3dEntitySelected ? t : 331;
                else if (has2d)
                    c = e->m_picked2dEntitySelected ? t : 331;
                break;
            }
            case 4:
                if (e->m_currentToolOption == 1) c = 355;
                if (e->m_currentToolOption == 2) c = 365;
                break;
            case 5:
                c = 354;
                break;
            case 6:
                c = 353;
                break;
            case 8:
                c = 356;
                break;
            case 9:
                c = 352;
                break;
            case 10:
                c = 357;
                break;
            case 7:
                if (has3d || has2d) c = 331;
                break;
            case 18:
            case 19:
                if (has3d) {
                    QzObject* o = QzGetObject(e->m_picked3dEntityId);
                    // Only a curve point counts here, and only if its curve is in m_curves or the
                    // point itself is in m_currentCurvePoints.
                    if (QzIsChildClassOf(o, QZCID_CURVEPOINT)) {
                        QzCurve* curve = static_cast<QzCurvePoint*>(o)->GetCurve();
                        if ((curve && e->m_curves && e->m_curves->IDFind(curve->GetID())) ||
                            (e->m_currentCurvePoints && e->m_currentCurvePoints->IDFind(o->GetID())))
                            c = 331;
                    }
                }
                break;
            default:
                break;
            }
        } else if (e->m_auxTool == kToolSelect) {
            if (has3d || has2d) c = 331;
        }
        // Comes last because picking for a setup outranks the tool: 331 where PickForSetup
        // accepts, 104 elsewhere, whatever was chosen above.
        if (e->GetSetupLayout()->IsPickingForSetup()) c = PickForSetup(1) ? 331 : 104;
    }
    // Moving off the render window, for example, sets 104 once; further calls out there return
    // here.
    if (c == gLastCursorId && !forced) return;
    HCURSOR h = CursorOf(c);
    ::SetCursor(h);
    gLastCursor = h;
    gLastCursorId = c;
    m_currentCursor = h;
    m_cursorId = c;
}
