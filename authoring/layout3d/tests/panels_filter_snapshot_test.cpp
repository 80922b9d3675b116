// The filter box and the snapshot buffer: what the box lists for each kind,
// its count line, Cancel giving back the selection it opened with; the
// snapshot slots filled, freed and refilled, the full buffer, the 20-tap
// picture of a view with white past its edge, the slot menu, and a
// snapshot saved to a file and loaded back.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Layout3DFixture.h"
#include "Qz2/Qz3dObject.h"
#include "Qz2/QzCharacter.h"
#include "Qz2/QzCurve.h"
#include "Qz2/QzSprite3D.h"
#include "Qz2/QzTargetCamera.h"
#include "Qz2/QzGrid.h"
#include "Qz2/QzTargetLight.h"
#include "host/Notifications.h"
#include "layout3d/UIK3DFilterBox.h"
#include "layout3d/UIKSnapShotEditor.h"
#include "mfc/afxmenu.h"
#include "uikit/UIKButton.h"
#include "uikit/UIKEntity.h"
#include "uikit/UIKListCtrl.h"
#include "uikit/UIKMainWindow.h"
#include "uikit/UIKPopupMenu.h"
#include "win/commdlg.h"
#include "win/dlgs.h"
#include "win/winmodal.h"

using l3dtest::Layout;
namespace fs = std::filesystem;

namespace {

class Filter : public Layout {
protected:
    void SetUp() override {
        StartLayout();
        GiveContext(320, 240);
    }
    std::vector<std::string> Listed(CUIK3DFilterBox* box, std::uint32_t kinds) {
        box->m_typeFilter = kinds;
        box->FillList();
        std::vector<std::string> names;
        for (int i = 0; i < box->GetList()->GetItemCount(); ++i)
            names.push_back(QzGetObject(static_cast<QZ_ID>(box->GetList()->GetItemData(i)))->GetName());
        return names;
    }
};

TEST_F(Filter, EachKindListsItsObjects) {
    QzTargetLight* lamp = Add(CreateQzTargetLight("Lamp"));
    Qz3dEntity* spot = Add(CreateQz3dEntity("Spot"));
    lamp->SetTarget(spot);
    Add(CreateQzGrid("Floor"));
    Qz3dEntity* frame = Add(CreateQz3dEntity("Frame"));
    frame->SetFlags(frame->GetFlags() | kFrameEntityFlag);
    // The frame flag on anything but a plain 3D entity makes no frame.
    Qz3dObject* odd = Add(CreateQz3dObject("Odd"));
    odd->SetFlags(odd->GetFlags() | kFrameEntityFlag);
    Cube("Cube", 1, WyVector(0, 0, 0));
    // An object of the application's own, in the scene like the others.
    Qz3dEntity* helper = Cube("Helper", 1, WyVector(4, 0, 0));
    helper->SetBeObjectFlags(helper->GetBeObjectFlags() | kInterfaceObjectFlag);
    // A camera's target counts with the cameras.
    QzTargetCamera* eye = Add(CreateQzTargetCamera("Eye"));
    Qz3dEntity* gaze = Add(CreateQz3dEntity("Gaze"));
    eye->SetTarget(gaze);
    auto* box = new CUIK3DFilterBox(window);
    ASSERT_TRUE(box->IsOpen());
    struct Case {
        std::uint32_t kinds;
        std::vector<std::string> names;
    };
    const Case cases[] = {{kFilterLights, {"Lamp", "Spot"}},
                          {kFilter3dObjects, {"Cube", "Floor"}},
                          {kFilterFrames, {"Frame"}},
                          {kFilterCameras, {"Eye", "Gaze"}}};
    for (const Case& c : cases) {
        // The items go in in the scene's order and the list view, in the
        // framework's default style, shows them sorted by name; the view
        // cameras and the layout's own helpers are never listed.
        EXPECT_EQ(Listed(box, c.kinds), c.names) << c.kinds;
    }
    box->Release();
}

TEST_F(Filter, TheCountLineAndCancel) {
    Qz3dEntity* a = Cube("A", 1, WyVector(0, 0, 0));
    Qz3dEntity* b = Cube("B", 1, WyVector(2, 0, 0));
    editor->m_selection->InsertRear(a);
    auto* box = new CUIK3DFilterBox(window);
    ASSERT_TRUE(box->IsOpen());
    EXPECT_STREQ(box->GetCountText(), "1 Entities Selected.");
    // The count is drawn at once: its line shows what a full repaint draws.
    HWND h = box->GetWnd()->GetSafeHwnd();
    for (HWND w = h; w; w = ::GetParent(w)) ::ShowWindow(w, SW_SHOWNA);
    ASSERT_TRUE(::IsWindowVisible(h));
    WinPumpMessages();
    ASSERT_NE(box->GetGraphicItem(18), nullptr);
    const RECT line = box->GetGraphicItem(18)->GetRect();
    RECT outer{};
    ::GetWindowRect(h, &outer);
    POINT client{0, 0};
    ::ClientToScreen(h, &client);
    auto read = [&] {
        std::vector<std::uint32_t> pixels, part;
        int w = 0, ht = 0;
        EXPECT_TRUE(WinReadWindowPixels(h, &pixels, &w, &ht));
        for (int y = line.top; y < line.bottom; ++y)
            for (int x = line.left; x < line.right; ++x) {
                const int px = x + client.x - outer.left, py = y + client.y - outer.top;
                if (px >= 0 && py >= 0 && px < w && py < ht) part.push_back(pixels[static_cast<size_t>(py * w + px)]);
            }
        return part;
    };
    const std::vector<std::uint32_t> before = read();
    editor->m_selection->InsertRear(b);
    SendUINotification(UINotify::SelectionChanged, nullptr, nullptr);
    EXPECT_STREQ(box->GetCountText(), "2 Entities Selected.");
    const std::vector<std::uint32_t> shown = read();
    EXPECT_FALSE(shown == before) << "the count changed on the screen";
    ::RedrawWindow(h, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    WinPumpMessages();
    EXPECT_TRUE(shown == read()) << "the count line shows the new count";
    EXPECT_WINDOW_PICTURE(h, l3dtest::Kept("filter-box-two-selected"));
    editor->m_selectionLocked = 1;
    // Cancel unlocks and gives back the selection of the opening; the box
    // closes itself.
    box->HandleMessage(box->GetWnd(), WM_COMMAND, MAKEWPARAM(1, BN_CLICKED), 0);
    EXPECT_EQ(editor->m_selectionLocked, 0);
    EXPECT_EQ(editor->m_selection->GetCount(), 1);
    EXPECT_TRUE(editor->m_selection->IDFind(a->GetID()));
}

// The "Selection Locked" notice is written in colour 0 on colour 3.
TEST_F(Filter, TheLockedNoticeIsWrittenInColourZeroOnColourThree) {
    ASSERT_NE(GetUIColor(0), GetUIColor(1));
    auto* box = new CUIK3DFilterBox(window);
    ASSERT_TRUE(box->IsOpen());
    CUIKGraphicItem* notice = box->GetGraphicItem(25);
    ASSERT_NE(notice, nullptr);
    EXPECT_STREQ(static_cast<const char*>(notice->GetItemText()), "Selection Locked");
    EXPECT_EQ(notice->GetTextColor(), GetUIColor(0));
    EXPECT_EQ(notice->GetBackColor(), GetUIColor(3));
}

// A selected object counts as the kind its class and flags make it, which
// decides which kind's button may no longer hide it.
TEST_F(Filter, ASelectedObjectCountsAsItsKind) {
    Qz3dEntity* frame = Add(CreateQz3dEntity("Frame"));
    frame->SetFlags(frame->GetFlags() | kFrameEntityFlag);
    struct Case {
        QzObject* object;
        std::uint32_t kinds;
    } cases[] = {{Add(CreateQzCharacter("Hero")), kFilterCharacters},
                 {Add(CreateQzCurve("Path")), kFilterCurves},
                 {Add(CreateQzSprite3D("Board")), kFilter3dSprites},
                 {frame, kFilterFrames}};
    auto* box = new CUIK3DFilterBox(window);
    ASSERT_TRUE(box->IsOpen());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.object->GetName());
        editor->m_selection->Clear();
        editor->m_selection->InsertRear(c.object);
        SendUINotification(UINotify::SelectionChanged, nullptr, nullptr);
        EXPECT_EQ(box->m_selectedTypes, c.kinds);
    }
    box->Release();
}

