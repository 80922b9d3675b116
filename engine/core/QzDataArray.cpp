// The data array: columns, lines and cells, the text of cells, text files,
// notifications, copies and chunks. Searching, sorting and arithmetic are in
// QzDataArraySearch.cpp.
#include "Qz2/QzDataArray.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <unordered_set>

#include "Qz2/QzClassTable.h"
#include "Qz2/QzFile.h"
#include "Qz2/QzObjectManager.h"
#include "Qz2/QzParameter.h"
#include "Qz2/QzParameterManager.h"
#include "Qz2/QzStateChunk.h"
#include "core/QzDataArrayPrivate.h"
#include "sys/files.h"

namespace {

// These identifiers mark the three sections of the array's saved state. WriteBody writes them in
// this order and ReadBody seeks each one, so changing a value would leave that section of existing
// saves unread.
constexpr std::uint32_t kIdColumns = 4096;
constexpr std::uint32_t kIdLines = 8192;
constexpr std::uint32_t kIdOrder = 0x4000;

// The file reader reads lines into a buffer of this size.
constexpr int kLineBuffer = 512;

QzObject* NewDataArray() { return new (std::nothrow) QzDataArray(); }

// The constructor of the static g_dataArrayFactory registers the class during static
// initialisation, so nothing has to call it. It runs before ordinary engine code, and
// QzRegisterObjectFactory therefore has to work that early.
struct DataArrayFactory {
    DataArrayFactory() { QzRegisterObjectFactory(QZCID_DATAARRAY, &NewDataArray); }
} g_dataArrayFactory;

// Gives the array its own copy, made with new[], because the cells and column names that hold it
// are freed with delete[]. Null gives null, while an empty text gives a one-byte copy, so the two
// stay distinct. A failed allocation also gives null.
char* CopyCellText(const char* text) {
    if (!text) return nullptr;
    std::size_t n = std::strlen(text) + 1;
    char* copy = new (std::nothrow) char[n];
    if (copy) std::memcpy(copy, text, n);
    return copy;
}

using qzdataarray::Parameter;
using qzdataarray::Text;
// A cell is an integer wide enough for a pointer. Text and parameter cells hold an address this
// way; the other types use the low 32 bits.
QzArrayCell CellOf(const void* pointer) { return reinterpret_cast<QzArrayCell>(pointer); }

// Types whose cell is a plain 32-bit value. They can be overwritten without freeing anything,
// unlike text and parameter cells, which may own what they point to.
bool IsWordColumn(QZ_ARRAYTYPE type) {
    return type == QZ_ARRAY_INT || type == QZ_ARRAY_FLOAT || type == QZ_ARRAY_OBJECT;
}

// Words a cell of the type takes at least in a chunk.
std::uint32_t CellWords(QZ_ARRAYTYPE type) { return type >= QZ_ARRAY_INT && type <= QZ_ARRAY_PARAMETER ? 1 : 0; }

// The text of a file field converted by the runtime's rules.
enum class LineRead { None, Whole, Cut };

// Reads one line of a text file into `buffer` (kLineBuffer bytes, ended by
// a zero), without its line end. A line too long for the buffer is Cut:
// the buffer holds its beginning. Bytes are counted as read, zero bytes
// included, so that a zero byte cannot hide where a line was cut.
LineRead ReadTextLine(std::FILE* in, char* buffer) {
    std::size_t length = 0;
    int c = std::fgetc(in);
    if (c == EOF) return LineRead::None;
    LineRead read = LineRead::Whole;
    for (; c != EOF && c != '\n'; c = std::fgetc(in)) {
        // One byte is kept for the closing zero, so a line holds at most 511 characters. A line of
        // 511 followed by CR LF reaches this point with the CR in hand, finds the LF next and
        // stays Whole; a line of 512 ordinary characters is Cut.
        if (length == kLineBuffer - 1) {
            // A full buffer: the line goes on unless its end comes next.
            if (c == '\r') c = std::fgetc(in);
            if (c != '\n' && c != EOF) read = LineRead::Cut;
            break;
        }
        buffer[length++] = static_cast<char>(c);
    }
    // A last line without a line end also arrives here as Whole, and the next call then returns
    // None. A CR before the LF stays in the buffer unless the buffer was full, and LoadElements
    // strips it.
    buffer[length] = '\0';
    return read;
}

// Both conversions stop at the first character that does not fit, and text that does not start
// with a number gives 0: "12abc" becomes 12 and "abc" becomes 0. No error is reported to the
// caller.
std::int32_t TextToInt(const char* text) { return static_cast<std::int32_t>(std::strtol(text, nullptr, 10)); }
float TextToFloat(const char* text) { return static_cast<float>(std::atof(text)); }

}  // namespace

// Keeps the bit pattern instead of converting the value, so 1.0f is stored as 0x3F800000 and
// QzCellFloat gets exactly the same float back. The bits above the low 32 are zero.
QzArrayCell QzFloatCell(float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return bits;
}

float QzCellFloat(QzArrayCell cell) {
    std::uint32_t bits = static_cast<std::uint32_t>(cell);
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}

