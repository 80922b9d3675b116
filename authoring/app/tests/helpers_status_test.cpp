// The status, message-box, resource and UI-object helpers over the
// framework's test application with a real status bar and error log.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "host/DialogFrame.h"
#include "host/DroppedFiles.h"
#include "host/GlobalHelpers.h"
#include "host/Layout3DShortcuts.h"
#include "dialogs_fixture.h"
#include "host/Notifications.h"
#include "uikit/UIKButton.h"
#include "uikit/UIKEntityListCtrl.h"
#include "uikit/UIKGraphicItem.h"
#include "uikit/UIKNotification.h"
#include "uikit/UIKObject.h"
#include "win/winmodal.h"
#include "uikit/UIKResult.h"

using apptest::DialogTest;

namespace {

// The pane's item is not checked, so the id has to be one the bar really has.
std::string Pane(CUIKStatusBar* bar, UINT id) {
    return static_cast<const char*>(bar->GetGraphicItem(id)->GetItemText());
}

// Needs at least one row, so it is called after something has been printed.
std::string LastLogRow(ErrorLogDialog* log) {
    CUIKEntityListCtrl* list = log->GetList();
    return static_cast<const char*>(list->GetRow(list->GetRowCount() - 1)->text);
}

// The error button blinks by a timer, and a nonzero timer means that it is blinking now.
bool Flashing(CUIKStatusBar* bar) { return bar->GetButton(kStatusErrorButton)->GetWinButton()->GetFlashTimer() != 0; }

}  // namespace

// A null text puts the pane back to its idle wording, so callers need not know it: the action pane
// then says "No Action".
TEST_F(DialogTest, StatusSettersReachTheirPanes) {
    struct Case {
        void (*set)(const char*);
        UINT pane;
        const char* text;
        const char* shown;
    };
    const Case cases[] = {
        {SetStatusActionText, kStatusAction, "Moving", "Moving"},
        {SetStatusActionText, kStatusAction, nullptr, "No Action"},
        {SetStatusSelectionText, kStatusSelection, nullptr, "Nothing Selected"},
        {SetStatusXText, kStatusX, "1.50", "1.50"},
        {SetStatusYText, kStatusY, "-2.00", "-2.00"},
        {SetStatusZText, kStatusZ, "3", "3"},
        {SetStatusFpsText, kStatusFps, "59.9", "59.9"},
    };
    for (const Case& c : cases) {
        c.set(c.text);
        // The text is read from the bar itself, so this covers the whole way from the helper to
        // the pane.
        EXPECT_EQ(Pane(bar, c.pane), c.shown) << c.pane;
    }
    struct Check {
        void (*set)(BOOL);
        UINT button;
    };
    for (const Check& c : {Check{SetPlayButtonCheck, kStatusPlayPause}, Check{SetStepButtonCheck, kStatusStep},
                           Check{SetRewindButtonCheck, kStatusRewind}}) {
        // Both directions are tried, since a setter that only ever checked its button would pass
        // the first half.
        c.set(TRUE);
        EXPECT_EQ(bar->GetButton(c.button)->GetCheck(), 1) << c.button;
        c.set(FALSE);
        EXPECT_EQ(bar->GetButton(c.button)->GetCheck(), 0) << c.button;
    }
    ShowErrorLog();
    EXPECT_TRUE(app.log->IsWindowVisible());
    StatusBarNoOp(7);
    // The error mark alone: the button blinks, nothing is printed.
    const int rows = app.log->GetList()->GetRowCount();
    // The button must be still beforehand, or the blinking seen next could come from something
    // else.
    EXPECT_FALSE(Flashing(bar));
    SignalStatusError();
    EXPECT_TRUE(Flashing(bar));
    EXPECT_EQ(app.log->GetList()->GetRowCount(), rows);
}

