// The engine started on the OpenGL render engine for one grid or curve
// test, with a current level whose level scene is running.
#pragma once

#include <string>

#include "Qz2/QzManager.h"
#include "QzTestEngine.h"

class QzLevel;
class QzScene;

namespace gridtest {

class Engine : public qztest::Engine {
public:
    // A current level with its level scene launched (created on first use).
    QzScene* Scene();

private:
    QzLevel* level_ = nullptr;
};

// The running engine's grid manager.
inline QzGridManager* GM() { return QzGetGridManager(); }

// A path in a fresh temporary folder.
std::string TempFile(const char* name);

}  // namespace gridtest
