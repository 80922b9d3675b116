// List view items and columns: what is stored and read back, the
// notifications that go with changes, finding, sorting and states.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "listview_helpers.h"

using namespace lvtest;

namespace {

// The list is a child of the parent, so destroying the parent in the destructor takes the list
// down too. A test builds its own instance first and then finds an empty report with three
// columns, 100, 60 and 50 wide, and no notes left over from the setup.
struct EmptyReport {
    HWND parent;
    HWND list;
    explicit EmptyReport(DWORD style = LVS_REPORT | LVS_SHOWSELALWAYS) {
        parent = MakeParent();
        list = MakeList(parent, style);
        AddColumn(list, "Name", 100);
        AddColumn(list, "Class", 60);
        AddColumn(list, "Size", 50, LVCFMT_RIGHT);
        // Pending messages run before the notes are cleared. In the other order, whatever they
        // notify would count against the test.
        WinPumpMessages();
        Notes().clear();
    }
    ~EmptyReport() { DestroyWindow(parent); }
};

const char* const kWords[] = {"b", "a", "c"};

// The data words are pointers to the label strings, so these must outlive the sort. Any key other
// than 0 turns the order round.
int CALLBACK CompareStrings(LPARAM a, LPARAM b, LPARAM key) {
    int c = std::strcmp(reinterpret_cast<const char*>(a), reinterpret_cast<const char*>(b));
    return key ? -c : c;
}

HWND g_sortList = nullptr;
std::vector<std::string> g_seenDuringSort;

// Reads the list by position while the sort runs (item data = original position).
int CALLBACK CompareByPosition(LPARAM a, LPARAM b, LPARAM) {
    // Works only while each data word still names the position of its own item. If the control
    // moved items before the sort ended, position a would hold another item's text and the
    // comparison would go wrong.
    std::string ta = TextOf(g_sortList, static_cast<int>(a)), tb = TextOf(g_sortList, static_cast<int>(b));
    g_seenDuringSort.push_back(ta);
    return ta.compare(tb);
}

// Counts at one window only. The shared Notes() take in what any window using ParentProc hears, so
// they cannot tell which parent was told.
int g_countedNotes = 0;
LRESULT CALLBACK CountingParentProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_NOTIFY) ++g_countedNotes;
    return ParentProc(h, m, w, l);
}

// The state starts from a fixed value and carries over from call to call, so equal arguments can
// get different answers.
unsigned g_noise = 1;
int CALLBACK CompareNoise(LPARAM, LPARAM, LPARAM) {
    g_noise = g_noise * 1103515245u + 12345u;
    // The remainder 0, 1 or 2 becomes -1, 0 or 1. The shift drops the low bits, which repeat
    // quickly in this kind of generator. The first call reaches 1103527590, shifted to 16838,
    // remainder 2, so it answers 1.
    return static_cast<int>((g_noise >> 16) % 3) - 1;
}

}  // namespace

TEST(ListViewItems, SortByCallbackReadsAThenBThenC) {
    EmptyReport r;
    // Label and data come from the same literal, so the callback can compare the strings without
    // asking the list.
    for (const char* w : kWords) AddItem(r.list, w, reinterpret_cast<LPARAM>(w));
    EXPECT_EQ(Labels(r.list), (std::vector<std::string>{"b", "a", "c"}));
    ASSERT_TRUE(ListView_SortItems(r.list, CompareStrings, 0));
    EXPECT_EQ(Labels(r.list), (std::vector<std::string>{"a", "b", "c"}));
    // The data words travel with their items; the key reaches the callback.
    LVITEMA it{};
    it.mask = LVIF_PARAM;
    it.iItem = 0;
    ListView_GetItem(r.list, &it);
    EXPECT_STREQ(reinterpret_cast<const char*>(it.lParam), "a");
    // The same callback with key 1 must give the exact reverse, which shows that the key arrives
    // unchanged enough to be told from 0.
    ASSERT_TRUE(ListView_SortItems(r.list, CompareStrings, 1));
    EXPECT_EQ(Labels(r.list), (std::vector<std::string>{"c", "b", "a"}));
    // With no callback there is nothing to sort by, and the call has to report failure.
    EXPECT_FALSE(ListView_SortItems(r.list, nullptr, 0));
}

TEST(ListViewItems, ItemsStayInPlaceWhileTheCallbackRuns) {
    EmptyReport r;
    const char* words[] = {"delta", "alpha", "echo", "charlie", "bravo"};
    // The data word is the insert position, which is what CompareByPosition needs to look up each
    // text.
    for (int i = 0; i < 5; ++i) AddItem(r.list, words[i], i);
    g_sortList = r.list;
    g_seenDuringSort.clear();
    ASSERT_TRUE(ListView_SortItems(r.list, CompareByPosition, 0));
    EXPECT_EQ(Labels(r.list), (std::vector<std::string>{"alpha", "bravo", "charlie", "delta", "echo"}));
    // Shows that the callback really ran; a correct final order alone would not prove that.
    EXPECT_FALSE(g_seenDuringSort.empty());
}

