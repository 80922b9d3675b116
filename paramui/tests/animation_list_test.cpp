// The animation list dialog on a character-animation behavior: the records
// it writes byte by byte, empty lists, the rotation angle, and the answer
// for a behavior without owner.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "ParamUiTest.h"
#include "Qz2/QzBehavior.h"
#include "Qz2/QzCharacter.h"
#include "Qz2/QzKeyedAnimation.h"
#include "Qz2/QzMessage.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzParameter.h"
#include "paramui/BehaviorRecords.h"
#include "paramui/InterfaceManager.h"
#include "win/commctrl.h"
#include "win/winmodal.h"

namespace {

// A 152-byte record written field by field at its offsets.
struct Golden {
    std::vector<std::uint8_t> bytes = std::vector<std::uint8_t>(152, 0);
    Golden& At(std::size_t offset, std::uint32_t v, int width = 4) {
        for (int i = 0; i < width; ++i)
            bytes[offset + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
        return *this;
    }
    Golden& Float(std::size_t offset, float f) {
        std::uint32_t u;
        std::memcpy(&u, &f, 4);
        return At(offset, u);
    }
    Golden& Text(std::size_t offset, const char* t) {
        std::memcpy(&bytes[offset], t, std::strlen(t));
        return *this;
    }
};

class AnimationList : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(host.Started());
        character = CreateQzCharacter("hero");
        walk = CreateQzKeyedAnimation("walk");
        run = CreateQzKeyedAnimation("run");
        character->AddAnimation(walk);
        character->AddAnimation(run);
        behavior = CreateQzBehavior("animate");
        behavior->SetPrototypeGuid(ANIMATION_LIST_BEHAVIOR_GUID);
        const QzGUID buffer = puitest::Type("Buffer")->Guid, integer = QZPARAM_INTEGER;
        behavior->CreateLocalParameter("array", puitest::Type("Object Array")->Guid);
        behavior->CreateLocalParameter("primary", buffer);
        behavior->CreateLocalParameter("primary count", integer);
        behavior->CreateLocalParameter("floors", integer);
        behavior->CreateLocalParameter("angle", puitest::Type("Float")->Guid);
        behavior->CreateLocalParameter("unused", integer);
        behavior->CreateLocalParameter("secondary", buffer);
        behavior->CreateLocalParameter("secondary count", integer);
        behavior->SetOwner(character);
    }

    QzObjectArray* Array() {
        QzObjectArray* a = nullptr;
        std::memcpy(&a, behavior->GetLocalParameterReadDataPtr(0), sizeof a);
        return a;
    }
    std::vector<std::uint8_t> Bytes(int i) {
        const auto* p = static_cast<const std::uint8_t*>(behavior->GetLocalParameterReadDataPtr(i));
        return std::vector<std::uint8_t>(p, p + behavior->GetLocalParameter(i)->GetDataSize());
    }
    template <class T>
    T Local(int i) {
        T v{};
        std::memcpy(&v, behavior->GetLocalParameterReadDataPtr(i), sizeof v);
        return v;
    }
    void SetBuffer(int i, const std::vector<std::uint8_t>& b) {
        behavior->SetLocalParameterValue(i, const_cast<std::uint8_t*>(b.data()), static_cast<int>(b.size()));
    }
    template <class T>
    void Set(int i, T v) {
        behavior->SetLocalParameterValue(i, &v, 0);
    }
    // Runs the dialog, `steps` one per idle moment of its loop.
    int Run(std::vector<std::function<void(HWND)>> steps) {
        WinSetModalScript([&](const WinModalState& s) {
            if (s.kind != WinModalKind::Dialog) return TRUE;
            if (s.idleCount < steps.size()) steps[s.idleCount](s.window);
            return s.idleCount < 50 ? TRUE : FALSE;
        });
        int result = host.Manager()->EditBehaviorDialog(behavior, 0);
        WinSetModalScript({});
        return result;
    }

    puitest::Host host;
    QzCharacter* character = nullptr;
    QzKeyedAnimation *walk = nullptr, *run = nullptr;
    QzBehavior* behavior = nullptr;
};

std::vector<std::uint8_t> Join(std::initializer_list<Golden> records) {
    std::vector<std::uint8_t> out;
    for (const Golden& g : records) out.insert(out.end(), g.bytes.begin(), g.bytes.end());
    return out;
}