namespace qzdataarray {
// Asks the parameter for its text with no buffer, which yields the length needed. A null parameter
// or a negative answer counts as 0, so callers can use the result as a size directly.
int ParameterTextLength(QzParameterOut* parameter) {
    if (!parameter) return 0;
    int need = parameter->GetStringValue(nullptr, 1);
    return need > 0 ? need : 0;
}
}  // namespace qzdataarray

QzDataArray* CreateQzDataArray(const char* name) { return new (std::nothrow) QzDataArray(name); }

// Records by id which parameters the array has to destroy. A parameter cell whose parameter is not
// the array's own is a shortcut: the cell points to it, but releasing the cell leaves the
// parameter alive. Ids are kept because they can be looked up again after a parameter has gone,
// which a pointer does not allow.
struct QzDataArray::OwnedParameters {
    std::unordered_set<QZ_ID> ids;
    // Parameters of cells read from a file: the file reader reads them after
    // the array, so whether the array owns them is known only later.
    std::unordered_set<QZ_ID> loaded;
};

QzDataArray::QzDataArray(const char* name) : QzBeObject(name), owned_(new OwnedParameters) {}

// Parameters go first, while the columns still tell which cells hold them. After that the lines
// are freed directly and not through ReleaseLine, which would read each parameter: while the
// engine clears everything, the cells keep their addresses although the parameters may already be
// gone.
QzDataArray::~QzDataArray() {
    DestroyOwnedParameters();
    for (QzArrayCell* line : lines_) {
        for (std::size_t c = 0; c < columns_.size(); ++c)
            if (columns_[c].type == QZ_ARRAY_STRING) delete[] Text(line[c]);
        delete[] line;
    }
    lines_.clear();
    for (Column& column : columns_) delete[] column.name;
    columns_.clear();
    delete owned_;
}

// Parameters read from a file become the array's when their owner is the
// array, once the file reader has read them.
void QzDataArray::ResolveLoadedParameters() const {
    // During a load the owners may not have been read yet, so the set is left as it is and tried
    // again later. Owns and Notify both call this first, which settles the set the next time
    // either runs after the load.
    if (owned_->loaded.empty() || QzIsInLoad()) return;
    for (QZ_ID id : owned_->loaded) {
        QzObject* object = QzGetObject(id);
        if (object && QzIsChildClassOf(object, QZCID_PARAMETEROUT) &&
            static_cast<QzParameterOut*>(object)->GetOwnerID() == GetID())
            owned_->ids.insert(id);
    }
    // Ids that did not qualify are dropped too. Their cells stay as shortcuts to parameters that
    // belong to someone else.
    owned_->loaded.clear();
}

// Answers from the record first and then from the parameter's owner id. A parameter that names
// this array as owner without being recorded is added to the record here, so asking can change the
// set even though the method is const.
bool QzDataArray::Owns(QzParameterOut* parameter) const {
    if (!parameter) return false;
    ResolveLoadedParameters();
    if (owned_->ids.count(parameter->GetID())) return true;
    if (parameter->GetOwnerID() != GetID()) return false;
    owned_->ids.insert(parameter->GetID());
    return true;
}

// Sets both sides of ownership together: the parameter's owner and the array's record. Null is
// accepted, so callers can pass on a failed CreateQzParameterOut unchecked and store an empty
// cell.
void QzDataArray::Own(QzParameterOut* parameter) {
    if (!parameter) return;
    parameter->SetOwner(this);
    owned_->ids.insert(parameter->GetID());
}

// The engine clears the owner of every parameter this array owned before
// the array itself goes, so the array's own record decides.
void QzDataArray::DestroyOwnedParameters() {
    QzObjectManager* manager = QzGetObjectManager();
    // While the engine clears, the manager deletes the parameters itself, so destroying them here
    // as well would delete them twice.
    if (manager && manager->IsClearing()) return;
    // Ids are collected in a first pass and destroyed in a second, when the cells are already zero
    // and no longer point to what is going away. Each id is looked up again before use, so an
    // entry whose object went with an earlier one is skipped.
    std::vector<QZ_ID> doomed;
    for (std::size_t c = 0; c < columns_.size(); ++c) {
        if (columns_[c].type != QZ_ARRAY_PARAMETER) continue;
        for (QzArrayCell* line : lines_) {
            QzParameterOut* parameter = Parameter(line[c]);
            line[c] = 0;
            // The engine's end deletes every object in id order, so a cell's
            // parameter may be gone before its array: only a live one is read.
            if (!parameter || (manager && !manager->IsLive(parameter))) continue;
            const QZ_ID id = parameter->GetID();
            const QZ_ID owner = parameter->GetOwnerID();
            if (owned_->ids.count(id) || owner == GetID()) doomed.push_back(id);
        }
    }
    owned_->ids.clear();
    owned_->loaded.clear();
    for (QZ_ID id : doomed) {
        QzObject* object = QzGetObject(id);
        if (object && QzIsChildClassOf(object, QZCID_PARAMETEROUT)) QzDestroyObjectByOwner(object, this);
    }
}

// ---------------------------------------------------------------- cells

