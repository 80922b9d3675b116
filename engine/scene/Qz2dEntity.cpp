// The 2D entity's coordinates, flags, screen mapping, copies and chunks.
#include "Qz2/Qz2dEntity.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <new>

#include "Qz2/QzClassTable.h"
#include "Qz2/QzFile.h"
#include "Qz2/QzSprite.h"
#include "Qz2/QzStateChunk.h"
#include "Wy3D/Wy3DRecords.h"
#include "scene/QzCopySupport.h"
#include "win/windef.h"

namespace {

// Adapter with the signature the factory table takes. It creates an unnamed entity and gives null
// when the allocation fails.
QzObject* New2dEntity() { return CreateQz2dEntity(nullptr); }
// The global instance declared with this struct runs the constructor during static initialisation,
// so the class ID is registered without an explicit setup call.
struct Entity2dFactory {
    Entity2dFactory() { QzRegisterObjectFactory(QZCID_2DENTITY, &New2dEntity); }
} g2dEntityFactory;

// x_, y_, width_ and height_ are raw 32-bit words that hold either integers or float bits,
// depending on IsHomogenousCoordinates(). These four helpers are the conversions; FromFloat keeps
// the bit pattern, so 1.0f is stored as 0x3F800000, not as 1.
std::uint32_t FromInt(int v) { return static_cast<std::uint32_t>(v); }
int AsInt(std::uint32_t w) { return static_cast<int>(w); }
std::uint32_t FromFloat(float v) { return std::bit_cast<std::uint32_t>(v); }
float AsFloat(std::uint32_t w) { return std::bit_cast<float>(w); }

// Truncation toward zero that stays defined for values outside the
// integer range (and NaN), which arbitrary fractions can produce.
std::int32_t Trunc(float v) {
    // NaN compares false with everything, so it would slip past both range checks below and reach
    // the undefined cast.
    if (std::isnan(v)) return 0;
    // As a float this constant is 2147483648, one above INT32_MAX, so >= is needed to stop that
    // value. The next float below it is 2147483520, which fits.
    if (v >= 2147483647.0f) return INT32_MAX;
    if (v <= -2147483648.0f) return INT32_MIN;
    return static_cast<std::int32_t>(v);
}

// Signed 32-bit sums wrap as the machine does instead of being undefined.
std::int32_t Add(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}
// Wraps like Add: INT32_MIN minus 1 gives INT32_MAX.
std::int32_t Sub(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}
// d * s / q, the product widened so it cannot overflow; q is never 0.
std::int32_t Scale(std::int32_t d, std::int32_t s, std::int32_t q) {
    // The cast applies to d before the multiplication, which makes the product 64-bit. With d =
    // 50, s = 200 and q = 100 the result is 100; fractions are cut toward zero.
    return static_cast<std::int32_t>(static_cast<std::int64_t>(d) * s / q);
}

}  // namespace

Qz2dEntity::Qz2dEntity(const char* name) : QzBeObject(name) {}

Qz2dEntity::~Qz2dEntity() = default;

// The nothrow form returns null when memory runs out, so callers have to test the result.
Qz2dEntity* CreateQz2dEntity(const char* name) { return new (std::nothrow) Qz2dEntity(name); }

// ---- coordinates ----

QZERROR Qz2dEntity::SetPosition(POINT* position) {
    if (IsHomogenousCoordinates() || !position) return QZERR_INVALIDPARAMETER;
    // The casts pick the int overload; a long argument would be ambiguous between the int and
    // float versions.
    return SetPosition(static_cast<int>(position->x), static_cast<int>(position->y));
}

QZERROR Qz2dEntity::SetPosition(int x, int y) {
    // Integer setters work only in pixel mode and float setters only in homogeneous mode. A call
    // in the wrong mode leaves the stored words as they were, so they always match the mode they
    // were set in.
    if (IsHomogenousCoordinates()) return QZERR_INVALIDPARAMETER;
    x_ = FromInt(x);
    y_ = FromInt(y);
    return QZ_OK;
}

