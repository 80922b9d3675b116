// The attribute manager: attribute types and categories, the per-type
// object and scene lists, callbacks, and the save and load of the tables
// with renumbering of the types stored in object chunks.
#include "Qz2/QzAttributeManager.h"

#include <cstdio>
#include <cstring>

#include "Qz2/QzAttributeSet.h"
#include "Qz2/QzBeObject.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzFile.h"
#include "Qz2/QzObject.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzParameterManager.h"
#include "Qz2/QzStateChunk.h"

namespace {
// Two superseded parameter type GUIDs and their replacements. QzReplaceOlderAttributeGuid swaps
// them, so types registered or loaded with the older ones get the newer.
constexpr QzGUID kOldMessageGuid{0x213661CC, 0x7D1A2D54};
constexpr QzGUID kMessageGuid{0x03881E12, 0x5BA34E2B};
constexpr QzGUID kOldAttributeGuid{0x13B97E4C, 0x982E8B4F};
constexpr QzGUID kAttributeGuid{0x3EA34EE9, 0x09FA5366};
// Identifier of the block to which Remap returns the chunk's cursor when it ends.
constexpr std::uint32_t kAttributeBlockId = 17;

char* CopyAttributeText(const char* text) {
    std::size_t n = std::strlen(text) + 1;
    char* copy = new char[n];
    std::memcpy(copy, text, n);
    return copy;
}

// strncpy writes no terminator when the name has 63 or more characters, hence the explicit 0. A
// name of 70 characters keeps its first 63.
void CopyName(char (&destination)[64], const char* name) {
    std::strncpy(destination, name, 63);
    destination[63] = 0;
}

// Objects with this flag count as present in the scene when NotifyAttributeSet and
// RebuildSceneLists fill the scene lists. The class test comes first because the cast is valid for
// behavioral objects alone.
bool IsInternal(QzObject* object) {
    return QzIsChildClassOf(object, QZCID_BEOBJECT) &&
           (static_cast<QzBeObject*>(object)->GetBeObjectFlags() & QZ_BEOBJECT_INTERNAL);
}

// An exception in a callback is caught and logged here, so that one failing callback doesn't cut
// short the caller's work, such as the clearing loop in FreeType. set is 1 for an added attribute
// and 0 for a removed one.
void CallCallback(QzAttributeCallback callback, int type, int set, QzObject* object, void* argument) {
    try {
        callback(type, set, static_cast<QzBeObject*>(object), argument);
    } catch (...) {
        const char* name = object->GetName() ? object->GetName() : "Unnamed";
        char text[600];
        std::snprintf(text, sizeof text, set ? "Error Add Attribute Cbk on %s" : "Error Remove Attribute Cbk on %s",
                      name);
        QzOutputToConsole(text, 1);
    }
}
}  // namespace

QzGUID QzReplaceOlderAttributeGuid(QzGUID guid) {
    if (guid == kOldMessageGuid) return kMessageGuid;
    if (guid == kOldAttributeGuid) return kAttributeGuid;
    return guid;
}

// The index of a record in types_ is its type number. An unregistered type leaves a null slot, so
// the other types keep their numbers, and new ones are added at the end.
struct QzAttributeManager::TypeRecord {
    char name[64];
    QzGUID parameterType;
    // Objects that hold the attribute, in whatever scene; the list declared next is the part of
    // them in the current scene. The record owns both lists.
    QzObjectArray* objects;
    QzObjectArray* scene;
    // Index into categories_, or -1 for none; RemoveCategory adjusts it when the indices shift.
    std::int32_t category;
    QZ_CLASSID compatibleClass;
    QzAttributeCallback callback;
    void* argument;
    char* defaultValue;
    std::uint32_t flags;
};

QzAttributeManager::QzAttributeManager() {
    guid_ = kGuid;
    QzRegisterNewManager(this);
}

