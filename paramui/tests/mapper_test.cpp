// The keyboard and joystick mappers through the manager, on the real input
// manager fed by hand: the 40-byte bindings they write, keys chosen outside
// the message box, the joystick's direction picked by its poll.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "ParamUiTest.h"
#include "Qz2/QzBehavior.h"
#include "Qz2/QzMessage.h"
#include "Qz2/QzParameter.h"
#include "input/dinput.h"
#include "paramui/BehaviorRecords.h"
#include "paramui/InterfaceManager.h"
#include "win/winmodal.h"

using puitest::LocalInt;

namespace {

// Drives the keyboard and joystick mapper dialogs through the manager and checks the bindings they
// leave in a block. Two record tests pin EncodeInputBindings and DecodeInputBindings, which the
// dialog tests then use to prepare and read those bindings. A dialog test makes a block with
// Mapper, passes the user's actions to RunDialog or RunSteps, and feeds the input by key injection
// or a virtual joystick state. After the call has returned it reads local 0, the records, and
// local 1, their count. Held keys are released again and the joystick fixture resets its devices,
// so input does not carry over.
constexpr BYTE kScanA = 0x1E;

QzBehavior* Mapper(QzGUID prototype) {
    QzBehavior* b = CreateQzBehavior("mapper");
    b->SetPrototypeGuid(prototype);
    // The order fixes the indexes used throughout: local 0 is the buffer of records, local 1 their
    // number.
    b->CreateLocalParameter("bindings", puitest::Type("Buffer")->Guid);
    b->CreateLocalParameter("count", QZPARAM_INTEGER);
    return b;
}

std::vector<std::uint8_t> LocalBytes(QzBehavior* b, int i) {
    const auto* p = static_cast<const std::uint8_t*>(b->GetLocalParameterReadDataPtr(i));
    // The length comes from the parameter and not from the count in local 1, so the bytes can be
    // looked at even when the count is 0. They are copied, so a later write to the block does not
    // change them.
    return std::vector<std::uint8_t>(p, p + b->GetLocalParameter(i)->GetDataSize());
}

// Runs the dialog of `b` with `steps` done at its first idle moment.
int RunDialog(puitest::Host& host, QzBehavior* b, std::function<void(HWND)> steps) {
    WinSetModalScript([&](const WinModalState& s) {
        // All steps run in one go at the first idle moment. That suits messages that are sent and
        // handled at once; input that has to pass through the dialog's queue needs RunSteps.
        if (s.kind == WinModalKind::Dialog && s.idleCount == 0) steps(s.window);
        // The script answers TRUE for idle counts 0 to 49 and FALSE from 50 on, a bound for a
        // dialog that no step closes, for example because a failed ASSERT left the steps early.
        return s.idleCount < 50 ? TRUE : FALSE;
    });
    int result = host.Manager()->EditBehaviorDialog(b, 0);
    // The script refers to the parameters of this function and must not outlive the call.
    WinSetModalScript({});
    return result;
}

// Runs the dialog of `b`, one step at each idle moment of its loop, so that
// the input a step injects goes through the dialog's own loop before the next.
int RunSteps(puitest::Host& host, QzBehavior* b, std::vector<std::function<void(HWND)>> steps) {
    WinSetModalScript([&](const WinModalState& s) {
        if (s.kind != WinModalKind::Dialog) return TRUE;
        // The idle count is the index of the step: with three steps, counts 0, 1 and 2 run them in
        // order and later rounds do nothing. What one step injects can therefore be read in the
        // next one, not in the same one.
        if (s.idleCount < steps.size()) steps[s.idleCount](s.window);
        return s.idleCount < 50 ? TRUE : FALSE;
    });
    int result = host.Manager()->EditBehaviorDialog(b, 0);
    WinSetModalScript({});
    return result;
}

// A key pressed and released through the window system's queue.
void InjectKey(int vk) {
    // This feeds window messages by virtual key, while zinput::InjectKey sets the state of the
    // input device by scan code. The keyboard tests use both for one press, and hold the device
    // key until a later step so that the dialog's loop finds it down.
    WinInjectKey(vk, true);
    WinInjectKey(vk, false);
}

void Command(HWND dialog, int id, int code = BN_CLICKED) {
    // The message is sent, not posted, so its effect is complete when the function returns and the
    // next line can read the controls.
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

int Lines(HWND dialog, int list) { return static_cast<int>(SendDlgItemMessage(dialog, list, LB_GETCOUNT, 0, 0)); }

TEST(InputBindingRecord, GoldenBytes) {
    InputBinding b;
    b.inputCode = 0x1E;
    b.messageType = 7;
    CopyField(b.messageName, sizeof b.messageName, "Jump");
    // The record is 40 bytes: the code at 0, the type at 4 and a name field of 32 at 8. Both
    // numbers are stored low byte first, so 0x1E and 7 land in bytes 0 and 4 with zeros behind
    // them.
    std::vector<std::uint8_t> expected(40, 0);
    expected[0] = 0x1E;
    expected[4] = 7;
    std::memcpy(&expected[8], "Jump", 4);
    EXPECT_EQ(EncodeInputBindings({b}), expected);
    // A name too long for the field keeps 31 characters and its terminator.
    CopyField(b.messageName, sizeof b.messageName, std::string(40, 'x'));
    EXPECT_EQ(std::strlen(b.messageName), 31u);
}

TEST(InputBindingRecord, ReadsAtMostWhatTheBufferHolds) {
    InputBinding one;
    one.inputCode = 5;
    one.messageType = 2;
    CopyField(one.messageName, sizeof one.messageName, "Fire");
    std::vector<std::uint8_t> bytes = EncodeInputBindings({one});
    // With all 32 bytes of the name filled, a reader that trusted the field to end in a zero would
    // run on past it.
    std::memset(&bytes[8], 'z', 32);  // no terminator inside the field
    // The count decides how many records come back and the size how much of them is filled. 40
    // bytes with count 3 give one full record and two blank ones with code -1; 20 bytes give a
    // name of 20 - 8 = 12 characters; 4 bytes give the code and leave the type at -1. A negative
    // count gives none.
    struct Case {
        std::size_t size;
        std::int32_t count;
        std::size_t bindings;
        std::int32_t secondCode;
        bool noData;
    } cases[] = {{40, 1, 1, 0, false}, {40, 3, 3, -1, false}, {20, 1, 1, 0, false}, {4, 1, 1, 0, false},
                 {0, 2, 2, -1, false}, {40, -3, 0, 0, false}, {40, 2, 2, -1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size << " bytes, " << c.count << (c.noData ? ", no data" : ""));
        // The null case still passes size 40, so the decoder has to look at the pointer and not
        // rely on the size being 0.
        std::vector<InputBinding> read = DecodeInputBindings(c.noData ? nullptr : bytes.data(), c.size, c.count);
        if (c.noData) {
            ASSERT_EQ(read.size(), c.bindings);
            for (const InputBinding& b : read) {
                EXPECT_EQ(b.inputCode, -1);
                EXPECT_EQ(b.messageType, -1);
            }
            continue;
        }
        ASSERT_EQ(read.size(), c.bindings);
        if (read.empty()) continue;
        EXPECT_EQ(read[0].inputCode, c.size >= 4 ? 5 : -1);
        EXPECT_EQ(read[0].messageType, c.size >= 8 ? 2 : -1);
        // A full field yields 31 characters, because the last of its 32 bytes is given up for the
        // terminator; a shorter one yields whatever lies beyond byte 8.
        EXPECT_EQ(std::strlen(read[0].messageName), c.size >= 40 ? 31u : c.size > 8 ? c.size - 8 : 0u);
        if (read.size() > 1) {
            EXPECT_EQ(read[1].inputCode, c.secondCode);
            EXPECT_EQ(read[1].messageName[0], '\0');
        }
    }
}

class Mappers : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(host.Started()); }
    puitest::Host host;
};

