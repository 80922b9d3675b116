// The keyboard and joystick mappers: lists of bindings from an input (a key,
// a joystick direction or button) to a message, kept by their behaviors in
// local 0 (count x 40-byte InputBinding) and local 1 (the count).
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Qz2/QzBehavior.h"
#include "Qz2/QzInputManager.h"
#include "Qz2/QzManager.h"
#include "Qz2/QzMessage.h"
#include "Qz2/QzMessageManager.h"
#include "Qz2/QzParameter.h"
#include "WyVector.h"
#include "mfc/afxwin.h"
#include "paramui/BehaviorDialogs.h"
#include "paramui/BehaviorRecords.h"
#include "paramui/Module.h"
#include "paramui/Qz2UIRes.h"

namespace paramui {

namespace {

// The dialog's control ids from 1008 to 1023 serve as input codes too and are stored in the
// bindings, so renumbering the controls would change the meaning of saved lists. The four
// directions come first, in the order up, down, left, right.
constexpr int kJoystickUp = 1008;
constexpr int kJoystickRight = 1011;
// Buttons run from 1012 to 1023, twelve in all, which matches the twelve that Poll asks for.
constexpr int kJoystickLastButton = 1023;
constexpr UINT_PTR kPollTimer = 1234;

// Text beyond 255 characters is cut off; a control that gives no text yields an empty string.
std::string ComboText(HWND dialog, int id) {
    char text[256] = {};
    ::GetDlgItemText(dialog, id, text, sizeof text);
    return text;
}

void FillMessageNames(HWND dialog, int id) {
    // Without a message manager the loop does not start and the list stays empty.
    QzMessageManager* mm = QzGetMessageManager();
    for (int i = 0; mm && i < mm->GetMessageTypeCount(); ++i)
        if (const char* name = mm->GetMessageTypeName(i))
            ::SendDlgItemMessage(dialog, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
}

// What both mappers share: the bindings they were opened with, a copy per
// line of their list box (the dialog's own, which the lines point to: a
// dialog closed by Cancel has no list box left to read them back from), the
// white-on-black colours and OK.
class MapperDialog : public CDialog {
public:
    MapperDialog(UINT templateId, int list, std::vector<InputBinding> bindings)
        : CDialog(templateId, AfxGetMainWnd()), bindings_(std::move(bindings)), list_(list) {}

    // After OK this is the rebuilt list; after Cancel it is still the one the dialog was opened
    // with, as the lines edited meanwhile are separate copies.
    const std::vector<InputBinding>& Bindings() const { return bindings_; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        ModuleState state;
        if (message == WM_CTLCOLOREDIT || message == WM_CTLCOLORLISTBOX || message == WM_CTLCOLORBTN ||
            message == WM_CTLCOLORDLG || message == WM_CTLCOLORSCROLLBAR || message == WM_CTLCOLORSTATIC) {
            HDC dc = reinterpret_cast<HDC>(wParam);
            ::SetBkColor(dc, RGB(0, 0, 0));
            ::SetTextColor(dc, RGB(255, 255, 255));
            // A stock brush belongs to the system, so returning it for each message leaves nothing
            // to free.
            return reinterpret_cast<LRESULT>(::GetStockObject(BLACK_BRUSH));
        }
        return CDialog::WindowProc(message, wParam, lParam);
    }

    // A line for a binding, with a copy of it as item data.
    void AddLine(const std::string& inputName, const InputBinding& binding) {
        char text[512];
        std::snprintf(text, sizeof text, "%s bound with message %s", inputName.c_str(), binding.messageName);
        // The returned position is used for the item data because a sorted list box may insert the
        // line anywhere, not just at the end.
        LRESULT at = ::SendDlgItemMessage(m_hWnd, list_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
        if (at < 0) return;
        // Each copy is allocated on its own, so the address kept in the list box stays valid when
        // the vector grows. It is made after the line went in, so a refused line leaves no copy
        // behind.
        lines_.push_back(std::make_unique<InputBinding>(binding));
        ::SendDlgItemMessage(m_hWnd, list_, LB_SETITEMDATA, static_cast<WPARAM>(at),
                             reinterpret_cast<LPARAM>(lines_.back().get()));
    }

    void RemoveSelected() {
        LRESULT sel = ::SendDlgItemMessage(m_hWnd, list_, LB_GETCURSEL, 0, 0);
        if (sel < 0) return;
        // The pointer has to be read before the line is deleted, for afterwards the same index
        // belongs to the next line. The copy is freed last, once no line points to it.
        const InputBinding* line = Line(static_cast<int>(sel));
        ::SendDlgItemMessage(m_hWnd, list_, LB_DELETESTRING, static_cast<WPARAM>(sel), 0);
        std::erase_if(lines_, [line](const std::unique_ptr<InputBinding>& l) { return l.get() == line; });
    }

    // The new array: one binding per line, in list order.
    void OnOK() override {
        // The lines are read through the list box because lines_ is in order of adding, which a
        // sorted box need not follow. The values are copied out before FreeLines destroys their
        // source, and bindings_ is replaced before the dialog ends, since RunMapper reads it next.
        std::vector<InputBinding> rebuilt;
        const int count = LineCount();
        for (int i = 0; i < count; ++i)
            if (InputBinding* b = Line(i)) rebuilt.push_back(*b);
        FreeLines();
        bindings_ = std::move(rebuilt);
        EndDialog(IDOK);
    }

    static InputBinding NewBinding(std::int32_t code, const std::string& message) {
        InputBinding b;
        b.inputCode = code;
        // No message type yet: -1 stays until RunMapper looks the name up after OK, so cancelled
        // bindings register no message.
        b.messageType = -1;
        CopyField(b.messageName, sizeof b.messageName, message);
        return b;
    }

    std::vector<InputBinding> bindings_;

private:
    int LineCount() const {
        // Gives 0 without a window. A failed count is negative, which makes the callers' loops run
        // zero times.
        return m_hWnd ? static_cast<int>(::SendDlgItemMessage(m_hWnd, list_, LB_GETCOUNT, 0, 0)) : 0;
    }
    InputBinding* Line(int i) const {
        LRESULT data = ::SendDlgItemMessage(m_hWnd, list_, LB_GETITEMDATA, static_cast<WPARAM>(i), 0);
        // LB_ERR means the line could not be read; item data of 0 becomes null as well, and OnOK
        // skips both.
        return data == LB_ERR ? nullptr : reinterpret_cast<InputBinding*>(data);
    }
    void FreeLines() {
        if (m_hWnd && ::IsWindow(m_hWnd)) {
            const int count = LineCount();
            // The item data is cleared before the copies go, so a later read of a line finds null
            // instead of a freed address.
            for (int i = 0; i < count; ++i)
                ::SendDlgItemMessage(m_hWnd, list_, LB_SETITEMDATA, static_cast<WPARAM>(i), 0);
        }
        lines_.clear();
    }

    // Control id of the list box, different in the two dialogs.
    int list_;
    // Owns the copies that the list box lines point to, so an entry may be erased only when its
    // line is gone or cleared.
    std::vector<std::unique_ptr<InputBinding>> lines_;
};

// ---------------------------------------------------------------- keyboard
std::string KeyName(std::int32_t code) {
    QzInputManager* im = QzGetInputManager();
    char name[128] = {};
    // Codes of 0 or less are not looked up and give an empty name.
    if (im && code > 0) im->GetKeyName(static_cast<unsigned>(code), name);
    return name;
}

// Binds keys to messages. A key press caught in PreTranslateMessage goes to TakeKey, which sets
// key_ and shows its name; the add button then joins that key to the text of the message box.
class KeyboardMapperDialog : public MapperDialog {
public:
    explicit KeyboardMapperDialog(std::vector<InputBinding> bindings)
        : MapperDialog(IDD_KEYBOARD_MAPPER, 1003, std::move(bindings)) {}

    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        FillMessageNames(m_hWnd, 1002);
        ::SetDlgItemText(m_hWnd, 1007, "None");
        typing_ = false;
        if (QzGetInputManager())
            for (const InputBinding& b : bindings_) AddLine(KeyName(b.inputCode), b);
        return TRUE;
    }

    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
        const int id = LOWORD(wParam), code = HIWORD(wParam);
        // While the message box has the focus, keys must reach it as text. These two notifications
        // just keep the flag and go on to the base class.
        if (id == 1002 && code == CBN_SETFOCUS) typing_ = true;
        if (id == 1002 && code == CBN_KILLFOCUS) typing_ = false;
        if (id == 1000 && code == BN_CLICKED) {
            Add();
            return TRUE;
        }
        if (id == 1004 && code == BN_CLICKED) {
            RemoveSelected();
            return TRUE;
        }
        return CDialog::OnCommand(wParam, lParam);
    }

    // Keys pressed anywhere but in the message box choose the key.
    BOOL PreTranslateMessage(MSG* msg) override {
        // Returning TRUE keeps the key from the dialog's own handling, so Enter, Escape and Tab
        // can be bound instead of closing the dialog or moving the focus.
        if (!typing_ && (msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN)) {
            ModuleState state;
            TakeKey();
            return TRUE;
        }
        return CDialog::PreTranslateMessage(msg);
    }

    std::int32_t CurrentKey() const { return key_; }

private:
    // Reads the code from the input manager and not from the window message, whose virtual key
    // numbering need not agree with the codes stored in the bindings. If several keys are down,
    // the lowest code is taken.
    void TakeKey() {
        QzInputManager* im = QzGetInputManager();
        if (!im) return;
        im->PreProcess();
        im->PostProcess();
        char states[256] = {};
        im->GetKeyboardState(states);
        for (int code = 0; code < 256; ++code)
            if (states[code] != 0) {
                key_ = code;
                char name[128] = {};
                im->GetKeyName(static_cast<unsigned>(code), name);
                ::SetDlgItemText(m_hWnd, 1007, name[0] ? name : "None");
                return;
            }
    }

    void Add() {
        const std::string message = ComboText(m_hWnd, 1002);
        // 0 means that no key has been chosen yet, so there is nothing to bind.
        if (key_ == 0) return;
        ::SendDlgItemMessage(m_hWnd, 1002, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(message.c_str()));
        // Takes the key's name from the control where TakeKey showed it, so the line reads the
        // same as what the user saw.
        AddLine(ComboText(m_hWnd, 1007), NewBinding(key_, message));
    }

    std::int32_t key_ = 0;
    bool typing_ = false;
};

// ---------------------------------------------------------------- joystick
std::string InputName(int id) {
    static const char* const kDirections[] = {"Up", "Down", "Left", "Right"};
    // Directions are named by their offset: 1010 - 1008 = 2 gives "Left". Buttons are numbered
    // from 1, so 1012 - 1011 makes "Button1" and 1023 "Button12".
    if (id >= kJoystickUp && id <= kJoystickRight) return kDirections[id - kJoystickUp];
    char name[32];
    std::snprintf(name, sizeof name, "Button%d", id - kJoystickRight);
    return name;
}

// Binds joystick inputs to messages. The chosen input, current_, follows both clicks on the radio
// buttons and the joystick itself, which a timer polls every 100 milliseconds; the add button
// binds whichever came last.
class DigitalJoystickMapperDialog : public MapperDialog {
public:
    explicit DigitalJoystickMapperDialog(std::vector<InputBinding> bindings)
        : MapperDialog(IDD_JOYSTICK_MAPPER, 1027, std::move(bindings)) {}

    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        FillMessageNames(m_hWnd, 1024);
        ::SetTimer(m_hWnd, kPollTimer, 100, nullptr);
        current_ = kJoystickUp;
        for (const InputBinding& b : bindings_) AddLine(InputName(b.inputCode), b);
        // The first tab stop is the automatic "Up" radio, which would check
        // itself on taking the focus: the message box takes it instead, so
        // that no input shows chosen before the first poll or click.
        ::SetFocus(::GetDlgItem(m_hWnd, 1024));
        // FALSE tells the dialog manager that the focus has been set; TRUE would make it move the
        // focus to the first tab stop.
        return FALSE;
    }

    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
        const int id = LOWORD(wParam), code = HIWORD(wParam);
        if (id >= kJoystickUp && id <= kJoystickLastButton && code == BN_CLICKED) {
            current_ = id;
            return TRUE;
        }
        if (id == 1024 && (code == CBN_EDITCHANGE || code == CBN_SELCHANGE)) {
            message_ = ComboText(m_hWnd, 1024);
            if (code == CBN_SELCHANGE) {
                LRESULT sel = ::SendDlgItemMessage(m_hWnd, 1024, CB_GETCURSEL, 0, 0);
                char text[256] = {};
                if (sel >= 0 && ::SendDlgItemMessage(m_hWnd, 1024, CB_GETLBTEXTLEN, static_cast<WPARAM>(sel), 0) <
                                    static_cast<LRESULT>(sizeof text))
                    ::SendDlgItemMessage(m_hWnd, 1024, CB_GETLBTEXT, static_cast<WPARAM>(sel),
                                         reinterpret_cast<LPARAM>(text));
                message_ = text;
            }
        }
        if (id == 1025 && code == BN_CLICKED) {
            Add();
            return TRUE;
        }
        if (id == 1026 && code == BN_CLICKED) {
            RemoveSelected();
            return TRUE;
        }
        return CDialog::OnCommand(wParam, lParam);
    }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        // Timer messages with another id go on, like the rest, to MapperDialog for the colours and
        // default handling.
        if (message == WM_TIMER && wParam == kPollTimer) {
            ModuleState state;
            Poll();
            return 0;
        }
        return MapperDialog::WindowProc(message, wParam, lParam);
    }

    // Both ways out stop the timer first, so no poll is started for a dialog that is ending.
    void OnOK() override {
        ::KillTimer(m_hWnd, kPollTimer);
        MapperDialog::OnOK();
    }
    void OnCancel() override {
        ::KillTimer(m_hWnd, kPollTimer);
        CDialog::OnCancel();
    }

    int CurrentInput() const { return current_; }