// Level 1 is an error and level 0 is information. An error always sets the flag, but the quiet
// flag holds back both the beep and the blinking.
TEST_F(DialogTest, PrintedLevelsBeepFlagAndBlinkOnlyAsTheyShould) {
    struct Case {
        const char* text;
        int level, quiet;
        int beeps, flag;
        bool blink;
    };
    // The blinking case last: a blink that runs cannot be seen starting again.
    const Case cases[] = {
        {"information", 0, 0, 0, 0, false},
        {"an error while loading", 1, 1, 0, 1, false},
        {"information while loading", 0, 1, 0, 0, false},
        {"an error", 1, 0, 1, 1, true},
    };
    for (const Case& c : cases) {
        theStatusErrorFlag = 0;
        theStatusQuietFlag = c.quiet;
        // The beep count only grows, so each case compares it with the value just before printing.
        const int beeps = WinMessageBeepCount();
        const bool blinking = Flashing(bar);
        PrintStatus(c.text, c.level);
        EXPECT_EQ(WinMessageBeepCount() - beeps, c.beeps) << c.text;
        EXPECT_EQ(theStatusErrorFlag, c.flag) << c.text;
        // Counts a blink only when it began during this call.
        EXPECT_EQ(Flashing(bar) && !blinking, c.blink) << c.text;
        EXPECT_EQ(Pane(bar, kStatusMessage), c.text);
        // Quiet or not, the text reaches both the status pane and the last row of the log.
        EXPECT_EQ(LastLogRow(app.log), c.text);
    }
    // The quiet flag is a global; left set, it would silence errors in later tests.
    theStatusQuietFlag = 0;
}

// The name starts after the last slash or backslash, so both path styles work. A name with neither
// is shown whole.
TEST_F(DialogTest, AnUnusableDroppedFileIsNamedWithoutItsFolder) {
    const struct {
        const char* path;
        const char* shown;
    } cases[] = {
        {"/home/a/notes.txt", "Cannot use dropped file: notes.txt"},
        {"c:\\docs\\list.doc", "Cannot use dropped file: list.doc"},
        {"plain", "Cannot use dropped file: plain"},
    };
    for (const auto& c : cases) {
        // Cleared each time, so that a flag of 1 below comes from this report and not from the one
        // before.
        theStatusErrorFlag = 0;
        ReportDroppedFileUnused(c.path);
        EXPECT_EQ(Pane(bar, kStatusMessage), c.shown) << c.path;
        EXPECT_EQ(LastLogRow(app.log), c.shown) << c.path;
        EXPECT_EQ(theStatusErrorFlag, 1) << "printed as an error: " << c.path;
    }
    theStatusErrorFlag = 0;
}

// Helpers may be called before the interface exists. Without a status bar the setters must return
// quietly and the getters must give null or 0.
TEST(StatusHelpers, WithoutAStatusBarNothingHappens) {
    uiktest::FakeApp app;
    hosttest::InstalledHost host(&app, app.actions);
    SetStatusActionText("x");
    SetStatusFpsText("x");
    SetStepButtonCheck(TRUE);
    SignalStatusError();
    ShowErrorLog();
    PrintStatus("nowhere", 1);
    EXPECT_EQ(GetMainFrameDC(), nullptr);
    EXPECT_EQ(Get3DSelection(), nullptr);
    EXPECT_EQ(Get3DSelectionCount(), 0);
    EXPECT_EQ(Is3DSelectionLocked(), 0);
    Clear3DSelection(1, 1);
    Invalidate3DViews();
    EXPECT_EQ(GetActiveView(), nullptr);
    EXPECT_EQ(GetActiveEditor(), nullptr);
    // An empty list shows that none of these calls was passed on to the application.
    EXPECT_EQ(app.calls, std::vector<std::string>{});
}

// ---------------------------------------------------------------- message boxes