TEST_F(AnimationList, BehaviorWithoutOwnerIsRefused) {
    QzBehavior* lone = CreateQzBehavior("lone");
    lone->SetPrototypeGuid(ANIMATION_LIST_BEHAVIOR_GUID);
    EXPECT_EQ(host.Manager()->EditBehaviorDialog(lone, 0), 40964);
}

TEST_F(AnimationList, RecordsReadAndWrittenBackByteForByte) {
    Array()->InsertRear(walk);
    Array()->InsertRear(run);
    const std::int32_t walkType = QzAddMessageType("Walk"), runType = QzAddMessageType("Run");
    // Two primary rows, the second with the lower order (it comes first on
    // saving), warps Start and Best; three secondary rows, one per action
    // that plays. The message types stored are stale on purpose: saving
    // writes the current ones.
    std::vector<std::uint8_t> primary = Join({Golden()
                                                  .At(0, 0)
                                                  .At(4, 5)
                                                  .Text(8, "first")
                                                  .Text(72, "Walk")
                                                  .At(136, 99)
                                                  .Float(140, 25.0f)
                                                  .Float(144, 2.5f)
                                                  .At(148, 0x0008 | 0x0800 | 0x0001 | 0x0020, 2),
                                              Golden()
                                                  .At(0, 1)
                                                  .At(4, 2)
                                                  .Text(8, "second")
                                                  .Text(72, "Run")
                                                  .At(136, 99)
                                                  .Float(140, 30.0f)
                                                  .Float(144, 5.0f)
                                                  .At(148, 0x0008 | 0x0002 | 0x0080 | 0x0040, 2)});
    std::vector<std::uint8_t> secondary =
        Join({Golden().At(0, 1).Float(4, 1.5f).Text(72, "Walk").At(136, 99).Float(140, 12.0f).At(148, 0x0010, 2),
              Golden().At(0, 0).Float(4, 0.0f).Text(8, "loop").Text(72, "Run").At(136, 99).At(148, 0x0011 | 0x0400, 2),
              Golden().At(0, 7).Text(72, "").At(136, 99).At(148, 0x0210 | 0x0080 | 0x0008, 2).At(150, 4, 2)});
    SetBuffer(1, primary);
    Set<std::int32_t>(2, 2);
    SetBuffer(6, secondary);
    Set<std::int32_t>(7, 3);
    Set<std::int32_t>(3, 1);
    Set<float>(4, 0.06f);
    std::string angleShown;
    int rows[2] = {0, 0};
    std::string firstOrder, firstAnimation;
    EXPECT_EQ(Run({[&](HWND d) {
                  angleShown = puitest::Text(d, 1021);
                  rows[0] = static_cast<int>(SendDlgItemMessage(d, 1043, LVM_GETITEMCOUNT, 0, 0));
                  rows[1] = static_cast<int>(SendDlgItemMessage(d, 2004, LVM_GETITEMCOUNT, 0, 0));
                  char text[64] = {};
                  LVITEM it{};
                  it.iSubItem = 0;
                  it.pszText = text;
                  it.cchTextMax = sizeof text;
                  SendDlgItemMessage(d, 1043, LVM_GETITEMTEXT, 0, reinterpret_cast<LPARAM>(&it));
                  firstOrder = text;
                  it.iSubItem = 2;
                  SendDlgItemMessage(d, 1043, LVM_GETITEMTEXT, 0, reinterpret_cast<LPARAM>(&it));
                  firstAnimation = text;
                  puitest::Repaint(d);
                  EXPECT_TRUE(puitest::Looks(d, "animation-list-loaded"));
                  PostMessage(d, WM_COMMAND, IDOK, 0);
              }}),
              1);
    EXPECT_EQ(angleShown, "3.4");
    EXPECT_EQ(rows[0], 2);
    EXPECT_EQ(rows[1], 3);
    EXPECT_EQ(firstOrder, "2");
    EXPECT_EQ(firstAnimation, "run");

    // The array: one entry per row, primary rows first, in saved order.
    QzObjectArray* array = Array();
    ASSERT_EQ(array->GetCount(), 4);
    EXPECT_EQ(array->PositionFind(0), run);
    EXPECT_EQ(array->PositionFind(1), walk);
    EXPECT_EQ(array->PositionFind(2), run);
    EXPECT_EQ(array->PositionFind(3), walk);
    EXPECT_EQ(Bytes(1), Join({Golden()
                                  .At(0, 0)
                                  .At(4, 2)
                                  .Text(8, "second")
                                  .Text(72, "Run")
                                  .At(136, static_cast<std::uint32_t>(runType))
                                  .Float(140, 30.0f)
                                  .Float(144, 5.0f)
                                  .At(148, 0x0008 | 0x0002 | 0x0080 | 0x0040, 2),
                              Golden()
                                  .At(0, 1)
                                  .At(4, 5)
                                  .Text(8, "first")
                                  .Text(72, "Walk")
                                  .At(136, static_cast<std::uint32_t>(walkType))
                                  .Float(140, 25.0f)
                                  .Float(144, 2.5f)
                                  .At(148, 0x0008 | 0x0800 | 0x0001 | 0x0020, 2)}));
    EXPECT_EQ(Local<std::int32_t>(2), 2);
    // Secondary: an index out of range is saved as -1; an empty message as type -1.
    EXPECT_EQ(
        Bytes(6),
        Join({Golden()
                  .At(0, 2)
                  .Float(4, 1.5f)
                  .Text(72, "Walk")
                  .At(136, static_cast<std::uint32_t>(walkType))
                  .Float(140, 12.0f)
                  .At(148, 0x0010, 2),
              Golden()
                  .At(0, 3)
                  .Float(4, 0.0f)
                  .Text(8, "loop")
                  .Text(72, "Run")
                  .At(136, static_cast<std::uint32_t>(runType))
                  .At(148, 0x0011 | 0x0400, 2),
              Golden().At(0, 0xFFFFFFFFu).At(136, 0xFFFFFFFFu).At(148, 0x0210 | 0x0080 | 0x0008, 2).At(150, 4, 2)}));
    EXPECT_EQ(Local<std::int32_t>(7), 3);
    EXPECT_EQ(Local<std::int32_t>(3), 1);
    EXPECT_NEAR(Local<float>(4), 3.4f * 0.017453292f, 1e-6);
}