// With random answers no particular order can be expected. What must hold is that the sort ends
// and that no item is lost or doubled.
TEST(ListViewItems, AnInconsistentCallbackStillLeavesEveryItem) {
    EmptyReport r;
    for (int i = 0; i < 200; ++i) AddItem(r.list, std::to_string(i).c_str(), i);
    ASSERT_TRUE(ListView_SortItems(r.list, CompareNoise, 0));
    ASSERT_EQ(ListView_GetItemCount(r.list), 200);
    // One mark for each data word. 200 items, all within 0 to 199 and none seen twice, leave no
    // room for a missing one.
    std::vector<bool> seen(200, false);
    for (int i = 0; i < 200; ++i) {
        LVITEMA it{};
        it.mask = LVIF_PARAM;
        it.iItem = i;
        ListView_GetItem(r.list, &it);
        // These two checks stop the test rather than just record a failure, because the value is
        // used as an index into seen right after.
        ASSERT_GE(it.lParam, 0);
        ASSERT_LT(it.lParam, 200);
        EXPECT_FALSE(seen[static_cast<size_t>(it.lParam)]);
        seen[static_cast<size_t>(it.lParam)] = true;
    }
}

// Item data = position * 8 + a key of 0-7: many equal keys.
int CALLBACK CompareLowBits(LPARAM a, LPARAM b, LPARAM) { return static_cast<int>(a % 8) - static_cast<int>(b % 8); }

TEST(ListViewItems, SortByCallbackIsStableAtEverySize) {
    // Covers the empty list, for which the sort must still succeed, a single item, small counts
    // and larger ones on and off a power of two. With 1000 items and eight keys, at least one key
    // is shared by 125 items or more.
    for (int n : {0, 1, 2, 3, 5, 64, 127, 1000}) {
        SCOPED_TRACE(n);
        EmptyReport r;
        std::vector<LPARAM> data;
        unsigned seed = 7;
        for (int i = 0; i < n; ++i) {
            seed = seed * 1103515245u + 12345u;
            // The item at position 3 with key 5 gets 3 * 8 + 5 = 29, and 29 % 8 gives the key
            // back. No two words are equal, so items with the same key can still be told apart.
            data.push_back(static_cast<LPARAM>(i) * 8 + static_cast<LPARAM>((seed >> 16) % 8));
            AddItem(r.list, std::to_string(i).c_str(), data.back());
        }
        ASSERT_TRUE(ListView_SortItems(r.list, CompareLowBits, 0));
        // The reference order: the standard stable sort on the same key. The whole data words are
        // compared afterwards, so swapping two items of equal key would show.
        std::stable_sort(data.begin(), data.end(), [](LPARAM a, LPARAM b) { return a % 8 < b % 8; });
        std::vector<LPARAM> got;
        for (int i = 0; i < ListView_GetItemCount(r.list); ++i) {
            LVITEMA it{};
            it.mask = LVIF_PARAM;
            it.iItem = i;
            ListView_GetItem(r.list, &it);
            got.push_back(it.lParam);
        }
        EXPECT_EQ(got, data);
    }
}

TEST(ListViewItems, FieldsRoundTripAndDataIsPointerSized) {
    EmptyReport r;
    // Its address serves as item data. On a 64-bit build an address can need more than 32 bits,
    // which a narrower field would cut off.
    static int marker = 0;
    LVITEMA it{};
    it.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM | LVIF_STATE | LVIF_INDENT;
    it.iItem = 0;
    it.pszText = const_cast<LPSTR>("Sphere");
    it.iImage = 3;
    it.lParam = reinterpret_cast<LPARAM>(&marker);
    // The state image index sits in bits 12 to 15 of the state, so index 2 is 0x2000 beside the
    // selected and cut bits.
    it.state = LVIS_SELECTED | LVIS_CUT | INDEXTOSTATEIMAGEMASK(2);
    it.stateMask = ~0u;
    it.iIndent = 1;
    ASSERT_EQ(ListView_InsertItem(r.list, &it), 0);
    ListView_SetItemText(r.list, 0, 1, "Mesh");
    ListView_SetItemText(r.list, 0, 2, "1024");
    char text[32] = {};
    LVITEMA back{};
    back.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM | LVIF_STATE | LVIF_INDENT;
    back.iItem = 0;
    back.pszText = text;
    back.cchTextMax = sizeof(text);
    // Leaves out LVIS_CUT although the item has it. Only the bits asked for may come back, so the
    // state read below is 0x2002 without the cut bit.
    back.stateMask = LVIS_SELECTED | LVIS_STATEIMAGEMASK;
    ASSERT_TRUE(ListView_GetItem(r.list, &back));
    EXPECT_STREQ(text, "Sphere");
    EXPECT_EQ(back.iImage, 3);
    EXPECT_EQ(back.lParam, reinterpret_cast<LPARAM>(&marker));
    EXPECT_EQ(back.state, LVIS_SELECTED | INDEXTOSTATEIMAGEMASK(2));
    EXPECT_EQ(back.iIndent, 1);
    EXPECT_EQ(TextOf(r.list, 0, 1), "Mesh");
    EXPECT_EQ(TextOf(r.list, 0, 2), "1024");
    // Reading past the last column gives an empty text, while writing there is refused further
    // down.
    EXPECT_EQ(TextOf(r.list, 0, 3), "");
    // A short buffer gets what fits; the answer counts what was copied.
    char two[3] = {};
    // Three characters of room hold two letters and the terminator, so the answer is 2 and not the
    // full length of 6.
    EXPECT_EQ(ListView_GetItemText(r.list, 0, 0, two, 3), 2);
    EXPECT_STREQ(two, "Sp");
    // Sub-items exist only for columns.
    LVITEMA beyond{};
    beyond.mask = LVIF_TEXT;
    beyond.iItem = 0;
    beyond.iSubItem = 3;
    beyond.pszText = const_cast<LPSTR>("x");
    EXPECT_FALSE(ListView_SetItem(r.list, &beyond));
    // Bad indexes and null records fail without harm.
    back.iItem = 5;
    EXPECT_FALSE(ListView_GetItem(r.list, &back));
    EXPECT_FALSE(ListView_GetItem(r.list, nullptr));
    EXPECT_EQ(ListView_InsertItem(r.list, nullptr), -1);
    // An insert makes a whole item. A record that names a sub-item is turned down with -1, even
    // though column 1 exists.
    LVITEMA sub{};
    sub.mask = LVIF_TEXT;
    sub.iSubItem = 1;
    EXPECT_EQ(ListView_InsertItem(r.list, &sub), -1);
    EXPECT_FALSE(ListView_DeleteItem(r.list, 7));
}

