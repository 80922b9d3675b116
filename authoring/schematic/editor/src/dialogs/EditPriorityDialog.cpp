// The priority and link delay dialogs, and their use by the schematic.
#include "schematic/editor/dialogs/EditPriorityDialog.h"

#include <cstdio>
#include <cstdlib>

#include "Qz2/QzBehavior.h"
#include "Qz2/QzEngine.h"
#include "host/Errors.h"
#include "host/Host.h"
#include "schematic/editor/dialogs/EditLinkDelayDialog.h"
#include "uikit/UIKApp.h"
#include "zelk_ids.h"

namespace {

// Lets the user edit one number of a behavior or a link in a modal dialog. Each Edit function puts
// the current value into m_value as text, runs the dialog, whose DoDataExchange moves that text to
// and from the edit control, and writes the parsed number back on IDOK alone. A null target
// returns AppError::BadArgument before a dialog is built.
CString Decimal(int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    return CString(text);
}

// Pauses a playing composition for its lifetime.
class PauseWhileOpen {
public:
    PauseWhileOpen() : wasPlaying_(QzIsPlaying() != 0) {
        if (wasPlaying_) GetHost()->Pause();
    }
    ~PauseWhileOpen() {
        if (wasPlaying_) GetHost()->Play();
    }

private:
    bool wasPlaying_;
};

}  // namespace

EditPriorityDialog::EditPriorityDialog(CWnd* parent) : SchematicDialog(IDD_SC_EDIT_PRIORITY, parent) {}

void EditPriorityDialog::DoDataExchange(CDataExchange* dx) {
    SchematicDialog::DoDataExchange(dx);
    DDX_Text(dx, IDC_SC_PRIORITY, m_value);
}

EditLinkDelayDialog::EditLinkDelayDialog(CWnd* parent) : SchematicDialog(IDD_SC_EDIT_LINK_DELAY, parent) {}

void EditLinkDelayDialog::DoDataExchange(CDataExchange* dx) {
    SchematicDialog::DoDataExchange(dx);
    DDX_Text(dx, IDC_SC_LINK_DELAY, m_value);
}

INT_PTR EditBehaviorPriority(CWnd* parent, QzBehavior* behavior) {
    if (!behavior) return AppError::BadArgument;
    EditPriorityDialog dialog(parent);
    dialog.m_value = Decimal(behavior->GetPriority());
    // Declared after the dialog, so it is destroyed first, on return: play resumes after the new
    // priority is set, and only if it was running on entry.
    PauseWhileOpen pause;
    const INT_PTR result = dialog.DoModal();
    if (result == IDOK) behavior->SetPriority(std::atoi(dialog.m_value));
    return result;
}

INT_PTR EditBehaviorLinkDelay(CWnd* parent, QzBehaviorLink* link) {
    if (!link) return AppError::BadArgument;
    EditLinkDelayDialog dialog(parent);
    dialog.m_value = Decimal(link->GetInitialActivationDelay());
    PauseWhileOpen pause;
    const INT_PTR result = dialog.DoModal();
    if (result == IDOK) {
        // Text that atoi cannot read gives 0, and a negative number is raised to 0, so "-5" sets
        // both delays to 0.
        int delay = std::atoi(dialog.m_value);
        if (delay < 0) delay = 0;
        link->SetInitialActivationDelay(delay);
        link->SetActivationDelay(delay);
    }
    return result;
}
