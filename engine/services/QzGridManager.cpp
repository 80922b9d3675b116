// The grid manager: layer types and their "Layer Type" enumeration, grid
// classifications, the grid lists and the renumbering of layer-type values
// across saving and loading.
#include "Qz2/QzGridManager.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "Qz2/QzAttributeManager.h"
#include "Qz2/QzAttributeSet.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzFile.h"
#include "Qz2/QzGrid.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzParameter.h"
#include "Qz2/QzParameterManager.h"
#include "Qz2/QzStateChunk.h"
#include "WyVector.h"

namespace {

// Keeps the table of layer types and uses attributes to mark grids and their classifications.
// Names, colours and parameter GUIDs sit in three parallel vectors indexed by type number, where 0
// means no type and 1 is the default. Position searches walk the grid attribute's list and compare
// in each grid's local frame. Type numbers depend on the session, so saving renumbers them
// compactly through PreSave, NotifyLayerTypeSaved and SaveData, while LoadData and PostLoad map
// them back by name. Both directions share remap_, with a different meaning in each.
constexpr const char* kInvalidTypeName = "invalid layer type";
constexpr const char* kDefaultTypeName = "- default -";
// The nearest float to 1/255, which the colour scalings use.
constexpr float kByteScale = 0.003921569f;
// Identifier of the (otherwise empty) chunk the manager saves.
constexpr std::uint32_t kChunkId = 1;

WyColor DefaultTypeColour() {
    auto bits = [](std::uint32_t b) {
        // Copies the bits with memcpy, which sets the exact float without breaking the aliasing
        // rules a pointer cast would.
        float f;
        std::memcpy(&f, &b, sizeof f);
        return f;
    };
    WyColor c;
    c.r = bits(0x3F68E8E9);
    c.g = bits(0x3F68E8E9);
    c.b = bits(0x3E44C4C5);
    c.a = bits(0x3F800000);
    return c;
}

void IgnoreGridAttribute(int, int, QzBeObject*, void*) {}

QzBeObject* AsBeObject(QzObject* object) {
    return (object && QzIsChildClassOf(object, QZCID_BEOBJECT)) ? static_cast<QzBeObject*>(object) : nullptr;
}

// Accepts derived classes too; null and objects of other classes give null, so callers can pass
// any lookup result.
QzGrid* AsGrid(QzObject* object) {
    return (object && QzIsChildClassOf(object, QZCID_GRID)) ? static_cast<QzGrid*>(object) : nullptr;
}

// The class is checked before the cast, and the GUID after it, so that parameters of other types
// are left out of the renumbering.
QzParameterOut* AsLayerTypeParameter(QzObject* object) {
    if (!object || !QzIsChildClassOf(object, QZCID_PARAMETEROUT)) return nullptr;
    auto* p = static_cast<QzParameterOut*>(object);
    return p->GetGUID() == QzGridManager::kLayerTypeGuid ? p : nullptr;
}

}  // namespace

QzGridManager::QzGridManager() {
    guid_ = kGuid;
    // Fills the tables at once, so they hold entries 0 and 1 even before OnQzInit; the enumeration
    // and the attributes wait for Reset.
    SetDefaultTypes();
    QzRegisterNewManager(this);
}

QzGridManager::~QzGridManager() { QzUnRegisterManager(this); }

// Entry 0 must stay reserved, because GetTypeFromName returns 0 for an unknown name. The
// placeholder name of entry 1 is replaced in Reset.
void QzGridManager::SetDefaultTypes() {
    names_.assign({kInvalidTypeName, "xxx"});
    colours_.assign({WyColor{0.0f, 0.0f, 0.0f, 1.0f}, DefaultTypeColour()});
    parameters_.assign({kNoParameterGuid, kIntegerGuid});
}

