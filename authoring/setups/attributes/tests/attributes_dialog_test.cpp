// The Attributes dialog run modally over objects of a loaded scene, and the
// setup views' attribute page over an object's attributes: creation and
// refusals, adding types to objects, deletions, the list's rows, keys and
// paste.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzAttributeManager.h"
#include "Qz2/QzAttributeSet.h"
#include "Qz2/QzManager.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzParameter.h"
#include "Qz2/QzParameterManager.h"
#include "Qz2/QzRenderContext.h"
#include "SetupFixture.h"
#include "SetupPictures.h"
#include "host/GlobalHelpers.h"
#include "TestSetup.h"
#include "setups/attributes/AttributesDialog.h"
#include "setups/base/SetupAttributePage.h"
#include "uikit/UIKEntity.h"
#include "uikit/UIKEntityListCtrl.h"
#include "uikit/UIKEntityTreeCtrl.h"
#include "uikit/UIKGraphicItem.h"
#include "uikit/UIKStatusBar.h"
#include "win/winmodal.h"
#include "zelk_ids.h"

using namespace setuptest;

// Blocks given back with their guard byte overwritten (attributes_guardbyte_test.cpp).
int HeapGuardOverruns();

namespace {

// The dialog with the author's answers to its confirmations given.
class AnsweredDialog : public AttributesDialog {
public:
    bool answer = true;
    std::vector<std::string> asked;

protected:
    // Takes the place of the question to the user: the text is kept for the test to compare and
    // the preset answer returned, so no second modal window opens.
    bool Confirm(const char* text, const char*) override {
        asked.emplace_back(text);
        return answer;
    }
};

class AttributesTest : public Setup {
protected:
    // The setups are started before the manager is fetched, and the status bar is given here
    // because many tests read refusals from it through Status().
    void SetUp() override {
        StartSetups();
        ASSERT_NO_FATAL_FAILURE(GiveStatusBar());
        manager = QzGetAttributeManager();
        ASSERT_NE(manager, nullptr);
    }
    // Runs the dialog modally; the steps run once it is up, then Close.
    void Run(AnsweredDialog& dialog, const std::function<void()>& steps) {
        // Set before the steps run, as anything in them that calls the modal script again must not
        // start them a second time. After the run it proves that the dialog really came up.
        bool ran = false;
        WinSetModalScript([&](const WinModalState& s) -> BOOL {
            if (s.kind != WinModalKind::Dialog || ran) return TRUE;
            ran = true;
            // A failed ASSERT inside the steps returns from their lambda alone. Close is still
            // sent, so DoModal ends, and the test goes on after Run; tests that need a result from
            // the steps check it again there.
            steps();
            dialog.SendMessage(WM_COMMAND, IDC_ATTR_CLOSE, 0);
            return TRUE;
        });
        EXPECT_EQ(dialog.DoModal(), 0);
        // The script holds references to locals of this call and must not outlive it.
        WinSetModalScript({});
        EXPECT_TRUE(ran);
    }
    static void Type(CWnd* dialog, int id, const char* text) { dialog->GetDlgItem(id)->SetWindowText(text); }
    // The search starts at the top of the combo. An entry that is not found gives -1, which clears
    // the selection, so a misspelt name shows up as a failing creation later on.
    static void Select(CWnd* dialog, int id, const char* entry) {
        auto* combo = static_cast<CComboBox*>(dialog->GetDlgItem(id));
        combo->SetCurSel(combo->FindStringExact(-1, entry));
    }
    int Heard(std::uint32_t id) { return static_cast<int>(Listen(id)->heard); }

    QzAttributeManager* manager = nullptr;
};

TEST_F(AttributesTest, CategoryNamesAreRefusedWhenTakenInAnyCase) {
    AnsweredDialog dialog;
    uiktest::Recorder* created = Listen(58);
    Run(dialog, [&] {
        struct Case {
            const char* name;
            const char* status;
        };
        // The order matters: "Motion" is accepted in the third case and so makes "motion" a
        // duplicate in the fourth. The first two are refused for an empty name and for a reserved
        // one.
        const Case cases[] = {{"", "Please specify a name"},
                              {"_NO_CATEGORY_", "This name is already used"},
                              {"Motion", ""},
                              {"motion", "This name is already used"}};
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            // Status text and modified mark are reset for each case; otherwise a result left by
            // the case before could satisfy the checks.
            bar->PrintMessage("", 0);
            SetLevelModified(0);
            Type(&dialog, IDC_ATTR_CATEGORY_NAME, c.name);
            dialog.OnCreateCategory();
            EXPECT_EQ(Status(), c.status);
            // The composition carries its categories.
            EXPECT_EQ(IsLevelModified(), c.status[0] ? 0 : 1);
        }
        EXPECT_NE(dialog.FindCategoryItem("Motion"), nullptr);
    });
    EXPECT_GE(manager->GetCategoryByName("Motion"), 0);
    EXPECT_EQ(manager->GetCategoryFlags("Motion"), 3u);
    // Four attempts, one category created, one notification.
    EXPECT_EQ(created->heard, 1u);
}

