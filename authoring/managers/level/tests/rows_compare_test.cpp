// The row comparison of entity lists that the mesh setup sorts its channels
// with.
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "LevelFixture.h"
#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzEngine.h"
#include "host/EntityRows.h"
#include "uikit/UIKEntityListCtrl.h"

namespace {

using leveltest::LevelApp;
using EntityRows = LevelApp;

// A qsort comparator promises just the sign of its result, so the tests compare signs: 7 gives 1 -
// 0 = 1, -3 gives 0 - 1 = -1, and 0 stays 0.
int Sign(int v) { return (v > 0) - (v < 0); }

std::unique_ptr<CUIKListRow> TextRow(const char* text, std::uint32_t flags = 0) {
    auto row = std::make_unique<CUIKListRow>(text);
    row->flags = flags;
    return row;
}

// The row keeps the object's id and not a pointer, so a row can still be made for an object that
// has been destroyed.
std::unique_ptr<CUIKListRow> ObjectRow(QZ_ID id) {
    auto row = std::make_unique<CUIKListRow>();
    row->object = id;
    row->flags = UIK_ROW_OBJECT;
    return row;
}

TEST_F(EntityRows, PinnedRowsFirstThenNamesWithoutCaseAndMissingNamesFirst) {
    Qz3dEntity* zed = AddEntity("Zed");
    Qz3dEntity* gone = AddEntity("Gone");
    // The id is read while the object still exists; after QzDestroyObject the pointer must not be
    // used.
    const QZ_ID goneId = gone->GetID();
    QzDestroyObject(gone);
    struct Case {
        const char* what;
        std::unique_ptr<CUIKListRow> a, b;
        int sign;
    };
    Case cases[] = {
        {"pinned first", TextRow("z", 0x400), TextRow("a"), -1},
        {"pinned both by name", TextRow("b", 0x400), TextRow("a", 0x400), 1},
        {"case ignored", TextRow("apple"), TextRow("Banana"), -1},
        {"same name", TextRow("Mesh"), TextRow("mesh"), 0},
        {"object name against text", ObjectRow(zed->GetID()), TextRow("alpha"), 1},
        {"missing text first", TextRow(""), TextRow("a"), -1},
        {"named after missing", TextRow("a"), TextRow(""), 1},
        {"two missing are equal", TextRow(""), TextRow(""), 0},
        {"deleted object has no name", ObjectRow(goneId), TextRow("x"), -1},
    };
    for (Case& c : cases) {
        CUIKListRow* a = c.a.get();
        CUIKListRow* b = c.b.get();
        EXPECT_EQ(Sign(CompareEntityRows(&a, &b)), c.sign) << c.what;
        // Swapping the arguments must flip the sign, and a tie must stay a tie, as -0 is 0; qsort
        // needs this symmetry.
        EXPECT_EQ(Sign(CompareEntityRows(&b, &a)), -c.sign) << c.what << ", reversed";
    }
}

TEST_F(EntityRows, SortingGivesOneOrderWhereverTheRowsLie) {
    std::vector<std::unique_ptr<CUIKListRow>> rows;
    rows.push_back(TextRow("b"));
    rows.push_back(TextRow(""));
    rows.push_back(TextRow("A"));
    rows.push_back(TextRow("z", 0x400));
    rows.push_back(TextRow(""));
    // The second pass sorts the same rows from reversed input. qsort is not stable, so the two
    // empty rows may trade places; comparing names instead of pointers keeps that from mattering.
    // The 0x400 row "z" leads, then the empty names, then "A" before "b".
    for (int pass = 0; pass < 2; ++pass) {
        std::vector<CUIKListRow*> order;
        for (auto& r : rows) order.push_back(r.get());
        if (pass) std::reverse(order.begin(), order.end());
        std::qsort(order.data(), order.size(), sizeof(CUIKListRow*), CompareEntityRows);
        std::vector<std::string> names;
        for (CUIKListRow* r : order) names.push_back(static_cast<const char*>(r->text));
        EXPECT_EQ(names, (std::vector<std::string>{"z", "", "", "A", "b"})) << "pass " << pass;
    }
}

}  // namespace
