// Parameters: output parameters (typed value holders that push their value
// to destinations), input parameters (references that pull the value of a
// source) and local parameters of behaviors.
//
// Values of the pointer-valued types ("Pointer", "Object Array", "State
// Chunk") are native pointers, 8 bytes in 64-bit builds where 32-bit builds
// held 4; such values never reach a file as bytes.
#pragma once

#include <cstdint>

#include "Qz2/QzDeleteReactions.h"
#include "Qz2/QzErrors.h"
#include "Qz2/QzObject.h"
#include "Qz2/QzTypes.h"

// Type word: the type index (bits 0-23 and 31) and flags.
enum : std::uint32_t {
    QZPARAM_TYPEMASK = 0x80FFFFFF,
    QZPARAM_DISABLED = 0x01000000,
    QZPARAM_MYSELF = 0x02000000,
    QZPARAM_KEPTAFTERMESSAGE = 0x04000000,
    QZPARAM_SHAREDSOURCE = 0x08000000,
};

// The type index of a type word: bit 31 is the sign of the 24-bit index,
// so that -1 (no type) reads back as -1.
inline int QzParamTypeIndex(std::uint32_t word) {
    std::uint32_t w = word & QZPARAM_TYPEMASK;
    return static_cast<int>((w & 0x80000000u) ? (w | 0x7F000000u) : w);
}

class QzParameterOut : public QzObject {
public:
    QzParameterOut(const char* name, int type);
    ~QzParameterOut() override;

    QZ_CLASSID GetClassID() override;
    int Notify(int kind, QZ_ID id, int arg) override;
    QZERROR CreateCopy(char* name, QzObject** target) override;
    QzStateChunk* SaveState(std::uint32_t flags) override;
    QZERROR ReadState(QzStateChunk* chunk) override;
    QzStateChunk* Save(QzFile* file, std::uint32_t flags) override;
    QZERROR Load(QzStateChunk* chunk) override;
    void PreSave(QzFile* file, std::uint32_t flags) override;

    int GetType() const { return QzParamTypeIndex(typeWord_); }
    QzGUID GetGUID() const;
    void SetType(int type);
    void SetGUID(QzGUID guid);
    QzObject* GetOwner() const;
    void SetOwner(QzObject* owner);
    QZ_ID GetOwnerID() const { return owner_; }
    int GetDataSize() const { return dataSize_; }

    // The caller's buffer holds the type's size (or GetDataSize() bytes for
    // a variable-sized type): no more is copied into it.
    QZERROR GetValue(void* buffer, int update = 1);
    QZERROR SetValue(void* buffer, int size = 0);
    QZERROR CopyValue(QzParameterOut* source);
    void* GetReadDataPtr(int update = 1);
    void* GetWriteDataPtr();
    void DataChanged();
    QZERROR SetStringValue(char* text);
    int GetStringValue(char* buffer, int update = 1);

    QZERROR AddDestination(QzParameterOut* destination);
    QZERROR InsertDestination(int index, QzParameterOut* destination);
    QZERROR SetDestination(int index, QzParameterOut* destination);
    void RemoveDestination(QzParameterOut* destination);
    void RemoveAllDestinations();
    QzParameterOut* GetDestination(int index) const;
    // Removes the destinations whose types may not meet this one's (read
    // from a file unchecked), naming each in the load's message.
    void DropMismatchedDestinations();
    int GetDestinationCount() const { return destinationCount_; }

    void Enable(int enable);
    int IsEnabled() const { return (typeWord_ & QZPARAM_DISABLED) ? 0 : 1; }
    int IsMyselfParameter() const { return (typeWord_ & QZPARAM_MYSELF) ? 1 : 0; }
    void SetAsMyselfParameter(int myself);
    void SetMessageOwned(int owned);
    int IsMessageOwned() const { return (typeWord_ & QZPARAM_KEPTAFTERMESSAGE) ? 0 : 1; }

    // The refresh before a read: runs the owning operation, or recomputes
    // the id of a myself parameter.
    void Update();

