// The header control: items and their display order, layout and hit testing,
// what each style bit does, divider tracking, clicks, drags, owner and custom
// drawing.
#include <cstdio>

#include "listview_helpers.h"

using namespace lvtest;

namespace {

// 0x10000000 is WS_VISIBLE; 0x4A is HDS_DRAGDROP (0x40), HDS_HIDDEN (0x08) and HDS_BUTTONS (0x02).
constexpr DWORD kPartsStyle = 0x1000004A;  // visible, buttons, hidden, drag and drop

// For a child window the menu argument carries the control ID, which comes back in the
// notifications. Many coordinates in the tests rest on the default size of 300 by 20.
HWND MakeHeader(HWND parent, DWORD style, int id = 7, int w = 300, int h = 20) {
    return CreateWindowEx(0, WC_HEADERA, "", WS_CHILD | style, 0, 0, w, h, parent,
                          reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
}

// Appends by using the current item count as the insert index, so items are numbered in the order
// of the calls. Returns the new index, or -1 if the insert is refused.
int Add(HWND hd, const char* text, int width, int fmt = HDF_STRING | HDF_LEFT, LPARAM data = 0) {
    HDITEMA hi{};
    hi.mask = HDI_TEXT | HDI_WIDTH | HDI_FORMAT | HDI_LPARAM;
    hi.pszText = const_cast<LPSTR>(text);
    hi.cxy = width;
    hi.fmt = fmt;
    hi.lParam = data;
    return Header_InsertItem(hd, Header_GetItemCount(hd), &hi);
}

// Position in the result is the place on screen and the value is the item index, so {2, 0, 1}
// means item 2 is drawn first. The array is sized from the item count because the header refuses a
// count that differs from it.
std::vector<int> Order(HWND hd) {
    std::vector<int> o(static_cast<size_t>(Header_GetItemCount(hd)));
    EXPECT_TRUE(Header_GetOrderArray(hd, static_cast<int>(o.size()), o.data()));
    return o;
}

int Width(HWND hd, int i) {
    HDITEMA hi{};
    hi.mask = HDI_WIDTH;
    EXPECT_TRUE(Header_GetItem(hd, i, &hi));
    return hi.cxy;
}

// The header's own notifications, without the custom-draw ones of its painting.
std::vector<Note> HeaderNotes() {
    std::vector<Note> out;
    for (const Note& n : Notes())
        if (IsHeaderCode(n.code)) out.push_back(n);
    return out;
}

// Three items with right edges at 100, 160 and 210 in a header 300 wide, which leaves 210 to 300
// empty. The mouse positions in the tests are chosen from these edges, so changing a width here
// means changing them too.
struct HeaderFixture {
    HWND parent;
    HWND header;
    explicit HeaderFixture(DWORD style = WS_VISIBLE | HDS_BUTTONS) {
        parent = MakeParent();
        header = MakeHeader(parent, style);
        Add(header, "Name", 100);
        Add(header, "Class", 60);
        Add(header, "Size", 50);
        WinPumpMessages();
        // Inserting and painting can notify the parent as well; a test must start from an empty
        // record to compare whole sequences.
        Notes().clear();
    }
    ~HeaderFixture() { DestroyWindow(parent); }
};

}  // namespace

TEST(Header, ItemsKeepTheirFieldsAndLieSideBySideInDisplayOrder) {
    HeaderFixture f;
    EXPECT_EQ(Header_GetItemCount(f.header), 3);
    char text[16] = {};
    HDITEMA hi{};
    hi.mask = HDI_TEXT | HDI_WIDTH | HDI_FORMAT | HDI_LPARAM | HDI_ORDER;
    hi.pszText = text;
    hi.cchTextMax = sizeof(text);
    ASSERT_TRUE(Header_GetItem(f.header, 1, &hi));
    EXPECT_STREQ(text, "Class");
    EXPECT_EQ(hi.cxy, 60);
    EXPECT_EQ(hi.iOrder, 1);
    // A short buffer gets what fits.
    char shortBuf[3] = {};
    hi.mask = HDI_TEXT;
    hi.pszText = shortBuf;
    // The size includes the terminating null, so 3 leaves room for two letters of "Name".
    hi.cchTextMax = 3;
    ASSERT_TRUE(Header_GetItem(f.header, 0, &hi));
    EXPECT_STREQ(shortBuf, "Na");

    struct Case {
        int item;
        RECT rect;
    } cases[] = {{0, {0, 0, 100, 20}}, {1, {100, 0, 160, 20}}, {2, {160, 0, 210, 20}}};
    for (const Case& c : cases) {
        RECT r{};
        ASSERT_TRUE(Header_GetItemRect(f.header, c.item, &r));
        EXPECT_EQ(r.left, c.rect.left) << c.item;
        EXPECT_EQ(r.right, c.rect.right) << c.item;
        EXPECT_EQ(r.bottom, c.rect.bottom) << c.item;
    }
    RECT none{};
    // Three refusals: an index one past the end, a negative index, and a valid item with no
    // rectangle to fill.
    EXPECT_FALSE(Header_GetItemRect(f.header, 3, &none));
    EXPECT_FALSE(Header_GetItemRect(f.header, -1, &none));
    EXPECT_FALSE(SendMessage(f.header, HDM_GETITEMRECT, 0, 0));

    // Inserting in the middle moves the later items right and keeps their order.
    HDITEMA mid{};
    mid.mask = HDI_TEXT | HDI_WIDTH;
    mid.pszText = const_cast<LPSTR>("ID");
    mid.cxy = 30;
    EXPECT_EQ(Header_InsertItem(f.header, 1, &mid), 1);
    EXPECT_EQ(Order(f.header), (std::vector<int>{0, 1, 2, 3}));
    RECT r{};
    Header_GetItemRect(f.header, 2, &r);
    // "Class" is now item 2 and starts after "Name" (100) and the new item (30).
    EXPECT_EQ(r.left, 130);
    // Far past the end appends.
    EXPECT_EQ(Header_InsertItem(f.header, 99, &mid), 4);
    EXPECT_EQ(Header_InsertItem(f.header, 0, nullptr), -1);
    EXPECT_TRUE(Header_DeleteItem(f.header, 1));
    EXPECT_FALSE(Header_DeleteItem(f.header, 9));
    // Five items less one; the refused delete of item 9 changes nothing. "Class" is item 1 again
    // and moves back from 130 to 100.
    EXPECT_EQ(Header_GetItemCount(f.header), 4);
    Header_GetItemRect(f.header, 1, &r);
    EXPECT_EQ(r.left, 100);
}

TEST(Header, OrderArrayRoundTripMovesItemsAndRefusesNonPermutations) {
    HeaderFixture f;
    const int order[] = {2, 0, 1};
    // Puts "Size" (50 wide) first, then "Name" (100), then "Class" (60), which gives the edges 50,
    // 150 and 210 checked below. Item indices do not change, only their places.
    ASSERT_TRUE(Header_SetOrderArray(f.header, 3, order));
    EXPECT_EQ(Order(f.header), (std::vector<int>{2, 0, 1}));
    struct Case {
        int item, left, right;
    } cases[] = {{2, 0, 50}, {0, 50, 150}, {1, 150, 210}};
    for (const Case& c : cases) {
        RECT r{};
        Header_GetItemRect(f.header, c.item, &r);
        EXPECT_EQ(r.left, c.left) << c.item;
        EXPECT_EQ(r.right, c.right) << c.item;
    }
    EXPECT_EQ(Header_OrderToIndex(f.header, 0), 2);
    EXPECT_EQ(Header_OrderToIndex(f.header, 2), 1);
    EXPECT_EQ(Header_OrderToIndex(f.header, 3), -1);
    HDITEMA hi{};
    hi.mask = HDI_ORDER;
    Header_GetItem(f.header, 0, &hi);
    // The reverse view of the same array: item 0 stands at position 1.
    EXPECT_EQ(hi.iOrder, 1);

    // One array names item 0 twice, the other names an item 3 that does not exist. These, a wrong
    // count and a null array must all leave the earlier order untouched, which the last check of
    // this group confirms.
    const int twice[] = {0, 0, 1};
    const int outside[] = {0, 1, 3};
    int buffer[3] = {};
    EXPECT_FALSE(Header_SetOrderArray(f.header, 3, twice));
    EXPECT_FALSE(Header_SetOrderArray(f.header, 3, outside));
    EXPECT_FALSE(Header_SetOrderArray(f.header, 2, order));
    EXPECT_FALSE(Header_SetOrderArray(f.header, 3, nullptr));
    EXPECT_FALSE(Header_GetOrderArray(f.header, 2, buffer));
    EXPECT_EQ(Order(f.header), (std::vector<int>{2, 0, 1}));

    // Deleting an item closes the gap in the order.
    Header_DeleteItem(f.header, 0);
    // {2, 0, 1} loses its 0, and the higher indices drop by one: 2 becomes 1 and 1 becomes 0.
    EXPECT_EQ(Order(f.header), (std::vector<int>{1, 0}));
    // An item inserted with an order lands there.
    HDITEMA ins{};
    ins.mask = HDI_WIDTH | HDI_ORDER;
    ins.cxy = 10;
    ins.iOrder = 0;
    EXPECT_EQ(Header_InsertItem(f.header, 2, &ins), 2);
    // The new item has index 2 but stands at position 0, and the two others move one place along.
    EXPECT_EQ(Order(f.header), (std::vector<int>{2, 1, 0}));
}

TEST(Header, HitTestNamesItemsDividersAndOutsideAreas) {
    HeaderFixture f;
    HDITEMA zero{};
    zero.mask = HDI_WIDTH;
    zero.cxy = 0;
    Header_InsertItem(f.header, 3, &zero);  // a hidden column after "Size" (right edge 210)
    // A divider can be caught a few pixels to either side of its edge, and both sides belong to
    // the item that ends there: 97 and 103 both give item 0. At 210 two edges coincide because
    // item 3 has no width. The left side (206) still resizes "Size", while the right side (212)
    // gives the hidden item with HHT_ONDIVOPEN, so that it can be pulled open again.
    struct Case {
        int x, y;
        int item;
        UINT flags;
    } cases[] = {
        {50, 10, 0, HHT_ONHEADER},  {97, 10, 0, HHT_ONDIVIDER}, {103, 10, 0, HHT_ONDIVIDER}, {130, 5, 1, HHT_ONHEADER},
        {158, 5, 1, HHT_ONDIVIDER}, {206, 5, 2, HHT_ONDIVIDER}, {212, 5, 3, HHT_ONDIVOPEN},  {250, 5, -1, HHT_NOWHERE},
        {50, -3, -1, HHT_ABOVE},    {50, 25, -1, HHT_BELOW},    {-2, 5, -1, HHT_TOLEFT},     {305, 5, -1, HHT_TORIGHT},
    };
    for (const Case& c : cases) {
        HDHITTESTINFO hi{};
        hi.pt = POINT{c.x, c.y};
        int item = static_cast<int>(SendMessage(f.header, HDM_HITTEST, 0, reinterpret_cast<LPARAM>(&hi)));
        EXPECT_EQ(item, c.item) << c.x << "," << c.y;
        EXPECT_EQ(hi.iItem, c.item) << c.x << "," << c.y;
        EXPECT_EQ(hi.flags, c.flags) << c.x << "," << c.y;
    }
    // Without a structure to read the point from, the answer is the same -1 as for a miss.
    EXPECT_EQ(SendMessage(f.header, HDM_HITTEST, 0, 0), -1);
}

TEST(Header, EveryBitOfThePartsStyleTakesEffect) {
    // WS_VISIBLE: shown. HDS_HIDDEN: the layout gives it no height.
    HWND parent = MakeParent();
    HWND hd = MakeHeader(parent, kPartsStyle);
    EXPECT_TRUE(IsWindowVisible(hd));
    RECT area{0, 0, 300, 200};
    WINDOWPOS wp{};
    HDLAYOUT layout{&area, &wp};
    ASSERT_TRUE(Header_Layout(hd, &layout));
    // A hidden header takes no room, so the top of the area left for the content stays at 0.
    EXPECT_EQ(wp.cy, 0);
    EXPECT_EQ(wp.cx, 300);
    EXPECT_EQ(area.top, 0);
    HWND plain = MakeHeader(parent, WS_VISIBLE, 8);
    // Both headers are created at 0, 0. Moving this one down keeps them apart, so that a click
    // meant for one does not land on the other.
    SetWindowPos(plain, nullptr, 0, 50, 300, 20, SWP_NOZORDER);
    RECT area2{10, 5, 300, 200};
    HDLAYOUT layout2{&area2, &wp};
    ASSERT_TRUE(Header_Layout(plain, &layout2));
    // The exact height is left open and only a sensible minimum is checked. What must hold is that
    // the remaining area starts right below the header, at 5 plus that height.
    EXPECT_GT(wp.cy, 10);
    EXPECT_EQ(wp.x, 10);
    EXPECT_EQ(wp.y, 5);
    EXPECT_EQ(area2.top, 5 + wp.cy);
    EXPECT_EQ(wp.hwnd, plain);

    // HDS_BUTTONS: a click on an item is an item click (-302) with the left button; without it, nothing.
    for (HWND h : {hd, plain}) {
        // With two items of 100 each, x 150 is in the middle of item 1, clear of the dividers at
        // 100 and 200.
        Add(h, "A", 100);
        Add(h, "B", 100);
    }
    WinPumpMessages();
    Notes().clear();
    Click(hd, 150, 10);
    auto clicks = NotesOf(HDN_ITEMCLICKA);
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0].code, static_cast<UINT>(-302));
    EXPECT_EQ(clicks[0].item, 1);
    EXPECT_EQ(clicks[0].subItem, 0);
    EXPECT_EQ(clicks[0].from, hd);
    EXPECT_EQ(clicks[0].id, 7u);
    Notes().clear();
    Click(plain, 150, 10);
    EXPECT_TRUE(NotesOf(HDN_ITEMCLICKA).empty());

    // HDS_DRAGDROP: dragging item 0 past item 1 reorders them (-310, then -311 with the new order).
    Notes().clear();
    Press(hd, 40, 10);
    MoveTo(hd, 60, 10);
    // 190 is near the far end of item 1, which runs from 100 to 200, so item 0 is dropped behind
    // it.
    MoveTo(hd, 190, 10);
    Release(hd, 190, 10);
    WinPumpMessages();
    // The click code is in the filter to show that a press which became a drag is not reported as
    // a click too.
    EXPECT_EQ(Codes({HDN_BEGINDRAG, HDN_ENDDRAG, HDN_ITEMCLICKA}), (std::vector<UINT>{HDN_BEGINDRAG, HDN_ENDDRAG}));
    auto ends = NotesOf(HDN_ENDDRAG);
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0].item, 0);
    EXPECT_EQ(ends[0].order, 1);
    EXPECT_EQ(Order(hd), (std::vector<int>{1, 0}));
    // The same drag on a header without the bit is a plain press.
    Notes().clear();
    Press(plain, 40, 10);
    MoveTo(plain, 190, 10);
    Release(plain, 190, 10);
    WinPumpMessages();
    EXPECT_TRUE(Codes({HDN_BEGINDRAG, HDN_ENDDRAG}).empty());
    EXPECT_EQ(Order(plain), (std::vector<int>{0, 1}));
    DestroyWindow(parent);
}

