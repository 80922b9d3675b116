// The attribute page's sort orders, on rows made by hand: names without
// regard to case with the "last" rows at the end, categories without regard
// to case with uncategorised rows first and ties by name.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "setups/base/SetupAttributePage.h"
#include "uikit/UIKEntityListCtrl.h"

namespace {

constexpr std::uint32_t kLast = 0x100;

std::unique_ptr<CUIKListRow> MakeRow(const char* name, const char* category, std::uint32_t flags = 0) {
    auto row = std::make_unique<CUIKListRow>(name);
    row->flags = flags;
    if (category) {
        row->cellCount = 2;
        row->cells = new CUIKListCell*[2]();
        row->cells[0] = new CUIKListCell;
        row->cells[0]->SetText(category);
    }
    return row;
}

std::string Sorted(const std::vector<CUIKListRow*>& rows, CUIKCompareFunction compare) {
    std::vector<CUIKListRow*> order = rows;
    std::stable_sort(order.begin(), order.end(),
                     [compare](CUIKListRow* a, CUIKListRow* b) { return compare(&a, &b) < 0; });
    std::string names;
    for (CUIKListRow* r : order) names += std::string(static_cast<const char*>(r->text)) + " ";
    return names;
}

TEST(BaseAttributeSort, NamesAndCategoriesOrderTheRows) {
    std::vector<std::unique_ptr<CUIKListRow>> owned;
    owned.push_back(MakeRow("delta", "Zone"));
    owned.push_back(MakeRow("Alpha", "zone"));
    owned.push_back(MakeRow("beta", nullptr));
    owned.push_back(MakeRow("Gamma", "area"));
    owned.push_back(MakeRow("aaa", "Area", kLast));
    std::vector<CUIKListRow*> rows;
    for (auto& r : owned) rows.push_back(r.get());
    EXPECT_EQ(Sorted(rows, CompareAttributeNames), "Alpha beta delta Gamma aaa ");
    EXPECT_EQ(Sorted(rows, CompareAttributeCategories), "aaa beta Gamma Alpha delta ");
}

}  // namespace
