// EditParameterDialog (template 354, "Edit parameter"): renames one engine
// parameter, changes its type and edits its value in the edit panel of the
// parameter's type, which the dialog embeds and lays itself out around. An
// input parameter shows its name and type but no value row. A new type chosen
// for an output or local parameter is applied at once (under a lock shared
// by every dialog, so that two replacements of a panel never interleave),
// even when the dialog is then cancelled; the value is stored on OK.
#pragma once

#include <string>

#include "host/SchematicDialog.h"

class QzParameterIn;
class QzParameterLocal;
class QzParameterOut;

class EditParameterDialog : public SchematicDialog {
public:
    explicit EditParameterDialog(CWnd* parent = nullptr);

    // Exactly one parameter is edited: each setter clears the other two.
    void SetParameterIn(QzParameterIn* parameter);
    void SetParameter(QzParameterOut* parameter);
    void SetParameterLocal(QzParameterLocal* parameter);
    void SetNameEditable(int on) { nameEditable_ = on; }
    void SetTypeEditable(int on) { typeEditable_ = on; }
    void SetValueEditable(int on) { valueEditable_ = on; }
    void HideName(int on) { hideName_ = on; }
    void HideType(int on) { hideType_ = on; }

    // As read when the dialog closed.
    CString GetName() const { return name_; }
    int GetType() const { return type_; }

    // The value's editor and the key window, for the tests that type into
    // the dialog's own fields; no product code needs them.
    HWND GetValueEditor() const { return valueEditor_; }
    HWND GetKeyWindow() const { return keyWindow_; }
    // The value text shown read-only (at most 255 characters, "n/a" when the
    // parameter gives none).
    const std::string& GetValueText() const { return valueText_; }

    // The longest value text shown.
    static constexpr int kValueTextLimit = 255;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void OnDestroy() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL PreTranslateMessage(MSG* msg) override;

private:
    QzParameterOut* Edited() const;
    void CreateValueEditor(bool create, bool repaint);
    void ApplyTypeChange();
    void ShowRows();
    void ReadBack();

    int typeChangePending_ = 0;
    QzParameterIn* in_ = nullptr;
    QzParameterOut* out_ = nullptr;
    QzParameterLocal* local_ = nullptr;
    int type_ = -1;
    CString name_;
    HWND valueEditor_ = nullptr;
    int nameEditable_ = 1;
    int typeEditable_ = 1;
    int valueEditable_ = 1;
    int hideName_ = 0;
    int hideType_ = 0;
    int noValueRow_ = 0;
    int captionInPanel_ = 1;
    HWND keyWindow_ = nullptr;
    std::string valueText_;
};
