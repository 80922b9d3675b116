#include "SetupFixture.h"

#include "app/PreviewBitmaps.h"
#include "uikit/UIKButton.h"
#include "uikit/UIKMessages.h"
#include "uikit/UIKSimpleControls.h"
#include "uikit/UIKWindow.h"

namespace setuptest {

void Setup::StartSetups(const l3dtest::Options& o) {
    StartLayout(o);
    SetupView::ResetLastShownLineFlags();
}

void Setup::TearDown() {
    for (SetupEditor* e : setups) e->Release();
    setups.clear();
    // As the application does when it clears the composition: the preview
    // bitmaps go before the window system does.
    DeleteAllPreviewBitmaps();
    WinPumpMessages();
    Layout::TearDown();
}

void Setup::Frame(SetupEditor* editor, SetupView* view, int width, int height) {
    setups.push_back(editor);
    auto* w = new CUIKWindow;
    ASSERT_EQ(w->Create("Setup Frame", RECT{0, 0, width, height}, &top, WS_CHILD | WS_VISIBLE, 0, 0), 0);
    view->SetWindowsFrame(w);
    w->Release();
    view->Show(1);
}

void Setup::Open(SetupEditor* editor, QzObject* object, QzObject* viewed, int page) {
    editor->SetEditedObject(object);
    if (viewed) editor->SetViewedObject(viewed);
    app.center->SendNotification(3, nullptr, object);
    if (page >= 0) editor->ActivateSubSetup(page);
    WinPumpMessages();
}

std::string Setup::Text(CUIKWindow* window, UINT id) {
    return std::string(static_cast<const char*>(GetControlText(window, id)));
}

void Setup::Commit(CUIKWindow* window, UINT id, const char* text) {
    auto* edit = window ? dynamic_cast<CUIKEdit*>(window->GetControl(id)) : nullptr;
    ASSERT_NE(edit, nullptr) << id;
    edit->SetText(text);
    edit->GetWinEdit()->SendMessage(WM_CHAR, '\r', 0);
    WinPumpMessages();
}

void Setup::Click(CUIKWindow* window, UINT id) {
    auto* button = window ? dynamic_cast<CUIKButton*>(window->GetControl(id)) : nullptr;
    ASSERT_NE(button, nullptr) << id;
    button->SetCheck(button->GetCheck() ? 0 : 1);
    window->GetWnd()->SendMessage(WM_COMMAND, id, 0);
    WinPumpMessages();
}

int Setup::Check(CUIKWindow* window, UINT id) {
    auto* button = window ? dynamic_cast<CUIKButton*>(window->GetControl(id)) : nullptr;
    return button ? button->GetCheck() : -1;
}

void Setup::Choose(CUIKWindow* window, UINT id, int index) {
    auto* combo = window ? dynamic_cast<CUIKComboBox*>(window->GetControl(id)) : nullptr;
    ASSERT_NE(combo, nullptr) << id;
    combo->SetCurSel(index);
    window->GetWnd()->SendMessage(WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), 0);
    WinPumpMessages();
}

std::uint32_t Setup::Pixel(CWnd* window, int x, int y) {
    HDC dc = ::GetDC(window->GetSafeHwnd());
    const COLORREF c = ::GetPixel(dc, x, y);
    ::ReleaseDC(window->GetSafeHwnd(), dc);
    return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

}  // namespace setuptest