// Each kind's button hides its kind, and shows it again.
TEST_F(Filter, EachKindsButtonTogglesItsKind) {
    auto* box = new CUIK3DFilterBox(window);
    ASSERT_TRUE(box->IsOpen());
    struct Case {
        UINT button;
        std::uint32_t kind;
    };
    const Case cases[] = {{7, kFilterLights},     {8, kFilterCameras},     {9, kFilter2dSprites},
                          {10, kFilter3dObjects}, {11, kFilterCharacters}, {12, kFilterFrames},
                          {13, kFilterCurves},    {14, kFilterScripted},   {23, kFilter3dSprites}};
    for (const Case& c : cases) {
        const std::uint32_t before = box->m_typeFilter;
        box->HandleMessage(box->GetWnd(), WM_COMMAND, MAKEWPARAM(c.button, BN_CLICKED), 0);
        EXPECT_EQ(box->m_typeFilter, before ^ c.kind) << c.button;
        box->HandleMessage(box->GetWnd(), WM_COMMAND, MAKEWPARAM(c.button, BN_CLICKED), 0);
        EXPECT_EQ(box->m_typeFilter, before) << c.button;
    }
    box->Release();
}

TEST_F(Filter, HidingASelectedKindIsRefused) {
    QzCamera* camera = Add(CreateQzCamera("Shot"));
    editor->m_selection->InsertRear(camera);
    auto* box = new CUIK3DFilterBox(window);
    // The warning as the host's message box shows it, closed once seen.
    host.showWarnings = true;
    zelktest::Picture warning;
    zelktest::KeepPictureOfNextModal(WinModalKind::MessageBox, &warning, FALSE);
    box->HandleMessage(box->GetWnd(), WM_COMMAND, MAKEWPARAM(8, BN_CLICKED), 0);
    WinSetModalScript({});
    host.showWarnings = false;
    EXPECT_TRUE(zelktest::MatchesPicture(warning, l3dtest::Kept("filter-box-selected-kind-warning")));
    EXPECT_EQ(box->m_typeFilter & kFilterCameras, kFilterCameras);
    ASSERT_EQ(host.warnings.size(), 1u);
    EXPECT_EQ(host.warnings[0].rfind("Some objects of this type are selected !", 0), 0u);
    EXPECT_EQ(host.warningType, static_cast<UINT>(MB_OK | MB_ICONEXCLAMATION)) << "a warning with its sign";
    editor->m_selection->Clear();
    SendUINotification(UINotify::SelectionChanged, nullptr, nullptr);
    box->HandleMessage(box->GetWnd(), WM_COMMAND, MAKEWPARAM(8, BN_CLICKED), 0);
    EXPECT_EQ(box->m_typeFilter & kFilterCameras, 0u);
    box->Release();
}

// With the program's list maker each panel's list is the control of its
// "ListView" item: inside the item's border, on the item's back colour 7,
// in UI font 0, its messages going to the panel.
TEST_F(Filter, EachPanelsListIsItsListViewItem) {
    struct Maker {
        Maker() {
            CUIKGraphicItem::SetControlMaker(
                CUIK_GRAPHICITEM_LISTCTRL,
                [](const CUIKString&, const RECT& rect, COLORREF color, CUIKWindow* parent, UINT id) -> CUIKWrapper* {
                    return new CUIKListCtrl(rect, color, parent, id);
                });
        }
        ~Maker() { CUIKGraphicItem::SetControlMaker(CUIK_GRAPHICITEM_LISTCTRL, nullptr); }
    } maker;
    auto* snapshots = new CUIKSnapShotEditor;
    CUIKDialogWindow* panels[2] = {new CUIK3DFilterBox(window), new CUIKSnapShotWindow(window)};
    CUIKListCtrl* lists[2] = {static_cast<CUIK3DFilterBox*>(panels[0])->GetList(),
                              static_cast<CUIKSnapShotWindow*>(panels[1])->GetList()};
    // One pixel inside the item's rectangle, for the border.
    const POINT inside[2] = {{11, 18 + 21}, {11, 18 + 16}};
    for (int p = 0; p < 2; ++p) {
        SCOPED_TRACE(p);
        CUIKGraphicItem* item = panels[p]->GetGraphicItem(5, "ListView");
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->GetControl(), lists[p]);
        EXPECT_EQ(item->GetBackColor(), GetUIColor(7));
        CWnd* wnd = lists[p]->GetCWnd();
        ASSERT_NE(wnd, nullptr);
        EXPECT_EQ(wnd->GetFont(), GetUIFont(0));
        EXPECT_EQ(wnd->GetOwner(), panels[p]->GetWnd());
        RECT at{0, 0, 0, 0};
        wnd->GetWindowRect(&at);
        ::MapWindowPoints(nullptr, panels[p]->GetWnd()->GetSafeHwnd(), reinterpret_cast<POINT*>(&at), 2);
        EXPECT_EQ(at.left, inside[p].x);
        EXPECT_EQ(at.top, inside[p].y);
        panels[p]->Release();
    }
    snapshots->Release();
}

