// What each class of the framework answers for itself: the class id its
// constructors store (every constructor of a class, since each sets it on its
// own), and the bases the object counts as derived from, and not from,
// through IsUIObjectOfClass.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "Qz2/QzTypes.h"
#include "uikit/UIKAction.h"
#include "uikit/UIKButton.h"
#include "uikit/UIKDialogWindow.h"
#include "uikit/UIKEditor.h"
#include "uikit/UIKEntity.h"
#include "uikit/UIKFrame.h"
#include "uikit/UIKGDIManager.h"
#include "uikit/UIKGraphicItem.h"
#include "uikit/UIKListCtrl.h"
#include "uikit/UIKMainWindow.h"
#include "uikit/UIKMenuBar.h"
#include "uikit/UIKMenuButton.h"
#include "uikit/UIKNotification.h"
#include "uikit/UIKObject.h"
#include "uikit/UIKPopupMenu.h"
#include "uikit/UIKSimpleControls.h"
#include "uikit/UIKStatusBar.h"
#include "uikit/UIKString.h"
#include "uikit/UIKWindow.h"
#include "uikit_windows.h"

namespace {

// Neither this class nor the two below set a class id, so the id read from them is the one the
// framework's constructor stored.
class Receiver : public CUIKNotificationReceiver {
public:
    int ReceiveNotification(CUIKNotification*) override { return 0; }
};

class Editor : public CUIKEditor {
public:
    // The null arguments are enough here, because the tests only construct the editor, ask its
    // class and release it.
    Editor() : CUIKEditor(QzGUID(7, 8), nullptr, nullptr) {}
    int ReceiveNotification(CUIKNotification*) override { return 0; }
    CUIKView* CreateView(CUIKString) override { return nullptr; }
};

class View : public CUIKView {
public:
    // Both constructors are passed on, so that each constructor of the base gets its own row in
    // the table.
    View() = default;
    explicit View(CUIKEditor* editor) : CUIKView(editor) {}
    LRESULT HandleViewEvent(CUIKView*, CUIKWindow*, UINT, WPARAM, LPARAM) override { return 0; }
};

// Builds a full class id from its low part: C(0x49) is 0xC0000049. It keeps the tables short and
// independent of the named constants.
constexpr std::uint32_t C(std::uint32_t n) { return 0xC0000000u + n; }

class Identities : public uiktest::WindowTest {
protected:
    // The panel is made after the base fixture is set up and released before the base is torn
    // down, so it exists only while the fixture's own windows do.
    void SetUp() override {
        WindowTest::SetUp();
        panel = MakeWindow("Panel", RECT{0, 0, 400, 300});
    }
    void TearDown() override {
        panel->Release();
        WindowTest::TearDown();
    }
    // The rows capture the fixture, not this pointer, so each reads the panel at the moment its
    // object is made.
    CUIKWindow* panel = nullptr;
};

// One row of a table. An empty list of bases still means two checks, since CheckClasses asks each
// object about the root class and its own id as well.
struct ClassCase {
    const char* what;
    // A function rather than a ready object, so that an object exists only while its own row is
    // checked. Each constructor gets a separate function, whose result converts to the common base
    // pointer.
    std::function<CUIKObject*()> make;
    std::uint32_t classId;
    std::vector<std::uint32_t> bases;     // the object counts as derived from each
    std::vector<std::uint32_t> notBases;  // and from none of these
    // Rows that leave this out are not checked for a window at all, so a false here doesn't claim
    // that the object has none.
    bool window = false;                  // a framework window whose constructor makes its window
};

// Each object is made, asked its class and its bases, and let go.
void CheckClasses(const std::vector<ClassCase>& cases) {
    for (const ClassCase& c : cases) {
        // Names the row in a failure message, as the line numbers are the same for every row.
        SCOPED_TRACE(c.what);
        CUIKObject* o = c.make();
        // A failed ASSERT returns from this function, so the rows after it are not run, while a
        // failed EXPECT lets the table go on.
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(o->GetClassID(), c.classId) << std::hex << o->GetClassID();
        EXPECT_EQ(IsUIObjectOfClass(o, UIK_CLASS_OBJECT), 1);
        EXPECT_EQ(IsUIObjectOfClass(o, c.classId), 1);
        for (std::uint32_t base : c.bases) EXPECT_EQ(IsUIObjectOfClass(o, base), 1) << std::hex << base;
        // The negative checks matter as much as the positive ones: an answer of 1 to everything
        // would pass all the lines above.
        for (std::uint32_t base : c.notBases) EXPECT_EQ(IsUIObjectOfClass(o, base), 0) << std::hex << base;
        if (c.window) {
            // The table holds plain object pointers, so the cast is needed to reach GetWnd. It
            // gives null if a row marked as a window makes something else.
            auto* w = dynamic_cast<CUIKWindow*>(o);
            ASSERT_NE(w, nullptr);
            // A non-null wrapper is not enough: IsWindow asks the system whether the handle behind
            // it belongs to a living window.
            EXPECT_TRUE(w->GetWnd() && ::IsWindow(w->GetWnd()->GetSafeHwnd()));
        }
        // Letting go inside the loop keeps the windows of one row from staying under the panel or
        // the top window during the next.
        o->Release();
    }
}

}  // namespace