void QzDataArray::ReleaseCell(QzArrayCell& cell, const Column& column) {
    // Text is the cell's own copy and is freed with it. Int, float and object cells need no
    // freeing; an object cell is just an id, so the object it names is left alone.
    if (column.type == QZ_ARRAY_STRING) {
        delete[] Text(cell);
    } else if (column.type == QZ_ARRAY_PARAMETER && cell) {
        QzParameterOut* parameter = Parameter(cell);
        // Taken out of the loaded set before Owns runs, because Owns may settle that set and would
        // otherwise treat this id as still waiting.
        owned_->loaded.erase(parameter->GetID());
        if (Owns(parameter)) {
            // The id is erased after Owns and not before, since Owns can itself add it. Left in
            // the record, it could later match another object that was given the same id.
            owned_->ids.erase(parameter->GetID());
            // While the engine clears everything it deletes the parameter itself.
            QzObjectManager* manager = QzGetObjectManager();
            if (!(manager && manager->IsClearing())) QzDestroyObjectByOwner(parameter, this);
        }
    }
    cell = 0;
}

void QzDataArray::ReleaseLine(QzArrayCell* line) {
    if (!line) return;
    // Needs columns_ to describe the line still, because the column type decides how each cell is
    // freed. Callers therefore release lines before they drop columns.
    for (std::size_t c = 0; c < columns_.size(); ++c) ReleaseCell(line[c], columns_[c]);
    delete[] line;
}

QzArrayCell* QzDataArray::NewLine() {
    // The trailing () sets every cell to zero, meaning 0, 0.0, no text or no object. One cell more
    // than the columns is allocated, so even an array without columns gets a real line.
    auto* line = new (std::nothrow) QzArrayCell[columns_.size() + 1]();
    if (!line) return nullptr;
    for (std::size_t c = 0; c < columns_.size(); ++c) {
        // Parameter cells do not start empty like the others: each new line gets a fresh parameter
        // of the column's type, owned by the array. If it cannot be made, the cell stays 0, which
        // the other methods accept.
        if (columns_[c].type != QZ_ARRAY_PARAMETER) continue;
        QzParameterOut* parameter = CreateQzParameterOut(nullptr, columns_[c].parameterType);
        Own(parameter);
        line[c] = CellOf(parameter);
    }
    return line;
}

void QzDataArray::EndOrderNoteOn(int column) {
    // A direction of 0 means that no order is noted. Changing a cell of the noted column ends the
    // note, while changes to other columns leave it standing.
    if (orderDirection_ != 0 && orderColumn_ == column) orderDirection_ = 0;
}

// ---------------------------------------------------------------- columns

void QzDataArray::AddColumn(QZ_ARRAYTYPE type, const char* name, QzGUID parameterType) {
    if (!name) return;
    Column column;
    column.name = CopyCellText(name);
    if (!column.name) return;
    column.type = type;
    if (type == QZ_ARRAY_PARAMETER) column.parameterType = parameterType;
    qzdataarray::BindColumn(column);
    // Every line grows by the new last cell first, so a failure leaves the
    // array as it was.
    const std::size_t count = columns_.size();
    for (QzArrayCell*& line : lines_) {
        // Room for the old cells, the new column's cell and the spare one. With 3 columns the new
        // line has 5 cells: 0 to 2 are copied, 3 belongs to the new column and 4 is spare.
        auto* grown = new (std::nothrow) QzArrayCell[count + 2]();
        if (!grown) continue;
        std::memcpy(grown, line, sizeof(QzArrayCell) * count);
        delete[] line;
        line = grown;
    }
    columns_.push_back(column);
    // Parameters are made in a second pass, once the column is in place. Cells of the other types
    // keep the zero they were allocated with.
    for (QzArrayCell* line : lines_) {
        if (type != QZ_ARRAY_PARAMETER) continue;
        QzParameterOut* parameter = CreateQzParameterOut(nullptr, parameterType);
        Own(parameter);
        line[count] = CellOf(parameter);
    }
}

void QzDataArray::RemoveColumn(int column) {
    if (!ValidColumn(column)) return;
    if (orderDirection_ != 0) {
        // Column numbers kept elsewhere must follow the shift. With the order noted on column 3,
        // removing column 1 moves the note to 2; removing column 3 itself ends it.
        if (orderColumn_ == column)
            orderDirection_ = 0;
        else if (orderColumn_ > column)
            --orderColumn_;
    }
    if (keyColumn_ > column) --keyColumn_;
    // A copy of the record is used for the whole loop, because ReleaseCell needs the type and the
    // name is freed afterwards. The entry leaves columns_ last.
    Column record = columns_[column];
    const std::size_t count = columns_.size();
    for (QzArrayCell* line : lines_) {
        ReleaseCell(line[column], record);
        // Closes the gap inside each line without reallocating it. With 4 columns, removing column
        // 1 moves two cells down and zeroes cell 3, so no address is left behind in two places.
        std::memmove(line + column, line + column + 1, sizeof(QzArrayCell) * (count - column - 1));
        line[count - 1] = 0;
    }
    delete[] record.name;
    columns_.erase(columns_.begin() + column);
}

void QzDataArray::RenameColumn(int column, const char* name) {
    if (!name || !ValidColumn(column)) return;
    // The copy is made before the old name is freed, so passing the column's current name works
    // and a failed allocation leaves the name as it was.
    char* copy = CopyCellText(name);
    if (!copy) return;
    delete[] columns_[column].name;
    columns_[column].name = copy;
}

