// The watch editor: parameters pasted from the clipboard, their value,
// owner object and owner script cells, refusals, deletion and the watch
// chunks in compositions.
#include "ManagersFixture.h"
#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzBehavior.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzInterfaceObjectManager.h"
#include "Qz2/QzLevel.h"
#include "Qz2/QzParameter.h"
#include "Qz2/QzParameterManager.h"
#include "host/Notifications.h"
#include "uikit/UIKEntity.h"
#include "managers/watch/WatchEditor.h"
#include "uikit/UIKGraphicItem.h"
#include "uikit/UIKPopupMenu.h"
#include "win/winmodal.h"
#include "zelktest/WindowPictures.h"

namespace {

using mgrtest::ManagersApp;
class Watch : public ManagersApp {
protected:
    void TearDown() override {
        CUIKGraphicItem::SetControlMaker(CUIK_GRAPHICITEM_POPUPMENU, nullptr);
        ManagersApp::TearDown();
    }
    // A new watch editor's view, whose list opens real pop-up menus for the
    // rest of the test; null where the editor was not made.
    WatchView* ViewWithMenus() {
        CUIKGraphicItem::SetControlMaker(CUIK_GRAPHICITEM_POPUPMENU,
                                         [](const CUIKString&, const RECT&, COLORREF, CUIKWindow* parent,
                                            UINT) -> CUIKWrapper* { return new CUIKPopupMenu(parent); });
        auto* editor = Make<WatchEditor>(kWatchEditorName);
        EXPECT_NE(editor, nullptr);
        return editor ? editor->GetLastCreatedView() : nullptr;
    }
};

// The cell's text after the list would paint it.
std::string CellText(CUIKEntityListCtrl* list, CUIKListRow* row, int cell) {
    CUIKListCell* c = list->GetCell(row, cell);
    if (!c) return "<none>";
    WatchView::WatchCellText(row, cell, c);
    return c->text ? c->text : "";
}

TEST_F(Watch, PastedParametersShowTheirValueOwnerAndScript) {
    auto* editor = Make<WatchEditor>(kWatchEditorName);
    ASSERT_NE(editor, nullptr);
    WatchView* view = editor->GetLastCreatedView();
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->GetList(), nullptr);

    Qz3dEntity* owner = CreateQz3dEntity("Ball");
    QzBehavior* script = CreateQzBehavior("Bounce");
    script->SetType(QZBEHAVIOR_TYPE_SCRIPT);
    script->SetCompatibleClassID(QZCID_BEOBJECT);
    script->UseGraph();
    owner->AddScript(script);
    QzBehavior* block = CreateQzBehavior("Counter");
    script->AddSubBehavior(block);
    QzParameterOut* count = block->CreateOutputParameter("Count", QzGUID{0x5A5716FDu, 0x44E276D7u});
    int seven = 7;
    count->SetValue(&seven);
    QzParameterOut* loose = CreateQzParameterOut("Loose", "Float");
    QzObject* notParameter = CreateQz3dEntity("Not a parameter");

    theClipBoard.Clear(0);
    theClipBoard.AddObject(count->GetID(), count->GetID(), 0);
    theClipBoard.AddObject(loose->GetID(), loose->GetID(), 0);
    theClipBoard.AddObject(notParameter->GetID(), notParameter->GetID(), 0);
    view->PasteParameters();
    CUIKEntityListCtrl* list = view->GetList();
    ASSERT_EQ(list->GetRowCount(), 2) << "only parameters are taken";
    EXPECT_TRUE(NewLines().empty()) << "nothing is said of the rest";

    CUIKListRow* first = list->GetRow(0);
    CUIKListRow* second = list->GetRow(1);
    EXPECT_EQ(first->object, count->GetID());
    EXPECT_EQ(CellText(list, first, 0), "7");
    EXPECT_EQ(CellText(list, first, 1), "Ball");
    EXPECT_EQ(CellText(list, first, 2), "Bounce");
    EXPECT_EQ(CellText(list, second, 1), "<none>") << "a parameter without owner has its value cell only";
    WinPumpMessages();
    EXPECT_WINDOW_PICTURE(view->GetWindow()->GetWnd()->GetSafeHwnd(),
                          "authoring/managers/tests/pictures/watch-two-parameters.png");

    // The same again: refused one by one, no new row.
    view->PasteParameters();
    EXPECT_EQ(list->GetRowCount(), 2);
    const std::vector<std::string> lines = NewLines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Parameter already present"), 2);

