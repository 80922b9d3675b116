// The animation synchro dialog on an animation-message behavior: rows added
// and marked on the strip, the buffer written byte by byte, read back,
// removed, damaged buffers, Cancel, and the preview camera's place.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <functional>
#include <vector>

#include "ParamUiTest.h"
#include "Qz2/QzBehavior.h"
#include "Qz2/QzCharacter.h"
#include "Qz2/QzKeyedAnimation.h"
#include "Qz2/QzManager.h"
#include "Qz2/QzMessage.h"
#include "Qz2/QzMessageManager.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzBodyPart.h"
#include "Qz2/QzParameter.h"
#include "Qz2/QzRenderContext.h"
#include "Qz2/QzRenderManager.h"
#include "WyBbox.h"
#include "paramui/BehaviorRecords.h"
#include "paramui/InterfaceManager.h"
#include "win/commctrl.h"
#include "win/winmodal.h"

namespace {

// Reads four bytes least significant first, the order the rows buffer is checked in: bytes 7D 00
// 00 00 give 125. The caller must know that at + 3 lies inside the vector, because operator[] does
// no range check; the tests therefore assert the buffer's size before they read its fields.
std::uint32_t U32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return static_cast<std::uint32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | b[at + 3] << 24);
}

// Fixture with a character that owns three animations and a behavior with the two local parameters
// the dialog edits. A test drives the real dialog through Run, whose steps press controls by id,
// and then inspects what was written with Array() and Rows().
class Synchro : public ::testing::Test {
protected:
    // Each animation is 40 long, which makes 41 frames (0 to 40) and hence 41 mark bytes per row;
    // the size arithmetic in the tests rests on that. The parameters must be created in this
    // order, since Array() reads index 0 and Rows() index 1, and the owner must be set or the
    // dialog is refused.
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
    // The parameter's data holds a pointer to the array, not the array itself, so the pointer is
    // copied out of it. It is fetched anew on each call and nothing is kept between runs of the
    // dialog.
    QzObjectArray* Array() {
        QzObjectArray* a = nullptr;
        std::memcpy(&a, behavior->GetLocalParameterReadDataPtr(0), sizeof a);
        return a;
    }
    // Returns a copy of the bytes, so a result taken earlier stays valid when a later run of the
    // dialog rewrites the parameter. The length comes from the parameter, independently of the
    // total stored in the buffer's first four bytes.
    std::vector<std::uint8_t> Rows() {
        const auto* p = static_cast<const std::uint8_t*>(behavior->GetLocalParameterReadDataPtr(1));
        return std::vector<std::uint8_t>(p, p + behavior->GetLocalParameter(1)->GetDataSize());
    }
    // Opens the dialog and runs steps[i] at idle call i, so messages posted by one step can be
    // handled before the next one looks at the outcome. The return value is the dialog call's own:
    // the tests expect 1 after both OK and Cancel, so only the stored data tells the two apart.
    int Run(std::vector<std::function<void(HWND)>> steps) {
        WinSetModalScript([&](const WinModalState& s) {
            if (s.kind != WinModalKind::Dialog) return TRUE;
            if (s.idleCount < steps.size()) steps[s.idleCount](s.window);
            // From idle count 50 on the script answers FALSE instead of TRUE, which bounds a run
            // whose steps never closed the dialog, for instance because an ASSERT left the step
            // early.
            return s.idleCount < 50 ? TRUE : FALSE;
        });
        int result = host.Manager()->EditBehaviorDialog(behavior, 0);
        // The script captures the local steps by reference, so it has to be replaced before this
        // function returns and they go out of scope.
        WinSetModalScript({});
        return result;
    }
    // Selects an animation in the list by its exact name, with -1 making the search start at the
    // top. LB_SETCURSEL does not notify the parent, so LBN_SELCHANGE is sent by hand; without it
    // the dialog would not learn of the choice.
    static void Choose(HWND d, const char* name) {
        LRESULT at =
            SendDlgItemMessage(d, 1043, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(name));
        SendDlgItemMessage(d, 1043, LB_SETCURSEL, static_cast<WPARAM>(at), 0);
        SendMessage(d, WM_COMMAND, MAKEWPARAM(1043, LBN_SELCHANGE), reinterpret_cast<LPARAM>(GetDlgItem(d, 1043)));
    }
    // The dialog's preview render context, or null while there is none.
    static QzRenderContext* PreviewContext() {
        QzRenderContext* rc = nullptr;
        QzRenderManager* rm = QzGetRenderManager();
        for (int i = 0; i < rm->GetRenderContextCount(); ++i)
            if (QzRenderContext* c = rm->GetRenderContext(i);
                c && std::strcmp(c->GetName(), "SynchroRenderContext") == 0)
                rc = c;
        return rc;
    }
    // Sends the click notification straight to the dialog and returns when it has been handled, so
    // the next line of a step can already rely on its effect. No button handle is passed, only the
    // id.
    static void Press(HWND d, int id) { SendMessage(d, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
    // The dialog looks as kept, all but its 3D preview.
    static void Looks(HWND d, const char* picture) {
        puitest::Repaint(d);
        EXPECT_TRUE(puitest::LooksWithout(d, {GetDlgItem(d, 1133), FindWindowEx(d, nullptr, nullptr, "Render Window")},
                                          picture));
    }
    // A press on the strip at a point of its client area.
    static void OnStrip(HWND d, int x, int y) {
        HWND strip = GetDlgItem(d, 2016);
        SendMessage(strip, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
        SendMessage(strip, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    }

    puitest::Host host;
    QzCharacter* character = nullptr;
    // In the order of SetUp's names: 0 is a_walk, 1 is b_run, 2 is c_jump. The tests compare array
    // entries with these pointers by index.
    std::vector<QzKeyedAnimation*> animations;
    QzBehavior* behavior = nullptr;
};

// No modal script is installed here: the call has to come back by itself with 40964 rather than
// wait in a dialog.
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
                  Looks(d, "animation-synchro-row-marked");
                  // Posted rather than sent, so that the step finishes before the dialog handles
                  // the button and closes. The other steps end in the same way.
                  PostMessage(d, WM_COMMAND, IDOK, 0);
              }}),
              1);
    EXPECT_EQ(frameText, "0//40");
    std::vector<std::uint8_t> b = Rows();
    const std::size_t n = 41;  // frames 0 to 40
    // An 8-byte header, a 12-byte entry head, then per row 72 bytes plus one byte per frame: 8 +
    // 12 + 72 + 41 = 133. The first header word repeats this total; the entry's own size at offset
    // 8 leaves the header out and is 125.
    ASSERT_EQ(b.size(), 8 + 12 + 72 + n);
    EXPECT_EQ(U32(b, 0), b.size());
    // This word is 3 although one entry is stored, and it is still 3 below when none is left. It
    // agrees with the number of the character's animations, so it must not be taken for the number
    // of entries present.
    EXPECT_EQ(U32(b, 4), 3u);
    EXPECT_EQ(U32(b, 8), 12 + 72 + n);
    EXPECT_EQ(U32(b, 12), 0u);  // position in the array
    EXPECT_EQ(U32(b, 16), 1u);  // rows
    // The first row starts at 8 + 12 = 20. Inside a row the name takes bytes 0 to 63, the message
    // type 64 to 67, the frame count 68 to 71, and the marks follow from 72.
    EXPECT_STREQ(reinterpret_cast<const char*>(&b[20]), "Message...");
    // Asking for the name's type again must give the number the dialog stored, so this also relies
    // on a known name keeping its number.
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
    // Marks of the two surviving rows, at offsets 92 and 20 + 113 + 72 = 205. Both rows were
    // marked and the removed one was not, so taking out the wrong row, or moving names without
    // their marks, would leave a 0 here.
    EXPECT_EQ(b[20 + 72], 1);
    EXPECT_EQ(b[20 + row + 72], 1);
}