// Returns the array's own string. It stays valid until the column is renamed or removed, and the
// caller must not free it.
char* QzDataArray::GetColumnName(int column) { return ValidColumn(column) ? columns_[column].name : nullptr; }

QZ_ARRAYTYPE QzDataArray::GetColumnType(int column) {
    return ValidColumn(column) ? columns_[column].type : static_cast<QZ_ARRAYTYPE>(0);
}

QzGUID QzDataArray::GetColumnParameterGuid(int column) {
    return ValidColumn(column) ? columns_[column].parameterType : QzGUID();
}

void QzDataArray::SetKeyColumn(int column) {
    // Only the upper bound is checked, so a negative number is accepted. It matches no valid
    // column, which turns off the duplicate check in SetElementStringValue.
    if (column < GetColumnCount()) keyColumn_ = column;
}

void QzDataArray::DestroyAll() {
    for (QzArrayCell* line : lines_) ReleaseLine(line);
    lines_.clear();
    for (Column& column : columns_) delete[] column.name;
    columns_.clear();
}

// ---------------------------------------------------------------- elements

int QzDataArray::SetElement(int line, int column, QzArrayCell value, int size) {
    // Returns 1 once line and column are valid, even when a parameter cell is empty and nothing
    // could be set.
    if (!ValidLine(line) || !ValidColumn(column)) return 0;
    EndOrderNoteOn(column);
    QzArrayCell& cell = lines_[line][column];
    switch (columns_[column].type) {
    case QZ_ARRAY_INT:
    case QZ_ARRAY_FLOAT:
    case QZ_ARRAY_OBJECT:
        cell = static_cast<std::uint32_t>(value);
        break;
    case QZ_ARRAY_STRING: {
        // Copied before the old text is freed, so a cell can be set from its own text. A null
        // value empties the cell.
        char* copy = CopyCellText(Text(value));
        delete[] Text(cell);
        cell = CellOf(copy);
        break;
    }
    case QZ_ARRAY_PARAMETER:
        // Here the value is the address of the data for the parameter, and size is its length. The
        // parameter stays in its cell and takes the new value, so setting a shortcut changes the
        // parameter for everyone who uses it.
        if (cell) Parameter(cell)->SetValue(reinterpret_cast<void*>(value), size);
        break;
    default:
        break;
    }
    return 1;
}

int QzDataArray::SetElement(int line, int column, void* data, int size) {
    if (!data || !ValidLine(line) || !ValidColumn(column)) return 0;
    QzArrayCell value = 0;
    // The data is read according to the column: 4 bytes for int, float and object columns, a whole
    // pointer for text and parameters. For a text column the caller passes the address of a char
    // pointer, not the text itself.
    if (IsWordColumn(columns_[column].type)) {
        std::uint32_t word;
        std::memcpy(&word, data, 4);
        value = word;
    } else if (columns_[column].type == QZ_ARRAY_STRING || columns_[column].type == QZ_ARRAY_PARAMETER) {
        std::memcpy(&value, data, sizeof value);
    }
    return SetElement(line, column, value, size);
}

int QzDataArray::GetElement(int line, int column, void* out) {
    if (!out || !ValidLine(line) || !ValidColumn(column)) return 0;
    const QzArrayCell cell = lines_[line][column];
    const QZ_ARRAYTYPE type = columns_[column].type;
    // The caller's buffer must fit the column: pointer size for text and parameter columns, 4
    // bytes for the rest. Text and parameters come out as the array's own pointers, not as copies.
    if (type == QZ_ARRAY_STRING || type == QZ_ARRAY_PARAMETER) {
        std::memcpy(out, &cell, sizeof cell);
    } else {
        std::uint32_t word = static_cast<std::uint32_t>(cell);
        std::memcpy(out, &word, 4);
    }
    return 1;
}

int QzDataArray::GetElement(int line, int column, QzArrayCell& out) {
    if (!ValidLine(line) || !ValidColumn(column)) return 0;
    out = lines_[line][column];
    return 1;
}

int QzDataArray::PasteShortcut(int line, int column, QzParameterOut* parameter) {
    if (!parameter || !ValidLine(line) || !ValidColumn(column)) return 0;
    if (columns_[column].type != QZ_ARRAY_PARAMETER) return 0;
    // The array's own parameters are refused, because one held by two cells would be destroyed
    // with the first and leave the second pointing to nothing.
    if (Owns(parameter)) return 0;
    QzParameterManager* manager = QzGetParameterManager();
    if (!manager || !manager->IsDerivedFrom(parameter->GetGUID(), columns_[column].parameterType)) return 0;
    QzArrayCell& cell = lines_[line][column];
    // Releasing destroys the old parameter if the array owned it; an old shortcut is just let go.
    // Pasting the parameter the cell already holds skips this and succeeds.
    if (cell && Parameter(cell) != parameter) ReleaseCell(cell, columns_[column]);
    // The new parameter is not passed to Own, and that makes the cell a shortcut.
    cell = CellOf(parameter);
    return 1;
}

