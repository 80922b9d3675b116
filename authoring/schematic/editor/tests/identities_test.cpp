// The schematic editor and its view as the framework knows them: the type
// name the editor is found by, its GUID, class ids and uniqueness, and the
// bases each counts as derived from by the framework's derivation table.
#include <cstdint>
#include <vector>

#include "SchematicFixture.h"
#include "uikit/UIKEditorRegistry.h"
#include "uikit/UIKObject.h"

namespace {

using stest::Schematic;

TEST_F(Schematic, TheEditorAndItsViewCarryTheirIdentities) {
    EXPECT_NE(FindEditorConstructor("SchematicEditor"), nullptr);
    EXPECT_EQ(editor->GetGUID(), QzGUID(0x739F553F, 0x13F22052));
    EXPECT_EQ(editor->IsUnique(), 0);
    CUIKView* second = editor->CreateView("Schematic ");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetEditor(), editor);
    struct Case {
        const char* what;
        CUIKObject* object;
        std::uint32_t classId;
        std::vector<std::uint32_t> bases;
        std::vector<std::uint32_t> notBases;
    };
    const Case cases[] = {
        {"editor", editor, 0xC0000021u, {UIK_CLASS_EDITOR}, {UIK_CLASS_SETUPEDITOR, UIK_CLASS_VIEW}},
        {"view", second, 0xC0000031u, {UIK_CLASS_VIEW}, {UIK_CLASS_SETUPVIEW, UIK_CLASS_EDITOR}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.object->GetClassID(), c.classId) << std::hex << c.object->GetClassID();
        for (std::uint32_t base : c.bases) EXPECT_EQ(IsUIObjectOfClass(c.object, base), 1) << std::hex << base;
        for (std::uint32_t base : c.notBases) EXPECT_EQ(IsUIObjectOfClass(c.object, base), 0) << std::hex << base;
    }
}

}  // namespace
