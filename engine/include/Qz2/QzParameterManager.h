// The parameter manager: the table of parameter types, their derivation,
// the registry of parameter operations, and the enum, flags and structure
// declarations.
//
// The in-memory records here hold native pointers: QZ_PARAMETER_TYPE,
// QzOperationEntry, QzOperationNode, QzOperationDesc and the 12-byte enum,
// flags and structure records of 32-bit builds widen to 64-bit pointers.
// None of them is written to a file as is.
#pragma once

#include <cstdint>
#include <vector>
#include <unordered_map>

#include "Qz2/QzErrors.h"
#include "Qz2/QzManager.h"
#include "Qz2/QzTypes.h"

class QzParameterOut;
class QzParameterIn;

// QZ_PARAMETER_TYPE::TypeFlags.
enum : std::uint32_t {
    QZ_PARAMTYPE_VARSIZE = 1,
    QZ_PARAMTYPE_HIDDEN = 4,
    QZ_PARAMTYPE_FLAGS = 8,
    QZ_PARAMTYPE_STRUCT = 16,
    QZ_PARAMTYPE_ENUM = 32,
};

// QZ_PARAMETER_TYPE::ClassID of enum, flags and structure types; no class
// of the class table has these ids.
enum : QZ_CLASSID {
    QZ_PARAMKIND_ENUM = 94,
    QZ_PARAMKIND_FLAGS = 95,
    QZ_PARAMKIND_STRUCT = 96,
};

// Modes of the save/load and string functions.
enum : int {
    QZ_PARAMSAVE = 0,      // make a chunk holding the value
    QZ_PARAMLOAD = 1,      // read the value from the chunk
    QZ_PARAMTOTEXT = 0,    // write the value's text, answer the bytes needed
    QZ_PARAMFROMTEXT = 1,  // set the value from the text
};

using QZ_PARAMETERCREATEFUNCTION = QZERROR (*)(QzParameterOut* parameter);
using QZ_PARAMETERDELETEFUNCTION = void (*)(QzParameterOut* parameter);
using QZ_PARAMETERSAVELOADFUNCTION = void (*)(QzParameterOut* parameter, QzStateChunk** chunk, int mode);
using QZ_PARAMETERSTRINGFUNCTION = int (*)(QzParameterOut* parameter, char* text, int mode);
// Edit-panel creator of the editing interfaces; opaque to the engine.
using QZ_PARAMETERUIFUNCTION = void*;

// Description of a parameter type (92 bytes in 32-bit builds; the five
// function fields are native pointers here).
struct QZ_PARAMETER_TYPE {
    QzGUID Guid;
    QzGUID DerivedFrom;  // null GUID for none
    char TypeName[32];
    std::int32_t Valid;
    std::int32_t DefaultSize;
    QZ_PARAMETERCREATEFUNCTION CreateDefaultFunction;
    QZ_PARAMETERDELETEFUNCTION DeleteFunction;
    QZ_PARAMETERSAVELOADFUNCTION SaveLoadFunction;
    QZ_PARAMETERSTRINGFUNCTION StringFunction;
    QZ_PARAMETERUIFUNCTION UIFunction;
    std::int32_t Reserved;
    std::int32_t TableIndex;  // record of Enums, Flags or Structs; -1 after an engine end until declared again
    std::uint32_t TypeFlags;
    QZ_CLASSID ClassID;
};

using QzOperationFunction = void (*)(QzParameterOut* result, QzParameterIn* first, QzParameterIn* second);

// One node of an operation's function tree: levels keyed by the first
// input type, the second input type and the result type.
struct QzOperationNode {
    QzGUID Key;
    std::int32_t ChildCount;
    union {
        QzOperationNode* Children;     // first and second levels
        QzOperationFunction Function;  // third level
    };
};

// The storage behind one level of an operation's function tree, private to
// the parameter manager. The records above only point into `nodes`; a node
// of the first two levels owns the store at the same index of `children`.
// Moving a store keeps its buffer, so only a store's own growth moves the
// nodes that its owner record points at.
struct QzOperationNodeStore {
    std::vector<QzOperationNode> nodes;
    std::vector<QzOperationNodeStore> children;
};

struct QzOperationEntry {
    char Name[32];
    QzGUID Guid;
    std::int32_t NodeCount;
    QzOperationNode* Nodes;
    std::int32_t Valid;
};