// Returns to the two built-in types, discarding the registered ones, and sets up the enumeration,
// categories and grid attribute again.
void QzGridManager::Reset() {
    SetDefaultTypes();
    // The enumeration has to be registered before SetTypeName, which replaces its declaration.
    QzRegisterNewEnum(kLayerTypeGuid, "Layer Type", "*=1");
    SetTypeName(1, kDefaultTypeName);
    QzAttributeManager* attributes = QzGetAttributeManager();
    if (!attributes) return;
    attributes->AddCategory("Grid Manager", 4);
    // Must exist before RegisterClassification below puts a type into it by name.
    classificationCategory_ = attributes->AddCategory("Grid Classification", 0);
    gridAttribute_ = attributes->RegisterNewAttributeType("Grid", QzGUID{0, 0}, QZCID_3DENTITY, 4);
    attributes->SetAttributeCategory(gridAttribute_, "Grid Manager");
    attributes->SetAttributeCallbackFunction(gridAttribute_, &IgnoreGridAttribute, nullptr);
    RegisterClassification("- Default Grid Class -");
}

QZERROR QzGridManager::PostClearAll() {
    Reset();
    return QZ_OK;
}

QZERROR QzGridManager::OnQzInit() {
    Reset();
    return QZ_OK;
}

// ---- layer types ----

int QzGridManager::RegisterType(const char* name) {
    if (!name) return 0;
    // Returns the existing number for a known name, so registering twice adds nothing.
    if (int existing = GetTypeFromName(name)) return existing;
    // The three vectors grow together, since one type number indexes them all.
    names_.emplace_back();
    colours_.emplace_back();
    parameters_.emplace_back();
    // One component of the random colour keeps only 7 bits, so that no
    // type is drawn as a bright white.
    int e = (std::rand() & 1) + (std::rand() & 1);
    // The sum of two random bits is 1 half the time, so red is the limited component twice as
    // often as green or blue. Seven bits reach 127, which scales to about 0.498.
    int red = std::rand() & (e == 1 ? 0x7F : 0xFF);
    int green = std::rand() & (e == 0 ? 0x7F : 0xFF);
    int blue = std::rand() & (e == 2 ? 0x7F : 0xFF);
    WyColor& c = colours_.back();
    c.r = static_cast<float>(red) * kByteScale;
    c.g = static_cast<float>(green) * kByteScale;
    c.b = static_cast<float>(blue) * kByteScale;
    c.a = 1.0f;
    parameters_.back() = kIntegerGuid;
    int index = GetLayerTypeCount() - 1;
    // Comes after the tables have grown, as SetTypeName accepts existing numbers alone and writes
    // all names into the declaration.
    SetTypeName(index, name);
    return index;
}

int QzGridManager::UnRegisterType(const char*) { return 0; }

// Returns 0 both for an unknown name and for entry 0, so callers read 0 as not found. The
// comparison is case-sensitive.
int QzGridManager::GetTypeFromName(const char* name) {
    if (!name) return 0;
    for (int i = GetLayerTypeCount() - 1; i >= 0; --i)
        if (names_[static_cast<std::size_t>(i)] == name) return i;
    return 0;
}

char* QzGridManager::GetTypeName(int type) {
    if (type < 0 || type >= GetLayerTypeCount()) return nullptr;
    // Points into the stored string, so registering or renaming types, or a Reset, can invalidate
    // it; callers should not keep it.
    return names_[static_cast<std::size_t>(type)].data();
}

int QzGridManager::SetTypeName(int type, const char* name) {
    if (type < 0 || type >= GetLayerTypeCount() || !name) return QZERR_NOTPRESENT;
    // Names have to be unique for lookups to work. A type's own present name is refused as well.
    if (GetTypeFromName(name) != 0) return QZERR_ALREADYPRESENT;
    names_[static_cast<std::size_t>(type)] = name;
    // The declaration grows with the names (which loaded files supply), so
    // it is built without any fixed limit.
    std::string text = names_[1] + "=1";
    // Entry 0 is left out. With one added type named grass the text is "- default -=1,grass=2".
    for (int i = 2; i < GetLayerTypeCount(); ++i)
        text += "," + names_[static_cast<std::size_t>(i)] + "=" + std::to_string(i);
    // Kept in a member, so the pointer passed on remains valid after this method returns.
    declaration_ = std::move(text);
    QzChangeEnumDeclaration(kLayerTypeGuid, declaration_.c_str());
    return QZ_OK;
}

int QzGridManager::GetAssociatedColor(int type, WyColor* colour) {
    if (type < 0 || type >= GetLayerTypeCount()) return QZERR_INVALIDPARAMETER;
    if (colour) *colour = colours_[static_cast<std::size_t>(type)];
    return QZ_OK;
}

