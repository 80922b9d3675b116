// The GridManager of the engine: one global instance, registered when the
// engine library loads. Callbacks: PostClearAll, OnQzInit, PreSave, PostLoad.
//
// It owns the table of layer types (name, colour, associated parameter
// type), publishes the type names as the enumeration "Layer Type", manages
// grid classifications (attributes of the category "Grid Classification"),
// lists the grids (objects carrying the "Grid" attribute) and keeps the
// layer-type values of "Layer Type" parameters consistent across saving and
// loading.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Qz2/QzManager.h"
#include "WyColor.h"

struct WyVector;
class QzGrid;

class QzGridManager : public QzBaseManager {
public:
    static constexpr QzGUID kGuid{0x7F004791, 0};
    static constexpr std::uint32_t kCallbackMask = 0x8860;
    // The enumeration parameter type listing the layer types.
    static constexpr QzGUID kLayerTypeGuid{0x4A39553C, 0x1AC94677};
    // Associated parameter types: the invalid type's and every other type's.
    static constexpr QzGUID kNoParameterGuid{0x1CB10760, 0x419F50C5};
    static constexpr QzGUID kIntegerGuid{0x5A5716FD, 0x44E276D7};

    QzGridManager();
    ~QzGridManager() override;

    // Writes an empty chunk after renumbering the saved "Layer Type" values,
    // so that the load side always receives its chunk and maps them back.
    QzStateChunk* SaveData(QzObjectDescriptor* table, int count) override;
    QZERROR LoadData(QzStateChunk* chunk, QzObjectDescriptor* table, int count) override;
    QZERROR PostClearAll() override;
    QZERROR OnQzInit() override;
    QZERROR PostLoad() override;
    QZERROR PreSave() override;
    std::uint32_t GetCallbackMask() override { return kCallbackMask; }

    // Layer types. Type 0 is the invalid type, type 1 the default type.
    int RegisterType(const char* name);
    int UnRegisterType(const char* name);
    int GetTypeFromName(const char* name);
    char* GetTypeName(int type);
    int SetTypeName(int type, const char* name);
    int GetLayerTypeCount() const { return static_cast<int>(names_.size()); }
    int GetAssociatedColor(int type, WyColor* colour);
    int SetAssociatedColor(int type, WyColor* colour);
    QzGUID GetAssociatedParam(int type);
    int SetAssociatedParam(int type, QzGUID parameterType);
    // The declaration last given to the "Layer Type" enumeration.
    const char* GetLayerTypeDeclaration() const { return declaration_.c_str(); }

    // Classifications.
    int RegisterClassification(const char* name);
    int GetClassificationFromName(const char* name);
    char* GetClassificationName(int type);
    int GetGridClassificationCatego() const { return classificationCategory_; }
    // The attribute type "Grid" (-1 before the manager was initialised).
    int GetGridAttributeType() const { return gridAttribute_; }

    // Grids.
    void AddGridObjects(QzObjectArray* array);
    void AddGridObject(Qz3dEntity* entity);
    void RemoveGridObject(Qz3dEntity* entity);
    void RemoveGridObjects(QzObjectArray* array);
    void RemoveAllObjects();
    QzObjectArray* GetGridArray(int mode);
    int GetGridObjectCount(int mode);
    QzGrid* GetGridObject(int index, int mode);
    QzGrid* GetNearestGrid(WyVector* position, Qz3dEntity* reference);
    QzGrid* GetPreferredGrid(WyVector* position, Qz3dEntity* reference);
    int IsInGrid(QzGrid* grid, WyVector* position, Qz3dEntity* reference);
    QzGrid* GetNearestGrid(Qz3dEntity* entity);
    QzGrid* GetPreferredGrid(Qz3dEntity* entity);
    int IsInGrid(QzGrid* grid, Qz3dEntity* entity);

    // A layer of `type` is being saved: the type receives the next compact
    // index when it has none yet.
    void NotifyLayerTypeSaved(int type);

private:
    void Reset();
    void SetDefaultTypes();

    // Save/load remapping.
    std::vector<std::int32_t> remap_;
    bool remapActive_ = false;
    std::int32_t remapFill_ = 0;
    std::vector<QZ_ID> loadedParameters_;
    bool parametersActive_ = false;

    int gridAttribute_ = -1;
    int classificationCategory_ = -1;

    std::vector<std::string> names_;
    std::vector<WyColor> colours_;
    std::vector<QzGUID> parameters_;
    std::string declaration_;
};