TEST(Header, TheParentCanRefuseADragOrItsNewOrder) {
    HeaderFixture f(WS_VISIBLE | HDS_BUTTONS | HDS_DRAGDROP);
    // HDN_ENDDRAG arrives before the header applies the new order, so answering TRUE keeps the old
    // one. The drop at 190 lies in "Size" (160 to 210) and would otherwise have moved item 0.
    Answers()[HDN_ENDDRAG] = [](NMHDR*) -> LRESULT { return TRUE; };
    Press(f.header, 40, 10);
    MoveTo(f.header, 190, 10);
    Release(f.header, 190, 10);
    WinPumpMessages();
    EXPECT_EQ(Order(f.header), (std::vector<int>{0, 1, 2}));
    Answers()[HDN_ENDDRAG] = nullptr;
    Answers().erase(HDN_ENDDRAG);
    Answers()[HDN_BEGINDRAG] = [](NMHDR*) -> LRESULT { return TRUE; };
    Notes().clear();
    Press(f.header, 40, 10);
    MoveTo(f.header, 190, 10);
    Release(f.header, 190, 10);
    WinPumpMessages();
    // Once the start is refused no drag is running, so the release has nothing to end.
    EXPECT_TRUE(NotesOf(HDN_ENDDRAG).empty());
    EXPECT_EQ(Order(f.header), (std::vector<int>{0, 1, 2}));
}

