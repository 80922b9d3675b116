// From host to file: a host window shows the panels of an object's Float,
// Vector and Colour attributes, the author types into them and leaves each
// field, the host applies on PPM_CHANGED, and the composition saved and
// opened again holds the new values.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "ParamUiTest.h"
#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzAttributeManager.h"
#include "Qz2/QzAttributeSet.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzLevel.h"
#include "Qz2/QzManager.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzObjectManager.h"
#include "Qz2/QzParameter.h"
#include "Qz2/QzPlugin.h"
#include "zelktest/TestSupport.h"

namespace {

// Types into a control of a panel as an author does: focus, all text
// selected, keys, then the focus leaves for the host.
void TypeInto(HWND panel, int id, const char* text, HWND leaveTo) {
    HWND edit = GetDlgItem(panel, id);
    SetFocus(edit);
    SendMessage(edit, EM_SETSEL, 0, -1);
    puitest::Pump();
    puitest::TypeText(text);
    SetFocus(leaveTo);
    puitest::Pump();
}

TEST(EndToEnd, AttributesEditedInPanelsSurviveSaveAndLoad) {
    puitest::Host host;
    ASSERT_TRUE(host.Started());
    QzParsePluginDll((zelktest::BinDir() / "Plugins").string().c_str());
    QzLevel* level = CreateQzLevel("level");
    QzSetCurrentLevel(level);
    QzAttributeManager* am = QzGetAttributeManager();
    const int speed = am->RegisterNewAttributeType("Speed", puitest::Type("Float")->Guid, 19, 0);
    const int target = am->RegisterNewAttributeType("Target", puitest::Type("Vector")->Guid, 19, 0);
    const int tint = am->RegisterNewAttributeType("Tint", puitest::Type("Color(r,g,b,a)")->Guid, 19, 0);
    ASSERT_GE(speed, 0);
    ASSERT_GE(target, 0);
    ASSERT_GE(tint, 0);
    Qz3dEntity* entity = CreateQz3dEntity("mover");
    level->AddObject(entity);
    for (int type : {speed, target, tint}) QzObjectAttributes::SetAttribute(entity, type);

    {
        puitest::PanelHost panels(host.MainWindow(), 0, 0, 500, 400);
        HWND fp = panels.Add(QzObjectAttributes::GetAttributeParameter(entity, speed));
        HWND vp = panels.Add(QzObjectAttributes::GetAttributeParameter(entity, target));
        HWND cp = panels.Add(QzObjectAttributes::GetAttributeParameter(entity, tint));
        ASSERT_NE(fp, nullptr);
        ASSERT_NE(vp, nullptr);
        ASSERT_NE(cp, nullptr);
        // Placed one under the other.
        RECT f{}, v{};
        GetWindowRect(fp, &f);
        GetWindowRect(vp, &v);
        EXPECT_EQ(v.top, f.bottom);
        TypeInto(fp, 1013, "2.5", panels.Handle());
        TypeInto(vp, 1002, "7", panels.Handle());
        TypeInto(cp, 1041, "51", panels.Handle());
        EXPECT_EQ(panels.changed, 3);
    }

    zelktest::TempDir dir;
    const std::string path = (dir / "edited.qcp").string();
    QzObjectArray saved;
    saved.InsertRear(level);
    saved.InsertRear(entity);
    ASSERT_EQ(QzSave(path.c_str(), nullptr, &saved, 0), QZ_OK);
    QzClearAll();
    ASSERT_EQ(QzGetObjectByNameAndClass("mover", QZCID_3DENTITY), nullptr);

    QzObjectArray loaded;
    ASSERT_EQ(QzLoad(path.c_str(), nullptr, &loaded, 0), QZ_OK);
    auto* again = static_cast<Qz3dEntity*>(QzGetObjectByNameAndClass("mover", QZCID_3DENTITY));
    ASSERT_NE(again, nullptr);
    QzParameterOut* s = QzObjectAttributes::GetAttributeParameter(again, "Speed");
    QzParameterOut* t = QzObjectAttributes::GetAttributeParameter(again, "Target");
    QzParameterOut* c = QzObjectAttributes::GetAttributeParameter(again, "Tint");
    ASSERT_NE(s, nullptr);
    ASSERT_NE(t, nullptr);
    ASSERT_NE(c, nullptr);
    float speedValue = 0.0f, vector[3] = {}, colour[4] = {};
    s->GetValue(&speedValue, 1);
    t->GetValue(vector, 1);
    c->GetValue(colour, 1);
    EXPECT_FLOAT_EQ(speedValue, 2.5f);
    EXPECT_FLOAT_EQ(vector[1], 7.0f);
    EXPECT_FLOAT_EQ(colour[1], 51.0f / 255.0f);
}

}  // namespace