TEST_F(AnimationList, EmptyListsAndAnEmptyAngle) {
    // Damaged counts: more records than the buffers hold.
    SetBuffer(1, std::vector<std::uint8_t>(100, 0x41));
    Set<std::int32_t>(2, 1000);
    Set<std::int32_t>(7, -5);
    int rows = -1;
    EXPECT_EQ(Run({[&](HWND d) {
                  rows = static_cast<int>(SendDlgItemMessage(d, 1043, LVM_GETITEMCOUNT, 0, 0));
                  puitest::SetText(d, 1021, "");
                  PostMessage(d, WM_COMMAND, IDOK, 0);
              }}),
              1);
    EXPECT_EQ(rows, 0);
    EXPECT_EQ(Bytes(1), std::vector<std::uint8_t>(4, 0));
    EXPECT_EQ(Bytes(6), std::vector<std::uint8_t>(4, 0));
    EXPECT_EQ(Local<std::int32_t>(2), 0);
    EXPECT_EQ(Local<std::int32_t>(7), 0);
    EXPECT_FLOAT_EQ(Local<float>(4), 0.06f);
    EXPECT_EQ(Array()->GetCount(), 0);
    std::string shown;
    Run({[&](HWND d) {
        shown = puitest::Text(d, 1021);
        PostMessage(d, WM_COMMAND, IDCANCEL, 0);
    }});
    EXPECT_EQ(shown, "3.4");
}

TEST_F(AnimationList, AddedRowsAndCancel) {
    Set<float>(4, 1.0f);
    std::vector<std::uint8_t> before = Bytes(1);
    EXPECT_EQ(Run({[&](HWND d) {
                  SendMessage(d, WM_COMMAND, MAKEWPARAM(1047, BN_CLICKED), 0);
                  SendMessage(d, WM_COMMAND, MAKEWPARAM(2011, BN_CLICKED), 0);
                  PostMessage(d, WM_COMMAND, IDCANCEL, 0);
              }}),
              1);
    EXPECT_EQ(Bytes(1), before);
    EXPECT_FLOAT_EQ(Local<float>(4), 1.0f);
    EXPECT_EQ(Run({[&](HWND d) {
                  SendMessage(d, WM_COMMAND, MAKEWPARAM(1047, BN_CLICKED), 0);
                  SendMessage(d, WM_COMMAND, MAKEWPARAM(2011, BN_CLICKED), 0);
                  PostMessage(d, WM_COMMAND, IDOK, 0);
              }}),
              1);
    // A new primary row: order 0, warp Start, kept, not stopable, time, 30
    // fps, warp length 5, turn; a new secondary row plays once at 30 fps.
    EXPECT_EQ(Bytes(1), Golden()
                            .At(0, 0xFFFFFFFFu)
                            .At(136, 0xFFFFFFFFu)
                            .Float(140, 30.0f)
                            .Float(144, 5.0f)
                            .At(148, 0x0008 | 0x0800 | 0x0001 | 0x0080 | 0x0020, 2)
                            .bytes);
    EXPECT_EQ(Bytes(6), Golden()
                            .At(0, 0xFFFFFFFFu)
                            .At(136, 0xFFFFFFFFu)
                            .Float(140, 30.0f)
                            .Float(144, 5.0f)
                            .At(148, 0x0010 | 0x0080, 2)
                            .bytes);
}