TEST(Header, DraggingADividerTracksThenResizesTheItem) {
    HeaderFixture f;
    Press(f.header, 100, 10);  // the divider after "Name"
    // Pumping after every step gives each move its own HDN_TRACKA. Moves left waiting in the queue
    // can be merged into one, and the exact sequence below would then not hold.
    WinPumpMessages();
    MoveTo(f.header, 120, 10);
    WinPumpMessages();
    MoveTo(f.header, 140, 10);
    WinPumpMessages();
    Release(f.header, 140, 10);
    WinPumpMessages();
    auto n = HeaderNotes();
    std::vector<UINT> codes;
    for (const Note& note : n) codes.push_back(note.code);
    // Without HDS_FULLDRAG the item keeps its width while the divider moves; the changing and
    // changed pair comes only after the track has ended.
    EXPECT_EQ(codes, (std::vector<UINT>{HDN_BEGINTRACKA, HDN_TRACKA, HDN_TRACKA, HDN_ENDTRACKA, HDN_ITEMCHANGINGA,
                                        HDN_ITEMCHANGEDA}));
    ASSERT_EQ(n.size(), 6u);
    EXPECT_EQ(n[0].width, 100);
    // The tracked width is the mouse position less the item's left edge, here 120 - 0.
    EXPECT_EQ(n[1].width, 120);
    EXPECT_EQ(n[2].width, 140);
    EXPECT_EQ(n[3].width, 140);
    for (const Note& note : n) {
        EXPECT_EQ(note.item, 0);
        EXPECT_TRUE(note.hasItem);
        // The mask has to name the width, or a parent could not tell that the field is filled in.
        EXPECT_TRUE(note.itemMask & HDI_WIDTH);
    }
    EXPECT_EQ(Width(f.header, 0), 140);
    RECT r{};
    Header_GetItemRect(f.header, 1, &r);
    EXPECT_EQ(r.left, 140);
    // Dragging left of the item's left edge gives a width of 0, never less.
    Notes().clear();
    Press(f.header, 140, 10);
    MoveTo(f.header, 20, 10);
    Release(f.header, 20, 10);
    WinPumpMessages();
    // Item 0 starts at x 0, so the drop position is itself the new width. The next drag has to
    // grab the divider at 20, where this one left it.
    EXPECT_EQ(Width(f.header, 0), 20);
    Press(f.header, 20, 10);
    MoveTo(f.header, 1, 10);
    Release(f.header, 1, 10);
    WinPumpMessages();
    EXPECT_GE(Width(f.header, 0), 0);
    EXPECT_LE(Width(f.header, 0), 1);
}

