/*
 * Holds what schematic elements have in common: flags, colours, a rectangle, and an engine object
 * known by its id. Highlight and selection share one pair of saved colours, so their two setters
 * have to be read together. Name, class id and object all go through GetQzObject, which asks the
 * engine anew on each call. The rest maps rectangles and points to the screen and keeps pens,
 * fonts and brushes per thread, for drawing code to select through VSelection.
 */
#include "schematic/model/VObject.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <unordered_map>

#include "Qz2/QzObject.h"
#include "schematic/model/VSettings.h"
#include "sys/debugout.h"
#include "uikit/UIKApp.h"

std::uint64_t theLocalIdChanges = 0;
// Raised by VNode::SetObject when a node gives up an element it held; filling an empty node does
// not count.
std::uint64_t theElementLosses = 0;

VObject::VObject() : VObject(0) { type_ = VT_OBJECT; }

VObject::VObject(int localId)
    : localId_(localId), penColor_(GetUIColor(7)), backColor_(GetUIColor(2)), savedPenColor_(GetUIColor(7)) {}

VObject::~VObject() = default;

// The object is looked up before the id is cleared, since the id is the only way to it. The id
// ends at zero even if the engine no longer knows the object.
void VObject::DestroyQzObject() {
    if (QzObject* o = GetQzObject()) DeleteEngineObjectByID(o->GetID(), nullptr, 0, 1);
    SetQzObject(nullptr);
    qzId_ = 0;
}

int VObject::Erase(CDC* dc, const VPointF& origin, const VPointF& position, float zoom) {
    if (!dc) return 0;
    RECT r = VMapRect(rect_, origin, position, zoom);
    dc->FillSolidRect(&r, SchematicBackgroundColor());
    return 0;
}

// Whichever of highlight and selection comes on first saves the colours; the second must not, or
// it would save a pen already changed. Highlight a plain element, then select it: both colours are
// saved once. Dropping the highlight then gives the selection pen and the saved back colour, and
// dropping the selection restores both.
int VObject::SetHighlight(bool on) {
    int was = flags_ & VOF_HIGHLIGHTED ? 1 : 0;
    if (on == (was != 0)) return was;
    if (on) {
        flags_ |= VOF_HIGHLIGHTED;
        if (flags_ & VOF_SELECTED) {
            penColor_ = GetUIColor(0);
        } else {
            savedPenColor_ = penColor_;
            savedBackColor_ = backColor_;
            penColor_ = GetUIColor(0);
            backColor_ = GetUIColor(3);
        }
    } else {
        flags_ &= ~VOF_HIGHLIGHTED;
        if (flags_ & VOF_SELECTED) {
            penColor_ = kSchematicSelectionColor;
            backColor_ = savedBackColor_;
        } else {
            penColor_ = savedPenColor_;
            backColor_ = savedBackColor_;
        }
    }
    return was;
}

int VObject::SetSelected(bool on) {
    // The raw flag bit is returned, not 1 or 0 as in SetHighlight, so callers should test it
    // against zero.
    int was = static_cast<int>(flags_ & VOF_SELECTED);
    if (on == (was != 0)) return was;
    if (on) {
        flags_ |= VOF_SELECTED;
        if (flags_ & VOF_HIGHLIGHTED) {
            penColor_ = GetUIColor(0);
            backColor_ = GetUIColor(3);
        } else {
            savedPenColor_ = penColor_;
            savedBackColor_ = backColor_;
            penColor_ = kSchematicSelectionColor;
        }
    } else {
        flags_ &= ~VOF_SELECTED;
        if (flags_ & VOF_HIGHLIGHTED) {
            penColor_ = GetUIColor(0);
            backColor_ = GetUIColor(3);
        } else {
            penColor_ = savedPenColor_;
            backColor_ = savedBackColor_;
        }
    }
    return was;
}

int VObject::IsHighlighted() { return flags_ & VOF_HIGHLIGHTED ? 1 : 0; }
int VObject::IsSelected() { return flags_ & VOF_SELECTED ? 1 : 0; }
void VObject::SetRect(float left, float top, float right, float bottom) {
    rect_ = VRectF(left, top, right, bottom);
    ++theGeometryChanges;
}
void VObject::SetRect(const VRectF& rect) {
    rect_ = rect;
    ++theGeometryChanges;
}
VRectF VObject::GetRect() { return rect_; }

