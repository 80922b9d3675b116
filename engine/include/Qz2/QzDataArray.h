// The data array: a table object of a composition with named, typed
// columns and lines of cells. Behaviors use it as a small database (find the
// line whose column holds a value, take the highest score, fill a group with
// the objects of the matching lines); it reads and writes tab-separated text
// files and saves itself inside compositions.
//
// Cells are one machine word wide: int, float and object cells use the low
// 32 bits (the raw bits of a signed integer, of a float, or an object id);
// string cells hold a native pointer to an owned text and parameter cells a
// native `QzParameterOut*`, 64 bits wide where the original cells held 32.
// Files and chunks carry only the 32-bit values, texts and ids, never a
// pointer.
//
// Finding, testing, counting, sorting, Unique, GetHighest, GetLowest and
// CreateGroup share one engine-wide comparison state: they belong to one
// thread at a time.
#pragma once

#include <cstdint>
#include <vector>

#include "Qz2/QzBeObject.h"

class QzGroup;
class QzParameterOut;

// One cell of a line (see above).
using QzArrayCell = std::uintptr_t;

enum QZ_ARRAYTYPE : std::int32_t {
    QZ_ARRAY_INT = 1,
    QZ_ARRAY_FLOAT = 2,
    QZ_ARRAY_STRING = 3,
    QZ_ARRAY_OBJECT = 4,
    QZ_ARRAY_PARAMETER = 5,
};

// Any other value makes every test and comparison false.
enum QZ_COMPOPERATOR : std::int32_t {
    QZ_COMPARE_EQUAL = 1,
    QZ_COMPARE_NOTEQUAL = 2,
    QZ_COMPARE_LESS = 3,
    QZ_COMPARE_LESSOREQUAL = 4,
    QZ_COMPARE_GREATER = 5,
    QZ_COMPARE_GREATEROREQUAL = 6,
};

// Any other value does nothing.
enum QZ_BINARYOPERATOR : std::int32_t {
    QZ_BINARY_ADD = 1,
    QZ_BINARY_SUBTRACT = 2,
    QZ_BINARY_MULTIPLY = 3,
    QZ_BINARY_DIVIDE = 4,
};

// Cell values of the 32-bit kinds.
inline QzArrayCell QzIntCell(std::int32_t value) { return static_cast<std::uint32_t>(value); }
QzArrayCell QzFloatCell(float value);
inline std::int32_t QzCellInt(QzArrayCell cell) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(cell)); }
float QzCellFloat(QzArrayCell cell);
inline QzArrayCell QzTextCell(const char* text) { return reinterpret_cast<QzArrayCell>(text); }

class QzDataArray : public QzBeObject {
public:
    // Line comparison: the cells of two lines in the comparison column,
    // with the operator and direction of the current comparison.
    using LineCompare = bool (*)(const QzArrayCell* a, const QzArrayCell* b);
    // Cell test: one line's cell against the value of the current comparison.
    using CellTest = bool (*)(const QzArrayCell* line);

    struct Column {
        char* name = nullptr;  // owned (new[])
        QZ_ARRAYTYPE type = QZ_ARRAY_INT;
        QzGUID parameterType;  // parameter columns only, else {0, 0}
        LineCompare compare = nullptr;
        CellTest test = nullptr;
    };

    explicit QzDataArray(const char* name = nullptr);
    ~QzDataArray() override;

    QZ_CLASSID GetClassID() override { return QZCID_DATAARRAY; }
    int Notify(int kind, QZ_ID id, int arg) override;
    QZERROR Copy(QzCopyContext* context) override;
    QZERROR CreateCopy(char* name, QzObject** target) override;
    QzStateChunk* SaveState(std::uint32_t flags) override;
    QZERROR ReadState(QzStateChunk* chunk) override;
    QzStateChunk* Save(QzFile* file, std::uint32_t flags) override;
    QZERROR Load(QzStateChunk* chunk) override;
    void PreSave(QzFile* file, std::uint32_t flags) override;

