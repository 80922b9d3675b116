// The 3D layout's editors and view as the framework knows them: the type
// names they are found by, their GUIDs, class ids, names and uniqueness, and
// the bases each counts as derived from by the framework's derivation table
// (the snapshot editor's id stands in none of its rows).
#include <cstdint>
#include <vector>

#include "Layout3DFixture.h"
#include "Qz2/QzInterfaceObjectManager.h"
#include "Qz2/QzStateChunk.h"
#include "layout3d/UIK3DEditor.h"
#include "layout3d/UIK3DLayoutView.h"
#include "uikit/UIKEditorRegistry.h"
#include "uikit/UIKObject.h"

namespace {

using Identities = l3dtest::Layout;

TEST_F(Identities, TheEditorsAndTheLayoutViewCarryTheirIdentities) {
    StartLayout();
    CUIKEditorConstructor make3D = FindEditorConstructor("3DEditor");
    CUIKEditorConstructor makeSnapShots = FindEditorConstructor("SnapShots Editor");
    ASSERT_NE(make3D, nullptr);
    ASSERT_NE(makeSnapShots, nullptr);
    CUIKEditor* snapshots = makeSnapShots();
    ASSERT_NE(snapshots, nullptr);
    struct Case {
        const char* what;
        CUIKObject* object;
        std::uint32_t classId;
        const char* name;  // null: not checked
        std::vector<std::uint32_t> bases;
        std::vector<std::uint32_t> notBases;
    };
    const Case cases[] = {
        {"3D layout editor",
         editor,
         0xC0000018u,
         "3DEditor",
         {UIK_CLASS_EDITOR},
         {UIK_CLASS_SETUPEDITOR, UIK_CLASS_VIEW}},
        {"layout view", view, 0xC0000026u, nullptr, {UIK_CLASS_VIEW}, {UIK_CLASS_SETUPVIEW, UIK_CLASS_EDITOR}},
        {"snapshot editor", snapshots, 0xC0000091u, "SnapShots Editor", {}, {UIK_CLASS_EDITOR, UIK_CLASS_VIEW}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.object->GetClassID(), c.classId) << std::hex << c.object->GetClassID();
        if (c.name) {
            EXPECT_STREQ(c.object->GetName(), c.name);
        }
        for (std::uint32_t base : c.bases) EXPECT_EQ(IsUIObjectOfClass(c.object, base), 1) << std::hex << base;
        for (std::uint32_t base : c.notBases) EXPECT_EQ(IsUIObjectOfClass(c.object, base), 0) << std::hex << base;
    }
    EXPECT_EQ(editor->GetGUID(), QzGUID(0x332D44F2, 0x183A4AFC));
    EXPECT_EQ(editor->IsUnique(), 1);
    EXPECT_EQ(view->GetEditor(), editor);
    EXPECT_EQ(snapshots->GetGUID(), QzGUID(0x558157ED, 0x0F5564EF));
    EXPECT_EQ(snapshots->IsUnique(), 0);
    snapshots->Release();
}

// The layout editor's interface data: one chunk of class 1 that opens with
// its identifier.
TEST_F(Identities, TheLayoutChunkCarriesItsClassAndIdentifier) {
    StartLayout();
    QzInterfaceObjectManager* data = CreateQzInterfaceObjectManager();
    EXPECT_EQ(editor->SaveInterfaceData(data), 1);
    ASSERT_EQ(data->GetChunkCount(), 1);
    QzStateChunk* chunk = data->GetChunk(0);
    EXPECT_EQ(chunk->GetChunkClassID(), 1);
    chunk->StartRead();
    EXPECT_EQ(chunk->ReadIdentifier(), 0xF0F0AAAAu);
    QzDestroyObject(data);
}

}  // namespace