private:
    void Poll() {
        QzInputManager* im = QzGetInputManager();
        if (!im) return;
        // Starts centred, so if the call fills in nothing, no direction is chosen.
        WyVector position{0.0f, 0.0f, 0.0f};
        im->GetJoystickState(0, &position);
        int direction = 0;
        // Each axis has a dead zone from -50 to 50, limits included. The vertical axis is tested
        // first: y = -80 with x = 90 gives up, not right. Buttons are looked at only when the
        // stick is inside both zones.
        if (position.y < -50.0f)
            direction = kJoystickUp;
        else if (position.y > 50.0f)
            direction = kJoystickUp + 1;
        else if (position.x < -50.0f)
            direction = kJoystickUp + 2;
        else if (position.x > 50.0f)
            direction = kJoystickRight;
        if (direction) {
            Check(direction);
            return;
        }
        int button = 0;
        // The button already chosen is passed over, so one pressed while it is held can take its
        // place. Of several others the highest wins, as later ones overwrite: with buttons 0 and 3
        // down and a direction chosen, the result is 1015, "Button4".
        for (int b = 0; b < 12; ++b)
            if (im->IsJoystickButtonDown(0, b) && kJoystickRight + 1 + b != current_) button = kJoystickRight + 1 + b;
        if (button) Check(button);
    }

    void Check(int id) {
        ::CheckDlgButton(m_hWnd, id, BST_CHECKED);
        // The new button is checked even when it equals current_, since at the start current_ is
        // set but no button shows as checked. A former choice is unchecked by hand because
        // CheckDlgButton changes one button and leaves the rest of the group alone.
        if (id != current_) {
            ::CheckDlgButton(m_hWnd, current_, BST_UNCHECKED);
            current_ = id;
        }
    }

    void Add() {
        const std::string message = ComboText(m_hWnd, 1024);
        HWND combo = ::GetDlgItem(m_hWnd, 1024);
        // Starting from -1 searches the entire list. The comparison ignores case, so a name that
        // differs just in case is not added again, though the binding keeps the text as typed.
        if (::SendMessage(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                          reinterpret_cast<LPARAM>(message.c_str())) < 0)
            ::SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(message.c_str()));
        AddLine(InputName(current_), NewBinding(current_, message));
    }

    int current_ = kJoystickUp;
    std::string message_;
};