QzAttributeManager::~QzAttributeManager() {
    QzUnRegisterManager(this);
    delete[] remap_;
    remap_ = nullptr;
    remapSize_ = 0;
    // The records go first, without callbacks. FreeAll then drops the table and its count and
    // would leak records still in it.
    for (int i = 0; i < typeCount_; ++i) FreeType(i, false);
    FreeAll();
}

// Gate for type numbers: null means out of range or unregistered. The -1 of a failed name lookup
// is rejected as well, so an overload by name can pass it straight on.
QzAttributeManager::TypeRecord* QzAttributeManager::Live(int type) const {
    return (type >= 0 && type < typeCount_) ? types_[type] : nullptr;
}

void QzAttributeManager::FreeType(int type, bool callRemoveCallbacks) {
    TypeRecord* record = Live(type);
    if (!record) return;
    if (callRemoveCallbacks && record->objects && record->callback) {
        while (!record->objects->ListEmpty()) {
            record->objects->Reset();
            QZ_ID id = record->objects->GetDataId();
            // Taken out before the callback runs, so the callback sees the list without this
            // element, and the loop moves towards its end even for an object that no longer
            // exists.
            record->objects->RemoveFront();
            if (QzObject* o = QzGetObject(id)) CallCallback(record->callback, type, 0, o, record->argument);
        }
    }
    if (record->objects) DeleteQzObjectArray(record->objects);
    if (record->scene) DeleteQzObjectArray(record->scene);
    delete[] record->defaultValue;
    delete record;
    types_[type] = nullptr;
}

void QzAttributeManager::FreeAll() {
    delete[] types_;
    types_ = nullptr;
    typeCount_ = 0;
    for (int i = 0; i < categoryCount_; ++i) {
        if (!categories_[i]) continue;
        delete[] categories_[i]->name;
        delete categories_[i];
    }
    delete[] categories_;
    categories_ = nullptr;
    categoryCount_ = 0;
}

QZERROR QzAttributeManager::PreClearAll() {
    delete[] remap_;
    remap_ = nullptr;
    remapSize_ = 0;
    // Unlike the destructor, this tells the callbacks about the objects that lose their
    // attributes, since the manager itself lives on.
    for (int i = 0; i < typeCount_; ++i) FreeType(i, true);
    FreeAll();
    return QZ_OK;
}

// ---- types ----

int QzAttributeManager::RegisterNewAttributeType(const char* name, QzGUID parameterType, QZ_CLASSID compatibleClass,
                                                 std::uint32_t flags) {
    if (!name) return -1;
    char cut[64];
    CopyName(cut, name);
    parameterType = QzReplaceOlderAttributeGuid(parameterType);
    // A known name returns its present number and keeps its own parameter type, class and flags.
    // The comparison uses the cut name, so two names alike in their first 63 characters are one
    // type.
    int existing = GetAttributeTypeByName(cut);
    if (existing >= 0) return existing;
    auto** grown = new TypeRecord*[static_cast<std::size_t>(typeCount_) + 1];
    for (int i = 0; i < typeCount_; ++i) grown[i] = types_[i];
    auto* record = new TypeRecord{};
    std::memcpy(record->name, cut, sizeof cut);
    record->parameterType = parameterType;
    record->objects = CreateQzObjectArray();
    record->scene = CreateQzObjectArray();
    record->category = -1;
    record->compatibleClass = compatibleClass;
    record->flags = flags;
    grown[typeCount_] = record;
    delete[] types_;
    types_ = grown;
    return typeCount_++;
}

