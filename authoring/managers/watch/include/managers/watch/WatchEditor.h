// The watch editor and its "Watch View": one row per watched parameter with
// its value, the object that owns it and the script it belongs to. Values
// are read from the engine whenever a row is painted. The rows travel with
// the composition: one state chunk per non-empty view, holding the
// parameters as one object array.
#pragma once

#include <cstdint>

#include "Qz2/QzTypes.h"
#include "managers/common/ManagerViews.h"
#include "uikit/UIKEditor.h"
#include "uikit/UIKEntityListCtrl.h"

class WatchView;

constexpr std::uint32_t kWatchEditorClassId = 0xC0000109u;
constexpr std::uint32_t kWatchViewClassId = 0xC0000108u;
constexpr QzGUID kWatchEditorGuid{0x8C734F30u, 0x27967875u};
constexpr const char* kWatchEditorName = "Watch Editor";
constexpr const char* kWatchViewName = "Watch View";

class WatchEditor : public ManagerEditor<WatchView> {
public:
    WatchEditor(CUIKEntitySet* editedEntity = nullptr, CUIKWindow* window = nullptr);
    ~WatchEditor() override;

    int ReceiveNotification(CUIKNotification* notification) override { return HandleNotification(notification); }
    int LoadInterfaceData(QzInterfaceObjectManager* data) override;
    int SaveInterfaceData(QzInterfaceObjectManager* data) override;
    int HandleNotification(CUIKNotification* notification);
};

class WatchView : public ManagerView {
public:
    enum : UINT { kPopup = 200, kTitle = 100, kFree = 102, kCloseButton = 103, kList = 101 };
    enum : UINT { kCmdPaste = 201, kCmdDelete = 202 };

    WatchView(CUIKEditor* editor, CUIKWindow* window = nullptr, unsigned flags = 0);
    ~WatchView() override;

    int InitializeView() override;
    int Redraw() override;
    LRESULT HandleMessage(CUIKWindow* window, UINT message, WPARAM wParam, LPARAM lParam) override;

    void LayoutControls();
    void Refresh();
    void OnClearAll();
    // 1 when a row was added for the parameter.
    int AddParameter(QZ_ID id, int redraw);
    void PasteParameters();
    void DeleteSelected();
    void OnKey(UINT virtualKey);
    // The "Edit parameter" dialog on the row's parameter (a hit on cell 0).
    int EditRowParameter(CUIKListRow* row, int column);
    void ShowContextMenu(int x, int y);
    // The popup's entries for a right click over the list at (x, y) in
    // screen coordinates, as the menu would show them.
    void BuildContextMenu(int x, int y);
    CUIKEntityListCtrl* GetList() const { return list_; }
    // Fills cell 0 (value), 1 (owner object) or 2 (owner script) of a row.
    static void WatchCellText(void* row, int cellIndex, CUIKListCell* cell);

private:
    CUIKEntityListCtrl* list_ = nullptr;
};
