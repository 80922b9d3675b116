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
#include "SetupPictures.h"
#include "setups/attributes/UIKAttributeListBox.h"
#include "uikit/UIKApp.h"
#include "uikit/UIKEntity.h"

using namespace setuptest;

namespace {

// The stub panel: a plain child window of the height asked, recording the
// protocol messages it hears.
int gPanelHeight = 40;
std::vector<UINT> gPanelHeard;
LPARAM gPanelShown = 0;  // the parameter of the last kPanelShowValue

LRESULT CALLBACK PanelProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m >= kPanelStoreValue && m <= kPanelEdited) gPanelHeard.push_back(m);
    if (m == kPanelShowValue) gPanelShown = l;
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

// The list with its measuring open to the tests.
class MeasuredList : public CUIKAttributeListBox {
public:
    using CUIKAttributeListBox::MeasureItem;
};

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
        gPanelHeight = 40;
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
    MeasuredList list;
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

// Headers, and the attributes under each, follow their names whatever the
// letter case; a category whose name begins another's still has its own
// header.
TEST_F(AttributeListTest, GroupsAndTheirAttributesFollowTheirNames) {
    manager->AddCategory("Foo", 3);
    manager->AddCategory("Fo", 3);
    Type("Gamma", "Foo", false);
    Type("Beta", "Fo", false);
    Type("alpha", "Foo", false);
    Type("Loose", nullptr, false);
    Type("Zed", "aaa", false);
    list.Fill();
    EXPECT_EQ(Rows(), (std::vector<std::string>{"0:aaa:40", "1:Zed:20L", "0:Fo:40", "1:Beta:20L", "0:Foo:40",
                                                "1:alpha:20L", "1:Gamma:20L", "0:No Category:40", "1:Loose:20L"}));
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

// A header is 40 high and as wide as the three columns; a row without panel
// 20 high over the name and type columns; a row with a panel two pixels
// taller than the panel's client area (at least 20) and as wide as the name
// and type columns, the panel and one pixel.
TEST_F(AttributeListTest, RowsAreMeasuredByTheirRecords) {
    // Each panel is made at the height asked when its attribute is listed.
    Type("Plain", "Cat", false);
    gPanelHeight = 8;
    Type("Small", "Cat", true);
    list.Fill();
    gPanelHeight = 99;
    Type("Tall", "Cat", true);
    list.Fill();
    ASSERT_EQ(list.GetCount(), 4);
    struct Case {
        UINT height, width;
    };
    const Case cases[] = {{40, 400}, {20, 300}, {20, 421}, {101, 421}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        MEASUREITEMSTRUCT mis{};
        mis.CtlType = ODT_LISTBOX;
        mis.itemID = static_cast<UINT>(i);
        mis.itemData = list.GetItemData(i);
        list.MeasureItem(&mis);
        EXPECT_EQ(mis.itemHeight, cases[i].height);
        EXPECT_EQ(mis.itemWidth, cases[i].width);
    }
}

// What a header and an attribute row paint, pixel by pixel: the tab and its
// lines, the column titles' band, the row's fill (white once selected), its
// closing white line and the grey column lines of a typed attribute, which a
// chain's continuation row carries on; the panels sit right of the type
// column. A category name longer than the tab
// runs on, on the tab's grey, to the end of the row.
TEST_F(AttributeListTest, HeadersAndRowsPaintTheirParts) {
    constexpr std::uint32_t dark = 0x808080, light = 0xC8C8C8, black = 0x000000, white = 0xFFFFFF;
    list.SetColumnWidth(0, 160);
    list.SetColumnWidth(1, 120);
    gPanelHeight = 30;
    Type("Speed", "Motion", true);
    list.Fill();
    gPanelHeight = 299;
    Type("Travel", "Motion", true);
    list.Fill();
    ASSERT_EQ(Rows(), (std::vector<std::string>{"0:Motion:40", "1:Speed:31L", "1:Travel:255", "2:Travel:45L"}));
    // Placed and shown as soon as listed, right of the type column.
    for (int row : {1, 2}) {
        SCOPED_TRACE(row);
        HWND panel = list.GetRecord(row)->panel;
        RECT placed{};
        ::GetWindowRect(panel, &placed);
        POINT at{placed.left, placed.top};
        list.ScreenToClient(&at);
        RECT item{};
        list.GetItemRect(row, &item);
        EXPECT_EQ(at.x, 281);
        EXPECT_EQ(at.y, item.top);
        EXPECT_TRUE(::IsWindowVisible(panel));
    }
    auto pixels = [this](std::initializer_list<std::pair<POINT, std::uint32_t>> points) {
        list.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        for (const auto& [p, colour] : points) {
            SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
            EXPECT_EQ(Pixel(&list, p.x, p.y), colour);
        }
    };
    pixels({{{2, 2}, dark},
            {{100, 10}, black},
            {{130, 5}, light},
            {{130, 19}, black},
            {{150, 22}, dark},
            {{160, 30}, black},
            {{280, 30}, black},
            {{300, 39}, black},
            {{150, 45}, light},
            {{3, 69}, light},
            {{3, 70}, white},
            {{160, 50}, dark},
            {{280, 50}, dark},
            {{150, 340}, light},
            {{160, 340}, dark},
            {{280, 340}, dark},
            {{3, 369}, light},
            {{3, 370}, white}});
    // The texts start 6 pixels into their columns: the category name in
    // white, the column titles, the attribute's name and its type's in black
    // (smoothed: counted by the pixels clearly lighter or darker than the
    // ground).
    auto inked = [this](const RECT& area, std::uint32_t ground, bool white) {
        int n = 0;
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x) {
                const int tone = static_cast<int>((Pixel(&list, x, y) >> 8) & 0xFF);
                const int base = static_cast<int>((ground >> 8) & 0xFF);
                if (white ? tone > base + 0x20 : tone < base - 0x20) ++n;
            }
        return n;
    };
    struct Text {
        const char* what;
        int x, top, bottom;
        std::uint32_t ground;
        bool white;
    };
    const Text texts[] = {{"category", 6, 1, 18, dark, true}, {"Name", 6, 21, 38, dark, false},
                          {"Type", 166, 21, 38, dark, false}, {"Value", 286, 21, 38, dark, false},
                          {"Speed", 6, 41, 60, light, false}, {"Float", 166, 41, 60, light, false}};
    for (const Text& t : texts) {
        SCOPED_TRACE(t.what);
        EXPECT_GT(inked(RECT{t.x, t.top, t.x + 30, t.bottom}, t.ground, t.white), 10);
        EXPECT_EQ(inked(RECT{t.x - 5, t.top, t.x, t.bottom}, t.ground, t.white), 0);
    }
    RECT panel{};
    ::GetWindowRect(list.GetRecord(1)->panel, &panel);
    POINT at{panel.left, panel.top};
    list.ScreenToClient(&at);
    EXPECT_EQ(at.x, 281);
    EXPECT_EQ(at.y, 40);
    list.SetCurSel(1);
    pixels({{{150, 45}, white}});
    EXPECT_SHOWN_PICTURE(list.GetSafeHwnd(), "attributes/tests/pictures/attribute-list-speed-selected.png");

    list.SetColumnWidth(0, 100);
    Type("Damping", "A category name far longer than the tab", false);
    list.Fill();
    ASSERT_EQ(list.GetRecord(0)->kind, kAttributeHeaderRow);
    list.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    int onTheTabsGrey = 0;
    for (int y = 2; y < 18; ++y)
        if (Pixel(&list, 104, y) != light) ++onTheTabsGrey;
    EXPECT_GT(onTheTabsGrey, 4);
    EXPECT_SHOWN_PICTURE(list.GetSafeHwnd(), "attributes/tests/pictures/attribute-list-long-category.png");
}

