// Runs one built-in operation on given input values.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "Qz2/QzObject.h"
#include "Qz2/QzOperations.h"
#include "Qz2/QzParameter.h"
#include "Qz2/QzParameterManager.h"
#include "Qz2/QzParameterOperation.h"

namespace opstest {

inline QzGUID Type(const char* name) { return QzGetParameterManager()->ParameterNameToGuid(name); }

// An engine object answering a chosen class id.
class Thing : public QzObject {
public:
    explicit Thing(QZ_CLASSID cid, const char* name = nullptr) : QzObject(name), cid_(cid) {}
    QZ_CLASSID GetClassID() override { return cid_; }

private:
    QZ_CLASSID cid_;
};

// An operation whose inputs are linked to sources only when a value is
// given for them.
class Op {
public:
    Op(QzGUID operation, const char* result, const char* first, const char* second = "Null Param")
        : first_(first), second_(second) {
        op_ = CreateQzParameterOperation("op", operation, Type(result), Type(first), Type(second));
    }
    QzParameterOperation* get() const { return op_; }
    QzParameterOut* out() const { return op_->GetOutParameter(); }

    template <typename T>
    Op& A(const T& v, const char* type = nullptr) {
        Link(op_->GetInParameter1(), type ? type : first_, &v, sizeof v);
        return *this;
    }
    template <typename T>
    Op& B(const T& v, const char* type = nullptr) {
        Link(op_->GetInParameter2(), type ? type : second_, &v, sizeof v);
        return *this;
    }
    Op& AText(const char* text) {
        Link(op_->GetInParameter1(), "String", text, std::strlen(text) + 1);
        return *this;
    }
    Op& BText(const char* text) {
        Link(op_->GetInParameter2(), "String", text, std::strlen(text) + 1);
        return *this;
    }
    // Sets the output's value before the run.
    template <typename T>
    Op& Prior(const T& v) {
        T copy = v;
        out()->SetValue(&copy, 0);
        return *this;
    }
    QZERROR Run() { return op_->DoOperation(); }
    template <typename T>
    T Get() {
        T v{};
        out()->GetValue(&v, 0);
        return v;
    }
    template <typename T>
    T Do() {
        Run();
        return Get<T>();
    }
    std::string Text() {
        const char* p = static_cast<const char*>(out()->GetReadDataPtr(0));
        return p ? std::string(p, strnlen(p, static_cast<std::size_t>(out()->GetDataSize()))) : std::string();
    }

private:
    static void Link(QzParameterIn* in, const char* type, const void* value, std::size_t size) {
        QzParameterOut* src = CreateQzParameterOut(nullptr, type);
        std::string copy(static_cast<const char*>(value), size);
        src->SetValue(copy.data(), static_cast<int>(size));
        in->SetDirectSource(src);
    }
    QzParameterOperation* op_ = nullptr;
    const char* first_;
    const char* second_;
};

// Runs `op`, whose first input is linked to a source holding a value of `type` other than 0,
// and tells whether that source was pushed again to its destinations.
inline bool RunPushesFirstSource(Op& op, const char* type = "Integer") {
    QzParameterOut* watcher = CreateQzParameterOut(nullptr, type);
    std::uint8_t seen[4] = {}, want[4] = {};
    watcher->SetValue(seen, 0);
    QzParameterOut* source = op.get()->GetInParameter1()->GetDirectSource();
    source->AddDestination(watcher);
    op.Run();
    watcher->GetValue(seen, 0);
    source->GetValue(want, 0);
    const std::uint8_t none[4] = {};
    return std::memcmp(want, none, 4) != 0 && std::memcmp(seen, want, 4) == 0;
}

}  // namespace opstest
