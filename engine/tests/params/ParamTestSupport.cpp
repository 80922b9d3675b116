#include "ParamTestSupport.h"

#include <cstring>

#include "Qz2/QzEngine.h"
#include "behavior/QzParameterLinks.h"
#include "win/winuser.h"

namespace paramtest {

std::map<std::string, int>& MessageTypes() {
    static std::map<std::string, int> types;
    return types;
}

std::map<std::string, int>& AttributeTypes() {
    static std::map<std::string, int> types;
    return types;
}

std::map<int, std::string>& KeyNames() {
    static std::map<int, std::string> names;
    return names;
}

int& CurvesMade() {
    static int count = 0;
    return count;
}

int Type(const char* name) { return QzGetParameterManager()->ParameterNameToType(name); }
QzGUID Guid(const char* name) { return QzGetParameterManager()->ParameterNameToGuid(name); }
QzParameterOut* Out(const char* typeName, const char* name) { return CreateQzParameterOut(name, typeName); }
QzParameterIn* In(const char* typeName, const char* name) { return CreateQzParameterIn(name, typeName); }

std::string Text(QzParameterOut* p) {
    int n = p->GetStringValue(nullptr, 1);
    std::string buffer(static_cast<std::size_t>(n > 256 ? n : 256), '\0');
    int got = p->GetStringValue(buffer.data(), 1);
    if (got <= 0) return "<none>";
    return std::string(buffer.c_str());
}

void SetText(QzParameterOut* p, const char* text) { p->SetStringValue(const_cast<char*>(text)); }

}  // namespace paramtest

// ---------------------------------------------------------------- stand-ins

namespace qzparamlink {

QZ_ID BehaviorGetOwnerId(QzObject* behavior) {
    return behavior ? static_cast<paramtest::Thing*>(behavior)->behaviorOwner : 0;
}

int MessageAddType(const char* name) {
    auto& types = paramtest::MessageTypes();
    auto it = types.find(name);
    if (it != types.end()) return it->second;
    int type = static_cast<int>(types.size());
    types[name] = type;
    return type;
}

const char* MessageGetTypeName(int type) {
    for (auto& [name, t] : paramtest::MessageTypes())
        if (t == type) return name.c_str();
    return nullptr;
}

int AttributeGetTypeByName(const char* name) {
    auto& types = paramtest::AttributeTypes();
    auto it = types.find(name);
    return it == types.end() ? -1 : it->second;
}

const char* AttributeGetNameByType(int type) {
    for (auto& [name, t] : paramtest::AttributeTypes())
        if (t == type) return name.c_str();
    return nullptr;
}

int InputGetKeyName(int scanCode, char* buffer) {
    auto& names = paramtest::KeyNames();
    auto it = names.find(scanCode);
    if (it == names.end()) return 0;
    std::strcpy(buffer, it->second.c_str());
    return static_cast<int>(it->second.size());
}

QzObject* Create2dCurve(const char* name) {
    ++paramtest::CurvesMade();
    return new paramtest::Thing(QZCID_2DCURVE, name);
}

}  // namespace qzparamlink
