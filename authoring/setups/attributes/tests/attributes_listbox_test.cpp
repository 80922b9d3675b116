// The attribute list window over an object's attributes, with a stub edit
// panel of a chosen height standing in for the parameter type's panel:
// grouping by category, chains of rows for tall panels, removals, hidden
// types and categories, the panel protocol.
#include <string>
#include <vector>

#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzAttributeManager.h"
#include "Qz2/QzAttributeSet.h"
#include "Qz2/QzManager.h"
#include "Qz2/QzParameterManager.h"
#include "SetupFixture.h"
#include "setups/attributes/UIKAttributeListBox.h"

using namespace setuptest;

namespace {

// The stub panel: a plain child window of the height asked, recording the
// protocol messages it hears.
int gPanelHeight = 40;
std::vector<UINT> gPanelHeard;

LRESULT CALLBACK PanelProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m >= kPanelStoreValue && m <= kPanelEdited) gPanelHeard.push_back(m);
    return ::DefWindowProc(h, m, w, l);
}

HWND MakeStubPanel(QzParameterOut*, HWND parent, int) {
    static const char* cls = [] {
        WNDCLASS wc{};
        wc.lpfnWndProc = PanelProc;
        wc.lpszClassName = "StubPanel";
        ::RegisterClass(&wc);
        return "StubPanel";
    }();
    return ::CreateWindow(cls, "", WS_CHILD, 0, 0, 120, gPanelHeight, parent, nullptr, nullptr, nullptr);
}

class AttributeListTest : public Setup {
protected:
    void SetUp() override {
        StartSetups();
        manager = QzGetAttributeManager();
        QzParameterManager* pm = QzGetParameterManager();
        floatType = pm->GetParameterTypeDescription(pm->ParameterNameToGuid("Float"));
        ASSERT_NE(floatType, nullptr);
        savedUI = floatType->UIFunction;
        floatType->UIFunction = reinterpret_cast<QZ_PARAMETERUIFUNCTION>(&MakeStubPanel);
        box = Cube("Box", 1.0f, WyVector(0, 0, 0));
        ASSERT_TRUE(list.CreateList(&top, RECT{0, 0, 600, 460}, 77));
        list.SetObject(box);
        gPanelHeard.clear();
    }
    void TearDown() override {
        list.DestroyWindow();
        floatType->UIFunction = savedUI;
        Setup::TearDown();
    }
    int Type(const char* name, const char* category, bool panel, std::uint32_t flags = 3) {
        const QzGUID guid = panel ? QzGetParameterManager()->ParameterNameToGuid("Float") : QzGUID{0, 0};
        const int t = manager->RegisterNewAttributeType(name, guid, 19, flags);
        if (category) {
            if (manager->GetCategoryByName(category) < 0) manager->AddCategory(category, 3);
            manager->SetAttributeCategory(t, category);
        }
        QzObjectAttributes::SetAttribute(box, t);
        return t;
    }
    // Each row as kind:height.
    std::vector<std::string> Rows() {
        std::vector<std::string> rows;
        for (int i = 0; i < list.GetCount(); ++i) {
            const CUIKAttributeRow* r = list.GetRecord(i);
            CString text;
            list.GetText(i, text);
            rows.push_back(std::to_string(r ? r->kind : -1) + ":" + static_cast<const char*>(text) + ":" +
                           std::to_string(list.GetItemHeight(i)) + (r && r->last && r->kind ? "L" : ""));
        }
        return rows;
    }

    QzAttributeManager* manager = nullptr;
    QZ_PARAMETER_TYPE* floatType = nullptr;
    QZ_PARAMETERUIFUNCTION savedUI = nullptr;
    Qz3dEntity* box = nullptr;
    CUIKAttributeListBox list;
};

TEST_F(AttributeListTest, ATallPanelTakesAChainOfRows) {
    struct Case {
        int clientHeight;
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        {599, {"0:Tall:40", "1:Tall Speed:255", "2:Tall Speed:255", "2:Tall Speed:90L"}},
        {254, {"0:Tall:40", "1:Tall Speed:255L"}},
        {255, {"0:Tall:40", "1:Tall Speed:255", "2:Tall Speed:1L"}},
        {8, {"0:Tall:40", "1:Tall Speed:20L"}},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clientHeight);
        gPanelHeight = c.clientHeight;
        const int t = Type(("Tall Speed " + std::to_string(round++)).c_str(), "Tall", true);
        manager->SetAttributeNameByType(t, "Tall Speed");
        list.Fill();
        EXPECT_EQ(Rows(), c.rows);
        list.RemoveAttributeAt(1);
        EXPECT_EQ(list.GetCount(), 0) << "the chain and the emptied header go with the attribute";
        EXPECT_FALSE(QzObjectAttributes::HasAttribute(box, t));
    }
    EXPECT_EQ(gPanelHeard.size() >= 2u, true);
    EXPECT_EQ(gPanelHeard[0], kPanelCreated);
    EXPECT_EQ(gPanelHeard[1], kPanelShowValue);
}

TEST_F(AttributeListTest, APrefixOfACategoryNameGetsItsOwnHeader) {
    manager->AddCategory("Foo", 3);
    manager->AddCategory("Fo", 3);
    Type("Alpha", "Foo", false);
    Type("Beta", "Fo", false);
    Type("Gamma", "Foo", false);
    Type("Loose", nullptr, false);
    list.Fill();
    EXPECT_EQ(Rows(), (std::vector<std::string>{"0:Foo:40", "1:Alpha:20L", "1:Gamma:20L", "0:Fo:40", "1:Beta:20L",
                                                "0:No Category:40", "1:Loose:20L"}));
}

TEST_F(AttributeListTest, HiddenTypesAndCategoriesAreNeverListed) {
    manager->AddCategory("Secret", 4);
    Type("Shown", nullptr, false);
    Type("Veiled", nullptr, false, 4);
    Type("Inside", "Secret", false);
    list.Fill();
    EXPECT_EQ(Rows(), (std::vector<std::string>{"0:No Category:40", "1:Shown:20L"}));
    // An attribute removed elsewhere leaves at the next fill.
    QzObjectAttributes::RemoveAttribute(box, manager->GetAttributeTypeByName("Shown"));
    list.Fill();
    EXPECT_EQ(list.GetCount(), 0);
}

TEST_F(AttributeListTest, AGrownPanelRelaysItsChain) {
    gPanelHeight = 100;
    Type("Grow", "Grown", true);
    list.Fill();
    ASSERT_EQ(Rows(), (std::vector<std::string>{"0:Grown:40", "1:Grow:101L"}));
    const CUIKAttributeRow* r = list.GetRecord(1);
    ::SetWindowPos(r->panel, nullptr, 0, 0, 120, 300, SWP_NOMOVE | SWP_NOZORDER);
    list.SendMessage(kPanelResized, 0, 0);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"0:Grown:40", "1:Grow:255", "2:Grow:46L"}));
    ::SetWindowPos(r->panel, nullptr, 0, 0, 120, 50, SWP_NOMOVE | SWP_NOZORDER);
    list.SendMessage(kPanelResized, 0, 0);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"0:Grown:40", "1:Grow:51L"}));
    gPanelHeard.clear();
    list.SendMessage(kPanelEdited, reinterpret_cast<WPARAM>(r->panel), 0);
    EXPECT_EQ(gPanelHeard, std::vector<UINT>{kPanelStoreValue});
}

}  // namespace