int VObject::SetMark(bool on) {
    int was = IsMarked();
    if (on)
        flags_ |= VOF_MARK;
    else
        flags_ &= ~VOF_MARK;
    return was;
}

int VObject::IsMarked() { return flags_ & VOF_MARK ? 1 : 0; }
bool VObject::HasLocalId() { return localId_ > 0; }

bool VObject::IsPin() const { return IsVObjectKindOf(this, VT_PARAMPIN) || IsVObjectKindOf(this, VT_BEHAVIORIO); }
bool VObject::IsPinOrLocal() const { return IsPin() || IsVObjectKindOf(this, VT_PARAMLOCAL); }
bool VObject::CanTakeLink() const { return IsVObjectKindOf(this, VT_BEHAVIOR) || IsVObjectKindOf(this, VT_SCRIPT); }
bool VObject::IsParameterSource() const {
    return IsVObjectKindOf(this, VT_PARAMOUT) || IsVObjectKindOf(this, VT_PARAMLOCAL);
}
void VObject::SetGraph(int graph) { graph_ = graph; }
int VObject::GetGraph() { return graph_; }
void VObject::SetParent(VObject* parent) { parent_ = parent; }
VObject* VObject::GetParent() { return parent_; }

CString VObject::GetNameString() {
    QzObject* o = GetQzObject();
    const char* name = o ? o->GetName() : nullptr;
    return CString(name ? name : "");
}

QZ_CLASSID VObject::GetQzClassID() {
    QzObject* o = GetQzObject();
    return o ? o->GetClassID() : 0;
}

// Only the id is stored, so an object deleted elsewhere leaves no dangling pointer here; callers
// must be ready for null.
QzObject* VObject::GetQzObject() { return qzId_ ? QzGetObject(qzId_) : nullptr; }
QZ_ID VObject::GetQzID() { return qzId_; }
void VObject::SetQzObject(QzObject* object) { qzId_ = object ? object->GetID() : 0; }
void VObject::SetQzID(QZ_ID id) { qzId_ = id; }

void VObject::SetColor(COLORREF color) {
    // A highlighted element goes on showing its highlight pen. The new colour waits in the saved
    // pen, which returns once neither highlight nor selection is left.
    if (flags_ & VOF_HIGHLIGHTED)
        savedPenColor_ = color;
    else
        penColor_ = color;
}

COLORREF VObject::GetColor() { return penColor_; }
void VObject::SetBackColor(COLORREF color) { backColor_ = color; }
COLORREF VObject::GetBackColor() { return backColor_; }

void VObject::SetName(const char* text) {
    QzObject* o = GetQzObject();
    if (!o) return;
    // Addresses are compared, not letters: an object given its own name buffer is left alone,
    // while an equal text stored elsewhere is still set.
    if (text == o->GetName()) return;
    o->SetName(text);
}

const char* VObject::GetName() {
    QzObject* o = GetQzObject();
    return o ? o->GetName() : nullptr;
}

RECT VMapRect(const VRectF& rect, const VPointF& origin, const VPointF& position, float zoom) {
    VRectF r = rect;
    r.Offset(position - origin);
    r *= zoom;
    return r.ToRect();
}

POINT VMapPoint(const VPointF& p, const VPointF& origin, const VPointF& position, float zoom) {
    // Scrolling is taken off before the zoom. Point (5,5) in an element at (30,20), with origin
    // (10,0) and zoom 2, gives (25,25) and then (50,50).
    return ((p + position - origin) * zoom).ToPoint();
}

void VReportSelectFailure(const char* where) {
    std::string text = std::string("SelectObject, ") + where;
    OutputDebugStringA(text.c_str());
}

// A null object counts as a failure and is reported too. The destructor then has nothing to put
// back, so the selection must end before its device context or its object goes.
VSelection::VSelection(CDC* dc, CGdiObject* object, const char* where) : dc_(dc->GetSafeHdc()) {
    if (object) replaced_ = ::SelectObject(dc_, object->GetSafeHandle());
    if (!replaced_) VReportSelectFailure(where);
}