TEST_F(Mappers, KeyboardTakesTheKeyPressedOutsideTheMessageBox) {
    QzBehavior* b = Mapper(KEYBOARD_MAPPER_BEHAVIOR_GUID);
    std::string shown, typedKey, typedText;
    int result = RunSteps(host, b,
                          {[&](HWND d) {
                               EXPECT_EQ(puitest::Text(d, 1007), "None");
                               // Typing in the message box types there.
                               SetFocus(GetDlgItem(d, 1002));
                               // The key goes down on the device and in the window queue while the
                               // message box has the focus. The next step then finds the letter in
                               // the box and the current key still None.
                               zinput::InjectKey(kScanA, true);
                               InjectKey('A');
                           },
                           [&](HWND d) {
                               // The key is released before it is pressed again, so the second
                               // press is a new one and not the first still held.
                               zinput::InjectKey(kScanA, false);
                               typedKey = puitest::Text(d, 1007);
                               typedText = puitest::Text(d, 1002);
                               // Elsewhere the key pressed becomes the current key.
                               SetFocus(GetDlgItem(d, 1003));
                               zinput::InjectKey(kScanA, true);
                               InjectKey('A');
                           },
                           [&](HWND d) {
                               zinput::InjectKey(kScanA, false);
                               shown = puitest::Text(d, 1007);
                               // Jump is added before Duck on purpose: the saved order can then
                               // show that the records follow the sorted list and not the order of
                               // adding.
                               puitest::SetText(d, 1002, "Jump");
                               Command(d, 1000);
                               puitest::SetText(d, 1002, "Duck");
                               Command(d, 1000);
                               EXPECT_EQ(Lines(d, 1003), 2);
                               puitest::Repaint(d);
                               EXPECT_TRUE(puitest::Looks(d, "keyboard-mapper-two-lines"));
                               PostMessage(d, WM_COMMAND, IDOK, 0);
                           }});
    EXPECT_EQ(result, 1);
    EXPECT_EQ(typedKey, "None");
    EXPECT_EQ(typedText, "a");
    EXPECT_EQ(shown, zinput::KeyName(kScanA));
    ASSERT_EQ(LocalInt(b, 1), 2);
    std::vector<std::uint8_t> bytes = LocalBytes(b, 0);
    // Two records of 40 bytes each.
    ASSERT_EQ(bytes.size(), 80u);
    std::vector<InputBinding> saved = DecodeInputBindings(bytes.data(), bytes.size(), 2);
    // Saved in the order of the sorted lines: "... Duck" before "... Jump".
    EXPECT_STREQ(saved[0].messageName, "Duck");
    EXPECT_STREQ(saved[1].messageName, "Jump");
    for (const InputBinding& s : saved) {
        EXPECT_EQ(s.inputCode, kScanA);
        // The dialog stores the number of the message type next to its name, and it must be the
        // one the engine gives for that name.
        EXPECT_EQ(s.messageType, QzAddMessageType(s.messageName));
    }
}