struct QzOperationDesc {
    QzGUID OpGuid;
    QzGUID P1Guid;
    QzGUID P2Guid;
    QzGUID ResGuid;
    QzOperationFunction Fct;
};

struct QzEnumStruct {
    std::int32_t NbItems;
    std::int32_t* Values;
    char** Names;
};
struct QzFlagsStruct {
    std::int32_t NbItems;
    std::int32_t* Values;
    char** Names;
};
struct QzStructStruct {
    std::int32_t NbMembers;
    QzGUID* Guids;
    char** Names;
};

extern QzEnumStruct* Enums;
extern int NbEnumDefined;
extern QzFlagsStruct* Flags;
extern int NbFlagsDefined;
extern QzStructStruct* Structs;
extern int NbStructDefined;

// GUIDs of the types the engine itself refers to.
inline constexpr QzGUID QZPARAM_NULL{0x1CB10760, 0x419F50C5};
inline constexpr QzGUID QZPARAM_INTEGER{0x5A5716FD, 0x44E276D7};
inline constexpr QzGUID QZPARAM_STRING{0x6BD010E2, 0x115617EA};
inline constexpr QzGUID QZPARAM_BEOBJECT{0x71D80779, 0x402F42F3};
inline constexpr QzGUID QZPARAM_MESSAGE{0x03881E12, 0x5BA34E2B};
inline constexpr QzGUID QZPARAM_ATTRIBUTE{0x3EA34EE9, 0x09FA5366};
inline constexpr QzGUID QZPARAM_STATE{0xABE13353, 0xA2834124};
inline constexpr QzGUID QZPARAM_CRITICALSECTION{0x9438212A, 0xC2F4312C};
inline constexpr QzGUID QZPARAM_SYNCHRO{0x2314A763, 0xC2F49238};
// Type GUIDs of earlier files and the types that replace them.
inline constexpr QzGUID QZPARAM_OLDMESSAGE{0x213661CC, 0x7D1A2D54};
inline constexpr QzGUID QZPARAM_OLDATTRIBUTE{0x13B97E4C, 0x982E8B4F};

// The manager of the parameter and behavior editing interfaces; it adds
// three operations after those of QzBaseManager.
inline constexpr QzGUID QZ_INTERFACEMANAGER_GUID{0x9A4B8E3D, 0};
class QzParameterInterfaceManager : public QzBaseManager {
public:
    virtual QZ_PARAMETERUIFUNCTION GetParameterUIFunction(QZ_PARAMETER_TYPE* type) = 0;
    virtual int EditBehaviorDialog(QzBehavior* behavior, int reserved) = 0;
    virtual int EditParameterOperationDialog(QzBehavior* behavior, int reserved) = 0;
};

class QzParameterManager {
public:
    constexpr QzParameterManager() = default;
    ~QzParameterManager();
    QzParameterManager(const QzParameterManager&) = delete;
    QzParameterManager& operator=(const QzParameterManager&) = delete;

    // Type table.
    QZERROR RegisterParameterType(QZ_PARAMETER_TYPE* type);
    QZERROR UnRegisterParameterType(QzGUID guid);
    int GetParameterTypesCount() const { return TypeCount(); }
    int IsValidType(int type) const;
    QZ_PARAMETER_TYPE* GetParameterTypeDescription(int type);
    QZ_PARAMETER_TYPE* GetParameterTypeDescription(QzGUID guid);
    int IsParameterTypeToBeShown(int type);
    int IsParameterTypeToBeShown(QzGUID guid);
    int ParameterGuidToType(QzGUID guid) const;
    char* ParameterGuidToName(QzGUID guid);
    int ParameterNameToType(const char* name) const;
    QzGUID ParameterNameToGuid(const char* name) const;
    QzGUID ParameterTypeToGuid(int type) const;
    char* ParameterTypeToName(int type);
    int GetParameterSize(int type) const;
    QZ_CLASSID TypeToClassID(int type) const;
    QZ_CLASSID GuidToClassID(QzGUID guid) const;
    QzGUID ClassIDToGuid(QZ_CLASSID cid) const;
    int ClassIDToType(QZ_CLASSID cid) const;
    int GetParameterTypeParentGuid(int type, QzGUID& out) const;
    int GetParameterGuidParentGuid(QzGUID guid, QzGUID& out) const;
    int GetParameterTypeParentType(int type, int& out) const;
    int IsDerivedFrom(int a, int b) const;
    int IsDerivedFrom(QzGUID a, QzGUID b) const;
    QzParameterOut* CreateParameterOut(QzGUID type, void* ignored, char* name);

