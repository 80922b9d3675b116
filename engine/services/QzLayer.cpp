// Grid layers: one 32-bit value per cell of the owning grid, of one layer
// type of the grid manager (a layer's type is carried by its name in files).
#include "Qz2/QzLayer.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "Qz2/QzClassTable.h"
#include "Qz2/QzDeleteReactions.h"
#include "Qz2/QzFile.h"
#include "Qz2/QzGrid.h"
#include "Qz2/QzGridManager.h"
#include "Qz2/QzStateChunk.h"

namespace {

// The nearest float to 1/255, which the colour scalings use.
constexpr float kLayerByteScale = 0.003921569f;
// Version word of the layer's file chunk.
constexpr std::uint32_t kFileVersion = 2;

// The layer keeps its grid's id and looks it up at each use, so a deleted grid gives null here
// instead of a stale pointer. An object of another class gives null too.
QzGrid* GridOf(QZ_ID owner) {
    QzObject* o = QzGetObject(owner);
    return (o && QzIsChildClassOf(o, QZCID_GRID)) ? static_cast<QzGrid*>(o) : nullptr;
}

// Cells of the owner's current size; 0 without an owner.
int OwnerCells(QZ_ID owner) {
    QzGrid* grid = GridOf(owner);
    if (!grid || grid->GetWidth() <= 0 || grid->GetLength() <= 0) return 0;
    long long cells = static_cast<long long>(grid->GetWidth()) * grid->GetLength();
    // The product is formed in 64 bits and then limited, so that the size in bytes at 4 per cell
    // still fits the 32-bit length WriteValues passes on.
    return cells > 0x0FFFFFFF ? 0 : static_cast<int>(cells);
}

// Channels are expected in 0..1 and are truncated: 0.5 gives 127. The mask keeps a channel outside
// that range from spilling into its neighbour's byte.
std::uint32_t PackColour(const WyColor& c) {
    auto byte = [](float f) { return static_cast<std::uint32_t>(static_cast<int>(f * 255.0f)) & 0xFFu; };
    return (byte(c.a) << 24) | (byte(c.r) << 16) | (byte(c.g) << 8) | byte(c.b);
}

WyColor UnpackColour(std::uint32_t argb) {
    WyColor c;
    c.r = static_cast<float>((argb >> 16) & 0xFF) * kLayerByteScale;
    c.g = static_cast<float>((argb >> 8) & 0xFF) * kLayerByteScale;
    c.b = static_cast<float>(argb & 0xFF) * kLayerByteScale;
    c.a = static_cast<float>((argb >> 24) & 0xFF) * kLayerByteScale;
    return c;
}

QzObject* NewLayer() { return new (std::nothrow) QzLayer(nullptr, 0); }
// The constructor of the global below registers the factory during static initialisation. Layers
// made this way have no owner and no values until Load or ReadState fills them.
struct LayerFactory {
    LayerFactory() { QzRegisterObjectFactory(QZCID_LAYER, &NewLayer); }
} gLayerFactory;

}  // namespace

QzLayer::QzLayer(const char* name, QZ_ID owner) : QzObject(name), owner_(owner) {
    if (GridOf(owner)) ResetValues(OwnerCells(owner));
}

QzLayer::~QzLayer() { delete[] values_; }

// Replaces the values with count zeroed cells; a count of 0 just frees them. values_ and
// valueCount_ change together, so a failed allocation leaves null and 0. A format other than 0 has
// no value array.
void QzLayer::ResetValues(int count) {
    delete[] values_;
    values_ = nullptr;
    valueCount_ = 0;
    if (count <= 0 || format_ != 0) return;
    values_ = new (std::nothrow) QzSquare[static_cast<std::size_t>(count)]();
    if (values_) valueCount_ = count;
}

void QzLayer::SetVisible(int visible) {
    if (visible)
        flags_ |= QZLAYER_VISIBLE;
    else
        flags_ &= ~QZLAYER_VISIBLE;
}

// The layer takes over the array and frees it later with delete[], so it must come from new[] and
// hold at least the owner's current number of cells.
void QzLayer::SetSquareArray(QzSquare* values) {
    values_ = values;
    valueCount_ = values ? OwnerCells(owner_) : 0;
}

// Rows follow one another along z: with a width of 10, cell (3, 2) is index 3 + 2 * 10 = 23.
QzSquare* QzLayer::Cell(int x, int z) {
    QzGrid* grid = GridOf(owner_);
    if (!grid || !values_ || x < 0 || z < 0 || x >= grid->GetWidth() || z >= grid->GetLength()) return nullptr;
    long long index = static_cast<long long>(x) + static_cast<long long>(z) * grid->GetWidth();
    // The grid may have grown since the values were allocated, so being inside the grid is not
    // enough.
    return index < valueCount_ ? values_ + index : nullptr;
}

