/*
 * Shows local HTML pages in a scrolling child window and keeps the list of addresses visited.
 * Navigate stores a normalised path and passes it to Show, which loads it into the container;
 * going back or forward moves the index and shows the stored path again. The container lays a page
 * out for the client width, so its height is known only afterwards: UpdateScrollBar has to follow
 * a load or a relayout to fit scroll_ to it. Painting and link lookup both work from that scroll_.
 */
#include "html/HtmlView.h"

#include <algorithm>

#include "HtmlContainer.h"

namespace {

// A page of our own for an address the view cannot show.
std::string MissingPage(const std::string& address) {
    std::string escaped;
    // Both characters would be read as markup in the page text: "a<b&c" becomes "a&lt;b&amp;c".
    for (char c : address) escaped += c == '<' ? "&lt;" : c == '&' ? "&amp;" : std::string(1, c);
    return "<html><head><title>Page not found</title></head><body><h2>Page not found</h2><p>" + escaped +
           "</p></body></html>";
}

}  // namespace

HtmlView::HtmlView() : container_(std::make_unique<zhtml::Container>()) {}

HtmlView::~HtmlView() {
    // The window goes while container_ still exists, since members are destroyed after this body.
    if (::IsWindow(m_hWnd)) DestroyWindow();
}

BOOL HtmlView::Create(const RECT& rect, CWnd* parent, UINT id) {
    LPCSTR cls = AfxRegisterWndClass(0, ::LoadCursor(nullptr, IDC_ARROW), nullptr, nullptr);
    return CreateEx(0, cls, "", WS_CHILD | WS_VISIBLE | WS_VSCROLL, rect, parent, id);
}

// Leaves the history alone, so the callers set current_ first. On failure a page is still
// displayed, and FALSE tells that it is the substitute.
BOOL HtmlView::Show(const std::string& path) {
    RECT c{0, 0, 0, 0};
    if (m_hWnd) GetClientRect(&c);
    container_->SetClientSize(c.right - c.left, c.bottom - c.top);
    scroll_ = 0;
    BOOL ok = container_->Load(path, c.right - c.left) ? TRUE : FALSE;
    // The view says which page is missing; the entry stays in the history.
    if (!ok) container_->LoadText(MissingPage(path), path, c.right - c.left);
    UpdateScrollBar();
    if (m_hWnd) Invalidate(TRUE);
    return ok;
}

BOOL HtmlView::Navigate(const char* address) {
    if (!address) return FALSE;
    const std::string path = zhtml::NormalisePath(address);
    // Entries ahead of the current one are dropped: with three entries and current_ at 0, the list
    // shrinks to one, the push makes two and current_ becomes 1.
    if (current_ + 1 < static_cast<int>(history_.size())) history_.resize(static_cast<std::size_t>(current_ + 1));
    history_.push_back(path);
    current_ = static_cast<int>(history_.size()) - 1;
    return Show(path);
}

BOOL HtmlView::GoBack() {
    if (!CanGoBack()) return FALSE;
    --current_;
    // The result of Show is not passed on: returning to a missing page still counts as a move.
    Show(history_[static_cast<std::size_t>(current_)]);
    return TRUE;
}

BOOL HtmlView::GoForward() {
    if (!CanGoForward()) return FALSE;
    ++current_;
    Show(history_[static_cast<std::size_t>(current_)]);
    return TRUE;
}

std::string HtmlView::GetLocation() const {
    return current_ >= 0 ? history_[static_cast<std::size_t>(current_)] : std::string();
}

std::string HtmlView::GetTitle() const { return container_->Title(); }
int HtmlView::GetDocumentHeight() const { return container_->Height(); }
std::string HtmlView::GetText() const { return container_->Text(); }

std::string HtmlView::LinkAt(int x, int y) const { return container_->LinkAt(x, y + scroll_); }

void HtmlView::Layout() {
    RECT c{0, 0, 0, 0};
    GetClientRect(&c);
    container_->SetClientSize(c.right - c.left, c.bottom - c.top);
    container_->Relayout(c.right - c.left);
    UpdateScrollBar();
}

void HtmlView::UpdateScrollBar() {
    if (!m_hWnd) return;
    RECT c{0, 0, 0, 0};
    GetClientRect(&c);
    const int page = c.bottom - c.top;
    const int most = std::max(0, container_->Height() - page);
    scroll_ = std::clamp(scroll_, 0, most);
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    si.nMin = 0;
    // The range is inclusive. A page 1000 high in a window of 400 gives 0..999 with nPage 400,
    // whose last position, 600, equals most.
    si.nMax = std::max(0, container_->Height() - 1);
    si.nPage = static_cast<UINT>(std::max(0, page));
    si.nPos = scroll_;
    ::SetScrollInfo(m_hWnd, SB_VERT, &si, TRUE);
}

void HtmlView::ScrollTo(int y) {
    // Callers may pass a value out of range, as UpdateScrollBar clamps it.
    scroll_ = y;
    UpdateScrollBar();
    Invalidate(TRUE);
}

void HtmlView::OnPaint() {
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(m_hWnd, &ps);
    RECT c{0, 0, 0, 0};
    GetClientRect(&c);
    if (dc) container_->Draw(dc, scroll_, c);
    ::EndPaint(m_hWnd, &ps);
}

void HtmlView::OnSize(UINT type, int cx, int cy) {
    CWnd::OnSize(type, cx, cy);
    Layout();
}

void HtmlView::OnLButtonUp(UINT flags, CPoint point) {
    CWnd::OnLButtonUp(flags, point);
    const std::string link = LinkAt(point.x, point.y);
    if (!link.empty()) Navigate(link.c_str());
}

BOOL HtmlView::OnMouseWheel(UINT, short delta, CPoint) {
    // A notch is 120 units and moves 48 pixels; a positive delta scrolls towards the top.
    ScrollTo(scroll_ - delta / 120 * 48);
    return TRUE;
}

void HtmlView::OnVScroll(UINT code, UINT pos, CScrollBar*) {
    RECT c{0, 0, 0, 0};
    GetClientRect(&c);
    const int page = c.bottom - c.top;
    switch (code) {
    case SB_LINEUP:
        ScrollTo(scroll_ - 16);
        break;
    case SB_LINEDOWN:
        ScrollTo(scroll_ + 16);
        break;
    case SB_PAGEUP:
        ScrollTo(scroll_ - page);
        break;
    case SB_PAGEDOWN:
        ScrollTo(scroll_ + page);
        break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
        ScrollTo(static_cast<int>(pos));
        break;
    default:
        break;
    }
}
