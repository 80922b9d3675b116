// Fixtures of the parameter tests: a console that records its lines,
// objects of any class, stand-ins for the message, attribute, input and
// behavior subsystems the parameters call, and short-hands for types.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Qz2/QzObject.h"
#include "Qz2/QzParameter.h"
#include "Qz2/QzParameterManager.h"
#include "QzTestConsole.h"
#include "win/windef.h"

namespace paramtest {

using Console = qztest::Console;

// An engine object answering a chosen class id.
class Thing : public QzObject {
public:
    explicit Thing(QZ_CLASSID cid, const char* name = nullptr) : QzObject(name), cid_(cid) {}
    QZ_CLASSID GetClassID() override { return cid_; }

private:
    QZ_CLASSID cid_;
};

// Key names by scan code of the stand-in input manager.
std::map<int, std::string>& KeyNames();
// Number of 2D curves the stand-in scene subsystem made.
int& CurvesMade();

int Type(const char* name);
QzGUID Guid(const char* name);
QzParameterOut* Out(const char* typeName, const char* name = nullptr);
QzParameterIn* In(const char* typeName, const char* name = nullptr);

template <typename T>
T ValueOf(QzParameterOut* p, int update = 1) {
    T v{};
    p->GetValue(&v, update);
    return v;
}

std::string Text(QzParameterOut* p);
void SetText(QzParameterOut* p, const char* text);

}  // namespace paramtest