TEST(Header, RefusalsStopTrackingAndChanges) {
    HeaderFixture f;
    Answers()[HDN_BEGINTRACKA] = [](NMHDR*) -> LRESULT { return TRUE; };
    Press(f.header, 100, 10);
    MoveTo(f.header, 130, 10);
    Release(f.header, 130, 10);
    WinPumpMessages();
    // A refused start sends neither track nor end notifications, and the drag to 130 leaves the
    // width at 100.
    EXPECT_EQ(Codes({HDN_BEGINTRACKA, HDN_TRACKA, HDN_ENDTRACKA}), (std::vector<UINT>{HDN_BEGINTRACKA}));
    EXPECT_EQ(Width(f.header, 0), 100);

    Reset();
    Answers()[HDN_ITEMCHANGINGA] = [](NMHDR*) -> LRESULT { return TRUE; };
    HDITEMA hi{};
    hi.mask = HDI_WIDTH;
    hi.cxy = 33;
    EXPECT_FALSE(Header_SetItem(f.header, 1, &hi));
    EXPECT_EQ(Width(f.header, 1), 60);
    // Only the question is sent. HDN_ITEMCHANGEDA means that the change has happened, so it must
    // not follow a refusal.
    EXPECT_EQ(Codes({HDN_ITEMCHANGINGA, HDN_ITEMCHANGEDA}), (std::vector<UINT>{HDN_ITEMCHANGINGA}));
    Answers().clear();
    Notes().clear();
    // The same request succeeds once the parent no longer objects, and now both notifications
    // come, in that order.
    EXPECT_TRUE(Header_SetItem(f.header, 1, &hi));
    EXPECT_EQ(Width(f.header, 1), 33);
    EXPECT_EQ(Codes({HDN_ITEMCHANGINGA, HDN_ITEMCHANGEDA}), (std::vector<UINT>{HDN_ITEMCHANGINGA, HDN_ITEMCHANGEDA}));
    EXPECT_EQ(NotesOf(HDN_ITEMCHANGEDA)[0].width, 33);
    EXPECT_FALSE(Header_SetItem(f.header, 5, &hi));
}

