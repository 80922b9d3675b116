// Every manager editor as the application's factory makes it by its type
// name: the editor's class id, GUID, uniqueness and name, its views' class
// ids in order, and whether each counts as an editor or a view by the
// framework's fixed derivation table (the later managers' ids stand in none
// of its rows).
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "ManagersFixture.h"
#include "managers/organizer/Organizer.h"
#include "uikit/UIKEditor.h"
#include "uikit/UIKObject.h"
#include "zelktest/TestSupport.h"

namespace {

using Identities = mgrtest::ManagersApp;

constexpr std::uint32_t C(std::uint32_t n) { return 0xC0000000u + n; }

}  // namespace

TEST_F(Identities, EachTypeNameMakesItsEditorAndViews) {
    struct Case {
        const char* type;
        std::uint32_t editorClass;
        QzGUID guid;
        int unique;
        std::vector<std::uint32_t> viewClasses;
        bool listed;  // the derivation table counts the editor as one
    };
    // The views the derivation table counts as views.
    const std::vector<std::uint32_t> listedViews = {C(0x27), C(0x80), C(0x82)};
    const Case cases[] = {
        {"Organizer", C(0x19), QzGUID(0x7B18424D, 0x6CCF71C3), 1, {C(0x27)}, true},
        {"Level Editor", C(0x81), QzGUID(0x2CCF3D9F, 0x70B03155), 0, {C(0x80)}, true},
        {"HTML Editor", C(0x83), QzGUID(0x33D5019B, 0x6DE55ED8), 0, {C(0x82)}, true},
        {"Watch Editor", C(0x109), QzGUID(0x8C734F30, 0x27967875), 0, {C(0x108)}, false},
        {"Attribut Manager Editor", C(0x10A), QzGUID(0xF1B5D2EA, 0xF722F75D), 0, {C(0x10B)}, false},
        {"Hierarchy Manager Editor", C(0x10C), QzGUID(0x20C95378, 0x1198258A), 0, {C(0x10D)}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // The organizer is made at start-up and is the only one of its kind.
        CUIKEditor* editor = c.unique ? theCUIKApp.GetEditor(c.type) : theCUIKApp.CreateEditor(c.type, 2, -1);
        WinPumpMessages();
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->GetClassID(), c.editorClass) << std::hex << editor->GetClassID();
        EXPECT_EQ(editor->GetGUID(), c.guid);
        EXPECT_EQ(editor->IsUnique(), c.unique);
        EXPECT_STREQ(editor->GetName(), c.type);
        EXPECT_EQ(theCUIKApp.GetEditorByGUID(c.guid) != nullptr, true);
        EXPECT_EQ(IsUIObjectOfClass(editor, UIK_CLASS_EDITOR), c.listed ? 1 : 0);
        EXPECT_EQ(IsUIObjectOfClass(editor, UIK_CLASS_SETUPEDITOR), 0);
        EXPECT_EQ(IsUIObjectOfClass(editor, UIK_CLASS_VIEW), 0);
        std::vector<std::uint32_t> classes;
        for (int i = 0; editor->GetView(i); ++i) {
            CUIKView* view = editor->GetView(i);
            classes.push_back(view->GetClassID());
            EXPECT_EQ(view->GetEditor(), editor);
            bool listed = std::find(listedViews.begin(), listedViews.end(), view->GetClassID()) != listedViews.end();
            EXPECT_EQ(IsUIObjectOfClass(view, UIK_CLASS_VIEW), listed ? 1 : 0) << std::hex << view->GetClassID();
            EXPECT_EQ(IsUIObjectOfClass(view, UIK_CLASS_SETUPVIEW), 0);
        }
        EXPECT_EQ(classes, c.viewClasses);
    }
    // A resource database the organizer shows is a view of its own class.
    zelktest::TempDir dir;
    const std::string rsc = (dir / "Ids.rsc").string();
    ASSERT_EQ(OrganizerEditor::CreateDataDatabase(rsc), 1);
    auto* organizer = dynamic_cast<OrganizerEditor*>(theCUIKApp.GetOrganizerEditor());
    ASSERT_NE(organizer, nullptr);
    ResourceDatabaseView* database = organizer->AddResourceDatabase(rsc, RESOURCE_DB_DATA);
    ASSERT_NE(database, nullptr);
    EXPECT_EQ(database->GetClassID(), C(0x101));
    EXPECT_EQ(IsUIObjectOfClass(database, UIK_CLASS_VIEW), 0);
}