void QzAttributeManager::UnRegisterAttribute(int type) {
    TypeRecord* record = Live(type);
    if (!record) return;
    while (record->objects && !record->objects->ListEmpty()) {
        record->objects->Reset();
        QZ_ID id = record->objects->GetDataId();
        QzObject* o = QzGetObject(id);
        // The loop ends because a pass shortens the list: either RemoveAttribute takes the element
        // out, or the unchanged count shows that it must be dropped by hand.
        int before = record->objects->GetCount();
        if (o && QzIsChildClassOf(o, QZCID_BEOBJECT))
            QzObjectAttributes::RemoveAttribute(static_cast<QzBeObject*>(o), type);
        // An element that removal did not take out (its object is gone or
        // no longer holds the attribute) is dropped here.
        if (record->objects->GetCount() == before) record->objects->Remove(id);
    }
    FreeType(type, false);
}

void QzAttributeManager::UnRegisterAttribute(const char* name) { UnRegisterAttribute(GetAttributeTypeByName(name)); }

int QzAttributeManager::GetAttributeTypeByName(const char* name) const {
    if (!name) return -1;
    char cut[64];
    CopyName(cut, name);
    for (int i = 0; i < typeCount_; ++i)
        if (types_[i] && std::strcmp(types_[i]->name, cut) == 0) return i;
    return -1;
}

const char* QzAttributeManager::GetAttributeNameByType(int type) const {
    TypeRecord* r = Live(type);
    return r ? r->name : nullptr;
}

void QzAttributeManager::SetAttributeNameByType(int type, const char* name) {
    if (TypeRecord* r = Live(type); r && name) CopyName(r->name, name);
}

int QzAttributeManager::IsAttributeIndexValid(int type) const { return Live(type) ? 1 : 0; }

QzGUID QzAttributeManager::GetAttributeParameterGUID(int type) const {
    TypeRecord* r = Live(type);
    return r ? r->parameterType : QzGUID{0, 0};
}
QzGUID QzAttributeManager::GetAttributeParameterGUID(const char* name) const {
    return GetAttributeParameterGUID(GetAttributeTypeByName(name));
}

int QzAttributeManager::GetAttributeParameterType(int type) const {
    // Tells apart two cases that Live would merge: a number outside the table gives -1, an
    // unregistered slot 0. A missing parameter manager also gives -1.
    if (type < 0 || type >= typeCount_) return -1;
    TypeRecord* r = types_[type];
    if (!r) return 0;
    QzParameterManager* pm = QzGetParameterManager();
    return pm ? pm->ParameterGuidToType(r->parameterType) : -1;
}
int QzAttributeManager::GetAttributeParameterType(const char* name) const {
    return GetAttributeParameterType(GetAttributeTypeByName(name));
}

QZ_CLASSID QzAttributeManager::GetAttributeCompatibleClassId(int type) const {
    TypeRecord* r = Live(type);
    return r ? r->compatibleClass : -1;
}
QZ_CLASSID QzAttributeManager::GetAttributeCompatibleClassId(const char* name) const {
    return GetAttributeCompatibleClassId(GetAttributeTypeByName(name));
}

std::uint32_t QzAttributeManager::GetAttributeFlags(int type) const {
    TypeRecord* r = Live(type);
    // An unknown type answers with the full 32 bits set, so flag tests on it succeed. Check the
    // number with IsAttributeIndexValid first where that matters.
    return r ? r->flags : 0xFFFFFFFFu;
}
std::uint32_t QzAttributeManager::GetAttributeFlags(const char* name) const {
    return GetAttributeFlags(GetAttributeTypeByName(name));
}

void QzAttributeManager::SetAttributeDefaultValue(int type, const char* value) {
    TypeRecord* r = Live(type);
    if (!r) return;
    delete[] r->defaultValue;
    r->defaultValue = value ? CopyAttributeText(value) : nullptr;
}
void QzAttributeManager::SetAttributeDefaultValue(const char* name, const char* value) {
    SetAttributeDefaultValue(GetAttributeTypeByName(name), value);
}

const char* QzAttributeManager::GetAttributeDefaultValue(int type) const {
    TypeRecord* r = Live(type);
    return r ? r->defaultValue : nullptr;
}
const char* QzAttributeManager::GetAttributeDefaultValue(const char* name) const {
    return GetAttributeDefaultValue(GetAttributeTypeByName(name));
}