TEST(Header, FullDragResizesWhileTracking) {
    HeaderFixture f(WS_VISIBLE | HDS_BUTTONS | HDS_FULLDRAG);
    Press(f.header, 100, 10);
    MoveTo(f.header, 125, 10);
    WinPumpMessages();
    // Checked before the button is released: with HDS_FULLDRAG the item already has its new width.
    EXPECT_EQ(Width(f.header, 0), 125);
    Release(f.header, 125, 10);
    WinPumpMessages();
    std::vector<UINT> codes;
    for (const Note& note : HeaderNotes()) codes.push_back(note.code);
    // The changing and changed pair now follows the track step, and none comes after the end,
    // since the width was already 125 by then.
    EXPECT_EQ(codes,
              (std::vector<UINT>{HDN_BEGINTRACKA, HDN_TRACKA, HDN_ITEMCHANGINGA, HDN_ITEMCHANGEDA, HDN_ENDTRACKA}));
}

TEST(Header, DoubleClicksOnDividersAndItems) {
    HeaderFixture f;
    // 160 is the right edge of "Class", so the double click belongs to the divider of item 1 and
    // is not reported for an item.
    Click(f.header, 160, 10);
    Click(f.header, 160, 10);
    EXPECT_EQ(Codes({HDN_DIVIDERDBLCLICKA, HDN_ITEMDBLCLICKA}), (std::vector<UINT>{HDN_DIVIDERDBLCLICKA}));
    EXPECT_EQ(NotesOf(HDN_DIVIDERDBLCLICKA)[0].item, 1);
    Notes().clear();
    Click(f.header, 30, 10);
    Click(f.header, 30, 10);
    EXPECT_EQ(Codes({HDN_DIVIDERDBLCLICKA, HDN_ITEMDBLCLICKA}), (std::vector<UINT>{HDN_ITEMDBLCLICKA}));
    // Both presses of a double click on an item also count as clicks, so a parent that sorts on
    // HDN_ITEMCLICKA acts twice.
    EXPECT_EQ(NotesOf(HDN_ITEMCLICKA).size(), 2u);
    Notes().clear();
    Click(f.header, 30, 10, 2);
    EXPECT_EQ(Codes({NM_RCLICK}).size(), 1u);
}