TEST_F(Identities, EachObjectClassStoresItsOwnClassIdAndCountsAsItsBases) {
    // Made outside the table because one view row is built on it. It has to outlive that view, so
    // its release comes after CheckClasses returns.
    Editor* editor = new Editor;
    // Close pairs are tested in both directions: an action is no action manager (0x02, 0x13) and
    // the manager is no action, and likewise for editor and view (0x06, 0x07) and for entity and
    // entity set (0x0A, 0x08).
    CheckClasses({
        {"plain object", [] { return new CUIKObject("plain"); }, C(0x00), {}, {C(0x06), C(0x07), C(0x49)}},
        {"action",
         [] { return new CUIKAction("Act", "A", "Acts", nullptr, 1, nullptr, 0); },
         C(0x02),
         {},
         {C(0x13), C(0x04)}},
        {"action manager", [] { return new CUIKActionManager; }, C(0x13), {}, {C(0x02)}},
        {"notification", [] { return new CUIKNotification(5, nullptr, nullptr); }, C(0x04), {}, {C(0x05), C(0x14)}},
        {"copied notification",
         [] {
             // The original lives on the stack and is gone when the function returns, so
             // everything asked afterwards is answered by the copy alone.
             CUIKNotification n(6, nullptr, nullptr);
             return new CUIKNotification(n);
         },
         C(0x04),
         {},
         {C(0x05)}},
        {"receiver", [] { return new Receiver; }, C(0x05), {}, {C(0x04), C(0x06)}},
        {"notification center", [] { return new CUIKNotificationCenter; }, C(0x14), {}, {C(0x04), C(0x05)}},
        {"editor", [] { return new Editor; }, C(0x06), {}, {C(0x07), C(0x24)}},
        {"view", [] { return new View; }, C(0x07), {}, {C(0x06), C(0x29)}},
        {"view of an editor", [editor] { return new View(editor); }, C(0x07), {}, {C(0x06), C(0x29)}},
        {"entity", [] { return new CUIKEntity; }, C(0x0A), {}, {C(0x08)}},
        {"entity of an object", [] { return new CUIKEntity(static_cast<QzObject*>(nullptr)); }, C(0x0A), {}, {C(0x08)}},
        {"entity at a place", [] { return new CUIKEntity(3, "info", 1, 2); }, C(0x0A), {}, {C(0x08)}},
        {"named entity", [] { return new CUIKEntity(3, "name", "info", nullptr); }, C(0x0A), {}, {C(0x08)}},
        {"entity set", [] { return new CUIKEntitySet; }, C(0x08), {}, {C(0x0A)}},
        {"copied entity set",
         [] {
             // The source is itself built with a place and a text, and the copy is made through a
             // pointer to it. As with the notification, only the copy is left to be asked.
             CUIKEntitySet one(3, "info");
             return new CUIKEntitySet(&one);
         },
         C(0x08),
         {},
         {C(0x0A)}},
        {"entity set at a place", [] { return new CUIKEntitySet(3, "info", 1, 2); }, C(0x08), {}, {C(0x0A)}},
        {"entity set of one", [] { return new CUIKEntitySet(3, "info"); }, C(0x08), {}, {C(0x0A)}},
        {"entity set of a text", [] { return new CUIKEntitySet(CUIKString("text")); }, C(0x08), {}, {C(0x0A)}},
        {"named entity set", [] { return new CUIKEntitySet(3, "name", "info", nullptr); }, C(0x08), {}, {C(0x0A)}},
        {"GDI manager", [] { return new CUIKGDIManager("Another"); }, C(0x79), {}, {C(0x49)}},
    });
    editor->Release();
}

