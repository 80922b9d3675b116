// What the application's full-screen command reads and keeps in the editor:
// the remembered view and its context, the player's mode, the resumed tool
// actions, and the camera lists filled again on the way back.
#include "Layout3DFixture.h"

using l3dtest::Layout;

namespace {

// Calls the editor's full-screen services through CUIK3DEditorServices and compares the answers
// with the editor's own fields, the layout view and its camera box. StartLayout prepares the
// editor and its view before each test, and one test sets a bare editor beside them. The first
// test remembers the view before asking for that view's context. The camera test changes the mode
// and the view's camera, refreshes the lists, then reads the box back as ids in entry order.
class FullScreen : public Layout {
protected:
    void SetUp() override { StartLayout(); }
    // The item data of an entry is the camera's id, so comparing this vector checks content, order
    // and duplicates at once. A missing box gives an empty vector because the loop tests the
    // pointer first.
    std::vector<QZ_ID> Listed() {
        std::vector<QZ_ID> ids;
        CUIKComboBox* list = view->GetComboBox(kLayoutCameraList);
        for (int i = 0; list && i < list->GetCount(); ++i) ids.push_back(static_cast<QZ_ID>(list->GetItemData(i)));
        return ids;
    }
};

TEST_F(FullScreen, TheFirstLayoutViewIsRememberedWithItsContext) {
    QzRenderContext* context = GiveContext(64, 48);
    ASSERT_NE(context, nullptr);
    CUIK3DEditorServices* services = editor;
    // With no tool view to start from, the GetToolView check below can pass only if
    // RememberFullScreenView sets one.
    editor->SetToolView(nullptr);
    EXPECT_EQ(services->RememberFullScreenView(), 1);
    EXPECT_EQ(editor->GetToolView(), view);
    EXPECT_EQ(services->GetFullScreenViewContext(), context->GetID());
    // The player's choice and the recorded context are the editor's fields.
    editor->m_settings.playerRenderModeIndex = 2;
    // The mode is 2 and the driver 1, so two getters that were swapped would show.
    editor->m_settings.playerDriverIndex = 1;
    EXPECT_EQ(services->GetFullScreenMode(), 2);
    EXPECT_EQ(services->GetFullScreenDriver(), 1);
    services->SetFullScreenContext(context->GetID());
    EXPECT_EQ(editor->m_fullScreenContextId, context->GetID());
    EXPECT_EQ(services->GetFullScreenContext(), context->GetID());
}

TEST_F(FullScreen, AnEditorWithoutLayoutViewsHasNothingToShow) {
    CUIK3DEditor bare;
    EXPECT_EQ(static_cast<CUIK3DEditorServices&>(bare).RememberFullScreenView(), 0);
    EXPECT_EQ(static_cast<CUIK3DEditorServices&>(bare).GetFullScreenViewContext(), 0u);
}

TEST_F(FullScreen, TheCurrentToolsActionsAreResumed) {
    // The two asserts below make sure the action first runs and is then suspended; without them
    // the last check would also pass for an action that was never suspended.
    editor->SetCurrentTool(kToolMove, 0, 0);
    CUIKActionManager* actions = app.actions;
    const CUIKString move = editor->m_toolNames[kToolMove];
    ASSERT_TRUE(actions->IsActionRunning(move));
    actions->SuspendAction(move);
    ASSERT_TRUE(actions->IsActionSuspended(move));
    static_cast<CUIK3DEditorServices*>(editor)->ResumeToolActions();
    EXPECT_FALSE(actions->IsActionSuspended(move));
}

TEST_F(FullScreen, CamerasAreListedAgainAndAnAuthoringViewTakesTheLastOne) {
    QzRenderContext* context = GiveContext(64, 48);
    ASSERT_NE(context, nullptr);
    QzCamera* inScene = Add(CreateQzCamera("In Scene"));
    // Neither this camera nor the helper goes through Add. The interface flag set on the helper is
    // what gets it listed, while this one is expected to stay out.
    QzCamera* elsewhere = CreateQzCamera("Elsewhere");
    QzCamera* helper = CreateQzCamera("Helper");
    helper->SetBeObjectFlags(helper->GetBeObjectFlags() | kInterfaceObjectFlag);
    for (QzCamera* c : {inScene, elsewhere, helper}) editor->m_cameras->InsertRear(c);
    std::vector<QZ_ID> expected;
    for (editor->m_authorCameras->Reset(); !editor->m_authorCameras->EndOfList(); editor->m_authorCameras->Next())
        expected.push_back(editor->m_authorCameras->GetDataId());
    expected.push_back(inScene->GetID());
    expected.push_back(helper->GetID());
    struct Case {
        int authoring;
        QZ_ID before;
        QZ_ID after;
    } const cases[] = {
        {0, elsewhere->GetID(), elsewhere->GetID()},  // playing: the view keeps its camera
        {1, elsewhere->GetID(), helper->GetID()},     // authoring: the last one listed
        {1, inScene->GetID(), inScene->GetID()},      // a listed camera stays
    };
    // All cases refresh the same box, so getting the same ids three times also shows that a
    // refresh replaces the entries instead of adding to them.
    for (const Case& c : cases) {
        editor->m_authoringMode = c.authoring;
        view->SetCameraId(c.before);
        static_cast<CUIK3DEditorServices*>(editor)->RefreshViewCameraLists();
        EXPECT_EQ(Listed(), expected);
        EXPECT_EQ(view->GetCameraId(), c.after) << c.authoring;
        CUIKComboBox* list = view->GetComboBox(kLayoutCameraList);
        const int selected = list->GetCurSel();
        if (c.after == elsewhere->GetID())
            EXPECT_LT(selected, 0);
        else
            EXPECT_EQ(static_cast<QZ_ID>(list->GetItemData(selected)), c.after);
    }
    editor->m_authoringMode = 1;
}

}  // namespace
