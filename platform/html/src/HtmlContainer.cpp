/*
 * Gives litehtml the services it needs to lay out and paint a page with GDI: fonts, text
 * measuring, filled boxes, style sheets and the size of the view. Loading parses the text and lays
 * it out at a given width; a later width change only repeats the layout, and drawing passes the
 * device context through litehtml back into the draw callbacks here. Fonts live in a table under
 * ids that litehtml holds, and measuring uses a memory context of its own, so layout needs no
 * paint in progress. Relative addresses in links and style sheets are resolved against the folder
 * of the page, unless the page sets another base.
 */
#include "HtmlContainer.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <vector>

#include "sys/files.h"
#include "win/wingdi.h"
#include "win/winuser.h"

namespace zhtml {

namespace {

// A COLORREF has no alpha, so a partly transparent colour is painted solid.
COLORREF ColorOf(const litehtml::web_color& c) { return RGB(c.red, c.green, c.blue); }

// The right and bottom edges of a RECT are exclusive: x = 10 with w = 5 fills columns 10 to 14.
// Empty or negative sizes draw nothing.
void Fill(HDC dc, int x, int y, int w, int h, COLORREF color) {
    if (w <= 0 || h <= 0) return;
    RECT r{x, y, x + w, y + h};
    HBRUSH brush = ::CreateSolidBrush(color);
    ::FillRect(dc, &r, brush);
    ::DeleteObject(brush);
}

// On failure *text keeps its old content, which import_css relies on. An empty file counts as read
// and gives an empty string.
bool ReadFile(const std::string& path, std::string* text) {
    std::ifstream in(zsys::NativePath(path.c_str()), std::ios::binary);
    if (!in) return false;
    std::stringstream s;
    s << in.rdbuf();
    *text = s.str();
    return true;
}

void CollectText(const litehtml::element::ptr& e, std::string* out) {
    if (!e) return;
    // What the page does not show is no part of its text.
    if (const char* tag = e->get_tagName()) {
        const std::string t = tag;
        if (t == "head" || t == "title" || t == "style" || t == "script") return;
    }
    // Only leaves add text; an element with children contributes through them, so nothing is taken
    // twice. The walk is depth first, which keeps the order of the page.
    if (e->get_children_count() == 0) {
        litehtml::tstring t;
        e->get_text(t);
        *out += t;
        return;
    }
    for (size_t i = 0; i < e->get_children_count(); ++i) CollectText(e->get_child(static_cast<int>(i)), out);
}

}  // namespace

// The slash is kept, so a relative name can be appended directly: "/docs/a.html" gives "/docs/",
// and a name without a folder gives "".
std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string NormalisePath(const std::string& address) {
    std::string p = address;
    if (p.rfind("file://", 0) == 0) p = p.substr(7);
    for (char& c : p)
        if (c == '\\') c = '/';
    const bool absolute = !p.empty() && p[0] == '/';
    std::vector<std::string> parts;
    std::size_t at = 0;
    // After a trailing slash, at equals p.size(); substr still accepts that and yields an empty
    // part, which is skipped. Without a further slash, at becomes p.size() + 1 and ends the loop.
    while (at <= p.size()) {
        std::size_t slash = p.find('/', at);
        std::string part = p.substr(at, slash == std::string::npos ? std::string::npos : slash - at);
        at = slash == std::string::npos ? p.size() + 1 : slash + 1;
        if (part.empty() || part == ".") continue;
        if (part == ".." && !parts.empty() && parts.back() != "..") {
            parts.pop_back();
            continue;
        }
        parts.push_back(part);
    }
    std::string out = absolute ? "/" : "";
    for (std::size_t i = 0; i < parts.size(); ++i) out += (i ? "/" : "") + parts[i];
    return out;
}

Container::Container() {
    context_.load_master_stylesheet(kMasterStyle);
    measure_ = ::CreateCompatibleDC(nullptr);
}

Container::~Container() {
    // The document must go first: as it is destroyed it hands its fonts back through delete_font,
    // which needs fonts_ intact. The loop then frees what is left.
    document_.reset();
    for (auto& [id, font] : fonts_) ::DeleteObject(font.handle);
    if (measure_) ::DeleteDC(measure_);
}

bool Container::Load(const std::string& path, int width) {
    std::string text;
    // An unreadable file returns before anything is changed, so the page loaded earlier stays in
    // place.
    if (!ReadFile(path, &text)) return false;
    LoadText(text, path, width);
    return document_ != nullptr;
}

void Container::LoadText(const std::string& html, const std::string& path, int width) {
    path_ = path;
    // The base has to be set before parsing, because style sheets are resolved and read while the
    // document is being created. Clearing the title keeps a page without one from showing that of
    // its predecessor.
    base_ = FolderOf(path);
    title_.clear();
    document_.reset();
    document_ = litehtml::document::createFromUTF8(html.c_str(), this, &context_);
    // The layout width is held to at least 1, for a view that has no width yet.
    if (document_) document_->render(width > 0 ? width : 1);
}

void Container::Relayout(int width) {
    if (document_) document_->render(width > 0 ? width : 1);
}

void Container::Draw(HDC dc, int scroll, const RECT& clip) {
    scroll_ = scroll;
    // The white ground is painted even without a document, so the area never shows old pixels, and
    // a page that sets no background appears on white.
    Fill(dc, clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top, RGB(255, 255, 255));
    if (!document_) return;
    litehtml::position c(clip.left, clip.top + scroll, clip.right - clip.left, clip.bottom - clip.top);
    document_->draw(reinterpret_cast<litehtml::uint_ptr>(dc), 0, -scroll, &c);
}

std::string Container::Resolve(const std::string& href) const {
    if (href.empty()) return href;
    std::string h = href;
    if (h.rfind("file://", 0) == 0) return NormalisePath(h);
    for (char& c : h)
        if (c == '\\') c = '/';
    if (h[0] == '/' || (h.size() > 1 && h[1] == ':')) return NormalisePath(h);
    if (h.find("://") != std::string::npos) return h;
    return NormalisePath(base_ + h);
}

std::string Container::LinkAt(int x, int y) const {
    if (!document_) return {};
    litehtml::element::ptr e = document_->root()->get_element_by_point(x, y, x, y);
    // The element hit is usually the text or an inline tag inside the link, so the search climbs
    // to the nearest enclosing "a" with an href. An "a" without one is passed over.
    for (; e; e = e->parent()) {
        const char* tag = e->get_tagName();
        if (tag && std::string(tag) == "a")
            if (const char* href = e->get_attr("href")) return Resolve(href);
    }
    return {};
}

std::string Container::Text() const {
    std::string out;
    if (document_) CollectText(document_->root(), &out);
    return out;
}

litehtml::uint_ptr Container::create_font(const litehtml::tchar_t* faceName, int size, int weight,
                                          litehtml::font_style italic, unsigned int decoration,
                                          litehtml::font_metrics* fm) {
    // The first family of the list, without quotes.
    std::string face = faceName ? faceName : get_default_font_name();
    // "'Courier New', monospace" becomes "Courier New". A list without a comma is taken whole, and
    // a name of nothing but quotes and blanks ends up empty and gets the default font.
    face = face.substr(0, face.find(','));
    face.erase(0, face.find_first_not_of(" \"'"));
    face.erase(face.find_last_not_of(" \"'") + 1);
    if (face.empty() || face == "sans-serif" || face == "serif") face = get_default_font_name();
    if (face == "monospace") face = "Liberation Mono";
    // A negative height asks GDI for the character height, which is what a CSS font size means; a
    // positive one would be the cell height including internal leading.
    HFONT font = ::CreateFontA(-size, 0, 0, 0, weight, italic == litehtml::fontStyleItalic ? TRUE : FALSE,
                               (decoration & litehtml::font_decoration_underline) ? TRUE : FALSE, FALSE,
                               DEFAULT_CHARSET, 0, 0, 0, 0, face.c_str());
    if (!font) return 0;
    if (fm) {
        HGDIOBJ old = ::SelectObject(measure_, font);
        TEXTMETRICA tm{};
        ::GetTextMetricsA(measure_, &tm);
        SIZE x{0, 0};
        ::GetTextExtentPoint32A(measure_, "x", 1, &x);
        ::SelectObject(measure_, old);
        fm->ascent = tm.tmAscent;
        fm->descent = tm.tmDescent;
        fm->height = tm.tmHeight;
        // Half the height of the measured text serves as the x-height: 16 gives 8. If measuring
        // returns nothing, half the font size is used.
        fm->x_height = x.cy > 0 ? x.cy / 2 : size / 2;
        // Spaces in underlined text have to be drawn, or the line would break between words.
        fm->draw_spaces = (decoration & litehtml::font_decoration_underline) != 0;
    }
    const litehtml::uint_ptr id = nextFont_++;
    fonts_[id] = Font{font, (decoration & litehtml::font_decoration_underline) ? 1 : 0};
    return id;
}

void Container::delete_font(litehtml::uint_ptr font) {
    auto it = fonts_.find(font);
    // Unknown ids are ignored. Erasing the entry keeps the destructor from deleting the same
    // handle again.
    if (it == fonts_.end()) return;
    ::DeleteObject(it->second.handle);
    fonts_.erase(it);
}

int Container::text_width(const litehtml::tchar_t* text, litehtml::uint_ptr font) {
    auto it = fonts_.find(font);
    if (!text || it == fonts_.end()) return 0;
    // Measured with the same font object that draw_text selects, so the laid-out widths match what
    // is drawn. The old object is put back because GDI cannot delete a font while it is selected.
    HGDIOBJ old = ::SelectObject(measure_, it->second.handle);
    SIZE s{0, 0};
    ::GetTextExtentPoint32A(measure_, text, static_cast<int>(std::strlen(text)), &s);
    ::SelectObject(measure_, old);
    return s.cx;
}

void Container::draw_text(litehtml::uint_ptr hdc, const litehtml::tchar_t* text, litehtml::uint_ptr font,
                          litehtml::web_color color, const litehtml::position& pos) {
    auto it = fonts_.find(font);
    if (!text || it == fonts_.end()) return;
    auto dc = reinterpret_cast<HDC>(hdc);
    // The transparent mode leaves the background already painted behind the letters untouched.
    HGDIOBJ old = ::SelectObject(dc, it->second.handle);
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, ColorOf(color));
    ::TextOutA(dc, pos.x, pos.y, text, static_cast<int>(std::strlen(text)));
    ::SelectObject(dc, old);
}