TEST_F(AttributesTest, ATypeWithoutParameterRegistersTheNullGuid) {
    AnsweredDialog dialog;
    uiktest::Recorder* created = Listen(55);
    void* createdData = nullptr;
    // The data is fetched while the notification is being delivered and kept for the comparison
    // after the dialog has closed.
    created->during = [&](CUIKNotification* n) { createdData = n->GetData(); };
    int type = -1;
    Run(dialog, [&] {
        // An attempt with an empty name comes first. It registers nothing, which the single
        // notification counted at the end confirms.
        Type(&dialog, IDC_ATTR_TYPE_NAME, "");
        dialog.OnCreateAttributeType();
        Type(&dialog, IDC_ATTR_TYPE_NAME, "Marker");
        Select(&dialog, IDC_ATTR_PARAMETER_TYPE, "_No Parameter_");
        SetLevelModified(0);
        dialog.OnCreateAttributeType();
        EXPECT_EQ(IsLevelModified(), 1) << "a new type";
        type = manager->GetAttributeTypeByName("Marker");
        ASSERT_GE(type, 0);
        CUIKTreeItem* none = dialog.FindCategoryItem("-No Category-");
        ASSERT_NE(none, nullptr);
        bool listed = false;
        // Tree items of attribute types carry the type index as their data, so the new type is
        // looked for by index under the node for types without a category.
        for (int i = 0; i < none->childCount; ++i) listed |= none->children[i]->data == std::uintptr_t(type);
        EXPECT_TRUE(listed);
        bar->PrintMessage("", 0);
        // The fields still hold "Marker", so the same call now meets a name in use and is refused.
        dialog.OnCreateAttributeType();
        EXPECT_EQ(Status(), "This name is already used by another attribute type,\n please choose another name");
    });
    const QzGUID guid = manager->GetAttributeParameterGUID(type);
    EXPECT_EQ(guid.d1, 0u);
    EXPECT_EQ(guid.d2, 0u);
    EXPECT_EQ(manager->GetAttributeFlags(type), 3u);
    EXPECT_EQ(manager->GetAttributeCompatibleClassId(type), 19);
    ASSERT_EQ(created->heard, 1u);
    // The notification hands over the type index itself, cast to a pointer, not the address of
    // something.
    EXPECT_EQ(createdData, reinterpret_cast<void*>(static_cast<std::intptr_t>(type)));
}

// A new type takes the parameter type and the category chosen in the
// combos; "More >>" widens the dialog to the wide frame and back.
TEST_F(AttributesTest, ANewTypeTakesTheChosenCategoryAndMoreWidensTheDialog) {
    AnsweredDialog dialog;
    int type = -1;
    Run(dialog, [&] {
        // An id of 0 measures the dialog itself. IDC_ATTR_NARROW and IDC_ATTR_WIDE are controls
        // whose widths serve as the two frame widths, and they must differ or the comparisons
        // below would prove nothing.
        auto width = [&](int id) {
            RECT r;
            (id ? dialog.GetDlgItem(id) : static_cast<CWnd*>(&dialog))->GetWindowRect(&r);
            return r.right - r.left;
        };
        auto moreText = [&] {
            CString text;
            dialog.GetDlgItem(IDC_ATTR_MORE)->GetWindowText(text);
            return std::string(static_cast<const char*>(text));
        };
        ASSERT_NE(width(IDC_ATTR_NARROW), width(IDC_ATTR_WIDE));
        EXPECT_EQ(width(0), width(IDC_ATTR_NARROW)) << "opens narrow";
        EXPECT_EQ(moreText(), "More >>");
        dialog.SendMessage(WM_COMMAND, IDC_ATTR_MORE, 0);
        EXPECT_EQ(width(0), width(IDC_ATTR_WIDE));
        EXPECT_EQ(moreText(), "<< Less ");
        EXPECT_SHOWN_PICTURE(dialog.GetSafeHwnd(), "attributes/tests/pictures/attributes-dialog-wide.png");
        dialog.SendMessage(WM_COMMAND, IDC_ATTR_MORE, 0);
        EXPECT_EQ(width(0), width(IDC_ATTR_NARROW));
        EXPECT_EQ(moreText(), "More >>");
        // The category is created first, since it has to be in the category combo before it can be
        // chosen for the type.
        Type(&dialog, IDC_ATTR_CATEGORY_NAME, "Motion");
        dialog.OnCreateCategory();
        Type(&dialog, IDC_ATTR_TYPE_NAME, "Speed");
        Select(&dialog, IDC_ATTR_PARAMETER_TYPE, "Float");
        Select(&dialog, IDC_ATTR_CATEGORY, "Motion");
        dialog.OnCreateAttributeType();
        type = manager->GetAttributeTypeByName("Speed");
        ASSERT_GE(type, 0);
        CUIKTreeItem* motion = dialog.FindCategoryItem("Motion");
        ASSERT_NE(motion, nullptr);
        ASSERT_EQ(motion->childCount, 1);
        EXPECT_EQ(motion->children[0]->data, static_cast<std::uintptr_t>(type));
        EXPECT_SHOWN_PICTURE(dialog.GetSafeHwnd(), "attributes/tests/pictures/attributes-dialog-new-type.png");
    });
    // Checked again outside the steps: had they stopped early, type would still be -1 and the
    // calls below would be made with it.
    ASSERT_GE(type, 0);
    ASSERT_NE(manager->GetAttributeCategory(type), nullptr);
    EXPECT_STREQ(manager->GetAttributeCategory(type), "Motion");
    const QzGUID guid = manager->GetAttributeParameterGUID(type);
    const QzGUID floatGuid = QzGetParameterManager()->ParameterNameToGuid("Float");
    EXPECT_EQ(guid.d1, floatGuid.d1);
    EXPECT_EQ(guid.d2, floatGuid.d2);
}