    // A deleted parameter leaves at the next refresh; deleting rows keeps
    // the parameters.
    QzDestroyObject(loose);
    SendUINotification(UINotify::ObjectsDeleted, nullptr, nullptr);
    EXPECT_EQ(list->GetRowCount(), 1);
    list->SelectRow(list->GetRow(0), 1, FALSE);
    view->DeleteSelected();
    EXPECT_EQ(list->GetRowCount(), 0);
    EXPECT_EQ(QzGetObject(count->GetID()), count);
}

// A right click opens the context menu where the pointer is, and offers
// Paste only while the clipboard holds something.
TEST_F(Watch, TheContextMenuOpensAtThePointerAndPastesOnlyWhatIsHeld) {
    WatchView* view = ViewWithMenus();
    ASSERT_TRUE(view && view->GetList());
    CUIKEntityListCtrl* list = view->GetList();
    QzParameterOut* speed = CreateQzParameterOut("Speed", "Float");
    theClipBoard.Clear(0);
    theClipBoard.AddObject(speed->GetID(), speed->GetID(), 0);
    RECT client{};
    ::GetClientRect(list->GetSafeHwnd(), &client);
    POINT at{client.right / 2, client.bottom / 2};
    ::ClientToScreen(list->GetSafeHwnd(), &at);
    ASSERT_NE(at.x, at.y) << "a point whose two coordinates differ";
    ::SetCursorPos(at.x, at.y);
    RECT shown{-1, -1, -1, -1};
    WinSetModalScript([&](const WinModalState& s) -> BOOL {
        if (s.kind == WinModalKind::Menu && s.idleCount == 0) ::GetWindowRect(s.window, &shown);
        return s.kind == WinModalKind::Menu ? FALSE : TRUE;
    });
    NMHDR click{list->GetSafeHwnd(), static_cast<UINT_PTR>(list->GetDlgCtrlID()), static_cast<UINT>(-5)};
    view->HandleMessage(view->GetWindow(), WM_NOTIFY, click.idFrom, reinterpret_cast<LPARAM>(&click));
    WinSetModalScript({});
    EXPECT_EQ(shown.left, at.x);
    EXPECT_EQ(shown.top, at.y);
    // With nothing held there is nothing to offer over an empty list: no
    // menu opens.
    theClipBoard.Clear(0);
    shown = RECT{-1, -1, -1, -1};
    WinSetModalScript([&](const WinModalState& s) -> BOOL {
        if (s.kind == WinModalKind::Menu && s.idleCount == 0) ::GetWindowRect(s.window, &shown);
        return s.kind == WinModalKind::Menu ? FALSE : TRUE;
    });
    view->HandleMessage(view->GetWindow(), WM_NOTIFY, click.idFrom, reinterpret_cast<LPARAM>(&click));
    WinSetModalScript({});
    EXPECT_EQ(shown.left, -1) << "no menu";
}

// The list sits under the title strip; the close button closes the view.
// Closing an editor's last view frees the editor: the test holds a reference
// of its own to count the views after, and the application must have let go
// of the editor by then.
TEST_F(Watch, TheListSitsUnderItsStripAndTheCloseButtonClosesTheView) {
    auto* editor = Make<WatchEditor>(kWatchEditorName);
    ASSERT_NE(editor, nullptr);
    WatchView* view = editor->GetLastCreatedView();
    ASSERT_TRUE(view && view->GetList());
    RECT list{};
    view->GetList()->GetWindowRect(&list);
    view->GetWindow()->GetWnd()->ScreenToClient(&list);
    EXPECT_EQ(list.top, 21);
    EXPECT_EQ(list.left, 9);
    const int views = editor->GetViewCount();
    ASSERT_EQ(views, 1) << "the editor's only view is the one closed";
    ASSERT_TRUE(theCUIKApp.GetEditorList()->Contains(editor));
    editor->AddRef();
    view->HandleMessage(view->GetWindow(), WM_COMMAND, WatchView::kCloseButton, 0);
    WinPumpMessages();
    EXPECT_EQ(editor->GetViewCount(), views - 1);
    EXPECT_FALSE(theCUIKApp.GetEditorList()->Contains(editor)) << "the application forgot the editor";
    EXPECT_EQ(editor->Release(), 0) << "nothing else holds the editor";
    WinPumpMessages();
}

// A value that changes is shown anew at the view's next repaint, though
// the list itself did not change.
TEST_F(Watch, AChangedValueIsDrawnAtTheNextRepaint) {
    auto* editor = Make<WatchEditor>(kWatchEditorName);
    ASSERT_NE(editor, nullptr);
    WatchView* view = editor->GetLastCreatedView();
    ASSERT_TRUE(view && view->GetList());
    CUIKEntityListCtrl* list = view->GetList();
    QzParameterOut* count = CreateQzParameterOut("Count", "Integer");
    int value = 1;
    count->SetValue(&value);
    ASSERT_EQ(view->AddParameter(count->GetID(), 1), 1);
    list->UpdateWindow();
    WinPumpMessages();
    HWND h = list->GetSafeHwnd();
    HWND root = ::GetAncestor(h, GA_ROOT);
    auto pixels = [&] {
        std::vector<std::uint32_t> px;
        int width = 0, height = 0;
        EXPECT_TRUE(WinReadWindowPixels(root, &px, &width, &height));
        return px;
    };
    const std::vector<std::uint32_t> before = pixels();
    value = 88888888;
    count->SetValue(&value);
    view->Redraw();
    EXPECT_NE(pixels(), before) << "the new value is drawn";
}