// A key pressed to be chosen is taken by the mapper alone: Escape and Enter
// do not close the dialog, and Down does not move the list's selection.
TEST_F(Mappers, KeyboardKeysChosenGoNoFurtherThanTheMapper) {
    InputBinding lines[2];
    for (int i = 0; i < 2; ++i) {
        // Both lines are bound to the same key, so the name alone orders them in the list: Duck at
        // 0, Jump at 1.
        lines[i].inputCode = kScanA;
        CopyField(lines[i].messageName, sizeof lines[i].messageName, i ? "Jump" : "Duck");
    }
    std::vector<std::uint8_t> bytes = EncodeInputBindings({lines[0], lines[1]});
    const struct {
        int vk;
        BYTE scan;
    } keys[] = {{VK_ESCAPE, DIK_ESCAPE}, {VK_RETURN, DIK_RETURN}, {VK_DOWN, DIK_DOWN}};
    for (const auto& k : keys) {
        QzBehavior* b = Mapper(KEYBOARD_MAPPER_BEHAVIOR_GUID);
        b->SetLocalParameterValue(0, bytes.data(), static_cast<int>(bytes.size()));
        std::int32_t two = 2;
        // The size 0 does not mean that nothing is written: the integer is stored whole, as the
        // last test on saving shows when it reads back a 2 written this way.
        b->SetLocalParameterValue(1, &two, 0);
        bool openAfterKey = false;
        std::string shown;
        LRESULT selected = LB_ERR;
        RunSteps(host, b,
                 {[&](HWND d) {
                      // The first of two lines is selected, so a Down that reached the list would
                      // have somewhere to go and would move the selection to 1.
                      SendDlgItemMessage(d, 1003, LB_SETCURSEL, 0, 0);
                      SetFocus(GetDlgItem(d, 1003));
                      zinput::InjectKey(k.scan, true);
                      InjectKey(k.vk);
                  },
                  [&](HWND d) {
                      // Had Escape or Enter closed the dialog, this step would not run, and the
                      // flag would keep its initial false.
                      openAfterKey = IsWindow(d) && IsWindowVisible(d);
                      shown = puitest::Text(d, 1007);
                      selected = SendDlgItemMessage(d, 1003, LB_GETCURSEL, 0, 0);
                      PostMessage(d, WM_COMMAND, IDCANCEL, 0);
                  }});
        // The key stays down for the rest of the dialog and is released after it, so that the next
        // round of the loop does not begin with two keys held.
        zinput::InjectKey(k.scan, false);
        EXPECT_TRUE(openAfterKey) << k.vk;
        EXPECT_EQ(shown, zinput::KeyName(k.scan)) << k.vk;
        EXPECT_EQ(selected, 0) << k.vk;
    }
}

