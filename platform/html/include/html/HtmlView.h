// HtmlView: a child window that shows local HTML pages. The pages are laid
// out by litehtml and drawn with the window system's GDI; links to other
// local pages are followed, and the view keeps its own history for Back and
// Forward. It runs no script and fetches nothing from the network: an
// address that is not a local file shows a short page saying so.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "mfc/afxwin.h"

namespace zhtml {
class Container;
}

class HtmlView : public CWnd {
public:
    HtmlView();
    ~HtmlView() override;
    HtmlView(const HtmlView&) = delete;
    HtmlView& operator=(const HtmlView&) = delete;

    BOOL Create(const RECT& rect, CWnd* parent, UINT id);
    // Shows the page at the address (a file path, "file://" or not; "\" and
    // "/" both separate folders) and makes it the newest entry of the
    // history, dropping the entries after the current one. FALSE when the
    // page cannot be read (the view then shows why).
    BOOL Navigate(const char* address);
    // Move along the history (TRUE) and show that entry, also when it is a
    // page that cannot be read; FALSE at either end.
    BOOL GoBack();
    BOOL GoForward();
    int CanGoBack() const { return current_ > 0; }
    int CanGoForward() const { return current_ + 1 < static_cast<int>(history_.size()); }
    // The address shown ("" before the first page).
    std::string GetLocation() const;
    // The page's <title>, "" without one.
    std::string GetTitle() const;
    // The height of the laid-out page in pixels, 0 without a page.
    int GetDocumentHeight() const;
    // The link under a client point, "" when none.
    std::string LinkAt(int x, int y) const;
    // The page's plain text, for the reader that cannot see the drawing.
    std::string GetText() const;
    int GetScrollPosition() const { return scroll_; }
    void ScrollTo(int y);

protected:
    void OnPaint() override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point) override;
    void OnVScroll(UINT code, UINT pos, CScrollBar* bar) override;

private:
    BOOL Show(const std::string& path);
    void Layout();
    void UpdateScrollBar();

    std::unique_ptr<zhtml::Container> container_;
    std::vector<std::string> history_;
    int current_ = -1;
    int scroll_ = 0;
};