void QzAttributeManager::SetAttributeCallbackFunction(int type, QzAttributeCallback callback, void* argument) {
    // SaveData writes neither callback nor argument, so their owner has to set them again after
    // the types were cleared and loaded.
    if (TypeRecord* r = Live(type)) {
        r->callback = callback;
        r->argument = argument;
    }
}
void QzAttributeManager::SetAttributeCallbackFunction(const char* name, QzAttributeCallback callback, void* argument) {
    SetAttributeCallbackFunction(GetAttributeTypeByName(name), callback, argument);
}

QzObjectArray* QzAttributeManager::GetAttributeListPtr(int type) {
    TypeRecord* r = Live(type);
    if (!r) return nullptr;
    // With a current scene the result is the scene list, otherwise the global one. The manager
    // owns it and deletes it when the type is unregistered.
    return QzGetCurrentScene() ? r->scene : r->objects;
}

QzObjectArray* QzAttributeManager::GetGlobalAttributeListPtr(int type) {
    TypeRecord* r = Live(type);
    return r ? r->objects : nullptr;
}

void QzAttributeManager::FillListByAttributes(const int* types, int count, QzObjectArray* array) {
    if (!types || !array || !QzGetCurrentScene()) return;
    for (int i = 0; i < count; ++i) {
        // Numbers outside the table are taken as unregistered types.
        if (TypeRecord* r = Live(types[i])) {
            array->Append(r->scene);
            continue;
        }
        for (int k = 0; k < count; ++k)
            if (TypeRecord* r = Live(types[k])) array->Append(r->objects);
        return;
    }
}

void QzAttributeManager::FillListByGlobalAttributes(const int* types, int count, QzObjectArray* array) {
    if (!types || !array) return;
    for (int i = 0; i < count; ++i)
        if (TypeRecord* r = Live(types[i])) array->Append(r->objects);
}

// ---- categories ----

int QzAttributeManager::AddCategory(const char* name, std::uint32_t flags) {
    if (!name) return -1;
    // A known category keeps its flags; those passed in are ignored. Names are compared in full,
    // not cut at 63 characters as type names are.
    int existing = GetCategoryByName(name);
    if (existing >= 0) return existing;
    auto** grown = new Category*[static_cast<std::size_t>(categoryCount_) + 1];
    for (int i = 0; i < categoryCount_; ++i) grown[i] = categories_[i];
    grown[categoryCount_] = new Category{CopyAttributeText(name), flags};
    delete[] categories_;
    categories_ = grown;
    return categoryCount_++;
}

void QzAttributeManager::RemoveCategory(const char* name) {
    int index = GetCategoryByName(name);
    if (index < 0) return;
    // Categories close up, unlike types, so the types that refer to them are renumbered first.
    // Removing category 1 of 0 to 2 sets the types in 1 to -1 and moves those in 2 to 1.
    for (int i = 0; i < typeCount_; ++i) {
        if (!types_[i]) continue;
        if (types_[i]->category == index)
            types_[i]->category = -1;
        else if (types_[i]->category > index)
            --types_[i]->category;
    }
    delete[] categories_[index]->name;
    delete categories_[index];
    for (int i = index; i + 1 < categoryCount_; ++i) categories_[i] = categories_[i + 1];
    --categoryCount_;
}

int QzAttributeManager::GetCategoryByName(const char* name) const {
    if (!name) return -1;
    for (int i = 0; i < categoryCount_; ++i)
        if (categories_[i] && std::strcmp(categories_[i]->name, name) == 0) return i;
    return -1;
}

const char* QzAttributeManager::GetCategoryName(int index) const {
    return IsCategoryIndexValid(index) ? categories_[index]->name : nullptr;
}

