// Parameter operations: one value computed from two input parameters into
// an output parameter by the function the parameter manager holds for the
// operation and the three parameters' types.
#pragma once

#include <cstdint>

#include "Qz2/QzDeleteReactions.h"
#include "Qz2/QzErrors.h"
#include "Qz2/QzObject.h"
#include "Qz2/QzParameterManager.h"
#include "Qz2/QzTypes.h"

class QzParameterIn;
class QzParameterOut;

class QzParameterOperation : public QzObject {
public:
    explicit QzParameterOperation(const char* name);
    ~QzParameterOperation() override;

    QZ_CLASSID GetClassID() override;
    int Notify(int kind, QZ_ID id, int arg) override;
    QZERROR CreateCopy(char* name, QzObject** target) override;
    QzStateChunk* SaveState(std::uint32_t flags) override;
    QZERROR ReadState(QzStateChunk* chunk) override;
    QzStateChunk* Save(QzFile* file, std::uint32_t flags) override;
    QZERROR Load(QzStateChunk* chunk) override;
    void PreSave(QzFile* file, std::uint32_t flags) override;

    QzGUID GetOperationGuid() const { return operation_; }
    QzParameterIn* GetInParameter1() const;
    QzParameterIn* GetInParameter2() const;
    QzParameterOut* GetOutParameter() const;
    QzObject* GetOwner() const;
    void SetOwner(QzObject* owner);
    void Reconstruct(const char* name, QzGUID operation, QzGUID outputType, QzGUID firstType, QzGUID secondType);
    QZERROR DoOperation();
    void FindFunction();
    QzOperationFunction GetFunction() const { return function_; }
    int IsSwapped() const { return swapped_; }

private:
    friend QzParameterOperation* CreateQzParameterOperation(const char*, QzGUID, QzGUID, QzGUID, QzGUID);
    void CreateParameters(QzGUID outputType, QzGUID firstType, QzGUID secondType);

    QzHeldId in1_;
    QzHeldId in2_;
    QzHeldId out_;
    QzGUID operation_;
    QzOperationFunction function_ = nullptr;
    QzHeldId owner_;
    std::int32_t swapped_ = 0;
    // Set while the operation runs: an operation whose inputs lead back to
    // its own output (a cycle a file can hold) is not run again inside.
    bool running_ = false;
};

QzParameterOperation* CreateQzParameterOperation(const char* name, QzGUID operation, QzGUID outputType,
                                                 QzGUID firstType, QzGUID secondType);
