// The attributes of a behavioral object: a compact 8-ary radix tree mapping
// an attribute type to the id of the parameter carrying its value (0 when
// the type has no parameter), the object attribute operations built on it
// and the attribute blocks of file and state chunks.
//
// In-memory records here hold native pointers (64 bits wide where the
// original records held 32-bit pointers); none of them is saved as is.
#pragma once

#include <cstdint>

#include "Qz2/QzTypes.h"

class AttributeSet {
public:
    struct Node;
    using Callback = void (*)(int key, QZ_ID value, int index, void* data);

    AttributeSet() = default;
    ~AttributeSet() { Clear(); }
    AttributeSet(const AttributeSet&) = delete;
    AttributeSet& operator=(const AttributeSet&) = delete;

    // 0 for a negative key or one of 2^30 or more; else 1.
    int Set(int key, QZ_ID value);
    int Remove(int key, QZ_ID* value);
    int Has(int key) const;
    int Get(int key, QZ_ID* value) const;
    // The key at `index` in enumeration order; -1 outside 0..count-1.
    int GetByIndex(int index, QZ_ID* value) const;
    void ForEach(Callback callback, void* data) const;
    void Clear();
    int GetCount() const { return count_; }
    // Level of the root node; -1 when empty.
    int GetRootLevel() const;
    const Node* GetRoot() const { return root_; }

private:
    Node* root_ = nullptr;
    std::int32_t count_ = 0;
};

struct QzAttributeVal {
    std::int32_t attributeType;
    QZ_ID parameter;
};

class QzParameterOut;

// The attribute operations of a behavioral object. The set of each object
// is kept by these operations, keyed by the object's id, and dropped when
// the object is gone.
namespace QzObjectAttributes {
AttributeSet* GetSet(QzBeObject* object, bool create);
int HasAttribute(QzBeObject* object, int type);
int HasAttribute(QzBeObject* object, const char* name);
int SetAttribute(QzBeObject* object, int type);
int SetAttribute(QzBeObject* object, const char* name);
int SetAttributeWithParameter(QzBeObject* object, int type, QZ_ID parameter);
int SetAttributeWithParameter(QzBeObject* object, const char* name, QZ_ID parameter);
int RemoveAttribute(QzBeObject* object, int type);
int RemoveAttribute(QzBeObject* object, const char* name);
void RemoveAllAttributes(QzBeObject* object);
int GetAttributeCount(QzBeObject* object);
int GetAttributeType(QzBeObject* object, int index);
const char* GetAttributeName(QzBeObject* object, int index);
QzParameterOut* GetAttributeParameter(QzBeObject* object, int type);
QzParameterOut* GetAttributeParameter(QzBeObject* object, const char* name);
QzParameterOut* GetAttributeParameterByIndex(QzBeObject* object, int index);
void GetAttributeList(QzBeObject* object, QzAttributeVal* out);

// Chunk blocks (identifier 17, older identifier 16).
void SaveBlock(QzBeObject* object, QzStateChunk* chunk);
void SaveStateBlock(QzBeObject* object, QzStateChunk* chunk, std::uint32_t flags);
void PreSave(QzBeObject* object, QzFile* file, std::uint32_t flags);
// `obsolete` (may be null) is set to 1 when an older layout was read.
void LoadBlock(QzBeObject* object, QzStateChunk* chunk, int* obsolete);
void ReadStateBlock(QzBeObject* object, QzStateChunk* chunk);
}  // namespace QzObjectAttributes