QZERROR Qz2dEntity::SetPosition(float x, float y) {
    if (!IsHomogenousCoordinates()) return QZERR_INVALIDPARAMETER;
    x_ = FromFloat(x);
    y_ = FromFloat(y);
    return QZ_OK;
}

QZERROR Qz2dEntity::GetPosition(POINT* position) {
    if (!position) return QZERR_INVALIDPARAMETER;
    int x = 0, y = 0;
    // In homogeneous mode the int overload yields zeros, so the caller's point is still written,
    // as 0,0, along with the error.
    QZERROR r = GetPosition(&x, &y);
    position->x = x;
    position->y = y;
    return r;
}

QZERROR Qz2dEntity::GetPosition(int* x, int* y) {
    const bool ok = !IsHomogenousCoordinates();
    // Either pointer may be null. In the wrong mode the outputs become 0 instead of float bits
    // read as an integer.
    if (x) *x = ok ? AsInt(x_) : 0;
    if (y) *y = ok ? AsInt(y_) : 0;
    return ok ? QZ_OK : QZERR_INVALIDPARAMETER;
}

QZERROR Qz2dEntity::GetPosition(float* x, float* y) {
    const bool ok = IsHomogenousCoordinates() != 0;
    if (x) *x = ok ? AsFloat(x_) : 0.0f;
    if (y) *y = ok ? AsFloat(y_) : 0.0f;
    return ok ? QZ_OK : QZERR_INVALIDPARAMETER;
}

QZERROR Qz2dEntity::SetSize(POINT* size) {
    if (IsHomogenousCoordinates() || !size) return QZERR_INVALIDPARAMETER;
    return SetSize(static_cast<int>(size->x), static_cast<int>(size->y));
}

QZERROR Qz2dEntity::SetSize(int width, int height) {
    // Sizes follow the same mode rule as positions. Negative values are stored unchanged.
    if (IsHomogenousCoordinates()) return QZERR_INVALIDPARAMETER;
    width_ = FromInt(width);
    height_ = FromInt(height);
    return QZ_OK;
}

QZERROR Qz2dEntity::SetSize(float width, float height) {
    if (!IsHomogenousCoordinates()) return QZERR_INVALIDPARAMETER;
    width_ = FromFloat(width);
    height_ = FromFloat(height);
    return QZ_OK;
}

QZERROR Qz2dEntity::GetSize(POINT* size) {
    if (!size) return QZERR_INVALIDPARAMETER;
    int w = 0, h = 0;
    QZERROR r = GetSize(&w, &h);
    size->x = w;
    size->y = h;
    return r;
}

QZERROR Qz2dEntity::GetSize(int* width, int* height) {
    const bool ok = !IsHomogenousCoordinates();
    if (width) *width = ok ? AsInt(width_) : 0;
    if (height) *height = ok ? AsInt(height_) : 0;
    return ok ? QZ_OK : QZERR_INVALIDPARAMETER;
}

QZERROR Qz2dEntity::GetSize(float* width, float* height) {
    const bool ok = IsHomogenousCoordinates() != 0;
    if (width) *width = ok ? AsFloat(width_) : 0.0f;
    if (height) *height = ok ? AsFloat(height_) : 0.0f;
    return ok ? QZ_OK : QZERR_INVALIDPARAMETER;
}

QZERROR Qz2dEntity::SetRect(RECT* rect) {
    if (IsHomogenousCoordinates()) return QZERR_INVALIDPARAMETER;
    if (rect)
        return SetRect(static_cast<int>(rect->left), static_cast<int>(rect->top), static_cast<int>(rect->right),
                       static_cast<int>(rect->bottom));
    // A null rectangle is a reset, not an error: the origin goes to 0,0 and a sprite takes back
    // its own width and height. Entities of other classes keep their size.
    x_ = y_ = 0;
    if (QzIsChildClassOf(this, QZCID_SPRITE)) {
        auto* sprite = static_cast<QzSprite*>(this);
        width_ = FromInt(sprite->GetWidth());
        height_ = FromInt(sprite->GetHeight());
    }
    return QZ_OK;
}

