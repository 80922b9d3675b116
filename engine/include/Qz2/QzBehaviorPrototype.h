// Behavior prototypes: the declaration of a building block or of a reusable
// graph, from which behaviors are made.
//
// The declaration records own their names, default texts and default
// buffers; pointer fields are native width (64 bits here, where the records
// held 32-bit pointers). No record is saved as is: the chunk writes each
// field separately.
#pragma once

#include <cstdint>

#include "Qz2/QzBehavior.h"
#include "Qz2/QzObject.h"
#include "Qz2/QzObjectArray.h"

using QZ_BEHAVIORPROTOTYPE_FLAGS = std::uint32_t;

// Behavior index of a link declaration that names the prototype itself.
enum : int { QZ_PROTOTYPE_SELF = -15 };

// Parameter declaration kinds and origins.
enum : std::int32_t {
    // The kind is stored in each QZPARAMETER_DESC. It matters most for settings: the class keeps
    // lists for in, out and local parameters but none for settings, so a setting is told apart by
    // the kind in its record and not by a list of its own.
    QZPARAMDESC_LOCAL = 0,
    QZPARAMDESC_IN = 1,
    QZPARAMDESC_OUT = 2,
    QZPARAMDESC_SETTING = 3,
    // The origin decides how the rest of a parameter record is read. With origin 0 the record
    // carries its own default value; with origins 1 and 2 the parameter stands for one that
    // belongs to a sub-prototype or an operation.
    QZPARAMORIGIN_DECLARED = 0,
    QZPARAMORIGIN_SUBPROTO = 1,
    QZPARAMORIGIN_OPERATION = 2,
};

// Parameter-link source and target kinds.
enum : std::int32_t {
    // Sources use 1 to 4 and targets 5 to 8, so the two ranges never overlap and a kind value by
    // itself tells which end of the link it describes. A local or an operation can be at either
    // end and therefore has two values, such as 4 and 8 for a local.
    QZPLINK_SRC_IN = 1,
    QZPLINK_SRC_SUBOUT = 2,
    QZPLINK_SRC_OPERATION = 3,
    QZPLINK_SRC_LOCAL = 4,
    QZPLINK_DST_SUBIN = 5,
    QZPLINK_DST_OPERATION = 6,
    QZPLINK_DST_OUT = 7,
    QZPLINK_DST_LOCAL = 8,
};

// Section identifiers of a prototype chunk; each is also the flag that
// selects the section.
enum : std::uint32_t {
    // Each value is a single bit, so sections can be combined in one flags word and still serve as
    // distinct identifiers. A new section needs an unused bit and must also be added to
    // QZPROTO_SAVE_ALL.
    QZPROTO_SAVE_FLAGS = 0x40,
    QZPROTO_SAVE_SUBPROTOS = 0x80,
    QZPROTO_SAVE_LINKS = 0x100,
    QZPROTO_SAVE_BEHAVIORFLAGS = 0x200,
    QZPROTO_SAVE_GUID = 0x400,
    QZPROTO_SAVE_INPUTS = 0x800,
    QZPROTO_SAVE_OUTPUTS = 0x1000,
    QZPROTO_SAVE_INPARAMS = 0x2000,
    QZPROTO_SAVE_OUTPARAMS = 0x4000,
    QZPROTO_SAVE_LOCALS = 0x8000,
    QZPROTO_SAVE_OPERATIONS = 0x10000,
    QZPROTO_SAVE_PARAMLINKS = 0x20000,
    QZPROTO_SAVE_APPLYTO = 0x40000,
    // The union of the thirteen bits above, from 0x40 to 0x40000: 0x7FFFF with the six lowest bits
    // left out gives 0x7FFC0.
    QZPROTO_SAVE_ALL = 0x7FFC0,
};

struct QZBEHAVIORIO_DESC {
    char* name;
    std::uint32_t flags;
};