    // Operation registry.
    int RegisterOperationType(QzGUID guid, const char* name);
    QZERROR UnRegisterOperationType(QzGUID guid);
    QZERROR UnRegisterOperationType(const char* name);
    QZERROR RegisterOperationFunction(QzGUID& operation, QzGUID& result, QzGUID& first, QzGUID& second,
                                      QzOperationFunction function);
    QZERROR UnRegisterOperationFunction(QzGUID& operation, QzGUID& result, QzGUID& first, QzGUID& second);
    QzOperationFunction GetOperationFunction(QzGUID& operation, QzGUID& result, QzGUID& first, QzGUID& second);
    int GetAvailableOperationsDesc(QzGUID& operation, QzParameterOut* result, QzParameterIn* first,
                                   QzParameterIn* second, QzOperationDesc* out);
    int OperationGuidToCode(QzGUID guid) const;
    char* OperationGuidToName(QzGUID guid);
    QzGUID OperationCodeToGuid(int code) const;
    char* OperationCodeToName(int code);
    int OperationNameToCode(const char* name) const;
    QzGUID OperationNameToGuid(const char* name) const;
    int GetOperationTypesCount() const { return OperationCount(); }
    QzOperationEntry* GetOperationEntry(int code);

    // Used by the parameters.
    QZERROR RunCreateDefault(QzParameterOut* parameter);
    void RunDelete(QzParameterOut* parameter);
    int WriteStringValue(QzParameterOut* parameter, char* text);
    int ReadStringValue(QzParameterOut* parameter, char* buffer);

private:
    QZ_PARAMETER_TYPE* Registered(int type) const;
    void RemoveTypeFromOperations(QzGUID guid);
    void FreeOperationTree(int code);

    int TypeCount() const { return static_cast<int>(types_.size()); }
    int OperationCount() const { return static_cast<int>(operations_.size()); }

    // The records handed out for change in place, hence mutable; a slot
    // of an unregistered type is reused by the next registration.
    mutable std::vector<QZ_PARAMETER_TYPE> types_;
    // Entries are never removed: an unregistered operation's slot is
    // reused, so that codes stay valid.
    std::vector<QzOperationEntry> operations_;
    // The node stores of operations_, index for index.
    std::vector<QzOperationNodeStore> operationTrees_;
    // Operation codes by GUID (the first entry holding it), rebuilt after a
    // registration: every function lookup starts from the GUID. Made on
    // first use, so that the manager stays constant-initialised.
    mutable std::unordered_map<std::uint64_t, int>* operationIndex_ = nullptr;
    mutable bool operationIndexStale_ = true;
    // Type numbers by GUID likewise (types are looked up on every climb
    // through parents and every parameter made).
    mutable std::unordered_map<std::uint64_t, int>* typeIndex_ = nullptr;
    mutable bool typeIndexStale_ = true;
};

QzParameterManager* QzGetParameterManager();
QZERROR QzRegisterParameterType(QZ_PARAMETER_TYPE* type);
QZERROR QzUnRegisterParameterType(QzGUID guid);
int QzGetParameterSize(int type);
int QzGetParameterType(QzGUID guid);
QZERROR QzRegisterNewEnum(QzGUID guid, const char* name, const char* text);
QZERROR QzRegisterNewFlags(QzGUID guid, const char* name, const char* text);
// A structure: `members` names the members, separated by commas; one QzGUID
// per member follows it, by value and in member order. Behavior modules built
// outside the suite link against this one by its exported name, with its
// arguments as they declare them; neither text is written to.
QZERROR QzRegisterNewStructure(QzGUID guid, char* name, char* members, ...);
// The same for texts the caller cannot write to, such as literals.
QZERROR QzRegisterNewStructure(QzGUID guid, const char* name, const char* members, ...);
// The same with the member types in an array: members past `count` get none.
QZERROR QzRegisterNewStructureTypes(QzGUID guid, const char* name, const char* members, const QzGUID* types, int count);
QZERROR QzChangeEnumDeclaration(QzGUID guid, const char* text);
QZERROR QzChangeFlagsDeclaration(QzGUID guid, const char* text);
