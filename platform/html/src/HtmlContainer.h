// The bridge between litehtml and the window system: fonts, text and boxes
// drawn with GDI, local style sheets, and the page's history entry.
#pragma once

#include <litehtml/litehtml.h>

#include <map>
#include <memory>
#include <string>

#include "win/windef.h"

namespace zhtml {

// The style sheet every page starts from (ours).
extern const char* const kMasterStyle;

class Container final : public litehtml::document_container {
public:
    Container();
    ~Container();

    // Reads and lays out a page; false when the file cannot be read.
    bool Load(const std::string& path, int width);
    // Lays out a page given as text, as if read from `path`.
    void LoadText(const std::string& html, const std::string& path, int width);
    void Relayout(int width);
    void Draw(HDC dc, int scroll, const RECT& clip);
    int Height() const { return document_ ? document_->height() : 0; }
    const std::string& Path() const { return path_; }
    const std::string& Title() const { return title_; }
    // The href of the link at the page point, resolved against the page's
    // folder; "" when none.
    std::string LinkAt(int x, int y) const;
    std::string Text() const;
    // An address made absolute against the page's folder.
    std::string Resolve(const std::string& href) const;
    void SetClientSize(int width, int height) {
        width_ = width;
        height_ = height;
    }

    // litehtml::document_container
    litehtml::uint_ptr create_font(const litehtml::tchar_t* faceName, int size, int weight, litehtml::font_style italic,
                                   unsigned int decoration, litehtml::font_metrics* fm) override;
    void delete_font(litehtml::uint_ptr font) override;
    int text_width(const litehtml::tchar_t* text, litehtml::uint_ptr font) override;
    void draw_text(litehtml::uint_ptr hdc, const litehtml::tchar_t* text, litehtml::uint_ptr font,
                   litehtml::web_color color, const litehtml::position& pos) override;
    int pt_to_px(int pt) const override { return pt * 96 / 72; }
    int get_default_font_size() const override { return 16; }
    const litehtml::tchar_t* get_default_font_name() const override { return "Liberation Sans"; }
    void draw_list_marker(litehtml::uint_ptr hdc, const litehtml::list_marker& marker) override;
    void load_image(const litehtml::tchar_t*, const litehtml::tchar_t*, bool) override {}
    void get_image_size(const litehtml::tchar_t*, const litehtml::tchar_t*, litehtml::size& sz) override {
        sz.width = 0;
        sz.height = 0;
    }
    void draw_background(litehtml::uint_ptr hdc, const litehtml::background_paint& bg) override;
    void draw_borders(litehtml::uint_ptr hdc, const litehtml::borders& borders, const litehtml::position& drawPos,
                      bool root) override;
    void set_caption(const litehtml::tchar_t* caption) override { title_ = caption ? caption : ""; }
    void set_base_url(const litehtml::tchar_t* base) override;
    void link(const std::shared_ptr<litehtml::document>&, const litehtml::element::ptr&) override {}
    void on_anchor_click(const litehtml::tchar_t*, const litehtml::element::ptr&) override {}
    void set_cursor(const litehtml::tchar_t*) override {}
    void transform_text(litehtml::tstring& text, litehtml::text_transform tt) override;
    void import_css(litehtml::tstring& text, const litehtml::tstring& url, litehtml::tstring& baseurl) override;
    void set_clip(const litehtml::position&, const litehtml::border_radiuses&, bool, bool) override {}
    void del_clip() override {}
    void get_client_rect(litehtml::position& client) const override;
    std::shared_ptr<litehtml::element> create_element(const litehtml::tchar_t*, const litehtml::string_map&,
                                                      const std::shared_ptr<litehtml::document>&) override {
        return nullptr;
    }
    void get_media_features(litehtml::media_features& media) const override;
    void get_language(litehtml::tstring& language, litehtml::tstring& culture) const override {
        language = "en";
        culture = "";
    }

private:
    struct Font {
        HFONT handle;
        int underline;
    };
    litehtml::context context_;
    litehtml::document::ptr document_;
    std::map<litehtml::uint_ptr, Font> fonts_;
    litehtml::uint_ptr nextFont_ = 1;
    HDC measure_ = nullptr;
    int scroll_ = 0;
    int width_ = 0;
    int height_ = 0;
    std::string path_;
    std::string base_;
    std::string title_;
};

// The folder part of a path, with its last "/".
std::string FolderOf(const std::string& path);
// "file://" removed, "\" made "/", "./" and "../" resolved.
std::string NormalisePath(const std::string& path);

}  // namespace zhtml