TEST_F(AttributesTest, AddSelectedOnACategoryGivesEachObjectWhatItLacks) {
    manager->AddCategory("Game", 3);
    const int speed = manager->RegisterNewAttributeType("Speed", QzGUID{0, 0}, 19, 3);
    const int team = manager->RegisterNewAttributeType("Team", QzGUID{0, 0}, 19, 3);
    manager->SetAttributeCategory(speed, "Game");
    manager->SetAttributeCategory(team, "Game");
    Qz3dEntity* a = Cube("A", 1.0f, WyVector(0, 0, 0));
    Qz3dEntity* b = Cube("B", 1.0f, WyVector(2, 0, 0));
    // A gets one of the two attributes beforehand. Two objects and two types make four pairs, so
    // adding the category has 4 - 1 = 3 left to set, the number of notifications expected at the
    // end. Listening starts after this call so that it is not counted.
    QzObjectAttributes::SetAttribute(a, speed);
    uiktest::Recorder* set = Listen(47);
    // The layout view's frames, counted: the added attributes show at once.
    QzRenderContext* rc = GiveContext(64, 48);
    ASSERT_NE(rc, nullptr);
    appHost.shortcuts = editor;
    editor->SetAuthoringMode(1);
    int frames = 0;
    // The callback is a plain function without captures, so the counter reaches it through the
    // void pointer.
    rc->AddPostRenderCallBack([](WyDevice*, WyScene*, void* n) { ++*static_cast<int*>(n); }, &frames);
    AnsweredDialog dialog;
    dialog.objects->InsertRear(a);
    dialog.objects->InsertRear(b);
    Run(dialog, [&] {
        CUIKTreeItem* game = dialog.FindCategoryItem("Game");
        ASSERT_NE(game, nullptr);
        dialog.OnTreeDoubleClick(game);
        EXPECT_EQ(set->heard, 0u) << "a double click on a category adds nothing";
        const int before = frames;
        dialog.GetTree()->SelectItem(game, 0x1, FALSE);
        dialog.OnAddSelected();
        // One frame for three added attributes: the view is redrawn once for the whole action, not
        // once per attribute.
        EXPECT_EQ(frames, before + 1) << "the layout view drawn again";
    });
    // Taken back so that the host does not keep pointing at this test's editor.
    appHost.shortcuts = nullptr;
    EXPECT_EQ(set->heard, 3u);
    for (Qz3dEntity* e : {a, b})
        for (int t : {speed, team}) EXPECT_TRUE(QzObjectAttributes::HasAttribute(e, t)) << e->GetName() << t;
}

TEST_F(AttributesTest, DeletingACategoryWithItsTypesSelectedWalksACopy) {
    // The two categories differ in their flags, 1 against 3. "Fixed" refuses deletion below and
    // "Loose" allows it.
    manager->AddCategory("Fixed", 1);
    manager->AddCategory("Loose", 3);
    const int speed = manager->RegisterNewAttributeType("Speed", QzGUID{0, 0}, 19, 3);
    const int team = manager->RegisterNewAttributeType("Team", QzGUID{0, 0}, 19, 3);
    manager->SetAttributeCategory(speed, "Loose");
    manager->SetAttributeCategory(team, "Loose");
    AnsweredDialog dialog;
    uiktest::Recorder* removed = Listen(57);
    uiktest::Recorder* typesGone = Listen(56);
    Run(dialog, [&] {
        CUIKEntityTreeCtrl* tree = dialog.GetTree();
        struct Case {
            const char* category;
            const char* status;
        };
        for (const Case& c : {Case{"-No Category-", "This attribut category cannot be deleted."},
                              Case{"Fixed", "This attribut category cannot be deleted."}}) {
            SCOPED_TRACE(c.category);
            bar->PrintMessage("", 0);
            // Clearing first leaves a single item selected, so that the refusal read from the
            // status bar belongs to this category.
            tree->ClearSelection(FALSE, FALSE);
            tree->SelectItem(dialog.FindCategoryItem(c.category), 0x1, FALSE);
            dialog.DeleteSelectedItems();
            EXPECT_EQ(Status(), c.status);
            EXPECT_NE(dialog.FindCategoryItem(c.category), nullptr);
        }
        CUIKTreeItem* loose = dialog.FindCategoryItem("Loose");
        ASSERT_NE(loose, nullptr);
        ASSERT_EQ(loose->childCount, 2);
        tree->ClearSelection(FALSE, FALSE);
        // The category is selected together with its own two children. Deleting it also affects
        // items still waiting in the selection, which is the situation this test sets up; the
        // count of 3 makes sure that it was reached.
        tree->SelectItem(loose, 0x1, FALSE);
        tree->SelectItem(loose->children[0], 0x9, FALSE);
        tree->SelectItem(loose->children[1], 0x9, FALSE);
        ASSERT_EQ(tree->GetSelectedCount(), 3);
        dialog.DeleteSelectedItems();
        EXPECT_EQ(dialog.FindCategoryItem("Loose"), nullptr);
    });
    // One question for three selected items: the category's. The types are moved out of it, not
    // deleted, so message 57 is heard once and 56 not at all.
    EXPECT_EQ(dialog.asked, std::vector<std::string>{"It will move every attributes to -No Category- "})
        << "the types went with their category: nobody asked about them";
    EXPECT_EQ(removed->heard, 1u);
    EXPECT_EQ(typesGone->heard, 0u);
    EXPECT_EQ(manager->GetCategoryByName("Loose"), -1);
    // The same index as at registration shows that the type was kept and not registered anew.
    EXPECT_EQ(manager->GetAttributeTypeByName("Speed"), speed) << "the types stay, without category";
}

// ---------------------------------------------------------------- the look

// A window's pixels as colours, read from its top-level window (where its
// children draw too), from the window's top left corner.
struct Pixels {
    std::vector<std::uint32_t> argb;
    int w = 0, h = 0, dx = 0, dy = 0;
    bool Read(CWnd* wnd) {
        HWND root = ::GetAncestor(wnd->GetSafeHwnd(), GA_ROOT);
        RECT r{}, rr{};
        ::GetWindowRect(wnd->GetSafeHwnd(), &r);
        ::GetWindowRect(root, &rr);
        // Offset of the window inside its top-level window; At adds it, so callers use coordinates
        // relative to the window itself. For a top-level window both are 0.
        dx = r.left - rr.left;
        dy = r.top - rr.top;
        return WinReadWindowPixels(root, &argb, &w, &h);
    }
    COLORREF At(int x, int y) const {
        x += dx, y += dy;
        // A point outside the picture yields CLR_INVALID, which matches no real colour, so the
        // comparison fails without reading past the array.
        if (x < 0 || y < 0 || x >= w || y >= h) return CLR_INVALID;
        const std::uint32_t c = argb[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)];
        // The source keeps red in the high colour byte, a COLORREF in the low one: 0xFF102030
        // becomes 0x00302010.
        return RGB((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF);
    }
};