// Twelve presses give ten rows: the last two are ignored and the dialog stays usable. The limit
// matches the reader, which rejects an entry that claims eleven rows. The buffer is then 8 + 12 +
// 10 x 113 = 1150 bytes.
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
    // Position 1 refers to the array as filled above, so this entry belongs to animations[0],
    // a_walk, and not to the animation with index 1.
    good.position = 1;
    SynchroRow row;
    std::strcpy(row.name, "Hit");
    row.marks.assign(41, 0);
    row.marks[3] = 1;
    good.rows.push_back(row);
    SynchroEntry outside = good;
    outside.position = 9;  // no such array entry
    // Three entries of 125 bytes each. The first is well formed but points outside the array, the
    // second is sound and the third is damaged below, so one buffer covers both skipping an entry
    // and stopping at one.
    std::vector<std::uint8_t> bytes = EncodeSynchroBuffer(3, {outside, good, good});
    // The third entry claims more frames than it holds.
    const std::size_t third = 8 + 2 * (12 + 72 + 41);
    // Offset 8 + 250 + 12 + 68 = 338 is the low byte of the third entry's frame count. It turns 41
    // into 200 while the entry's size stays 125, so the row would run past its end.
    bytes[third + 12 + 68] = 200;
    behavior->SetLocalParameterValue(1, bytes.data(), static_cast<int>(bytes.size()));
    EXPECT_EQ(Run({[&](HWND d) {
                  Choose(d, "a_walk");
                  Press(d, 2007);
                  PostMessage(d, WM_COMMAND, IDCANCEL, 0);
              }}),
              1);
    // A row was added before Cancel, yet the buffer must match byte for byte, damaged parts
    // included, and the array must keep both of its animations.
    EXPECT_EQ(Rows(), bytes);
    EXPECT_EQ(Array()->GetCount(), 2);
    // Saved as read: the sound entry only.
    EXPECT_EQ(Run({[&](HWND d) { PostMessage(d, WM_COMMAND, IDOK, 0); }}), 1);
    std::vector<std::uint8_t> saved = Rows();
    std::vector<SynchroEntry> entries = DecodeSynchroBuffer(saved.data(), saved.size());
    ASSERT_EQ(entries.size(), 1u);
    // The position changes from 1 to 0 on saving. The array is written anew with just the
    // animations that have rows, so c_jump drops out and a_walk moves to the front; positions in
    // an old buffer are valid only with the array saved beside it.
    EXPECT_EQ(entries[0].position, 0);
    EXPECT_STREQ(entries[0].rows[0].name, "Hit");
    EXPECT_EQ(entries[0].rows[0].marks[3], 1);
    EXPECT_EQ(Array()->PositionFind(0), animations[0]);
}