TEST(Header, OwnerDrawnItemsAreDrawnByTheParent) {
    HWND parent = MakeParent();
    // The ID 0 and the height 15 differ from the defaults so that they can be recognised in the
    // draw request. HDS_HIDDEN only affects the height given by Header_Layout; a header created
    // with a height still paints.
    HWND hd = MakeHeader(parent, kPartsStyle, 0, 300, 15);
    Add(hd, "Owner", 80, HDF_OWNERDRAW, 0x1234);
    Add(hd, "Plain", 80);
    // Filling exactly the rectangle passed in lets the pixel counts below show which area the
    // header handed over.
    DrawItemHandler() = [](const DRAWITEMSTRUCT* dis) {
        HBRUSH b = CreateSolidBrush(RGB(0, 200, 0));
        FillRect(dis->hDC, &dis->rcItem, b);
        DeleteObject(b);
    };
    InvalidateRect(hd, nullptr, TRUE);
    WinPumpMessages();
    // How often the header paints is not fixed, so at least one request is asked for and the
    // latest is examined.
    ASSERT_GE(DrawItems().size(), 1u);
    const DRAWITEMSTRUCT& d = DrawItems().back().dis;
    // 100 is the value of ODT_HEADER.
    EXPECT_EQ(d.CtlType, 100u);
    EXPECT_EQ(d.CtlID, 0u);
    EXPECT_EQ(d.itemID, 0u);
    EXPECT_EQ(d.itemAction, static_cast<UINT>(ODA_DRAWENTIRE));
    EXPECT_EQ(d.itemData, 0x1234u);
    EXPECT_EQ(d.hwndItem, hd);
    EXPECT_EQ(d.rcItem.right, 80);
    EXPECT_EQ(d.rcItem.bottom, 15);
    Shot shot(hd);
    // The whole of item 0 is covered, 80 * 15 = 1200 pixels, and nothing spills into the item
    // beside it, which the header draws itself.
    EXPECT_EQ(shot.Count(RECT{0, 0, 80, 15}, RGB(0, 200, 0)), 80 * 15);
    EXPECT_EQ(shot.Count(RECT{80, 0, 160, 15}, RGB(0, 200, 0)), 0);
    DestroyWindow(parent);
}

