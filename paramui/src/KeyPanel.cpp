// The key panel of the "Keyboard Key" type: "Select Key" watches the input
// manager's keyboard every 10 milliseconds and takes the first key pressed.
#include <string>

#include "PanelDialog.h"
#include "Qz2/QzInputManager.h"
#include "Qz2/QzManager.h"
#include "Qz2/QzParameter.h"
#include "paramui/Qz2UIRes.h"

using namespace paramui;

namespace {

// The name of a key ("None" when it has none); false without an input manager.
bool KeyName(std::uint32_t code, std::string* name) {
    // Without an input manager the caller's string is left as it was, so it must not be read as a
    // name when the result is false.
    QzInputManager* im = QzGetInputManager();
    if (!im) return false;
    char buf[128] = {};
    // A result of 1 or less counts as no name, as does an empty buffer, and both end up as "None".
    int n = im->GetKeyName(code, buf);
    *name = n > 1 && buf[0] ? buf : "None";
    return true;
}

// Edits a key code held in key_. Loading fills it from a parameter, watching replaces it with a
// pressed key, and applying or storing writes it out. PanelMessage returns whether it dealt with
// the message; the answer for the sender goes through result.
class KeyPanel : public PanelDialog {
public:
    static constexpr UINT kTemplate = IDD_KEY_PANEL;
    KeyPanel() : PanelDialog(kTemplate) {}

protected:
    bool PanelMessage(PanelRecord*, QzParameterOut* own, UINT m, WPARAM w, LPARAM l, LRESULT* result) override {
        switch (m) {
        case PPM_LOAD: {
            QzParameterOut* p = GivenParameter(l);
            *result = 1;
            // No parameter given: the message still counts as handled and the key shown stays.
            if (!p) return true;
            std::int32_t code = 0;
            p->GetValue(&code, 1);
            key_ = code;
            std::string name;
            if (!KeyName(static_cast<std::uint32_t>(key_), &name)) {
                *result = 0;
                return true;
            }
            ::SetDlgItemText(m_hWnd, 1155, name.c_str());
            ShowName(m_hWnd, 1152, p);
            return true;
        }
        // Apply writes to the panel's own parameter, while store writes to the one passed in the
        // message.
        case PPM_APPLY:
            own->SetValue(&key_, static_cast<int>(sizeof key_));
            *result = 1;
            return true;
        case PPM_STORE:
            if (QzParameterOut* p = GivenParameter(l)) p->SetValue(&key_, static_cast<int>(sizeof key_));
            *result = 1;
            return true;
        // Nothing needs undoing, since a newly pressed key stays in key_ until an apply or a
        // store.
        case PPM_CANCEL:
            *result = 1;
            return true;
        case PPM_CHANGED:
            ::SendMessage(::GetParent(m_hWnd), PPM_CHANGED, reinterpret_cast<WPARAM>(m_hWnd), 0);
            *result = 1;
            return true;
        case WM_COMMAND:
            if (LOWORD(w) == 1154 && HIWORD(w) == BN_CLICKED) {
                if (::IsDlgButtonChecked(m_hWnd, 1154))
                    StartWatching();
                else
                    StopWatching();
                return true;
            }
            return false;
        case WM_TIMER:
            if (w == timer_) {
                Tick();
                return true;
            }
            return false;
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORDLG:
        case WM_CTLCOLORSTATIC:
            *result = ::SendMessage(::GetParent(m_hWnd), m, w, l);
            // A null brush from the parent means it has no colour to offer, so the message is
            // passed on as not handled.
            return *result != 0;
        default:
            return false;
        }
    }

    // The panel may be closed while it is still watching, so the timer is stopped here too.
    void OnPanelDestroy() override { StopWatching(); }

private:
    void StartWatching() {
        if (QzInputManager* im = QzGetInputManager()) im->OnQzReset();
        timer_ = ::SetTimer(m_hWnd, 3563, 10, nullptr);
    }

    void StopWatching() {
        if (timer_) ::KillTimer(m_hWnd, timer_);
        // Cleared so that a second call, such as the one on destruction after a key was taken,
        // does nothing.
        timer_ = 0;
    }

    void Tick() {
        QzInputManager* im = QzGetInputManager();
        if (!im) return;
        im->PreProcess();
        char states[256] = {};
        im->GetKeyboardState(states);
        // The lowest code wins: with 30 and 42 both at 1, key 30 is taken. The loop ends with
        // break rather than return so that PostProcess still follows PreProcess.
        for (int code = 0; code < 256; ++code) {
            if (states[code] != 1) continue;
            key_ = code;
            std::string name;
            KeyName(static_cast<std::uint32_t>(code), &name);
            ::SetDlgItemText(m_hWnd, 1155, name.c_str());
            ::SetFocus(m_hWnd);
            ::CheckDlgButton(m_hWnd, 1154, BST_UNCHECKED);
            // Unchecking the button from code sends no BN_CLICKED, so the handler that stops the
            // timer would not run by itself.
            StopWatching();
            break;
        }
        im->PostProcess();
    }

    std::int32_t key_ = 0;
    // 0 while no watch is running.
    UINT_PTR timer_ = 0;
};

}  // namespace

HWND CreateKeyPanel(QzParameterOut* p, HWND parent, int) { return MakeDialogPanel<KeyPanel>(p, parent, 1, false); }