// The clipboard holds copies that other editors made; the watch takes the
// parameter each copy was made from, which is the one the composition runs.
TEST_F(Watch, PastingWatchesTheParameterACopyWasMadeFrom) {
    auto* editor = Make<WatchEditor>(kWatchEditorName);
    ASSERT_NE(editor, nullptr);
    WatchView* view = editor->GetLastCreatedView();
    ASSERT_TRUE(view && view->GetList());
    QzParameterOut* running = CreateQzParameterOut("Speed", "Float");
    QzParameterOut* copy = CreateQzParameterOut("Speed copy", "Float");
    theClipBoard.Clear(0);
    theClipBoard.AddObject(copy->GetID(), running->GetID(), 0);
    view->PasteParameters();
    CUIKEntityListCtrl* list = view->GetList();
    ASSERT_EQ(list->GetRowCount(), 1);
    EXPECT_EQ(list->GetRow(0)->object, running->GetID());
    theClipBoard.Clear(0);
}

// A local parameter is watched as an output one; the delete key waits while
// the composition plays, and clearing the composition empties the list.
TEST_F(Watch, LocalParametersStayUntilDeletedWhenStoppedOrTheCompositionClears) {
    auto* editor = Make<WatchEditor>(kWatchEditorName);
    ASSERT_NE(editor, nullptr);
    WatchView* view = editor->GetLastCreatedView();
    ASSERT_NE(view, nullptr);
    CUIKEntityListCtrl* list = view->GetList();
    ASSERT_NE(list, nullptr);
    QzParameterLocal* local = CreateQzParameterLocal("Local", QzGUID{0x5A5716FDu, 0x44E276D7u});
    ASSERT_NE(local, nullptr);
    theClipBoard.Clear(0);
    theClipBoard.AddObject(local->GetID(), local->GetID(), 0);
    view->PasteParameters();
    ASSERT_EQ(list->GetRowCount(), 1);
    EXPECT_EQ(list->GetRow(0)->object, local->GetID());

    list->SelectRow(list->GetRow(0), 1, FALSE);
    ASSERT_EQ(QzPlay(), QZ_OK);
    view->OnKey(VK_DELETE);
    EXPECT_EQ(list->GetRowCount(), 1) << "kept while playing";
    QzPause();
    view->OnKey(VK_DELETE);
    EXPECT_EQ(list->GetRowCount(), 0);

    view->PasteParameters();
    ASSERT_EQ(list->GetRowCount(), 1);
    SendUINotification(UINotify::ClearEnd, nullptr, nullptr);
    EXPECT_EQ(list->GetRowCount(), 0);
    theClipBoard.Clear(0);
}

TEST_F(Watch, AValueWithoutStringConversionShowsNA) {
    auto* editor = Make<WatchEditor>(kWatchEditorName);
    ASSERT_NE(editor, nullptr);
    WatchView* view = editor->GetLastCreatedView();
    QzParameterManager* pm = QzGetParameterManager();
    int silent = -1;
    for (int t = 0; t < pm->GetParameterTypesCount() && silent < 0; ++t)
        if (QZ_PARAMETER_TYPE* d = pm->GetParameterTypeDescription(t); d && d->Valid && !d->StringFunction) silent = t;
    ASSERT_GE(silent, 0) << "some type has no string conversion";
    QzParameterOut* p = CreateQzParameterOut("Silent", silent);
    ASSERT_EQ(view->AddParameter(p->GetID(), 1), 1);
    CUIKListRow* row = view->GetList()->GetRow(0);
    EXPECT_EQ(CellText(view->GetList(), row, 0), "N/A");
    // Double-clicking the value opens the parameter's editor, the name does not.
    EXPECT_EQ(view->EditRowParameter(row, 0), 0);
    EXPECT_EQ(view->EditRowParameter(row, 1), IDOK);
    EXPECT_EQ(dialogs.calls, (std::vector<std::string>{"edit " + std::to_string(p->GetID())}));
}