TEST_F(AttributesTest, TheButtonsWearTheirPictures) {
    struct Case {
        int id;
        UINT normal, hot, checked;
    };
    const Case cases[] = {{IDC_ATTR_CLOSE, 933, 934, 930},
                          {IDC_ATTR_ADD_SELECTED, 1231, 1221, 1222},
                          {IDC_ATTR_MORE, 1229, 1230, 1220},
                          {IDC_ATTR_CREATE_CATEGORY, 1223, 1224, 1225},
                          {IDC_ATTR_CREATE_TYPE, 1223, 1224, 1225}};
    // The picture numbers for states 0 to 4. The expected order is normal, hot, checked, checked,
    // normal, so three pictures cover five states.
    auto faces = [](CUIKWinButton* b) {
        std::vector<UINT> ids;
        for (int state = 0; state < 5; ++state) ids.push_back(b->GetBitmapID(state));
        return ids;
    };
    AnsweredDialog dialog;
    Run(dialog, [&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.id);
            CUIKWinButton* b = dialog.GetBitmapButton(c.id);
            ASSERT_NE(b, nullptr);
            EXPECT_EQ(faces(b), (std::vector<UINT>{c.normal, c.hot, c.checked, c.checked, c.normal}));
        }
        CUIKWinButton* more = dialog.GetBitmapButton(IDC_ATTR_MORE);
        ASSERT_NE(more, nullptr);
        // Widening swaps the faces of the More button and brings the controls of the wide part
        // into view, which the pixel comparison below needs.
        dialog.ToggleMore();
        EXPECT_EQ(faces(more), (std::vector<UINT>{1226, 1227, 1228, 1228, 1226})) << "<< Less";
        // Wide, every button shows its normal picture, pixel for pixel.
        for (const Case& c : cases) {
            SCOPED_TRACE(c.id);
            CWnd* button = dialog.GetDlgItem(c.id);
            button->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
            Pixels shot;
            ASSERT_TRUE(shot.Read(button));
            CUIKWinButton* b = dialog.GetBitmapButton(c.id);
            ASSERT_NE(b, nullptr);
            // The number is asked of the button instead of taken from the table, because the More
            // button wears 1226 here and not the 1229 listed above.
            const UINT face = b->GetBitmapID(0);
            CBitmap* picture = GetUIBitmap(face);
            ASSERT_NE(picture, nullptr);
            BITMAP bm{};
            picture->GetBitmap(&bm);
            CDC mem;
            mem.CreateCompatibleDC(nullptr);
            CBitmap* old = mem.SelectObject(picture);
            // Counts the pixels that differ from the picture, drawn from the button's top left
            // corner. The expected count is 0, so a shift by a single pixel would be noticed too.
            int differing = 0;
            for (int y = 0; y < bm.bmHeight; ++y)
                for (int x = 0; x < bm.bmWidth; ++x) differing += shot.At(x, y) != mem.GetPixel(x, y);
            // A bitmap must be out of every device context before it is released. The release
            // pairs with GetUIBitmap above.
            mem.SelectObject(old);
            ReleaseUIBitmap(face);
            EXPECT_EQ(differing, 0);
        }
        dialog.ToggleMore();
        EXPECT_EQ(faces(more), (std::vector<UINT>{1229, 1230, 1220, 1220, 1229})) << "More >>";
    });
}

TEST_F(AttributesTest, TheFieldsAndTheTreeTakeTheDialogsGreys) {
    AnsweredDialog dialog;
    Run(dialog, [&] {
        for (int id : {IDC_ATTR_CATEGORY_NAME, IDC_ATTR_TYPE_NAME, IDC_ATTR_CATEGORY, IDC_ATTR_PARAMETER_TYPE}) {
            SCOPED_TRACE(id);
            // The permanent map gives the object attached to the window, and the cast tells
            // whether it is a CUIKControl. A plain control would give null and stop the steps at
            // the ASSERT.
            auto* control = dynamic_cast<CUIKControl*>(CWnd::FromHandlePermanent(dialog.GetDlgItem(id)->m_hWnd));
            ASSERT_NE(control, nullptr);
            std::vector<COLORREF> colors;
            for (int i = 1; i <= 5; ++i) colors.push_back(control->GetColor(i));
            EXPECT_EQ(colors, (std::vector<COLORREF>{0xC8C8C8, 0x000000, 0xC8C8C8, 0x000000, 0xB0B0B0}));
        }
        CUIKEntityTreeCtrl* tree = dialog.GetTree();
        ASSERT_NE(tree, nullptr);
        EXPECT_TRUE(::IsWindowVisible(tree->GetSafeHwnd())) << "the tree shows with the dialog";
        NMTVCUSTOMDRAW cd{};
        cd.nmcd.hdr = {tree->GetSafeHwnd(), kAttributeTreeId, static_cast<UINT>(NM_CUSTOMDRAW)};
        auto draw = [&](DWORD stage, UINT state) {
            cd.nmcd.dwDrawStage = stage;
            cd.nmcd.uItemState = state;
            // A colour that is in neither expected set, so a handler that leaves the fields
            // untouched is caught.
            cd.clrText = cd.clrTextBk = 0x123456;
            return dialog.SendMessage(WM_NOTIFY, kAttributeTreeId, reinterpret_cast<LPARAM>(&cd));
        };
        // This answer asks the tree to send the stage for each item; without it the item colours
        // checked below would not be requested in real painting.
        EXPECT_EQ(draw(CDDS_PREPAINT, 0), CDRF_NOTIFYITEMDRAW);
        struct Case {
            UINT state;
            COLORREF back;
        };
        for (const Case& c : {Case{0, 0xB0B0B0}, Case{CDIS_SELECTED, 0xC8C8C8}}) {
            SCOPED_TRACE(c.state);
            draw(CDDS_ITEMPREPAINT, c.state);
            EXPECT_EQ(cd.clrText, 0x000000u);
            EXPECT_EQ(cd.clrTextBk, c.back);
        }
    });
}