TEST(ListViewItems, InsertionAndDeletionNotifyTheParent) {
    EmptyReport r;
    AddItem(r.list, "one", 10);
    AddItem(r.list, "three", 30);
    // Position 1 pushes "three" down to 2.
    EXPECT_EQ(AddItem(r.list, "two", 20, 1), 1);
    // A position past the end is brought back to the end: three items are there, so 99 becomes 3,
    // and the notification has to carry 3 as well.
    EXPECT_EQ(AddItem(r.list, "last", 40, 99), 3);
    auto inserts = NotesOf(LVN_INSERTITEM);
    ASSERT_EQ(inserts.size(), 4u);
    EXPECT_EQ(inserts[2].item, 1);
    EXPECT_EQ(inserts[3].item, 3);
    Notes().clear();
    ASSERT_TRUE(ListView_DeleteItem(r.list, 1));
    auto deletes = NotesOf(LVN_DELETEITEM);
    ASSERT_EQ(deletes.size(), 1u);
    EXPECT_EQ(deletes[0].item, 1);
    // The notification still carries the data of the item that goes, which gives a parent the
    // chance to release what the data refers to.
    EXPECT_EQ(deletes[0].lParam, 20);
    EXPECT_EQ(Labels(r.list), (std::vector<std::string>{"one", "three", "last"}));
    // Delete all: one LVN_DELETEALLITEMS, then an LVN_DELETEITEM per item unless the parent answers TRUE.
    Notes().clear();
    ASSERT_TRUE(ListView_DeleteAllItems(r.list));
    EXPECT_EQ(Codes({LVN_DELETEALLITEMS, LVN_DELETEITEM}),
              (std::vector<UINT>{LVN_DELETEALLITEMS, LVN_DELETEITEM, LVN_DELETEITEM, LVN_DELETEITEM}));
    // This notification concerns the whole list and no single item, hence the index -1.
    EXPECT_EQ(NotesOf(LVN_DELETEALLITEMS)[0].item, -1);
    EXPECT_EQ(ListView_GetItemCount(r.list), 0);
    AddItem(r.list, "x");
    AddItem(r.list, "y");
    Notes().clear();
    // The answer TRUE stands for the whole deletion, so the two items leave without a notification
    // of their own.
    Answers()[LVN_DELETEALLITEMS] = [](NMHDR*) -> LRESULT { return TRUE; };
    ListView_DeleteAllItems(r.list);
    EXPECT_EQ(Codes({LVN_DELETEALLITEMS, LVN_DELETEITEM}), (std::vector<UINT>{LVN_DELETEALLITEMS}));
}

// Where a notification goes is read again after each change of the
// control's id, parent or style, however many went out before.
TEST(ListViewItems, NotificationsFollowTheControlsIdAndParent) {
    EmptyReport r;
    HWND other = MakeParent();
    // The second parent gets a procedure that counts before it hands on to ParentProc, so its
    // share can be told from that of the first parent.
    SetWindowLongPtr(other, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(CountingParentProc));
    g_countedNotes = 0;
    AddItem(r.list, "one");
    // Returns a copy of the newest note. The notes must not be empty when it is called, which the
    // check below makes sure of.
    auto last = [] { return Notes().back(); };
    ASSERT_FALSE(Notes().empty());
    EXPECT_EQ(last().from, r.list);
    const LONG_PTR kNewId = 77;
    SetWindowLongPtr(r.list, GWLP_ID, kNewId);
    AddItem(r.list, "two");
    // Reads the note of the insert just made. An id remembered from the first insert would show
    // here as the old one.
    EXPECT_EQ(last().id, static_cast<UINT_PTR>(kNewId));
    EXPECT_EQ(g_countedNotes, 0);
    SetParent(r.list, other);
    Notes().clear();
    AddItem(r.list, "three");
    ASSERT_EQ(NotesOf(LVN_INSERTITEM).size(), 1u);
    // The counter has not been reset since it was checked to be 0, so the move to the new parent
    // sends nothing itself and the insert sends exactly one.
    EXPECT_EQ(g_countedNotes, 1);
    // A child made a popup without an owner tells no one.
    SetWindowLongPtr(r.list, GWL_STYLE, (GetWindowLongPtr(r.list, GWL_STYLE) & ~WS_CHILD) | WS_POPUP);
    Notes().clear();
    AddItem(r.list, "four");
    EXPECT_TRUE(NotesOf(LVN_INSERTITEM).empty());
    // The list was moved away from the fixture's parent, whose destruction can no longer be relied
    // on to remove it, so it is destroyed here by hand, as is the second parent.
    DestroyWindow(r.list);
    DestroyWindow(other);
}