QZERROR Qz2dEntity::SetRect(int left, int top, int right, int bottom) {
    if (IsHomogenousCoordinates()) return QZERR_INVALIDPARAMETER;
    x_ = FromInt(left);
    y_ = FromInt(top);
    // The far edges are stored as a size, so 10,20,110,70 becomes position 10,20 and size 100,50.
    // Edges given in reverse order produce a negative size.
    width_ = FromInt(Sub(right, left));
    height_ = FromInt(Sub(bottom, top));
    return QZ_OK;
}

QZERROR Qz2dEntity::SetRect(float left, float top, float right, float bottom) {
    if (!IsHomogenousCoordinates()) return QZERR_INVALIDPARAMETER;
    x_ = FromFloat(left);
    y_ = FromFloat(top);
    // The same split for fractions: left 0.25 and right 0.75 store a width of 0.5.
    width_ = FromFloat(right - left);
    height_ = FromFloat(bottom - top);
    return QZ_OK;
}

QZERROR Qz2dEntity::GetRect(RECT* rect) {
    if (!rect) return QZERR_INVALIDPARAMETER;
    int l = 0, t = 0, r = 0, b = 0;
    QZERROR result = GetRect(&l, &t, &r, &b);
    rect->left = l;
    rect->top = t;
    rect->right = r;
    rect->bottom = b;
    return result;
}

QZERROR Qz2dEntity::GetRect(int* left, int* top, int* right, int* bottom) {
    const bool ok = !IsHomogenousCoordinates();
    if (left) *left = ok ? AsInt(x_) : 0;
    if (top) *top = ok ? AsInt(y_) : 0;
    // Add wraps the same way as Sub in SetRect, so the right and bottom edges come back exactly
    // even when the size overflowed.
    if (right) *right = ok ? Add(AsInt(x_), AsInt(width_)) : 0;
    if (bottom) *bottom = ok ? Add(AsInt(y_), AsInt(height_)) : 0;
    return ok ? QZ_OK : QZERR_INVALIDPARAMETER;
}

QZERROR Qz2dEntity::GetRect(float* left, float* top, float* right, float* bottom) {
    const bool ok = IsHomogenousCoordinates() != 0;
    if (left) *left = ok ? AsFloat(x_) : 0.0f;
    if (top) *top = ok ? AsFloat(y_) : 0.0f;
    // This sum is rounded, so an edge may differ in its last bits from the one passed to SetRect.
    if (right) *right = ok ? AsFloat(x_) + AsFloat(width_) : 0.0f;
    if (bottom) *bottom = ok ? AsFloat(y_) + AsFloat(height_) : 0.0f;
    return ok ? QZ_OK : QZERR_INVALIDPARAMETER;
}

void Qz2dEntity::SetSourceRect(RECT* rect) {
    // A null pointer keeps the old rectangle. Storing one does not switch it on: MapToScreen uses
    // it only while IsUsingSourceRect() holds.
    if (!rect) return;
    source_ = QZRECT{static_cast<std::int32_t>(rect->left), static_cast<std::int32_t>(rect->top),
                     static_cast<std::int32_t>(rect->right), static_cast<std::int32_t>(rect->bottom)};
}

void Qz2dEntity::GetSourceRect(RECT* rect) {
    if (!rect) return;
    rect->left = source_.left;
    rect->top = source_.top;
    rect->right = source_.right;
    rect->bottom = source_.bottom;
}

void Qz2dEntity::GetExtents(QZRECT* extents) {
    // Copies the stored rectangle without recomputing it, so a move or resize shows here only
    // after the next MapToScreen.
    if (extents) *extents = extents_;
}