// The box driven as its window drives it: the list's notifications, the
// commands of its buttons and a key.
class FilterBox : public Filter {
protected:
    void SetUp() override {
        Filter::SetUp();
        for (const char* name : {"A", "B", "C"})
            cubes.push_back(Cube(name, 1, WyVector(static_cast<float>(cubes.size()) * 2, 0, 0)));
    }
    CUIK3DFilterBox* Open() {
        auto* box = new CUIK3DFilterBox(window);
        EXPECT_TRUE(box->IsOpen());
        // Kept past its own closing, to be looked at.
        box->AddRef();
        boxes.push_back(box);
        return box;
    }
    void TearDown() override {
        for (CUIK3DFilterBox* b : boxes) b->Release();
        Filter::TearDown();
    }
    static void Command(CUIK3DFilterBox* box, UINT id) {
        box->HandleMessage(box->GetWnd(), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
    }
    static LRESULT ListNote(CUIK3DFilterBox* box, UINT code) {
        NMHDR header{};
        header.idFrom = 5;
        header.code = code;
        return box->HandleMessage(box->GetWnd(), WM_NOTIFY, 5, reinterpret_cast<LPARAM>(&header));
    }
    int Item(CUIK3DFilterBox* box, QzObject* o) {
        for (int i = 0; i < box->GetList()->GetItemCount(); ++i)
            if (static_cast<QZ_ID>(box->GetList()->GetItemData(i)) == o->GetID()) return i;
        return -1;
    }
    void ListSelects(CUIK3DFilterBox* box, std::initializer_list<QzObject*> objects) {
        for (int i = 0; i < box->GetList()->GetItemCount(); ++i) box->GetList()->SetItemSelected(i, FALSE);
        for (QzObject* o : objects) box->GetList()->SetItemSelected(Item(box, o), TRUE);
    }
    std::vector<std::string> Selected() {
        std::vector<std::string> names;
        for (QzObject* o : cubes)
            if (editor->m_selection->IDFind(o->GetID())) names.push_back(o->GetName());
        return names;
    }
    std::vector<Qz3dEntity*> cubes;
    std::vector<CUIK3DFilterBox*> boxes;
};

// All, None and Invert release their button and make the list's selection
// the editor's, unless the selection is locked.
TEST_F(FilterBox, AllNoneAndInvertUnlessLocked) {
    CUIK3DFilterBox* box = Open();
    struct Case {
        UINT command;
        std::vector<std::string> selected;
    };
    const Case cases[] = {{19, {"A", "B", "C"}}, {20, {}}, {21, {"A", "B", "C"}}};
    for (const Case& c : cases) {
        auto* button = dynamic_cast<CUIKButton*>(box->GetControl(c.command));
        ASSERT_NE(button, nullptr);
        button->SetCheck(1);
        Command(box, c.command);
        EXPECT_EQ(button->GetCheck(), 0) << c.command;
        EXPECT_EQ(Selected(), c.selected) << c.command;
    }
    editor->m_selection->Clear();
    editor->m_selection->InsertRear(cubes[1]);
    SendUINotification(UINotify::SelectionChanged, nullptr, nullptr);
    Command(box, 21);
    EXPECT_EQ(Selected(), (std::vector<std::string>{"A", "C"}));
    editor->SetSelectionLocked(1);
    uiktest::Recorder* changed = Listen(38);
    for (UINT command : {19u, 20u, 21u}) {
        Command(box, command);
        EXPECT_EQ(Selected(), (std::vector<std::string>{"A", "C"})) << command;
    }
    EXPECT_EQ(changed->heard, 0);
}

// A click in the list makes its selection the editor's, or puts the list
// back while the selection is locked; a double click or "Show Setup"
// opens the setup of the one selected item.
TEST_F(FilterBox, AClickAppliesTheListOrSnapsBackAndOneItemOpensItsSetup) {
    CUIK3DFilterBox* box = Open();
    ListSelects(box, {cubes[0], cubes[2]});
    ListNote(box, NM_CLICK);
    EXPECT_EQ(Selected(), (std::vector<std::string>{"A", "C"}));
    EXPECT_STREQ(box->GetCountText(), "2 Entities Selected.");
    editor->SetSelectionLocked(1);
    uiktest::Recorder* changed = Listen(38);
    ListSelects(box, {cubes[1]});
    ListNote(box, NM_CLICK);
    EXPECT_EQ(changed->heard, 0) << "the list is only put back";
    EXPECT_EQ(Selected(), (std::vector<std::string>{"A", "C"}));
    EXPECT_EQ(box->GetList()->IsItemSelected(Item(box, cubes[1])), 0);
    EXPECT_NE(box->GetList()->IsItemSelected(Item(box, cubes[2])), 0);
    for (bool viaMenu : {false, true}) {
        host.setupObject = 0;
        ListSelects(box, {cubes[0], cubes[1]});
        viaMenu ? Command(box, 26) : static_cast<void>(ListNote(box, NM_DBLCLK));
        EXPECT_EQ(host.setupObject, 0u) << viaMenu;
        ListSelects(box, {cubes[1]});
        viaMenu ? Command(box, 26) : static_cast<void>(ListNote(box, NM_DBLCLK));
        EXPECT_EQ(host.setupObject, cubes[1]->GetID()) << viaMenu;
    }
    // The list's first row opens too.
    host.setupObject = 0;
    QzObject* first = QzGetObject(static_cast<QZ_ID>(box->GetList()->GetItemData(0)));
    ASSERT_NE(first, nullptr);
    ListSelects(box, {first});
    Command(box, 26);
    EXPECT_EQ(host.setupObject, first->GetID());
}

// Escape gives back the opening's selection as Cancel does, but leaves a
// lock alone (so a locked selection stays); Select keeps the selection
// made. Each closes the box.
TEST_F(FilterBox, EscapeRestoresWithoutUnlockingAndSelectKeeps) {
    editor->m_selection->InsertRear(cubes[0]);
    for (int locked = 0; locked < 2; ++locked) {
        SCOPED_TRACE(locked);
        editor->SetSelectionLocked(0);
        editor->m_selection->Clear();
        editor->m_selection->InsertRear(cubes[0]);
        CUIK3DFilterBox* box = Open();
        ListSelects(box, {cubes[2]});
        ListNote(box, NM_CLICK);
        editor->SetSelectionLocked(locked);
        box->HandleMessage(box->GetWnd(), WM_KEYUP, VK_TAB, 0);
        EXPECT_EQ(box->IsOpen(), 1) << "another key";
        box->HandleMessage(box->GetWnd(), WM_KEYUP, VK_ESCAPE, 0);
        EXPECT_EQ(box->IsOpen(), 0);
        EXPECT_EQ(editor->m_selectionLocked, locked);
        EXPECT_EQ(Selected(), (std::vector<std::string>{locked ? "C" : "A"}));
    }
    editor->SetSelectionLocked(0);
    CUIK3DFilterBox* box = Open();
    ListSelects(box, {cubes[1]});
    ListNote(box, NM_CLICK);
    Command(box, 2);
    EXPECT_EQ(box->IsOpen(), 0);
    EXPECT_EQ(Selected(), (std::vector<std::string>{"B"}));
}

// The box follows the scene: objects made or loaded join the list, a
// change of name, a deletion or a new composition lists the scene again;
// the lock line follows the lock, and the box's own notifications are not
// heard back.
TEST_F(FilterBox, TheListFollowsTheSceneAndTheLockLineTheLock) {
    CUIK3DFilterBox* box = Open();
    const int listed = box->GetList()->GetItemCount();
    Qz3dEntity* made = CreateQz3dEntity("Made");
    SendUINotification(UINotify::ObjectCreated, nullptr, reinterpret_cast<void*>(std::uintptr_t{made->GetID()}));
    SendUINotification(UINotify::ObjectCreated, nullptr, reinterpret_cast<void*>(std::uintptr_t{made->GetID()}));
    EXPECT_EQ(box->GetList()->GetItemCount(), listed + 1);
    Qz3dEntity* loaded = CreateQz3dEntity("Loaded");
    SendUINotification(UINotify::LoadedObjects, nullptr, ArrayOf({loaded}));
    EXPECT_EQ(box->GetList()->GetItemCount(), listed + 2);
    for (std::uint32_t id : {UINotify::ObjectChanged, UINotify::ObjectsDeleted, UINotify::CompositionLoaded}) {
        SendUINotification(UINotify::LoadedObjects, nullptr, ArrayOf({loaded}));
        SendUINotification(id, nullptr, nullptr);
        EXPECT_EQ(box->GetList()->GetItemCount(), listed) << id << ": the scene's objects alone";
    }
    editor->m_selection->InsertRear(cubes[0]);
    SendUINotification(UINotify::SelectionChanged, box, nullptr);
    EXPECT_STREQ(box->GetCountText(), "0 Entities Selected.") << "its own";
    SendUINotification(UINotify::SelectionChanged, nullptr, nullptr);
    EXPECT_STREQ(box->GetCountText(), "1 Entities Selected.");
    CUIKGraphicItem* lockedLine = box->GetGraphicItem(25);
    ASSERT_NE(lockedLine, nullptr);
    EXPECT_TRUE(lockedLine->IsHidden());
    for (int locked : {1, 0}) {
        SendUINotification(UINotify::SelectionLockChanged, nullptr, reinterpret_cast<void*>(std::intptr_t{locked}));
        EXPECT_EQ(lockedLine->IsHidden(), !locked) << locked;
    }
    QzDestroyObject(made);
    QzDestroyObject(loaded);
}

// ---------------------------------------------------------------- snapshots

// A 104 x 80 picture in a memory context, each pixel its own colour.
class Picture {
public:
    Picture(int w, int h) : w_(w), h_(h) {
        dc_ = ::CreateCompatibleDC(nullptr);
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = w;
        info.bmiHeader.biHeight = -h;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        bitmap_ = ::CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        old_ = ::SelectObject(dc_, bitmap_);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) ::SetPixel(dc_, x, y, Colour(x, y));
    }
    ~Picture() {
        ::SelectObject(dc_, old_);
        ::DeleteObject(bitmap_);
        ::DeleteDC(dc_);
    }
    static COLORREF Colour(int x, int y) { return RGB((x * 7) & 0xFF, (y * 11) & 0xFF, (x + y) & 0xFF); }
    COLORREF At(int x, int y) const { return x < w_ && y < h_ ? Colour(x, y) : 0xFFFFFF; }
    HDC dc() const { return dc_; }
    RECT rect() const { return RECT{0, 0, w_, h_}; }

private:
    int w_, h_;
    HDC dc_;
    HBITMAP bitmap_;
    HGDIOBJ old_;
};

