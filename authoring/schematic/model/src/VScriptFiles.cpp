// Saving behaviors and the schematic selection to script files, and loading
// a script file.
#include "schematic/model/VScriptFiles.h"

#include <cstdio>
#include <vector>

#include "Qz2/QzBehavior.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzErrors.h"
#include "Qz2/QzFile.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzParameter.h"
#include "Qz2/QzPlugin.h"
#include "host/Errors.h"
#include "host/Notifications.h"
#include "schematic/model/VBehavior.h"
#include "schematic/model/VManager.h"
#include "schematic/model/VNode.h"
#include "schematic/model/VScript.h"
#include "schematic/model/VTypes.h"
#include "uikit/UIKApp.h"

namespace {

// The flag the engine keeps on a behavior without a parent behavior: a
// saved behavior carries it so that it loads as a top behavior.
constexpr QZ_BEHAVIOR_FLAGS kTopBehaviorFlag = 0x4000;

QZERROR EngineSave(const char* fileName, QzObjectArray* objects) {
    return QzSave(fileName, nullptr, objects, 0xFFFFFFFFu);
}

QZERROR EngineLoad(const char* fileName, QzObjectArray* objects) {
    QzFileInfo info{};
    if (fileName) (void)QzGetFileInfo(fileName, &info);
    return QzLoad(fileName, nullptr, objects, 0xFFFFFFFFu);
}

VScriptFileHooks theHooks;

// SaveSelectionToFile and SaveBehaviorToFile both write through here, so one save hook redirects
// the two of them. With no hook set, the engine writes the file.
QZERROR Save(const char* fileName, QzObjectArray* objects) {
    return theHooks.save ? theHooks.save(fileName, objects) : EngineSave(fileName, objects);
}

// A code without a text gives an empty reason, since a null string must not reach %s. A longer
// message is cut to 319 characters by snprintf.
void ReportSaveError(QZERROR code) {
    char text[320];
    const char* reason = QzErrorToString(code);
    std::snprintf(text, sizeof text, "Save level:: error %s", reason ? reason : "");
    UIMessageBox(text, "Warning", MB_OK);
}

// The kind is tested before the cast because GetObject's result is cast without a check of its
// own. Other kinds of node give null, which the callers treat as nothing to save.
QzBehavior* BehaviorOf(VNode* node) {
    if (IsVNodeKindOf(node, VT_BEHAVIOR)) return static_cast<VBehavior*>(node->GetObject())->GetQzBehavior();
    if (IsVNodeKindOf(node, VT_SCRIPT)) return static_cast<VScript*>(node->GetObject())->GetQzBehavior();
    return nullptr;
}

}  // namespace

void SetVScriptFileHooks(const VScriptFileHooks& hooks) { theHooks = hooks; }
const VScriptFileHooks& GetVScriptFileHooks() { return theHooks; }