// The preview camera stands at centre - zoom x offset: the zoom is the track
// bar's position x 0.002; the offset runs along the viewing direction, as
// long as the larger of half the box's depth and 5/3 of its height, stretched
// per axis by 1 + half the box's extent. The first box (20 x 6 x 3 around
// (0, 3, 0)) is 10 away from every side; the deep second one (2 x 3 x 30)
// takes 5/3 of its height seen from the front, half its depth from the right.
TEST_F(Synchro, ThePreviewCameraFramesTheCharacterFromEachSide) {
    WyBbox box(WyVector(10.0f, 6.0f, 1.5f), WyVector(-10.0f, 0.0f, -1.5f));
    character->SetBoundingBox(&box, 0);
    struct Case {
        const char* side;
        int button;
        WyVector camera;
    };
    // The zoom is 0.24 here, track bar position 120. The half extents 10, 3 and 1.5 give stretches
    // of 11, 4 and 2.5, so the distances are 10 x 11 x 0.24 = 26.4 along x, 10 x 4 x 0.24 = 9.6
    // along y and 10 x 2.5 x 0.24 = 6 along z. Along y the centre's 3 is added: 3 + 9.6 = 12.6 for
    // the top, 3 - 9.6 = -6.6 for the bottom.
    const Case cases[] = {{"right", 2008, WyVector(26.4f, 3.0f, 0.0f)}, {"left", 1047, WyVector(-26.4f, 3.0f, 0.0f)},
                          {"front", 2010, WyVector(0.0f, 3.0f, -6.0f)}, {"back", 2011, WyVector(0.0f, 3.0f, 6.0f)},
                          {"top", 2014, WyVector(0.0f, 12.6f, 0.0f)},   {"bottom", 2012, WyVector(0.0f, -6.6f, 0.0f)}};
    auto expectAt = [](Qz3dEntity* entity, const WyVector& at) {
        // Starts far away from any expected point, so a call that left the vector untouched would
        // fail the comparison.
        WyVector p(1e9f, 1e9f, 1e9f);
        entity->GetPosition(&p, nullptr);
        EXPECT_NEAR(p.x, at.x, 1e-3f);
        EXPECT_NEAR(p.y, at.y, 1e-3f);
        EXPECT_NEAR(p.z, at.z, 1e-3f);
    };
    // A failed ASSERT inside a step returns from the lambda alone, not from the test. The flag is
    // set at the step's end, so checking it afterwards shows that all the checks were reached.
    bool ran = false;
    EXPECT_EQ(Run({[&](HWND d) {
                  QzRenderContext* rc = PreviewContext();
                  ASSERT_NE(rc, nullptr);
                  Qz3dEntity* camera = rc->GetViewpoint();
                  ASSERT_NE(camera, nullptr);
                  auto* light = static_cast<Qz3dEntity*>(QzGetObjectByName("SynchroLight"));
                  ASSERT_NE(light, nullptr);
                  {
                      SCOPED_TRACE("opened: nothing framed yet");
                      expectAt(camera, WyVector(0.0f, 0.0f, 0.0f));
                  }
                  // Chosen first, the camera still looks straight along z: the
                  // deep box is framed by 5/3 of its height.
                  WyBbox deep(WyVector(1.0f, 3.0f, 15.0f), WyVector(-1.0f, 0.0f, -15.0f));
                  character->SetBoundingBox(&deep, 0);
                  Choose(d, "a_walk");
                  {
                      SCOPED_TRACE("deep, chosen");
                      // Here 5/3 of the height 3 is 5, the stretch along z is 1 + 15 = 16, and 5 x
                      // 16 x 0.24 = 19.2.
                      expectAt(camera, WyVector(0.0f, 1.5f, -19.2f));
                  }
                  character->SetBoundingBox(&box, 0);
                  for (const Case& c : cases) {
                      SCOPED_TRACE(c.side);
                      Press(d, c.button);
                      expectAt(camera, c.camera);
                      expectAt(light, c.camera);
                  }
                  // Zoomed out to 250: half the offset instead of 0.24 of it.
                  SendDlgItemMessage(d, 2019, TBM_SETPOS, TRUE, 250);
                  // TBM_SETPOS moves the thumb without notifying the parent, so the scroll message
                  // is sent by hand with the bar's handle.
                  SendMessage(d, WM_VSCROLL, 0, reinterpret_cast<LPARAM>(GetDlgItem(d, 2019)));
                  {
                      SCOPED_TRACE("zoomed");
                      // Bottom was the last side pressed, so it still applies: 250 x 0.002 = 0.5,
                      // and 3 - 10 x 4 x 0.5 = -17.
                      expectAt(camera, WyVector(0.0f, -17.0f, 0.0f));
                  }
                  character->SetBoundingBox(&deep, 0);
                  Press(d, 2008);
                  {
                      SCOPED_TRACE("deep, from the right");
                      // Half of the 30 along z is 15, more than 5. The stretch along x is 1 + 1 =
                      // 2 and the zoom is still 0.5, so the distance is 15 x 2 x 0.5 = 15, at the
                      // box's middle height of 1.5.
                      expectAt(camera, WyVector(15.0f, 1.5f, 0.0f));
                  }
                  ran = true;
                  PostMessage(d, WM_COMMAND, IDCANCEL, 0);
              }}),
              1);
    EXPECT_TRUE(ran);
}