int QzGridManager::SetAssociatedColor(int type, WyColor* colour) {
    if (type < 0 || type >= GetLayerTypeCount() || !colour) return QZERR_INVALIDPARAMETER;
    colours_[static_cast<std::size_t>(type)] = *colour;
    return QZ_OK;
}

QzGUID QzGridManager::GetAssociatedParam(int type) {
    // An unknown type gives the same GUID as entry 0, so the result does not tell the two apart.
    if (type < 0 || type >= GetLayerTypeCount()) return kNoParameterGuid;
    return parameters_[static_cast<std::size_t>(type)];
}

int QzGridManager::SetAssociatedParam(int type, QzGUID parameterType) {
    if (type < 0 || type >= GetLayerTypeCount()) return QZERR_INVALIDPARAMETER;
    parameters_[static_cast<std::size_t>(type)] = parameterType;
    return QZ_OK;
}

// ---- classifications ----

int QzGridManager::RegisterClassification(const char* name) {
    QzAttributeManager* attributes = QzGetAttributeManager();
    if (!attributes || !name) return -1;
    int type = attributes->RegisterNewAttributeType(name, QzGUID{0, 0}, QZCID_3DENTITY, 0);
    // The category is found by name, so Reset must have added it first.
    attributes->SetAttributeCategory(type, "Grid Classification");
    return type;
}

int QzGridManager::GetClassificationFromName(const char* name) {
    QzAttributeManager* attributes = QzGetAttributeManager();
    return attributes ? attributes->GetAttributeTypeByName(name) : -1;
}

char* QzGridManager::GetClassificationName(int type) {
    QzAttributeManager* attributes = QzGetAttributeManager();
    return attributes ? const_cast<char*>(attributes->GetAttributeNameByType(type)) : nullptr;
}

// ---- grids ----

void QzGridManager::AddGridObjects(QzObjectArray* array) {
    if (!array) return;
    for (array->Reset(); !array->EndOfList(); array->Next())
        if (QzBeObject* object = AsBeObject(array->GetData())) QzObjectAttributes::SetAttribute(object, gridAttribute_);
}

void QzGridManager::AddGridObject(Qz3dEntity*) {}

void QzGridManager::RemoveGridObject(Qz3dEntity* entity) {
    if (entity) QzObjectAttributes::RemoveAttribute(entity, gridAttribute_);
}

void QzGridManager::RemoveGridObjects(QzObjectArray* array) {
    if (!array) return;
    // The ids are copied first because the array may be the attribute's own list, as GetGridArray
    // returns it, and removing the attribute could change that list during the walk.
    std::vector<QZ_ID> ids;
    for (array->Reset(); !array->EndOfList(); array->Next()) ids.push_back(array->GetDataId());
    for (QZ_ID id : ids)
        if (QzBeObject* object = AsBeObject(QzGetObject(id)))
            QzObjectAttributes::RemoveAttribute(object, gridAttribute_);
}

void QzGridManager::RemoveAllObjects() {
    QzAttributeManager* attributes = QzGetAttributeManager();
    if (QzObjectArray* list = attributes ? attributes->GetAttributeListPtr(gridAttribute_) : nullptr) list->Clear();
}

// Mode 0 gives the attribute's list and mode 1 its global list; another mode, or no attribute
// manager, gives null, which the callers here treat as no grids.
QzObjectArray* QzGridManager::GetGridArray(int mode) {
    QzAttributeManager* attributes = QzGetAttributeManager();
    if (!attributes) return nullptr;
    if (mode == 0) return attributes->GetAttributeListPtr(gridAttribute_);
    if (mode == 1) return attributes->GetGlobalAttributeListPtr(gridAttribute_);
    return nullptr;
}

int QzGridManager::GetGridObjectCount(int mode) {
    QzObjectArray* list = GetGridArray(mode);
    return list ? list->GetCount() : 0;
}

QzGrid* QzGridManager::GetGridObject(int index, int mode) {
    QzObjectArray* list = GetGridArray(mode);
    return list ? AsGrid(list->PositionFind(index)) : nullptr;
}