// The 20 samples of output pixel (i, j) of an exactly 104 x 80 area, worked
// out by hand: the bases are the 2 x 2 block at (2i, 2j).
COLORREF Expected(const Picture& p, int i, int j) {
    int total[3] = {0, 0, 0};
    for (int b = 0; b < 4; ++b) {
        const int bx = 2 * i + (b == 1 || b == 2), by = 2 * j + (b >= 2);
        const int taps[5][3] = {{0, 0, 1}, {2, 2, 1}, {0, 2, 1}, {2, 0, 1}, {1, 1, 4}};
        for (int k = 0; k < 3; ++k) {
            int sum = 0;
            for (const auto& t : taps) sum += t[2] * static_cast<int>((p.At(bx + t[0], by + t[1]) >> (8 * k)) & 0xFF);
            total[k] += sum >> 3;
        }
    }
    return static_cast<COLORREF>((total[0] >> 2) | ((total[1] >> 2) << 8) | ((total[2] >> 2) << 16));
}

class SnapShots : public Layout {
protected:
    void SetUp() override {
        StartLayout();
        snapshots = new CUIKSnapShotEditor;
    }
    void TearDown() override {
        WinSetModalScript({});
        if (snapshots) snapshots->Release();
        Layout::TearDown();
    }
    CUIKSnapShotEditor* snapshots = nullptr;
};