int QzDataArray::GetElementStringValue(int line, int column, char* buffer) {
    if (!buffer || !ValidLine(line) || !ValidColumn(column)) return 0;
    return GetStringValue(lines_[line][column], column, buffer);
}

int QzDataArray::GetStringValue(QzArrayCell cell, int column, char* buffer) {
    if (!buffer || !ValidColumn(column)) return 0;
    // Returns the number of characters written, so 0.5 in a float column gives "0.5000" and 6. An
    // empty text cell returns 0 and leaves the buffer untouched. The buffer must hold the whole
    // text, as its size is not passed in.
    switch (columns_[column].type) {
    case QZ_ARRAY_INT:
        return std::sprintf(buffer, "%d", QzCellInt(cell));
    case QZ_ARRAY_FLOAT:
        return std::sprintf(buffer, "%.4f", static_cast<double>(QzCellFloat(cell)));
    case QZ_ARRAY_STRING:
        if (!Text(cell)) return 0;
        return std::sprintf(buffer, "%s", Text(cell));
    case QZ_ARRAY_OBJECT: {
        QzObject* object = QzGetObject(static_cast<QZ_ID>(cell));
        if (!object) return std::sprintf(buffer, "No Entity");
        const char* name = object->GetName();
        return std::sprintf(buffer, "%s", name ? name : "");
    }
    case QZ_ARRAY_PARAMETER: {
        QzParameterOut* parameter = Parameter(cell);
        if (!parameter) return std::sprintf(buffer, "Error : Parameter Deleted");
        // Brackets tell the two kinds of parameter apart: an owned one shows its plain text or
        // N/A, a shortcut shows the same in brackets.
        if (Owns(parameter)) {
            int written = parameter->GetStringValue(buffer, 1);
            if (written == 0) return std::sprintf(buffer, "N/A");
            return written;
        }
        // A shortcut's text is measured before it is written, so that a
        // long text cannot run past the scratch buffer.
        int need = qzdataarray::ParameterTextLength(parameter);
        std::string scratch(static_cast<std::size_t>(need > 256 ? need : 256) + 1, '\0');
        if (parameter->GetStringValue(scratch.data(), 1) == 0) return std::sprintf(buffer, "(N/A)");
        return std::sprintf(buffer, "(%s)", scratch.c_str());
    }
    default:
        return 0;
    }
}

int QzDataArray::SetElementStringValue(int line, int column, const char* text) {
    if (!text || !ValidLine(line) || !ValidColumn(column)) return 0;
    QzArrayCell value = 0;
    switch (columns_[column].type) {
    case QZ_ARRAY_INT:
        value = QzIntCell(TextToInt(text));
        break;
    case QZ_ARRAY_FLOAT:
        value = QzFloatCell(TextToFloat(text));
        break;
    case QZ_ARRAY_STRING:
        value = CellOf(text);
        break;
    default:
        return 0;
    }
    if (column == keyColumn_) {
        int found = FindLineIndex(column, QZ_COMPARE_EQUAL, value, 0, 0);
        if (found >= 0 && found != line) return 0;
        // The first match is the line itself, so the cell already equals the value and nothing is
        // written. The search goes on below it, and a second match still makes the call fail.
        if (found == line) {
            int later = line + 1 < GetLineCount() ? FindLineIndex(column, QZ_COMPARE_EQUAL, value, 0, line + 1) : -1;
            return later < 0 ? 1 : 0;
        }
    }
    QzArrayCell& cell = lines_[line][column];
    if (columns_[column].type == QZ_ARRAY_STRING) {
        char* copy = CopyCellText(text);
        delete[] Text(cell);
        cell = CellOf(copy);
    } else {
        cell = value;
    }
    return 1;
}

// ---------------------------------------------------------------- lines

QzArrayCell* QzDataArray::AddLine() {
    // The new line goes in wherever the caller asked, not where sorting would put it, so the noted
    // order no longer holds.
    orderDirection_ = 0;
    QzArrayCell* line = NewLine();
    if (!line) return nullptr;
    lines_.push_back(line);
    return line;
}

QzArrayCell* QzDataArray::InsertLine(int index) {
    // An index equal to the line count is allowed and appends.
    if (index < 0 || index > GetLineCount()) return nullptr;
    orderDirection_ = 0;
    QzArrayCell* line = NewLine();
    if (!line) return nullptr;
    lines_.insert(lines_.begin() + index, line);
    return line;
}

const QzArrayCell* QzDataArray::GetLine(int index) const { return ValidLine(index) ? lines_[index] : nullptr; }

QzArrayCell* QzDataArray::EditLine(int index) {
    if (!ValidLine(index)) return nullptr;
    // The caller gets cells it can write to without the array noticing, so the order note ends
    // now. GetLine hands out const cells and keeps it.
    orderDirection_ = 0;
    return lines_[index];
}

void QzDataArray::RemoveLine(int index) {
    if (!ValidLine(index)) return;
    if (index != 0 && index != GetLineCount() - 1) orderDirection_ = 0;
    QzArrayCell* line = lines_[index];
    // The line leaves lines_ before its cells are released, so code that runs while a parameter is
    // destroyed no longer finds it in the array.
    lines_.erase(lines_.begin() + index);
    ReleaseLine(line);
}