QzGrid* QzGridManager::GetNearestGrid(WyVector* position, Qz3dEntity* reference) {
    QzObjectArray* list = GetGridArray(0);
    if (!list || !position) return nullptr;
    // Working from copied ids leaves the list's cursor free while methods of the grids are called.
    std::vector<QZ_ID> ids;
    for (list->Reset(); !list->EndOfList(); list->Next()) ids.push_back(list->GetDataId());
    QzGrid* best = nullptr;
    // Also the search limit: a grid this far away or farther is not found, and with no active grid
    // nearer the result is null.
    float bestDistance = 1e8f;
    for (QZ_ID id : ids) {
        QzGrid* grid = AsGrid(QzGetObject(id));
        if (!grid || !grid->IsActive()) continue;
        WyVector local;
        grid->InverseTransform(&local, position, reference);
        // The centre in local units, where y runs from 0 to 1: a grid of 10 by 20 cells has it at
        // (5, 0.5, 10).
        WyVector centre(static_cast<float>(grid->GetWidth()) * 0.5f, 0.5f,
                        static_cast<float>(grid->GetLength()) * 0.5f);
        WyVector d = local - centre;
        // The distance is in local units, not world units, so a grid with large cells seems nearer
        // than one with small cells at the same world distance.
        float distance = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        // On a tie the grid earlier in the list stays.
        if (distance < bestDistance) {
            bestDistance = distance;
            best = grid;
        }
    }
    return best;
}

int QzGridManager::IsInGrid(QzGrid* grid, WyVector* position, Qz3dEntity* reference) {
    if (!grid || !position || !grid->IsActive()) return 0;
    WyVector local;
    grid->InverseTransform(&local, position, reference);
    // Lower bounds belong to the grid and upper ones do not: with a width of 10, x 9.99 is inside
    // and 10 is outside. Two grids that share a border therefore do not both claim it.
    return (local.x >= 0.0f && local.x < static_cast<float>(grid->GetWidth()) && local.z >= 0.0f &&
            local.z < static_cast<float>(grid->GetLength()) && local.y >= 0.0f && local.y < 1.0f)
               ? 1
               : 0;
}

QzGrid* QzGridManager::GetPreferredGrid(WyVector* position, Qz3dEntity* reference) {
    QzObjectArray* list = GetGridArray(0);
    if (!list || !position) return nullptr;
    std::vector<QZ_ID> ids;
    for (list->Reset(); !list->EndOfList(); list->Next()) ids.push_back(list->GetDataId());
    QzGrid* best = nullptr;
    // Serves as a floor: a grid needs a priority above it to be chosen. Equal priorities leave the
    // earlier grid in place.
    int bestPriority = -100000000;
    for (QZ_ID id : ids) {
        QzGrid* grid = AsGrid(QzGetObject(id));
        if (!grid || !IsInGrid(grid, position, reference)) continue;
        if (grid->GetPriority() > bestPriority) {
            bestPriority = grid->GetPriority();
            best = grid;
        }
    }
    return best;
}

QzGrid* QzGridManager::GetNearestGrid(Qz3dEntity*) { return nullptr; }
QzGrid* QzGridManager::GetPreferredGrid(Qz3dEntity*) { return nullptr; }
int QzGridManager::IsInGrid(QzGrid*, Qz3dEntity*) { return 1; }

// ---- saving and loading ----

QZERROR QzGridManager::PreSave() {
    // While saving, remap_ is indexed by the present type and holds the number for the file, with
    // 0 for a type not saved so far. The default type stays 1, so new numbers start at 2.
    remap_.assign(names_.size(), 0);
    if (remap_.size() > 1) remap_[1] = 1;
    remapFill_ = 2;
    remapActive_ = true;
    return QZ_OK;
}

// Numbers types in the order in which they are first reported: if type 5 comes first and then type
// 3, they become 2 and 3. Repeated reports change nothing, and outside a save the call is ignored.
void QzGridManager::NotifyLayerTypeSaved(int type) {
    if (!remapActive_ || type < 0 || type >= static_cast<int>(remap_.size())) return;
    std::int32_t& entry = remap_[static_cast<std::size_t>(type)];
    if (entry == 0) entry = remapFill_++;
}