// The caption band and the outer edges black, a band of one pixel inside
// the edges dark grey.
TEST_F(AttributesTest, TheCaptionAndBorderArePaintedOnActivationAndNonClientPainting) {
    const COLORREF black = 0x000000, band = 0x808080;
    ASSERT_EQ(GetUIColor(7), black);
    ASSERT_EQ(GetUIColor(3), band);
    // Both messages have to paint the frame completely, so each gets a fresh dialog and the same
    // set of pixel checks.
    for (UINT message : {static_cast<UINT>(WM_NCPAINT), static_cast<UINT>(WM_NCACTIVATE)}) {
        SCOPED_TRACE(message);
        AnsweredDialog dialog;
        Pixels px;
        LRESULT answer = 0;
        Run(dialog, [&] {
            // For WM_NCPAINT a wParam of 1 means the whole frame; for WM_NCACTIVATE 0 means the
            // inactive state.
            answer = dialog.SendMessage(message, message == WM_NCPAINT ? 1 : 0, 0);
            // Read while the dialog is open, since its window is gone after Run; the colours can
            // then be compared at leisure.
            ASSERT_TRUE(px.Read(&dialog));
        });
        if (message == WM_NCACTIVATE) {
            EXPECT_EQ(answer, TRUE);
        }
        // A picture that was not read has width 0 and ends the test here.
        ASSERT_GT(px.w, 10);
        EXPECT_EQ(px.At(px.w - 2, 1), black) << "caption band, clear of the title";
        EXPECT_EQ(px.At(0, 0), black) << "caption band, not outlined";
        EXPECT_EQ(px.At(0, px.h / 2), black) << "left edge";
        EXPECT_EQ(px.At(px.w - 1, px.h / 2), black) << "right edge";
        EXPECT_EQ(px.At(px.w / 2, px.h - 1), black) << "bottom edge";
        EXPECT_EQ(px.At(1, px.h / 2), band) << "left band";
        EXPECT_EQ(px.At(px.w - 2, px.h / 2), band) << "right band";
        EXPECT_EQ(px.At(px.w / 2, px.h - 2), band) << "bottom band";
    }
}