// Without a key Add binds nothing; of two keys down the lower code is taken.
TEST_F(Mappers, KeyboardAddNeedsAKeyAndTakesTheLowestCode) {
    constexpr BYTE kScanB = 0x30;
    QzBehavior* b = Mapper(KEYBOARD_MAPPER_BEHAVIOR_GUID);
    int linesWithoutKey = -1;
    std::string shown;
    int result = RunSteps(host, b,
                          {[&](HWND d) {
                               puitest::SetText(d, 1002, "Early");
                               // A message is given but no key has been chosen yet, so Add has
                               // half of what it needs and must leave the list empty.
                               Command(d, 1000);
                               linesWithoutKey = Lines(d, 1003);
                               SetFocus(GetDlgItem(d, 1003));
                               // The higher code, 0x30, goes down before 0x1E. If the order of
                               // pressing decided, the first key down would be shown and not the
                               // lower code.
                               zinput::InjectKey(kScanB, true);
                               zinput::InjectKey(kScanA, true);
                               InjectKey('A');
                           },
                           [&](HWND d) {
                               zinput::InjectKey(kScanA, false);
                               zinput::InjectKey(kScanB, false);
                               shown = puitest::Text(d, 1007);
                               PostMessage(d, WM_COMMAND, IDCANCEL, 0);
                           }});
    EXPECT_EQ(result, 1);
    EXPECT_EQ(linesWithoutKey, 0);
    EXPECT_EQ(shown, zinput::KeyName(kScanA));
}