// Rewrites layer-type values inside parameter chunks that are already written, so it must run
// after the types have been reported. The live parameters keep their values.
QzStateChunk* QzGridManager::SaveData(QzObjectDescriptor* table, int count) {
    if (remapActive_ && table) {
        for (int i = 0; i < count; ++i) {
            QzObjectDescriptor& d = table[i];
            if (!d.chunk || !QzIsChildClassOf(d.classId, QZCID_PARAMETEROUT)) continue;
            if (!AsLayerTypeParameter(QzGetObject(d.id))) continue;
            QzStateChunk* chunk = d.chunk;
            chunk->StartRead();
            // The steps from here follow the layout of the parameter's chunk to reach the value; a
            // chunk without this section, or with another dword after the GUID, is left as it is.
            if (!chunk->SeekIdentifier(64)) continue;
            chunk->ReadGuid();
            if (chunk->ReadDword() != 1) continue;
            chunk->ReadDword();
            std::uint32_t at = chunk->GetCursor()->position;
            // Stops a read past the end of a chunk that finishes before the value.
            if (at >= chunk->GetDataSize()) continue;
            std::uint32_t& v = chunk->GetData()[at];
            // With types 5 and 3 saved as 2 and 3, a stored 5 becomes 2. A type that no saved
            // layer reported, or a number outside the table, becomes 0.
            v = (v < remap_.size()) ? static_cast<std::uint32_t>(remap_[v]) : 0u;
        }
    }
    remap_.clear();
    remapActive_ = false;
    QzStateChunk* chunk = CreateQzStateChunk(0);
    if (!chunk) return nullptr;
    chunk->StartWrite();
    // The content is never read back, but LoadData gives up without a chunk.
    chunk->WriteIdentifier(kChunkId);
    chunk->WriteDword(0);
    chunk->CloseChunk();
    return chunk;
}

// Builds the table that PostLoad applies. Here remap_ runs the other way: slot 0 holds the present
// type for file number 2, slot 1 the one for 3.
QZERROR QzGridManager::LoadData(QzStateChunk* chunk, QzObjectDescriptor* table, int count) {
    remap_.clear();
    remapActive_ = false;
    loadedParameters_.clear();
    parametersActive_ = false;
    if (!chunk) return QZERR_INVALIDPARAMETER;
    remapActive_ = true;
    parametersActive_ = true;
    // Taken before the loop registers anything. With just the built-in types present, new names
    // are numbered from 2 in file order, so the stored values already fit and no parameters are
    // collected.
    const bool hadUserTypes = GetLayerTypeCount() > 2;
    std::vector<std::string> seen;
    for (int i = 0; table && i < count; ++i) {
        QzObjectDescriptor& d = table[i];
        const char* name = d.name;
        // The default type keeps number 1 and must take no slot, and a repeated name must not take
        // a second one, or the later slots would no longer match the numbers given out while
        // saving.
        if (d.classId == QZCID_LAYER && name && std::strcmp(name, kDefaultTypeName) != 0 &&
            std::find(seen.begin(), seen.end(), name) == seen.end()) {
            seen.emplace_back(name);
            int type = GetTypeFromName(name);
            if (type == 0) type = RegisterType(name);
            remap_.push_back(type);
        } else if (hadUserTypes && QzIsChildClassOf(d.classId, QZCID_PARAMETEROUT) && d.object) {
            // Parameters are collected by id, whatever their type, and PostLoad picks out those
            // that hold layer types.
            loadedParameters_.push_back(d.object->GetID());
        }
    }
    return QZ_OK;
}

QZERROR QzGridManager::PostLoad() {
    if (remapActive_ && parametersActive_) {
        for (QZ_ID id : loadedParameters_) {
            QzParameterOut* p = AsLayerTypeParameter(QzGetObject(id));
            if (!p) continue;
            // Starts at 0, below the range that is mapped, in case GetValue writes nothing.
            std::int32_t v = 0;
            p->GetValue(&v, 0);
            // Values 0 and 1 mean the same in each session and stay, as do values without a slot.
            // A file value of 3 reads slot 1; if that holds 7, the parameter is set to 7.
            if (v >= 2 && static_cast<std::size_t>(v - 2) < remap_.size()) {
                std::int32_t mapped = remap_[static_cast<std::size_t>(v - 2)];
                p->SetValue(&mapped, sizeof mapped);
            }
        }
    }
    // Cleared so that no mapping from this load is applied to a later one.
    remap_.clear();
    remapActive_ = false;
    loadedParameters_.clear();
    parametersActive_ = false;
    return QZ_OK;
}