namespace {

// The text of one cell of a list view.
std::string CellText(HWND list, int item, int column) {
    char text[128] = {};
    LVITEM it{};
    it.iSubItem = column;
    it.pszText = text;
    it.cchTextMax = sizeof text;
    SendMessage(list, LVM_GETITEMTEXT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&it));
    return text;
}

// A click of the mouse in a cell: each click lands on the other side of the
// cell from the one before, so that two clicks in a row are not taken for a
// double click; a double click clicks twice on one side.
void ClickCell(HWND list, int item, int column, int button = 1, bool sameSide = false) {
    static bool left = false;
    if (!sameSide) left = !left;
    RECT r{};
    r.top = column;
    r.left = LVIR_BOUNDS;
    SendMessage(list, LVM_GETSUBITEMRECT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&r));
    if (column == 0) r.right = r.left + static_cast<int>(SendMessage(list, LVM_GETCOLUMNWIDTH, 0, 0));
    // Pressed and released before the list reads either, as a quick click
    // is: the list waits for the release to tell a click from a drag.
    POINT p{left ? r.left + 6 : r.right - 6, (r.top + r.bottom) / 2};
    ClientToScreen(list, &p);
    WinInjectMouse(p.x, p.y, 0, false);
    WinInjectMouse(p.x, p.y, button, true);
    WinInjectMouse(p.x, p.y, button, false);
    WinPumpMessages();
}

void DoubleClickCell(HWND list, int item, int column) {
    ClickCell(list, item, column);
    ClickCell(list, item, column, 1, true);
}

}  // namespace