void QzDataArray::Clear() {
    std::vector<QzArrayCell*> lines;
    // Swapped out first, so the array is already empty while the parameters are being destroyed.
    // The columns stay.
    lines.swap(lines_);
    for (QzArrayCell* line : lines) ReleaseLine(line);
}

void QzDataArray::SwapLines(int a, int b) {
    if (a == b || !ValidLine(a) || !ValidLine(b)) return;
    // Swaps the line pointers and not the cells, so a pointer from GetLine keeps pointing to the
    // same content at its new index.
    std::swap(lines_[a], lines_[b]);
}

// ---------------------------------------------------------------- text files

int QzDataArray::WriteElements(const char* file, int firstColumn, int count) {
    if (!file) return 0;
    std::FILE* out = zsys::FileOpen(file, "wb");
    if (!out) return 0;
    // Only columns the array has are written: asking for more writes the
    // existing part of the range.
    int first = firstColumn < 0 ? 0 : firstColumn;
    // Counted from the first column asked for, even if that is negative: first column -1 with a
    // count of 3 ends at column 2 and writes columns 0 and 1. The wide type keeps a very large
    // count from overflowing.
    long long endWanted = static_cast<long long>(firstColumn) + (count > 0 ? count : 0);
    int end = endWanted > GetColumnCount() ? GetColumnCount() : static_cast<int>(endWanted);
    std::string text;
    for (QzArrayCell* line : lines_) {
        text.clear();
        for (int c = first; c < end; ++c) {
            // The tab depends on position and not on content, so empty cells and object columns,
            // which write no text, still keep their place in the line.
            if (c > first) text += '\t';
            const QzArrayCell cell = line[c];
            char number[64];
            switch (columns_[c].type) {
            case QZ_ARRAY_INT:
                std::snprintf(number, sizeof number, "%d", QzCellInt(cell));
                text += number;
                break;
            case QZ_ARRAY_FLOAT:
                std::snprintf(number, sizeof number, "%g", static_cast<double>(QzCellFloat(cell)));
                text += number;
                break;
            case QZ_ARRAY_STRING:
                if (Text(cell)) text += Text(cell);
                break;
            case QZ_ARRAY_PARAMETER:
                if (QzParameterOut* parameter = Parameter(cell)) {
                    int need = qzdataarray::ParameterTextLength(parameter);
                    std::string value(static_cast<std::size_t>(need > 256 ? need : 256) + 1, '\0');
                    if (parameter->GetStringValue(value.data(), 1) > 0) text += value.c_str();
                }
                break;
            default:
                break;
            }
        }
        text += "\r\n";
        std::fwrite(text.data(), 1, text.size(), out);
    }
    int ok = std::ferror(out) ? 0 : 1;
    // Closing can fail when the last buffered data is written out, so its result counts as well as
    // ferror.
    if (std::fclose(out) != 0) ok = 0;
    return ok;
}

int QzDataArray::LoadElements(const char* file, int append, int firstColumn) {
    if (!file) return 0;
    std::FILE* in = zsys::FileOpen(file, "rb");
    if (!in) return 0;
    char buffer[kLineBuffer];
    int target = 0;
    bool more = true;
    while (more) {
        const LineRead read = ReadTextLine(in, buffer);
        if (read == LineRead::None) break;
        // A cut line is still stored as far as it was read, but it is the last one: what follows
        // in the file is the rest of that line and would be taken for a new one.
        more = read == LineRead::Whole;
        // The line's text ends at its first zero byte, if it has one.
        std::size_t length = std::strlen(buffer);
        if (length > 0 && buffer[length - 1] == '\r') buffer[--length] = '\0';
        // The first empty line ends the import, and lines after it are not read.
        if (length == 0) break;

        QzArrayCell* line = append ? AddLine() : EditLine(target++);
        if (!line) break;
        char* field = buffer;
        int column = firstColumn;
        for (;;) {
            char* tab = std::strchr(field, '\t');
            if (tab) *tab = '\0';
            // The empty field after a final tab leaves its cell alone.
            bool trailingEmpty = !tab && field != buffer && *field == '\0';
            // In int columns "7", tab, tab, "9" sets the middle cell to 0, while "7" and one final
            // tab leave the second cell alone. Fields outside the array's columns are skipped but
            // still counted, so a negative first column drops leading fields.
            if (!trailingEmpty && ValidColumn(column)) {
                QzArrayCell& cell = line[column];
                switch (columns_[column].type) {
                case QZ_ARRAY_INT:
                    cell = QzIntCell(TextToInt(field));
                    break;
                case QZ_ARRAY_FLOAT:
                    cell = QzFloatCell(TextToFloat(field));
                    break;
                case QZ_ARRAY_STRING: {
                    char* copy = CopyCellText(field);
                    delete[] Text(cell);
                    cell = CellOf(copy);
                    break;
                }
                case QZ_ARRAY_PARAMETER:
                    if (cell) Parameter(cell)->SetStringValue(field);
                    break;
                default:
                    break;
                }
            }
            if (!tab) break;
            field = tab + 1;
            ++column;
        }
    }
    std::fclose(in);
    return 1;
}

