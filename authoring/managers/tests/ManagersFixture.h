// What the manager editors' tests share: the application started headless,
// an editor made by the factory with its default view, the status lines
// printed since the last look, and a recording stand-in for the dialogs of
// other folders.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app_fixture.h"
#include "managers/common/ManagerDialogs.h"
#include "uikit/UIKFrame.h"
#include "uikit/UIKMainWindow.h"
#include "win/winuser.h"

namespace mgrtest {

// Records the dialogs the managers ask for.
class RecordingDialogs : public ManagerDialogs {
public:
    int RunEditParameterDialog(QZ_ID parameter, CWnd*) override {
        calls.push_back("edit " + std::to_string(parameter));
        return IDOK;
    }
    int RunAttributesDialog(int filterClass, CWnd*) override {
        calls.push_back("attributes " + std::to_string(filterClass));
        return IDOK;
    }
    std::vector<std::string> calls;
};

class ManagersApp : public apptest::AppProcess {
protected:
    void SetUp() override {
        AppProcess::SetUp();
        ASSERT_TRUE(Start());
        SetManagerDialogs(&dialogs);
        NewLines();
    }
    void TearDown() override {
        SetManagerDialogs(nullptr);
        AppProcess::TearDown();
    }
    // The editor of that type name, made with its default view in the
    // schematic pane.
    template <class Editor>
    Editor* Make(const char* typeName) {
        auto* editor = dynamic_cast<Editor*>(theCUIKApp.CreateEditor(typeName, 2, -1));
        WinPumpMessages();
        return editor;
    }
    // The status lines printed since the last call.
    std::vector<std::string> NewLines() {
        std::vector<std::string> rows = LogRows();
        std::vector<std::string> lines(rows.begin() + static_cast<long>(std::min(lines_, rows.size())), rows.end());
        lines_ = rows.size();
        return lines;
    }
    static bool Has(const std::vector<std::string>& lines, const std::string& text) {
        return std::find(lines.begin(), lines.end(), text) != lines.end();
    }

    RecordingDialogs dialogs;

private:
    size_t lines_ = 0;
};

}  // namespace mgrtest