TEST_F(DialogTest, MessageBoxesSayWarningUnlessToldAndRefuseANullText) {
    std::vector<std::string> captions;
    std::vector<HWND> owners;
    // The hook runs while a box is open, notes its caption and owner, and answers it. Without it
    // the first box would wait for a user.
    WinSetModalScript([&](const WinModalState& s) {
        if (s.kind != WinModalKind::MessageBox) return FALSE;
        char text[128] = {};
        ::GetWindowText(s.window, text, sizeof text);
        captions.push_back(text);
        owners.push_back(::GetWindow(s.window, GW_OWNER));
        ::PostMessage(s.window, WM_COMMAND, IDOK, 0);
        // The OK command was posted, not sent, so the box handles it only after this callback has
        // returned.
        return TRUE;
    });
    // A null text opens no box at all, and the result differs from any button. The empty caption
    // list confirms it.
    EXPECT_EQ(UIMessageBox(nullptr, "Caption", MB_OK), UIKResult::NothingDone);
    EXPECT_EQ(WarningMessageBox(nullptr, MB_OK), UIKResult::NothingDone);
    EXPECT_EQ(UIMessageBoxOver(nullptr, nullptr, nullptr, MB_OK), UIKResult::NothingDone);
    EXPECT_TRUE(captions.empty());
    EXPECT_EQ(UIMessageBox("text", nullptr, MB_OK), IDOK);
    EXPECT_EQ(UIMessageBox("text", "Own", MB_OK), IDOK);
    EXPECT_EQ(WarningMessageBox("text", MB_OK), IDOK);
    EXPECT_EQ(UIMessageBoxOver(bar, "text", nullptr, MB_OK), IDOK);
    WinSetModalScript(nullptr);
    // A null caption becomes "Warning", while one that is given is kept. WarningMessageBox takes
    // no caption, so it always shows the default.
    EXPECT_EQ(captions, (std::vector<std::string>{"Warning", "Own", "Warning", "Warning"}));
    // Without a window of its own to belong to, the box is owned by the main frame, so it stays
    // above it.
    EXPECT_EQ(owners[0], top.GetSafeHwnd());
    EXPECT_EQ(owners[3], top.GetSafeHwnd());  // the bar's top-level window
}

// ---------------------------------------------------------------- resources

TEST_F(DialogTest, ColoursOutOfRangeAreWhite) {
    struct Case {
        int index;
        COLORREF color;
    };
    // Valid indexes run from 0 to 7, and -1 and 8 lie just outside them. Index 0 is white in its
    // own right, so a white answer alone does not prove a bad index.
    for (const Case& c :
         {Case{-1, 0xFFFFFF}, Case{0, 0xFFFFFF}, Case{2, 0xB0B0B0}, Case{7, 0x000000}, Case{8, 0xFFFFFF}})
        EXPECT_EQ(GetUIColor(c.index), c.color) << c.index;
    CDC* dc = top.GetDC();
    // Two colours the palette does not use go in first, so that the new values below must come
    // from the call.
    dc->SetBkColor(0x123456);
    dc->SetTextColor(0x654321);
    HBRUSH brush = ApplyDialogControlColors(dc);
    // The brush is the shared one kept by GetUIBrush, so the caller must not delete it.
    EXPECT_EQ(brush, static_cast<HBRUSH>(GetUIBrush(0xB0B0B0)->GetSafeHandle()));
    EXPECT_EQ(dc->GetBkColor(), 0xB0B0B0u);
    EXPECT_EQ(dc->GetTextColor(), 0x000000u);
    top.ReleaseDC(dc);
    EXPECT_EQ(ApplyDialogControlColors(nullptr), nullptr);
}