TEST_F(SnapShots, SlotsFillFromTheLowestFree) {
    Picture picture(104, 80);
    RECT r = picture.rect();
    EXPECT_EQ(snapshots->GetSnapShotCount(), 36);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(snapshots->TakeSnapShots(picture.dc(), &r), 1);
    EXPECT_EQ(snapshots->GetFreeSlot(), 3);
    snapshots->RemoveSnapShot(1);
    EXPECT_EQ(snapshots->IsSlotUsed(1), 0);
    // The freed slot shows the empty-slot picture again, as a slot never used.
    auto bits = [&](int slot) {
        std::unique_ptr<CBitmap> b(snapshots->CopySlotBitmap(slot));
        std::vector<std::uint8_t> out(52 * 40 * 4, 0);
        if (b) b->GetBitmapBits(static_cast<DWORD>(out.size()), out.data());
        return out;
    };
    EXPECT_EQ(bits(1), bits(20));
    EXPECT_NE(bits(1), bits(0));
    snapshots->TakeSnapShots(picture.dc(), &r);
    EXPECT_EQ(snapshots->IsSlotUsed(1), 1);
    EXPECT_EQ(snapshots->GetFreeSlot(), 3);
    // A picture given a free slot goes there; a used slot, or none in the
    // buffer, sends it to the lowest free one.
    std::unique_ptr<CBitmap> copy(snapshots->CopySlotBitmap(0));
    ASSERT_NE(copy, nullptr);
    struct Case {
        int slot, lands;
    };
    for (const Case& c : {Case{10, 10}, Case{0, 3}, Case{36, 4}, Case{-1, 5}}) {
        snapshots->AddSnapShot(copy.get(), c.slot);
        EXPECT_EQ(snapshots->IsSlotUsed(c.lands), 1) << c.slot;
    }
    EXPECT_EQ(snapshots->GetFreeSlot(), 6);
    while (snapshots->GetFreeSlot() >= 0) snapshots->TakeSnapShots(picture.dc(), &r);
    host.printed.clear();
    EXPECT_EQ(snapshots->TakeSnapShots(picture.dc(), &r), 0);
    EXPECT_EQ(host.printed, (std::vector<std::string>{"1:No more room for Snapshots"}));
    EXPECT_EQ(snapshots->GetSnapShotCount(), 36);
}

TEST_F(SnapShots, TheTwentyTapPictureIsWhitePastTheEdge) {
    Picture picture(104, 80);
    RECT r = picture.rect();
    ASSERT_EQ(snapshots->TakeSnapShots(picture.dc(), &r), 1);
    std::vector<COLORREF> stored(52 * 40);
    ASSERT_TRUE(snapshots->GetSlotPicture(0, stored.data()));
    for (int j : {0, 13, 39})
        for (int i : {0, 25, 51})
            EXPECT_EQ(stored[static_cast<size_t>(j * 52 + i)], Expected(picture, i, j)) << i << "," << j;
    // The corner reads four samples of every base past the edge as white.
    EXPECT_NE(Expected(picture, 51, 39), Picture::Colour(103, 79));
}