void QzLayer::SetValue(int x, int z, void* value) { SetValue2(x, z, value); }

void QzLayer::GetValue(int x, int z, void* value) { GetValue2(x, z, value); }

int QzLayer::SetValue2(int x, int z, void* value) {
    QzSquare* cell = Cell(x, z);
    if (!cell || !value) return 0;
    std::memcpy(cell, value, sizeof(QzSquare));
    return 1;
}

int QzLayer::GetValue2(int x, int z, void* value) {
    if (!value) return 0;
    QzSquare* cell = Cell(x, z);
    // A position without a cell still writes 0 to the caller, and the result 0 tells it apart from
    // a stored 0.
    QzSquare v = cell ? *cell : 0;
    std::memcpy(value, &v, sizeof v);
    return cell ? 1 : 0;
}

// The owner is looked for at each check, never on its deletion.
static const bool kLayerDeleteReactions = QzDeclareDeleteReactions(typeid(QzLayer), {});

int QzLayer::Notify(int kind, QZ_ID id, int arg) {
    if (kind == QZNOTIFY_GETSIZE) return QzObject::Notify(kind, id, arg) + 20;
    // Clears the id once the grid is gone, before the base class handles the check.
    if (kind == QZNOTIFY_CHECK && !QzGetObject(owner_)) owner_ = 0;
    return QzObject::Notify(kind, id, arg);
}

QZERROR QzLayer::Copy(QzCopyContext*) { return QZ_OK; }

QZERROR QzLayer::CreateCopy(char* name, QzObject** target) {
    if (QZERROR r = PrepareCopyTarget(target, QZCID_LAYER, [&] { return new (std::nothrow) QzLayer(name, 0); });
        r != QZ_OK)
        return r;
    QZERROR r = QzObject::CreateCopy(name, target);
    if (r != QZ_OK) return r;
    auto* copy = static_cast<QzLayer*>(*target);
    // The copy takes this layer's name in place of the one passed in, since Load finds the layer
    // type by name.
    copy->SetName(GetName());
    copy->type_ = type_;
    copy->format_ = format_;
    copy->flags_ = flags_;
    // The target may be an existing layer with values of its own, which would leak if the pointer
    // were just overwritten.
    delete[] copy->values_;
    copy->values_ = nullptr;
    copy->valueCount_ = 0;
    // The copy is sized by the owner's present size, not by valueCount_. If the grid grew from 100
    // to 150 cells, 100 are copied and the other 50 stay 0.
    int cells = OwnerCells(owner_);
    if (cells > 0) {
        copy->values_ = new (std::nothrow) QzSquare[static_cast<std::size_t>(cells)]();
        if (copy->values_) {
            copy->valueCount_ = cells;
            if (values_) std::copy_n(values_, std::min(cells, valueCount_), copy->values_);
        }
    }
    return QZ_OK;
}

// ---- chunks ----

namespace {

// The values as the owner's current width x length cells (missing cells 0).
void WriteValues(QzStateChunk* chunk, const QzSquare* values, int count, int cells) {
    std::vector<QzSquare> buffer(static_cast<std::size_t>(cells), 0);
    if (values) std::copy_n(values, std::min(cells, count), buffer.data());
    chunk->WriteBuffer(static_cast<std::int32_t>(cells * sizeof(QzSquare)), buffer.data());
}

}  // namespace

// Load reads these fields in the same order: owner, format, version, colour, flags, values. A
// change here needs a new version number and a matching branch there.
QzStateChunk* QzLayer::Save(QzFile* file, std::uint32_t flags) {
    QzStateChunk* chunk = QzStartDerivedChunk(QZCID_LAYER, QzObject::Save(file, flags));
    if (!chunk) return nullptr;
    QzGridManager* manager = QzGetGridManager();
    WyColor colour{0.0f, 0.0f, 0.0f, 0.0f};
    // The colour belongs to the layer type in the grid manager. It is stored with the layer so
    // that Load can give it back to the type.
    manager->GetAssociatedColor(type_, &colour);
    chunk->WriteIdentifier(QZLAYER_CHUNK_ID);
    chunk->WriteObjectID(owner_);
    chunk->WriteDword(static_cast<std::uint32_t>(format_));
    chunk->WriteDword(kFileVersion);
    chunk->WriteDword(PackColour(colour));
    chunk->WriteDword(flags_);
    if (format_ == 0 && GridOf(owner_)) WriteValues(chunk, values_, valueCount_, OwnerCells(owner_));
    manager->NotifyLayerTypeSaved(type_);
    chunk->CloseChunk();
    return chunk;
}