// The preview shows the character and every body part of it.
TEST_F(Synchro, ThePreviewHoldsTheCharacterAndItsBodyParts) {
    QzBodyPart* head = CreateQzBodyPart("head");
    QzBodyPart* arm = CreateQzBodyPart("arm");
    // The parts are added before the dialog opens, and the attachments are checked from within the
    // step because the preview context exists only while the dialog is up.
    ASSERT_EQ(character->AddBodyPart(head), QZ_OK);
    ASSERT_EQ(character->AddBodyPart(arm), QZ_OK);
    bool ran = false;
    EXPECT_EQ(Run({[&](HWND d) {
                  QzRenderContext* rc = PreviewContext();
                  ASSERT_NE(rc, nullptr);
                  EXPECT_TRUE(rc->IsObjectAttached(character));
                  EXPECT_TRUE(rc->IsObjectAttached(head));
                  EXPECT_TRUE(rc->IsObjectAttached(arm));
                  ran = true;
                  PostMessage(d, WM_COMMAND, IDCANCEL, 0);
              }}),
              1);
    EXPECT_TRUE(ran);
}

// The frame slider shows the frame as "frame//length" and poses the
// animation there; without an animation it stays at 0.
TEST_F(Synchro, TheFrameSliderPosesTheAnimation) {
    // A fractional length is cut, not rounded: 25.6 gives "0//25" and a slider that ends at 25.
    animations[1]->SetLength(25.6f);
    std::string before, after, again;
    LRESULT unchosen = -1, top = -1;
    float frame = -1.0f;
    EXPECT_EQ(Run({[&](HWND d) {
                  HWND bar = GetDlgItem(d, 2015);
                  // No animation is chosen yet, so the dialog has to put the thumb back from 5 to
                  // 0 when it handles the scroll message.
                  SendMessage(bar, TBM_SETPOS, TRUE, 5);
                  SendMessage(d, WM_HSCROLL, 0, reinterpret_cast<LPARAM>(bar));
                  unchosen = SendMessage(bar, TBM_GETPOS, 0, 0);
                  Choose(d, "b_run");
                  before = puitest::Text(d, 1021);
                  top = SendMessage(bar, TBM_GETRANGEMAX, 0, 0);
                  SendMessage(bar, TBM_SETPOS, TRUE, 7);
                  SendMessage(d, WM_HSCROLL, 0, reinterpret_cast<LPARAM>(bar));
                  after = puitest::Text(d, 1021);
                  Looks(d, "animation-synchro-at-frame-7");
                  // Framing from another side poses every frame it measures,
                  // then goes back to the slider's; choosing the same
                  // animation again changes nothing.
                  Press(d, 2010);
                  Choose(d, "b_run");
                  again = puitest::Text(d, 1021);
                  // Read while the dialog is still open. It shows that the animation itself, and
                  // not just the text, is back at frame 7 after the framing.
                  frame = animations[1]->GetFrame();
                  PostMessage(d, WM_COMMAND, IDCANCEL, 0);
              }}),
              1);
    EXPECT_EQ(unchosen, 0);
    EXPECT_EQ(before, "0//25");
    EXPECT_EQ(top, 25);
    EXPECT_EQ(after, "7//25");
    EXPECT_EQ(again, "7//25");
    EXPECT_FLOAT_EQ(frame, 7.0f);
}

