// Behavior DLLs and the object declarations they register.
//
// A DLL record holds its module handle as a native pointer (64 bits here);
// records and declarations are never saved.
#pragma once

#include <cstdint>

#include "Qz2/QzObject.h"
#include "Qz2/QzTypes.h"

class QzBehaviorPrototype;

struct QzDllDesc {
    std::int32_t firstDeclaration;  // declaration-list count before the DLL registered
    std::int32_t endDeclaration;    // and after
    char path[256];
    std::int32_t loaded;  // 1 while the engine holds the DLL
    void* module;
};

// Declaration type marking a behavior prototype.
enum : int { QZDECLARATION_PROTOTYPE = 4 };

using QzCreationFunction = QZERROR (*)(QzObject** out);

class QzObjectDeclaration : public QzObject {
public:
    explicit QzObjectDeclaration(const char* name);
    ~QzObjectDeclaration() override;
    QZ_CLASSID GetClassID() override { return QZCID_OBJECTDECLARATION; }

    void SetGuid(QzGUID guid) { guid_ = guid; }
    QzGUID GetGuid() const { return guid_; }
    void SetCompatibleClassId(QZ_CLASSID cid) { compatibleClass_ = cid; }
    QZ_CLASSID GetCompatibleClassId() const { return compatibleClass_; }
    void SetCreationFunction(QzCreationFunction fn) { creation_ = fn; }
    QzCreationFunction GetCreationFunction() const { return creation_; }
    void SetVersion(std::uint32_t version) { version_ = version; }
    std::uint32_t GetVersion() const { return version_; }
    void SetDescription(const char* text);
    char* GetDescription() const { return description_; }
    void SetType(int type) { type_ = type; }
    int GetType() const { return type_; }
    void SetIconIndex(int index) { icon_ = index; }
    int GetIconIndex() const { return icon_; }
    void SetAuthorGuid(QzGUID guid) { authorGuid_ = guid; }
    QzGUID GetAuthorGuid() const { return authorGuid_; }
    void SetAuthorName(const char* text);
    char* GetAuthorName() const { return author_; }
    void SetDllIndex(int index) { dllIndex_ = index; }
    int GetDllIndex() const { return dllIndex_; }
    void SetCategory(const char* text);
    char* GetCategory() const { return category_; }
    void SetLock(int lock) { lock_ = lock; }
    int GetLock() const { return lock_; }
    // The cached prototype is held by id: one deleted meanwhile reads as none.
    void SetPrototype(QzBehaviorPrototype* prototype);
    QzBehaviorPrototype* GetPrototype() const;

    // Takes every field from the GUID on (strings copied) of `other`.
    void TakeFieldsOf(QzObjectDeclaration* other);

private:
    QzGUID guid_{};
    QZ_ID prototype_ = 0;
    QZ_CLASSID compatibleClass_ = QZCID_OBJECT;
    QzCreationFunction creation_ = nullptr;
    std::uint32_t version_ = 0xFFFFFFFF;
    char* description_ = nullptr;
    int type_ = 0;
    int icon_ = -1;
    QzGUID authorGuid_{};
    char* author_ = nullptr;
    int dllIndex_ = -1;
    char* category_ = nullptr;
    int lock_ = 0;
};

QzObjectDeclaration* CreateQzObjectDeclaration(const char* name);

QZERROR QzParseDll(const char* folder);
QZERROR QzRegisterDll(const char* path);
QzDllDesc* QzGetDllList();
int QzGetDllCount();
QzDllDesc* QzGetDllDescription(int index);
QzObjectDeclaration* QzGetObjectDeclarationFromGuid(QzGUID guid);
QzBehaviorPrototype* QzGetPrototypeFromGuid(QzGUID guid);
QzObjectDeclaration* QzGetPrototypeDeclaration(int index);
QzObjectArray* QzGetPrototypeDeclarationList();
int QzGetPrototypeDeclarationCount();
// Each DLL registers its parameter types again (the end of QzClearAll).
void RegisterDllTypesAgain();

// The two entries a behavior DLL exports.
using QzRegisterTypesFunction = int (*)();
using QzRegisterExtensionsFunction = void (*)(QzObjectArray* declarations);