VSelection::~VSelection() {
    if (replaced_) ::SelectObject(dc_, replaced_);
}

namespace {

constexpr std::size_t kKeptGdiObjects = 256;  // per kind and thread: the schematic's colours are few

// Kept objects live until the process ends (never deleted, so that none
// goes while a DC of a late window still holds it).
template <class Key, class T, class Make>
T* Kept(std::unordered_map<Key, T*>& kept, const Key& key, T& spare, Make make) {
    auto it = kept.find(key);
    if (it != kept.end()) return it->second;
    // At the limit, or when making a kept object fails, the caller's spare is filled instead. It
    // lives only as long as the caller keeps it, and whether it was made shows in its handle.
    if (kept.size() < kKeptGdiObjects) {
        auto* made = new T;
        if (make(*made)) return kept[key] = made;
        delete made;
    }
    make(spare);
    return &spare;
}

}  // namespace

CPen* VSchematicPen(int style, int width, COLORREF color, CPen& spare) {
    thread_local auto* pens = new std::unordered_map<std::uint64_t, CPen*>;
    constexpr int kColorBits = 32, kWidthBits = 16;
    // Style, width and colour get bit ranges of their own: style 1, width 2 and colour 0xFF give
    // 0x00010002000000FF. The 16-bit casts keep a negative style or width from spreading into the
    // other fields.
    std::uint64_t key = (static_cast<std::uint64_t>(static_cast<std::uint16_t>(style)) << (kColorBits + kWidthBits)) |
                        (static_cast<std::uint64_t>(static_cast<std::uint16_t>(width)) << kColorBits) | color;
    return Kept(*pens, key, spare, [&](CPen& pen) { return pen.CreatePen(style, width, color) != FALSE; });
}

namespace {

// The font asked for last, which the labels of one paint mostly share: it is
// answered without the key text being made again.
struct LastFont {
    int height = 0, weight = 0;
    BYTE italic = 0, underline = 0;
    std::string face;
    CFont* font = nullptr;
    bool Is(int h, int w, BYTE i, BYTE u, const char* f) const {
        return font && height == h && weight == w && italic == i && underline == u && face == (f ? f : "");
    }
};

}  // namespace

CFont* VSchematicFont(int height, int weight, BYTE italic, BYTE underline, const char* face, CFont& spare) {
    thread_local LastFont last;
    if (last.Is(height, weight, italic, underline, face)) return last.font;
    thread_local auto* fonts = new std::unordered_map<std::string, CFont*>;
    // The slashes keep neighbouring numbers apart, and the face comes last because it is free
    // text. Height 12, weight 400, plain Arial gives "12/400/0/0/Arial"; a null face and an empty
    // one share a key.
    std::string key = std::to_string(height) + '/' + std::to_string(weight) + '/' + std::to_string(italic) + '/' +
                      std::to_string(underline) + '/' + (face ? face : "");
    auto make = [&](CFont& font) {
        return font.CreateFont(height, 0, 0, 0, weight, italic, underline, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                               CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, face) != FALSE;
    };
    CFont* font = Kept(*fonts, key, spare, make);
    // Kept may return a spare whose creation failed; null tells the caller that there is no font
    // to select.
    if (!font->GetSafeHandle()) return nullptr;
    // A kept font lives until the process ends; the spare goes with the caller.
    if (font != &spare) last = LastFont{height, weight, italic, underline, face ? face : "", font};
    return font;
}

CBrush* VSchematicBrush(COLORREF color, CBrush& spare) {
    thread_local auto* brushes = new std::unordered_map<std::uint64_t, CBrush*>;
    return Kept(*brushes, static_cast<std::uint64_t>(color), spare,
                [&](CBrush& brush) { return brush.CreateSolidBrush(color) != FALSE; });
}

// A null element is of no kind, so callers may test and guard with this one call.
bool IsVObjectKindOf(const VObject* element, int code) {
    return element && IsVTypeDerivedFrom(element->GetType(), code);
}