// The stored picture is the filter over what GetPixel reads, whatever the
// context: plain, drawing at an offset origin, clipped to a rectangle,
// clipped to two, a monochrome memory bitmap holding colours, and pictures
// smaller than the stored one, whose lines share rows.
TEST_F(SnapShots, ThePictureIsTheFilterOverWhatGetPixelReads) {
    constexpr int kW = 300, kH = 200;
    struct Case {
        const char* name;
        POINT origin;
        std::vector<RECT> clip;  // none: the whole picture
        bool mono;
        SIZE size{kW, kH};
    };
    const Case cases[] = {
        {"plain", {0, 0}, {}, false},
        {"offset origin", {-7, -5}, {}, false},
        {"clipped to a rectangle", {0, 0}, {{30, 12, 250, 150}}, false},
        {"clipped to two rectangles", {0, 0}, {{0, 0, 120, 90}, {150, 100, 290, 190}}, false},
        {"monochrome bitmap", {0, 0}, {}, true},
        {"smaller than the stored picture", {0, 0}, {}, false, {45, 23}},
        {"smaller and clipped", {0, 0}, {{3, 2, 40, 19}}, false, {45, 23}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int kW = c.size.cx, kH = c.size.cy;
        Picture picture(kW, kH);
        HDC dc = picture.dc();
        HDC mono = nullptr;
        HBITMAP monoBitmap = nullptr;
        HGDIOBJ monoOld = nullptr;
        if (c.mono) {
            mono = ::CreateCompatibleDC(nullptr);
            monoBitmap = ::CreateCompatibleBitmap(mono, kW, kH);
            monoOld = ::SelectObject(mono, monoBitmap);
            for (int y = 0; y < kH; ++y)
                for (int x = 0; x < kW; ++x) ::SetPixel(mono, x, y, Picture::Colour(x, y));
            dc = mono;
        }
        ::SetViewportOrgEx(dc, c.origin.x, c.origin.y, nullptr);
        if (!c.clip.empty()) {
            HRGN region = ::CreateRectRgn(0, 0, 0, 0);
            for (const RECT& r : c.clip) {
                HRGN part = ::CreateRectRgnIndirect(&r);
                ::CombineRgn(region, region, part, RGN_OR);
                ::DeleteObject(part);
            }
            ::SelectClipRgn(dc, region);
            ::DeleteObject(region);
        }
        std::vector<COLORREF> expected(52 * 40);
        layout3d::ReduceArea(
            kW, kH, [dc](int x, int y) { return ::GetPixel(dc, x, y); }, expected.data());
        RECT r{0, 0, kW, kH};
        ASSERT_EQ(snapshots->TakeSnapShots(dc, &r), 1);
        std::vector<COLORREF> stored(52 * 40);
        ASSERT_TRUE(snapshots->GetSlotPicture(0, stored.data()));
        snapshots->RemoveSnapShot(0);
        int wrong = 0;
        for (std::size_t k = 0; k < stored.size(); ++k) wrong += stored[k] != (expected[k] & 0xFFFFFF);
        EXPECT_EQ(wrong, 0);
        ::SelectClipRgn(dc, nullptr);
        ::SetViewportOrgEx(dc, 0, 0, nullptr);
        if (mono) {
            ::SelectObject(mono, monoOld);
            ::DeleteObject(monoBitmap);
            ::DeleteDC(mono);
        }
    }
}

TEST_F(SnapShots, TheHalvedAreaAtAPoint) {
    Picture picture(300, 200);
    ASSERT_EQ(snapshots->TakeSnapShotsSized(picture.dc(), 10, 20), 1);
    std::vector<COLORREF> stored(52 * 40);
    ASSERT_TRUE(snapshots->GetSlotPicture(0, stored.data()));
    const int i = 7, j = 5;
    int r = 0;
    for (int d = 0; d < 4; ++d) r += GetRValue(Picture::Colour(10 + 2 * i + (d == 1 || d == 2), 20 + 2 * j + (d >= 2)));
    EXPECT_EQ(GetRValue(stored[static_cast<size_t>(j * 52 + i)]), r >> 2);
    // Past the picture's right and lower edges the samples are white.
    ASSERT_EQ(snapshots->TakeSnapShotsSized(picture.dc(), 250, 150), 1);
    ASSERT_TRUE(snapshots->GetSlotPicture(1, stored.data()));
    EXPECT_EQ(stored[static_cast<size_t>(30 * 52 + 30)], 0xFFFFFFu);
    // Each of a block's four pixels counts once: a block white only at its
    // upper right is a quarter white.
    for (int y = 20; y < 22; ++y)
        for (int x = 10; x < 12; ++x) ::SetPixel(picture.dc(), x, y, x == 11 && y == 20 ? 0xFFFFFF : 0);
    ASSERT_EQ(snapshots->TakeSnapShotsSized(picture.dc(), 10, 20), 1);
    ASSERT_TRUE(snapshots->GetSlotPicture(2, stored.data()));
    EXPECT_EQ(stored[0], RGB(63, 63, 63));
}

// A source whose window origin is moved (here on x only) is read as GetPixel
// reads it: the same as a source without the move holding the picture
// moved, white where the moved one has no pixels.
TEST_F(SnapShots, TheSourcesWindowOriginIsHonoured) {
    Picture moved(160, 120);
    ::SetWindowOrgEx(moved.dc(), 10, 0, nullptr);
    Picture plain(170, 120);
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 170; ++x) ::SetPixel(plain.dc(), x, y, x < 10 ? 0xFFFFFF : Picture::Colour(x - 10, y));
    RECT area{10, 0, 114, 80};
    ASSERT_EQ(snapshots->TakeSnapShots(moved.dc(), &area), 1);
    area = RECT{10, 0, 114, 80};
    ASSERT_EQ(snapshots->TakeSnapShots(plain.dc(), &area), 1);
    ::SetWindowOrgEx(moved.dc(), 0, 0, nullptr);
    std::vector<COLORREF> a(52 * 40), b(52 * 40);
    ASSERT_TRUE(snapshots->GetSlotPicture(0, a.data()));
    ASSERT_TRUE(snapshots->GetSlotPicture(1, b.data()));
    EXPECT_EQ(a, b);
}

TEST_F(SnapShots, TheSlotMenuAndASavedPictureLoadedBack) {
    Picture picture(104, 80);
    RECT r = picture.rect();
    snapshots->TakeSnapShots(picture.dc(), &r);
    snapshots->TakeSnapShots(picture.dc(), &r);
    auto* panel = new CUIKSnapShotWindow(window);
    ASSERT_TRUE(panel->IsOpen());
    EXPECT_EQ(panel->GetList()->GetItemCount(), 36);
    auto menuTexts = [panel] {
        std::vector<std::string> texts;
        CMenu* m = panel->GetMenu()->GetMenu();
        for (UINT i = 0; m && i < m->GetMenuItemCount(); ++i) {
            char text[64] = {};
            m->GetMenuString(i, text, sizeof text, MF_BYPOSITION);
            texts.push_back(text);
        }
        return texts;
    };
    WinSetModalScript([](const WinModalState& s) -> BOOL { return s.kind == WinModalKind::Menu ? FALSE : TRUE; });
    panel->ShowContextMenu(5);
    EXPECT_EQ(menuTexts(), (std::vector<std::string>{"Load bitmap"}));
    panel->ShowContextMenu(1);
    EXPECT_EQ(menuTexts(), (std::vector<std::string>{"Load bitmap", "Save to file", "", "Delete <Del>"}));
    const fs::path file = fs::temp_directory_path() / ("snapshot_" + std::to_string(::getpid()) + ".bmp");
    // The panel waits behind its dialogs.
    HWND panelTop = GetAncestor(panel->GetWnd()->GetSafeHwnd(), GA_ROOT);
    std::vector<BOOL> panelEnabled;
    std::vector<BOOL> readOnlyBoxShown;  // neither chooser offers to open read-only
    WinSetModalScript([&](const WinModalState& s) -> BOOL {
        if (s.kind != WinModalKind::CommonDialog) return FALSE;
        panelEnabled.push_back(::IsWindowEnabled(panelTop));
        HWND dlg = GetAncestor(s.window, GA_ROOT);
        readOnlyBoxShown.push_back(::IsWindowVisible(GetDlgItem(dlg, chx1)));
        SetDlgItemTextA(dlg, edt1, file.c_str());
        ::SendMessage(GetDlgItem(dlg, IDOK), BM_CLICK, 0, 0);
        return TRUE;
    });
    panel->SaveSnapShot(1);
    EXPECT_EQ(panelEnabled, std::vector<BOOL>{FALSE});
    ASSERT_TRUE(fs::exists(file));
    EXPECT_EQ(host.GetBitmapDirectory(), file.parent_path().string());
    // Loaded on a used slot it goes to the lowest free one; on a free slot
    // it goes to that slot.
    panel->LoadSnapShot(0);
    EXPECT_EQ(snapshots->IsSlotUsed(2), 1);
    panel->LoadSnapShot(5);
    WinSetModalScript({});
    EXPECT_EQ(readOnlyBoxShown, (std::vector<BOOL>{FALSE, FALSE, FALSE}));
    EXPECT_EQ(snapshots->IsSlotUsed(5), 1);
    EXPECT_EQ(snapshots->IsSlotUsed(3), 0);
    std::vector<COLORREF> saved(52 * 40), loaded(52 * 40);
    snapshots->GetSlotPicture(1, saved.data());
    snapshots->GetSlotPicture(2, loaded.data());
    EXPECT_EQ(saved, loaded);
    fs::remove(file);
    panel->Release();
}

