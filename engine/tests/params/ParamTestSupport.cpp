#include "ParamTestSupport.h"

#include <cstring>

#include <gtest/gtest.h>

#include "Qz2/QzEngine.h"
#include "core/QzKernelPrivate.h"
#include "core/QzSceneServices.h"
#include "core/QzServiceManagers.h"
#include "scene/QzSceneSubsystem.h"
#include "services/QzServiceSubsystem.h"
#include "win/winuser.h"

namespace paramtest {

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

namespace {

// The 2D curves the "2D Curve" parameters make, counted.
class CurveScene : public QzSceneSubsystem {
public:
    QzObject* Create2dCurve(const char* name) override {
        ++paramtest::CurvesMade();
        return new paramtest::Thing(QZCID_2DCURVE, name);
    }
};

// The input manager's key names, as the tests set them.
class KeyServices : public QzServiceSubsystem {
public:
    int InputGetKeyName(int scanCode, char* buffer) override {
        auto& names = paramtest::KeyNames();
        auto it = names.find(scanCode);
        if (it == names.end()) return 0;
        std::strcpy(buffer, it->second.c_str());
        return static_cast<int>(it->second.size());
    }
};

// For the whole program, and never removed: the engine library still asks
// the layers above it while it unloads.
struct Installer {
    Installer() {
        QzInstallSceneServices(new CurveScene);
        QzInstallServiceManagers(new KeyServices);
    }
} gInstaller;

// Each test starts with the enum, flags and structure declarations an
// engine start finds: the built-in enums only, as an engine end leaves them.
class DeclarationsAtStart : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override {
        QzFreeEnumDeclarations();
        QzRebuildBuiltInEnumDeclarations();
    }
};

const bool gDeclarationsAtStartInstalled = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new DeclarationsAtStart);
    return true;
}();

}  // namespace