TEST_F(Identities, EachWindowClassStoresItsOwnClassIdAndCountsAsItsBases) {
    // A rectangle 100 wide and 30 high. Each lambda takes its own copy.
    RECT r{10, 10, 110, 40};
    // The casts choose the constructor: panel selects the one for a framework window, the cast of
    // top the one for a plain CWnd, and a typed null the one for that pointer type. An id need not
    // single out one C++ class: the ghost-line drawer answers 0x56 like a dialog window, and combo
    // box and edit share 0x59. The status bar, main window, frame and menu bar do not count as
    // 0x49, and the controls rest on 0x84 instead.
    CheckClasses({
        {"window", [] { return new CUIKWindow; }, C(0x49), {}, {C(0x56), C(0x84)}},
        {"window on a made window",
         [] { return new CUIKWindow(static_cast<CUIKWinWnd*>(nullptr)); },
         C(0x49),
         {},
         {C(0x56)}},
        {"window in a framework window",
         [this, r] { return new CUIKWindow("W", r, panel, WS_CHILD); },
         C(0x49),
         {},
         {C(0x56)},
         true},
        {"window in a plain window",
         [this, r] { return new CUIKWindow("W", r, static_cast<CWnd*>(&top), WS_CHILD); },
         C(0x49),
         {},
         {C(0x56)},
         true},
        {"dialog window", [] { return new CUIKDialogWindow; }, C(0x56), {C(0x49)}, {C(0x84)}},
        {"dialog window in a plain window",
         [this, r] { return new CUIKDialogWindow("D", r, static_cast<CWnd*>(&top), 12, 0, 0, 0); },
         C(0x56),
         {C(0x49)},
         {C(0x84)},
         true},
        {"dialog window in a framework window",
         [this, r] { return new CUIKDialogWindow("D", r, panel, 12, 0, 0, 0); },
         C(0x56),
         {C(0x49)},
         {C(0x84)},
         true},
        {"dialog window made later",
         [this, r] {
             auto* d = new CUIKDialogWindow;
             // Wipes the id the constructor stored, so the 0x56 found later can only have been set
             // by Create. Without this line the row would pass even if Create set nothing.
             d->SetClassID(0);
             d->Create("D", r, static_cast<CWnd*>(&top), 12, 0, 0, 0);
             return d;
         },
         C(0x56),
         {C(0x49)},
         {C(0x84)},
         true},
        {"ghost-line drawer", [] { return new CUIKDrawer(2); }, C(0x56), {C(0x49)}, {}},
        {"status bar", [] { return new CUIKStatusBar; }, C(0x52), {}, {C(0x49)}},
        {"main window", [] { return new CUIKMainWindow; }, C(0x51), {}, {C(0x49), C(0x50)}},
        {"frame", [] { return new CUIKFrame; }, C(0x50), {}, {C(0x49), C(0x51)}},
        {"menu bar", [] { return new CUIKMenuBar; }, C(0x53), {}, {C(0x49), C(0x84)}},
        {"tab bar", [this] { return new CUIKTabBar(&top); }, C(0x66), {C(0x84)}, {C(0x49)}},
        {"graphic item",
         [this, r] { return CUIKGraphicItem::CreateCUIKGraphicItem("item", 0, r, 0, panel, 5, nullptr); },
         C(0x57),
         {},
         {C(0x84), C(0x58)}},
        {"button in a framework window",
         [this, r] { return new CUIKButton("B", r, 0, panel, 61, CUIK_BUTTON_PUSH); },
         C(0x58),
         {C(0x84)},
         {C(0x49)}},
        {"button in a plain window",
         [this, r] { return new CUIKButton("B", r, 0, static_cast<CWnd*>(&top), 62, CUIK_BUTTON_PUSH); },
         C(0x58),
         {C(0x84)},
         {C(0x49)}},
        {"combo box",
         [this, r] { return new CUIKComboBox(r, 0, panel, 63, CBS_DROPDOWNLIST); },
         C(0x59),
         {C(0x84)},
         {C(0x49)}},
        {"edit in a framework window", [this, r] { return new CUIKEdit(r, 0, panel, 64); }, C(0x59), {C(0x84)}, {}},
        {"edit in a plain window",
         [this, r] { return new CUIKEdit(r, 0, static_cast<CWnd*>(&top), 65); },
         C(0x59),
         {C(0x84)},
         {}},
        {"menu button", [] { return new CUIKMenuButton; }, C(0x60), {C(0x84)}, {C(0x49)}},
        {"popup menu", [] { return new CUIKPopupMenu; }, C(0x61), {C(0x84)}, {C(0x49)}},
        {"popup menu of a window", [this] { return new CUIKPopupMenu(panel); }, C(0x61), {C(0x84)}, {}},
        {"popup menu of a plain window",
         [this] { return new CUIKPopupMenu(static_cast<CWnd*>(&top)); },
         C(0x61),
         {C(0x84)},
         {}},
        {"popup menu over a menu",
         [] { return new CUIKPopupMenu(static_cast<CMenu*>(nullptr)); },
         C(0x61),
         {C(0x84)},
         {}},
        {"list control", [this, r] { return new CUIKListCtrl(r, 0, panel, 66); }, C(0x64), {C(0x84)}, {C(0x49)}},
        {"slider", [this, r] { return new CUIKSlider(r, 0, panel, 67); }, C(0x65), {C(0x84)}, {C(0x49)}},
    });
}