// Add and Remove act on the chosen animation's rows: choosing another one
// forgets the selected row, and with none chosen Add does nothing.
TEST_F(Synchro, RowsBelongToTheChosenAnimation) {
    EXPECT_EQ(Run({[&](HWND d) {
                  Choose(d, "c_jump");
                  Press(d, 2007);
                  Press(d, 2007);
                  Choose(d, "a_walk");
                  Press(d, 2007);
                  OnStrip(d, 10, 8);  // row 0 selected
                  Choose(d, "c_jump");
                  Press(d, 2009);  // no row selected here: nothing goes
                  // Index -1 clears the list's selection. The notification still has to be sent by
                  // hand, as in Choose, before Add is pressed with nothing chosen.
                  SendDlgItemMessage(d, 1043, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
                  SendMessage(d, WM_COMMAND, MAKEWPARAM(1043, LBN_SELCHANGE),
                              reinterpret_cast<LPARAM>(GetDlgItem(d, 1043)));
                  Press(d, 2007);
                  PostMessage(d, WM_COMMAND, IDOK, 0);
              }}),
              1);
    std::vector<std::uint8_t> b = Rows();
    std::vector<SynchroEntry> entries = DecodeSynchroBuffer(b.data(), b.size());
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].rows.size(), 1u);
    EXPECT_EQ(entries[1].rows.size(), 2u);
    // The entries follow the character's order of animations, not the order of editing: a_walk
    // comes first although c_jump got its rows earlier. The row counts of 1 and 2 also show that
    // neither the Remove nor the last Add took effect.
    EXPECT_EQ(Array()->PositionFind(0), animations[0]);
    EXPECT_EQ(Array()->PositionFind(1), animations[2]);
}

