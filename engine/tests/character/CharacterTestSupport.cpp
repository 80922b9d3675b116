#include "CharacterTestSupport.h"

#include <cstring>
#include <cstdlib>

#include "Qz2/QzBodyPart.h"
#include "Qz2/QzCharacter.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzKeyedAnimation.h"
#include "Qz2/QzObjectAnimation.h"
#include "Qz2/QzRenderEngine.h"
#include "WyVector.h"
#include "win/winuser.h"

namespace chartest {

Engine::Engine(const std::string& folder) {
    static bool registered = false;
    if (!registered) {
        WNDCLASS wc{};
        wc.lpfnWndProc = DefWindowProc;
        wc.lpszClassName = "CharacterTestHost";
        RegisterClass(&wc);
        registered = true;
    }
    hwnd_ = CreateWindowEx(0, "CharacterTestHost", "Host", WS_POPUP, 0, 0, 64, 64, nullptr, nullptr, nullptr, nullptr);
    std::string engines = folder;
    if (engines.empty()) {
        const char* bin = std::getenv("ZELK_BIN_DIR");
        engines = std::string(bin ? bin : ".") + "/RenderEngines";
    }
    QzParseRenderDll(engines.c_str());
    int index = -1;
    for (int i = 0; i < QzGetRenderEngineCount(); ++i)
        if (std::strcmp(QzGetRenderEngineDescription(i)->FileTitle, "wy3d_glr") == 0) index = i;
    started_ = index >= 0 && QzInit(hwnd_, index, 0) == QZ_OK;
}

Engine::~Engine() {
    if (started_) QzEnd();
    if (hwnd_) DestroyWindow(hwnd_);
}

QzObjectAnimation* AddMove(QzKeyedAnimation* keyed, Qz3dEntity* entity, float x0, float x1, float length) {
    QzObjectAnimation* a = CreateQzObjectAnimation(nullptr);
    a->SetLength(length);
    WyVector p0(x0, 0.0f, 0.0f), p1(x1, 0.0f, 0.0f);
    a->AddPositionKey(0.0f, &p0);
    a->AddPositionKey(length, &p1);
    a->Set3dEntity(entity);
    keyed->AddAnimation(a);
    return a;
}

QzKeyedAnimation* MakeAnimation(QzCharacter* character, QzBodyPart* part, const char* name, float length, float x0,
                                float x1) {
    QzKeyedAnimation* k = CreateQzKeyedAnimation(name);
    AddMove(k, part, x0, x1, length);
    k->SetLength(length);
    if (character) character->AddAnimation(k);
    return k;
}

}  // namespace chartest
