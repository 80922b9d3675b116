// Views that take nothing dropped on them: a drag ending over one ends for
// good, its set goes back to its owner and nothing of the view changes.
#include <functional>
#include <string>

#include "OrganizerFixture.h"
#include "managers/attributes/AttributeManager.h"
#include "managers/common/ManagerViews.h"
#include "managers/hierarchy/HierarchyEditor.h"
#include "managers/reference/OnlineReference.h"
#include "managers/watch/WatchEditor.h"
#include "uikit/UIKEntity.h"
#include "uikit/UIKMessages.h"

namespace {

using orgtest::OrganizerApp;
using RefusedDrops = OrganizerApp;

// The default view of the editor of that type name, made by the factory.
CUIKView* DefaultView(const char* editorName, const char* viewName) {
    CUIKEditor* editor = theCUIKApp.CreateEditor(editorName, 2, -1);
    WinPumpMessages();
    return editor ? editor->GetView(CUIKString(viewName)) : nullptr;
}

TEST_F(RefusedDrops, ADragEndingOverTheViewEndsAndGivesItsSetBack) {
    struct Case {
        const char* view;
        std::function<CUIKView*()> make;
    };
    const Case cases[] = {
        {"Online Reference", [] { return DefaultView(kHtmlEditorName, kOnlineReferenceViewName); }},
        {"Watch View", [] { return DefaultView(kWatchEditorName, kWatchViewName); }},
        {"Hierarchy View", [] { return DefaultView(kHierarchyEditorName, kHierarchyViewName); }},
        {"Attributes Manager", [] { return DefaultView(kAttributeManagerEditorName, kAttributeManagerViewName); }},
        {"Building Blocks", [this] { return organizer->GetView(0); }},
        {"Zelk Resources", [this] { return Make("Media", RESOURCE_DB_DATA); }},
    };
    CUIKMainWindow* main = theCUIKApp.GetMainWindow();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.view);
        CUIKView* view = c.make();
        ASSERT_NE(view, nullptr);
        auto* set = new CUIKEntitySet(0, "dragged");
        // The drag owns its picture from here on.
        ASSERT_EQ(main->BeginDrag(set, MakeManagerIconList({385}), 0, 0, nullptr, 0), 0);
        ASSERT_TRUE(main->IsDragging());
        ASSERT_EQ(set->GetRefCount(), 2);
        view->HandleWindowMessage(view->GetWindow(), CUIKWM_CLICK, 0, 0);
        EXPECT_FALSE(main->IsDragging());
        EXPECT_EQ(set->GetRefCount(), 1);
        set->Release();
    }
}

}  // namespace
