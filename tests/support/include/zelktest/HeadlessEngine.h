// The engine started headless in the test's own process on the build's
// program folder (its first render engine, file plug-ins and building
// blocks), for as long as it lives: on-screen tests write the compositions
// the program opens with it. And one such composition: an object holding a
// script of many blocks, each started by the one before. A program that
// includes it links Qz2 and ZelkWin.
#pragma once

#include <string>

#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzBehavior.h"
#include "Qz2/QzDll.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzErrors.h"
#include "Qz2/QzLevel.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzPlugin.h"
#include "Qz2/QzRenderEngine.h"
#include "win/windows.h"
#include "zelktest/TestSupport.h"

namespace zelktest {

class HeadlessEngine {
public:
    // `name` names the engine's host window class.
    explicit HeadlessEngine(const char* name) {
        const std::string bin = BinDir().string() + "/";
        WinSetBackend(WinBackend::Headless);
        WNDCLASS wc{};
        wc.lpfnWndProc = DefWindowProc;
        wc.lpszClassName = name;
        RegisterClass(&wc);
        host_ = CreateWindowEx(0, name, name, WS_POPUP, 0, 0, 64, 64, nullptr, nullptr, nullptr, nullptr);
        QzParseRenderDll((bin + "RenderEngines").c_str());
        started_ = QzGetRenderEngineCount() >= 1 && QzInit(host_, 0, QZSTART_NOSOUND | QZSTART_NODIRECTINPUT) == QZ_OK;
        if (!started_) return;
        QzParsePluginDll((bin + "Plugins").c_str());
        QzParseDll((bin + "BuildingBlocks").c_str());
    }
    ~HeadlessEngine() {
        if (started_) QzEnd();
        if (host_) DestroyWindow(host_);
    }
    HeadlessEngine(const HeadlessEngine&) = delete;
    HeadlessEngine& operator=(const HeadlessEngine&) = delete;
    bool Started() const { return started_; }

private:
    HWND host_ = nullptr;
    bool started_ = false;
};

// Writes to `path` a level holding the object "Holder", whose script
// "Boxes" holds `count` blocks of `block`, each started by the one before
// (the first by the script's start); the program lays the graph out when it
// shows it. The engine runs; what was made for the file is deleted again.
inline bool WriteChainedScript(const std::string& path, int count, QzGUID block) {
    QzLevel* level = CreateQzLevel("Boxes");
    level->CreateLevelScene();
    Qz3dEntity* holder = CreateQz3dEntity("Holder");
    QzBehavior* script = CreateQzBehavior("Boxes");
    script->UseGraph();
    script->SetType(QZBEHAVIOR_TYPE_SCRIPT);
    script->AddInput("Start");
    QzBehaviorIO* previous = script->GetInput(0);
    bool ok = true;
    for (int i = 0; i < count && ok; ++i) {
        QzBehavior* made = CreateQzBehavior(nullptr);
        ok = made->InitFromGuid(block) == 0;
        script->AddSubBehavior(made);
        QzBehaviorLink* link = CreateQzBehaviorLink("link");
        link->SetInBehaviorIO(previous);
        link->SetOutBehaviorIO(made->GetInput(0));
        script->AddSubBehaviorLink(link);
        previous = made->GetOutput(0);
    }
    holder->AddScript(script);
    level->AddObject(holder);
    QzObjectArray array;
    array.InsertRear(level);
    array.InsertRear(holder);
    ok = ok && QzSave(path.c_str(), nullptr, &array, 0) == QZ_OK;
    QzDeleteObject(holder);
    QzDeleteObject(level);
    return ok;
}

}  // namespace zelktest