// First the sizes and the refusals are checked, then the pixels, by drawing each result beside a
// version made by hand and comparing the two.
TEST_F(DialogTest, ImagesBecomeBitmapsAndDragImages) {
    CImageList* small = GetSmallImageList();
    ASSERT_NE(small, nullptr);
    // The caller owns what comes back, here and from the other two makers, which is why the test
    // deletes each of them.
    CBitmap* b = ExtractBitmapFromImageList(small, 0, 0x00FF00);
    ASSERT_NE(b, nullptr);
    BITMAP bm{};
    b->GetBitmap(&bm);
    EXPECT_EQ(bm.bmWidth, 11);
    EXPECT_EQ(bm.bmHeight, 11);
    CBitmap* blank = CreateBlankBitmapLike(b);
    ASSERT_NE(blank, nullptr);
    BITMAP bb{};
    blank->GetBitmap(&bb);
    EXPECT_EQ(bb.bmWidth, bm.bmWidth);
    EXPECT_EQ(bb.bmHeight, bm.bmHeight);
    // Planes and colour depth are compared too, since a bitmap of the same size but another depth
    // would not be a true match.
    EXPECT_EQ(bb.bmPlanes, bm.bmPlanes);
    EXPECT_EQ(bb.bmBitsPixel, bm.bmBitsPixel);
    delete blank;
    delete b;
    EXPECT_EQ(CreateBlankBitmapLike(nullptr), nullptr);
    EXPECT_EQ(ExtractBitmapFromImageList(nullptr, 0, 0), nullptr);
    // An index far beyond the list gives null, like a null list.
    EXPECT_EQ(ExtractBitmapFromImageList(small, 100000, 0), nullptr);

    CImageList* drag = CreateDragImageFromIcon(10);
    ASSERT_NE(drag, nullptr);
    EXPECT_EQ(drag->GetImageCount(), 1);
    IMAGEINFO info{};
    drag->GetImageInfo(0, &info);
    EXPECT_EQ(info.rcImage.right - info.rcImage.left, 200);
    EXPECT_EQ(info.rcImage.bottom - info.rcImage.top, 15);

    // The pictures: the extracted image is the list's image drawn at the
    // corner on the background; the drag image starts with the icon at
    // 11 by 11 in its corner, white below it.
    HDC screen = ::GetDC(nullptr);
    // Draws on a fresh bitmap filled with one colour and returns its pixels row by row, so (x, y)
    // is at y * w + x. Both sides of each comparison go through it and so share format and depth.
    auto picture = [&](int w, int h, COLORREF fill, const std::function<void(CDC*)>& draw) {
        HDC dc = ::CreateCompatibleDC(screen);
        HBITMAP bitmap = ::CreateCompatibleBitmap(screen, w, h);
        HGDIOBJ old = ::SelectObject(dc, bitmap);
        // FromHandle gives a temporary wrapper that the framework owns, so it is not deleted here.
        CDC* cdc = CDC::FromHandle(dc);
        cdc->FillSolidRect(0, 0, w, h, fill);
        draw(cdc);
        std::vector<COLORREF> px;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) px.push_back(::GetPixel(dc, x, y));
        ::SelectObject(dc, old);
        ::DeleteObject(bitmap);
        ::DeleteDC(dc);
        return px;
    };
    CBitmap* extracted = ExtractBitmapFromImageList(small, 0, 0x00FF00);
    ASSERT_NE(extracted, nullptr);
    // The base is white and not the green used for the extraction, so a pixel the bitmap failed to
    // cover would show up as a difference.
    const std::vector<COLORREF> got = picture(11, 11, 0xFFFFFF, [&](CDC* dc) {
        CDC source;
        source.CreateCompatibleDC(dc);
        // The old bitmap is selected back before the source DC goes, and the extracted one is
        // deleted only after that, because GDI does not delete a bitmap that is still selected.
        CBitmap* old = source.SelectObject(extracted);
        dc->BitBlt(0, 0, 11, 11, &source, 0, 0, SRCCOPY);
        source.SelectObject(old);
    });
    delete extracted;
    EXPECT_EQ(got, picture(11, 11, 0x00FF00, [&](CDC* dc) { small->Draw(dc, 0, CPoint(0, 0), ILD_NORMAL); }));
    HICON icon = ::LoadIcon(AfxGetInstanceHandle(), MAKEINTRESOURCE(10));
    ASSERT_NE(icon, nullptr);
    CImageList iconList;
    ASSERT_TRUE(iconList.Create(11, 11, ILC_COLOR32 | ILC_MASK, 1, 1));
    // The image list keeps its own copy, so the icon can be destroyed straight after.
    iconList.Add(icon);
    ::DestroyIcon(icon);
    // Only the left 11 columns are compared here. The full 15 rows are taken, so the strip of 4
    // under the icon has to be white.
    const std::vector<COLORREF> dragged =
        picture(11, 15, 0xFFFFFF, [&](CDC* dc) { drag->Draw(dc, 0, CPoint(0, 0), ILD_NORMAL); });
    EXPECT_EQ(dragged, picture(11, 15, 0xFFFFFF, [&](CDC* dc) { iconList.Draw(dc, 0, CPoint(0, 0), ILD_NORMAL); }));
    EXPECT_NE(dragged, std::vector<COLORREF>(11 * 15, 0xFFFFFF)) << "the icon shows";
    // The whole drag image: the icon, then "MultiSelection" in black in UI
    // font 0 from x = 13, on white.
    const std::vector<COLORREF> whole =
        picture(200, 15, 0xFFFFFF, [&](CDC* dc) { drag->Draw(dc, 0, CPoint(0, 0), ILD_NORMAL); });
    // Built by hand with the same font, colour and position, then compared pixel by pixel.
    // Changing the font or the text offset in the helper breaks this check.
    const std::vector<COLORREF> expected = picture(200, 15, 0xFFFFFF, [&](CDC* dc) {
        CFont* old = dc->SelectObject(GetUIFont(0));
        dc->SetTextColor(0x000000);
        dc->SetBkMode(TRANSPARENT);
        dc->TextOut(13, 0, "MultiSelection");
        dc->SelectObject(old);
        iconList.Draw(dc, 0, CPoint(0, 0), ILD_NORMAL);
    });
    EXPECT_EQ(whole, expected);
    // Two equally blank pictures would also match, so the pixels that are not white are counted
    // from column 13 to 199.
    int inked = 0;
    for (int y = 0; y < 15; ++y)
        for (int x = 13; x < 200; ++x) inked += whole[static_cast<size_t>(y * 200 + x)] != 0xFFFFFF ? 1 : 0;
    EXPECT_GT(inked, 20) << "the text shows right of the icon";
    ::ReleaseDC(nullptr, screen);
    delete drag;

    // Without a main frame window there is no device context to draw with.
    host.mainFrame = nullptr;
    // Quiet, so the failure below neither beeps nor blinks; the error flag and the log row still
    // appear.
    theStatusQuietFlag = 1;
    EXPECT_EQ(ExtractBitmapFromImageList(small, 0, 0), nullptr);
    theStatusQuietFlag = 0;
    EXPECT_EQ(LastLogRow(app.log), "Resources low, you should save your level & quit");
    EXPECT_EQ(theStatusErrorFlag, 1);
    // Put back because the fixture's host was changed only for this check.
    host.mainFrame = &top;
}