// Loading asks for a file that exists: a name of none is refused in the
// dialog, and cancelling it then leaves the slot and the picture folder.
TEST_F(SnapShots, LoadingRefusesAFileThatDoesNotExist) {
    auto* panel = new CUIKSnapShotWindow(window);
    ASSERT_TRUE(panel->IsOpen());
    host.SetBitmapDirectory("/start");
    const fs::path missing = fs::temp_directory_path() / ("missing_" + std::to_string(::getpid()) + ".bmp");
    int typed = 0, refusals = 0;
    WinSetModalScript([&](const WinModalState& s) -> BOOL {
        if (s.kind == WinModalKind::MessageBox) {
            ++refusals;
            return FALSE;
        }
        if (s.kind != WinModalKind::CommonDialog || typed++) return FALSE;
        HWND dlg = GetAncestor(s.window, GA_ROOT);
        SetDlgItemTextA(dlg, edt1, missing.c_str());
        ::SendMessage(GetDlgItem(dlg, IDOK), BM_CLICK, 0, 0);
        return TRUE;
    });
    panel->LoadSnapShot(3);
    WinSetModalScript({});
    EXPECT_EQ(refusals, 1);
    EXPECT_EQ(snapshots->IsSlotUsed(3), 0);
    EXPECT_EQ(host.GetBitmapDirectory(), "/start");
    panel->Release();
}

TEST_F(SnapShots, CaptureWaitsOnTheQueueUntilTheLeftButton) {
    auto* panel = new CUIKSnapShotWindow(window);
    ASSERT_TRUE(panel->IsOpen());
    // The placing waits for messages: the script runs each time the queue
    // is empty, moves the cursor, then presses the left button.
    int idle = 0;
    WinSetModalScript([&](const WinModalState& s) -> BOOL {
        if (s.kind != WinModalKind::Dialog) return FALSE;
        ++idle;
        if (idle == 1) {
            host.cursor = POINT{20, 30};
        } else {
            host.keys[VK_LBUTTON] = 1;
        }
        ::PostMessage(s.window, WM_NULL, 0, 0);
        return TRUE;
    });
    panel->CaptureSnapShot();
    WinSetModalScript({});
    EXPECT_GE(idle, 2);
    EXPECT_EQ(snapshots->IsSlotUsed(0), 1);
    // Escape cancels: nothing more is stored.
    host.keys[VK_LBUTTON] = 0;
    WinSetModalScript([&](const WinModalState& s) -> BOOL {
        if (s.kind != WinModalKind::Dialog) return FALSE;
        host.keys[VK_ESCAPE] = 1;
        ::PostMessage(s.window, WM_NULL, 0, 0);
        return TRUE;
    });
    host.keys[VK_ESCAPE] = 0;
    panel->CaptureSnapShot();
    WinSetModalScript({});
    EXPECT_EQ(snapshots->IsSlotUsed(1), 0);
    panel->Release();
}

