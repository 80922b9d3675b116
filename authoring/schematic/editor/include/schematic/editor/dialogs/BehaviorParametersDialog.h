// BehaviorParametersDialog (template 129, "Config Dialog"): edits the input
// parameters of one behavior, or (settings mode) the local parameters that
// are its settings, with one edit panel per parameter stacked in a scrolling
// pane. The target parameter comes first, with a separator line under it;
// an input fed by another behavior's output gets no panel. OK stores every
// panel's value, Cancel drops every edit; a panel asking for a new layout
// (1233) restacks them all.
#pragma once

#include <vector>

#include "Qz2/QzTypes.h"
#include "host/SchematicDialog.h"

class ParametersPageDialog;
class QzBehavior;
class QzParameterIn;

class BehaviorParametersDialog : public SchematicDialog {
public:
    explicit BehaviorParametersDialog(CWnd* parent = nullptr);
    ~BehaviorParametersDialog() override;

    void SetBehavior(QZ_ID behavior, QZ_ID owner, QZ_ID script);
    // Inputs without a source get a new local parameter of their name.
    void SetCreateLocalSources(int on) { createLocalSources_ = on; }
    // 0 the input parameters, 1 the local parameters that are settings.
    void SetSettingsMode(int mode) { settingsMode_ = mode; }
    // Closes at once with OK when no panel was made.
    void SetCloseWhenEmpty() { closeWhenEmpty_ = 2; }

    // One entry per row (null where no panel was made).
    const std::vector<HWND>& GetPanels() const { return panels_; }
    HWND GetKeyPanel() const { return keyPanel_; }
    HWND GetSeparator() const;
    CWnd* GetScrollWindow() { return scroll_; }
    CWnd* GetPanelHost();

    // The id of the scrolling pane.
    static constexpr UINT kScrollWindowId = 2561;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void OnDestroy() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) override;

private:
    void AddPanel(HWND panel, QzParameterOut* shown);
    // Stacks the panels from the top; W and H of the stack.
    void Stack(int* width, int* height);
    void Fit(bool center);
    QzParameterOut* SourceFor(QzBehavior* behavior, QzParameterIn* in);

    QZ_ID owner_ = 0;
    QZ_ID script_ = 0;
    QZ_ID behavior_ = 0;
    int createLocalSources_ = 0;
    int settingsMode_ = 0;
    std::vector<HWND> panels_;
    HWND keyPanel_ = nullptr;
    bool hasTarget_ = false;
    CWnd* scroll_ = nullptr;
    ParametersPageDialog* host_ = nullptr;
    HBRUSH brush_ = nullptr;
    int closeWhenEmpty_ = 1;
};