// A double click on the selected row's name opens the name box over it with
// every message type; Enter and a loss of focus take its text (cut to 63
// characters), Escape and an empty text leave the name as it was.
TEST_F(Synchro, RowNamesAreTakenOnEnterOrLossOfFocusAndKeptOnEscape) {
    // Registered before the dialog opens, so that the name box is expected to list it.
    QzAddMessageType("Footstep");
    const std::string longName(70, 'x');
    std::vector<std::string> listed;
    HWND names = nullptr;
    int types = -1;
    bool shown = false;
    std::string opened;
    // Selects the row with a plain click first, because the double click acts on the selected row.
    // The name box, id 2017, is a child of the strip and not of the dialog.
    auto edit = [](HWND d, int y) {
        OnStrip(d, 10, y);
        HWND strip = GetDlgItem(d, 2016);
        SendMessage(strip, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(10, y));
    };
    EXPECT_EQ(Run({[&](HWND d) {
                       Choose(d, "a_walk");
                       for (int i = 0; i < 4; ++i) Press(d, 2007);
                       edit(d, 8);
                       names = GetDlgItem(GetDlgItem(d, 2016), 2017);
                       shown = IsWindowVisible(names) != FALSE;
                       opened = puitest::Text(GetDlgItem(d, 2016), 2017);
                       Looks(d, "animation-synchro-row-name-open");
                       types = QzGetMessageManager()->GetMessageTypeCount();
                       const int n = static_cast<int>(SendMessage(names, CB_GETCOUNT, 0, 0));
                       for (int i = 0; i < n; ++i) {
                           char text[64] = {};
                           SendMessage(names, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
                           listed.emplace_back(text);
                       }
                       SetWindowText(names, "Footstep");
                       // The key is posted, so it is handled after this step returns; the next
                       // step runs at a later idle call and finds the box finished with row 0.
                       PostMessage(names, WM_KEYDOWN, VK_RETURN, 0);
                   },
                   [&](HWND d) {
                       edit(d, 24);
                       SetWindowText(names, "Dropped");
                       PostMessage(names, WM_KEYDOWN, VK_ESCAPE, 0);
                   },
                   [&](HWND d) {
                       edit(d, 40);
                       SetWindowText(names, longName.c_str());
                       // SetFocus delivers the loss of focus before it returns, so row 2 has taken
                       // its text by the time the box is opened again over row 3 in the same step.
                       SetFocus(GetDlgItem(d, 1043));
                       edit(d, 56);
                       SetWindowText(names, "");
                       SetFocus(GetDlgItem(d, 1043));
                   },
                   [&](HWND d) {
                       Looks(d, "animation-synchro-rows-named");
                       PostMessage(d, WM_COMMAND, IDOK, 0);
                   }}),
              1);
    EXPECT_TRUE(shown);
    EXPECT_EQ(opened, "Message...");
    EXPECT_EQ(static_cast<int>(listed.size()), types);
    EXPECT_NE(std::find(listed.begin(), listed.end(), "Footstep"), listed.end());
    std::vector<std::uint8_t> b = Rows();
    std::vector<SynchroEntry> entries = DecodeSynchroBuffer(b.data(), b.size());
    ASSERT_EQ(entries.size(), 1u);
    ASSERT_EQ(entries[0].rows.size(), 4u);
    EXPECT_STREQ(entries[0].rows[0].name, "Footstep");
    EXPECT_STREQ(entries[0].rows[1].name, "Message...");
    // 63 characters and the terminating zero fill the row's 64-byte name field exactly.
    EXPECT_EQ(std::string(entries[0].rows[2].name), longName.substr(0, 63));
    EXPECT_STREQ(entries[0].rows[3].name, "Message...");
    // Renaming a row must update the stored message type along with the text, otherwise the two
    // would name different messages.
    EXPECT_EQ(entries[0].rows[0].messageType, QzAddMessageType("Footstep"));
}

// Every control but an edit field is painted mid-grey with black text; the
// dialog's own surface drags the window along.
TEST_F(Synchro, ControlsAreGreyAndTheSurfaceMovesTheWindow) {
    struct Asked {
        UINT message;
        bool dialogBrush;
        COLORREF back;
    };
    std::vector<Asked> asked;
    POINT moved{0, 0};
    bool captured = false, released = false;
    COLORREF brushColour = RGB(9, 9, 9);
    EXPECT_EQ(Run({[&](HWND d) {
                  HDC dc = GetDC(d);
                  HBRUSH listBrush = nullptr;
                  // The list box message has to come first, because its brush is what the later
                  // answers are compared with. All four pass the same control, so the dialog can
                  // tell them apart only by the message.
                  for (UINT m : {WM_CTLCOLORLISTBOX, WM_CTLCOLORSTATIC, WM_CTLCOLORBTN, WM_CTLCOLOREDIT}) {
                      // Odd colours are set before each question so that leftovers cannot pass for
                      // an answer. If the text is not black afterwards, RGB(9, 9, 9) is recorded
                      // in place of the background and the check below fails.
                      SetBkColor(dc, RGB(1, 2, 3));
                      SetTextColor(dc, RGB(4, 5, 6));
                      auto b = reinterpret_cast<HBRUSH>(SendMessage(d, m, reinterpret_cast<WPARAM>(dc),
                                                                    reinterpret_cast<LPARAM>(GetDlgItem(d, 1043))));
                      if (m == WM_CTLCOLORLISTBOX) listBrush = b;
                      asked.push_back({m, b != nullptr && b == listBrush,
                                       GetTextColor(dc) == RGB(0, 0, 0) ? GetBkColor(dc) : RGB(9, 9, 9)});
                  }
                  ReleaseDC(d, dc);
                  LOGBRUSH brush{};
                  // The colour is read while the dialog is open and its brush exists; RGB(9, 9, 9)
                  // remains if there was no brush to ask.
                  if (listBrush && GetObject(listBrush, sizeof brush, &brush)) brushColour = brush.lbColor;
                  RECT start{};
                  GetWindowRect(d, &start);
                  POINT from{start.left + 20, start.top + 20};
                  SetCursorPos(from.x, from.y);
                  SendMessage(d, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 20));
                  captured = GetCapture() == d;
                  // The cursor and the message's coordinates are both shifted by (15, -7), from
                  // (20, 20) to (35, 13), so the expected movement is the same whichever of them
                  // the dialog goes by.
                  SetCursorPos(from.x + 15, from.y - 7);
                  SendMessage(d, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(35, 13));
                  SendMessage(d, WM_LBUTTONUP, 0, MAKELPARAM(35, 13));
                  released = GetCapture() == nullptr;
                  // A button held down over the dialog after the release
                  // does not drag it on.
                  SetCursorPos(from.x + 40, from.y + 40);
                  SendMessage(d, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(60, 60));
                  RECT end{};
                  GetWindowRect(d, &end);
                  moved = {end.left - start.left, end.top - start.top};
                  PostMessage(d, WM_COMMAND, IDCANCEL, 0);
              }}),
              1);
    ASSERT_EQ(asked.size(), 4u);
    EXPECT_EQ(brushColour, RGB(128, 128, 128)) << "the controls' ground is painted with a mid-grey brush";
    for (const Asked& a : asked) {
        SCOPED_TRACE(a.message);
        const bool edit = a.message == WM_CTLCOLOREDIT;
        EXPECT_EQ(a.dialogBrush, !edit);
        if (!edit) {
            EXPECT_EQ(a.back, RGB(128, 128, 128));
        }
    }
    EXPECT_TRUE(captured);
    EXPECT_TRUE(released);
    EXPECT_EQ(moved.x, 15);
    EXPECT_EQ(moved.y, -7);
}

