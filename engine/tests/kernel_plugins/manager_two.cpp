// A manager DLL that registers two managers from its static construction.
#include <cstdint>

#include "Qz2/QzManager.h"

namespace {
class DllManager : public QzBaseManager {
public:
    explicit DllManager(std::uint32_t guid) {
        guid_ = QzGUID(guid, 0x00D11000);
        QzRegisterNewManager(this);
    }
    ~DllManager() override { QzUnRegisterManager(this); }
    std::uint32_t GetCallbackMask() override { return QZMANAGER_PREPROCESS; }
};
DllManager gFirst(0xD1100001);
DllManager gSecond(0xD1100002);
}  // namespace