QZERROR Qz2dEntity::Draw(QzRenderContext* context) {
    // The class test has to come before the downcast, because static_cast does not check the
    // object's real type.
    if (!QzIsChildClassOf(this, QZCID_SPRITE)) return QZERR_NOTIMPLEMENTED;
    return static_cast<QzSprite*>(this)->Draw(context);
}

// ---- screen mapping ----

int Qz2dEntity::MapToScreen(const WyDeviceDesc& device, int bitmapWidth, int bitmapHeight, QZRECT* sourceOut,
                            QZRECT* destinationOut) {
    // Done before anything else so that the early returns below do not leave the extents of an
    // earlier mapping in place.
    ClearExtents();
    const std::int32_t W = device.Width;
    const std::int32_t H = device.Height;
    QZRECT s = IsUsingSourceRect() ? source_ : QZRECT{0, 0, bitmapWidth, bitmapHeight};
    const std::int32_t sw = Sub(s.right, s.left);
    const std::int32_t sh = Sub(s.bottom, s.top);
    // The unclipped source origin is kept because clipping on the left or top changes s before the
    // right and bottom steps need it.
    const std::int32_t s0left = s.left;
    const std::int32_t s0top = s.top;

    QZRECT c{0, 0, W, H};
    if (IsClippedToCamera())
        c = QZRECT{device.ViewportX, device.ViewportY, Add(device.ViewportX, device.ViewportWidth),
                   Add(device.ViewportY, device.ViewportHeight)};

    QZRECT d{};
    std::int32_t dw = 0;
    std::int32_t dh = 0;
    if (IsHomogenousCoordinates()) {
        const float x = AsFloat(x_), y = AsFloat(y_), w = AsFloat(width_), h = AsFloat(height_);
        const float fw = static_cast<float>(W), fh = static_cast<float>(H);
        // Each edge is scaled and truncated on its own. On an 800-pixel-wide device, x = 0.25 and
        // w = 0.5 give left 200, right 600 and dw 400. Truncation can make dw differ from right
        // minus left: with width 10 and x = w = 0.25, the edges are 2 and 5 but dw is 2.
        d = QZRECT{Trunc(fw * x), Trunc(fh * y), Trunc(fw * (x + w)), Trunc(fh * (y + h))};
        dw = Trunc(fw * w);
        dh = Trunc(fh * h);
    } else {
        d = QZRECT{AsInt(x_), AsInt(y_), Add(AsInt(x_), AsInt(width_)), Add(AsInt(y_), AsInt(height_))};
        dw = AsInt(width_);
        dh = AsInt(height_);
    }
    // Shifts the destination by the viewport's origin without changing its size. This must precede
    // the clip test, which compares device coordinates.
    if (IsRatioOffset()) {
        d.left = Add(d.left, device.ViewportX);
        d.right = Add(d.right, device.ViewportX);
        d.top = Add(d.top, device.ViewportY);
        d.bottom = Add(d.bottom, device.ViewportY);
    }

    // The comparisons are strict, so a rectangle that only touches the clip edge is not rejected
    // here.
    if (d.right < c.left || d.left > c.right || d.bottom < c.top || d.top > c.bottom) return 0;

    // Clipping scales the source by the destination's size; an empty
    // destination that still needs clipping on an axis has nothing to show.
    const bool clipX = c.left > d.left || d.right > c.right;
    const bool clipY = c.top > d.top || d.bottom > c.bottom;
    // The divisions below run only on an axis that sticks out, so a zero size on an axis that fits
    // is let through.
    if ((clipX && dw == 0) || (clipY && dh == 0)) return 0;

    // The part cut from the destination is cut from the source in proportion. With the clip at 0,
    // left at -50, dw 100 and sw 200, diff is 50 and the source's left edge moves by 100.
    std::int32_t diff = Sub(c.left, d.left);
    if (diff > 0) {
        s.left = Add(s.left, Scale(diff, sw, dw));
        d.left = c.left;
    }
    diff = Sub(c.top, d.top);
    if (diff > 0) {
        s.top = Add(s.top, Scale(diff, sh, dh));
        d.top = c.top;
    }
    diff = Sub(d.right, c.right);
    if (diff > 0) {
        d.right = c.right;
        // Measured from the original left edge with the full sizes; starting from the clipped
        // s.left would count the left cut twice. With dw 100, 25 pixels over and sw 200, the
        // source ends 150 past s0left.
        s.right = Add(s0left, Scale(Sub(dw, diff), sw, dw));
    }
    diff = Sub(d.bottom, c.bottom);
    if (diff > 0) {
        d.bottom = c.bottom;
        s.bottom = Add(s0top, Scale(Sub(dh, diff), sh, dh));
    }

    // Extents are stored only for a mapping that returns 1, and they hold the clipped destination.
    // Both output pointers are optional.
    extents_ = d;
    if (sourceOut) *sourceOut = s;
    if (destinationOut) *destinationOut = d;
    return 1;
}