// Labels are compared without regard to case, so "Beta" and "beta" count as equal. Equal labels
// keep the order they came in, in the descending list as well: "Beta" stays first in both.
TEST(ListViewItems, SortedStylesPlaceNewItemsByLabel) {
    struct Case {
        DWORD style;
        std::vector<std::string> expected;
    } cases[] = {
        {LVS_LIST | LVS_SORTASCENDING, {"alpha", "Beta", "beta", "Gamma"}},
        {LVS_REPORT | LVS_SORTDESCENDING, {"Gamma", "Beta", "beta", "alpha"}},
        {LVS_LIST, {"Gamma", "alpha", "Beta", "beta"}},
    };
    for (const Case& c : cases) {
        HWND parent = MakeParent();
        HWND list = MakeList(parent, c.style);
        for (const char* w : {"Gamma", "alpha", "Beta", "beta"}) AddItem(list, w);
        EXPECT_EQ(Labels(list), c.expected) << c.style;
        DestroyWindow(parent);
    }
    // Giving the style afterwards sorts what is there.
    HWND parent = MakeParent();
    HWND list = MakeList(parent, LVS_LIST);
    for (const char* w : {"c", "a", "b"}) AddItem(list, w);
    // Only the style bit changes and no item is touched, so the order read next must come from the
    // control's handling of the style change.
    SetWindowLong(list, GWL_STYLE, GetWindowLong(list, GWL_STYLE) | LVS_SORTASCENDING);
    EXPECT_EQ(Labels(list), (std::vector<std::string>{"a", "b", "c"}));
    // Later inserts find their places among the items that came unsorted.
    AddItem(list, "bb");
    AddItem(list, "0");
    EXPECT_EQ(Labels(list), (std::vector<std::string>{"0", "a", "b", "bb", "c"}));
    DestroyWindow(parent);
}

// Thousands of sorted inserts and deletions between them: every label and
// its data stay where a sorted array would hold them, equal labels in the
// order they came, and each insert answers the place it took. Short labels,
// and long ones alike for their first twenty bytes, whose order only their
// ends decide.
TEST(ListViewItems, ManySortedInsertsAndDeletionsKeepTheOrder) {
    for (const char* prefix : {"row ", "level one/scene two/row "}) {
        HWND parent = MakeParent();
        HWND list = MakeList(parent, LVS_LIST | LVS_SORTASCENDING);
        struct Row {
            std::string label;
            LPARAM data;
        };
        std::vector<Row> model;
        unsigned seed = 77;
        // Gives a number from 0 to range - 1, so range must not be 0. The fixed seed makes both
        // rounds draw from the same sequence, and a failure can be repeated.
        auto next = [&seed](unsigned range) {
            seed = seed * 1103515245u + 12345u;
            return (seed >> 8) % range;
        };
        // With redrawing off, the thousands of changes do not each ask for painting. It has to be
        // turned on again after the loop.
        SendMessage(list, WM_SETREDRAW, FALSE, 0);
        for (LPARAM n = 1; n <= 3000; ++n) {
            // The numbers are ordered as text, so "row 10" comes before "row 9". Labels within a
            // round differ only in their digits, so the case-sensitive comparison of the model
            // agrees with a list that ignores case.
            std::string label = prefix + std::to_string(next(1500));  // some labels come twice
            // The upper bound lies behind all equal labels, which keeps them in order of arrival.
            // With labels 5, 5 and 7 in place, another 5 goes to index 2.
            auto at = std::upper_bound(model.begin(), model.end(), label,
                                       [](const std::string& l, const Row& r) { return l < r.label; });
            // Has to be worked out before the insert into the model, which makes the iterator
            // invalid.
            int expected = static_cast<int>(at - model.begin());
            model.insert(at, Row{label, n});
            ASSERT_EQ(AddItem(list, label.c_str(), n), expected) << prefix << " insert " << n;
            if (n % 7 == 0) {
                // The model cannot be empty here, since seven inserts come before each deletion.
                // The draw therefore always has a range above 0.
                int gone = static_cast<int>(next(static_cast<unsigned>(model.size())));
                ASSERT_TRUE(ListView_DeleteItem(list, gone));
                model.erase(model.begin() + gone);
            }
        }
        SendMessage(list, WM_SETREDRAW, TRUE, 0);
        // 3000 inserts less 428 deletions, one for every seventh insert, leave 2572 items.
        ASSERT_EQ(ListView_GetItemCount(list), static_cast<int>(model.size()));
        std::vector<std::string> labels = Labels(list);
        for (size_t i = 0; i < model.size(); ++i) {
            ASSERT_EQ(labels[i], model[i].label) << i;
            LVITEMA it{};
            it.mask = LVIF_PARAM;
            it.iItem = static_cast<int>(i);
            ASSERT_TRUE(ListView_GetItem(list, &it));
            // The data is the number of the insert, so it tells equal labels apart where the label
            // check cannot.
            ASSERT_EQ(it.lParam, model[i].data) << i;
        }
        // Read backwards too, against the order the items are kept in.
        for (int i = static_cast<int>(model.size()) - 1; i >= 0; i -= 97)
            EXPECT_EQ(TextOf(list, i), model[static_cast<size_t>(i)].label) << i;
        DestroyWindow(parent);
    }
}

