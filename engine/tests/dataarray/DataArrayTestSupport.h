// Short-hands of the data array tests.
#pragma once

#include <initializer_list>
#include <string>

#include "Qz2/QzDataArray.h"
#include "Qz2/QzParameter.h"
#include "Qz2/QzParameterManager.h"
#include "Qz2/QzStateChunk.h"

namespace dartest {

inline QzGUID Guid(const char* typeName) { return QzGetParameterManager()->ParameterNameToGuid(typeName); }

// An array with one column of each given type, named c0, c1...
inline QzDataArray* MakeArray(std::initializer_list<QZ_ARRAYTYPE> types, const char* paramType = "Integer") {
    QzDataArray* a = CreateQzDataArray("array");
    int i = 0;
    for (QZ_ARRAYTYPE t : types) a->AddColumn(t, ("c" + std::to_string(i++)).c_str(), Guid(paramType));
    return a;
}

// Appends lines holding the given ints in column 0.
inline void AddInts(QzDataArray* a, std::initializer_list<int> values, int column = 0) {
    for (int v : values) {
        a->AddLine();
        a->SetElement(a->GetLineCount() - 1, column, QzIntCell(v), 0);
    }
}

inline int IntAt(QzDataArray* a, int line, int column = 0) {
    QzArrayCell c = 0;
    a->GetElement(line, column, c);
    return QzCellInt(c);
}

inline std::string TextAt(QzDataArray* a, int line, int column) {
    char buffer[512] = {};
    if (a->GetElementStringValue(line, column, buffer) == 0) return "<none>";
    return buffer;
}

// Gives the array an order note, which only a chunk can carry.
inline void SetOrderNote(QzDataArray* a, int direction, int column) {
    QzStateChunk* chunk = CreateQzStateChunk(QZCID_DATAARRAY);
    chunk->StartWrite();
    chunk->WriteIdentifier(0x4000);
    chunk->WriteInt(direction);
    chunk->WriteInt(column);
    chunk->CloseChunk();
    a->ReadState(chunk);
    DeleteQzStateChunk(chunk);
}

}  // namespace dartest