TEST_F(Mappers, SavingNoLinesWritesCountZeroAndKeepsTheBuffer) {
    QzBehavior* b = Mapper(KEYBOARD_MAPPER_BEHAVIOR_GUID);
    InputBinding old;
    old.inputCode = kScanA;
    CopyField(old.messageName, sizeof old.messageName, "Old");
    std::vector<std::uint8_t> bytes = EncodeInputBindings({old});
    // The block starts with one complete record, which the dialog has to show as one line before
    // it can be removed.
    b->SetLocalParameterValue(0, bytes.data(), 40);
    std::int32_t one = 1;
    b->SetLocalParameterValue(1, &one, 0);
    EXPECT_EQ(RunDialog(host, b,
                        [](HWND d) {
                            ASSERT_EQ(Lines(d, 1003), 1);
                            SendDlgItemMessage(d, 1003, LB_SETCURSEL, 0, 0);
                            // This button removes the selected line, which is why a selection is
                            // made first. OK is then pressed on an empty list.
                            Command(d, 1004);
                            PostMessage(d, WM_COMMAND, IDOK, 0);
                        }),
              1);
    EXPECT_EQ(LocalInt(b, 1), 0);
    // The old record is still in the buffer after the count has become 0, so whoever reads the
    // block must go by the count and not by the size of the buffer.
    EXPECT_EQ(LocalBytes(b, 0), bytes);
    // Cancel writes nothing.
    std::int32_t two = 2;
    b->SetLocalParameterValue(1, &two, 0);
    // Cancel gives the same answer as OK, 1, so it is the untouched count that shows nothing was
    // written.
    EXPECT_EQ(RunDialog(host, b, [](HWND d) { PostMessage(d, WM_COMMAND, IDCANCEL, 0); }), 1);
    EXPECT_EQ(LocalInt(b, 1), 2);
}

// Without a joystick, the mapper opens with no input checked (none is chosen
// before a poll or a click) and the message box taking the keys.
TEST_F(Mappers, JoystickOpensWithNoInputChecked) {
    QzBehavior* b = Mapper(JOYSTICK_MAPPER_BEHAVIOR_GUID);
    std::vector<int> checked;
    bool typingInTheMessageBox = false;
    RunSteps(host, b, {[&](HWND d) {
                 // Goes through all sixteen ids from 1008 to 1023, and collects those checked so
                 // that a failure names them.
                 for (int id = 1008; id <= 1023; ++id)
                     if (IsDlgButtonChecked(d, id) != BST_UNCHECKED) checked.push_back(id);
                 HWND combo = GetDlgItem(d, 1024);
                 // An editable combo box gives the focus to the edit field inside it, so a child
                 // of the combo counts as the message box too.
                 typingInTheMessageBox = GetFocus() == combo || IsChild(combo, GetFocus());
                 puitest::Repaint(d);
                 EXPECT_TRUE(puitest::Looks(d, "joystick-mapper-opened"));
                 PostMessage(d, WM_COMMAND, IDCANCEL, 0);
             }});
    EXPECT_EQ(checked, std::vector<int>{});
    EXPECT_TRUE(typingInTheMessageBox);
}

class JoystickMapper : public ::testing::Test {
protected:
    // The joystick exists before the engine opens its devices.
    JoystickMapper() : index(zinput::AddVirtualJoystick("pad")) {}
    // The destructor body runs before the members are destroyed, so the virtual devices are reset
    // while the host still exists.
    ~JoystickMapper() override { zinput::ResetVirtualDevices(); }
    void SetUp() override {
        // A negative index means that no virtual joystick was added, and the tests could not feed
        // it any state.
        ASSERT_GE(index, 0);
        ASSERT_TRUE(host.Started());
    }
    // This must stay declared before the host. Members are initialised in the order of
    // declaration, so the joystick is added before the host is constructed; the other way round
    // the engine could open its devices without it.
    int index;
    puitest::Host host;
};