// A sorted list places a new item by the labels as they are now: one that
// was renamed, by its own text or by the parent's answer kept through
// LVIF_DI_SETITEM, counts by its new name, its case not minded.
TEST(ListViewItems, SortedInsertsGoByLabelsAsRenamed) {
    HWND parent = MakeParent();
    HWND list = MakeList(parent, LVS_LIST | LVS_SORTASCENDING);
    for (const char* w : {"b", "d", "f"}) AddItem(list, w);
    // The renamed item keeps its place at index 2, and the list is still in order when case is
    // ignored: b, d, E.
    ListView_SetItemText(list, 2, 0, const_cast<LPSTR>("E"));
    EXPECT_EQ(AddItem(list, "e"), 3);  // after the E that sorts with it, no longer before an f
    EXPECT_EQ(Labels(list), (std::vector<std::string>{"b", "d", "E", "e"}));
    DestroyWindow(parent);

    parent = MakeParent();
    list = MakeList(parent, LVS_LIST | LVS_SORTASCENDING);
    AddItem(list, "m");
    // Item and sub-item stay 0, so the record addresses the label of the only item.
    LVITEMA kept{};
    kept.mask = LVIF_TEXT;
    kept.pszText = LPSTR_TEXTCALLBACKA;
    ListView_SetItem(list, &kept);  // the parent keeps the label now
    // The parent writes into the buffer it is given, and the added mask bit tells the control to
    // store the text as the item's own.
    Answers()[LVN_GETDISPINFOA] = [](NMHDR* h) -> LRESULT {
        auto* di = reinterpret_cast<NMLVDISPINFOA*>(h);
        std::snprintf(di->item.pszText, static_cast<size_t>(di->item.cchTextMax), "%s", "Zed");
        di->item.mask |= LVIF_DI_SETITEM;
        return 0;
    };
    EXPECT_EQ(TextOf(list, 0), "Zed");  // asked once, then kept as its label
    // From here on nobody supplies the text, so the inserts below can only be placed by the stored
    // label. Ignoring case, "x" goes before "Zed" and "zz" after it; by character codes the
    // capital Z would come before "x".
    Answers().erase(LVN_GETDISPINFOA);
    EXPECT_EQ(AddItem(list, "x"), 0);
    EXPECT_EQ(AddItem(list, "zz"), 2);
    EXPECT_EQ(Labels(list), (std::vector<std::string>{"x", "Zed", "zz"}));
    DestroyWindow(parent);
}

TEST(ListViewItems, FindByDataTextPrefixAndWrap) {
    EmptyReport r;
    const char* words[] = {"Cube", "cone", "Sphere", "Cube"};
    for (int i = 0; i < 4; ++i) AddItem(r.list, words[i], 100 + i);
    // The search begins after the start item, so -1 begins at the top and 0 skips the first "Cube"
    // and finds the one at 3. From 3 nothing is left unless wrapping is asked for, which leads
    // back to 0. Case is ignored. "Sph" finds nothing as a whole label, while "co" is enough for a
    // partial match.
    struct Case {
        UINT flags;
        const char* text;
        LPARAM data;
        int start;
        int expected;
    } cases[] = {
        {LVFI_PARAM, nullptr, 102, -1, 2}, {LVFI_PARAM, nullptr, 999, -1, -1},
        {LVFI_STRING, "cube", 0, -1, 0},   {LVFI_STRING, "cube", 0, 0, 3},
        {LVFI_STRING, "CUBE", 0, 3, -1},   {LVFI_STRING | LVFI_WRAP, "cube", 0, 3, 0},
        {LVFI_PARTIAL, "co", 0, -1, 1},    {LVFI_PARTIAL, "S", 0, -1, 2},
        {LVFI_STRING, "Sph", 0, -1, -1},   {LVFI_PARTIAL | LVFI_WRAP, "c", 0, 1, 3},
    };
    for (const Case& c : cases) {
        LVFINDINFOA f{};
        f.flags = c.flags;
        f.psz = c.text;
        f.lParam = c.data;
        EXPECT_EQ(ListView_FindItem(r.list, c.start, &f), c.expected)
            << (c.text ? c.text : "data") << " from " << c.start;
    }
    EXPECT_EQ(ListView_FindItem(r.list, -1, nullptr), -1);
}