// ---- notifications and copies ----

static const bool k2dEntityDeleteReactions =
    QzDeclareDeleteReactions(typeid(Qz2dEntity), QzBeObject::kDeleteReactions, QzBeObject::kHeldDeletions);

int Qz2dEntity::Notify(int kind, QZ_ID id, int arg) {
    // A size query adds this class's share to the figure reported by the base class.
    if (kind == QZNOTIFY_GETSIZE) return QzBeObject::Notify(kind, id, arg) + 56;
    return QzBeObject::Notify(kind, id, arg);
}

QZERROR Qz2dEntity::CreateCopy(char* name, QzObject** target) {
    if (QZERROR r = PrepareCopyTarget(target, QZCID_2DENTITY, [&] { return CreateQz2dEntity(name); }); r != QZ_OK)
        return r;
    QZERROR r = QzBeObject::CreateCopy(name, target);
    if (r != QZ_OK) return r;
    auto* copy = static_cast<Qz2dEntity*>(*target);
    // The flags decide how the coordinate words are read, so they travel with them. The words are
    // copied raw, which suits pixels and fractions alike.
    copy->SetFlags(flags_);
    copy->x_ = x_;
    copy->y_ = y_;
    copy->width_ = width_;
    copy->height_ = height_;
    return QZ_OK;
}

QZERROR Qz2dEntity::Copy(QzCopyContext* context) {
    bool created = false;
    // The first callback creates a target of this class and the second runs the base class's copy.
    // The created flag is handed on to DropCreated when this method fails later.
    QZERROR r = qzcopy::Begin(
        context, created, [] { return CreateQz2dEntity(nullptr); },
        [this](QzCopyContext* c) { return QzBeObject::Copy(c); });
    if (r != QZ_OK) return r;
    auto dropCreated = [&]() { qzcopy::DropCreated(context, created); };
    QzObject* target = *context->target;
    qzcopy::Callback(this, context, target, QZCID_2DENTITY);
    // The target's class is tested before the downcast, and a mismatch goes through DropCreated
    // before the error is returned.
    if (!QzIsChildClassOf(target, QZCID_2DENTITY)) {
        dropCreated();
        return QZERR_INVALIDPARAMETER;
    }
    auto* copy = static_cast<Qz2dEntity*>(target);
    copy->x_ = x_;
    copy->y_ = y_;
    copy->width_ = width_;
    copy->height_ = height_;
    copy->flags_ = flags_;
    copy->source_ = source_;
    copy->zOrder_ = zOrder_;
    copy->extents_ = extents_;
    return QZ_OK;
}

// ---- chunks ----

