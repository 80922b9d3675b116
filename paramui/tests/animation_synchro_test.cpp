// The animation synchro dialog on an animation-message behavior: rows added
// and marked on the strip, the buffer written byte by byte, read back,
// removed, damaged buffers, and Cancel.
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
#include "win/winmodal.h"

namespace {

std::uint32_t U32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return static_cast<std::uint32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | b[at + 3] << 24);
}

class Synchro : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(host.Started());
        character = CreateQzCharacter("hero");
        for (const char* name : {"a_walk", "b_run", "c_jump"}) {
            QzKeyedAnimation* a = CreateQzKeyedAnimation(name);
            a->SetLength(40.0f);
            character->AddAnimation(a);
            animations.push_back(a);
        }
        behavior = CreateQzBehavior("synchro");
        behavior->SetPrototypeGuid(ANIMATION_SYNCHRO_BEHAVIOR_GUID);
        behavior->CreateLocalParameter("array", puitest::Type("Object Array")->Guid);
        behavior->CreateLocalParameter("rows", puitest::Type("Buffer")->Guid);
        behavior->SetOwner(character);
    }
    QzObjectArray* Array() {
        QzObjectArray* a = nullptr;
        std::memcpy(&a, behavior->GetLocalParameterReadDataPtr(0), sizeof a);
        return a;
    }
    std::vector<std::uint8_t> Rows() {
        const auto* p = static_cast<const std::uint8_t*>(behavior->GetLocalParameterReadDataPtr(1));
        return std::vector<std::uint8_t>(p, p + behavior->GetLocalParameter(1)->GetDataSize());
    }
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
    static void Choose(HWND d, const char* name) {
        LRESULT at =
            SendDlgItemMessage(d, 1043, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(name));
        SendDlgItemMessage(d, 1043, LB_SETCURSEL, static_cast<WPARAM>(at), 0);
        SendMessage(d, WM_COMMAND, MAKEWPARAM(1043, LBN_SELCHANGE), reinterpret_cast<LPARAM>(GetDlgItem(d, 1043)));
    }
    static void Press(HWND d, int id) { SendMessage(d, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
    // A press on the strip at a point of its client area.
    static void OnStrip(HWND d, int x, int y) {
        HWND strip = GetDlgItem(d, 2016);
        SendMessage(strip, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
        SendMessage(strip, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    }

    puitest::Host host;
    QzCharacter* character = nullptr;
    std::vector<QzKeyedAnimation*> animations;
    QzBehavior* behavior = nullptr;
};

TEST_F(Synchro, BehaviorWithoutOwnerIsRefused) {
    QzBehavior* lone = CreateQzBehavior("lone");
    lone->SetPrototypeGuid(ANIMATION_SYNCHRO_BEHAVIOR_GUID);
    EXPECT_EQ(host.Manager()->EditBehaviorDialog(lone, 0), 40964);
}

TEST_F(Synchro, OneAnimationWithARowIsSavedAsOneEntry) {
    std::string frameText;
    EXPECT_EQ(Run({[&](HWND d) {
                  EXPECT_EQ(SendDlgItemMessage(d, 1043, LB_GETCOUNT, 0, 0), 3);
                  Choose(d, "b_run");
                  frameText = puitest::Text(d, 1021);
                  Press(d, 2007);
                  OnStrip(d, 10, 8);  // selects row 0
                  OnStrip(d, 90, 8);  // marks frame 0
                  PostMessage(d, WM_COMMAND, IDOK, 0);
              }}),
              1);
    EXPECT_EQ(frameText, "0//40");
    std::vector<std::uint8_t> b = Rows();
    const std::size_t n = 41;  // frames 0 to 40
    ASSERT_EQ(b.size(), 8 + 12 + 72 + n);
    EXPECT_EQ(U32(b, 0), b.size());
    EXPECT_EQ(U32(b, 4), 3u);
    EXPECT_EQ(U32(b, 8), 12 + 72 + n);
    EXPECT_EQ(U32(b, 12), 0u);  // position in the array
    EXPECT_EQ(U32(b, 16), 1u);  // rows
    EXPECT_STREQ(reinterpret_cast<const char*>(&b[20]), "Message...");
    EXPECT_EQ(U32(b, 20 + 64), static_cast<std::uint32_t>(QzAddMessageType("Message...")));
    EXPECT_EQ(U32(b, 20 + 68), n);
    EXPECT_EQ(b[20 + 72], 1);
    for (std::size_t f = 1; f < n; ++f) EXPECT_EQ(b[20 + 72 + f], 0) << f;
    ASSERT_EQ(Array()->GetCount(), 1);
    EXPECT_EQ(Array()->PositionFind(0), animations[1]);

    // Read back, then its only row removed: nothing left to write.
    EXPECT_EQ(Run({[&](HWND d) {
                  Choose(d, "b_run");
                  OnStrip(d, 10, 8);
                  Press(d, 2009);
                  PostMessage(d, WM_COMMAND, IDOK, 0);
              }}),
              1);
    b = Rows();
    ASSERT_EQ(b.size(), 8u);
    EXPECT_EQ(U32(b, 0), 8u);
    EXPECT_EQ(U32(b, 4), 3u);
    EXPECT_EQ(Array()->GetCount(), 0);
}

// Removing a middle row moves the rows after it up, marks and all.
TEST_F(Synchro, RemovingARowMovesTheLaterRowsUp) {
    EXPECT_EQ(Run({[&](HWND d) {
                  Choose(d, "a_walk");
                  for (int i = 0; i < 3; ++i) Press(d, 2007);
                  OnStrip(d, 10, 8);  // row 0: select, then mark frame 0
                  OnStrip(d, 90, 8);
                  OnStrip(d, 10, 40);  // row 2 likewise
                  OnStrip(d, 90, 40);
                  OnStrip(d, 10, 24);  // row 1, unmarked, goes
                  Press(d, 2009);
                  PostMessage(d, WM_COMMAND, IDOK, 0);
              }}),
              1);
    std::vector<std::uint8_t> b = Rows();
    const std::size_t row = 72 + 41;
    ASSERT_EQ(b.size(), 8 + 12 + 2 * row);
    EXPECT_EQ(U32(b, 16), 2u);
    EXPECT_EQ(b[20 + 72], 1);
    EXPECT_EQ(b[20 + row + 72], 1);
}

TEST_F(Synchro, RowsStopAtTen) {
    EXPECT_EQ(Run({[&](HWND d) {
                  Choose(d, "a_walk");
                  for (int i = 0; i < 12; ++i) Press(d, 2007);
                  PostMessage(d, WM_COMMAND, IDOK, 0);
              }}),
              1);
    std::vector<std::uint8_t> b = Rows();
    EXPECT_EQ(U32(b, 16), 10u);
    EXPECT_EQ(b.size(), 8 + 12 + 10 * (72 + 41u));
}

TEST_F(Synchro, DamagedBufferLoadsWhatIsSoundAndCancelWritesNothing) {
    Array()->InsertRear(animations[2]);
    Array()->InsertRear(animations[0]);
    SynchroEntry good;
    good.position = 1;
    SynchroRow row;
    std::strcpy(row.name, "Hit");
    row.marks.assign(41, 0);
    row.marks[3] = 1;
    good.rows.push_back(row);
    SynchroEntry outside = good;
    outside.position = 9;  // no such array entry
    std::vector<std::uint8_t> bytes = EncodeSynchroBuffer(3, {outside, good, good});
    // The third entry claims more frames than it holds.
    const std::size_t third = 8 + 2 * (12 + 72 + 41);
    bytes[third + 12 + 68] = 200;
    behavior->SetLocalParameterValue(1, bytes.data(), static_cast<int>(bytes.size()));
    EXPECT_EQ(Run({[&](HWND d) {
                  Choose(d, "a_walk");
                  Press(d, 2007);
                  PostMessage(d, WM_COMMAND, IDCANCEL, 0);
              }}),
              1);
    EXPECT_EQ(Rows(), bytes);
    EXPECT_EQ(Array()->GetCount(), 2);
    // Saved as read: the sound entry only.
    EXPECT_EQ(Run({[&](HWND d) { PostMessage(d, WM_COMMAND, IDOK, 0); }}), 1);
    std::vector<std::uint8_t> saved = Rows();
    std::vector<SynchroEntry> entries = DecodeSynchroBuffer(saved.data(), saved.size());
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].position, 0);
    EXPECT_STREQ(entries[0].rows[0].name, "Hit");
    EXPECT_EQ(entries[0].rows[0].marks[3], 1);
    EXPECT_EQ(Array()->PositionFind(0), animations[0]);
}

TEST(SynchroBuffer, ReaderStopsAtTheFirstBadEntry) {
    SynchroEntry e;
    e.position = 4;
    SynchroRow r;
    std::strcpy(r.name, "x");
    r.marks.assign(5, 1);
    e.rows.push_back(r);
    std::vector<std::uint8_t> good = EncodeSynchroBuffer(2, {e, e});
    struct Case {
        const char* what;
        std::size_t at;
        std::uint32_t value;
        std::size_t entries;
    } cases[] = {
        {"sound", 0, 8 + 2 * (12 + 72 + 5u), 2},
        {"total beyond the buffer", 0, 10000, 2},
        {"entry count 1", 4, 1, 1},
        {"entry size too small", 8, 11, 0},
        {"entry size beyond the total", 8, 5000, 0},
        {"no rows", 16, 0, 0},
        {"eleven rows", 16, 11, 0},
        {"frames beyond the entry", 8 + 12 + 68, 6, 0},
        {"second entry's rows bad", 8 + 89 + 8, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::uint8_t> b = good;
        for (int i = 0; i < 4; ++i)
            b[c.at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(c.value >> (8 * i));
        EXPECT_EQ(DecodeSynchroBuffer(b.data(), b.size()).size(), c.entries);
    }
    EXPECT_TRUE(DecodeSynchroBuffer(good.data(), 7).empty());
    EXPECT_TRUE(DecodeSynchroBuffer(nullptr, 100).empty());
}

}  // namespace