TEST(ListViewItems, StatesNotifyAndCanBeRefused) {
    EmptyReport r;
    // The first letter serves as item data, so the notification for item 1 can be recognised by
    // its 'b'.
    for (const char* w : {"a", "b", "c"}) AddItem(r.list, w, w[0]);
    Notes().clear();
    ListView_SetItemState(r.list, 1, LVIS_SELECTED, LVIS_SELECTED);
    // The question comes before the report, one of each. The parent can therefore refuse before
    // anything has changed.
    ASSERT_EQ(Codes({LVN_ITEMCHANGING, LVN_ITEMCHANGED}), (std::vector<UINT>{LVN_ITEMCHANGING, LVN_ITEMCHANGED}));
    Note changed = NotesOf(LVN_ITEMCHANGED)[0];
    EXPECT_EQ(changed.code, static_cast<UINT>(-101));
    EXPECT_EQ(changed.item, 1);
    EXPECT_EQ(changed.newState, 2u);
    EXPECT_EQ(changed.oldState, 0u);
    EXPECT_EQ(changed.changed, LVIF_STATE);
    EXPECT_EQ(changed.lParam, 'b');
    EXPECT_EQ(ListView_GetSelectedCount(r.list), 1);
    // Both bits are asked for and only one comes back: selecting an item through its state does
    // not give it the focus.
    EXPECT_EQ(ListView_GetItemState(r.list, 1, LVIS_SELECTED | LVIS_FOCUSED), LVIS_SELECTED);
    // Setting what is already there says nothing.
    Notes().clear();
    ListView_SetItemState(r.list, 1, LVIS_SELECTED, LVIS_SELECTED);
    EXPECT_TRUE(Notes().empty());
    // -1 reaches every item.
    ListView_SetItemState(r.list, -1, LVIS_SELECTED, LVIS_SELECTED);
    EXPECT_EQ(SelectedItems(r.list), (std::vector<int>{0, 1, 2}));
    // A bit that is in the mask but not in the state is cleared, so this call deselects
    // everything.
    ListView_SetItemState(r.list, -1, 0, LVIS_SELECTED);
    EXPECT_TRUE(SelectedItems(r.list).empty());
    // The focus is one item's only.
    ListView_SetItemState(r.list, 0, LVIS_FOCUSED, LVIS_FOCUSED);
    // Giving item 2 the focus must take it from item 0, although only item 2 is named.
    ListView_SetItemState(r.list, 2, LVIS_FOCUSED, LVIS_FOCUSED);
    EXPECT_EQ(ListView_GetNextItem(r.list, -1, LVNI_FOCUSED), 2);
    EXPECT_EQ(ListView_GetItemState(r.list, 0, LVIS_FOCUSED), 0u);
    // A refusal leaves the state.
    Answers()[LVN_ITEMCHANGING] = [](NMHDR*) -> LRESULT { return TRUE; };
    Notes().clear();
    ListView_SetItemState(r.list, 0, LVIS_SELECTED, LVIS_SELECTED);
    EXPECT_EQ(ListView_GetItemState(r.list, 0, LVIS_SELECTED), 0u);
    // A refused change ends after the question, with no report of something that did not happen.
    EXPECT_TRUE(NotesOf(LVN_ITEMCHANGED).empty());
}

TEST(ListViewItems, SingleSelectionKeepsOneItemSelected) {
    HWND parent = MakeParent();
    HWND list = MakeList(parent, LVS_REPORT | LVS_SINGLESEL);
    AddColumn(list, "A", 100);
    for (const char* w : {"a", "b", "c"}) AddItem(list, w);
    ListView_SetItemState(list, 0, LVIS_SELECTED, LVIS_SELECTED);
    // Nothing clears item 0 by hand; under LVS_SINGLESEL the control has to do so when item 2 is
    // selected.
    ListView_SetItemState(list, 2, LVIS_SELECTED, LVIS_SELECTED);
    EXPECT_EQ(SelectedItems(list), (std::vector<int>{2}));
    DestroyWindow(parent);
}