struct QZPARAMETER_DESC {
    char* name;
    QzGUID type;
    std::int32_t kind;
    std::int32_t origin;
    // The text and the buffer are two forms of default value, matching the two overloads of each
    // parameter declaration: one passes a string, the other raw bytes with their size.
    char* defaultText;
    void* defaultBuffer;
    // Check the origin before using this field. The value 4 means a four-byte buffer when the
    // origin is 0, but source index 4 when it is 1 or 2; taking an index for a size would read the
    // wrong amount of memory.
    std::int32_t defaultSize;  // default buffer size (origin 0) or source index (origins 1, 2)
    std::int32_t ownerIndex;
};

struct QZBEHAVIORLINK_DESC {
    char* name;
    // Both behaviors come first here, then both IOs, whereas DeclareBehaviorLink takes each
    // behavior followed by its IO. Either behavior field may hold QZ_PROTOTYPE_SELF, so test for
    // -15 before using it as an array index.
    std::int32_t sourceBehavior;
    std::int32_t targetBehavior;
    std::int32_t sourceIO;
    std::int32_t targetIO;
    std::int32_t delay;
};

struct QZOPERATION_DESC {
    char* name;
    QzGUID operation;
    QzGUID firstType;
    QzGUID secondType;
    QzGUID outputType;
};

struct QZPARAMETERLINK_DESC {
    // The fields alternate source and target in the same order as the arguments of AddParamLink.
    // An owner or parameter index means nothing until the matching kind says which list it refers
    // to.
    std::int32_t sourceOwner;
    std::int32_t targetOwner;
    std::int32_t sourceParameter;
    std::int32_t targetParameter;
    std::int32_t sourceKind;
    std::int32_t targetKind;
};

class QzBehaviorPrototype : public QzObject {
public:
    explicit QzBehaviorPrototype(const char* name);
    ~QzBehaviorPrototype() override;

    QZ_CLASSID GetClassID() override { return QZCID_BEHAVIORPROTOTYPE; }
    int Notify(int kind, QZ_ID id, int arg) override;
    QZERROR CreateCopy(char* name, QzObject** target) override;
    QzStateChunk* SaveState(std::uint32_t flags) override;
    QZERROR ReadState(QzStateChunk* chunk) override;
    QzStateChunk* Save(QzFile* file, std::uint32_t flags) override;
    QZERROR Load(QzStateChunk* chunk) override;

    // Declarations: each answers the new record's index.
    int DeclareInput(const char* name);
    int DeclareOutput(const char* name);
    // The number of arguments picks the overload: three or fewer select the text form, while a
    // fourth, the size, selects the buffer form even when the value passed is a char pointer.
    int DeclareInParameter(const char* name, QzGUID type, const char* defaultText = nullptr);
    int DeclareInParameter(const char* name, QzGUID type, const void* defaultValue, int size);
    int DeclareOutParameter(const char* name, QzGUID type, const char* defaultText = nullptr);
    int DeclareOutParameter(const char* name, QzGUID type, const void* defaultValue, int size);
    int DeclareLocalParameter(const char* name, QzGUID type, const char* defaultText = nullptr);
    int DeclareLocalParameter(const char* name, QzGUID type, const void* defaultValue, int size);
    int DeclareSetting(const char* name, QzGUID type, const char* defaultText = nullptr);
    int DeclareSetting(const char* name, QzGUID type, const void* defaultValue, int size);
    int DeclareSubPrototype(QzGUID guid);
    int DeclareSubPrototype(QzBehaviorPrototype* prototype);
    // Links refer to behaviors by index, so the members they join are declared first and their
    // returned indices passed here. For example, source QZ_PROTOTYPE_SELF with IO 0 and target 2
    // with IO 1 joins the prototype's own IO 0 to IO 1 of behavior 2.
    int DeclareBehaviorLink(const char* name, int sourceBehavior, int sourceIO, int targetBehavior, int targetIO,
                            int delay);
    int DeclareOperation(const char* name, QzGUID operation, QzGUID firstType, QzGUID secondType, QzGUID outputType);
    int ExportInParameter(int subPrototype, int parameter);
    int ExportOutParameter(int subPrototype, int parameter);
    // An operation record names the operation but not its operands or result, so the caller
    // supplies the exported parameter's name; the sub-prototype exports above take none.
    int ExportOperationInParameter(const char* name, int operation, int operand);
    int ExportOperationOutParameter(const char* name, int operation);

