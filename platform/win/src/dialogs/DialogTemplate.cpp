// Dialog templates: reading the compiled layout (winres.h) with bounds
// checks, and writing it for templates built in memory.
#include "dialogs/DialogTemplate.h"

#include <cstring>

#include "win/windows.h"

namespace winsys::dlg {
namespace {

// Converts dialog templates between packed little-endian bytes and plain structures. ParseTemplate
// pulls the fields through a Reader, whose position only moves forward, and gives up at the first
// read that fails. In the other direction WinDialogTemplate gathers a header and items, and Bytes
// writes them out with the Put helpers, keeping the result until another item is added. The layout
// has no padding or field tags, so the reading and writing sequences must stay in step: a field
// added to one side alone shifts everything after it.
class Reader {
public:
    Reader(const std::uint8_t* p, std::size_t size) : p_(p), end_(size) {}
    bool U8(std::uint8_t* v) {
        if (pos_ + 1 > end_) return false;
        *v = p_[pos_++];
        return true;
    }
    bool U16(WORD* v) {
        if (pos_ + 2 > end_) return false;
        *v = static_cast<WORD>(p_[pos_] | (p_[pos_ + 1] << 8));
        pos_ += 2;
        return true;
    }
    bool S16(short* v) {
        WORD w;
        if (!U16(&w)) return false;
        *v = static_cast<short>(w);
        return true;
    }
    bool U32(DWORD* v) {
        WORD lo, hi;
        // The low word comes first: bytes 78 56 34 12 give 0x12345678. If only the low word fits,
        // its two bytes stay consumed, so a failed read is not a point to resume from.
        if (!U16(&lo) || !U16(&hi)) return false;
        *v = static_cast<DWORD>(lo) | (static_cast<DWORD>(hi) << 16);
        return true;
    }
    bool Text(std::string* s) {
        s->clear();
        while (pos_ < end_) {
            char c = static_cast<char>(p_[pos_++]);
            if (c == 0) return true;
            s->push_back(c);
        }
        return false;  // no terminating NUL within the bytes
    }
    // Three forms share this field: the mark byte followed by a 16-bit ordinal, a lone NUL for
    // "absent", or a NUL-terminated name. The mark must be tested before the bytes are taken as
    // text.
    bool NameOrId(NameOrOrdinal* n) {
        *n = NameOrOrdinal{};
        if (pos_ >= end_) return false;
        if (p_[pos_] == zrcfmt::kOrdinalMark) {
            ++pos_;
            n->present = n->isOrdinal = true;
            return U16(&n->ordinal);
        }
        if (!Text(&n->text)) return false;
        n->present = !n->text.empty();
        return true;
    }
    bool Skip(std::size_t n) {
        // Comparing with the remaining bytes avoids the overflow that pos_ + n could have; the
        // subtraction cannot wrap because no read moves pos_ past end_.
        if (n > end_ - pos_) return false;
        pos_ += n;
        return true;
    }
    const std::uint8_t* Here() const { return p_ + pos_; }

private:
    const std::uint8_t* p_;
    std::size_t end_;
    std::size_t pos_ = 0;
};

void PutU16(std::vector<std::uint8_t>& b, WORD v) {
    b.push_back(static_cast<std::uint8_t>(v & 0xFF));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void PutU32(std::vector<std::uint8_t>& b, DWORD v) {
    PutU16(b, static_cast<WORD>(v & 0xFFFF));
    PutU16(b, static_cast<WORD>(v >> 16));
}
void PutText(std::vector<std::uint8_t>& b, const std::string& s) {
    // A text stops at its first NUL, as the reader will see it.
    b.insert(b.end(), s.begin(), s.begin() + static_cast<std::ptrdiff_t>(strnlen(s.c_str(), s.size())));
    b.push_back(0);
}
// Mirrors Reader::NameOrId. A name that is present but empty also becomes a single NUL, so it
// reads back as absent.
void PutNameOrId(std::vector<std::uint8_t>& b, const WinDialogTemplate::NameOrId& n) {
    if (!n.present) {
        b.push_back(0);
    } else if (n.isOrdinal) {
        b.push_back(zrcfmt::kOrdinalMark);
        PutU16(b, n.ordinal);
    } else {
        PutText(b, n.name);
    }
}

}  // namespace

// `out` is assigned only after the whole template has been read, so a failure leaves it as it was.
// The items' data pointers refer into `data`, which must outlive their use. Bytes after the last
// item are ignored.
bool ParseTemplate(const void* data, std::size_t size, DialogTemplate* out) {
    if (!data || !out) return false;
    Reader r(static_cast<const std::uint8_t*>(data), size);
    DialogTemplate t;
    WORD count = 0;
    if (!r.U32(&t.style) || !r.U32(&t.exStyle) || !r.U16(&count) || !r.S16(&t.x) || !r.S16(&t.y) || !r.S16(&t.cx) ||
        !r.S16(&t.cy))
        return false;
    if (!r.NameOrId(&t.menu) || !r.NameOrId(&t.cls) || !r.Text(&t.caption)) return false;
    // The point size and face are in the bytes only when this style bit is set; reading them
    // regardless would take the first item's bytes for a font.
    if (t.style & DS_SETFONT) {
        t.hasFont = true;
        if (!r.U16(&t.points) || !r.Text(&t.face)) return false;
    }
    t.items.reserve(count);
    for (WORD i = 0; i < count; ++i) {
        ItemTemplate it;
        if (!r.U32(&it.style) || !r.U32(&it.exStyle) || !r.S16(&it.x) || !r.S16(&it.y) || !r.S16(&it.cx) ||
            !r.S16(&it.cy) || !r.U16(&it.id))
            return false;
        if (!r.NameOrId(&it.cls) || !r.NameOrId(&it.text)) return false;
        // Taken before the size word is read, so the pointer covers the size too: for four bytes
        // of data it points at 04 00 and then those four bytes.
        const std::uint8_t* extra = r.Here();
        WORD extraSize = 0;
        if (!r.U16(&extraSize) || !r.Skip(extraSize)) return false;
        it.data = extraSize ? extra : nullptr;
        t.items.push_back(std::move(it));
    }
    *out = std::move(t);
    return true;
}

// Any ordinal outside the six built-in classes gives null, which the caller has to handle.
const char* BuiltInClassName(WORD ordinal) {
    switch (ordinal) {
    case zrcfmt::kClassButton:
        return "Button";
    case zrcfmt::kClassEdit:
        return "Edit";
    case zrcfmt::kClassStatic:
        return "Static";
    case zrcfmt::kClassListBox:
        return "ListBox";
    case zrcfmt::kClassScrollBar:
        return "ScrollBar";
    case zrcfmt::kClassComboBox:
        return "ComboBox";
    default:
        return nullptr;
    }
}

}  // namespace winsys::dlg

// ---------------------------------------------------------------- WinDialogTemplate

using namespace winsys::dlg;

WinDialogTemplate::WinDialogTemplate(DWORD style, short x, short y, short cx, short cy, const char* caption,
                                     const char* font, WORD pointSize, DWORD exStyle, const NameOrId& menu,
                                     const NameOrId& windowClass)
    : menu_(menu), class_(windowClass), caption_(caption ? caption : ""), font_(font ? font : ""), points_(pointSize) {
    // The style bit is made to agree with the font name whatever the caller passed, since the bit
    // alone tells a reader whether font fields follow.
    head_.style = font_.empty() ? (style & ~DS_SETFONT) : (style | DS_SETFONT);
    head_.dwExtendedStyle = exStyle;
    head_.x = x;
    head_.y = y;
    head_.cx = cx;
    head_.cy = cy;
}

WinDialogTemplate& WinDialogTemplate::Item(const NameOrId& windowClass, const NameOrId& text, WORD id, DWORD style,
                                           short x, short y, short cx, short cy, DWORD exStyle,
                                           const std::vector<std::uint8_t>& creationData) {
    ItemRec rec;
    rec.head.style = style;
    rec.head.dwExtendedStyle = exStyle;
    rec.head.x = x;
    rec.head.y = y;
    rec.head.cx = cx;
    rec.head.cy = cy;
    rec.head.id = id;
    rec.cls = windowClass;
    rec.text = text;
    rec.data = creationData;
    // The size is written as 16 bits; without the cut, 65536 bytes would be announced as 0 and the
    // reader would take the data for the next item.
    if (rec.data.size() > 0xFFFF) rec.data.resize(0xFFFF);
    items_.push_back(std::move(rec));
    dirty_ = true;
    return *this;
}

// Rebuilds the bytes only when something changed. The reference is to the object's own buffer, so
// a call made after another Item rewrites what an earlier caller still holds.
const std::vector<std::uint8_t>& WinDialogTemplate::Bytes() const {
    if (!dirty_) return bytes_;
    std::vector<std::uint8_t>& b = bytes_;
    b.clear();
    PutU32(b, head_.style);
    PutU32(b, head_.dwExtendedStyle);
    // The announced count stops at 65535, and the loop below stops after the same number of items,
    // so the count and the items written agree.
    PutU16(b, static_cast<WORD>(items_.size() > 0xFFFF ? 0xFFFF : items_.size()));
    for (short v : {head_.x, head_.y, head_.cx, head_.cy}) PutU16(b, static_cast<WORD>(v));
    PutNameOrId(b, menu_);
    PutNameOrId(b, class_);
    PutText(b, caption_);
    if (head_.style & DS_SETFONT) {
        PutU16(b, points_);
        PutText(b, font_);
    }
    std::size_t n = 0;
    for (const ItemRec& it : items_) {
        // n is compared before it is incremented, so the break comes on reaching item 65536, with
        // 65535 written.
        if (n++ == 0xFFFF) break;
        PutU32(b, it.head.style);
        PutU32(b, it.head.dwExtendedStyle);
        for (short v : {it.head.x, it.head.y, it.head.cx, it.head.cy}) PutU16(b, static_cast<WORD>(v));
        PutU16(b, it.head.id);
        PutNameOrId(b, it.cls);
        PutNameOrId(b, it.text);
        PutU16(b, static_cast<WORD>(it.data.size()));
        b.insert(b.end(), it.data.begin(), it.data.end());
    }
    dirty_ = false;
    return bytes_;
}