namespace {

// Reads a value buffer into a new array; `count` receives its cells.
QzSquare* ReadValues(QzStateChunk* chunk, std::int32_t& count) {
    // On failure the result is null and the count 0, which keeps the pair stored by Load and
    // ReadState consistent.
    count = 0;
    void* data = nullptr;
    std::int32_t size = chunk->ReadBuffer(&data);
    auto* bytes = static_cast<std::uint8_t*>(data);
    QzSquare* values = nullptr;
    // An incomplete last cell is dropped: 10 bytes give 2 cells.
    int cells = size > 0 ? size / static_cast<int>(sizeof(QzSquare)) : 0;
    if (bytes && cells > 0) {
        values = new (std::nothrow) QzSquare[static_cast<std::size_t>(cells)];
        if (values) {
            std::memcpy(values, bytes, static_cast<std::size_t>(cells) * sizeof(QzSquare));
            count = cells;
        }
    }
    // ReadBuffer hands over its buffer, so it is freed here whether or not the values were copied.
    delete[] bytes;
    return values;
}

}  // namespace

QZERROR QzLayer::Load(QzStateChunk* chunk) {
    if (!chunk) return QZERR_INVALIDPARAMETER;
    QzObject::Load(chunk);
    // A chunk without the layer part leaves the layer's own fields as they are and still counts as
    // success.
    if (!chunk->SeekIdentifier(QZLAYER_CHUNK_ID)) return QZ_OK;
    QzGridManager* manager = QzGetGridManager();
    // The name ties the layer to its type, because type numbers are given out by the manager at
    // registration. An unknown name is registered as a new type.
    type_ = manager->GetTypeFromName(GetName());
    if (type_ == 0) type_ = manager->RegisterType(GetName());
    owner_ = chunk->ReadObjectID(QZCID_GRID);
    format_ = static_cast<std::int32_t>(chunk->ReadDword());
    std::uint32_t version = chunk->ReadDword();
    // Version 0 has neither colour nor flags, version 1 has the colour, and version 2 adds the
    // flags. Older layers are taken as visible.
    if (version > 0) {
        WyColor colour = UnpackColour(chunk->ReadDword());
        manager->SetAssociatedColor(type_, &colour);
    }
    flags_ = version >= 2 ? chunk->ReadDword() : QZLAYER_VISIBLE;
    // Frees the old array first, as the next line overwrites the pointer.
    ResetValues(0);
    if (format_ == 0) values_ = ReadValues(chunk, valueCount_);
    // A grid read before its layers drew them empty.
    if (QzGrid* grid = GridOf(owner_)) grid->RefreshMeshTexture();
    return QZ_OK;
}

// Unlike Save, this stores the type as a number and leaves out colour and version, so the state
// only fits a grid manager with the same type numbers. ReadState must read the fields in this
// order.
QzStateChunk* QzLayer::SaveState(std::uint32_t flags) {
    QzStateChunk* chunk = QzStartDerivedChunk(QZCID_LAYER, QzObject::SaveState(flags));
    if (!chunk) return nullptr;
    if (flags & QZLAYER_CHUNK_ID) {
        chunk->WriteIdentifier(QZLAYER_CHUNK_ID);
        chunk->WriteObjectID(owner_);
        chunk->WriteDword(static_cast<std::uint32_t>(type_));
        chunk->WriteDword(static_cast<std::uint32_t>(format_));
        chunk->WriteDword(flags_);
        if (format_ == 0 && GridOf(owner_)) WriteValues(chunk, values_, valueCount_, OwnerCells(owner_));
    }
    chunk->CloseChunk();
    return chunk;
}

QZERROR QzLayer::ReadState(QzStateChunk* chunk) {
    if (!chunk) return QZERR_INVALIDPARAMETER;
    QzObject::ReadState(chunk);
    if (!chunk->SeekIdentifier(QZLAYER_CHUNK_ID)) return QZ_OK;
    owner_ = chunk->ReadObjectID(QZCID_GRID);
    type_ = static_cast<std::int32_t>(chunk->ReadDword());
    format_ = static_cast<std::int32_t>(chunk->ReadDword());
    flags_ = chunk->ReadDword();
    ResetValues(0);
    if (format_ == 0) values_ = ReadValues(chunk, valueCount_);
    return QZ_OK;
}
