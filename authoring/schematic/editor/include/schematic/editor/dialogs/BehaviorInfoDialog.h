// BehaviorInfoDialog (template 589, "Behavior Information"): shown while a
// behavior or script is saved to a behavior file. It shows the behavior's
// name and the class it applies to, and edits the author, version and
// description kept in the description side file beside the saved file.
#pragma once

#include "Qz2/QzTypes.h"
#include "host/SchematicDialog.h"

class BehaviorInfoDialog : public SchematicDialog {
public:
    explicit BehaviorInfoDialog(CWnd* parent = nullptr);

    // Before DoModal.
    void SetBehavior(QZ_ID behavior) { m_behavior = behavior; }
    void SetFilePath(const char* path) { m_filePath = path ? path : ""; }

    QZ_ID m_behavior = 0;
    CString m_filePath;
    CString m_description;
    CString m_version{"1.0"};
    CString m_author;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
};

// The dialog shown before a script-file save writes the behavior's file.
void DescribeSavedBehavior(QZ_ID behavior, const char* fileName);
