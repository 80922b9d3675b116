// LinkDelayOptionsDialog (template 689): the default delay of new links, the
// automatic delay of 1 on links that close a loop, and the engine's behavior
// iteration limit. The dialog reads its edits back whenever it closes; the
// caller applies them only after OK.
#pragma once

#include "host/SchematicDialog.h"
#include "uikit/UIKButton.h"
#include "uikit/UIKSimpleControls.h"

class LinkDelayOptionsDialog : public SchematicDialog {
public:
    // The iteration limit starts as the engine's current one.
    explicit LinkDelayOptionsDialog(CWnd* parent = nullptr);

    void SetDefaultLinkDelay(int delay) { defaultLinkDelay_ = delay; }
    int GetDefaultLinkDelay() const { return defaultLinkDelay_; }
    void SetAutoLoopDelay(int on) { autoLoopDelay_ = on; }
    int GetAutoLoopDelay() const { return autoLoopDelay_; }
    void SetMaxIteration(int count) { maxIteration_ = count; }
    int GetMaxIteration() const { return maxIteration_; }

protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnDestroy() override;
    void OnPaint() override;

private:
    void Place(int id, int x, int y, int w, int h);

    // The two number fields take digits only, in the fields' own colours;
    // the automatic loop delay is a bitmap check button.
    CUIKWinEdit delayEdit_;
    CUIKWinEdit iterationEdit_;
    CUIKWinButton autoButton_;

    int maxIteration_;
    int defaultLinkDelay_ = 1;
    int autoLoopDelay_ = 0;
};

// The view's runner of the dialog (the right click on its link-delay
// button), over `parent`: shows the given delays and iteration limit and,
// after OK, answers 1 with the values read back; 0 and the values untouched
// otherwise.
int RunLinkDelayOptions(CWnd* parent, int* defaultDelay, int* autoLoopDelay, int* maxIteration);