// The panel's keys and commands: the slots stand in a grid of six; Delete
// takes the selected slots out and the menu's Delete the clicked one; Take
// Snapshot pictures the layout view into the lowest free slot and releases
// its button; another key does nothing, Escape and OK close the panel, and
// a closed panel leaves every message to its base.
TEST_F(SnapShots, ThePanelsKeysAndCommands) {
    Picture picture(104, 80);
    RECT r = picture.rect();
    for (int i = 0; i < 4; ++i) snapshots->TakeSnapShots(picture.dc(), &r);
    const auto used = [this] {
        std::vector<int> flags;
        for (int i = 0; i < 5; ++i) flags.push_back(snapshots->IsSlotUsed(i));
        return flags;
    };
    const auto command = [](CUIKSnapShotWindow* panel, UINT id) {
        panel->HandleMessage(panel->GetWnd(), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
    };
    auto* panel = new CUIKSnapShotWindow(window);
    ASSERT_TRUE(panel->IsOpen());
    panel->AddRef();  // looked at past its own closing
    RECT placed{0, 0, 0, 0};
    panel->GetWnd()->GetWindowRect(&placed);
    EXPECT_EQ(placed.left, ::GetSystemMetrics(SM_CXSCREEN) / 2 + 30);
    EXPECT_EQ(placed.top, 60);
    EXPECT_EQ(placed.right - placed.left, 416);
    EXPECT_EQ(placed.bottom - placed.top, 383);
    CUIKListCtrl* list = panel->GetList();
    POINT at{0, 0};
    ASSERT_TRUE(list->GetWindow()->GetItemPosition(13, &at));
    EXPECT_EQ(at.x, 10 + 56);
    EXPECT_EQ(at.y, 10 + 2 * 48);
    list->SetItemSelected(0, TRUE);
    list->SetItemSelected(2, TRUE);
    // The four pictures in their slots, the empty ones after.
    const HWND shown = panel->GetWnd()->GetSafeHwnd();
    for (HWND w = shown; w; w = ::GetParent(w)) ::ShowWindow(w, SW_SHOWNA);
    ::RedrawWindow(shown, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    EXPECT_WINDOW_PICTURE(shown, l3dtest::Kept("snapshot-buffer-four-shots"));
    // The first slot's picture as the list shows it on the screen.
    const HWND listWnd = list->GetWindow()->GetSafeHwnd();
    auto firstSlotOnScreen = [&] {
        std::vector<std::uint32_t> pixels, part;
        int w = 0, ht = 0;
        EXPECT_TRUE(WinReadWindowPixels(listWnd, &pixels, &w, &ht));
        RECT outer{};
        ::GetWindowRect(listWnd, &outer);
        POINT client{0, 0};
        ::ClientToScreen(listWnd, &client);
        POINT item{0, 0};
        EXPECT_TRUE(list->GetWindow()->GetItemPosition(0, &item));
        for (int y = item.y; y < item.y + 40; ++y)
            for (int x = item.x; x < item.x + 52; ++x) {
                const int px = x + client.x - outer.left, py = y + client.y - outer.top;
                if (px >= 0 && py >= 0 && px < w && py < ht) part.push_back(pixels[static_cast<size_t>(py * w + px)]);
            }
        return part;
    };
    const std::vector<std::uint32_t> firstShot = firstSlotOnScreen();
    ASSERT_FALSE(firstShot.empty());
    panel->HandleMessage(panel->GetWnd(), WM_KEYDOWN, VK_DELETE, 0);
    EXPECT_EQ(used(), (std::vector<int>{0, 1, 0, 1, 0}));
    WinPumpMessages();
    EXPECT_NE(firstSlotOnScreen(), firstShot) << "the deleted picture is gone from the screen at once";
    panel->m_clickedSlot = 3;
    command(panel, 261);
    EXPECT_EQ(used(), (std::vector<int>{0, 1, 0, 0, 0}));
    EXPECT_EQ(panel->m_clickedSlot, -1);
    auto* take = dynamic_cast<CUIKButton*>(panel->GetControl(6));
    ASSERT_NE(take, nullptr);
    take->SetCheck(1);
    command(panel, 6);
    EXPECT_EQ(used(), (std::vector<int>{1, 1, 0, 0, 0}));
    EXPECT_EQ(take->GetCheck(), 0);
    panel->HandleMessage(panel->GetWnd(), WM_KEYUP, VK_TAB, 0);
    EXPECT_EQ(panel->IsOpen(), 1);
    panel->HandleMessage(panel->GetWnd(), WM_KEYUP, VK_ESCAPE, 0);
    EXPECT_EQ(panel->IsOpen(), 0);
    command(panel, 6);
    EXPECT_EQ(used(), (std::vector<int>{1, 1, 0, 0, 0})) << "closed";
    panel->Release();
    auto* other = new CUIKSnapShotWindow(window);
    other->AddRef();
    command(other, 2);
    EXPECT_EQ(other->IsOpen(), 0);
    other->Release();
}

// A picture dragged out of a used slot goes as one "Bitmap" entity owning a
// 52 x 40 copy of it, from the panel; a free slot starts no drag.
TEST_F(SnapShots, DraggingAUsedSlotOutCarriesItsPicture) {
    Picture picture(104, 80);
    RECT r = picture.rect();
    snapshots->TakeSnapShots(picture.dc(), &r);
    auto* main = new CUIKMainWindow;
    appHost.mainWindow = main;
    auto* panel = new CUIKSnapShotWindow(window);
    HWND list = panel->GetList()->GetWindow()->GetSafeHwnd();
    const auto dragFrom = [&](int slot) {
        POINT at{0, 0};
        panel->GetList()->GetWindow()->GetItemPosition(slot, &at);
        ::SendMessage(list, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x + 20, at.y + 20));
        ::SendMessage(list, WM_LBUTTONUP, 0, MAKELPARAM(at.x + 20, at.y + 20));
        NMHDR header{};
        header.idFrom = 5;
        header.code = static_cast<UINT>(LVN_BEGINDRAG);
        panel->HandleMessage(panel->GetWnd(), WM_NOTIFY, 5, reinterpret_cast<LPARAM>(&header));
    };
    dragFrom(1);
    EXPECT_FALSE(main->IsDragging());
    dragFrom(0);
    ASSERT_TRUE(main->IsDragging());
    CUIKEntitySet* set = nullptr;
    CUIKObject* source = nullptr;
    ASSERT_EQ(main->EndDrag(&set, &source, nullptr), 1);
    EXPECT_EQ(source, panel);
    ASSERT_EQ(set->GetCount(), 1);
    CUIKEntity* entity = set->GetAt(0);
    EXPECT_STREQ(static_cast<const char*>(entity->GetInfoText()), "Bitmap");
    BITMAP bm{};
    ASSERT_NE(entity->GetBitmap(), nullptr);
    ASSERT_TRUE(entity->GetBitmap()->GetBitmap(&bm));
    EXPECT_EQ(bm.bmWidth, 52);
    EXPECT_EQ(bm.bmHeight, 40);
    set->Release();
    panel->Release();
    appHost.mainWindow = nullptr;
    main->Release();
}

TEST_F(SnapShots, AFileThatCannotBeWrittenIsTold) {
    Picture picture(104, 80);
    RECT r = picture.rect();
    snapshots->TakeSnapShots(picture.dc(), &r);
    auto* panel = new CUIKSnapShotWindow(window);
    // A format the picture library does not write.
    const std::string file = (fs::temp_directory_path() / ("shot_" + std::to_string(::getpid()) + ".zzz")).string();
    WinSetModalScript([&](const WinModalState& s) -> BOOL {
        if (s.kind != WinModalKind::CommonDialog) return FALSE;
        HWND dlg = GetAncestor(s.window, GA_ROOT);
        SetDlgItemTextA(dlg, edt1, file.c_str());
        ::SendMessage(GetDlgItem(dlg, IDOK), BM_CLICK, 0, 0);
        return TRUE;
    });
    host.printed.clear();
    panel->SaveSnapShot(0);
    WinSetModalScript({});
    ASSERT_FALSE(host.printed.empty());
    EXPECT_EQ(host.printed.back(), "1:Cannot save bitmap " + file);
    std::error_code ignored;
    fs::remove(file, ignored);
    panel->Release();
}

}  // namespace
