// A layer of a grid: one 32-bit value per cell of its grid, of one layer
// type of the grid manager. Layers are created only by their grid.
//
// In-memory records here hold native pointers (64 bits wide where the
// original records held 32-bit pointers); none of them is saved as is.
#pragma once

#include <cstdint>

#include "Qz2/QzObject.h"

class QzGrid;

// One cell value of a layer.
using QzSquare = std::int32_t;

// Layer flags.
enum : std::uint32_t { QZLAYER_VISIBLE = 0x1 };
// State chunk identifier (and SaveState flag) of the layer's own data.
enum : std::uint32_t { QZLAYER_CHUNK_ID = 16 };

class QzLayer : public QzObject {
public:
    explicit QzLayer(const char* name = nullptr, QZ_ID owner = 0);
    ~QzLayer() override;

    QZ_CLASSID GetClassID() override { return QZCID_LAYER; }
    int Notify(int kind, QZ_ID id, int arg) override;
    QZERROR Copy(QzCopyContext* context) override;
    QZERROR CreateCopy(char* name, QzObject** target) override;
    QzStateChunk* SaveState(std::uint32_t flags) override;
    QZERROR ReadState(QzStateChunk* chunk) override;
    QzStateChunk* Save(QzFile* file, std::uint32_t flags) override;
    QZERROR Load(QzStateChunk* chunk) override;
    void PreSave(QzFile*, std::uint32_t) override {}

    int GetType() const { return type_; }
    void SetType(int type) { type_ = type; }
    int GetFormat() const { return format_; }
    void SetFormat(int format) { format_ = format; }
    QZ_ID GetOwner() const { return owner_; }
    void SetOwner(QZ_ID owner) { owner_ = owner; }
    void SetVisible(int visible);
    int IsVisible() const { return (flags_ & QZLAYER_VISIBLE) ? 1 : 0; }

    // The cell values, row after row: cell (x, z) at x + z * width. An array
    // given to SetSquareArray must come from new QzSquare[width * length] of
    // the owner's current size; the layer owns and frees it from then on
    // (the array it replaces stays the caller's).
    QzSquare* GetSquareArray() const { return values_; }
    void SetSquareArray(QzSquare* values);
    // Number of cells the value array holds.
    int GetSquareCount() const { return valueCount_; }

    // Cell access. Both forms check the cell against the owner's current
    // width and length and against the array: SetValue then ignores the
    // write and GetValue answers 0; SetValue2/GetValue2 also say so (0).
    void SetValue(int x, int z, void* value);
    void GetValue(int x, int z, void* value);
    int SetValue2(int x, int z, void* value);
    int GetValue2(int x, int z, void* value);

    // Replaces the values with a cleared array of `count` cells (none for
    // a count of 0 or less, or a format other than 0).
    void ResetValues(int count);

private:
    QzSquare* Cell(int x, int z);

    QZ_ID owner_ = 0;
    std::int32_t type_ = 1;
    std::int32_t format_ = 0;
    std::uint32_t flags_ = QZLAYER_VISIBLE;
    QzSquare* values_ = nullptr;
    std::int32_t valueCount_ = 0;
};