    // These helpers cover the allowed pairs of source and target kinds. An in parameter can feed
    // only a sub-prototype or an operation, while the other three sources can also feed an out
    // parameter or a local.
    int DeclareParameterLinkInToSubProto(int in, int sub, int subIn);
    int DeclareParameterLinkInToOperation(int in, int operation, int operand);
    int DeclareParameterLinkLocalToSubProto(int local, int sub, int subIn);
    int DeclareParameterLinkLocalToOperation(int local, int operation, int operand);
    int DeclareParameterLinkLocalToOut(int local, int out);
    int DeclareParameterLinkLocalToLocal(int local, int otherLocal);
    int DeclareParameterLinkSubProtoToSubProto(int sub, int subOut, int otherSub, int otherSubIn);
    int DeclareParameterLinkSubProtoToOperation(int sub, int subOut, int operation, int operand);
    int DeclareParameterLinkSubProtoToOut(int sub, int subOut, int out);
    int DeclareParameterLinkSubProtoToLocal(int sub, int subOut, int local);
    // An operation has a single output, so as a source it needs only its own index, without a
    // parameter index.
    int DeclareParameterLinkOperationToSubProto(int operation, int sub, int subIn);
    int DeclareParameterLinkOperationToOperation(int operation, int otherOperation, int operand);
    int DeclareParameterLinkOperationToOut(int operation, int out);
    int DeclareParameterLinkOperationToLocal(int operation, int local);

    // Queries.
    int GetInputCount() const { return inputCount_; }
    int GetOutputCount() const { return outputCount_; }
    int GetBehaviorLinkCount() const { return linkCount_; }
    int GetInParameterCount() const { return inParamCount_; }
    int GetOutParameterCount() const { return outParamCount_; }
    int GetLocalParameterCount() const { return localCount_; }
    int GetOperationCount() const { return operationCount_; }
    int GetParameterLinkCount() const { return paramLinkCount_; }
    // The list getters hand out the prototype's own arrays, not copies. Valid indices run from 0
    // to the matching count minus 1, and an empty list may be a null pointer. Do not keep the
    // pointer across a later declaration, which may replace the array.
    QZBEHAVIORIO_DESC** GetInIOList() const { return inputs_; }
    QZBEHAVIORIO_DESC** GetOutIOList() const { return outputs_; }
    QZPARAMETER_DESC** GetInParameterList() const { return inParams_; }
    QZPARAMETER_DESC** GetOutParameterList() const { return outParams_; }
    QZPARAMETER_DESC** GetLocalParameterList() const { return locals_; }
    QZBEHAVIORLINK_DESC** GetBehaviorLinkList() const { return links_; }
    QZOPERATION_DESC** GetOperationList() const { return operations_; }
    QZPARAMETERLINK_DESC** GetParameterLinkList() const { return paramLinks_; }
    int GetInIOIndex(const char* name) const;
    int GetOutIOIndex(const char* name) const;
    int GetInParamIndex(const char* name) const;
    int GetOutParamIndex(const char* name) const;
    int GetLocalParamIndex(const char* name) const;
    int GetSubProtoCount() const { return subProtos_.GetCount(); }
    QzBehaviorPrototype* GetSubPrototype(int index);
    QZERROR GetSubProtos(QzObjectArray* array);

