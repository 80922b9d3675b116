/*
 * Keeps the one installed dialogs object behind a file-local pointer, and turns a parameter's
 * value into cell text by asking the parameter twice: once without a buffer for the length, once
 * for the characters.
 */
#include "managers/common/ManagerDialogs.h"

#include <cstring>
#include <string>

#include "Qz2/QzClassTable.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzParameter.h"
#include "uikit/UIKEntityListCtrl.h"

namespace {
ManagerDialogs* gDialogs = nullptr;
}

ManagerDialogs* SetManagerDialogs(ManagerDialogs* dialogs) {
    ManagerDialogs* previous = gDialogs;
    gDialogs = dialogs;
    return previous;
}

ManagerDialogs* GetManagerDialogs() { return gDialogs; }

void FillParameterValueCell(QZ_ID id, CUIKListCell* cell) {
    QzObject* object = QzGetObject(id);
    if (!cell || !object || !QzIsChildClassOf(object, QZCID_PARAMETEROUT)) return;
    auto* parameter = static_cast<QzParameterOut*>(object);
    const int length = parameter->GetStringValue(nullptr, 1);
    if (length > 0) {
        // A reported length of 5 gives 6 zeroed bytes, so the text handed on is terminated.
        std::string text(static_cast<std::size_t>(length) + 1, '\0');
        parameter->GetStringValue(text.data(), 1);
        cell->SetText(text.c_str());
        return;
    }
    if (cell->text) return;
    // A type without a string conversion writes nothing over "N/A".
    char text[10] = "N/A";
    parameter->GetStringValue(text, 1);
    // Forces an end within the 10 bytes before the cell reads them.
    text[9] = 0;
    cell->SetText(text);
}
