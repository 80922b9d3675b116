// LinkDelayOptionsDialog (template 689): the default delay of new links, the
// automatic delay of 1 on links that close a loop, and the engine's behavior
// iteration limit. The dialog reads its edits back whenever it closes; the
// caller applies them only after OK.
#pragma once

#include "host/SchematicDialog.h"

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
    void OnDestroy() override;
    void OnPaint() override;

private:
    void Place(int id, int x, int y, int w, int h);

    int maxIteration_;
    int defaultLinkDelay_ = 1;
    int autoLoopDelay_ = 0;
};

// The view's use of the dialog: shows the schematic settings' default and
// loop delays and the engine's iteration limit; after OK stores them back
// into the settings and the engine, and writes the settings at once through
// `writeSettings` (when given). Answers the dialog's result.
INT_PTR EditLinkDelayOptions(CWnd* parent, void (*writeSettings)());
