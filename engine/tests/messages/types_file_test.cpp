// Message and attribute type numbers held by parameters survive a save and
// a load into an engine that numbers the same names differently.
#include <gtest/gtest.h>

#include <string>

#include "MessageTestSupport.h"
#include "Qz2/QzAttributeManager.h"
#include "Qz2/QzFile.h"
#include "Qz2/QzManager.h"
#include "Qz2/QzMessageManager.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzParameter.h"
#include "zelktest/TestSupport.h"

using msgtest::kAttributeGuid;
using msgtest::kMessageGuid;

namespace {

std::int32_t ValueOf(const char* name) {
    auto* p = static_cast<QzParameterOut*>(QzGetObjectByName(name, QZCID_PARAMETEROUT, nullptr));
    // No type has the number -100, so a parameter that the load did not bring back fails the
    // comparison.
    std::int32_t value = -100;
    if (p) p->GetValue(&value, 0);
    return value;
}

TEST(TypeFiles, NumbersAreTranslatedByNameThroughAFile) {
    QzMessageManager* messages = QzGetMessageManager();
    QzAttributeManager* attributes = QzGetAttributeManager();
    messages->AddMessageType("Ping");
    std::int32_t pong = messages->AddMessageType("Pong");
    std::int32_t speed = attributes->RegisterNewAttributeType("Speed", QzGUID{0, 0}, QZCID_BEOBJECT, 0);
    QzParameterOut* m = CreateQzParameterOut("message", kMessageGuid);
    QzParameterOut* a = CreateQzParameterOut("attribute", kAttributeGuid);
    ASSERT_EQ(m->SetValue(&pong), QZ_OK);
    ASSERT_EQ(a->SetValue(&speed), QZ_OK);

    zelktest::TempDir dir;
    std::string path = (dir / "types.qcp").string();
    QzFile* file = CreateQzFile();
    ASSERT_EQ(file->StartSave(path.c_str(), 0), QZ_OK);
    // The two parameters are the only objects saved, so the types they hold, Pong and Speed, are
    // the only ones in use.
    file->SaveObject(m, 0);
    file->SaveObject(a, 0);
    ASSERT_EQ(file->EndSave(), QZ_OK);
    DeleteQzFile(file);
    // The originals are destroyed, so that the lookup by name in ValueOf can only find the loaded
    // copies.
    QzDestroyObject(m);
    QzDestroyObject(a);

    messages->PreClearAll();
    attributes->PreClearAll();
    // Four other names come first, so Pong moves from 3, after the two defaults and Ping, to 6.
    // Two names ahead of Speed shift it in the same way.
    for (const char* n : {"x", "y", "z", "w"}) messages->AddMessageType(n);
    std::int32_t newPong = messages->AddMessageType("Pong");
    for (const char* n : {"p", "q"}) attributes->RegisterNewAttributeType(n, QzGUID{0, 0}, QZCID_BEOBJECT, 0);
    std::int32_t newSpeed = attributes->RegisterNewAttributeType("Speed", QzGUID{0, 0}, QZCID_BEOBJECT, 0);
    // With equal numbers an untranslated value would pass the checks below, so the test stops here
    // in that case.
    ASSERT_NE(newPong, pong);
    ASSERT_NE(newSpeed, speed);

    QzObjectArray* array = CreateQzObjectArray();
    QzFile* reader = CreateQzFile();
    ASSERT_EQ(reader->Load(path.c_str(), array, 0), QZ_OK);
    DeleteQzFile(reader);
    EXPECT_EQ(ValueOf("message"), newPong);
    EXPECT_EQ(ValueOf("attribute"), newSpeed);
    // "Ping" was not used by any parameter: it was not saved, so not added.
    EXPECT_EQ(messages->GetMessageTypeCount(), newPong + 1);
    DeleteQzObjectArray(array);
}

}  // namespace