// The class ids that no class of the framework stores itself but the other
// folders' classes and the derivation table rest on.
TEST(UIKIdentities, TheBaseIdsOfOtherFoldersHaveTheirNumbers) {
    struct Case {
        const char* what;
        std::uint32_t constant;
        std::uint32_t number;
    };
    // The numbers are written out in full, so changing a constant fails here even if all the code
    // using it changes along. The graph node's 268 lies outside the 0xC0000000 range of the
    // others.
    const Case cases[] = {
        {"setup editor", UIK_CLASS_SETUPEDITOR, 0xC0000024u},
        {"setup view", UIK_CLASS_SETUPVIEW, 0xC0000029u},
        {"control", UIK_CLASS_CONTROL, 0xC0000084u},
        {"graph node", UIK_GRAPHNODE_CLASS, 268u},
    };
    for (const Case& c : cases) EXPECT_EQ(c.constant, c.number) << c.what;
    // A setup view's class counts as a setup view and a view; a view's not
    // as a setup view.
    EXPECT_EQ(IsUIClassDerivedFrom(0xC0000072u, UIK_CLASS_SETUPVIEW), 1);
    // This asks about two bare ids, the class first and the base second, so no object or window is
    // needed and the test does without the fixture.
    EXPECT_EQ(IsUIClassDerivedFrom(UIK_CLASS_VIEW, UIK_CLASS_SETUPVIEW), 0);
}