// Damages one 32-bit field of a sound buffer at a time and counts the entries the reader still
// returns. Each entry is 12 + 72 + 5 = 89 bytes, so the whole is 186 and the second entry starts
// at 97. Position 4 is accepted as it stands: the reader has no array to check it against, and
// that is left to the dialog.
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
        // Writes the value least significant byte first, the reverse of U32. The "sound" case
        // stores the total that is already there and so serves as the unchanged reference.
        for (int i = 0; i < 4; ++i)
            b[c.at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(c.value >> (8 * i));
        EXPECT_EQ(DecodeSynchroBuffer(b.data(), b.size()).size(), c.entries);
    }
    // A row of no frames fills its entry exactly and is read.
    SynchroEntry none;
    SynchroRow empty;
    std::strcpy(empty.name, "y");
    none.rows.push_back(empty);
    std::vector<std::uint8_t> b = EncodeSynchroBuffer(1, {none});
    ASSERT_EQ(b.size(), 8u + 12u + 72u);
    std::vector<SynchroEntry> read = DecodeSynchroBuffer(b.data(), b.size());
    ASSERT_EQ(read.size(), 1u);
    ASSERT_EQ(read[0].rows.size(), 1u);
    EXPECT_STREQ(read[0].rows[0].name, "y");
    EXPECT_TRUE(read[0].rows[0].marks.empty());
    // Seven bytes are one short of the header, so nothing may be read from them. A null pointer
    // gives an empty result even when the stated length is 100, so the length alone must not lead
    // to a read.
    EXPECT_TRUE(DecodeSynchroBuffer(good.data(), 7).empty());
    EXPECT_TRUE(DecodeSynchroBuffer(nullptr, 100).empty());
}

}  // namespace
