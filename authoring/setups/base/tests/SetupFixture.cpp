/*
 * Drives setup editors through real windows and messages, so that a test exercises the same
 * handlers as a user's gesture. A test calls StartSetups first, frames a view, opens an object in
 * it, then uses the gesture helpers, which change a control, send its message to the window and
 * pump the queue before returning. TearDown releases the framed editors, collected in `setups`,
 * and undoes the process-wide hooks a case may have set. The level helpers write and read
 * compositions and move `level` to what was read. An ASSERT in a helper ends that helper only, so
 * the calling test carries on.
 */
#include "SetupFixture.h"

#include "Qz2/QzClassTable.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzInterfaceObjectManager.h"
#include "Qz2/QzManager.h"
#include "Qz2/QzPlugin.h"
#include "Qz2/QzTexture.h"
#include "host/PreviewBitmaps.h"
#include "host/SaveObjectFile.h"
#include "host/LoadFileChecked.h"
#include "uikit/UIKButton.h"
#include "uikit/UIKGraphicItem.h"
#include "uikit/UIKListCtrl.h"
#include "uikit/UIKMessages.h"
#include "uikit/UIKSimpleControls.h"
#include "uikit/UIKStatusBar.h"
#include "uikit/UIKWindow.h"
#include "win/dlgs.h"
#include "win/winmodal.h"

