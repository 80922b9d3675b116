// The program started as ZELK starts, headless, with every editor's folder
// and the wiring linked in; small builders of scene objects the editors
// hear of as the program's commands would announce them, and the answer of
// the next modal dialog.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Qz2/QzLevel.h"
#include "Qz2/QzObject.h"
#include "Qz2/QzScene.h"
#include "app_fixture.h"
#include "host/Notifications.h"
#include "layout3d/UIK3DEditor.h"
#include "setups/base/SetupEditor.h"
#include "uikit/UIKApp.h"
#include "uikit/UIKList.h"
#include "win/winmodal.h"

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
    // In the level (and its scene), announced by `ObjectCreated`.
    template <class T>
    T* Add(T* object) {
        QzGetCurrentLevel()->AddObject(object);
        SendUINotification(UINotify::ObjectCreated, nullptr,
                           reinterpret_cast<void*>(static_cast<std::uintptr_t>(object->GetID())));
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

// Answers the next modal dialog with `button` after `look` saw it.
class DialogAnswer {
public:
    DialogAnswer(int button, std::function<void(HWND)> look) {
        WinSetModalScript([this, button, look](const WinModalState& s) -> BOOL {
            if (s.kind != WinModalKind::Dialog || answered_) return FALSE;
            answered_ = true;
            HWND dlg = s.window;
            char text[256] = {};
            ::GetWindowText(dlg, text, sizeof text);
            title_ = text;
            if (look) look(dlg);
            ::SendMessage(dlg, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
            return TRUE;
        });
    }
    ~DialogAnswer() { WinSetModalScript({}); }
    DialogAnswer(const DialogAnswer&) = delete;
    DialogAnswer& operator=(const DialogAnswer&) = delete;
    const std::string& Title() const { return title_; }
    bool Answered() const { return answered_; }

private:
    bool answered_ = false;
    std::string title_;
};

}  // namespace wiretest
