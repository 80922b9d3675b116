// What the engine-object services' tests share: the engine started on its
// render engine, the dialogs' test application (a real status bar with its
// error log) and a reader of the lines printed on it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QzTestEngine.h"
#include "app/ErrorLogDialog.h"
#include "dialogs_fixture.h"
#include "uikit/UIKEntityListCtrl.h"
#include "uikit/UIKGraphicItem.h"
#include "uikit/UIKStatusBar.h"

namespace apptest {

class ObjectsTest : public DialogTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(engine_.Started());
        DialogTest::SetUp();
        theStatusErrorFlag = 0;
        printed_ = Rows();
    }
    // The error log's rows since SetUp (or the last call).
    std::vector<std::string> NewLines() {
        int rows = Rows();
        std::vector<std::string> lines;
        CUIKEntityListCtrl* list = app.log->GetList();
        for (int i = printed_; i < rows; ++i) lines.emplace_back(static_cast<const char*>(list->GetRow(i)->text));
        printed_ = rows;
        return lines;
    }
    std::string MessagePane() { return static_cast<const char*>(bar->GetGraphicItem(kStatusMessage)->GetItemText()); }

    qztest::Engine engine_;

private:
    int Rows() { return app.log->GetList()->GetRowCount(); }
    int printed_ = 0;
};

}  // namespace apptest