QzStateChunk* Qz2dEntity::WriteChunk(QzStateChunk* base, std::uint32_t flags) {
    // The base class's chunk is taken in and the returned one replaces it. Each bit in flags
    // selects one section below.
    QzStateChunk* c = QzStartDerivedChunk(QZCID_2DENTITY, base);
    if (!c) return nullptr;
    if (flags & QZ2D_CHUNK_SIZE) {
        c->WriteIdentifier(QZ2D_CHUNK_SIZE);
        // Size and position go out as raw words; only the flags tell a reader whether they are
        // pixels or fractions.
        c->WriteDword(width_);
        c->WriteDword(height_);
    }
    if (flags & QZ2D_CHUNK_FLAGS) {
        c->WriteIdentifier(QZ2D_CHUNK_FLAGS);
        c->WriteDword(flags_);
    }
    if (flags & QZ2D_CHUNK_POSITION) {
        c->WriteIdentifier(QZ2D_CHUNK_POSITION);
        c->WriteDword(x_);
        c->WriteDword(y_);
    }
    if (flags & QZ2D_CHUNK_SOURCERECT) {
        // Right first: the order files have always used.
        c->WriteIdentifier(QZ2D_CHUNK_SOURCERECT);
        c->WriteInt(source_.right);
        c->WriteInt(source_.left);
        c->WriteInt(source_.top);
        c->WriteInt(source_.bottom);
    }
    if (flags & QZ2D_CHUNK_ZORDER) {
        c->WriteIdentifier(QZ2D_CHUNK_ZORDER);
        c->WriteInt(zOrder_);
    }
    // Passing GetClassID() separates a plain 2D entity from an object of a derived class.
    c->CloseIfExactClass(GetClassID());
    return c;
}

QzStateChunk* Qz2dEntity::SaveState(std::uint32_t flags) { return WriteChunk(QzBeObject::SaveState(flags), flags); }

QzStateChunk* Qz2dEntity::Save(QzFile* file, std::uint32_t flags) {
    // A file gets all five sections whatever the caller's flags are; those reach only the base
    // class here.
    return WriteChunk(QzBeObject::Save(file, flags), QZ2D_CHUNK_SIZE | QZ2D_CHUNK_FLAGS | QZ2D_CHUNK_POSITION |
                                                         QZ2D_CHUNK_SOURCERECT | QZ2D_CHUNK_ZORDER);
}

QZERROR Qz2dEntity::ReadChunk(QzStateChunk* chunk, bool file) {
    if (!chunk) return QZERR_INVALIDPARAMETER;
    if (file)
        QzBeObject::Load(chunk);
    else
        QzBeObject::ReadState(chunk);
    // Each section is looked up by its identifier, and a missing one leaves the current value
    // alone, so a partial state changes only what it contains.
    if (chunk->SeekIdentifier(QZ2D_CHUNK_POSITION)) {
        x_ = chunk->ReadDword();
        y_ = chunk->ReadDword();
    }
    if (chunk->SeekIdentifier(QZ2D_CHUNK_FLAGS)) flags_ = chunk->ReadDword();
    if (chunk->SeekIdentifier(QZ2D_CHUNK_SIZE)) {
        width_ = chunk->ReadDword();
        height_ = chunk->ReadDword();
    }
    if (chunk->SeekIdentifier(QZ2D_CHUNK_SOURCERECT)) {
        // The reads must keep the order used in WriteChunk: right, left, top, bottom.
        source_.right = chunk->ReadInt();
        source_.left = chunk->ReadInt();
        source_.top = chunk->ReadInt();
        source_.bottom = chunk->ReadInt();
    }
    if (chunk->SeekIdentifier(QZ2D_CHUNK_ZORDER)) zOrder_ = chunk->ReadInt();
    return QZ_OK;
}

QZERROR Qz2dEntity::ReadState(QzStateChunk* chunk) { return ReadChunk(chunk, false); }

QZERROR Qz2dEntity::Load(QzStateChunk* chunk) { return ReadChunk(chunk, true); }