// The client area grey, with a black frame 20 pixels in from the left, top
// and right and 30 from the bottom, light grey inside it up to the frame.
TEST_F(AttributesTest, TheBackgroundFramesTheLightGreyPanel) {
    const COLORREF black = 0x000000, grey = 0x808080, light = 0xC8C8C8;
    AnsweredDialog dialog;
    Pixels px;
    RECT c{};
    POINT origin{0, 0};
    RECT window{};
    Run(dialog, [&] {
        dialog.GetClientRect(&c);
        ::ClientToScreen(dialog.GetSafeHwnd(), &origin);
        dialog.GetWindowRect(&window);
        dialog.RedrawWindow(nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        ASSERT_TRUE(px.Read(&dialog));
        EXPECT_SHOWN_PICTURE(dialog.GetSafeHwnd(), "attributes/tests/pictures/attributes-dialog.png");
    });
    ASSERT_GT(c.right, 60);
    // The picture starts at the window's corner but the frame is measured in the client area, so
    // the caption and border are added to each point.
    const int ox = origin.x - window.left, oy = origin.y - window.top;
    auto at = [&](int x, int y) { return px.At(ox + x, oy + y); };
    // Coordinates of the frame line itself. In a client area 400 wide, the 20 columns 380 to 399
    // lie outside and the line is at 400 - 21 = 379. With a height of 300, the 30 rows 270 to 299
    // lie outside and the line is at 269.
    const int left = 20, top = 20, right = c.right - 21, bottom = c.bottom - 31;
    // Points clear of the labels and the tree that cover the panel.
    EXPECT_EQ(at(left - 1, top + 18), grey) << "outside, left";
    EXPECT_EQ(at(left, top + 18), black) << "left edge";
    EXPECT_EQ(at(left + 1, top + 18), light) << "inside, left";
    EXPECT_EQ(at(right + 1, top + 8), grey) << "outside, right";
    EXPECT_EQ(at(right, top + 8), black) << "right edge";
    EXPECT_EQ(at(right - 1, top + 8), light) << "inside, right";
    EXPECT_EQ(at(left + 20, bottom + 1), grey) << "outside, bottom";
    EXPECT_EQ(at(left + 20, bottom), black) << "bottom edge";
    EXPECT_EQ(at(left + 20, bottom - 1), light) << "inside, bottom";
}

// ---------------------------------------------------------------- the page

class AttributePageTest : public AttributesTest {
protected:
    void SetUp() override {
        // The base sets up the manager and status bar used here; the view is then opened on the
        // attribute page of a box that has no attributes yet.
        AttributesTest::SetUp();
        setupEditor = new TestSetupEditor;
        view = static_cast<SetupView*>(setupEditor->CreateView("Test Setup"));
        Frame(setupEditor, view, 700, 300);
        box = Cube("Box", 1.0f, WyVector(0, 0, 0));
        Open(setupEditor, box, nullptr, kPageAttribute);
    }
    // Asked for again at each use instead of being kept, because the tests leave the page and come
    // back to it.
    CUIKEntityListCtrl* List() { return SetupAttributePage::GetList(view); }
    std::vector<std::string> Names() {
        std::vector<std::string> names;
        // A missing list gives no names, so a comparison fails cleanly in place of a crash.
        for (int i = 0; List() && i < List()->GetRowCount(); ++i)
            names.emplace_back(static_cast<const char*>(List()->GetRow(i)->text));
        return names;
    }
    int FloatType(const char* name) {
        return manager->RegisterNewAttributeType(name, QzGetParameterManager()->ParameterNameToGuid("Float"), 19, 3);
    }
    // Hands the page the notification a list sends for a key press, without real keyboard input.
    // Such a notification does not tell about Control, so the state is put into the thread's
    // keyboard table, where 0x80 marks a key as down, and taken back afterwards to keep it from
    // affecting the next key.
    void Key(UINT vk, bool control) {
        NMKEY key{{List()->GetSafeHwnd(), kIdAttributeList, static_cast<UINT>(NM_KEYDOWN)}, vk, 0};
        keys[VK_CONTROL] = control ? 0x80 : 0;
        ::SetKeyboardState(keys);
        view->HandleViewEvent(view, view->GetPageWindow(), WM_NOTIFY, kIdAttributeList, reinterpret_cast<LPARAM>(&key));
        keys[VK_CONTROL] = 0;
        ::SetKeyboardState(keys);
    }
    void SelectAll() {
        // The flags add to the selection: rows selected earlier in the loop stay selected, which
        // the tests with several rows depend on.
        for (int i = 0; i < List()->GetRowCount(); ++i) List()->SelectRow(List()->GetRow(i), 0x9, FALSE);
    }

    TestSetupEditor* setupEditor = nullptr;
    SetupView* view = nullptr;
    Qz3dEntity* box = nullptr;
    BYTE keys[256] = {};
};

// What the application installs to edit a value; this one records the
// parameters it is given and types "2.5" into them.
std::vector<QZ_ID> gEditedParameters;
void RecordingParameterEditor(QzParameterOut* parameter) {
    // A null parameter is recorded as 0, so the size of the vector still counts the calls.
    gEditedParameters.push_back(parameter ? parameter->GetID() : 0);
    if (parameter) parameter->SetStringValue(const_cast<char*>("2.5"));
}

TEST_F(AttributePageTest, ADoubleClickOnAValueOpensTheInstalledParameterEditor) {
    const int speed = FloatType("Speed");
    QzObjectAttributes::SetAttribute(box, speed);
    QzParameterOut* parameter = QzObjectAttributes::GetAttributeParameter(box, speed);
    ASSERT_NE(parameter, nullptr);
    // The page was opened before the attribute was set. Going to another page and back through the
    // tab builds the list again, now with its row; the other tests of this fixture repeat these
    // two steps for the same reason.
    view->SelectSubSetup(kPageParameter);
    view->HandleViewEvent(view, view->GetWindow(), WM_COMMAND, kIdFirstTab + static_cast<UINT>(kPageAttribute), 0);
    ASSERT_EQ(List()->GetRowCount(), 1);
    auto doubleClick = [&](int column) {
        RECT r{0, 0, 0, 0};
        List()->GetCellRect(List()->GetRow(0), column, &r, FALSE);
        POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        List()->ClientToScreen(&p);
        ::SetCursorPos(p.x, p.y);
        NMHDR nm{List()->GetSafeHwnd(), kIdAttributeList, static_cast<UINT>(NM_DBLCLK)};
        view->HandleViewEvent(view, view->GetWindow(), WM_NOTIFY, kIdAttributeList, reinterpret_cast<LPARAM>(&nm));
    };
    gEditedParameters.clear();
    // Done before an editor is installed, to show that a double click on a value is then harmless.
    doubleClick(2);
    EXPECT_TRUE(gEditedParameters.empty()) << "nothing installed: nothing edits";
    SetAttributeParameterEditor(RecordingParameterEditor);
    struct Case {
        int column;
        std::size_t edits;
    };
    // Columns 0, 1 and 2 are name, category and value; the value column alone leads to an edit. It
    // comes last, so its recorded parameter is still there after the loop.
    const Case cases[] = {{0, 0}, {1, 0}, {2, 1}};
    for (const Case& c : cases) {
        gEditedParameters.clear();
        doubleClick(c.column);
        EXPECT_EQ(gEditedParameters.size(), c.edits) << c.column;
    }
    // The editor is set for the program and not for this view, so it has to be removed for the
    // tests that follow.
    SetAttributeParameterEditor(nullptr);
    ASSERT_EQ(gEditedParameters.size(), 1u);
    EXPECT_EQ(gEditedParameters.front(), parameter->GetID()) << "the attribute's own parameter";
    char text[32] = {};
    parameter->GetStringValue(text, 0);
    // Three characters are compared so that further digits in the text of a float do not matter.
    EXPECT_EQ(std::string(text).substr(0, 3), "2.5");
    // GetCell counts from the column after the name: cell 0 is the category and cell 1 the value.
    // GetCellRect above counts the name as column 0, so there the value is column 2.
    CUIKListCell* value = List()->GetCell(List()->GetRow(0), 1);
    ASSERT_NE(value, nullptr);
    ASSERT_NE(value->GetText(), nullptr);
    EXPECT_EQ(std::string(value->GetText()).substr(0, 3), "2.5") << "the row was repainted";
}

// The value text is read into a buffer of the size the parameter asks for;
// texts of several lengths are written whole and nothing past the buffer.
// An empty text, one byte with its terminator, is shown empty.
TEST_F(AttributePageTest, ValueTextsAreShownWholeAndWrittenInsideTheirBuffer) {
    const int label =
        manager->RegisterNewAttributeType("Caption", QzGetParameterManager()->ParameterNameToGuid("String"), 19, 3);
    QzObjectAttributes::SetAttribute(box, label);
    QzParameterOut* parameter = QzObjectAttributes::GetAttributeParameter(box, label);
    ASSERT_NE(parameter, nullptr);
    view->SelectSubSetup(kPageParameter);
    view->HandleViewEvent(view, view->GetWindow(), WM_COMMAND, kIdFirstTab + static_cast<UINT>(kPageAttribute), 0);
    ASSERT_EQ(List()->GetRowCount(), 1);
    // With their terminator, the texts of 7, 23 and 31 characters take 8, 24 and 32 bytes. These
    // sizes leave no slack up to the next multiple of eight, so a write one byte too far would hit
    // the guard.
    for (const char* text : {"a", "seven c", "exactly twenty-three ch", "a text of thirty-one characters", ""}) {
        parameter->SetStringValue(const_cast<char*>(text));
        const int before = HeapGuardOverruns();
        // Painting fetches the value text, so the count of overruns is taken before and after a
        // forced redraw.
        List()->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
        EXPECT_EQ(HeapGuardOverruns(), before) << text;
        CUIKListCell* value = List()->GetCell(List()->GetRow(0), 1);
        ASSERT_NE(value, nullptr);
        ASSERT_NE(value->GetText(), nullptr);
        EXPECT_EQ(std::string(value->GetText()), text);
    }
}

TEST_F(AttributePageTest, HiddenTypesGetNoRowAndNewOnesComeLast) {
    const int shown = manager->RegisterNewAttributeType("Zeta", QzGUID{0, 0}, 19, 3);
    // Flag value 4 is what hides the type; the others have 3, which lacks that bit.
    const int hidden = manager->RegisterNewAttributeType("Hidden", QzGUID{0, 0}, 19, 4);
    const int alpha = manager->RegisterNewAttributeType("alpha", QzGUID{0, 0}, 19, 3);
    for (int t : {shown, hidden, alpha}) QzObjectAttributes::SetAttribute(box, t);
    view->SelectSubSetup(kPageParameter);
    view->HandleViewEvent(view, view->GetWindow(), WM_COMMAND, kIdFirstTab + static_cast<UINT>(kPageAttribute), 0);
    // By plain character codes "Zeta" would come first, as 'Z' is 0x5A and 'a' is 0x61.
    EXPECT_EQ(Names(), (std::vector<std::string>{"alpha", "Zeta"})) << "sorted by name without regard to case";
    const int beta = manager->RegisterNewAttributeType("Beta", QzGUID{0, 0}, 19, 3);
    QzObjectAttributes::SetAttribute(box, beta);
    // Notification 47 makes the open page take up attribute changes without being rebuilt. A
    // sorted insert would have put "Beta" between the two, so its place at the end shows that rows
    // are appended.
    app.center->SendNotification(47, nullptr, nullptr);
    EXPECT_EQ(Names(), (std::vector<std::string>{"alpha", "Zeta", "Beta"})) << "appended, unsorted";
}

// The page lists its rows by name when built, not by category: a row
// without a category would come first by category.
TEST_F(AttributePageTest, TheBuiltListIsSortedByNameNotByCategory) {
    ASSERT_GE(manager->AddCategory("Motion", 0), 0);
    const int alpha = manager->RegisterNewAttributeType("Alpha", QzGUID{0, 0}, 19, 3);
    manager->SetAttributeCategory(alpha, "Motion");
    const int beta = manager->RegisterNewAttributeType("Beta", QzGUID{0, 0}, 19, 3);
    // Set in the reverse order, so the expected result cannot come from the order of setting
    // either.
    for (int t : {beta, alpha}) QzObjectAttributes::SetAttribute(box, t);
    view->SelectSubSetup(kPageParameter);
    view->HandleViewEvent(view, view->GetWindow(), WM_COMMAND, kIdFirstTab + static_cast<UINT>(kPageAttribute), 0);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Alpha", "Beta"}));
}

// The list's header is filled with palette 2 (B0B0B0) beside its titles.
TEST_F(AttributePageTest, TheHeaderIsFilledWithTheButtonGrey) {
    ASSERT_NE(List(), nullptr);
    CWnd* header = List()->GetHeader();
    ASSERT_NE(header, nullptr);
    header->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
    RECT r{0, 0, 0, 0};
    header->GetClientRect(&r);
    ASSERT_GT(r.bottom, 4);
    // The name column is 200 pixels wide, so x = 190 is still within it but past the short title,
    // where the fill shows.
    EXPECT_EQ(Pixel(header, 190, r.bottom / 2), 0xB0B0B0u) << "the end of the Name title";
}

TEST_F(AttributePageTest, DeletingThreeAttributesSendsFourNotifications) {
    for (const char* name : {"One", "Two", "Three"})
        QzObjectAttributes::SetAttribute(box, manager->RegisterNewAttributeType(name, QzGUID{0, 0}, 19, 3));
    view->SelectSubSetup(kPageParameter);
    view->HandleViewEvent(view, view->GetWindow(), WM_COMMAND, kIdFirstTab + static_cast<UINT>(kPageAttribute), 0);
    ASSERT_EQ(List()->GetRowCount(), 3);
    // Listening starts after the attributes were set, so the count covers the deletion alone:
    // three removals and one further notification.
    uiktest::Recorder* changed = Listen(47);
    SelectAll();
    Key(VK_DELETE, false);
    EXPECT_EQ(changed->heard, 4u);
    EXPECT_EQ(QzObjectAttributes::GetAttributeCount(box), 0);
    EXPECT_EQ(List()->GetRowCount(), 0);
}

// A row shows its category; a refresh drops the rows of attributes the
// object lost.
TEST_F(AttributePageTest, RowsShowTheirCategoryAndARefreshDropsLostAttributes) {
    ASSERT_GE(manager->AddCategory("Motion", 0), 0);
    const int speed = FloatType("Speed");
    manager->SetAttributeCategory(speed, "Motion");
    const int flag = manager->RegisterNewAttributeType("Flag", QzGUID{0, 0}, 19, 3);
    QzObjectAttributes::SetAttribute(box, speed);
    QzObjectAttributes::SetAttribute(box, flag);
    view->SelectSubSetup(kPageParameter);
    view->HandleViewEvent(view, view->GetWindow(), WM_COMMAND, kIdFirstTab + static_cast<UINT>(kPageAttribute), 0);
    ASSERT_EQ(Names(), (std::vector<std::string>{"Flag", "Speed"}));
    CUIKListCell* category = List()->GetCell(List()->GetRow(1), 0);
    ASSERT_NE(category, nullptr);
    ASSERT_NE(category->GetText(), nullptr);
    EXPECT_STREQ(category->GetText(), "Motion");
    // A missing category is a null cell and not an empty text; code that reads cells has to check
    // for it.
    EXPECT_EQ(List()->GetCell(List()->GetRow(0), 0), nullptr) << "no category, no cell";
    EXPECT_SETUP_PICTURE(view->GetWindow(), "attributes/tests/pictures/attribute-page-rows.png");
    // Name and category take 200 pixels each, the value 350, side by side
    // (the name's own rect spans the row, so its width shows in the next's left).
    struct Column {
        int column, left, width;
    };
    for (const Column& c : {Column{1, 200, 200}, Column{2, 400, 350}}) {
        RECT r{0, 0, 0, 0};
        List()->GetCellRect(List()->GetRow(0), c.column, &r, FALSE);
        EXPECT_EQ(r.left, c.left) << c.column;
        EXPECT_EQ(r.right - r.left, c.width) << c.column;
    }
    // The list wears a one-pixel frame (the header takes more above).
    RECT window{0, 0, 0, 0}, client{0, 0, 0, 0};
    List()->GetWindowRect(&window);
    List()->GetClientRect(&client);
    EXPECT_EQ((window.right - window.left) - client.right, 2) << "framed left and right";
    // Removed directly from the object, not through the page, so the row must disappear by way of
    // the notification.
    QzObjectAttributes::RemoveAttribute(box, flag);
    app.center->SendNotification(47, nullptr, nullptr);
    EXPECT_EQ(Names(), std::vector<std::string>{"Speed"});
}

// Control+C empties the clipboard, then takes the value of every selected
// row that has one.
TEST_F(AttributePageTest, CopyReplacesTheClipboardWithTheSelectedValues) {
    const int speed = FloatType("Speed");
    const int weight = FloatType("Weight");
    const int flag = manager->RegisterNewAttributeType("Flag", QzGUID{0, 0}, 19, 3);
    for (int t : {speed, weight, flag}) QzObjectAttributes::SetAttribute(box, t);
    view->SelectSubSetup(kPageParameter);
    view->HandleViewEvent(view, view->GetWindow(), WM_COMMAND, kIdFirstTab + static_cast<UINT>(kPageAttribute), 0);
    Qz3dEntity* other = Cube("Other", 1.0f, WyVector(3, 0, 0));
    theClipBoard.Clear(0);
    // An unrelated item is put in first. The count of 2 after copying then proves that the
    // clipboard was emptied, as it would otherwise be 3.
    theClipBoard.AddObject(other->GetID(), other->GetID(), 0);
    SelectAll();
    Key('C', true);
    ASSERT_EQ(theClipBoard.GetCount(), 2) << "the earlier item went, the row without a value adds nothing";
    std::vector<QZ_ID> sources;
    for (int i = 0; i < 2; ++i) sources.push_back(theClipBoard.GetSourceObject(i)->GetID());
    // Both lists are sorted before the comparison, so the test does not depend on the order in
    // which the selected rows are copied.
    std::sort(sources.begin(), sources.end());
    std::vector<QZ_ID> expected{QzObjectAttributes::GetAttributeParameter(box, speed)->GetID(),
                                QzObjectAttributes::GetAttributeParameter(box, weight)->GetID()};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(sources, expected);
    theClipBoard.Clear(1);
}

TEST_F(AttributePageTest, PasteNeedsOneParameterOfTheSameType) {
    const int speed = FloatType("Velocity");
    const int flag = manager->RegisterNewAttributeType("Pennant", QzGUID{0, 0}, 19, 3);
    QzObjectAttributes::SetAttribute(box, speed);
    QzObjectAttributes::SetAttribute(box, flag);
    Qz3dEntity* other = Cube("Other", 1.0f, WyVector(3, 0, 0));
    QzObjectAttributes::SetAttribute(other, speed);
    QzParameterOut* source = QzObjectAttributes::GetAttributeParameter(other, speed);
    ASSERT_NE(source, nullptr);
    source->SetStringValue(const_cast<char*>("2.5"));
    view->SelectSubSetup(kPageParameter);
    view->HandleViewEvent(view, view->GetWindow(), WM_COMMAND, kIdFirstTab + static_cast<UINT>(kPageAttribute), 0);
    // An empty clipboard is tried first and must be refused with a message, even though rows are
    // selected.
    theClipBoard.Clear(0);
    SelectAll();
    Key('V', true);
    EXPECT_EQ(Status(), "Nothing to paste");
    theClipBoard.AddObject(source->GetID(), source->GetID(), 0);
    bar->PrintMessage("", 0);
    Key('V', true);
    // The selection contains "Pennant", which has no value. An empty status shows that such a row
    // is passed over without a message.
    EXPECT_EQ(Status(), "") << "the row without a value is skipped";
    char text[32] = {};
    QzObjectAttributes::GetAttributeParameter(box, speed)->GetStringValue(text, 0);
    EXPECT_EQ(std::string(text).substr(0, 3), "2.5");
    CUIKListCell* shown = nullptr;
    // Picks the row that has a value cell, so the check does not depend on how the two rows are
    // sorted.
    for (int i = 0; i < List()->GetRowCount(); ++i)
        if (CUIKListCell* cell = List()->GetCell(List()->GetRow(i), 1)) shown = cell;
    ASSERT_NE(shown, nullptr);
    ASSERT_NE(shown->GetText(), nullptr);
    EXPECT_EQ(std::string(shown->GetText()).substr(0, 3), "2.5") << "the list was repainted";
    // A row of another type refuses, the others still take the value.
    const int count =
        manager->RegisterNewAttributeType("Label", QzGetParameterManager()->ParameterNameToGuid("String"), 19, 3);
    QzObjectAttributes::SetAttribute(box, count);
    // The source is changed without filling the clipboard again. The new value 4.5 tells this
    // paste from the earlier one, and its arrival below shows that pasting reads the parameter's
    // current value.
    source->SetStringValue(const_cast<char*>("4.5"));
    app.center->SendNotification(47, nullptr, nullptr);
    ASSERT_EQ(List()->GetRowCount(), 3);
    SelectAll();
    Key('V', true);
    EXPECT_EQ(Status(), "Parameters are not of same type");
    QzObjectAttributes::GetAttributeParameter(box, speed)->GetStringValue(text, 0);
    // The mismatch is reported but does not stop the paste: the row of the matching type has still
    // received the value.
    EXPECT_EQ(std::string(text).substr(0, 3), "4.5");
    theClipBoard.Clear(0);
}

}  // namespace