TEST_F(Watch, TwoViewsTheFirstEmptySaveOneChunkThatComesBackIntoTheFirst) {
    auto* editor = Make<WatchEditor>(kWatchEditorName);
    ASSERT_NE(editor, nullptr);
    WatchView* empty = editor->GetLastCreatedView();
    auto* second = static_cast<WatchView*>(editor->CreateView(kWatchViewName));
    theCUIKApp.GetMainWindow()->GetSchematicWindow()->AddView(editor, second);
    WinPumpMessages();
    ASSERT_NE(second->GetList(), nullptr);
    QzParameterOut* a = CreateQzParameterOut("A", "Float");
    QzParameterOut* b = CreateQzParameterOut("B", "Float");
    second->AddParameter(a->GetID(), 0);
    second->AddParameter(b->GetID(), 0);

    QzInterfaceObjectManager saved;
    EXPECT_EQ(editor->SaveInterfaceData(&saved), 1);
    ASSERT_EQ(saved.GetChunkCount(), 1);
    EXPECT_EQ(saved.GetChunk(0)->GetChunkClassID(), 1u);
    EXPECT_EQ(editor->SaveInterfaceData(nullptr), 1) << "nothing to save into";
    QzInterfaceObjectManager none;
    second->GetList()->DeleteAllRows(FALSE);
    EXPECT_EQ(editor->SaveInterfaceData(&none), 1) << "kept even when empty";
    EXPECT_EQ(none.GetChunkCount(), 0);

    EXPECT_EQ(editor->LoadInterfaceData(&saved), 1);
    ASSERT_EQ(empty->GetList()->GetRowCount(), 2);
    EXPECT_EQ(empty->GetList()->GetRow(0)->object, a->GetID());
    EXPECT_EQ(empty->GetList()->GetRow(1)->object, b->GetID());
    EXPECT_EQ(second->GetList()->GetRowCount(), 0);
    // Now the first view holds the rows: its chunk is saved.
    QzInterfaceObjectManager first;
    EXPECT_EQ(editor->SaveInterfaceData(&first), 1);
    EXPECT_EQ(first.GetChunkCount(), 1);
}

}  // namespace

// Over a parameter's row the menu offers Paste and Delete; each entry, once
// chosen, does what it says: Delete takes the row out and keeps the
// parameter, Paste brings in what the clipboard holds.
TEST_F(Watch, EachContextMenuEntryRunsItsOwnCommand) {
    WatchView* view = ViewWithMenus();
    ASSERT_TRUE(view && view->GetList());
    CUIKEntityListCtrl* list = view->GetList();
    QzParameterOut* speed = CreateQzParameterOut("Speed", "Float");
    QzParameterOut* size = CreateQzParameterOut("Size", "Float");
    view->AddParameter(speed->GetID(), 1);
    ASSERT_EQ(list->GetRowCount(), 1);
    theClipBoard.Clear(0);
    theClipBoard.AddObject(size->GetID(), size->GetID(), 0);
    auto* menu = dynamic_cast<CUIKPopupMenu*>(view->GetWindow()->GetControl(WatchView::kPopup));
    ASSERT_NE(menu, nullptr);
    auto entries = [&]() {
        std::vector<std::pair<std::string, UINT>> out;
        CMenu* m = menu->GetMenu();
        for (int i = 0; m && i < static_cast<int>(m->GetMenuItemCount()); ++i) {
            CString text;
            m->GetMenuString(static_cast<UINT>(i), text, MF_BYPOSITION);
            if (text.GetLength() > 0) out.emplace_back(static_cast<const char*>(text), m->GetMenuItemID(i));
        }
        return out;
    };
    // The first point over the row whose menu offers Delete.
    RECT client{};
    ::GetClientRect(list->GetSafeHwnd(), &client);
    std::vector<std::pair<std::string, UINT>> shown;
    for (int y = 1; y < 40 && shown.size() < 2; y += 2)
        for (int x = 1; x < client.right && shown.size() < 2; x += 4) {
            POINT at{x, y};
            ::ClientToScreen(list->GetSafeHwnd(), &at);
            view->BuildContextMenu(at.x, at.y);
            shown = entries();
        }
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].first, "Paste");
    EXPECT_EQ(shown[1].first, "Delete");
    list->SelectRow(list->GetRow(0), 1, FALSE);
    view->HandleMessage(view->GetWindow(), WM_COMMAND, shown[1].second, 0);
    EXPECT_EQ(list->GetRowCount(), 0) << "Delete takes the row out";
    EXPECT_EQ(QzGetObject(speed->GetID()), speed);
    view->HandleMessage(view->GetWindow(), WM_COMMAND, shown[0].second, 0);
    ASSERT_EQ(list->GetRowCount(), 1) << "Paste brings in the held parameter";
    EXPECT_EQ(list->GetRow(0)->object, size->GetID());
    theClipBoard.Clear(0);
}
