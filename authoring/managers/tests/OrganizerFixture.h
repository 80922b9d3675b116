// What the organizer's tests share: the application started headless with
// its organizer, databases made in a private folder and shown in the
// organizer's frame, bounded waits for the folder watcher, and the tree and
// list read back as texts.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app_fixture.h"
#include "mfc/afxcmn.h"
#include "managers/organizer/Organizer.h"
#include "uikit/UIKFrame.h"
#include "uikit/UIKMainWindow.h"
#include "win/winuser.h"

namespace orgtest {

class OrganizerApp : public apptest::AppProcess {
protected:
    void SetUp() override {
        AppProcess::SetUp();
        ASSERT_TRUE(Start());
        organizer = dynamic_cast<OrganizerEditor*>(theCUIKApp.GetOrganizerEditor());
        ASSERT_NE(organizer, nullptr);
    }

    // Creates a database of the type at <dir>/<name>.rsc and shows it.
    ResourceDatabaseView* Make(const std::string& name, int type) {
        const std::string rsc = (dir / (name + ".rsc")).string();
        EXPECT_EQ(type == RESOURCE_DB_DATA ? OrganizerEditor::CreateDataDatabase(rsc)
                                           : OrganizerEditor::CreateBehaviorDatabase(rsc),
                  1);
        return Show(rsc, type);
    }
    ResourceDatabaseView* Show(const std::string& rsc, int type) {
        ResourceDatabaseView* view = organizer->AddResourceDatabase(rsc, type);
        if (view) theCUIKApp.GetMainWindow()->GetOrganizerWindow()->AddView(organizer, view);
        WinPumpMessages();
        return view;
    }
    static void Touch(const std::filesystem::path& p, const std::string& text = "x") {
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p) << text;
    }
    // Pumps the GUI thread until the condition holds, at most twenty
    // seconds: a sanitized build on a loaded machine reads a folder's new
    // files slowly.
    static bool WaitFor(const std::function<bool()>& condition) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < end) {
            WinPumpMessages();
            if (condition()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        WinPumpMessages();
        return condition();
    }
    // Pumps a while, for changes that must not show.
    static void Settle() {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
        while (std::chrono::steady_clock::now() < end) {
            WinPumpMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    // "props", "props/2d sprites", ... in tree order.
    static std::vector<std::string> TreePaths(CTreeCtrl* tree) {
        std::vector<std::string> paths;
        std::function<void(HTREEITEM, const std::string&)> walk = [&](HTREEITEM item, const std::string& prefix) {
            for (; item; item = tree->GetNextSiblingItem(item)) {
                std::string path = prefix + static_cast<const char*>(tree->GetItemText(item));
                paths.push_back(path);
                walk(tree->GetChildItem(item), path + "/");
            }
        };
        walk(tree->GetRootItem(), "");
        return paths;
    }
    static HTREEITEM Find(CTreeCtrl* tree, const std::string& path) {
        std::function<HTREEITEM(HTREEITEM, const std::string&)> walk = [&](HTREEITEM item,
                                                                           const std::string& prefix) -> HTREEITEM {
            for (; item; item = tree->GetNextSiblingItem(item)) {
                std::string p = prefix + static_cast<const char*>(tree->GetItemText(item));
                if (p == path) return item;
                if (HTREEITEM found = walk(tree->GetChildItem(item), p + "/")) return found;
            }
            return nullptr;
        };
        return walk(tree->GetRootItem(), "");
    }
    // The list's texts of one column, in list order.
    static std::vector<std::string> Column(CListCtrl* list, int column = 0) {
        std::vector<std::string> texts;
        for (int i = 0; i < list->GetItemCount(); ++i)
            texts.push_back(static_cast<const char*>(list->GetItemText(i, column)));
        return texts;
    }
    static std::vector<std::string> Sorted(std::vector<std::string> v) {
        std::sort(v.begin(), v.end());
        return v;
    }

    OrganizerEditor* organizer = nullptr;
    zelktest::TempDir dir;
};

}  // namespace orgtest
