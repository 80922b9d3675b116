// Installs, at the program's start, the dialogs the manager editors open.
#include "Qz2/QzClassTable.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzParameter.h"
#include "managers/common/ManagerDialogs.h"
#include "mfc/afxwin.h"
#include "host/EditParameterDialog.h"
#include "setups/attributes/AttributesDialog.h"

namespace {

class ProgramDialogs : public ManagerDialogs {
public:
    int RunEditParameterDialog(QZ_ID id, CWnd* parent) override {
        QzObject* o = QzGetObject(id);
        if (!o || !QzIsChildClassOf(o, QZCID_PARAMETEROUT)) return IDCANCEL;
        EditParameterDialog dialog(parent);
        dialog.HideName(1);
        dialog.SetTypeEditable(0);
        dialog.SetParameter(static_cast<QzParameterOut*>(o));
        return static_cast<int>(dialog.DoModal());
    }
    int RunAttributesDialog(int, CWnd* parent) override {
        // Categories and types are made for the manager, not for objects.
        AttributesDialog dialog(parent);
        dialog.SetManagerMode(1);
        return static_cast<int>(dialog.DoModal());
    }
};

ProgramDialogs gDialogs;

struct Install {
    Install() { SetManagerDialogs(&gDialogs); }
} gInstall;

}  // namespace
