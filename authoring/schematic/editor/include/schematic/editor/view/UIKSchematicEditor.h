// The schematic editor ("SchematicEditor", UI class 0xC0000021): the editor
// behind the schematic view. It owns its views and one graph manager per
// view, registers the eleven schematic mouse actions, observes 33
// notification ids and turns each into calls on its views, keeps its view
// state inside compositions through the views, and reads and writes the
// profile section "Schematic" whose 20 values steer the whole schematic.
#pragma once

#include <cstdint>

#include "host/PermanentEditors.h"
#include "host/PreferencesSetupWindowOwners.h"
#include "schematic/editor/history/SchematicHistory.h"
#include "uikit/UIKEditor.h"
#include "uikit/UIKList.h"

class CUIKSchematicView;
class VManager;

constexpr QzGUID kSchematicEditorGuid{0x739F553F, 0x13F22052};
constexpr std::uint32_t kSchematicEditorClassId = 0xC0000021;
constexpr const char* kSchematicViewType = "Schematic ";
constexpr const char* kSchematicSettingsSection = "Schematic";

// The schematic clipboard's records are dropped (`ClipboardCleared`).
void ClearSchematicClipboard();

// The notification ids the editor observes, in the order it registers them.
extern const std::uint32_t kSchematicObservedIds[33];

class CUIKSchematicEditor : public CUIKEditor, public CUIKPrefsSchematic, public CUIKSchematicEditorServices {
public:
    CUIKSchematicEditor(CUIKEntitySet* set = nullptr, CUIKWindow* window = nullptr);
    ~CUIKSchematicEditor() override;

    int Release() override;
    int ReceiveNotification(CUIKNotification* notification) override;
    // A view for "Schematic " only; null for any other name.
    CUIKView* CreateView(CUIKString name) override;
    int LoadInterfaceData(QzInterfaceObjectManager* data) override;
    int SaveInterfaceData(QzInterfaceObjectManager* data) override;
    // The application's preference calls read and write the section.
    int LoadPreferences() override { return ReadSettings(); }
    int SavePreferences() override { return WriteSettings(); }
    int ResetPreferences() override;
    // Does nothing; 1.
    virtual int Prepare() { return 1; }
    // Prints the schematic view when there is one.
    void Print() override;

    // A new graph manager kept in the list (one reference); null on failure.
    VManager* CreateManager();
    // 0, or -3 when the manager is not in the list.
    int RemoveManager(VManager* manager);
    int GetManagerCount() const { return managers_.GetCount(); }
    // Every view runs the building-blocks consistency test; 1.
    int RunConsistencyTest() override;
    // The 20 values with their defaults, then every view applies them; 1.
    int ReadSettings();
    // The 20 values, in the order they are read; 1.
    int WriteSettings();

    CUIKSchematicView* GetSchematicView() const { return schematicView_; }
    // The undo history of the editor's views: their edits record into it,
    // Edit > Undo and Redo put its steps back.
    SchematicHistory& History() { return history_; }

    // The preferences window edits part of the settings through this.
    CUIKSchematicOptions& Options() override;

private:
    // The notifications that only show, refresh or run what the views
    // display.
    int ReceiveViewNotification(std::uint32_t id, void* data);
    void RegisterActions();
    void UnregisterActions();
    // The help page of the schematic's shortcuts; 1.
    int ShowHelp();
    // The options the preferences window edited, into the settings.
    void TakeOptions();

    CUIKList managers_;
    SchematicHistory history_;
    CUIKSchematicView* schematicView_ = nullptr;
    CUIKSchematicOptions options_;
    // The options as last handed out.
    CUIKSchematicOptions optionsTaken_;
};
