// Every setup editor as the editor factory finds it by its type name: the
// editor's class id, GUID, uniqueness and name, and its default view's class
// id and name, with the bases each counts as derived from; none keeps interface
// data in a composition.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Qz2/QzInterfaceObjectManager.h"
#include "SetupFixture.h"
#include "uikit/UIKEditor.h"
#include "uikit/UIKEditorRegistry.h"
#include "uikit/UIKObject.h"

using namespace setuptest;

namespace {

constexpr std::uint32_t C(std::uint32_t n) { return 0xC0000000u + n; }

class SetupIdentities : public Setup {
protected:
    void SetUp() override { StartSetups(); }
};

}  // namespace

TEST_F(SetupIdentities, EachTypeNameMakesItsEditorAndDefaultView) {
    struct Case {
        const char* type;
        std::uint32_t editorClass;
        QzGUID guid;
        int unique;
        const char* view;
        std::uint32_t viewClass;
        bool setupKind;     // counted as a setup editor and a setup view
        bool named = true;  // the view takes the default view's name (a light's takes its type's later)
    };
    const Case cases[] = {
        {"CameraEditor", C(0x71), QzGUID(0x023E7DEE, 0x46053B01), 0, "Camera Setup", C(0x72), true},
        {"LightEditor", C(0x73), QzGUID(0x023E7DEE, 0x46053B02), 0, "Light Setup", C(0x74), true, false},
        {"CurveEditor", C(0x77), QzGUID(0x023E7DEE, 0x46053B03), 0, "Curve Setup", C(0x78), true},
        {"FrameEditor", C(0x75), QzGUID(0x023E7DEE, 0x46053B04), 0, "Frame Setup", C(0x76), true},
        {"3DObjectEditor", C(0x104), QzGUID(0x023E7DEE, 0x46053B05), 0, "3D Object Setup", C(0x105), true},
        {"GroupEditor", C(0x89), QzGUID(0x023E7DEE, 0x46053B0C), 0, "Group Setup", C(0x8A), true},
        {"TextureEditor", C(0x92), QzGUID(0x023E7DEE, 0x46053B06), 0, "Texture Setup", C(0x93), true},
        {"MeshEditor", C(0x87), QzGUID(0x023E7DEE, 0x46053B07), 0, "Mesh Setup", C(0x88), true},
        {"GridEditor", C(0xA0), QzGUID(0x75F150EF, 0x085E607B), 1, "Grid Setup", C(0xA1), true},
        {"Sound Editor", C(0x23), QzGUID(0x5D9D6874, 0x4E6C1401), 0, "Sound Setup", C(0x33), true},
        {"Time Manager Editor", C(0xA2), QzGUID(0x0B417DBA, 0x05574C47), 1, "Time Manager", C(0xA3), false},
        {"MaterialEditor", C(0x96), QzGUID(0x023E7DEE, 0x46053B08), 0, "Material Setup", C(0x97), true},
        {"Sprite2DEditor", C(0x102), QzGUID(0x023E7DEE, 0x46053B0A), 0, "2D Sprite Setup", C(0x103), true},
        {"Sprite3DEditor", C(0x85), QzGUID(0x023E7DEE, 0x46053B09), 0, "3D Sprite Setup", C(0x86), true},
        {"DataArray Editor", C(0x10E), QzGUID(0x023E7DEE, 0x46053B0B), 0, "Array Setup", C(0x10F), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        CUIKEditorConstructor make = FindEditorConstructor(c.type);
        ASSERT_NE(make, nullptr);
        CUIKEditor* editor = make();
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->GetClassID(), c.editorClass) << std::hex << editor->GetClassID();
        EXPECT_EQ(editor->GetGUID(), c.guid);
        EXPECT_EQ(editor->IsUnique(), c.unique);
        EXPECT_STREQ(editor->GetName(), c.type);
        EXPECT_EQ(IsUIObjectOfClass(editor, UIK_CLASS_EDITOR), 1);
        EXPECT_EQ(IsUIObjectOfClass(editor, UIK_CLASS_SETUPEDITOR), c.setupKind ? 1 : 0);
        EXPECT_EQ(IsUIObjectOfClass(editor, UIK_CLASS_VIEW), 0);
        CUIKView* view = editor->CreateView(c.view);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->GetClassID(), c.viewClass) << std::hex << view->GetClassID();
        EXPECT_EQ(view->GetEditor(), editor);
        if (c.named) {
            EXPECT_STREQ(view->GetName(), c.view);
        }
        EXPECT_EQ(IsUIObjectOfClass(view, UIK_CLASS_VIEW), 1);
        EXPECT_EQ(IsUIObjectOfClass(view, UIK_CLASS_SETUPVIEW), c.setupKind ? 1 : 0);
        EXPECT_EQ(IsUIObjectOfClass(view, UIK_CLASS_EDITOR), 0);
        // A view name the editor does not know makes no view.
        EXPECT_EQ(editor->CreateView("No Such Setup"), nullptr);
        // A setup keeps no interface data in a composition.
        QzInterfaceObjectManager* data = CreateQzInterfaceObjectManager();
        EXPECT_EQ(editor->SaveInterfaceData(data), 0);
        EXPECT_EQ(data->GetChunkCount(), 0);
        QzDestroyObject(data);
        editor->Release();
    }
}