// The selection holds node numbers, not pointers. Entries that are neither behavior nor script, or
// that have no engine behavior, are passed over. If nothing remains, no file is written and the
// result is still QZ_OK.
int VManager::SaveSelectionToFile(VirtualArray* selection, const char* fileName) {
    if (!selection) return AppError::BadArgument;
    QzObjectArray* objects = CreateQzObjectArray();
    if (!objects) return QZERR_OUTOFMEMORY;
    // One entry for each behavior put in the array, in the same order. The loop after the save
    // pairs them by position alone, so a behavior inserted without a push here would shift the
    // later flags.
    std::vector<QZ_BEHAVIOR_FLAGS> keptFlags;
    bool described = false;
    for (int i = 0; i < selection->GetCount(); ++i) {
        VNode* node = GetSchematicNode(static_cast<int>(UIKWordValue(selection->ElementAt(i))));
        const bool isBehavior = IsVNodeKindOf(node, VT_BEHAVIOR);
        if (!isBehavior && !IsVNodeKindOf(node, VT_SCRIPT)) continue;
        QzBehavior* behavior = BehaviorOf(node);
        if (!behavior) continue;
        // Read before the top flag is added, so that the value put back later is the one from
        // before the save. Flags of 0x3 are saved as 0x4003 and return to 0x3.
        const QZ_BEHAVIOR_FLAGS flags = behavior->GetFlags();
        if (isBehavior) {
            behavior->SetFlags(flags | kTopBehaviorFlag);
            // The locals that feed the behavior go into the file before it,
            // so that they exist when its inputs are bound on load.
            for (int p = 0; p < behavior->GetInputParameterCount(); ++p) {
                QzParameterIn* in = behavior->GetInputParameter(p);
                QzParameterOut* source = in ? in->GetRealSource() : nullptr;
                if (source && source->GetClassID() == QZCID_PARAMETERLOCAL) objects->InsertRear(source);
            }
        }
        SaveBehaviorGeometry(node, nullptr, 0);
        objects->InsertRear(behavior);
        // Scripts are pushed too, although their flags were not altered, to keep the positions in
        // step.
        keptFlags.push_back(flags);
        // The describe hook hears of the first accepted behavior only, and before the file is
        // written.
        if (!described) {
            described = true;
            if (theHooks.describe) theHooks.describe(behavior->GetID(), fileName);
        }
    }
    QZERROR result = QZ_OK;
    if (objects->GetCount() > 0) {
        result = Save(fileName, objects);
        if (result != QZ_OK) ReportSaveError(result);
        // Runs after a failed save as well, so the live behaviors do not keep the temporary flags.
        // Locals in the array are skipped by class: for local, A, B the kept flags 0 and 1 go to A
        // and B.
        std::size_t next = 0;
        for (objects->Reset(); !objects->EndOfList(); objects->Next()) {
            QzObject* object = objects->GetData();
            if (!object || object->GetClassID() != QZCID_BEHAVIOR) continue;
            auto* behavior = static_cast<QzBehavior*>(object);
            behavior->SetInterfaceChunk(nullptr);
            if (next < keptFlags.size()) behavior->SetFlags(keptFlags[next++]);
        }
    }
    DeleteQzObjectArray(objects);
    return result;
}

// Takes a behavior node only: a script node is refused with BadArgument, and a node with no engine
// behavior gives ElementUnbound. The behavior goes in alone, with its flags untouched and without
// the locals that feed it.
int VManager::SaveBehaviorToFile(VNode* node, const char* fileName) {
    if (!IsVNodeKindOf(node, VT_BEHAVIOR)) return AppError::BadArgument;
    QzBehavior* behavior = BehaviorOf(node);
    if (!behavior) return AppError::ElementUnbound;
    SaveBehaviorGeometry(node, nullptr, 0);
    QzObjectArray* objects = CreateQzObjectArray();
    if (!objects) return QZERR_OUTOFMEMORY;
    objects->InsertRear(behavior);
    const QZERROR result = Save(fileName, objects);
    if (result != QZ_OK) ReportSaveError(result);
    DeleteQzObjectArray(objects);
    return result;
}

// The list from the previous load is cleared first, so it is gone even when this load fails. The
// engine's code is returned after the warning and the notification.
int VManager::LoadScriptFile(const char* fileName) {
    ClearLoadedBehaviorList();
    QzObjectArray* objects = CreateQzObjectArray();
    if (!objects) return QZERR_OUTOFMEMORY;
    const QZERROR result = theHooks.load ? theHooks.load(fileName, objects) : EngineLoad(fileName, objects);
    if (result != QZ_OK) {
        char text[64];
        std::snprintf(text, sizeof text, "Can't Load Behavior error %d", static_cast<int>(result));
        UIMessageBox(text, "Warning", MB_OK);
    }
    // Sent also after a refusal, so that the editors see the (empty) array.
    SendUINotification(UINotify::LoadedObjects, nullptr, objects);
    // The array goes as soon as the notification returns, so a receiver must take what it needs
    // from it during the call.
    DeleteQzObjectArray(objects);
    return result;
}
