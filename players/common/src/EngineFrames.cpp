#include "player/EngineFrames.h"

EngineFrames::EngineFrames(std::function<void(int)> each) : each_(std::move(each)) {
    // A GUID of its own per object, so that several can count at once.
    static std::atomic<std::uint32_t> next{0x7E570000u};
    guid_ = QzGUID{next++, 0x46524D43u};
    QzRegisterNewManager(this);
}

EngineFrames::~EngineFrames() { QzUnRegisterManager(this); }

QZERROR EngineFrames::PostProcess() {
    const int frame = ++frames_;
    if (each_) each_(frame);
    return QZ_OK;
}