// Clicks on a selected row step its cells, the first click on a row only
// selects it, and an in-place editor commits when it loses the focus.
TEST_F(AnimationList, ClicksStepTheCellsAndEditorsCommitOnLeaving) {
    run->SetFlags(0x01000000u | 0x00000800u);
    run->LinkToFrameRate(1, 12.0f);
    std::vector<std::string> seen;
    EXPECT_EQ(
        Run({[&](HWND d) {
            HWND primary = GetDlgItem(d, 1043), secondary = GetDlgItem(d, 2004);
            SendMessage(d, WM_COMMAND, MAKEWPARAM(1047, BN_CLICKED), 0);
            SendMessage(d, WM_COMMAND, MAKEWPARAM(2011, BN_CLICKED), 0);
            // The animation picked from the owner's: its own warp and rate.
            DoubleClickCell(primary, 0, 2);
            HWND picker = GetDlgItem(d, 2001);
            LRESULT at =
                SendMessage(picker, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("run"));
            SendMessage(picker, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
            SetFocus(primary);
            puitest::Pump();
            seen.push_back(CellText(primary, 0, 2) + " " + CellText(primary, 0, 3) + " " + CellText(primary, 0, 7));
            // The row is selected already: each click steps. Warp goes
            // from Best to None and Start; the order goes up on the left
            // button and down on the right.
            ClickCell(primary, 0, 3);
            seen.push_back(CellText(primary, 0, 3));
            ClickCell(primary, 0, 3);
            seen.push_back(CellText(primary, 0, 3));
            for (int button : {1, 2, 1, 1}) ClickCell(primary, 0, 0, button);
            seen.push_back(CellText(primary, 0, 0));
            // The secondary action steps Play Once, Play Loop, Play Loop N.
            ClickCell(secondary, 0, 1);
            seen.push_back(CellText(secondary, 0, 1));
            ClickCell(secondary, 0, 1);
            ClickCell(secondary, 0, 1);
            seen.push_back(CellText(secondary, 0, 1) + " " + CellText(secondary, 0, 5));
            // A number typed into the loop count commits when focus leaves.
            DoubleClickCell(secondary, 0, 5);
            puitest::SetText(d, 2002, "7");
            SetFocus(secondary);
            puitest::Pump();
            seen.push_back(CellText(secondary, 0, 5));
            puitest::Repaint(d);
            EXPECT_TRUE(puitest::Looks(d, "animation-list-cells-stepped"));
            PostMessage(d, WM_COMMAND, IDOK, 0);
        }}),
        1);
    const std::vector<std::string> expected = {"run Best 12.0", "None",          "Start", "2",
                                               "Play Once",     "Play Loop N 0", "7"};
    EXPECT_EQ(seen, expected);
    std::vector<std::uint8_t> primary = Bytes(1), secondary = Bytes(6);
    ASSERT_EQ(primary.size(), 152u);
    ASSERT_EQ(secondary.size(), 152u);
    std::uint16_t primaryFlags = static_cast<std::uint16_t>(primary[148] | primary[149] << 8);
    std::uint16_t secondaryFlags = static_cast<std::uint16_t>(secondary[148] | secondary[149] << 8);
    EXPECT_EQ(primary[4], 2) << "the order";
    EXPECT_EQ(primaryFlags & (0x0008 | 0x0800), 0x0808) << "warp Start";
    EXPECT_EQ(secondaryFlags & 0x0211, 0x0210) << "Play Loop N";
    EXPECT_EQ(secondary[150], 7) << "the loop count";
}

// A row whose order steps past the next row's moves down, and the pointer
// with it: it stays on the row it clicked.
TEST_F(AnimationList, ThePointerFollowsTheRowItsOrderMoves) {
    int rowStep = 0, pointerStep = 0;
    bool stepped = false;
    Run({[&](HWND d) {
        HWND primary = GetDlgItem(d, 1043);
        SendMessage(d, WM_COMMAND, MAKEWPARAM(1047, BN_CLICKED), 0);
        SendMessage(d, WM_COMMAND, MAKEWPARAM(1047, BN_CLICKED), 0);
        RECT rows[2]{};
        for (int i = 0; i < 2; ++i) {
            rows[i].left = LVIR_BOUNDS;
            SendMessage(primary, LVM_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&rows[i]));
        }
        rowStep = (rows[1].top + rows[1].bottom) / 2 - (rows[0].top + rows[0].bottom) / 2;
        POINT clicked{0, (rows[0].top + rows[0].bottom) / 2};
        ClientToScreen(primary, &clicked);
        // The first clicks select the row; the one that steps its order
        // sends it below the other.
        for (int i = 0; i < 3 && !stepped; ++i) {
            ClickCell(primary, 0, 0);
            stepped = CellText(primary, 1, 0) == "1";
        }
        POINT now{};
        GetCursorPos(&now);
        pointerStep = now.y - clicked.y;
        PostMessage(d, WM_COMMAND, IDCANCEL, 0);
    }});
    ASSERT_TRUE(stepped);
    EXPECT_GT(rowStep, 0);
    EXPECT_EQ(pointerStep, rowStep);
}

// Both lists centre every column but the primary "Description"; the
// in-place editor of a cell of the first column is as wide as that column.
TEST_F(AnimationList, ColumnsAlignAndTheFirstColumnsEditorCoversItsCell) {
    std::vector<int> formats[2];
    int columnWidth = 0, editorWidth = 0, selectedFrom = -1, selectedTo = -1, selectable = 0;
    Run({[&](HWND d) {
        int at = 0;
        for (int id : {1043, 2004}) {
            for (int c = 0; c < 11; ++c) {
                LVCOLUMN col{};
                col.mask = LVCF_FMT;
                SendDlgItemMessage(d, id, LVM_GETCOLUMN, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&col));
                formats[at].push_back(col.fmt & LVCFMT_JUSTIFYMASK);
            }
            ++at;
        }
        HWND primary = GetDlgItem(d, 1043);
        SendMessage(d, WM_COMMAND, MAKEWPARAM(1047, BN_CLICKED), 0);
        DoubleClickCell(primary, 0, 0);
        columnWidth = static_cast<int>(SendMessage(primary, LVM_GETCOLUMNWIDTH, 0, 0));
        editorWidth = puitest::WindowSize(GetDlgItem(d, 2002)).cx;
        // The editor opens with its whole text selected, for typing over.
        const auto selection = static_cast<DWORD>(SendDlgItemMessage(d, 2002, EM_GETSEL, 0, 0));
        selectedFrom = LOWORD(selection);
        selectedTo = HIWORD(selection);
        selectable = static_cast<int>(puitest::Text(d, 2002).size());
        puitest::Repaint(d);
        EXPECT_TRUE(puitest::Looks(d, "animation-list-order-edited"));
        PostMessage(d, WM_COMMAND, IDCANCEL, 0);
    }});
    std::vector<int> primary(11, LVCFMT_CENTER), secondary(11, LVCFMT_CENTER);
    primary[10] = LVCFMT_LEFT;
    EXPECT_EQ(formats[0], primary);
    EXPECT_EQ(formats[1], secondary);
    EXPECT_EQ(columnWidth, 45);
    EXPECT_EQ(editorWidth, 45);
    EXPECT_GT(selectable, 0);
    EXPECT_EQ(selectedFrom, 0);
    EXPECT_EQ(selectedTo, selectable);
}

