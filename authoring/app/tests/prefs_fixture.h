// The fixture every preferences test starts from: the framework's test
// application with its GDI manager over the real resource module, a window
// standing for the main 3D layout view, the preferences side of the
// application with a 3D layout editor and a schematic editor, and the ways
// a user reaches the window: clicks, keys typed into a field, a choice in a
// combo box.
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

#include "prefs_fakes.h"

namespace prefstest {

// The screen the tests lay the window out on.
struct ScreenSize {
    ScreenSize() { setenv("ZELK_SCREEN_SIZE", "1024x768", 1); }
};
// Set once for the whole program, before any case runs.
inline const ScreenSize theScreenSize;

// A rectangle as left, top, right, bottom, so that a misplaced item's
// failure shows both rectangles whole.
inline std::vector<LONG> Corners(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

// The view's side: records what the window hands to its hook.
class ViewHook : public CUIKMessageHook {
public:
    LRESULT HandleWindowMessage(CUIKWindow*, UINT, WPARAM, LPARAM) override {
        ++heard;
        return 0;
    }
    int heard = 0;
};

class PrefsTest : public uiktest::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        view = MakeWindow("3D Layout", RECT{0, 0, 400, 300});
        editor.viewWindow = view;
        editor.view = &hook;
        prefs.editor = &editor;
        schematic = new FakeSchematic;
        prefs.schematic = schematic;
    }
    void TearDown() override {
        if (editor.window) {
            // A window left open goes as an opener would replace it.
            PreferencesSetupWindow* w = editor.window;
            w->Hide();
            while (w->Release() > 0) {}
        }
        WinPumpMessages();
        prefs.schematic = nullptr;
        schematic->Release();
        view->Release();
        WinPumpMessages();
        WindowTest::TearDown();
    }

    PreferencesSetupWindow* Open(int page) {
        if (page == 2)
            OnGridSetupTool();
        else
            OnPreferencesCommand();
        if (page != 0 && page != 2) SelectPage(page);
        WinPumpMessages();
        return editor.window;
    }
    PreferencesSetupWindow* W() { return editor.window; }
    HWND Hwnd() { return W()->GetWnd()->GetSafeHwnd(); }

    // The item's control window.
    HWND ItemWnd(UINT id) {
        CUIKGraphicItem* item = W()->GetGraphicItem(id);
        if (!item || !item->GetControl()) return nullptr;
        CWnd* w = item->GetControl()->GetCWnd();
        return w ? w->GetSafeHwnd() : nullptr;
    }
    CUIKComboBox* Combo(UINT id) { return static_cast<CUIKComboBox*>(W()->GetControl(id)); }
    CUIKEdit* Edit(UINT id) { return static_cast<CUIKEdit*>(W()->GetControl(id)); }
    CUIKSlider* Slider(UINT id) { return static_cast<CUIKSlider*>(W()->GetControl(id)); }
    CUIKButton* Box(UINT id) { return static_cast<CUIKButton*>(W()->GetControl(id)); }
    // Whether a check box shows its tick (it does while unchecked).
    bool Ticked(UINT id) {
        CUIKButton* b = Box(id);
        return b && b->GetCheck() == 0;
    }
    CString EditText(UINT id) {
        CString text;
        if (CUIKEdit* e = Edit(id)) e->GetText(&text);
        return text;
    }

    // A left click in the middle of a control. A second click on the same
    // control comes after a click on the window's background, as a user's
    // would, so that the two are not taken for a double click.
    void ClickItem(UINT id) {
        HWND h = ItemWnd(id);
        ASSERT_NE(h, nullptr) << id;
        if (h == lastClicked_) Click(Hwnd(), 3, 25);
        RECT r;
        ::GetClientRect(h, &r);
        Click(h, r.right / 2, r.bottom / 2);
        lastClicked_ = h;
    }
    // A left click at a point of the window's client area.
    void ClickAt(int x, int y) {
        Click(Hwnd(), x, y);
        lastClicked_ = nullptr;
    }
    // A click in the middle of a colour swatch.
    void ClickSwatch(UINT id) {
        RECT r;
        ::GetWindowRect(W()->GetSwatch(id)->GetSafeHwnd(), &r);
        ::MapWindowPoints(nullptr, Hwnd(), reinterpret_cast<POINT*>(&r), 2);
        ClickAt((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    // Types the text into an edit field, replacing its text, then Enter.
    void Type(UINT id, const std::string& text) {
        HWND h = ItemWnd(id);
        ASSERT_NE(h, nullptr) << id;
        ::SetFocus(h);
        ::SendMessage(h, EM_SETSEL, 0, -1);
        ::SendMessage(h, WM_CLEAR, 0, 0);
        for (char c : text) ::SendMessage(h, WM_CHAR, static_cast<WPARAM>(static_cast<unsigned char>(c)), 0);
        ::SendMessage(h, WM_CHAR, '\r', 0);
        WinPumpMessages();
    }
    // Chooses the entry of that text in a combo box, as the list reports it.
    void Choose(UINT id, const char* text) {
        CUIKComboBox* c = Combo(id);
        ASSERT_NE(c, nullptr) << id;
        ASSERT_GE(c->SelectString(text), 0) << text;
        ::SendMessage(Hwnd(), WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(ItemWnd(id)));
        WinPumpMessages();
    }
    void SelectPage(int page) { Choose(kPrefsPageSelectorId, PreferencesSetupWindow::kPageNames[page]); }
    void Escape() {
        EscapeKey(true);
        EscapeKey(false);
    }
    void EscapeKey(bool down) {
        ::SetFocus(Hwnd());
        WinInjectKey(VK_ESCAPE, down);
        WinPumpMessages();
    }

    FakePrefsApp prefs;
    Fake3DEditor editor;
    FakeSchematic* schematic = nullptr;
    ViewHook hook;
    CUIKWindow* view = nullptr;

private:
    HWND lastClicked_ = nullptr;
};

}  // namespace prefstest
