// The behavior information dialog, and the services the schematic's
// script-file operations take from the application.
#include "schematic/editor/dialogs/BehaviorInfoDialog.h"

#include <cstdio>
#include <cstdlib>

#include "Qz2/QzBehavior.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzObject.h"
#include "host/Host.h"
#include "host/SaveObjectFile.h"
#include "host/LoadFileChecked.h"
#include "schematic/model/BehaviorDescription.h"
#include "schematic/model/VScriptFiles.h"
#include "uikit/UIKApp.h"
#include "zelk_ids.h"

namespace {

// Connects the schematic's script-file operations to the application and lets the user edit the
// description kept for a saved behavior. A static object installs the save, load and describe
// hooks; the describe hook runs a modal dialog that OnInitDialog fills from a BehaviorDescription
// and OnOK writes back. The dialog keeps the behavior as an id and resolves it again at each use,
// so an id that is zero, stale or of another class yields null and its steps are skipped.
QzBehavior* BehaviorOf(QZ_ID id) {
    QzObject* object = id ? QzGetObject(id) : nullptr;
    return object && QzIsChildClassOf(object, QZCID_BEHAVIOR) ? static_cast<QzBehavior*>(object) : nullptr;
}

// The string is a writable copy of the name for SaveObjectFile. A null name is passed on as null,
// not as an empty string.
QZERROR SaveThroughApplication(const char* fileName, QzObjectArray* objects) {
    std::string name = fileName ? fileName : "";
    return static_cast<QZERROR>(SaveObjectFile(fileName ? name.data() : nullptr, nullptr, objects, kSaveAllFlags));
}

QZERROR LoadThroughApplication(const char* fileName, QzObjectArray* objects) {
    return LoadFileChecked(fileName, nullptr, objects, 0xFFFFFFFFu);
}

// The schematic's script files go through the application's wrappers and
// show this dialog before a save.
struct ScriptFileServices {
    ScriptFileServices() {
        VScriptFileHooks hooks;
        hooks.save = SaveThroughApplication;
        hooks.load = LoadThroughApplication;
        hooks.describe = DescribeSavedBehavior;
        SetVScriptFileHooks(hooks);
    }
};
// Exists for its constructor, which installs the hooks during static initialisation; the order
// relative to static objects in other source files is not fixed.
const ScriptFileServices theScriptFileServices;

}  // namespace

BehaviorInfoDialog::BehaviorInfoDialog(CWnd* parent) : SchematicDialog(IDD_SC_BEHAVIOR_INFO, parent) {}

void BehaviorInfoDialog::DoDataExchange(CDataExchange* dx) {
    SchematicDialog::DoDataExchange(dx);
    DDX_Text(dx, IDC_SC_BINFO_DESCRIPTION, m_description);
    DDX_Text(dx, IDC_SC_BINFO_VERSION, m_version);
    DDX_Text(dx, IDC_SC_BINFO_AUTHOR, m_author);
}

BOOL BehaviorInfoDialog::OnInitDialog() {
    if (QzBehavior* behavior = BehaviorOf(m_behavior)) {
        BehaviorDescription side(m_filePath);
        // If nothing can be read, the fields stay as they are and the dialog still opens.
        if (side.Read()) {
            m_description = side.description.c_str();
            m_author = side.author.c_str();
            char version[32];
            // %g drops trailing zeros and float noise: 2.0 shows as 2, and 0.1f as 0.1.
            std::snprintf(version, sizeof version, "%g", static_cast<double>(side.version));
            m_version = version;
        }
        // The members must be filled before this call, which copies them into the controls through
        // DoDataExchange. Name and class are not part of that exchange, so they are set directly
        // afterwards.
        SchematicDialog::OnInitDialog();
        ::SetDlgItemText(m_hWnd, IDC_SC_BINFO_NAME, behavior->GetName() ? behavior->GetName() : "");
        const char* cls = QzClassIDToString(behavior->GetCompatibleClassID());
        ::SetDlgItemText(m_hWnd, IDC_SC_BINFO_CLASS, cls ? cls : "");
        return TRUE;
    }
    return SchematicDialog::OnInitDialog();
}

void BehaviorInfoDialog::OnOK() {
    // A failed exchange keeps the dialog open with nothing written.
    if (!UpdateData(TRUE)) return;
    if (QzBehavior* behavior = BehaviorOf(m_behavior)) {
        BehaviorDescription side(m_filePath);
        side.classId = behavior->GetCompatibleClassID();
        // atof reads the leading number and ignores the rest: "1.5b" gives 1.5, and "abc" gives 0.
        side.version = static_cast<float>(std::atof(m_version));
        side.name = behavior->GetName() ? behavior->GetName() : "";
        side.author = static_cast<LPCSTR>(m_author);
        side.description = static_cast<LPCSTR>(m_description);
        side.Write();
    }
    EndDialog(IDOK);
}

// Id and path must be set before DoModal, because OnInitDialog reads both. The call returns once
// the user has closed the dialog; Cancel writes nothing.
void DescribeSavedBehavior(QZ_ID behavior, const char* fileName) {
    BehaviorInfoDialog dialog(GetHost()->GetMainFrameWnd());
    dialog.SetBehavior(behavior);
    dialog.SetFilePath(fileName);
    dialog.DoModal();
}