// An attribute's name stands centred on its line, level with its type's name:
// an attribute named as its type shows the two words on the same pixel rows.
TEST_F(AttributeListTest, TheNameStandsLevelWithTheType) {
    constexpr int light = 0xC8;
    list.SetColumnWidth(0, 160);
    list.SetColumnWidth(1, 120);
    gPanelHeight = 30;
    Type("Float", "Motion", true);
    list.Fill();
    ASSERT_EQ(Rows(), (std::vector<std::string>{"0:Motion:40", "1:Float:31L"}));
    list.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    // The first and last pixel rows holding ink between x and x + 60.
    auto inkRows = [this](int x) {
        std::pair<int, int> rows{-1, -1};
        for (int y = 40; y < 70; ++y)
            for (int i = x; i < x + 60; ++i)
                if (static_cast<int>((Pixel(&list, i, y) >> 8) & 0xFF) < light - 0x20) {
                    if (rows.first < 0) rows.first = y;
                    rows.second = y;
                    break;
                }
        return rows;
    };
    const auto name = inkRows(6), type = inkRows(166);
    ASSERT_GE(type.first, 0);
    EXPECT_EQ(name, type);
}

// The list and the controls of its panels are black on the interface grey,
// with its brush.
TEST_F(AttributeListTest, ControlsAreBlackOnTheInterfaceGrey) {
    CBrush* brush = GetUIBrush(0xC8C8C8);
    ASSERT_NE(brush, nullptr);
    HDC dc = ::GetDC(list.GetSafeHwnd());
    struct Case {
        HWND to;
        UINT message;
    };
    const Case cases[] = {{list.GetSafeHwnd(), WM_CTLCOLOREDIT},
                          {list.GetSafeHwnd(), WM_CTLCOLORSTATIC},
                          {list.GetSafeHwnd(), WM_CTLCOLORBTN},
                          {top.GetSafeHwnd(), WM_CTLCOLORLISTBOX}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        ::SetTextColor(dc, 0x123456);
        ::SetBkColor(dc, 0x654321);
        const LRESULT answer =
            ::SendMessage(c.to, c.message, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(list.GetSafeHwnd()));
        EXPECT_EQ(reinterpret_cast<HBRUSH>(answer), static_cast<HBRUSH>(brush->GetSafeHandle()));
        EXPECT_EQ(::GetTextColor(dc), 0x000000u);
        EXPECT_EQ(::GetBkColor(dc), 0xC8C8C8u);
    }
    ::ReleaseDC(list.GetSafeHwnd(), dc);
}

