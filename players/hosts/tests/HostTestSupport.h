// What the hosts' tests read of the engine the players run in their
// process: the current level, its "Progress", the render contexts; and a
// wait that pumps the UI thread's messages (and a browser's stream).
#pragma once

#include <functional>
#include <string>

#include "PlayerTestSupport.h"
#include "Qz2/QzAttributeSet.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzLevel.h"
#include "Qz2/QzParameter.h"
#include "Qz2/QzRenderManager.h"
#include "player/PlayerCore.h"
#include "zelktest/TestSupport.h"

namespace hosttest {

inline std::string Bin() { return zelktest::BinDir().string() + "/"; }

// -1 when the current level has no "Progress".
inline float Progress() {
    EngineLock lock;
    QzLevel* level = QzGetCurrentLevel();
    QzParameterOut* p = level ? QzObjectAttributes::GetAttributeParameter(level, "Progress") : nullptr;
    float value = -1.0f;
    if (p) p->GetValue(&value);
    return value;
}

inline std::string CurrentLevelName() {
    EngineLock lock;
    QzLevel* level = QzGetCurrentLevel();
    return level && level->GetName() ? level->GetName() : "";
}

inline int RenderContexts() {
    QzRenderManager* m = QzGetRenderManager();
    return m ? m->GetRenderContextCount() : 0;
}

}  // namespace hosttest