void QzAttributeManager::SetCategoryName(int index, const char* name) {
    if (!name || !IsCategoryIndexValid(index)) return;
    // Copied before the old name is deleted, so a name obtained from GetCategoryName for this
    // category can be passed in.
    char* copy = CopyAttributeText(name);
    delete[] categories_[index]->name;
    categories_[index]->name = copy;
}

std::uint32_t QzAttributeManager::GetCategoryFlags(int index) const {
    return IsCategoryIndexValid(index) ? categories_[index]->flags : 0;
}
std::uint32_t QzAttributeManager::GetCategoryFlags(const char* name) const {
    return GetCategoryFlags(GetCategoryByName(name));
}

int QzAttributeManager::IsCategoryIndexValid(int index) const {
    return (index >= 0 && index < categoryCount_ && categories_[index]) ? 1 : 0;
}

void QzAttributeManager::SetAttributeCategory(int type, const char* category) {
    // An unknown or null category name gives -1 and so takes the type out of its category.
    if (TypeRecord* r = Live(type)) r->category = GetCategoryByName(category);
}
void QzAttributeManager::SetAttributeCategory(const char* name, const char* category) {
    SetAttributeCategory(GetAttributeTypeByName(name), category);
}

const char* QzAttributeManager::GetAttributeCategory(int type) const {
    TypeRecord* r = Live(type);
    return r ? GetCategoryName(r->category) : nullptr;
}
const char* QzAttributeManager::GetAttributeCategory(const char* name) const {
    return GetAttributeCategory(GetAttributeTypeByName(name));
}

int QzAttributeManager::GetAttributeCategoryIndex(int type) const {
    TypeRecord* r = Live(type);
    return r ? r->category : 0;
}
int QzAttributeManager::GetAttributeCategoryIndex(const char* name) const {
    int type = GetAttributeTypeByName(name);
    return type < 0 ? -1 : GetAttributeCategoryIndex(type);
}

// ---- notifications ----

void QzAttributeManager::NotifyAttributeSet(int type, QzObject* object) {
    TypeRecord* r = Live(type);
    if (!r || !object) return;
    // The scene list is brought up to date before the callback runs, so a callback that reads it
    // finds an object of the scene there.
    if (object->IsInScene(QzGetCurrentScene(), nullptr) || IsInternal(object)) r->scene->AddIfNotHere(object);
    // The callback depends on AddIfNotHere adding the object: setting the attribute again on an
    // object already listed calls nothing.
    if (r->objects->AddIfNotHere(object) && r->callback) CallCallback(r->callback, type, 1, object, r->argument);
}

void QzAttributeManager::NotifyAttributeRemoved(int type, QzObject* object) {
    TypeRecord* r = Live(type);
    if (!r || !object) return;
    r->scene->Remove(object);
    if (r->objects->Remove(object) && r->callback) CallCallback(r->callback, type, 0, object, r->argument);
}

void QzAttributeManager::AddObjectToSceneLists(QzBeObject* object, QzScene* scene) {
    // The scene lists describe the current scene, so a change in another one is ignored here;
    // RebuildSceneLists picks it up when called for that scene.
    if (!object || !scene || scene != QzGetCurrentScene()) return;
    AttributeSet* set = QzObjectAttributes::GetSet(object, false);
    for (int i = 0; set && i < set->GetCount(); ++i)
        if (TypeRecord* r = Live(set->GetByIndex(i, nullptr))) r->scene->AddIfNotHere(object);
}

void QzAttributeManager::RemoveObjectFromSceneLists(QzBeObject* object, QzScene* scene) {
    if (!object || !scene || scene != QzGetCurrentScene()) return;
    AttributeSet* set = QzObjectAttributes::GetSet(object, false);
    for (int i = 0; set && i < set->GetCount(); ++i)
        if (TypeRecord* r = Live(set->GetByIndex(i, nullptr))) r->scene->Remove(object);
}