// An animation picked for a secondary row, marked as made for one (bit
// 0x02000000), gives the row its action: Play Once for bit 0x00040000,
// else Play Loop for 0x00080000, else the action stays; other bits say
// nothing of the action.
TEST_F(AnimationList, APickedSecondaryAnimationGivesItsAction) {
    struct Case {
        const char* name;
        std::uint32_t flags;
        const char* action;
    } cases[] = {
        {"loop", 0x02080000u, "Play Loop"},  {"once", 0x02040000u, "Play Once"},
        {"bit0", 0x02000001u, "Play Once"},  // the row's action before
        {"loop2", 0x02080000u, "Play Loop"}, {"both", 0x020C0000u, "Play Once"},
    };
    for (const Case& c : cases) {
        QzKeyedAnimation* a = CreateQzKeyedAnimation(c.name);
        a->SetFlags(c.flags);
        character->AddAnimation(a);
    }
    std::vector<std::string> seen;
    Run({[&](HWND d) {
        HWND secondary = GetDlgItem(d, 2004);
        SendMessage(d, WM_COMMAND, MAKEWPARAM(2011, BN_CLICKED), 0);
        for (const Case& c : cases) {
            DoubleClickCell(secondary, 0, 2);
            HWND picker = GetDlgItem(d, 2001);
            LRESULT at =
                SendMessage(picker, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(c.name));
            SendMessage(picker, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
            SetFocus(secondary);
            puitest::Pump();
            seen.push_back(CellText(secondary, 0, 2) + " " + CellText(secondary, 0, 1));
        }
        PostMessage(d, WM_COMMAND, IDCANCEL, 0);
    }});
    std::vector<std::string> expected;
    for (const Case& c : cases) expected.push_back(std::string(c.name) + " " + c.action);
    EXPECT_EQ(seen, expected);
}

// A behavior whose array is missing: its records name no animation, and
// saving writes -1 for them.
TEST_F(AnimationList, RecordsWithoutAnArrayNameNoAnimation) {
    QzObjectArray* kept = Array();
    Set<QzObjectArray*>(0, nullptr);
    SetBuffer(1, Golden().At(0, 0).Text(8, "first").At(136, 0xFFFFFFFFu).bytes);
    Set<std::int32_t>(2, 1);
    SetBuffer(6, Golden().At(0, 1).At(136, 0xFFFFFFFFu).At(148, 0x0010, 2).bytes);
    Set<std::int32_t>(7, 1);
    std::string animations;
    EXPECT_EQ(Run({[&](HWND d) {
                  animations = CellText(GetDlgItem(d, 1043), 0, 2) + "|" + CellText(GetDlgItem(d, 2004), 0, 2);
                  PostMessage(d, WM_COMMAND, IDOK, 0);
              }}),
              1);
    EXPECT_EQ(animations, "|");
    EXPECT_EQ(Bytes(1)[0], 0xFF);
    EXPECT_EQ(Bytes(6)[0], 0xFF);
    Set<QzObjectArray*>(0, kept);
}

}  // namespace

// Both lists show black text on their light grey ground.
TEST_F(AnimationList, ListsShowBlackTextOnLightGrey) {
    std::vector<COLORREF> colours;
    Run({[&](HWND d) {
        for (int id : {1043, 2004})
            for (UINT m : {LVM_GETTEXTCOLOR, LVM_GETTEXTBKCOLOR, LVM_GETBKCOLOR})
                colours.push_back(static_cast<COLORREF>(SendDlgItemMessage(d, id, m, 0, 0)));
        PostMessage(d, WM_COMMAND, IDCANCEL, 0);
    }});
    const COLORREF black = RGB(0, 0, 0), grey = RGB(172, 172, 172);
    EXPECT_EQ(colours, (std::vector<COLORREF>{black, grey, grey, black, grey, grey}));
}
