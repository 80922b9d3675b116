// The AttributeManager of the engine: one global instance, registered when the
// engine library loads. Callbacks: PreClearAll. It is the registry of
// attribute types (numbered by their slot, never reused) and of the
// categories that group them; it keeps per type the objects that carry it
// and those of the current scene, and translates type numbers on load.
//
// In-memory records here hold native pointers (64 bits wide where the
// original records held 32-bit pointers); none of them is saved as is.
#pragma once

#include <cstdint>

#include "Qz2/QzManager.h"

// Neither the type nor any attribute of it is written to files.
inline constexpr std::uint32_t QZ_ATTRIBUTE_NOTSAVED = 8;

// `set` is 1 when `object` got the attribute, 0 when it lost it.
using QzAttributeCallback = void (*)(int attributeType, int set, QzBeObject* object, void* argument);

class QzAttributeManager : public QzBaseManager {
public:
    static constexpr QzGUID kGuid{0x3D242466, 0};
    static constexpr std::uint32_t kCallbackMask = 0x10;
    // Chunk class and identifier of the saved tables.
    static constexpr std::uint32_t kChunkId = 82;

    QzAttributeManager();
    ~QzAttributeManager() override;
    std::uint32_t GetCallbackMask() override { return kCallbackMask; }
    int GetCallbackPriority(std::uint32_t) override { return 0; }

    QzStateChunk* SaveData(QzObjectDescriptor* table, int count) override;
    QZERROR LoadData(QzStateChunk* chunk, QzObjectDescriptor* table, int count) override;
    QZERROR PreClearAll() override;

    // Types.
    int RegisterNewAttributeType(const char* name, QzGUID parameterType, QZ_CLASSID compatibleClass,
                                 std::uint32_t flags);
    void UnRegisterAttribute(int type);
    void UnRegisterAttribute(const char* name);
    int GetAttributeTypeByName(const char* name) const;
    const char* GetAttributeNameByType(int type) const;
    void SetAttributeNameByType(int type, const char* name);
    int GetAttributeCount() const { return typeCount_; }
    int IsAttributeIndexValid(int type) const;
    QzGUID GetAttributeParameterGUID(int type) const;
    QzGUID GetAttributeParameterGUID(const char* name) const;
    int GetAttributeParameterType(int type) const;
    int GetAttributeParameterType(const char* name) const;
    QZ_CLASSID GetAttributeCompatibleClassId(int type) const;
    QZ_CLASSID GetAttributeCompatibleClassId(const char* name) const;
    std::uint32_t GetAttributeFlags(int type) const;
    std::uint32_t GetAttributeFlags(const char* name) const;
    void SetAttributeDefaultValue(int type, const char* value);
    void SetAttributeDefaultValue(const char* name, const char* value);
    const char* GetAttributeDefaultValue(int type) const;
    const char* GetAttributeDefaultValue(const char* name) const;
    void SetAttributeCallbackFunction(int type, QzAttributeCallback callback, void* argument);
    void SetAttributeCallbackFunction(const char* name, QzAttributeCallback callback, void* argument);
    QzObjectArray* GetAttributeListPtr(int type);
    QzObjectArray* GetGlobalAttributeListPtr(int type);
    void FillListByAttributes(const int* types, int count, QzObjectArray* array);
    void FillListByGlobalAttributes(const int* types, int count, QzObjectArray* array);

    // Categories.
    int AddCategory(const char* name, std::uint32_t flags);
    void RemoveCategory(const char* name);
    int GetCategoryByName(const char* name) const;
    const char* GetCategoryName(int index) const;
    void SetCategoryName(int index, const char* name);
    std::uint32_t GetCategoryFlags(int index) const;
    std::uint32_t GetCategoryFlags(const char* name) const;
    int IsCategoryIndexValid(int index) const;
    int GetCategoriesCount() const { return categoryCount_; }
    void SetAttributeCategory(int type, const char* category);
    void SetAttributeCategory(const char* name, const char* category);
    const char* GetAttributeCategory(int type) const;
    const char* GetAttributeCategory(const char* name) const;
    int GetAttributeCategoryIndex(int type) const;
    int GetAttributeCategoryIndex(const char* name) const;

    // Notifications from behavioral objects and scenes.
    void NotifyAttributeSet(int type, QzObject* object);
    void NotifyAttributeRemoved(int type, QzObject* object);
    void AddObjectToSceneLists(QzBeObject* object, QzScene* scene);
    void RemoveObjectFromSceneLists(QzBeObject* object, QzScene* scene);
    void RebuildSceneLists(QzScene* scene);

    // Translation of attribute blocks read from chunks that carry no
    // manager-int position list; the read position is just after the
    // block's identifier and is put back there.
    void RemapChunkTypes(QzStateChunk* chunk);
    void RemapStateChunkTypes(QzStateChunk* chunk);
    // The load remap table of the last LoadData (null when none).
    const std::int32_t* GetRemapTable(int* size) const {
        if (size) *size = remapSize_;
        return remap_;
    }

private:
    struct TypeRecord;
    struct Category {
        char* name;
        std::uint32_t flags;
    };
    TypeRecord* Live(int type) const;
    void FreeType(int type, bool callRemoveCallbacks);
    void FreeAll();
    void Remap(QzStateChunk* chunk, bool state);

    std::int32_t typeCount_ = 0;
    TypeRecord** types_ = nullptr;
    std::int32_t categoryCount_ = 0;
    Category** categories_ = nullptr;
    std::int32_t* remap_ = nullptr;
    std::int32_t remapSize_ = 0;
};