TEST_F(JoystickMapper, PollPicksUpBeforeLeftAndBindsIt) {
    QzBehavior* b = Mapper(JOYSTICK_MAPPER_BEHAVIOR_GUID);
    // The axes run from 0 to 65535 with 32767 as the centre, so a zeroed state is not a stick at
    // rest but one pushed to its end. Every axis that should be still has to be set.
    DIJOYSTATE state{};
    state.lX = 0;  // full left
    state.lY = 0;  // full up
    state.lZ = 32767;
    // 0xFFFF marks a hat switch as centred; left at 0 it would read as pointing up.
    for (DWORD& pov : state.rgdwPOV) pov = 0xFFFF;
    zinput::SetVirtualJoystickState(index, state);
    int checkedUp = -1, checkedLeft = -1;
    EXPECT_EQ(RunDialog(host, b,
                        [&](HWND d) {
                            // The timer message is sent by hand, so the poll happens now and the
                            // test does not wait for the timer to fall due.
                            SendMessage(d, WM_TIMER, 1234, 0);
                            checkedUp = IsDlgButtonChecked(d, 1008);
                            checkedLeft = IsDlgButtonChecked(d, 1010);
                            puitest::SetText(d, 1024, "Go");
                            // The dialog is told of the new text by the notification that typing
                            // would cause, before the Add button asks for it.
                            Command(d, 1024, CBN_EDITCHANGE);
                            Command(d, 1025);
                            puitest::Repaint(d);
                            EXPECT_TRUE(puitest::Looks(d, "joystick-mapper-up-bound"));
                            // A click on a button's radio makes it the input.
                            Command(d, 1014);
                            // The message is still Go from before, so one message ends up bound to
                            // two inputs, in two separate records.
                            Command(d, 1025);
                            PostMessage(d, WM_COMMAND, IDOK, 0);
                        }),
              1);
    EXPECT_EQ(checkedUp, BST_CHECKED);
    EXPECT_EQ(checkedLeft, BST_UNCHECKED);
    ASSERT_EQ(LocalInt(b, 1), 2);
    std::vector<std::uint8_t> bytes = LocalBytes(b, 0);
    std::vector<InputBinding> saved = DecodeInputBindings(bytes.data(), bytes.size(), 2);
    // Lines sorted: "Button3 bound ..." before "Up bound ...".
    EXPECT_EQ(saved[0].inputCode, 1014);
    // The saved code is the id of the radio button: 1008 for up and 1014 for the third button.
    EXPECT_EQ(saved[1].inputCode, 1008);
    EXPECT_STREQ(saved[1].messageName, "Go");
}

// Each direction of the stick checks its own radio and only that one.
TEST_F(JoystickMapper, EachDirectionChecksItsOwnRadio) {
    QzBehavior* b = Mapper(JOYSTICK_MAPPER_BEHAVIOR_GUID);
    struct Case {
        LONG x, y;
        int radio;
    } cases[] = {{32767, 65535, 1009}, {0, 32767, 1010}, {65535, 32767, 1011}, {32767, 0, 1008}};
    std::vector<std::vector<int>> checked;
    EXPECT_EQ(RunDialog(host, b,
                        [&](HWND d) {
                            for (const Case& c : cases) {
                                DIJOYSTATE state{};
                                state.lX = c.x;
                                state.lY = c.y;
                                state.lZ = 32767;
                                for (DWORD& pov : state.rgdwPOV) pov = 0xFFFF;
                                zinput::SetVirtualJoystickState(index, state);
                                SendMessage(d, WM_TIMER, 1234, 0);
                                std::vector<int> on;
                                // All four radios are read after every poll, so one left checked
                                // from the case before would show up as a second entry.
                                for (int id = 1008; id <= 1011; ++id)
                                    if (IsDlgButtonChecked(d, id) == BST_CHECKED) on.push_back(id);
                                checked.push_back(on);
                            }
                            PostMessage(d, WM_COMMAND, IDCANCEL, 0);
                        }),
              1);
    // The loop below indexes this vector by case, so its size is made sure of first.
    ASSERT_EQ(checked.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(checked[i], std::vector<int>{cases[i].radio}) << i;
}

// The poll checks the new input and unchecks the one before; of several
// buttons down the later one is taken, and its line names it.
TEST_F(JoystickMapper, PollTakesTheLastButtonDownAndUnchecksThePrevious) {
    QzBehavior* b = Mapper(JOYSTICK_MAPPER_BEHAVIOR_GUID);
    DIJOYSTATE up{};
    up.lX = 32767;
    up.lY = 0;
    up.lZ = 32767;
    for (DWORD& pov : up.rgdwPOV) pov = 0xFFFF;
    DIJOYSTATE buttons = up;
    // Taken over from the first state, y would still point up; it is centred here so that the
    // second poll sees the buttons alone.
    buttons.lY = 32767;
    // The high bit of a button's byte says that it is down.
    buttons.rgbButtons[2] = 0x80;
    buttons.rgbButtons[5] = 0x80;
    std::string line;
    // The start value -1 is neither checked nor unchecked, so steps that did not run cannot pass.
    int upAfter = -1, sixth = -1;
    EXPECT_EQ(RunDialog(host, b,
                        [&](HWND d) {
                            zinput::SetVirtualJoystickState(index, up);
                            SendMessage(d, WM_TIMER, 1234, 0);
                            zinput::SetVirtualJoystickState(index, buttons);
                            SendMessage(d, WM_TIMER, 1234, 0);
                            upAfter = IsDlgButtonChecked(d, 1008);
                            // The button radios begin at 1012, so index 5 has the radio 1012 + 5 =
                            // 1017. The line counts from one and calls it Button6.
                            sixth = IsDlgButtonChecked(d, 1017);
                            puitest::SetText(d, 1024, "Fire");
                            Command(d, 1024, CBN_EDITCHANGE);
                            Command(d, 1025);
                            char text[128] = {};
                            SendDlgItemMessage(d, 1027, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(text));
                            line = text;
                            PostMessage(d, WM_COMMAND, IDCANCEL, 0);
                        }),
              1);
    EXPECT_EQ(upAfter, BST_UNCHECKED);
    EXPECT_EQ(sixth, BST_CHECKED);
    EXPECT_EQ(line, "Button6 bound with message Fire");
}

}  // namespace