    // Largest number of bytes a reader of this parameter's type takes:
    // the type's size for fixed-size types, the data size otherwise.
    int GetReadSize() const;

protected:
    // Replaces the value with the default of `type`; every flag is cleared
    // when `keepFlags` is false.
    void Retype(int type, bool keepFlags);
    QzStateChunk* WriteChunk(QzStateChunk* base, std::uint32_t flags, bool file);
    QZERROR ReadValueBlock(QzStateChunk* chunk, bool file);
    // `file`: a composition's chunk, whose destinations are checked once
    // the whole file is loaded.
    void ReadDestinations(QzStateChunk* chunk, bool file);
    QZERROR CopyInto(QzObject* target);

private:
    void AllocateDefault();
    QZ_ID MyselfId() const;
    // Appends a destination id, unless it is listed already.
    QZERROR AppendDestination(QZ_ID id);
    // Takes the value of `source` as a push or a copy does; refused (-2)
    // between types whose values are kept by different functions.
    QZERROR CopyValueFrom(QzParameterOut* source);
    // A text value ends with a zero within its buffer.
    void TerminateText();
    // Stores a value read from a chunk: a fixed-size type keeps its size.
    void StoreLoaded(const void* bytes, int size);

    QzHeldId owner_;
    std::uint32_t typeWord_ = 0;
    std::int32_t dataSize_ = 0;
    std::uint8_t* value_ = nullptr;
    QZ_ID* destinations_ = nullptr;
    std::int32_t destinationCount_ = 0;
    // Set while this parameter pushes, so that a cycle of destinations
    // (which a file can hold) ends instead of recursing.
    bool pushing_ = false;
};

class QzParameterLocal : public QzParameterOut {
public:
    QzParameterLocal(const char* name, int type) : QzParameterOut(name, type) {}
    QZ_CLASSID GetClassID() override;
    int Notify(int kind, QZ_ID id, int arg) override;
    QZERROR CreateCopy(char* name, QzObject** target) override;
    QZERROR ReadState(QzStateChunk* chunk) override;
    QZERROR Load(QzStateChunk* chunk) override;
};

class QzParameterIn : public QzObject {
public:
    QzParameterIn(const char* name, int type);

    QZ_CLASSID GetClassID() override;
    int Notify(int kind, QZ_ID id, int arg) override;
    QZERROR CreateCopy(char* name, QzObject** target) override;
    QzStateChunk* SaveState(std::uint32_t flags) override;
    QZERROR ReadState(QzStateChunk* chunk) override;
    QzStateChunk* Save(QzFile* file, std::uint32_t flags) override;
    QZERROR Load(QzStateChunk* chunk) override;

    int GetType() const { return QzParamTypeIndex(typeWord_); }
    void SetType(int type);
    QzGUID GetGUID() const;
    void SetGUID(QzGUID guid);
    QzObject* GetOwner() const;
    void SetOwner(QzObject* owner);
    QZ_ID GetSourceID() const { return source_; }

    QzParameterOut* GetDirectSource() const;
    QZERROR SetDirectSource(QzParameterOut* source);
    QzParameterIn* GetSharedSource() const;
    QZERROR ShareSourceWith(QzParameterIn* other);
    // Null as well when the shared sources loop.
    QzParameterOut* GetRealSource() const;
    // Drops a source whose type may not meet this one's (a file's links are
    // read unchecked), naming it in the load's message.
    void DropMismatchedSource();

    // Copies at most the size of this parameter's type (the whole value for
    // a variable-sized or untyped input).
    QZERROR GetValue(void* buffer);
    void* GetReadDataPtr();
    void DataChanged();

    void Enable(int enable);
    int IsEnabled() const { return (typeWord_ & QZPARAM_DISABLED) ? 0 : 1; }

private:
    QZERROR CheckLink(int otherType) const;
    QZERROR ReadChunk(QzStateChunk* chunk);

    QzHeldId owner_;
    QzHeldId source_;
    std::uint32_t typeWord_ = 0;
};

// Factories: null when the type is not a registered type.
QzParameterOut* CreateQzParameterOut(const char* name, int type);
QzParameterOut* CreateQzParameterOut(const char* name, QzGUID guid);
QzParameterOut* CreateQzParameterOut(const char* name, const char* typeName);
QzParameterIn* CreateQzParameterIn(const char* name, int type);
QzParameterIn* CreateQzParameterIn(const char* name, QzGUID guid);
QzParameterIn* CreateQzParameterIn(const char* name, const char* typeName);
QzParameterLocal* CreateQzParameterLocal(const char* name, int type);
QzParameterLocal* CreateQzParameterLocal(const char* name, QzGUID guid);
QzParameterLocal* CreateQzParameterLocal(const char* name, const char* typeName);

// Run by the file reader on every object it loaded, once all are loaded:
// an input parameter's source and an output parameter's destinations whose
// types may not meet are dropped and named in the load's message.
void QzCheckLoadedParameterLinks(QzObject* object);

// The type that replaces a retired type GUID; other GUIDs unchanged.
QzGUID QzReplaceRetiredParameterGuid(QzGUID guid);