    // Columns.
    void AddColumn(QZ_ARRAYTYPE type, const char* name, QzGUID parameterType = QzGUID());
    void RemoveColumn(int column);
    void RenameColumn(int column, const char* name);
    char* GetColumnName(int column);
    QZ_ARRAYTYPE GetColumnType(int column);
    QzGUID GetColumnParameterGuid(int column);
    int GetColumnCount() const { return static_cast<int>(columns_.size()); }
    int GetKeyColumn() const { return keyColumn_; }
    void SetKeyColumn(int column);
    // The order note: 0 none, > 0 ascending, < 0 descending on its column.
    int GetOrderDirection() const { return orderDirection_; }
    int GetOrderColumn() const { return orderColumn_; }

    // Cells. The data form reads the value stored at `data`: 32 bits for
    // int, float and object columns, a pointer for string and parameter
    // columns; GetElement writes the same widths.
    int SetElement(int line, int column, QzArrayCell value, int size = 0);
    int SetElement(int line, int column, void* data, int size = 0);
    int GetElement(int line, int column, void* out);
    int GetElement(int line, int column, QzArrayCell& out);
    int PasteShortcut(int line, int column, QzParameterOut* parameter);
    int GetElementStringValue(int line, int column, char* buffer);
    int GetStringValue(QzArrayCell cell, int column, char* buffer);
    int SetElementStringValue(int line, int column, const char* text);

    // Text files (tab-separated, CR LF line ends when written).
    int LoadElements(const char* file, int append, int firstColumn);
    int WriteElements(const char* file, int firstColumn, int count);

    // Lines.
    QzArrayCell* AddLine();
    QzArrayCell* InsertLine(int index);
    const QzArrayCell* GetLine(int index) const;
    QzArrayCell* EditLine(int index);
    void RemoveLine(int index);
    int GetLineCount() const { return static_cast<int>(lines_.size()); }
    void Clear();
    void SwapLines(int a, int b);

    // Searching and counting.
    int FindLineIndex(int column, QZ_COMPOPERATOR op, QzArrayCell value, int size, int start);
    const QzArrayCell* FindLine(int column, QZ_COMPOPERATOR op, QzArrayCell value, int size, int start);
    int TestRow(int line, int column, QZ_COMPOPERATOR op, QzArrayCell value, int size);
    int GetCount(int column, QZ_COMPOPERATOR op, QzArrayCell value, int size);
    const QzArrayCell* GetHighest(int column, int& index);
    const QzArrayCell* GetLowest(int column, int& index);
    const QzArrayCell* GetNearest(int column, QzArrayCell value, int& index);
    const QzArrayCell* GetNth(int column, int n);

    // Arithmetic. Sum and Product answer the 32 bits of an int or a float.
    void ColumnTransform(int column, QZ_BINARYOPERATOR op, QzArrayCell value);
    void ColumnsOperate(int column1, QZ_BINARYOPERATOR op, int column2, int result);
    std::uint32_t Sum(int column);
    std::uint32_t Product(int column);

    // Ordering.
    void Sort(int column, int ascending);
    void Unique(int column);
    void RandomShuffle();
    void Reverse();

    void CreateGroup(int column, QZ_COMPOPERATOR op, QzArrayCell value, int size, QzGroup* group, int groupColumn);

    // Empties the array: every line and every column record.
    void DestroyAll();

private:
    bool ValidColumn(int column) const { return column >= 0 && column < GetColumnCount(); }
    bool ValidLine(int line) const { return line >= 0 && line < GetLineCount(); }
    QzArrayCell* NewLine();
    void ReleaseCell(QzArrayCell& cell, const Column& column);
    void ReleaseLine(QzArrayCell* line);
    void EndOrderNoteOn(int column);
    void Comparing(int column, QZ_COMPOPERATOR op, QzArrayCell value, int size, int direction);
    void WriteBody(QzStateChunk* chunk, bool file);
    void ReadBody(QzStateChunk* chunk, bool file);
    // The parameters the array made or took over, by id: the engine clears
    // a parameter's owner when its owner is deleted, so the array keeps its
    // own record of what it must destroy.
    struct OwnedParameters;
    bool Owns(QzParameterOut* parameter) const;
    void ResolveLoadedParameters() const;
    void Own(QzParameterOut* parameter);
    void DestroyOwnedParameters();

    std::vector<Column> columns_;
    std::vector<QzArrayCell*> lines_;
    std::int32_t keyColumn_ = 0;
    std::int32_t orderDirection_ = 0;
    std::int32_t orderColumn_ = 0;
    OwnedParameters* owned_ = nullptr;
};

QzDataArray* CreateQzDataArray(const char* name);