// ---------------------------------------------------------------- object

int QzDataArray::Notify(int kind, QZ_ID id, int arg) {
    ResolveLoadedParameters();
    if (kind == QZNOTIFY_GETSIZE) return QzBeObject::Notify(kind, id, arg) + 44;
    if (kind == QZNOTIFY_DELETE) {
        QzObject* deleted = QzGetObject(id);
        if (deleted && deleted != this && QzIsChildClassOf(deleted, QZCID_PARAMETEROUT)) {
            // Forgotten before the copies are made, because the id stops naming this parameter and
            // must not mark a later object as owned.
            owned_->ids.erase(id);
            owned_->loaded.erase(id);
            // Cells that hold the parameter keep its value in a copy of their own.
            for (std::size_t c = 0; c < columns_.size(); ++c) {
                if (columns_[c].type != QZ_ARRAY_PARAMETER) continue;
                for (QzArrayCell* line : lines_) {
                    // Each cell that holds the parameter gets a separate copy that the array owns,
                    // so a shortcut turns into an owned parameter here. If no copy can be made the
                    // cell becomes empty, so it does not keep the address of a deleted object.
                    if (Parameter(line[c]) != deleted) continue;
                    QzObject* copy = nullptr;
                    deleted->CreateCopy(nullptr, &copy);
                    QzParameterOut* parameter = nullptr;
                    if (copy && QzIsChildClassOf(copy, QZCID_PARAMETEROUT)) {
                        parameter = static_cast<QzParameterOut*>(copy);
                        Own(parameter);
                    }
                    line[c] = CellOf(parameter);
                }
            }
        }
    }
    return QzBeObject::Notify(kind, id, arg);
}

QZERROR QzDataArray::Copy(QzCopyContext*) { return QZ_OK; }

QZERROR QzDataArray::CreateCopy(char* name, QzObject** target) {
    if (QZERROR r = PrepareCopyTarget(target, QZCID_DATAARRAY, [&] { return CreateQzDataArray(name); }); r != QZ_OK)
        return r;
    return QzBeObject::CreateCopy(name, target);
}

// ---------------------------------------------------------------- chunks

void QzDataArray::WriteBody(QzStateChunk* chunk, bool file) {
    // Writes the part that SaveState and Save share. In a file, parameters are stored as object
    // ids and the key column is added; in a state, each parameter is stored inside the chunk.
    // ReadBody must read the same fields in the same order.
    chunk->WriteIdentifier(kIdColumns);
    chunk->WriteDword(static_cast<std::uint32_t>(columns_.size()));
    for (const Column& column : columns_) {
        chunk->WriteString(column.name);
        chunk->WriteDword(static_cast<std::uint32_t>(column.type));
        if (column.type == QZ_ARRAY_PARAMETER) chunk->WriteGuid(column.parameterType);
    }
    chunk->WriteIdentifier(kIdLines);
    chunk->WriteDword(static_cast<std::uint32_t>(lines_.size()));
    for (QzArrayCell* line : lines_) {
        for (std::size_t c = 0; c < columns_.size(); ++c) {
            const QzArrayCell cell = line[c];
            switch (columns_[c].type) {
            case QZ_ARRAY_INT:
            case QZ_ARRAY_FLOAT:
                chunk->WriteDword(static_cast<std::uint32_t>(cell));
                break;
            case QZ_ARRAY_STRING:
                chunk->WriteString(Text(cell));
                break;
            case QZ_ARRAY_OBJECT:
                chunk->WriteObjectID(static_cast<QZ_ID>(cell));
                break;
            case QZ_ARRAY_PARAMETER: {
                QzParameterOut* parameter = Parameter(cell);
                if (file) {
                    chunk->WriteObjectID(parameter ? parameter->GetID() : 0);
                } else {
                    // A sub-chunk entry is written for an empty cell too, since the reader expects
                    // one per parameter cell. The chunk is deleted once it has been written.
                    QzStateChunk* sub = parameter ? parameter->SaveState(0xFFFF) : nullptr;
                    chunk->WriteSubChunk(sub);
                    DeleteQzStateChunk(sub);
                }
                break;
            }
            default:
                break;
            }
        }
    }
    chunk->WriteIdentifier(kIdOrder);
    chunk->WriteInt(orderDirection_);
    chunk->WriteInt(orderColumn_);
    if (file) chunk->WriteInt(keyColumn_);
    chunk->CloseIfExactClass(GetClassID());
}

QzStateChunk* QzDataArray::SaveState(std::uint32_t flags) {
    QzStateChunk* chunk = QzStartDerivedChunk(QZCID_DATAARRAY, QzBeObject::SaveState(flags));
    if (!chunk) return nullptr;
    WriteBody(chunk, false);
    return chunk;
}

QzStateChunk* QzDataArray::Save(QzFile* file, std::uint32_t flags) {
    QzStateChunk* chunk = QzStartDerivedChunk(QZCID_DATAARRAY, QzBeObject::Save(file, flags));
    if (!chunk) return nullptr;
    WriteBody(chunk, true);
    return chunk;
}