    // Plain fields.
    void SetGuid(QzGUID guid) { guid_ = guid; }
    QzGUID GetGuid() const { return guid_; }
    void SetFlags(QZ_BEHAVIORPROTOTYPE_FLAGS flags) { flags_ = flags; }
    QZ_BEHAVIORPROTOTYPE_FLAGS GetFlags() const { return flags_; }
    void SetBehaviorFlags(QZ_BEHAVIOR_FLAGS flags) { behaviorFlags_ = flags; }
    QZ_BEHAVIOR_FLAGS GetBehaviorFlags() const { return behaviorFlags_; }
    void SetApplyToClassID(QZ_CLASSID cid) { applyTo_ = cid; }
    QZ_CLASSID GetApplyToClassID() const { return applyTo_; }
    void SetBehaviorType(QZ_BEHAVIOR_TYPE type) { behaviorType_ = type; }
    QZ_BEHAVIOR_TYPE GetBehaviorType() const { return behaviorType_; }
    void SetFunction(QzBehaviorFunction fn) { function_ = fn; }
    QzBehaviorFunction GetFunction() const { return function_; }
    // Replaces the callback, mask and argument together, so a caller changing just one of them
    // must pass the other two again.
    void SetBehaviorCallbackFct(QzBehaviorCallback callback, std::uint32_t mask, void* argument) {
        callback_ = callback;
        callbackMask_ = mask;
        callbackArgument_ = argument;
    }
    QzBehaviorCallback GetBehaviorCallbackFct() const { return callback_; }
    std::uint32_t GetBehaviorCallbackMask() const { return callbackMask_; }
    void* GetBehaviorCallbackArgument() const { return callbackArgument_; }

    // Kept for the DLL interface; whether a behavior uses the function
    // follows from the function being set.
    void SetBehaviorIsActiveWhenCreated(int) {}
    void SetBehaviorUseFunction(int) {}
    void SetBehaviorUseGraph(int) {}
    int GetBehaviorIsActiveWhenCreated() const { return 0; }
    // Answers 0 even after SetFunction; code that needs to know whether a function is set compares
    // GetFunction() with null.
    int GetBehaviorIsUsingFunction() const { return 0; }

private:
    QzStateChunk* WriteChunk(QzStateChunk* base, std::uint32_t flags);
    // The list and its count come in by reference, so one routine can serve the in, out and local
    // lists, replacing the array pointer and raising the count in the caller's fields.
    int AddParameter(QZPARAMETER_DESC**& list, std::int32_t& count, const char* name, QzGUID type, int kind,
                     const char* text, const void* buffer, int size);
    int AddParamLink(int srcOwner, int dstOwner, int srcParam, int dstParam, int srcKind, int dstKind);
    // The declaration records are plain structs without destructors, so the names, default texts
    // and buffers they own have to be released explicitly before the records and arrays holding
    // them.
    void FreeLists(std::uint32_t sections);

    QzGUID guid_{};
    QZ_BEHAVIORPROTOTYPE_FLAGS flags_ = 0;
    QZ_BEHAVIOR_FLAGS behaviorFlags_ = 0;
    QZ_CLASSID applyTo_ = 0;
    QzBehaviorFunction function_ = nullptr;
    QzBehaviorCallback callback_ = nullptr;
    QzObjectArray subProtos_;
    // Starts with all 32 bits set, so nothing is masked out until SetBehaviorCallbackFct stores a
    // narrower mask.
    std::uint32_t callbackMask_ = 0xFFFFFFFF;
    // Each count belongs to one array below and must change along with it; zero with a null array
    // is the empty state. Pair them by name, not position: the local count precedes the
    // out-parameter count, but the arrays are the other way round.
    std::int32_t inputCount_ = 0, outputCount_ = 0, linkCount_ = 0, inParamCount_ = 0, localCount_ = 0,
                 outParamCount_ = 0, operationCount_ = 0, paramLinkCount_ = 0;
    QZBEHAVIORIO_DESC** inputs_ = nullptr;
    QZBEHAVIORIO_DESC** outputs_ = nullptr;
    QZBEHAVIORLINK_DESC** links_ = nullptr;
    QZPARAMETER_DESC** inParams_ = nullptr;
    QZPARAMETER_DESC** outParams_ = nullptr;
    QZPARAMETER_DESC** locals_ = nullptr;
    QZOPERATION_DESC** operations_ = nullptr;
    QZPARAMETERLINK_DESC** paramLinks_ = nullptr;
    QZ_BEHAVIOR_TYPE behaviorType_ = 0;
    void* callbackArgument_ = nullptr;
};

QzBehaviorPrototype* CreateQzBehaviorPrototype(const char* name);