// The commands and the panel protocol: values shown again on request, a
// parameter copied to the editor clipboard, an attribute removed by the
// Delete key, a panel's new size taken with the focus, and every panel
// storing its value when the list closes.
TEST_F(AttributeListTest, CommandsReachTheSelectedAttributeAndThePanels) {
    const int typed = Type("Copied", "Cat", true);
    const int plain = Type("Plain", "Cat", false);
    list.Fill();
    ASSERT_EQ(Rows(), (std::vector<std::string>{"0:Cat:40", "1:Copied:41L", "1:Plain:20L"}));
    QzParameterOut* parameter = QzObjectAttributes::GetAttributeParameter(box, typed);
    ASSERT_NE(parameter, nullptr);

    gPanelHeard.clear();
    gPanelShown = 0;
    list.RefreshValues();
    EXPECT_EQ(gPanelHeard, std::vector<UINT>{kPanelShowValue});
    EXPECT_EQ(gPanelShown, reinterpret_cast<LPARAM>(parameter));

    // The copy replaces what the clipboard held.
    theClipBoard.Clear(1);
    theClipBoard.AddObject(box->GetID(), box->GetID(), 0);
    list.SetCurSel(1);
    list.SendMessage(WM_COMMAND, 0x100, 0);
    ASSERT_EQ(theClipBoard.GetCount(), 1);
    EXPECT_EQ(theClipBoard.GetSourceID(theClipBoard.ItemAt(0)), parameter->GetID());
    theClipBoard.Clear(1);

    list.SetCurSel(2);
    list.SendMessage(WM_KEYUP, VK_DELETE, 0);
    EXPECT_FALSE(QzObjectAttributes::HasAttribute(box, plain));
    EXPECT_EQ(Rows(), (std::vector<std::string>{"0:Cat:40", "1:Copied:41L"}));

    ::SetFocus(top.GetSafeHwnd());
    ::SetWindowPos(list.GetRecord(1)->panel, nullptr, 0, 0, 180, 40, SWP_NOMOVE | SWP_NOZORDER);
    list.SendMessage(kPanelResized, 0, 0);
    EXPECT_EQ(::GetFocus(), list.GetSafeHwnd());
    EXPECT_EQ(list.GetColumnWidth(2), 181);
    EXPECT_EQ(list.GetTotalWidth(), 150 + 150 + 181);
    EXPECT_EQ(list.GetHorizontalExtent(), 150 + 150 + 181);

    // Closing stores once, and the destruction it leads to once more.
    gPanelHeard.clear();
    list.SendMessage(WM_CLOSE, 0, 0);
    EXPECT_EQ(gPanelHeard, (std::vector<UINT>{kPanelStoreValue, kPanelStoreValue}));
}

}  // namespace