void QzDataArray::PreSave(QzFile* file, std::uint32_t flags) {
    QzBeObject::PreSave(file, flags);
    if (!file) return;
    // Save stores just the ids of the parameters, so they have to be put into the file as objects
    // of their own. This covers shortcuts as well as owned parameters.
    for (std::size_t c = 0; c < columns_.size(); ++c) {
        if (columns_[c].type != QZ_ARRAY_PARAMETER) continue;
        for (QzArrayCell* line : lines_)
            if (line[c]) file->SaveObject(Parameter(line[c]), 0xFFFFFFFF);
    }
}

void QzDataArray::ReadBody(QzStateChunk* chunk, bool file) {
    if (chunk->SeekIdentifier(kIdColumns)) {
        // The old content goes before the new columns are read, because releasing the lines needs
        // the old column types.
        DestroyAll();
        std::uint32_t count = chunk->ReadDword();
        // Each column takes at least two words: a count beyond that comes
        // from damaged data.
        const std::uint32_t most = chunk->GetRemainingWords() / 2;
        if (count > most) count = most;
        for (std::uint32_t i = 0; i < count; ++i) {
            Column column;
            chunk->ReadString(&column.name);
            // Keeps the rule AddColumn follows, that a column has a name, so a missing one becomes
            // an empty text.
            if (!column.name) column.name = CopyCellText("");
            column.type = static_cast<QZ_ARRAYTYPE>(chunk->ReadDword());
            if (column.type == QZ_ARRAY_PARAMETER) column.parameterType = chunk->ReadGuid();
            qzdataarray::BindColumn(column);
            columns_.push_back(column);
        }
    }
    if (chunk->SeekIdentifier(kIdLines)) {
        std::uint32_t count = chunk->ReadDword();
        std::uint32_t perLine = 0;
        for (const Column& column : columns_) perLine += CellWords(column.type);
        // A damaged line count is limited by the data left: with three int columns and 90 words
        // remaining, at most 30 lines are read. If the columns take no words, the data gives no
        // limit and a fixed one is used.
        const std::uint32_t most = perLine ? chunk->GetRemainingWords() / perLine : 0x10000;
        if (count > most) count = most;
        for (std::uint32_t i = 0; i < count; ++i) {
            // Allocated directly and not through NewLine, which would create parameters that the
            // saved ones would then replace.
            auto* line = new (std::nothrow) QzArrayCell[columns_.size() + 1]();
            if (!line) break;
            for (std::size_t c = 0; c < columns_.size(); ++c) {
                QzArrayCell& cell = line[c];
                switch (columns_[c].type) {
                case QZ_ARRAY_INT:
                    cell = chunk->ReadDword();
                    break;
                case QZ_ARRAY_FLOAT:
                    cell = QzFloatCell(chunk->ReadFloat());
                    break;
                case QZ_ARRAY_STRING: {
                    char* text = nullptr;
                    chunk->ReadString(&text);
                    // The cell takes over the buffer from ReadString without copying it; it is
                    // later freed with delete[] like any other text cell.
                    cell = CellOf(text);
                    break;
                }
                case QZ_ARRAY_OBJECT:
                    cell = chunk->ReadObjectID();
                    break;
                case QZ_ARRAY_PARAMETER:
                    if (file) {
                        // Only a parameter may sit in a parameter cell,
                        // whatever object the file names.
                        QzObject* object = chunk->ReadObject(QZCID_PARAMETEROUT);
                        if (object && QzIsChildClassOf(object, QZCID_PARAMETEROUT)) {
                            auto* parameter = static_cast<QzParameterOut*>(object);
                            // Not passed to Own, as the owner may not have been read yet.
                            // ResolveLoadedParameters decides after the load whether the array
                            // owns it or the cell is a shortcut.
                            owned_->loaded.insert(parameter->GetID());
                            cell = CellOf(parameter);
                        }
                    } else if (QzStateChunk* sub = chunk->ReadSubChunk()) {
                        QzParameterOut* parameter = CreateQzParameterOut(nullptr, columns_[c].parameterType);
                        if (parameter) {
                            parameter->ReadState(sub);
                            // The parameter is a new one only this array
                            // knows, whatever owner the saved one had.
                            Own(parameter);
                        }
                        DeleteQzStateChunk(sub);
                        cell = CellOf(parameter);
                    }
                    break;
                default:
                    break;
                }
            }
            lines_.push_back(line);
        }
    }
    if (chunk->SeekIdentifier(kIdOrder)) {
        orderDirection_ = chunk->ReadInt();
        orderColumn_ = chunk->ReadInt();
        // Read under the same condition that WriteBody writes it. Reading a state leaves the
        // array's current key column in place.
        if (file) keyColumn_ = chunk->ReadInt();
    }
}

QZERROR QzDataArray::ReadState(QzStateChunk* chunk) {
    if (!chunk) return QZERR_INVALIDPARAMETER;
    QzBeObject::ReadState(chunk);
    ReadBody(chunk, false);
    return QZ_OK;
}

QZERROR QzDataArray::Load(QzStateChunk* chunk) {
    if (!chunk) return QZERR_INVALIDPARAMETER;
    QzBeObject::Load(chunk);
    ReadBody(chunk, true);
    return QZ_OK;
}