void Container::draw_list_marker(litehtml::uint_ptr hdc, const litehtml::list_marker& marker) {
    auto dc = reinterpret_cast<HDC>(hdc);
    // Every marker is a filled square, whatever its kind: half the marker's height but at least 2
    // pixels, centred in its box. A 16x16 box gives an 8 pixel square inset by 4.
    const int s = std::max(2, marker.pos.height / 2);
    const int x = marker.pos.x + (marker.pos.width - s) / 2;
    const int y = marker.pos.y + (marker.pos.height - s) / 2;
    Fill(dc, x, y, s, s, ColorOf(marker.color));
}

void Container::draw_background(litehtml::uint_ptr hdc, const litehtml::background_paint& bg) {
    if (bg.color.alpha == 0) return;
    Fill(reinterpret_cast<HDC>(hdc), bg.clip_box.x, bg.clip_box.y, bg.clip_box.width, bg.clip_box.height,
         ColorOf(bg.color));
}

void Container::draw_borders(litehtml::uint_ptr hdc, const litehtml::borders& b, const litehtml::position& p, bool) {
    auto dc = reinterpret_cast<HDC>(hdc);
    // Each style other than none and hidden is drawn as a solid bar inside the box. Left and right
    // are painted last and so win the corners.
    auto shown = [](const litehtml::border& e) {
        return e.width > 0 && e.style != litehtml::border_style_none && e.style != litehtml::border_style_hidden;
    };
    if (shown(b.top)) Fill(dc, p.x, p.y, p.width, b.top.width, ColorOf(b.top.color));
    if (shown(b.bottom)) Fill(dc, p.x, p.bottom() - b.bottom.width, p.width, b.bottom.width, ColorOf(b.bottom.color));
    if (shown(b.left)) Fill(dc, p.x, p.y, b.left.width, p.height, ColorOf(b.left.color));
    if (shown(b.right)) Fill(dc, p.right() - b.right.width, p.y, b.right.width, p.height, ColorOf(b.right.color));
}