// The steps both openers share: the bindings read from the behavior, the
// dialog run, and on OK the rebuilt list written back.
template <class Dialog>
int RunMapper(QzBehavior* behavior) {
    // The result is 1 in all cases: for a null behavior, after OK and after Cancel. Callers can't
    // tell from it whether anything changed.
    if (!behavior) return 1;
    ModuleState state;
    std::int32_t count = 0;
    // The count stays 0, meaning an empty list, unless local 1 exists, holds at least four bytes
    // and has data to read.
    if (QzParameterLocal* local = behavior->GetLocalParameter(1))
        if (local->GetDataSize() >= 4)
            if (const void* data = behavior->GetLocalParameterReadDataPtr(1)) std::memcpy(&count, data, 4);
    std::vector<InputBinding> bindings;
    if (count != 0) {
        QzParameterLocal* local = behavior->GetLocalParameter(0);
        const void* data = local ? behavior->GetLocalParameterReadDataPtr(0) : nullptr;
        // A negative size is raised to 0 before the cast, which would otherwise turn it into a
        // huge unsigned number. The decoder gets the real size along with the count, as the two
        // locals are stored apart and may disagree.
        std::size_t size = data ? static_cast<std::size_t>(std::max(local->GetDataSize(), 0)) : 0;
        bindings = DecodeInputBindings(data, size, count);
    }
    Dialog dialog(std::move(bindings));
    if (dialog.DoModal() == IDOK) {
        std::vector<InputBinding> saved = dialog.Bindings();
        // Message types are resolved from the names for the whole list, old lines included, so a
        // stored number that no longer fits its name is replaced.
        for (InputBinding& b : saved) b.messageType = QzAddMessageType(b.messageName);
        // An empty list leaves the old bytes in local 0, but the count of 0 written below keeps
        // the next opening from reading them. Three bindings would store 3 * 40 = 120 bytes and a
        // count of 3.
        if (!saved.empty()) {
            std::vector<std::uint8_t> bytes = EncodeInputBindings(saved);
            behavior->SetLocalParameterValue(0, bytes.data(), static_cast<int>(bytes.size()));
        }
        std::int32_t n = static_cast<std::int32_t>(saved.size());
        behavior->SetLocalParameterValue(1, &n, 0);
    }
    return 1;
}

}  // namespace

}  // namespace paramui

int OpenKeyboardMapper(QzBehavior* behavior, int) {
    return paramui::RunMapper<paramui::KeyboardMapperDialog>(behavior);
}

int OpenDigitalJoystickMapper(QzBehavior* behavior, int) {
    return paramui::RunMapper<paramui::DigitalJoystickMapperDialog>(behavior);
}