// Both mappers colour their controls white on black: each control kind asks
// the dialog and gets white text on a black ground and the black brush.
TEST_F(Mappers, ControlsAreColouredWhiteOnBlack) {
    const UINT kinds[] = {WM_CTLCOLOREDIT, WM_CTLCOLORLISTBOX, WM_CTLCOLORBTN, WM_CTLCOLORSTATIC};
    // The block and the vectors are made anew for each mapper, so the answers of the first dialog
    // cannot stand in for those of the second.
    for (const QzGUID& guid : {KEYBOARD_MAPPER_BEHAVIOR_GUID, JOYSTICK_MAPPER_BEHAVIOR_GUID}) {
        QzBehavior* b = Mapper(guid);
        std::vector<COLORREF> texts, grounds;
        std::vector<LRESULT> brushes;
        RunSteps(host, b, {[&](HWND d) {
                     if (guid == KEYBOARD_MAPPER_BEHAVIOR_GUID) {
                         puitest::Repaint(d);
                         EXPECT_TRUE(puitest::Looks(d, "keyboard-mapper-opened"));
                     }
                     for (UINT kind : kinds) {
                         // Each message gets a fresh device context, which starts with black text
                         // on white. Both colours therefore have to be set by that very message.
                         HDC dc = ::CreateCompatibleDC(nullptr);
                         brushes.push_back(::SendMessage(d, kind, reinterpret_cast<WPARAM>(dc),
                                                         reinterpret_cast<LPARAM>(::GetDlgItem(d, 1003))));
                         texts.push_back(::GetTextColor(dc));
                         grounds.push_back(::GetBkColor(dc));
                         ::DeleteDC(dc);
                     }
                     PostMessage(d, WM_COMMAND, IDCANCEL, 0);
                 }});
        for (size_t i = 0; i < texts.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(texts[i], RGB(255, 255, 255));
            EXPECT_EQ(grounds[i], RGB(0, 0, 0));
            // GetStockObject gives the same handle each time it is asked for a brush, so the
            // handles can be compared directly.
            EXPECT_EQ(brushes[i], reinterpret_cast<LRESULT>(::GetStockObject(BLACK_BRUSH)));
        }
        // The loop above passes when nothing was collected, so this count is what shows that the
        // dialog opened and answered all four messages.
        EXPECT_EQ(texts.size(), 4u);
    }
}
