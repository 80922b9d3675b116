// The count and element rows on real groups and data arrays.
#include <gtest/gtest.h>

#include <cstdint>

#include "OpsTestSupport.h"
#include "Qz2/QzDataArray.h"
#include "Qz2/QzGroup.h"

using namespace opstest;

namespace {
// Object inputs and outputs hold the object's id as a 32-bit integer, so the tests compare ids and
// not pointers.
std::int32_t Id(QzObject* o) { return static_cast<std::int32_t>(o->GetID()); }
}  // namespace

TEST(OpsContainers, GroupCountAndElements) {
    QzGroup group("ops-group");
    QzGroup first("ops-first"), second("ops-second");
    ASSERT_EQ(group.AddObject(&first), QZ_OK);
    ASSERT_EQ(group.AddObject(&second), QZ_OK);

    EXPECT_EQ(Op(QZOP_GET_COUNT, "Integer", "Group").A(Id(&group)).Do<std::int32_t>(), 2);
    // Indices start at 0, so 1 names the second and last object added.
    EXPECT_EQ(
        Op(QZOP_GET_ELEMENT, "Basic Object", "Group", "Integer").A(Id(&group)).B(std::int32_t{1}).Do<std::int32_t>(),
        Id(&second));
    // Past the end the output keeps what it held.
    EXPECT_EQ(Op(QZOP_GET_ELEMENT, "Basic Object", "Group", "Integer")
                  .A(Id(&group))
                  .B(std::int32_t{2})
                  .Prior(std::int32_t{7})
                  .Do<std::int32_t>(),
              7);
    // Locals are destroyed in reverse order, so second and first go before group; clearing it now
    // keeps it from listing objects that are gone.
    group.Clear();
}

TEST(OpsContainers, DataArrayLineCount) {
    QzDataArray* array = CreateQzDataArray("ops-array");
    ASSERT_NE(array, nullptr);
    array->AddColumn(QZ_ARRAY_INT, "n");
    for (int i = 0; i < 3; ++i) array->AddLine();
    // The array has one column and three lines, so a count of columns would show as 1.
    EXPECT_EQ(Op(QZOP_GET_COUNT, "Integer", "Array").A(Id(array)).Do<std::int32_t>(), 3);
    // Another class in the input answers nothing.
    QzGroup group("ops-not-array");
    EXPECT_EQ(Op(QZOP_GET_COUNT, "Integer", "Array").A(Id(&group)).Prior(std::int32_t{5}).Do<std::int32_t>(), 5);
}