TEST(MouseKeys, MapBitByBitBothWays) {
    struct Case {
        std::uint32_t keys, flags;
    };
    // Five key bits are mapped one by one. All of them, 0x1F, give 0x0001 + 0x0002 + 0x0004 +
    // 0x1000 + 0x2000 = 0x3007. Bit 0x20 has no counterpart and is dropped.
    const Case cases[] = {
        {0x0001, 0x0001}, {0x0010, 0x0002}, {0x0002, 0x0004}, {0x0008, 0x1000},
        {0x0004, 0x2000}, {0x001F, 0x3007}, {0x0000, 0x0000}, {0x0020, 0x0000},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MouseKeysToUIFlags(c.keys), c.flags) << c.keys;
        // The way back returns only the five mapped bits, so 0x20 comes back as 0.
        EXPECT_EQ(UIFlagsToMouseKeys(c.flags), c.keys & 0x1F) << c.flags;
    }
    // Flags outside the mapping give no key.
    EXPECT_EQ(UIFlagsToMouseKeys(0x4000 | 0x0008), 0u);
}

// ---------------------------------------------------------------- UI objects

TEST(UIObjects, IdsMoveOnlyToFreeSlotsInRange) {
    auto* a = new CUIKObject("a");
    auto* b = new CUIKObject("b");
    auto* node = new CUIKObject(1);  // a graph node, as the schematic makes them
    node->SetClassID(UIK_GRAPHNODE_CLASS);
    EXPECT_EQ(GetSchematicObjectByID(node->GetID()), node);
    // Graph nodes and other UI objects are looked up separately, so a node's id does not find it
    // among the UI objects.
    EXPECT_NE(GetUIObjectByID(node->GetID()), node);
    struct Case {
        CUIKObject* object;
        int id;
        int moved;
    };
    // Refused in turn: a null object, zero, a negative id, one that b holds, and one beyond the
    // range. Only the last row moves a, to the free id 900.
    const Case cases[] = {
        {nullptr, 900, 0}, {a, 0, 0}, {a, -4, 0}, {a, b->GetID(), 0}, {a, 1000000, 0}, {a, 900, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(ChangeUIObjectID(c.object, c.id), c.moved) << c.id;
    EXPECT_EQ(a->GetID(), 900);
    EXPECT_EQ(GetUIObjectByID(900), a);
    // Nodes have their own call for this, and the schematic lookup must follow the move.
    EXPECT_EQ(ChangeGraphNodeID(node, 901), 1);
    EXPECT_EQ(GetSchematicObjectByID(901), node);
    EXPECT_EQ(ChangeGraphNodeID(nullptr, 902), 0);
    a->Release();
    b->Release();
    node->Release();
}

namespace {

// A 3D layout editor that only counts the clearings of its selection.
class ClearingLayout : public CUIK3DEditorShortcuts {
public:
    void InvalidateViews() override {}
    void RenderViews() override {}
    void InvalidateCurrentView() override {}
    QzObjectArray* GetSelection() override { return nullptr; }
    int IsSelectionLocked() override { return 0; }
    void SetSelectionLocked(int) override {}
    void ClearSelection(int) override { ++cleared; }
    void SelectObject(QzObject*, int) override {}
    void DeselectObject(QzObject*, int) override {}
    void OpenSetupForObject(QzObject*) override {}
    void SetRenderMode(int) override {}
    int IsModifierKeyDown() override { return 0; }
    QzRenderContext* GetToolViewRenderContext() override { return nullptr; }
    CUIKSetupLayout* GetSetupLayout() override { return nullptr; }
    int cleared = 0;
};

}  // namespace

TEST(UIObjects, ClearingTheSelectionSaysSoOnlyWhenAsked) {
    uiktest::FakeApp app;
    hosttest::InstalledHost host(&app, app.actions);
    ClearingLayout layout;
    host.shortcuts = &layout;
    uiktest::Recorder editor;
    app.center->AddObserver(&editor, UINotify::SelectionChanged);
    // The first argument decides about the notice and not about the clearing: with 0 the layout is
    // cleared and nobody is told, with 1 both happen.
    Clear3DSelection(0, 1);
    EXPECT_EQ(layout.cleared, 1);
    EXPECT_EQ(editor.heard, 0);
    Clear3DSelection(1, 1);
    EXPECT_EQ(layout.cleared, 2);
    EXPECT_EQ(editor.heard, 1);
}

TEST(UIObjects, NotificationsGoToClassesReceiversAndAll) {
    uiktest::FakeApp app;
    hosttest::InstalledHost host(&app, app.actions);
    std::vector<std::string> log;
    uiktest::Recorder editor(&log, "editor"), view(&log, "view");
    editor.SetClassID(0xC0000071);  // a setup editor
    view.SetClassID(0xC0000026);
    // Both recorders listen to both messages, so a missing entry in the log means that the sending
    // call left that receiver out.
    for (uiktest::Recorder* r : {&editor, &view}) {
        app.center->AddObserver(r, 38);
        app.center->AddObserver(r, 47);
    }
    NotifySelectionChanged(nullptr);
    // Sent by class. The editor hears it although its own class id is a different one, and the
    // view does not.
    SendUINotificationTo(0xC0000024u, UINotify::SetupRefresh, nullptr, nullptr);
    SendUINotificationToReceiver(&view, UINotify::SetupRefresh, nullptr, nullptr);
    // The editor is the sender here, and a sender does not hear its own notice, so only the view
    // logs it.
    CUIKNotification* n = new CUIKNotification(38, &editor, nullptr);
    SendUINotificationObject(n);
    // Sending does not take over the creator's reference, so it is released here.
    n->Release();
    // In order: the selection notice to both, the refresh by class to the editor, the refresh by
    // receiver to the view, and the last notice to the view alone.
    EXPECT_EQ(log, (std::vector<std::string>{"editor:38", "view:38", "editor:47", "view:47", "view:38"}));
    // The selection notice names its sender.
    CUIKObject* sender = nullptr;
    // The sender is read while the notice is being delivered.
    view.during = [&](CUIKNotification* heard) { sender = heard->GetSender(); };
    NotifySelectionChanged(&editor);
    // The callback refers to a local, so it is removed as soon as it has served.
    view.during = nullptr;
    EXPECT_EQ(sender, &editor);
    EXPECT_EQ(SendUINotificationObject(nullptr), 0);
}