TEST(ListViewItems, NextItemWalksStatesAndNeighbours) {
    EmptyReport r;
    for (int i = 0; i < 6; ++i) AddItem(r.list, std::to_string(i).c_str());
    ListView_SetItemState(r.list, 1, LVIS_SELECTED, LVIS_SELECTED);
    // Item 4 carries both states and item 1 only one, so asking for selected and cut together has
    // to pass over item 1.
    ListView_SetItemState(r.list, 4, LVIS_SELECTED | LVIS_CUT, LVIS_SELECTED | LVIS_CUT);
    // The start item itself is not considered, and -1 means before the first. A direction combined
    // with a state keeps going until the state fits: above 3, item 2 is not selected, so the
    // answer is 1. In report view an item has no neighbour to the left, which gives -1.
    struct Case {
        int start;
        UINT flags;
        int expected;
    } cases[] = {
        {-1, LVNI_ALL, 0},
        {0, LVNI_ALL, 1},
        {5, LVNI_ALL, -1},
        {-1, LVNI_SELECTED, 1},
        {1, LVNI_SELECTED, 4},
        {4, LVNI_SELECTED, -1},
        {-1, LVNI_SELECTED | LVNI_CUT, 4},
        {3, LVNI_ABOVE, 2},
        {0, LVNI_ABOVE, -1},
        {3, LVNI_BELOW, 4},
        {5, LVNI_BELOW, -1},
        {3, LVNI_ABOVE | LVNI_SELECTED, 1},
        {3, LVNI_TOLEFT, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ListView_GetNextItem(r.list, c.start, c.flags), c.expected) << c.start << " " << c.flags;
}

TEST(ListViewItems, CallbackTextsAreAskedForAndMayBeKept) {
    EmptyReport r;
    LVITEMA it{};
    it.mask = LVIF_TEXT | LVIF_PARAM;
    it.pszText = LPSTR_TEXTCALLBACK;
    it.lParam = 7;
    ListView_InsertItem(r.list, &it);
    // The text is made from the item data and the sub-item, so "item 7/0" also shows that the
    // request carries both. The length given in the request bounds the write.
    Answers()[LVN_GETDISPINFOA] = [](NMHDR* nm) -> LRESULT {
        auto* di = reinterpret_cast<NMLVDISPINFOA*>(nm);
        if (di->item.mask & LVIF_TEXT) {
            std::snprintf(di->item.pszText, static_cast<size_t>(di->item.cchTextMax), "item %d/%d",
                          static_cast<int>(di->item.lParam), di->item.iSubItem);
        }
        return 0;
    };
    EXPECT_EQ(TextOf(r.list, 0), "item 7/0");
    EXPECT_EQ(NotesOf(LVN_GETDISPINFOA).size(), 1u);
    EXPECT_EQ(TextOf(r.list, 0), "item 7/0");
    EXPECT_EQ(NotesOf(LVN_GETDISPINFOA).size(), 2u);  // asked again every time
    // Replaces the first answer. This one points the record at a string of its own instead of
    // filling the buffer, and asks for the text to be stored.
    Answers()[LVN_GETDISPINFOA] = [](NMHDR* nm) -> LRESULT {
        auto* di = reinterpret_cast<NMLVDISPINFOA*>(nm);
        di->item.pszText = const_cast<LPSTR>("kept");  // the parent's own string
        di->item.mask |= LVIF_DI_SETITEM;
        return 0;
    };
    // This read still goes to the parent. Only its answer turns the label into stored text, so the
    // notes are cleared after it and not before.
    EXPECT_EQ(TextOf(r.list, 0), "kept");
    Notes().clear();
    EXPECT_EQ(TextOf(r.list, 0), "kept");
    EXPECT_TRUE(NotesOf(LVN_GETDISPINFOA).empty());
}

TEST(ListViewColumns, ColumnsKeepTheirFieldsAndSubItemsMoveWithThem) {
    EmptyReport r;
    AddItem(r.list, "row");
    ListView_SetItemText(r.list, 0, 1, "class");
    ListView_SetItemText(r.list, 0, 2, "size");
    char title[16] = {};
    LVCOLUMNA c{};
    c.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT | LVCF_SUBITEM;
    c.pszText = title;
    c.cchTextMax = sizeof(title);
    ASSERT_TRUE(SendMessage(r.list, LVM_GETCOLUMNA, 2, reinterpret_cast<LPARAM>(&c)));
    EXPECT_STREQ(title, "Size");
    EXPECT_EQ(c.cx, 50);
    EXPECT_EQ(c.fmt, LVCFMT_RIGHT);
    // The column was added without naming a sub-item in the test, and it reports its own index.
    EXPECT_EQ(c.iSubItem, 2);
    // A column put in front of "Class" moves the sub-items along.
    LVCOLUMNA ins{};
    ins.mask = LVCF_TEXT | LVCF_WIDTH;
    ins.pszText = const_cast<LPSTR>("ID");
    ins.cx = 30;
    // The columns are now Name, ID, Class and Size. The new column's cells are empty, and the
    // texts of the two behind it move up by one.
    EXPECT_EQ(ListView_InsertColumn(r.list, 1, &ins), 1);
    EXPECT_EQ(TextOf(r.list, 0, 1), "");
    EXPECT_EQ(TextOf(r.list, 0, 2), "class");
    EXPECT_EQ(TextOf(r.list, 0, 3), "size");
    EXPECT_EQ(Header_GetItemCount(ListView_GetHeader(r.list)), 4);
    // Removes "Class" together with its cells, so "size" goes from index 3 to 2.
    ASSERT_TRUE(ListView_DeleteColumn(r.list, 2));
    EXPECT_EQ(TextOf(r.list, 0, 2), "size");
    EXPECT_EQ(Header_GetItemCount(ListView_GetHeader(r.list)), 3);
    EXPECT_FALSE(ListView_DeleteColumn(r.list, 9));
    // Widths are the header's.
    ASSERT_TRUE(ListView_SetColumnWidth(r.list, 0, 120));
    EXPECT_EQ(ListView_GetColumnWidth(r.list, 0), 120);
    RECT hr{};
    Header_GetItemRect(ListView_GetHeader(r.list), 1, &hr);
    // The second header item begins where the first one ends, so the new width has to have reached
    // the header as well.
    EXPECT_EQ(hr.left, 120);
}

TEST(ListViewColumns, AutoSizeFitsTheWidestTextAndTheLastColumnFillsTheControl) {
    EmptyReport r;
    AddItem(r.list, "short");
    AddItem(r.list, "a much longer label");
    // A single letter is narrower than the title "Class", so in this column the title decides the
    // width.
    ListView_SetItemText(r.list, 0, 1, "x");
    int shortW = static_cast<int>(SendMessage(r.list, LVM_GETSTRINGWIDTHA, 0, reinterpret_cast<LPARAM>("short")));
    int longW =
        static_cast<int>(SendMessage(r.list, LVM_GETSTRINGWIDTHA, 0, reinterpret_cast<LPARAM>("a much longer label")));
    EXPECT_GT(longW, shortW);
    ASSERT_TRUE(ListView_SetColumnWidth(r.list, 0, LVSCW_AUTOSIZE));
    int w0 = ListView_GetColumnWidth(r.list, 0);
    // The column must hold the longer label whole, with no more than 16 pixels of margin beside
    // it.
    EXPECT_GE(w0, longW);
    EXPECT_LE(w0, longW + 16);
    ASSERT_TRUE(ListView_SetColumnWidth(r.list, 1, LVSCW_AUTOSIZE_USEHEADER));
    int classTitle = static_cast<int>(SendMessage(r.list, LVM_GETSTRINGWIDTHA, 0, reinterpret_cast<LPARAM>("Class")));
    EXPECT_GE(ListView_GetColumnWidth(r.list, 1), classTitle);
    // On the last column this width means whatever is left of the client area. It is set after the
    // other two, because their widths decide what remains.
    ASSERT_TRUE(ListView_SetColumnWidth(r.list, 2, LVSCW_AUTOSIZE_USEHEADER));
    RECT c{};
    GetClientRect(r.list, &c);
    EXPECT_EQ(w0 + ListView_GetColumnWidth(r.list, 1) + ListView_GetColumnWidth(r.list, 2), c.right);
}

TEST(ListViewColumns, OrderArrayRoundTripMovesTheCells) {
    EmptyReport r;
    AddItem(r.list, "row");
    // The index in the array is the place on screen and the value is the column. {2, 0, 1} shows
    // Size at 0 to 50, Name at 50 to 150 and Class from 150.
    const int order[] = {2, 0, 1};
    ASSERT_TRUE(SendMessage(r.list, LVM_SETCOLUMNORDERARRAY, 3, reinterpret_cast<LPARAM>(order)));
    int back[3] = {};
    ASSERT_TRUE(SendMessage(r.list, LVM_GETCOLUMNORDERARRAY, 3, reinterpret_cast<LPARAM>(back)));
    EXPECT_EQ(std::vector<int>(back, back + 3), (std::vector<int>{2, 0, 1}));
    // The count must match the number of columns; two entries for three columns are refused.
    EXPECT_FALSE(SendMessage(r.list, LVM_SETCOLUMNORDERARRAY, 2, reinterpret_cast<LPARAM>(order)));
    // "Size" (50 wide) now comes first, so the label column starts at 50.
    RECT label = ItemRectOf(r.list, 0, LVIR_LABEL);
    EXPECT_GE(label.left, 50);
    EXPECT_LE(label.right, 150);
    RECT size{};
    // The sub-item is still addressed by its column index 2, although it is now shown first.
    ASSERT_TRUE(ListView_GetSubItemRect(r.list, 0, 2, LVIR_BOUNDS, &size));
    EXPECT_EQ(size.left, 0);
    EXPECT_EQ(size.right, 50);
    LVCOLUMNA c{};
    c.mask = LVCF_ORDER;
    SendMessage(r.list, LVM_GETCOLUMNA, 0, reinterpret_cast<LPARAM>(&c));
    // Column 0 is shown in the second place, which is 1 counted from 0.
    EXPECT_EQ(c.iOrder, 1);
}

TEST(ListViewColumns, AParentThatRefusesAHeaderChangeKeepsTheWidth) {
    EmptyReport r;
    Answers()[HDN_ITEMCHANGINGA] = [](NMHDR*) -> LRESULT { return TRUE; };
    ListView_SetColumnWidth(r.list, 1, 99);
    // The width stays at the 60 the fixture gave it, because the header's question to the parent
    // was answered with TRUE.
    EXPECT_EQ(ListView_GetColumnWidth(r.list, 1), 60);
    RECT cell{};
    AddItem(r.list, "x");
    ListView_GetSubItemRect(r.list, 0, 1, LVIR_BOUNDS, &cell);
    // The cells must agree with the header. Had the list taken the 99 for itself, rows and header
    // would no longer line up.
    EXPECT_EQ(cell.right - cell.left, 60);
}