// Computes the scene lists anew from the global lists. A null scene just empties them.
void QzAttributeManager::RebuildSceneLists(QzScene* scene) {
    for (int i = 0; i < typeCount_; ++i) {
        TypeRecord* r = types_[i];
        if (!r || !r->objects || !r->scene) continue;
        r->scene->Clear();
        if (!scene) continue;
        // Walks with the list's own cursor, so nothing in the loop may move it. InsertRear needs
        // no duplicate test, as the target was just cleared and the global list is filled through
        // AddIfNotHere.
        for (r->objects->Reset(); !r->objects->EndOfList(); r->objects->Next()) {
            QzObject* o = r->objects->GetData();
            if (o && (o->IsInScene(scene, nullptr) || IsInternal(o))) r->scene->InsertRear(o);
        }
    }
}

// ---- save and load ----

QzStateChunk* QzAttributeManager::SaveData(QzObjectDescriptor*, int) {
    QzStateChunk* chunk = CreateQzStateChunk(static_cast<QZ_CLASSID>(kChunkId));
    if (!chunk) return nullptr;
    chunk->StartWrite();
    chunk->WriteIdentifier(kChunkId);
    // Both counts include slots that are not saved. Those slots get a lone 0 word, so an entry's
    // position in the file equals its number at save time, which LoadData uses as index.
    chunk->WriteInt(categoryCount_);
    chunk->WriteInt(typeCount_);
    for (int i = 0; i < categoryCount_; ++i) {
        Category* c = categories_[i];
        if (c && !(c->flags & QZ_ATTRIBUTE_NOTSAVED)) {
            chunk->WriteDword(1);
            chunk->WriteString(c->name);
            chunk->WriteDword(c->flags);
        } else {
            chunk->WriteDword(0);
        }
    }
    for (int i = 0; i < typeCount_; ++i) {
        TypeRecord* r = types_[i];
        if (r && !(r->flags & QZ_ATTRIBUTE_NOTSAVED)) {
            chunk->WriteDword(1);
            chunk->WriteString(r->name);
            chunk->WriteGuid(r->parameterType);
            chunk->WriteInt(r->category);
            chunk->WriteInt(r->compatibleClass);
            chunk->WriteDword(r->flags);
        } else {
            chunk->WriteDword(0);
        }
    }
    chunk->CloseChunk();
    return chunk;
}

QZERROR QzAttributeManager::LoadData(QzStateChunk* chunk, QzObjectDescriptor* table, int count) {
    if (!chunk) return QZERR_INVALIDPARAMETER;
    chunk->StartRead();
    if (!chunk->SeekIdentifier(kChunkId)) return QZ_OK;
    std::int32_t categoryCount = chunk->ReadInt();
    std::int32_t typeCount = chunk->ReadInt();
    // A damaged count reads as an empty table rather than a huge one.
    const std::int32_t words = static_cast<std::int32_t>(chunk->GetDataSize());
    if (categoryCount < 0 || categoryCount > words) categoryCount = 0;
    if (typeCount < 0 || typeCount > words) typeCount = 0;
    delete[] remap_;
    remap_ = new std::int32_t[static_cast<std::size_t>(typeCount > 0 ? typeCount : 1)];
    remapSize_ = typeCount;
    auto* categoryMap = new std::int32_t[static_cast<std::size_t>(categoryCount > 0 ? categoryCount : 1)];
    for (int i = 0; i < categoryCount; ++i) {
        // Stays -1 for a category that was not saved, so types that refer to it end up without a
        // category.
        categoryMap[i] = -1;
        if (!chunk->ReadDword()) continue;
        char* name = nullptr;
        chunk->ReadString(&name);
        std::uint32_t flags = chunk->ReadDword();
        categoryMap[i] = AddCategory(name, flags);
        delete[] name;
    }
    for (int i = 0; i < typeCount; ++i) {
        // Entry i will hold the number used here for the file's type i, or -1 if it was not saved.
        // If the file's type 3 is registered here as 7, remap_[3] becomes 7.
        remap_[i] = -1;
        if (!chunk->ReadDword()) continue;
        char* name = nullptr;
        chunk->ReadString(&name);
        QzGUID guid = chunk->ReadGuid();
        std::int32_t category = chunk->ReadInt();
        QZ_CLASSID cid = chunk->ReadInt();
        std::uint32_t flags = chunk->ReadDword();
        // Types already present are matched by name, so loading a further file adds just the new
        // ones.
        remap_[i] = RegisterNewAttributeType(name, guid, cid, flags);
        delete[] name;
        if (TypeRecord* r = Live(remap_[i]))
            r->category = (category >= 0 && category < categoryCount) ? categoryMap[category] : -1;
    }
    delete[] categoryMap;
    // Object chunks store the type numbers of the saving session, so they are converted here,
    // after the table is complete. remap_ is kept for RemapChunkTypes and RemapStateChunkTypes.
    for (int i = 0; table && i < count; ++i)
        if (table[i].chunk) table[i].chunk->RemapManagerInt(kGuid, remap_, remapSize_);
    return QZ_OK;
}

