// The layout view given a frame window: its panel, render window and render
// context, its cursor, its message handling (mouse, keys, commands, the
// delete rule) and the selection commands, headless over Mesa.
#include <string>
#include <vector>

#include "Layout3DFixture.h"
#include "Qz2/Qz2dEntity.h"
#include "win/winmodal.h"
#include "zelktest/WindowPictures.h"
#include "Qz2/QzMessageManager.h"
#include "Qz2/QzWaveSound.h"
#include "Qz2/QzTexture.h"
#include "Qz2/QzSprite3D.h"
#include "Qz2/QzSprite.h"
#include "Qz2/QzGroup.h"
#include "Qz2/QzGrid.h"
#include "Qz2/QzDataArray.h"
#include "Qz2/QzCharacter.h"
#include "Qz2/QzTargetCamera.h"
#include "uikit/UIKButton.h"
#include "uikit/UIKMenuButton.h"
#include "uikit/UIKPopupMenu.h"
#include "win/winuser.h"

using l3dtest::Layout;

namespace {

// Calls the layout view's message handler and the editor's selection commands directly, then reads
// their fields, the host's records and the notifications heard. A message goes through Send or Key
// into HandleViewEvent, which updates the editor's tool, mouse and selection state; UpdateCursor
// and RenderIfNeeded work from such state, which some tests write by hand. Tests that need the
// panel at a known size call NewFrame first, the others work with what StartLayout sets up.
class View : public Layout {
protected:
    void SetUp() override { StartLayout(); }
    // Hands the message straight to the handler, with no message queue between, so its effects can
    // be read on the next line. Without a window named it arrives at the render window.
    LRESULT Send(UINT message, WPARAM w = 0, LPARAM l = 0, CUIKWindow* to = nullptr) {
        return view->HandleViewEvent(view, to ? to : view->GetRenderWindow(), message, w, l);
    }
    // A key struck in the view: pressed, then released.
    LRESULT Key(UINT vk) {
        // A key acts on a full stroke: a release with no press before it chooses no tool, so the
        // pair is sent together.
        Send(WM_KEYDOWN, vk);
        return Send(WM_KEYUP, vk);
    }
    Qz3dEntity* SceneCube(const char* name, WyVector at = WyVector(0, 0, 0)) {
        Qz3dEntity* c = Cube(name, 1, at);
        scene->AddObjectToScene(c, 1);
        return c;
    }
    // Counts a control as hidden when it has no wrapper, no window or an invisible window, and
    // otherwise when its graphic item is marked hidden. A missing graphic item alone does not hide
    // it, so a plain control can pass as visible. IsWindowVisible also looks at the parents, so
    // they must be shown for a control to count as visible.
    bool Hidden(UINT id) {
        CUIKGraphicItem* item = view->GetGraphicItem(id);
        CUIKWrapper* control = view->GetWindow()->GetControl(id);
        CWnd* wnd = control ? control->GetCWnd() : nullptr;
        const bool controlHidden = !wnd || !wnd->GetSafeHwnd() || !::IsWindowVisible(wnd->GetSafeHwnd());
        return controlHidden || (item && item->IsHidden());
    }
    // A frame window of the given client size, given to the view.
    CUIKWindow* NewFrame(int w, int h) {
        // The view holds the frame from SetWindowsFrame on, so the reference from new can be given
        // up at once; the pointer returned stays good only as long as the view keeps this frame.
        auto* frame = new CUIKWindow;
        EXPECT_EQ(frame->Create("3D Layout", RECT{0, 0, w, h}, &top, WS_CHILD | WS_VISIBLE, 0, 0), 0);
        view->SetWindowsFrame(frame);
        frame->Release();
        view->Show(1);
        return frame;
    }
};

TEST_F(View, PanelOf800x600FrameAndContextNames) {
    EXPECT_EQ(view->GetViewId(), 65u) << "the view word the editor makes it with";
    QzRenderContext* first = view->GetRenderContext();
    ASSERT_NE(first, nullptr);
    // The number in the name goes up with the contexts made: the first one is 001 and the one made
    // for the new frame is 002.
    EXPECT_STREQ(first->GetName(), "ZELK_RenderContext001");
    CUIKWindow* frame = NewFrame(800, 600);
    QzRenderContext* rc = view->GetRenderContext();
    ASSERT_NE(rc, nullptr);
    EXPECT_STREQ(rc->GetName(), "ZELK_RenderContext002");
    RECT r;
    ASSERT_NE(view->GetRenderWindow(), nullptr);
    view->GetRenderWindow()->GetClientRect(&r);
    // Item 4 covers 76 to 800 across and 21 to 600 down, that is 724 by 579. The render window
    // stands one pixel inside it on every side, which leaves 722 by 577 and puts its corner at
    // (77, 22), the m_renderX and m_renderY checked below.
    EXPECT_EQ(r.right - r.left, 722);
    EXPECT_EQ(r.bottom - r.top, 577);
    RECT item;
    struct Case {
        UINT id;
        RECT rect;
    };
    for (const Case& c : {Case{53, {0, 21, 6, 600}}, Case{2, {6, 21, 76, 600}}, Case{4, {76, 21, 800, 600}},
                          Case{kLayoutToolbarBitmap, {0, 0, 800, 21}}}) {
        ASSERT_NE(frame->GetGraphicItem(c.id), nullptr) << c.id;
        frame->GetGraphicItemRect(c.id, &item);
        EXPECT_EQ(item.left, c.rect.left) << c.id;
        EXPECT_EQ(item.top, c.rect.top) << c.id;
        EXPECT_EQ(item.right, c.rect.right) << c.id;
        EXPECT_EQ(item.bottom, c.rect.bottom) << c.id;
    }
    EXPECT_EQ(view->m_renderX, 77);
    EXPECT_EQ(view->m_renderY, 22);
    // The tool bar and the tool panel as the user sees them, clear of the
    // 3D view.
    const HWND frameWindow = frame->GetWnd()->GetSafeHwnd();
    EXPECT_TRUE(zelktest::MatchesPicture(l3dtest::ClientPicture(frameWindow, RECT{0, 0, 800, 21}),
                                         l3dtest::Kept("layout-toolbar")));
    EXPECT_TRUE(zelktest::MatchesPicture(l3dtest::ClientPicture(frameWindow, RECT{0, 21, 76, 600}),
                                         l3dtest::Kept("layout-tool-panel")));
    for (UINT id : {12u, 13u, 14u, 15u, 24u, 39u, 64u}) EXPECT_TRUE(Hidden(id)) << id;
    for (UINT id : {9u, 10u, 25u, 29u, 58u}) EXPECT_FALSE(Hidden(id)) << id;
    EXPECT_STREQ(view->GetTooltip(9), "Select and Move (X)");
    EXPECT_STREQ(view->GetTooltip(58), "Lock Selection (SPC)");
    EXPECT_STREQ(view->GetTooltip(62), "");
    EXPECT_STREQ(view->GetTooltip(0), "");
    // The reference frames' box starts on the first of them; the selection
    // groups' box loses its combo-type bits.
    CUIKComboBox* frames = view->GetComboBox(kLayoutAxisSelect);
    ASSERT_NE(frames, nullptr);
    EXPECT_EQ(frames->GetCurSel(), 0);
    CUIKComboBox* groups = view->GetComboBox(kLayoutGroupList);
    ASSERT_NE(groups, nullptr);
    EXPECT_EQ(groups->GetWinComboBox()->GetStyle() & 3u, 0u);
    // The first of the view cameras is looked through and listed first.
    CUIKComboBox* cameras = view->GetComboBox(kLayoutCameraList);
    ASSERT_NE(cameras, nullptr);
    if (editor->m_authorCameras->GetCount() > 0) {
        EXPECT_EQ(view->GetCameraId(), editor->m_authorCameras->Seek(0)->GetID());
        EXPECT_EQ(cameras->GetCurSel(), 0);
    }
}

// The panel's buttons hold their pictures in state order, the scale menu's
// entries their normal, hot and checked pictures, and the picture items
// their own bitmaps.
TEST_F(View, ThePanelsButtonsMenuEntriesAndPicturesHoldTheirPictures) {
    CUIKWindow* frame = NewFrame(800, 600);
    // The five pictures stand at states 0 to 4. States 2 and 3 share one picture except on button
    // 30, where state 3 repeats state 1, and state 4 repeats state 0 except on buttons 12, 13 and
    // 14, which have a picture of their own there. A new row should be read state by state, not
    // filled in by the pattern.
    const struct {
        UINT id;
        std::vector<UINT> pictures;
    } buttons[] = {
        {56, {809, 811, 810, 810, 809}},  {41, {777, 779, 778, 778, 777}},      {40, {804, 806, 805, 805, 804}},
        {25, {774, 776, 775, 775, 774}},  {9, {699, 701, 700, 700, 699}},       {11, {727, 729, 728, 728, 727}},
        {12, {590, 592, 591, 591, 1187}}, {13, {596, 598, 597, 597, 1188}},     {14, {602, 604, 603, 603, 1189}},
        {30, {801, 803, 802, 803, 801}},  {29, {678, 680, 679, 679, 678}},      {58, {692, 694, 693, 693, 692}},
        {31, {615, 617, 616, 616, 615}},  {32, {624, 626, 625, 625, 624}},      {34, {621, 622, 623, 623, 621}},
        {33, {618, 620, 619, 619, 618}},  {60, {1147, 1148, 1146, 1146, 1147}}, {23, {664, 666, 665, 665, 664}},
        {26, {674, 676, 675, 675, 674}},  {24, {724, 726, 725, 725, 724}},      {28, {715, 717, 716, 716, 715}}};
    for (const auto& c : buttons) {
        CUIKButton* b = view->GetButton(c.id);
        ASSERT_NE(b, nullptr) << c.id;
        ASSERT_NE(b->GetWinButton(), nullptr) << c.id;
        std::vector<UINT> pictures;
        for (int state = 0; state < 5; ++state) pictures.push_back(b->GetWinButton()->GetBitmapID(state));
        EXPECT_EQ(pictures, c.pictures) << c.id;
    }
    CUIKMenuButton* scale = view->GetMenuButton(10);
    ASSERT_NE(scale, nullptr);
    ASSERT_NE(scale->GetWindow(), nullptr);
    // Each row is the entry's id followed by its three bitmaps, in the order the menu holds them.
    // The bitmap numbers do not rise with the ids: 47 uses 736 to 738 and 48 uses 733 to 735.
    const std::vector<std::vector<std::uint32_t>> entries = {
        {46, 730, 732, 731}, {47, 736, 738, 737}, {48, 733, 735, 734}};
    ASSERT_EQ(scale->GetItemCount(), 3);
    for (int i = 0; i < 3; ++i) {
        const CUIKMenuButtonItem* item = scale->GetWindow()->GetItem(i);
        ASSERT_NE(item, nullptr) << i;
        const CUIKMenuButtonValues& v = item->values;
        EXPECT_EQ((std::vector<std::uint32_t>{static_cast<std::uint32_t>(v.id), v.normalBitmap, v.hotBitmap,
                                              v.checkedBitmap}),
                  entries[static_cast<size_t>(i)])
            << item->text;
    }
    const struct {
        UINT id;
        const char* name;
        int bitmap;
    } pictures[] = {{54, "", 834}, {55, "1", 705}, {55, "2", 705}, {55, "3", 705}};
    for (const auto& c : pictures) {
        CUIKGraphicItem* item = frame->GetGraphicItem(c.id, c.name);
        ASSERT_NE(item, nullptr) << c.name;
        EXPECT_EQ(item->GetBitmapID(), c.bitmap) << c.name;
    }
}

// The editor is unique and keeps one layout view at least: its last view
// cannot be closed, one of two can.
TEST_F(View, TheEditorKeepsItsLastLayoutView) {
    EXPECT_EQ(editor->IsUnique(), 1);
    EXPECT_EQ(editor->CanDeleteView(view), 0);
    // The rule goes by the number of layout views, not by which came first: with two open either
    // may go, and once one is removed the remaining one is held again.
    CUIKView* other = editor->CreateView("3D Layout");
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(editor->CanDeleteView(view), 1);
    EXPECT_EQ(editor->CanDeleteView(other), 1);
    editor->RemoveView(other);
    EXPECT_EQ(editor->CanDeleteView(view), 0);
}

// The camera list only shows a choice: its edit field takes no typing and
// draws in the box's colours; the selection groups' box stays editable.
TEST_F(View, TheCameraListsFieldIsReadOnlyInTheBoxsColours) {
    NewFrame(800, 600);
    struct Case {
        UINT id;
        bool readOnly;
    };
    for (const Case& c : {Case{kLayoutCameraList, true}, Case{kLayoutGroupList, false}}) {
        CUIKComboBox* box = view->GetComboBox(c.id);
        ASSERT_NE(box, nullptr) << c.id;
        CUIKWinEdit* edit = box->GetWinComboBox()->GetWinEdit();
        ASSERT_NE(edit, nullptr) << c.id;
        EXPECT_EQ((edit->GetStyle() & ES_READONLY) != 0, c.readOnly) << c.id;
        if (!c.readOnly) continue;
        COLORREF boxColours[5], editColours[5];
        box->GetColors(&boxColours[0], &boxColours[1], &boxColours[2], &boxColours[3], &boxColours[4]);
        edit->GetColors(&editColours[0], &editColours[1], &editColours[2], &editColours[3], &editColours[4]);
        for (int i = 0; i < 5; ++i) EXPECT_EQ(editColours[i], boxColours[i]) << c.id << " colour " << i;
    }
}

// A view given another frame window answers its context menu's commands
// there, and its "Lock Selection" button shows the lock as it stands
// whenever the panel is made or the helpers are attached again.
TEST_F(View, ANewFrameOwnsTheContextMenuAndTheLockButtonFollowsTheLock) {
    ASSERT_NE(view->GetPopupMenu(), nullptr);
    // Starting from locked and then from unlocked makes sure the new button takes the lock's state
    // both ways and not just its own default.
    for (int locked = 1; locked >= 0; --locked) {
        SCOPED_TRACE(locked);
        editor->m_selectionLocked = locked;
        CUIKWindow* frame = NewFrame(640, 480);
        EXPECT_EQ(view->GetPopupMenu()->GetOwner(), frame->GetWnd());
        CUIKButton* lock = view->GetButton(kLayoutLockSelection);
        ASSERT_NE(lock, nullptr);
        EXPECT_EQ(lock->GetCheck(), locked);
        // The field is changed directly, with no click and no notification, so the button can come
        // right only if AttachHelpers reads the lock itself.
        editor->m_selectionLocked = !locked;
        view->AttachHelpers(0);
        EXPECT_EQ(lock->GetCheck(), !locked);
    }
}

// Redraw paints the panel again at once, over whatever covered it: the
// tool box, the toolbar and the render window's frame.
TEST_F(View, RedrawPaintsThePanelAgainAtOnce) {
    NewFrame(640, 480);
    HWND frame = view->GetWindow()->GetWnd()->GetSafeHwnd();
    ::UpdateWindow(frame);
    HDC dc = ::GetDC(frame);
    ASSERT_NE(dc, nullptr);
    const COLORREF kCover = RGB(255, 0, 255);
    const POINT points[] = {{40, 200}, {300, 10}, {10, 30}};
    COLORREF drawn[3];
    for (int i = 0; i < 3; ++i) {
        // Each point is sampled before the cover goes on and must differ from the cover's colour;
        // otherwise the last comparison would hold even with nothing painted.
        drawn[i] = ::GetPixel(dc, points[i].x, points[i].y);
        EXPECT_NE(drawn[i], kCover) << i;
    }
    RECT all;
    ::GetClientRect(frame, &all);
    // The cover is drawn straight onto the window's DC, which invalidates nothing. No paint
    // message follows on its own, and the test fetches none before the pixels are read, so the
    // colours come back only if Redraw paints within the call.
    HBRUSH cover = ::CreateSolidBrush(kCover);
    ::FillRect(dc, &all, cover);
    ::DeleteObject(cover);
    view->Redraw();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(::GetPixel(dc, points[i].x, points[i].y), drawn[i]) << i;
    ::ReleaseDC(frame, dc);
}

// Preparing the view's context lists the view cameras in its camera box,
// each entry holding its camera's id; the first is chosen and looked
// through.
TEST_F(View, PreparingTheContextListsTheViewCamerasTheFirstChosen) {
    QzObjectArray* authorCameras = editor->m_authorCameras;
    ASSERT_GT(authorCameras->GetCount(), 1);
    view->SetCameraId(0);
    view->PrepareContext(1);
    CUIKComboBox* cameras = view->GetComboBox(kLayoutCameraList);
    ASSERT_NE(cameras, nullptr);
    ASSERT_EQ(cameras->GetCount(), authorCameras->GetCount());
    for (int i = 0; i < cameras->GetCount(); ++i)
        EXPECT_EQ(static_cast<QZ_ID>(cameras->GetItemData(i)), authorCameras->Seek(i)->GetID()) << i;
    EXPECT_EQ(cameras->GetCurSel(), 0);
    EXPECT_EQ(view->GetCameraId(), authorCameras->Seek(0)->GetID());
}

// A second layout view shows what the first does: the user's cameras and
// the selection groups made before it opened are in its boxes, and its
// render context holds the user's cameras, first on its own frame and again
// when it is given another context to prepare.
TEST_F(View, ASecondViewListsTheScenesCamerasAndGroups) {
    // The camera, and the group after it, are announced before the second view exists. It cannot
    // have heard of them by notification, so it has to collect them when it opens.
    QzCamera* user = Add(CreateQzCamera("User Camera"));
    scene->AddObjectToScene(user, 1);
    editor->AnnounceCreated(user);
    QzGroup* set = Add(CreateQzGroup("Set A"));
    editor->AnnounceCreated(set);
    auto* other = static_cast<CUIK3DLayoutView*>(editor->CreateView("3D Layout"));
    ASSERT_NE(other, nullptr);
    auto* frame = new CUIKWindow;
    ASSERT_EQ(frame->Create("3D Layout", RECT{0, 0, 640, 480}, &top, WS_CHILD | WS_VISIBLE, 0, 0), 0);
    other->SetWindowsFrame(frame);
    frame->Release();
    auto holds = [](CUIKComboBox* box, QZ_ID id) {
        for (int i = 0; box && i < box->GetCount(); ++i)
            if (static_cast<QZ_ID>(box->GetItemData(i)) == id) return true;
        return false;
    };
    auto sees = [](QzRenderContext* rc, QzObject* o) {
        QzObjectArray* all = CreateQzObjectArray();
        rc->ComputeObjectList(all, QZCID_CAMERA, 1);
        const bool found = all->IDFind(o->GetID()) != nullptr;
        DeleteQzObjectArray(all);
        return found;
    };
    HWND screen = qztest::NewShownWindow(64, 64);
    QzRenderContext* given = QzGetRenderManager()->CreateRenderContext(QZRECT{0, 0, 64, 64}, screen, "Given");
    ASSERT_NE(given, nullptr);
    for (int pass = 0; pass < 2; ++pass) {
        // The second pass changes the context and empties both boxes, so the entries found
        // afterwards come from PrepareContext and not from the first pass.
        if (pass == 1) {
            other->SetRenderContext(given);
            other->GetComboBox(kLayoutCameraList)->ResetContent();
            other->GetComboBox(kLayoutGroupList)->ResetContent();
            other->PrepareContext(0);
        }
        QzRenderContext* rc = other->GetRenderContext();
        ASSERT_NE(rc, nullptr) << pass;
        EXPECT_TRUE(holds(other->GetComboBox(kLayoutCameraList), user->GetID())) << pass;
        EXPECT_TRUE(holds(other->GetComboBox(kLayoutGroupList), set->GetID())) << pass;
        EXPECT_TRUE(sees(rc, user)) << pass;
        EXPECT_EQ(other->GetCameraId(), editor->m_authorCameras->Seek(0)->GetID()) << pass;
    }
    // The view must let go of the context before it is destroyed here, since a context given to a
    // view is not the view's to destroy. The window under it goes last.
    other->SetRenderContext(nullptr);
    QzGetRenderManager()->DestroyRenderContext(given);
    ::DestroyWindow(screen);
    editor->RemoveView(other);
}

// Given another render context, the view destroys the one it made itself,
// never one it was given.
TEST_F(View, AContextReplacedIsDestroyedOnlyWhenTheViewMadeIt) {
    QzRenderContext* own = view->GetRenderContext();
    ASSERT_NE(own, nullptr);
    // The id is kept because the pointer must not be used once the context is destroyed; looking
    // the id up again tells whether the object still exists.
    const QZ_ID ownId = own->GetID();
    HWND screen = qztest::NewShownWindow(64, 64);
    QzRenderContext* given = QzGetRenderManager()->CreateRenderContext(QZRECT{0, 0, 64, 64}, screen, "Given");
    ASSERT_NE(given, nullptr);
    view->SetRenderContext(given);
    EXPECT_EQ(QzGetObject(ownId), nullptr) << "the view's own context is gone";
    const QZ_ID givenId = given->GetID();
    view->SetRenderContext(nullptr);
    EXPECT_EQ(QzGetObject(givenId), given) << "the context given stays its owner's";
    QzGetRenderManager()->DestroyRenderContext(given);
    ::DestroyWindow(screen);
}

TEST_F(View, ResizeToSameSizeDoesNotRedraw) {
    // The first Redraw settles the size, so clearing the flag and drawing again at that size must
    // leave it at 0. After the move to 640 by 420 the size differs and Redraw asks for a render.
    view->Redraw();
    view->m_invalidated = 0;
    view->Redraw();
    EXPECT_EQ(view->m_invalidated, 0);
    window->MoveWindowRect(-1, -1, 640, 420, FALSE);
    view->Redraw();
    EXPECT_EQ(view->m_invalidated, 1);
    // The strips beside the 3D view follow the new size.
    RECT client{0, 0, 0, 0}, item{0, 0, 0, 0};
    window->GetClientRect(&client);
    // Only the bottoms, and the right side of item 4, move with the window: the two left strips
    // keep their widths, 0 to 6 and 6 to 76, and all three start below the 21 pixel tool bar.
    const struct {
        UINT id;
        RECT rect;
    } strips[] = {
        {53, {0, 21, 6, client.bottom}}, {2, {6, 21, 76, client.bottom}}, {4, {76, 21, client.right, client.bottom}}};
    for (const auto& s : strips) {
        window->GetGraphicItemRect(s.id, &item);
        EXPECT_EQ(CRect(item), CRect(s.rect)) << s.id;
    }
}

// A reset of the background takes away a texture it was given.
TEST_F(View, TheBackgroundResetLeavesNoTexture) {
    QzRenderContext* rc = view->GetRenderContext();
    ASSERT_NE(rc, nullptr);
    QzMaterial* background = rc->GetBackgroundMaterial();
    ASSERT_NE(background, nullptr);
    char name[] = "Backdrop";
    QzTexture* texture = CreateQzTexture(name);
    background->SetTexture(texture);
    ASSERT_EQ(background->GetTexture(), texture);
    view->ResetBackground();
    EXPECT_EQ(background->GetTexture(), nullptr);
    // This texture was not handed to Add, so the test destroys it itself, and only after the
    // background has let go of it.
    QzDestroyObject(texture);
}

// A render takes both requests away; a repaint alone only copies the last
// picture; while playing only a view that always renders renders.
TEST_F(View, RenderRequestsByModeAndWhatIsPending) {
    ASSERT_NE(view->GetRenderContext(), nullptr);
    view->Show(1);
    // The fields up to repaint are what the view starts with, the rest what RenderIfNeeded leaves.
    // In authoring mode with both requests set it renders and clears both; with a repaint alone it
    // returns 0 and still clears it. While playing, both requests stay pending as they are, and
    // with always set it returns 1 with nothing requested.
    struct Case {
        int always, authoring, invalidated, repaint;
        int rendered, invalidatedAfter, repaintAfter;
    } cases[] = {{0, 1, 1, 1, 1, 0, 0}, {0, 1, 0, 1, 0, 0, 0}, {0, 0, 1, 1, 0, 1, 1}, {1, 0, 0, 0, 1, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.always << c.authoring << c.invalidated << c.repaint);
        view->m_alwaysRender = c.always;
        editor->m_authoringMode = c.authoring;
        view->m_invalidated = c.invalidated;
        view->m_repaintRequested = c.repaint;
        EXPECT_EQ(view->RenderIfNeeded(), c.rendered);
        EXPECT_EQ(view->m_invalidated, c.invalidatedAfter);
        EXPECT_EQ(view->m_repaintRequested, c.repaintAfter);
    }
}

TEST_F(View, MoveToolCursorTable) {
    Qz3dEntity* cube = SceneCube("Cube");
    // An object picked and deleted since leaves its id behind.
    Qz3dEntity* deleted = Cube("Deleted", 1, WyVector(0, 0, 0));
    // The id is read before the object is destroyed. Looking it up later finds nothing, and the
    // last row expects that to count like no object at all, with the default cursor 104.
    const QZ_ID gone = deleted->GetID();
    QzDestroyObject(deleted);
    editor->m_currentTool = kToolMove;
    editor->m_mouseWindow = view->GetRenderWindow();
    struct Case {
        int buttons;
        QZ_ID picked;
        int selected;
        int cursor;
    };
    // For the move tool 332 shows when a button is held or the object under the mouse is selected,
    // 331 when the object is not selected, and 104 when there is none. The button alone is enough:
    // the first row has nothing picked and still gets 332.
    for (const Case& c : {Case{1, 0, 0, 332}, Case{0, cube->GetID(), 1, 332}, Case{0, cube->GetID(), 0, 331},
                          Case{0, 0, 0, 104}, Case{0, gone, 0, 104}}) {
        editor->m_mouseButtons = c.buttons;
        editor->m_picked3dEntityId = c.picked;
        editor->m_picked3dEntitySelected = c.selected;
        view->UpdateCursor();
        EXPECT_EQ(view->m_cursorId, c.cursor) << c.buttons << " " << c.selected;
    }
    // Over the panel rather than the render window: the default cursor.
    editor->m_mouseButtons = 1;
    // The button stays held, which over the render window gave 332 in the first row, so the change
    // of window is what brings back 104.
    editor->m_mouseWindow = window;
    view->UpdateCursor();
    EXPECT_EQ(view->m_cursorId, 104);
}

TEST_F(View, CursorByToolOptionNestedSelectAndWhatLiesUnderTheMouse) {
    Qz3dEntity* cube = SceneCube("Cube");
    Qz3dEntity* body = SceneCube("Body");
    Qz2dEntity* flat = Add(CreateQz2dEntity("Flat"));
    QzCurvePoint* point = Add(CreateQzCurvePoint("Point"));
    QzCurvePoint* loose = Add(CreateQzCurvePoint("Loose"));
    // Only this point belongs to the current curve points. The rows for tools 18 and 19 depend on
    // it: over this point tool 18 shows 331, over the loose one tool 19 keeps 104.
    editor->m_currentCurvePoints->InsertRear(point);
    editor->m_mouseWindow = view->GetRenderWindow();
    // What lies under the mouse comes in three kinds: a character, a 3D entity and a 2D entity.
    // When a character is given, its selected flag counts and the entity's is ignored: character 1
    // with entity 0 gives 332, character 0 with entity 1 gives 331. Rotate with a button held and
    // scale with the selection locked show 334 and 333 over nothing. A nested select takes the
    // place of the dolly tool's own 354.
    struct Case {
        const char* what;
        int tool, option, nested, buttons, locked;
        QzObject *character, *e3, *e2;
        int characterSelected, e3Selected;
        int cursor;
    };
    const Case cases[] = {
        {"move: the character decides", 1, 0, 0, 0, 0, body, cube, nullptr, 1, 0, 332},
        {"move: unselected character", 1, 0, 0, 0, 0, body, cube, nullptr, 0, 1, 331},
        {"rotate while held", 2, 0, 0, 1, 0, nullptr, nullptr, nullptr, 0, 0, 334},
        {"scale with the selection locked", 3, 0, 0, 0, 1, nullptr, nullptr, nullptr, 0, 0, 333},
        {"orbit 1", 4, 1, 0, 0, 0, nullptr, nullptr, nullptr, 0, 0, 355},
        {"orbit 2", 4, 2, 0, 0, 0, nullptr, nullptr, nullptr, 0, 0, 365},
        {"orbit 3", 4, 3, 0, 0, 0, nullptr, nullptr, nullptr, 0, 0, 104},
        {"dolly", 5, 0, 0, 0, 0, nullptr, nullptr, nullptr, 0, 0, 354},
        {"roll", 6, 0, 0, 0, 0, nullptr, nullptr, nullptr, 0, 0, 353},
        {"field of view", 8, 0, 0, 0, 0, nullptr, nullptr, nullptr, 0, 0, 356},
        {"zoom", 9, 1, 0, 0, 0, nullptr, nullptr, nullptr, 0, 0, 352},
        {"pan", 10, 0, 0, 0, 0, nullptr, nullptr, nullptr, 0, 0, 357},
        {"select over a 2D entity", 7, 0, 0, 0, 0, nullptr, nullptr, flat, 0, 0, 331},
        {"select over nothing", 7, 0, 0, 0, 0, nullptr, nullptr, nullptr, 0, 0, 104},
        {"edit points over a current point", 18, 0, 0, 0, 0, nullptr, point, nullptr, 0, 0, 331},
        {"delete points over a stray point", 19, 0, 0, 0, 0, nullptr, loose, nullptr, 0, 0, 104},
        {"nested select over an entity", 5, 0, kToolSelect, 0, 0, nullptr, cube, nullptr, 0, 0, 331},
        {"nested select over nothing", 5, 0, kToolSelect, 0, 0, nullptr, nullptr, nullptr, 0, 0, 104},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        editor->m_currentTool = c.tool;
        editor->m_currentToolOption = c.option;
        editor->m_auxTool = c.nested;
        editor->m_mouseButtons = c.buttons;
        editor->m_selectionLocked = c.locked;
        editor->m_pickedCharacterId = c.character ? c.character->GetID() : 0;
        editor->m_picked3dEntityId = c.e3 ? c.e3->GetID() : 0;
        editor->m_picked2dEntityId = c.e2 ? c.e2->GetID() : 0;
        editor->m_pickedCharacterSelected = c.characterSelected;
        editor->m_picked3dEntitySelected = c.e3Selected;
        view->UpdateCursor();
        EXPECT_EQ(view->m_cursorId, c.cursor);
    }
    // While playing the cursor stays unless the setting says otherwise.
    editor->m_auxTool = 0;
    // The last row left the cursor at 104. The dolly tool would show 354, so a cursor still at 104
    // proves that UpdateCursor changed nothing while playing with the setting off.
    editor->m_currentTool = kToolDolly;
    editor->m_authoringMode = 0;
    editor->m_settings.updateCursorInPlayerMode = 0;
    view->UpdateCursor();
    EXPECT_EQ(view->m_cursorId, 104);
    editor->m_settings.updateCursorInPlayerMode = 1;
    view->UpdateCursor();
    EXPECT_EQ(view->m_cursorId, 354);
}

TEST_F(View, PressMoveReleaseAndRightPressInDrag) {
    Send(WM_LBUTTONDOWN);
    EXPECT_EQ(editor->m_mouseButtons, 1);
    EXPECT_EQ(editor->GetToolView(), view);
    Send(WM_MOUSEMOVE);
    EXPECT_EQ(editor->m_mouseButtons, 1);
    Send(WM_LBUTTONUP);
    EXPECT_EQ(editor->m_mouseButtons, 0);
    Send(WM_LBUTTONDOWN);
    // The buttons are bits, 1 for left and 2 for right, so both together read 3. A right release
    // while the left is still down belongs to the drag and asks for no context menu.
    Send(WM_RBUTTONDOWN);
    EXPECT_EQ(editor->m_mouseButtons, 3);
    Send(WM_RBUTTONUP);
    EXPECT_EQ(view->m_contextMenuRequests, 0);
    Send(WM_LBUTTONUP);
    Send(WM_RBUTTONDOWN);
    // The right button alone shows the context menu, closed at once here.
    int menus = 0;
    // A menu runs its own modal loop and would wait for a choice. The script counts the menu and
    // returns FALSE to close it; the empty script set afterwards takes it away again.
    WinSetModalScript([&menus](const WinModalState& st) -> BOOL {
        menus += st.kind == WinModalKind::Menu;
        return FALSE;
    });
    Send(WM_RBUTTONUP);
    WinSetModalScript({});
    EXPECT_EQ(view->m_contextMenuRequests, 1);
    EXPECT_EQ(menus, 1);
}

TEST_F(View, DoubleClickWhilePlayingSendsBothMessages) {
    Qz3dEntity* cube = SceneCube("Cube");
    QzMessageManager* messages = QzGetMessageManager();
    ASSERT_NE(messages, nullptr);
    editor->m_picked3dEntityId = cube->GetID();
    const int before = messages->GetPostedCount();
    // In authoring mode clicks send nothing.
    Send(WM_LBUTTONDOWN);
    Send(WM_LBUTTONUP);
    EXPECT_EQ(messages->GetPostedCount(), before);
    ASSERT_EQ(QzPlay(), QZ_OK);
    appHost.playing = 1;
    editor->m_authoringMode = 0;
    // Windows reports a double click as these four messages. They give two posts, an OnClick and
    // an OnDblClick, so the second release must not count as another click.
    Send(WM_LBUTTONDOWN);
    Send(WM_LBUTTONUP);
    Send(WM_LBUTTONDBLCLK);
    Send(WM_LBUTTONUP);
    EXPECT_EQ(messages->GetPostedCount(), before + 2);
    int count = 0;
    messages->GetMessageTypeList(&count);
    bool click = false, dbl = false;
    for (int i = 0; i < count; ++i) {
        const char* n = messages->GetMessageTypeName(i);
        click |= n && std::string(n) == "OnClick";
        dbl |= n && std::string(n) == "OnDblClick";
    }
    EXPECT_TRUE(click);
    EXPECT_TRUE(dbl);
    // Nothing under the mouse: nothing sent.
    editor->m_picked3dEntityId = 0;
    Send(WM_LBUTTONDOWN);
    EXPECT_EQ(messages->GetPostedCount(), before + 2);
    QzPause();
    appHost.playing = 0;
    editor->m_authoringMode = 1;
}

TEST_F(View, KeysCycleScaleAndToggleSelect) {
    // Starts at option 1 of the scale tool. V steps downwards and wraps, from 1 to 3, then 2, then
    // 1, and writes the status text anew each time, which clearing it beforehand shows.
    editor->SetCurrentTool(kToolScale, 10, 1);
    for (int expected : {3, 2, 1}) {
        host.action.clear();
        Key('V');
        EXPECT_EQ(editor->m_currentToolOption, expected);
        EXPECT_EQ(host.action, "Select or Scale Objects");
    }
    // A switches to select and the next A goes back. The editor has to remember button 9 and
    // option 0 with the move tool, not the tool number alone.
    editor->SetCurrentTool(kToolMove, 9, 0);
    Key('A');
    EXPECT_EQ(editor->m_currentTool, kToolSelect);
    Key('A');
    EXPECT_EQ(editor->m_currentTool, kToolMove);
    EXPECT_EQ(editor->m_currentToolButton, 9);
    EXPECT_EQ(editor->m_currentToolOption, 0);
}

// A letter that chose a menu item was pressed in the menu: its release in
// the view chooses no tool; the next stroke of the key does.
TEST_F(View, AKeyReleasedWithoutItsPressChoosesNoTool) {
    editor->SetCurrentTool(kToolMove, 9, 0);
    Send(WM_KEYUP, 'A');
    EXPECT_EQ(editor->m_currentTool, kToolMove);
    Key('A');
    EXPECT_EQ(editor->m_currentTool, kToolSelect);
    Send(WM_KEYUP, 'A');
    EXPECT_EQ(editor->m_currentTool, kToolSelect) << "one press, one release";
}

TEST_F(View, SpaceLocksOnlyANonEmptySelection) {
    Key(VK_SPACE);
    EXPECT_EQ(editor->m_selectionLocked, 0);
    Qz3dEntity* cube = SceneCube("Cube");
    editor->AddToSelection(cube, 0);
    editor->m_ctrlDown = 1;
    Key(VK_SPACE);
    EXPECT_EQ(editor->m_selectionLocked, 0);
    editor->m_ctrlDown = 0;
    // Listening starts after the two refused strokes, so the one notification 61 belongs to the
    // stroke that locks.
    uiktest::Recorder* lock = Listen(61);
    Key(VK_SPACE);
    EXPECT_EQ(editor->m_selectionLocked, 1);
    EXPECT_EQ(view->GetButton(kLayoutLockSelection)->GetCheck(), 1);
    EXPECT_EQ(lock->heard, 1);
}

// The "Lock Selection" button toggles the lock as the Space key does: only
// a non-empty selection locks, a second click unlocks, each click tells.
TEST_F(View, TheLockButtonLocksANonEmptySelectionAndUnlocksIt) {
    uiktest::Recorder* told = Listen(61);
    // A click on an empty selection leaves the lock off but is still announced. With the lock and
    // the unlock that follow, that makes the three notifications counted at the end.
    Send(WM_COMMAND, MAKEWPARAM(kLayoutLockSelection, 0));
    EXPECT_EQ(editor->m_selectionLocked, 0);
    editor->AddToSelection(SceneCube("Cube"), 0);
    for (int locked : {1, 0}) {
        SCOPED_TRACE(locked);
        Send(WM_COMMAND, MAKEWPARAM(kLayoutLockSelection, 0));
        EXPECT_EQ(editor->m_selectionLocked, locked);
        EXPECT_EQ(view->GetButton(kLayoutLockSelection)->GetCheck(), locked);
    }
    EXPECT_EQ(told->heard, 3);
}

TEST_F(View, DeleteRuleAsksForObjectsInTwoScenes) {
    QzScene* second = CreateQzScene("Second");
    level->AddScene(second);
    // Cancel leaves the cube in place and selected. Yes takes it out of the current scene, so it
    // still exists and notification 45 is heard once. No deletes it, and 45 is not heard. With one
    // scene the answer IDCANCEL is ready but no question is asked, and the cube is deleted.
    struct Case {
        bool twoScenes;
        int answer;  // ready in case the question is asked
        bool exists;
        int removed;  // notifications 45
    };
    // In one scene only, the object is deleted without a question.
    for (const Case& c : {Case{true, IDCANCEL, true, 0}, Case{true, IDYES, true, 1}, Case{true, IDNO, false, 0},
                          Case{false, IDCANCEL, false, 0}}) {
        SCOPED_TRACE(c.twoScenes ? "two scenes" : "one scene");
        Qz3dEntity* cube = SceneCube("Cube");
        if (c.twoScenes) second->AddObjectToScene(cube, 1);
        const QZ_ID id = cube->GetID();
        // The cancelled case leaves its cube selected; without this it would be handled along with
        // the next one and the selection would not hold the single cube the case is about.
        editor->m_selection->Clear();
        editor->AddToSelection(cube, 0);
        uiktest::Recorder* removed = Listen(45);
        host.warnings.clear();
        host.warningAnswer = c.answer;
        // The question the first time as the host's message box shows it,
        // closed once seen, which cancels.
        const bool seen = c.twoScenes && c.answer == IDCANCEL;
        // With showWarnings on, the host opens a real message box, whose picture is kept and which
        // is closed at once; in the other cases it gives warningAnswer without a window.
        host.showWarnings = seen;
        zelktest::Picture question;
        zelktest::KeepPictureOfNextModal(WinModalKind::MessageBox, &question, FALSE);
        Key(VK_DELETE);
        WinSetModalScript({});
        host.showWarnings = false;
        if (seen) {
            EXPECT_TRUE(zelktest::MatchesPicture(question, l3dtest::Kept("delete-in-two-scenes-question")));
        }
        ASSERT_EQ(host.warnings.size(), c.twoScenes ? 1u : 0u) << c.answer;
        if (c.twoScenes) {
            EXPECT_EQ(host.warnings[0],
                      "Some objects in this selection are present in one or more scenes.\nPress YES to detach them "
                      "from this scene, NO to delete them.");
            // 0x23 is MB_YESNOCANCEL with MB_ICONQUESTION, 0x03 plus 0x20. The Cancel button is
            // what lets the user back out with the selection unchanged.
            EXPECT_EQ(host.warningType, 0x23u);
        }
        EXPECT_EQ(QzGetObject(id) != nullptr, c.exists) << c.answer;
        EXPECT_EQ(removed->heard, c.removed) << c.answer;
        EXPECT_EQ(editor->m_selection->GetCount(), c.twoScenes && c.answer == IDCANCEL ? 1 : 0);
    }
}

TEST_F(View, SelectionStatusTexts) {
    Qz3dEntity* a = SceneCube("Cube");
    editor->AddToSelection(a, 0);
    EXPECT_EQ(host.selection, "'Cube' selected.");
    editor->AddToSelection(SceneCube("B"), 0);
    editor->AddToSelection(SceneCube("C"), 0);
    EXPECT_EQ(host.selection, "3 objects selected.");
    editor->ShowSelectionStatus(nullptr);
    EXPECT_EQ(host.selection, "<null>");
    // Neither a 3D nor a 2D entity: nothing added, the pane still rewritten.
    host.selection.clear();
    editor->AddToSelection(level, 0);
    EXPECT_EQ(editor->GetSelectionCount(), 3);
    EXPECT_EQ(host.selection, "3 objects selected.");
    // Objects added together are counted together.
    QzObjectArray* more = CreateQzObjectArray();
    // DeleteQzObjectArray frees the list, not the cubes, so it can go as soon as they are added;
    // the three selected before and these two give the five in the text.
    more->InsertRear(SceneCube("D"));
    more->InsertRear(SceneCube("E"));
    editor->AddObjectsToSelection(more, 0);
    DeleteQzObjectArray(more);
    EXPECT_EQ(host.selection, "5 objects selected.");
}

// Copying, deleting and detaching the selection change the composition;
// selecting alone does not.
TEST_F(View, SelectionEditsMarkTheCompositionModified) {
    struct Case {
        int mode;
        int marks;
    };
    // Modes 10, 11 and 12 only change which objects are selected and leave the mark at 0; 2, 5 and
    // 4 work on the objects themselves and set it once.
    const Case cases[] = {{10, 0}, {11, 0}, {12, 0}, {2, 1}, {5, 1}, {4, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // Each pass selects a fresh cube, as the mode before may have left nothing selected. The
        // mark is set to 0 only after that, so it counts ClearSelection alone.
        editor->AddToSelection(SceneCube("Edited"), 0);
        host.modified = 0;
        editor->ClearSelection(c.mode, 1, 0);
        EXPECT_EQ(host.modified, c.marks);
    }
}

TEST_F(View, LockStopsSelectAllButNotDelete) {
    Qz3dEntity* a = SceneCube("A");
    Qz3dEntity* b = SceneCube("B");
    SceneCube("C");
    editor->AddToSelection(a, 0);
    editor->m_selectionLocked = 1;
    // Modes 11, 12 and 10 ask for all, the inverse and none. Under the lock the count stays 1
    // after each of them, whereas mode 4 below deletes A and empties the selection all the same.
    EXPECT_EQ(editor->ClearSelection(11, 1, 0), 1);
    EXPECT_EQ(editor->GetSelectionCount(), 1);
    EXPECT_EQ(editor->ClearSelection(12, 1, 0), 1);
    EXPECT_EQ(editor->GetSelectionCount(), 1);
    editor->ClearSelection(10, 1, 0);
    EXPECT_EQ(editor->GetSelectionCount(), 1);
    const QZ_ID id = a->GetID();
    editor->ClearSelection(4, 1, 0);
    EXPECT_EQ(QzGetObject(id), nullptr);
    EXPECT_EQ(editor->GetSelectionCount(), 0);
    editor->m_selectionLocked = 0;
    // Invert of one selected among two: the other.
    editor->AddToSelection(b, 0);
    editor->ClearSelection(12, 1, 0);
    ASSERT_EQ(editor->GetSelectionCount(), 1);
    EXPECT_STREQ(editor->GetSelectedObject(0)->GetName(), "C");
    // Invert of everything selected: nothing.
    editor->ClearSelection(11, 1, 0);
    editor->ClearSelection(12, 1, 0);
    EXPECT_EQ(editor->GetSelectionCount(), 0);
}

}  // namespace

namespace {

TEST_F(View, SetupChoiceByClassAndTheApplicationsShortcuts) {
    QzTargetCamera* camera = Add(CreateQzTargetCamera("Cam"));
    Qz3dEntity* target = Add(CreateQz3dEntity("Cam Target"));
    target->SetFlags(0x200);
    camera->SetTarget(target);
    editor->m_cameras->InsertRear(camera);
    QzTargetLight* spot = Add(CreateQzTargetLight("Spot"));
    Qz3dEntity* spotTarget = Add(CreateQz3dEntity("Spot Target"));
    spotTarget->SetFlags(0x100);
    spot->SetTarget(spotTarget);
    scene->AddObjectToScene(spot, 1);
    Qz3dEntity* frame = Add(CreateQz3dEntity("Frame"));
    frame->SetFlags(0x2);
    QzCurve* curve = Add(CreateQzCurve("Path"));
    QzCurvePoint* point = Add(CreateQzCurvePoint("Path Point"));
    curve->AddControlPoint(point);
    struct Case {
        QzObject* object;
        const char* editorName;
        std::uint32_t editorClass;
        QZ_ID shown;
        QZ_ID second;
    };
    Qz3dEntity* cube = SceneCube("Cube");
    QzLight* light = Add(CreateQzLight("Lamp"));
    QzObject* character = Add(CreateQzCharacter("Hero"));
    QzObject* grid = Add(CreateQzGrid("Floor"));
    QzObject* texture = Add(CreateQzTexture(const_cast<char*>("Skin")));
    QzObject* mesh = CubeMesh("Box", 1);
    QzObject* material = Add(CreateQzMaterial(const_cast<char*>("Paint")));
    QzObject* sprite3d = Add(CreateQzSprite3D("Flare"));
    QzObject* sprite = Add(CreateQzSprite("Logo"));
    QzObject* data = Add(CreateQzDataArray("Table"));
    QzObject* sound = Add(CreateQzWaveSound("Bang"));
    const auto id = [](QzObject* o) { return o->GetID(); };
    // A target opens its owner's setup, with the owner shown and the target second. A curve point
    // opens the curve's with no second object, unlike a pick for a waiting setup view, where the
    // point is given as the second. Cubes, characters and grids share 3DObjectEditor.
    const Case cases[] = {
        {target, "CameraEditor", 0xC0000071, id(camera), id(target)},
        {spotTarget, "LightEditor", 0xC0000073, id(spot), id(spotTarget)},
        {frame, "FrameEditor", 0xC0000075, id(frame), 0},
        {cube, "3DObjectEditor", 0xC0000104, id(cube), 0},
        {character, "3DObjectEditor", 0xC0000104, id(character), 0},
        {grid, "3DObjectEditor", 0xC0000104, id(grid), 0},
        {light, "LightEditor", 0xC0000073, id(light), 0},
        {point, "CurveEditor", 0xC0000077, id(curve), 0},
        {texture, "TextureEditor", 0xC0000092, id(texture), 0},
        {mesh, "MeshEditor", 0xC0000087, id(mesh), 0},
        {material, "MaterialEditor", 0xC0000096, id(material), 0},
        {sprite3d, "Sprite3DEditor", 0xC0000085, id(sprite3d), 0},
        {sprite, "Sprite2DEditor", 0xC0000102, id(sprite), 0},
        {data, "DataArray Editor", 0xC000010E, id(data), 0},
        {sound, "Sound Editor", 0xC0000023, id(sound), 0},
    };
    for (const Case& c : cases) {
        host.setupName.clear();
        editor->OpenSetupForObject(c.object, -1);
        EXPECT_EQ(host.setupName, c.editorName) << c.object->GetName();
        EXPECT_EQ(host.setupObject, c.shown) << c.object->GetName();
        EXPECT_EQ(host.setupSecond, c.second) << c.object->GetName();
        EXPECT_EQ(host.setupAnnouncer, static_cast<CUIKObject*>(editor)) << c.object->GetName();
        // Each setup's view class follows its editor's, but the sound's.
        const std::uint32_t viewClass = c.editorClass == 0xC0000023 ? 0xC0000033 : c.editorClass + 1;
        EXPECT_EQ(host.setupClasses, (std::array<std::uint32_t, 2>{c.editorClass, viewClass})) << c.editorName;
    }
    // A group is none of the kinds: nothing opens.
    host.setupName.clear();
    editor->OpenSetupForObject(Add(CreateQzGroup("Set")), -1);
    EXPECT_EQ(host.setupName, "");
    // No object: nothing opens.
    editor->OpenSetupForObject(nullptr, -1);
    EXPECT_EQ(host.setupName, "");
    // The application reaches the editor through its shortcuts.
    auto* shortcuts = dynamic_cast<CUIK3DEditorShortcuts*>(static_cast<CUIKEditor*>(editor));
    ASSERT_NE(shortcuts, nullptr);
    shortcuts->SelectObject(cube, 0);
    ASSERT_EQ(shortcuts->GetSelection(), editor->m_selection);
    EXPECT_EQ(shortcuts->GetSelection()->GetCount(), 1);
    editor->m_selectionLocked = 1;
    shortcuts->ClearSelection(0);
    EXPECT_EQ(shortcuts->GetSelection()->GetCount(), 1);
    shortcuts->ClearSelection(1);
    EXPECT_EQ(shortcuts->GetSelection()->GetCount(), 0);
    view->m_invalidated = 0;
    shortcuts->InvalidateCurrentView();
    EXPECT_EQ(view->m_invalidated, 1);
}

}  // namespace

namespace {

TEST_F(View, TheKeyFiveMakesAGridAsTheCreateGridButtonDoes) {
    // The stroke is a press and a release but makes one grid. Were a grid made on both, the
    // button's would be Grid0002, which the last check rules out.
    Key('5');
    EXPECT_NE(QzGetObjectByName("Grid0000", QZCID_GRID, nullptr), nullptr) << "the key";
    Send(WM_COMMAND, kLayoutCreateGrid);
    EXPECT_NE(QzGetObjectByName("Grid0001", QZCID_GRID, nullptr), nullptr) << "the button";
    EXPECT_EQ(QzGetObjectByName("Grid0002", QZCID_GRID, nullptr), nullptr);
}

TEST_F(View, GridKeyHidesTheGridAndWritesItsKeyUnlessSavedOnExit) {
    Qz3dEntity* grid = Add(CreateQz3dEntity("Reference Grid"));
    // The editor finds its reference grid by this id, so a plain entity can take the grid's place
    // and its visibility be read directly.
    editor->m_gridEntityId = grid->GetID();
    editor->m_showGridAuthor = 1;
    Key('G');
    EXPECT_EQ(editor->m_showGridAuthor, 0);
    EXPECT_FALSE(grid->IsVisible());
    EXPECT_EQ(view->GetButton(kLayoutGridButton)->GetCheck(), 0);
    // The host notes a profile write as section, key and value. With saving on exit off, the key
    // stroke writes its setting at once; with it on, the second stroke changes the setting but
    // writes nothing, so the count stays 1.
    ASSERT_EQ(host.profile.size(), 1u);
    EXPECT_EQ(host.profile[0], "3D Layout/Show Grid Author Mode=0");
    host.savePrefsOnExit = 1;
    Key('G');
    EXPECT_EQ(editor->m_showGridAuthor, 1);
    EXPECT_TRUE(grid->IsVisible());
    EXPECT_EQ(host.profile.size(), 1u);
    // While playing the button only shows the setting again.
    editor->m_authoringMode = 0;
    view->HandleViewEvent(view, view->GetRenderWindow(), WM_COMMAND, kLayoutGridButton, 0);
    EXPECT_EQ(editor->m_showGridAuthor, 1);
    EXPECT_EQ(view->GetButton(kLayoutGridButton)->GetCheck(), 1);
    editor->m_authoringMode = 1;
}

}  // namespace