TEST(Header, CustomDrawReachesEveryItemWithItsData) {
    HWND parent = MakeParent();
    HWND hd = MakeHeader(parent, WS_VISIBLE | HDS_BUTTONS);
    Add(hd, "A", 50, HDF_STRING, 11);
    Add(hd, "B", 50, HDF_STRING, 22);
    Answers()[NM_CUSTOMDRAW] = [](NMHDR* nm) -> LRESULT {
        auto* cd = reinterpret_cast<NMCUSTOMDRAW*>(nm);
        // The item stages are sent only if the first stage is answered this way.
        if (cd->dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
        if (cd->dwDrawStage == CDDS_ITEMPREPAINT && cd->dwItemSpec == 1) {
            HBRUSH b = CreateSolidBrush(RGB(0, 0, 255));
            FillRect(cd->hdc, &cd->rc, b);
            DeleteObject(b);
            // Keeps the header from drawing its own face and text over the blue.
            return CDRF_SKIPDEFAULT;
        }
        return CDRF_DODEFAULT;
    };
    InvalidateRect(hd, nullptr, TRUE);
    WinPumpMessages();
    std::vector<std::pair<DWORD, LPARAM>> stages;
    for (const Note& n : NotesOf(NM_CUSTOMDRAW)) stages.emplace_back(n.stage, n.lParam);
    ASSERT_GE(stages.size(), 3u);
    // Earlier paints may have left notes too, so only the last three are compared: one for the
    // whole control, then one for each item with the data given to Add.
    EXPECT_EQ(stages[stages.size() - 3].first, CDDS_PREPAINT);
    EXPECT_EQ(stages[stages.size() - 2], std::make_pair(CDDS_ITEMPREPAINT, LPARAM{11}));
    EXPECT_EQ(stages[stages.size() - 1], std::make_pair(CDDS_ITEMPREPAINT, LPARAM{22}));
    Shot shot(hd);
    EXPECT_EQ(shot.Count(RECT{50, 0, 100, 20}, RGB(0, 0, 255)), 50 * 20);
    EXPECT_EQ(shot.Count(RECT{0, 0, 50, 20}, RGB(0, 0, 255)), 0);
    DestroyWindow(parent);
}

TEST(Header, ItemsDrawTheirTextWhereTheFormatAligns) {
    HWND parent = MakeParent();
    HWND hd = MakeHeader(parent, WS_VISIBLE);
    Add(hd, "IIII", 100, HDF_STRING | HDF_LEFT);
    Add(hd, "IIII", 100, HDF_STRING | HDF_RIGHT);
    Add(hd, "IIII", 100, HDF_STRING | HDF_CENTER);
    WinPumpMessages();
    Shot shot(hd);
    // Returns the empty space to the left and right of the dark pixels in a range of columns. For
    // the range 2 to 97 with ink from 10 to 30 it gives 10 - 2 = 8 and 97 - 1 - 30 = 66. The outer
    // rows and the columns near the item edges are left out so that border lines do not count as
    // text.
    auto inkSpan = [&](int left, int right) {
        int first = -1, last = -1;
        for (int x = left; x < right; ++x)
            for (int y = 2; y < 18; ++y)
                if (shot.Dark(x, y)) {
                    if (first < 0) first = x;
                    last = x;
                }
        return std::make_pair(first - left, right - 1 - last);
    };
    auto leftItem = inkSpan(2, 97);
    auto rightItem = inkSpan(102, 197);
    auto centred = inkSpan(202, 297);
    EXPECT_LT(leftItem.first, leftItem.second);
    EXPECT_GT(rightItem.first, rightItem.second);
    // The text cannot always be split evenly around the middle, so a difference of two pixels is
    // allowed.
    EXPECT_NEAR(centred.first, centred.second, 2);
    DestroyWindow(parent);
}

TEST(Header, CallbackTextComesFromTheParent) {
    HWND parent = MakeParent();
    HWND hd = MakeHeader(parent, WS_VISIBLE);
    HDITEMA hi{};
    hi.mask = HDI_TEXT | HDI_WIDTH | HDI_FORMAT;
    // A marker value instead of a pointer to text: the header stores no string and asks the parent
    // for one when it needs it.
    hi.pszText = LPSTR_TEXTCALLBACK;
    hi.cxy = 80;
    hi.fmt = HDF_STRING;
    Header_InsertItem(hd, 0, &hi);
    Answers()[HDN_GETDISPINFOA] = [](NMHDR* nm) -> LRESULT {
        auto* di = reinterpret_cast<NMHDDISPINFOA*>(nm);
        EXPECT_EQ(di->iItem, 0);
        EXPECT_TRUE(di->mask & HDI_TEXT);
        // The buffer belongs to the header, and its size bounds the copy.
        std::snprintf(di->pszText, static_cast<size_t>(di->cchTextMax), "%s", "Asked");
        return 0;
    };
    InvalidateRect(hd, nullptr, TRUE);
    WinPumpMessages();
    EXPECT_FALSE(NotesOf(HDN_GETDISPINFOA).empty());
    Shot shot(hd);
    EXPECT_GT(shot.CountDark(RECT{2, 2, 78, 18}), 10);
    HDITEMA back{};
    back.mask = HDI_TEXT;
    char buf[8] = {};
    back.pszText = buf;
    back.cchTextMax = 8;
    Header_GetItem(hd, 0, &back);
    // Reading the item back returns the marker in pszText instead of filling the buffer, so a
    // caller has to look at pszText and not at the array it passed in.
    EXPECT_EQ(back.pszText, LPSTR_TEXTCALLBACK);
    DestroyWindow(parent);
}

TEST(Header, AParentThatDestroysTheHeaderMidTrackEndsItQuietly) {
    HeaderFixture f;
    HWND header = f.header;
    Answers()[HDN_ENDTRACKA] = [header](NMHDR*) -> LRESULT {
        // The window disappears inside its own notification, during the release of the button.
        // When this returns, the header must not go on to resize the item or notify the parent, so
        // no HDN_ITEMCHANGEDA may follow.
        DestroyWindow(header);
        return 0;
    };
    Press(f.header, 100, 10);
    MoveTo(f.header, 130, 10);
    Release(f.header, 130, 10);
    WinPumpMessages();
    EXPECT_FALSE(IsWindow(header));
    EXPECT_TRUE(NotesOf(HDN_ITEMCHANGEDA).empty());
}

namespace {

// A solid bitmap of w x h in one colour.
HBITMAP Solid(int w, int h, COLORREF c) {
    HDC screen = GetDC(nullptr);
    // Made from the screen's context, not the memory one: a new memory context holds a monochrome
    // bitmap, and a bitmap made to match it would lose the colour.
    HBITMAP bm = CreateCompatibleBitmap(screen, w, h);
    HDC mem = CreateCompatibleDC(screen);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(mem, bm);
    RECT r{0, 0, w, h};
    HBRUSH b = CreateSolidBrush(c);
    FillRect(mem, &r, b);
    DeleteObject(b);
    // The bitmap has to be taken out of this context before the caller can select it into another.
    // The caller owns it and must delete it.
    SelectObject(mem, old);
    DeleteDC(mem);
    return bm;
}

}  // namespace

TEST(Header, BitmapsAndImagesSitBesideTheText) {
    HWND parent = MakeParent();
    HWND hd = MakeHeader(parent, WS_VISIBLE, 7, 300, 20);
    HIMAGELIST images = ImageList_Create(10, 10, ILC_COLOR32, 1, 1);
    HBITMAP blue = Solid(10, 10, RGB(0, 0, 255));
    ASSERT_EQ(ImageList_Add(images, blue, nullptr), 0);
    // The call returns the list set before, and a new header has none.
    EXPECT_EQ(Header_SetImageList(hd, images), nullptr);
    EXPECT_EQ(reinterpret_cast<HIMAGELIST>(SendMessage(hd, HDM_GETIMAGELIST, 0, 0)), images);
    HBITMAP green = Solid(8, 8, RGB(0, 255, 0));
    HDITEMA hi{};
    hi.mask = HDI_WIDTH | HDI_FORMAT | HDI_IMAGE | HDI_TEXT;
    hi.cxy = 100;
    hi.fmt = HDF_IMAGE | HDF_STRING | HDF_LEFT;
    hi.iImage = 0;
    hi.pszText = const_cast<LPSTR>("Img");
    Header_InsertItem(hd, 0, &hi);
    // The structure is reused and still holds iImage from the first item. The mask decides which
    // fields are read, so without HDI_IMAGE that value has no effect.
    hi.mask = HDI_WIDTH | HDI_FORMAT | HDI_BITMAP | HDI_TEXT;
    hi.fmt = HDF_BITMAP | HDF_STRING | HDF_BITMAP_ON_RIGHT | HDF_LEFT;
    hi.hbm = green;
    Header_InsertItem(hd, 1, &hi);
    WinPumpMessages();
    Shot shot(hd);
    // The image at the left of the first item; the bitmap of the second after its text.
    EXPECT_EQ(shot.Count(RECT{0, 0, 30, 20}, RGB(0, 0, 255)), 100);
    EXPECT_EQ(shot.Count(RECT{100, 0, 118, 20}, RGB(0, 255, 0)), 0);
    // All 8 * 8 = 64 pixels of the bitmap lie at 118 or beyond, and the check before this one
    // finds none earlier, where the text begins.
    EXPECT_EQ(shot.Count(RECT{118, 0, 200, 20}, RGB(0, 255, 0)), 64);
    EXPECT_GT(shot.CountDark(RECT{104, 2, 124, 18}), 5);
    EXPECT_GT(shot.CountDark(RECT{20, 2, 60, 18}), 5);
    DestroyWindow(parent);
    // The header only borrows the image list and the green bitmap, so they are freed here, after
    // the window that draws them is gone.
    ImageList_Destroy(images);
    DeleteObject(blue);
    DeleteObject(green);
}