void QzAttributeManager::RemapChunkTypes(QzStateChunk* chunk) { Remap(chunk, false); }
// State chunks carry a further sequence of sub-chunks between the object ids and the type numbers,
// which Remap has to step over.
void QzAttributeManager::RemapStateChunkTypes(QzStateChunk* chunk) { Remap(chunk, true); }

void QzAttributeManager::Remap(QzStateChunk* chunk, bool state) {
    // A chunk with a manager list is left to RemapManagerInt in LoadData; this path is for chunks
    // without one. The cursor must stand at the object id sequence.
    if (!chunk || chunk->GetManagerList() || !chunk->GetCursor()) return;
    std::int32_t n = chunk->StartReadSequence();
    // A count the chunk cannot hold is a damaged block, left as it is.
    if (!chunk->CheckCount(n, 1)) {
        chunk->SeekIdentifier(kAttributeBlockId);
        return;
    }
    for (int i = 0; i < n; ++i) chunk->ReadObjectIDSequence();
    if (state) {
        std::int32_t subs = chunk->StartReadSequence();
        if (!chunk->CheckCount(subs, 1)) {
            chunk->SeekIdentifier(kAttributeBlockId);
            return;
        }
        // Read to advance the cursor; ReadSubChunk hands over a chunk, so it is deleted at once.
        for (int i = 0; i < subs; ++i) DeleteQzStateChunk(chunk->ReadSubChunk());
    }
    const std::uint32_t position = chunk->GetCursor()->position;
    // The header takes three words, the count and the two GUID halves, and n numbers follow. At
    // position 10 with n = 4, words 10 to 16 are used, so the data size must be at least 17.
    if (n < 0 || position + 3 + static_cast<std::uint32_t>(n) > chunk->GetDataSize()) {
        chunk->SeekIdentifier(kAttributeBlockId);
        return;
    }
    std::uint32_t* data = chunk->GetData();
    const std::int32_t count = static_cast<std::int32_t>(data[position]);
    const QzGUID guid{data[position + 1], data[position + 2]};
    // Writing the same header back where it was read registers the
    // sequence with the chunk, so a later read does not convert it again.
    chunk->StartManagerSequence(guid, count);
    // Fetched again in case the write moved the buffer.
    data = chunk->GetData();
    if (remap_) {
        for (int i = 0; i < n; ++i) {
            auto& word = data[position + 3 + static_cast<std::uint32_t>(i)];
            auto value = static_cast<std::int32_t>(word);
            // Numbers outside the table, -1 included, are left as they are; without the test they
            // would read beyond remap_.
            if (value >= 0 && value < remapSize_) word = static_cast<std::uint32_t>(remap_[value]);
        }
    }
    // The cursor goes back to the start of the block, so that the caller can read it from there
    // with the new numbers.
    chunk->SeekIdentifier(kAttributeBlockId);
}
