// The Select tool driven as the action manager drives it: clicks with and
// without Ctrl, what a click takes when several things lie under the mouse,
// the drag distance that shows the band, and the nested run inside another
// tool.
#include <algorithm>
#include <vector>

#include "Layout3DFixture.h"
#include "Qz2/Qz2dEntity.h"
#include "Qz2/QzBodyPart.h"
#include "Qz2/QzCharacter.h"

using l3dtest::Layout;

namespace {

class SelectToolTest : public Layout {
protected:
    void SetUp() override {
        StartLayout();
        GiveContext(64, 48);
        editor->SetToolView(view);
        a = Add(CreateQz3dEntity("A"));
        b = Add(CreateQz3dEntity("B"));
        c = Add(CreateQz3dEntity("C"));
        character = Add(CreateQz3dEntity("Character"));
        flat = Add(CreateQz2dEntity("Flat"));
    }
    void Pass() { app.actions->ProcessActions(); }
    void Under(QzObject* e3, QzObject* e2, QzObject* ch) {
        editor->m_picked3dEntityId = e3 ? e3->GetID() : 0;
        editor->m_picked2dEntityId = e2 ? e2->GetID() : 0;
        editor->m_pickedCharacterId = ch ? ch->GetID() : 0;
    }
    void Press(int x, int y) {
        editor->m_mouseX = x;
        editor->m_mouseY = y;
        editor->m_mouseButtons = 1;
        editor->m_mouseDeltaX = editor->m_mouseDeltaY = 0;
        Pass();
    }
    void Release() {
        editor->m_mouseButtons = 0;
        editor->m_mouseDeltaX = editor->m_mouseDeltaY = 0;
        Pass();  // leaves the band
        Pass();  // applies
    }
    // A band drawn from (10, 10) to (40, 40) and let go; false when no band showed.
    bool DragABand() {
        Press(10, 10);
        editor->m_mouseX = editor->m_mouseY = 40;
        editor->m_mouseDeltaX = editor->m_mouseDeltaY = -30;
        Pass();
        const bool shown = editor->m_rubberBandActive == 1;
        Release();
        return shown;
    }
    void Select(const std::vector<QzObject*>& objects) {
        editor->m_selection->Clear();
        for (QzObject* o : objects) editor->m_selection->InsertRear(o);
    }
    std::vector<QzObject*> Selected() {
        std::vector<QzObject*> out;
        for (int i = 0; i < editor->GetSelectionCount(); ++i) out.push_back(editor->GetSelectedObject(i));
        return out;
    }
    Qz3dEntity *a = nullptr, *b = nullptr, *c = nullptr, *character = nullptr;
    Qz2dEntity* flat = nullptr;
};

TEST_F(SelectToolTest, AClickSelectsTogglesOrKeepsByCtrlAndByWhatLiesUnderTheMouse) {
    editor->SetCurrentTool(kToolSelect, kLayoutSelectButton, 0);
    Pass();
    ASSERT_EQ(host.action, "Select Objects");
    struct Case {
        const char* what;
        std::vector<QzObject*> before;
        QzObject *e3, *e2, *ch;
        int ctrl;
        std::vector<QzObject*> after;
    };
    const Case cases[] = {
        {"one of three", {a, b, c}, b, nullptr, nullptr, 0, {b}},
        {"the only one again", {b}, b, nullptr, nullptr, 0, {}},
        {"ctrl adds", {a}, b, nullptr, nullptr, 1, {a, b}},
        {"ctrl toggles off", {a, b}, a, nullptr, nullptr, 1, {b}},
        {"another without ctrl", {a, b}, c, nullptr, nullptr, 0, {c}},
        {"empty space", {a, b}, nullptr, nullptr, nullptr, 0, {}},
        {"empty space with ctrl", {a, b}, nullptr, nullptr, nullptr, 1, {a, b}},
        {"2D entity before the 3D one", {}, a, flat, character, 0, {flat}},
        {"character of the body part", {}, a, nullptr, character, 0, {character}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Select(k.before);
        Under(k.e3, k.e2, k.ch);
        editor->m_ctrlDown = k.ctrl;
        Press(20, 20);
        Release();
        EXPECT_EQ(Selected(), k.after);
        EXPECT_EQ(app.actions->IsActionRunning("Select"), 1);
    }
}

TEST_F(SelectToolTest, TheBandShowsOnlyPastTheSystemDragDistance) {
    editor->SetCurrentTool(kToolSelect, kLayoutSelectButton, 0);
    Pass();
    const int dx = ::GetSystemMetrics(68), dy = ::GetSystemMetrics(69);
    struct Case {
        int x, y, shown;
    };
    const Case cases[] = {{dx, 0, 0}, {0, dy, 0}, {dx + 1, 0, 1}, {0, dy + 1, 1}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.x << "," << k.y);
        Under(nullptr, nullptr, nullptr);
        Press(10, 10);
        editor->m_mouseX = 10 + k.x;
        editor->m_mouseY = 10 + k.y;
        editor->m_mouseDeltaX = -k.x;
        editor->m_mouseDeltaY = -k.y;
        Pass();
        EXPECT_EQ(editor->m_rubberBandActive, k.shown);
        Release();
        EXPECT_EQ(editor->m_rubberBandActive, 0);
    }
}

// A band drawn over empty space replaces the selection with what it holds,
// nothing; with Ctrl the selection stays and the band only adds.
TEST_F(SelectToolTest, ABandOverEmptySpaceEmptiesTheSelectionUnlessCtrlIsHeld) {
    editor->SetCurrentTool(kToolSelect, kLayoutSelectButton, 0);
    Pass();
    for (int ctrl : {0, 1}) {
        SCOPED_TRACE(ctrl ? "with ctrl" : "without ctrl");
        Select({a, b});
        Under(nullptr, nullptr, nullptr);
        editor->m_ctrlDown = ctrl;
        ASSERT_TRUE(DragABand());
        const std::vector<QzObject*> kept{a, b};
        EXPECT_EQ(Selected(), ctrl ? kept : std::vector<QzObject*>());
    }
}

// What a band holds replaces the selection; a body part brings its
// character instead of itself.
TEST_F(SelectToolTest, ABandOverABodyPartSelectsItsCharacter) {
    QzCharacter* hero = Add(CreateQzCharacter("Hero"));
    QzBodyPart* arm = Add(CreateQzBodyPart("Arm"));
    ASSERT_EQ(hero->AddBodyPart(arm), 0);
    auto record = [&](Qz3dEntity* e, QZRECT extents) {
        HelperRecord r{};
        r.extents = extents;
        r.entity = e->GetID();
        e->GetWorldMatrix(r.world);
        view->m_helpers.Add(r);
    };
    view->m_helpers.count = 0;
    record(arm, QZRECT{15, 15, 20, 20});
    record(a, QZRECT{25, 15, 30, 20});
    editor->SetCurrentTool(kToolSelect, kLayoutSelectButton, 0);
    Pass();
    Select({b});
    Under(nullptr, nullptr, nullptr);
    editor->m_ctrlDown = 0;
    ASSERT_TRUE(DragABand());
    std::vector<QzObject*> selected = Selected();
    std::sort(selected.begin(), selected.end(), [](QzObject* x, QzObject* y) { return x->GetID() < y->GetID(); });
    std::vector<QzObject*> expected{hero, a};
    std::sort(expected.begin(), expected.end(), [](QzObject* x, QzObject* y) { return x->GetID() < y->GetID(); });
    EXPECT_EQ(selected, expected);
}

TEST_F(SelectToolTest, NestedItShowsNoTextAndAClickOnAnEntityHandsBackAtOnce) {
    host.action = "before";
    editor->m_auxTool = kToolSelect;
    app.actions->StartAction("Select", view);
    Pass();
    EXPECT_EQ(host.action, "before");
    Under(a, nullptr, nullptr);
    Press(30, 30);  // the button is still down: no band first
    EXPECT_EQ(Selected(), std::vector<QzObject*>{a});
    EXPECT_EQ(editor->m_auxTool, 0);
    EXPECT_EQ(app.actions->IsActionRunning("Select"), 0);
}

TEST_F(SelectToolTest, SelectAllDuplicateAndRemoveFromScene) {
    // Select all: the scene's 3D entities first, then its 2D ones, even a
    // 3D entity that joined the scene after the 2D one.
    Qz3dEntity* late = Add(CreateQz3dEntity("Late"));
    EXPECT_EQ(editor->ClearSelection(11, 1, 0), 1);
    const int all = editor->GetSelectionCount();
    ASSERT_GE(all, 3);
    EXPECT_EQ(editor->GetSelectedObject(all - 1), flat);
    EXPECT_EQ(editor->GetSelectedObject(all - 2), late);
    // Duplicate takes the reference grid out and keeps the rest as it was.
    editor->m_gridEntityId = b->GetID();
    Select({a, b});
    const int before = level->GetObjectCount();
    editor->ClearSelection(2, 1, 0);
    EXPECT_EQ(Selected(), std::vector<QzObject*>{a});
    EXPECT_EQ(level->GetObjectCount(), before + 1);
    // Removing from the scene leaves curve points where they are.
    QzCurvePoint* point = Add(CreateQzCurvePoint("Point"));
    Select({a, point});
    editor->ClearSelection(5, 1, 0);
    EXPECT_EQ(editor->GetSelectionCount(), 0);
    EXPECT_FALSE(scene->IsObjectHere(a));
    EXPECT_TRUE(scene->IsObjectHere(point));
}

}  // namespace