void Container::set_base_url(const litehtml::tchar_t* base) {
    // A base ending in "/" gets a dummy name, since normalising would drop the slash and FolderOf
    // would then cut off the last folder: "/docs/" goes through "/docs/x" back to "/docs/".
    if (base && *base) base_ = FolderOf(Resolve(std::string(base) + (base[std::strlen(base) - 1] == '/' ? "x" : "")));
}

void Container::transform_text(litehtml::tstring& text, litehtml::text_transform tt) {
    if (tt == litehtml::text_transform_uppercase)
        for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    else if (tt == litehtml::text_transform_lowercase)
        for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    else if (tt == litehtml::text_transform_capitalize && !text.empty())
        text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
}

void Container::import_css(litehtml::tstring& text, const litehtml::tstring& url, litehtml::tstring& baseurl) {
    // Local style sheets only; nothing is fetched from the network.
    const std::string path = Resolve(url);
    if (path.find("://") != std::string::npos) return;
    // The base moves to the sheet's own folder only once the sheet has been read, so relative
    // addresses inside it resolve from there.
    if (ReadFile(path, &text)) baseurl = FolderOf(path);
}

void Container::get_client_rect(litehtml::position& client) const {
    client.x = 0;
    client.y = 0;
    client.width = width_;
    client.height = height_;
}

// Media queries see the view itself as the device, with 8 bits per colour channel, no palette and
// 96 dots per inch.
void Container::get_media_features(litehtml::media_features& media) const {
    media.type = litehtml::media_type_screen;
    media.width = width_;
    media.height = height_;
    media.device_width = width_;
    media.device_height = height_;
    media.color = 8;
    media.color_index = 0;
    media.monochrome = 0;
    media.resolution = 96;
}

}  // namespace zhtml