namespace setuptest {

// The flags are reached through the class, not through one view, so values left by an earlier case
// would carry over into this one without the reset.
void Setup::StartSetups(const l3dtest::Options& o) {
    StartLayout(o);
    SetupView::ResetLastShownLineFlags();
}

void Setup::TearDown() {
    // A recording layout a case installed lives in that case only.
    SetSetupLayout(nullptr);
    if (bar) {
        // The program's pointer goes first, so that nothing released or pumped below can print
        // into a bar that is gone.
        app.statusBar = nullptr;
        bar->Release();
        bar = nullptr;
    }
    ReleaseSetups();
    // As the application does when it clears the composition: the preview
    // bitmaps go before the window system does.
    DeleteAllPreviewBitmaps();
    // The text records name this case's objects; the next case's layout
    // editor may take the same address, so they go with the case.
    if (CUIKSetupLayout* layout = GetSetupLayout()) FreeTextAnnotations(layout->Annotations());
    // Messages posted by the releases above are handled here, before the base fixture takes its
    // part down.
    WinPumpMessages();
    Layout::TearDown();
    // The maker is registered on the class and would outlast the fixture. It is cleared only if
    // this case installed it.
    if (listControls_) CUIKGraphicItem::SetControlMaker(CUIK_GRAPHICITEM_LISTCTRL, nullptr);
    listControls_ = false;
}

void Setup::ReleaseSetups() {
    for (SetupEditor* e : setups) e->Release();
    setups.clear();
}

void Setup::GiveStatusBar() {
    // Stored in `bar` before Create is checked, so TearDown releases it even when the ASSERT ends
    // this method early.
    bar = new CUIKStatusBar;
    ASSERT_EQ(bar->Create(&top), 0);
    app.statusBar = bar;
    bar->Layout(0, 577, 1024, 600);
    bar->ShowBar();
}

std::string Setup::Status() {
    CUIKGraphicItem* pane = bar ? bar->GetGraphicItem(kStatusMessage) : nullptr;
    return pane ? static_cast<const char*>(pane->GetItemText()) : "<no pane>";
}

void Setup::UseFrameworkListControls() {
    CUIKGraphicItem::SetControlMaker(CUIK_GRAPHICITEM_LISTCTRL,
                                     [](const CUIKString&, const RECT& r, COLORREF color, CUIKWindow* parent,
                                        UINT id) -> CUIKWrapper* { return new CUIKListCtrl(r, color, parent, id); });
    listControls_ = true;
}

void Setup::SaveLevel(const std::string& file, QzLevel* what, bool previews) {
    QzObjectArray* array = CreateQzObjectArray();
    array->InsertRear(what);
    QzInterfaceObjectManager* kept = nullptr;
    if (previews) {
        kept = CreateQzInterfaceObjectManager();
        SavePreviewBitmaps(kept);
        // The key the application saves its previews under.
        kept->SetGuid(QzGUID{0x5D567DF5u, 0x46CE6366u});
        array->InsertRear(kept);
    }
    // SaveObjectFile is handed writable character buffers, so the path and the saver name are
    // copied into local strings.
    std::string name = file, saver = kFileLoaderReaderName;
    ASSERT_EQ(SaveObjectFile(name.data(), saver.data(), array, kSaveAllFlags), 0);
    // Deleting the array leaves the objects in it alive: the level stays the caller's, and the
    // preview manager has to be destroyed by its id.
    DeleteQzObjectArray(array);
    if (kept) QzDestroyObject(kept->GetID());
}

QzLevel* Setup::LoadLevel(const std::string& file, bool previews) {
    QzObjectArray* array = CreateQzObjectArray();
    // EXPECT, because an ASSERT cannot be used in a function that returns a value. After a failed
    // load the loop runs over whatever the array holds, and without a level the result is null.
    EXPECT_EQ(LoadFileChecked(file.c_str(), kFileLoaderReaderName, array, 2), 0);
    QzLevel* loaded = nullptr;
    for (int i = 0; i < array->GetCount(); ++i) {
        QzObject* o = array->PositionFind(i);
        // With several levels in the file, the last one wins.
        if (o && o->GetClassID() == QZCID_LEVEL) loaded = static_cast<QzLevel*>(o);
        if (previews && o && QzIsChildClassOf(o, QZCID_INTERFACEOBJECTMANAGER)) {
            LoadPreviewBitmaps(static_cast<QzInterfaceObjectManager*>(o));
            // The manager only carries the bitmaps in the file; once they are in the map it is
            // deleted, so it does not stay in the composition.
            QzDeleteObject(o);
        }
    }
    DeleteQzObjectArray(array);
    // Without a level in the file, both the engine's current level and `level` stay as they were.
    if (loaded) {
        QzSetCurrentLevel(loaded);
        loaded->LaunchScene(loaded->GetLevelScene(), 1, 1);
        level = loaded;
    }
    return loaded;
}

void Setup::SaveClearReload(const std::string& path) {
    QzObjectArray saved;
    saved.InsertRear(level);
    ASSERT_EQ(QzSave(path.c_str(), nullptr, &saved, 0), 0);
    // Everything goes here, so object pointers a test took earlier must not be used afterwards;
    // look the objects up again, for example with FindIn.
    ASSERT_EQ(QzClearAll(), 0);
    QzObjectArray loaded;
    ASSERT_EQ(QzLoad(path.c_str(), nullptr, &loaded, 0), 0);
    for (loaded.Reset(); !loaded.EndOfList(); loaded.Next())
        if (QzObject* o = loaded.GetData(); o && o->GetClassID() == QZCID_LEVEL) {
            level = static_cast<QzLevel*>(o);
            QzSetCurrentLevel(level);
        }
}

void Setup::ClearLevel(QzLevel* what) {
    // The editors go first, while the objects they edit still exist.
    ReleaseSetups();
    QzObjectArray* all = CreateQzObjectArray();
    what->GetLevelScene()->ComputeObjectList(all, QZCID_BEOBJECT, 1);
    for (all->Reset(); !all->EndOfList(); all->Next())
        if (QzObject* o = all->GetData()) QzDestroyObject(o->GetID());
    DeleteQzObjectArray(all);
    // The level comes last because its scene supplied the list of objects destroyed above.
    QzDestroyObject(what->GetID());
    WinPumpMessages();
}

void Setup::Frame(SetupEditor* editor, SetupView* view, int width, int height) {
    // Registered before anything can fail, so the editor is released at tear-down even if the
    // window is not created.
    setups.push_back(editor);
    auto* w = new CUIKWindow;
    // Clipping its children as the application's tab windows do, so that
    // the items the view draws leave its own controls showing.
    ASSERT_EQ(w->Create("Setup Frame", RECT{0, 0, width, height}, &top, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0),
              0);
    // The application never lays a setup over the layout editor's views;
    // here they share the test's window: the setup comes in front, and each
    // keeps to what the ones above it leave showing.
    ::SetWindowPos(w->GetWnd()->GetSafeHwnd(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    for (HWND child = ::GetWindow(top.GetSafeHwnd(), GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
        ::SetWindowLong(child, GWL_STYLE, ::GetWindowLong(child, GWL_STYLE) | WS_CLIPSIBLINGS);
    view->SetWindowsFrame(w);
    // The local reference is no longer needed; from here on the frame is reached through the view,
    // as Open does with GetWindow.
    w->Release();
    view->Show(1);
}

void Setup::Open(SetupEditor* editor, QzObject* object, QzObject* viewed, int page) {
    // As the application brings the opened setup's tab to the front, its
    // frames come in front of the other setups' and are shown afresh.
    for (int i = 0; i < editor->GetSetupViewCount(); ++i) {
        CUIKWindow* frame = editor->GetSetupView(i) ? editor->GetSetupView(i)->GetWindow() : nullptr;
        HWND h = frame && frame->GetWnd() ? frame->GetWnd()->GetSafeHwnd() : nullptr;
        // Skips empty view slots, views without a window, and frames that are not direct children
        // of the test's window.
        if (!h || ::GetParent(h) != top.GetSafeHwnd()) continue;
        ::SetWindowPos(h, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        ::RedrawWindow(h, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    }
    editor->SetEditedObject(object);
    if (viewed) editor->SetViewedObject(viewed);
    app.center->SendNotification(3, nullptr, object);
    // The default page of -1 leaves the setup on the page it chose itself.
    if (page >= 0) editor->ActivateSubSetup(page);
    WinPumpMessages();
}

std::string Setup::Text(CUIKWindow* window, UINT id) {
    return std::string(static_cast<const char*>(GetControlText(window, id)));
}

void Setup::Commit(CUIKWindow* window, UINT id, const char* text) {
    auto* edit = window ? dynamic_cast<CUIKEdit*>(window->GetControl(id)) : nullptr;
    ASSERT_NE(edit, nullptr) << id;
    edit->SetText(text);
    // SendMessage returns only after the edit has handled the Return; the pump below then takes
    // care of whatever that posted.
    edit->GetWinEdit()->SendMessage(WM_CHAR, '\r', 0);
    WinPumpMessages();
}

void Setup::Click(CUIKWindow* window, UINT id) {
    auto* button = window ? dynamic_cast<CUIKButton*>(window->GetControl(id)) : nullptr;
    ASSERT_NE(button, nullptr) << id;
    // The check must flip before the message goes out, since the handler finds the button in its
    // new state, as after a real click. The handler may set it back, so read the result with Check
    // afterwards.
    button->SetCheck(button->GetCheck() ? 0 : 1);
    // The high word of the parameter is 0, which is BN_CLICKED.
    window->GetWnd()->SendMessage(WM_COMMAND, id, 0);
    WinPumpMessages();
}

int Setup::Check(CUIKWindow* window, UINT id) {
    auto* button = window ? dynamic_cast<CUIKButton*>(window->GetControl(id)) : nullptr;
    return button ? button->GetCheck() : -1;
}

void Setup::Choose(CUIKWindow* window, UINT id, int index) {
    auto* combo = window ? dynamic_cast<CUIKComboBox*>(window->GetControl(id)) : nullptr;
    ASSERT_NE(combo, nullptr) << id;
    combo->SetCurSel(index);
    // Windows sends no CBN_SELCHANGE when a selection is set from code, so the parent is told by
    // hand.
    window->GetWnd()->SendMessage(WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), 0);
    WinPumpMessages();
}

std::uint32_t Setup::Pixel(CWnd* window, int x, int y) {
    // What shows at the point: a control lying there paints its own pixels,
    // which its parent's drawing leaves out.
    HWND shown = window->GetSafeHwnd();
    POINT p{x, y};
    // Goes down one level at a time, converting the point to each child's coordinates. The search
    // answers the window itself when no child lies there, and null when the point is outside; both
    // end the loop.
    for (HWND child = ::ChildWindowFromPointEx(shown, p, CWP_SKIPINVISIBLE); child && child != shown;
         child = ::ChildWindowFromPointEx(shown, p, CWP_SKIPINVISIBLE)) {
        ::MapWindowPoints(shown, child, &p, 1);
        shown = child;
    }
    HDC dc = ::GetDC(shown);
    const COLORREF c = ::GetPixel(dc, p.x, p.y);
    ::ReleaseDC(shown, dc);
    // A COLORREF keeps red in the low byte, so red and blue change places: 0x00332211 becomes
    // 0x112233. A point that GetPixel cannot read gives 0xFFFFFFFF, which comes out as 0xFFFFFF,
    // the same as white.
    return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

std::vector<std::uint32_t> Setup::Shown(CWnd* window) {
    RECT c{0, 0, 0, 0};
    window->GetClientRect(&c);
    std::vector<std::uint32_t> pixels;
    // Row by row from the top left: a client area of 700 by 360 gives 234 points in each of 120
    // rows, 28080 in all.
    for (int y = 0; y < c.bottom; y += 3)
        for (int x = 0; x < c.right; x += 3) pixels.push_back(Pixel(window, x, y));
    return pixels;
}

void ImageSetup::OpenPage(SetupEditor* editor, SetupView* view, QzObject* object) {
    Open(editor, object);
    page = view->GetPageWindow();
    ASSERT_NE(page, nullptr);
}

std::string ImageSetup::ItemText(UINT id) {
    CUIKGraphicItem* item = page ? page->GetGraphicItem(id) : nullptr;
    if (!item) return "<none>";
    CUIKString s;
    item->GetText(&s);
    return static_cast<const char*>(s);
}

std::string ImageSetup::SaveImageFile(QzTexture* image, const char* name) {
    std::string path = (dir / name).string();
    // SaveImage answers nonzero on success. The path is returned even when the save failed.
    EXPECT_NE(image->SaveImage(path.data(), 0), 0);
    return path;
}

void ImageSetup::AnswerFileDialog(FileDialogAnswer* answer) {
    // The script keeps the bare pointer, so `answer` must live until the dialog has been handled.
    WinSetModalScript([answer](const WinModalState& st) -> BOOL {
        if (st.kind != WinModalKind::CommonDialog || answer->answered) return FALSE;
        // Set before any button is pressed, so that a further dialog raised by the click is not
        // answered with the same text.
        answer->answered = true;
        // The window reported may lie inside the dialog, while the title and the controls are
        // looked up from its root window.
        HWND dlg = ::GetAncestor(st.window, GA_ROOT);
        char text[128] = {};
        ::GetWindowText(dlg, text, sizeof text);
        answer->title = text;
        ::GetDlgItemTextA(dlg, cmb1, text, sizeof text);
        answer->filter = text;
        HWND readOnly = ::GetDlgItem(dlg, chx1);
        answer->readOnlyBox = readOnly && ::IsWindowVisible(readOnly);
        if (answer->typed.empty()) {
            ::SendMessage(::GetDlgItem(dlg, IDCANCEL), BM_CLICK, 0, 0);
        } else {
            ::SetDlgItemTextA(dlg, edt1, answer->typed.c_str());
            ::SendMessage(::GetDlgItem(dlg, IDOK), BM_CLICK, 0, 0);
        }
        return TRUE;
    });
}

void ExpectLaidOut(CUIKWindow* window, const std::vector<LaidOutItem>& items) {
    for (const LaidOutItem& i : items) {
        SCOPED_TRACE(std::string(i.name) + " " + std::to_string(i.id));
        CUIKGraphicItem* item = *i.name ? window->GetGraphicItem(i.name, i.id) : window->GetGraphicItem(i.id);
        // A missing item ends the whole check, so the items after it are not compared.
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->GetKind(), i.kind);
        EXPECT_EQ(CRect(item->GetRect()), CRect(i.place));
        if (i.pictures.empty()) continue;
        auto* button = dynamic_cast<CUIKButton*>(item->GetControl());
        ASSERT_NE(button, nullptr);
        CUIKWinButton* w = button->GetWinButton();
        ASSERT_NE(w, nullptr);
        CRect r;
        w->GetWindowRect(&r);
        // The button's window rectangle is in screen coordinates, while the expected place is in
        // the setup window's client coordinates.
        window->GetWnd()->ScreenToClient(&r);
        EXPECT_EQ(r, CRect(i.place));
        std::vector<UINT> pictures;
        for (int state = 0; state < 5; ++state) pictures.push_back(w->GetBitmapID(state));
        // Whole vectors are compared, so a button's entry must list all five pictures; a shorter
        // list fails.
        EXPECT_EQ(pictures, i.pictures);
    }
}

}  // namespace setuptest

void Setup::ExpectThePlayerModeBoxRules(QzObject* object, QzObjectArray* shown, UINT box,
                                        const std::function<CUIKWindow*()>& page) {
    ASSERT_NE(shown, nullptr);
    struct Case {
        bool listed, selected;
        int authoring;
        bool listedAfter;
        int checkAfter;
    };
    // Row one: not listed but selected, in mode 0, the click leaves the object unlisted and the
    // box at 0. Row two: listed and unselected in mode 0, the click takes it out and the box ends
    // at 1. Row three expects the same of a selected object in mode 1.
    const Case cases[] = {{false, true, 0, false, 0}, {true, false, 0, false, 1}, {true, true, 1, false, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.listed << c.selected << c.authoring);
        Layout::editor->SetAuthoringMode(1);
        // Removed first in every case, so the object is in the list at most once whatever the
        // previous case left.
        shown->Remove(object);
        if (c.listed) shown->InsertRear(object);
        Layout::editor->ClearSelection(1);
        if (c.selected) Layout::editor->AddToSelection(object, 1);
        Layout::editor->SetAuthoringMode(c.authoring);
        // Asked for only after the mode is set, because a window taken earlier may no longer be
        // the setup's page.
        CUIKWindow* window = page();
        Click(window, box);
        EXPECT_EQ(shown->PtrFind(object) != nullptr, c.listedAfter);
        EXPECT_EQ(Check(window, box), c.checkAfter);
    }
    // Leaves the editor in mode 1, whichever mode the last case used.
    Layout::editor->SetAuthoringMode(1);
}
