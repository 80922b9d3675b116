// The program started as ZELK starts, headless, with every editor's folder
// and the wiring linked in; small builders of scene objects the editors
// hear of as the program's commands would announce them.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Qz2/QzLevel.h"
#include "Qz2/QzObject.h"
#include "Qz2/QzScene.h"
#include "app_fixture.h"
#include "layout3d/UIK3DEditor.h"
#include "setups/SetupEditor.h"
#include "uikit/UIKApp.h"
#include "uikit/UIKList.h"

namespace wiretest {

class Program : public apptest::AppProcess {
protected:
    void SetUp() override {
        AppProcess::SetUp();
        ASSERT_TRUE(Start());
        layout = Get3DEditor();
        ASSERT_NE(layout, nullptr);
        ASSERT_NE(QzGetCurrentLevel(), nullptr);
        ASSERT_NE(QzGetCurrentScene(), nullptr);
    }
    // In the level (and its scene), announced by notification 6.
    template <class T>
    T* Add(T* object) {
        QzGetCurrentLevel()->AddObject(object);
        SendUINotification(6, nullptr, reinterpret_cast<void*>(static_cast<std::uintptr_t>(object->GetID())));
        return object;
    }
    // The open setup editors of a UI class, in the application's order.
    static std::vector<SetupEditor*> Setups(std::uint32_t classId) {
        std::vector<SetupEditor*> found;
        CUIKList list;
        theCUIKApp.GetEditors(&list, classId);
        for (list.Rewind(); !list.IsAtEnd(); list.Next())
            if (auto* s = dynamic_cast<SetupEditor*>(static_cast<CUIKEditor*>(list.GetCurrent()))) found.push_back(s);
        list.RemoveAll();
        return found;
    }
    // The views an editor still has.
    static int ViewCount(CUIKEditor* editor) { return editor ? editor->GetViewCount() : 0; }

    CUIK3DEditor* layout = nullptr;
};

}  // namespace wiretest
