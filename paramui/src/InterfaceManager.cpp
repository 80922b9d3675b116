/*
 * Connects parameter types to the functions that create their editing panels, and behaviors to
 * their editing dialogs. When the engine initialises, OnQzInit goes through the registered
 * parameter types and stores in each the creator that PanelCreatorFor finds, by kind first and by
 * GUID second. The dialogs are chosen at the time of the call, by the behavior's prototype GUID.
 * Both lookups use constant tables, so supporting another type or behavior means adding a row, and
 * the manager has no state of its own to save.
 */
#include "paramui/InterfaceManager.h"

#include "Qz2/QzBehavior.h"
#include "paramui/BehaviorDialogs.h"
#include "paramui/Module.h"
#include "paramui/PathGraph.h"

namespace {

// One row per GUID. Several rows may share a creator, as the object types do, but a second row
// with the same GUID would not be reached, since the scan stops at the first match.
struct TypeEntry {
    QzGUID guid;
    ParameterUIFunction creator;
};

// The types the engine and the suite register, by GUID.
const TypeEntry kTypeTable[] = {
    {{0x47884c3f, 0x432c2c20}, CreateFloatPanel},
    {{0xf3c84b4e, 0x0ffacc34}, CreatePercentagePanel},
    {{0x11262cf5, 0x30b0233a}, CreateAnglePanel},
    {{0x5a5716fd, 0x44e276d7}, CreateIntegerPanel},
    {{0xfa6e1bdd, 0x62d2abd7}, CreateKeyPanel},
    {{0x1ad52a8e, 0x5e741920}, CreateBooleanPanel},
    {{0x6bd010e2, 0x115617ea}, CreateStringPanel},
    {{0x48824eae, 0x2fe47960}, CreateVectorPanel},
    {{0x4efcb34a, 0x6079e42f}, CreateVector2DPanel},
    {{0x643f046e, 0x65211b71}, CreateMatrixPanel},
    {{0x57d42fee, 0x7cbb3b91}, CreateColorPanel},
    {{0x668649c8, 0x283e2ee1}, CreateBoxPanel},
    {{0x5b8a05d5, 0x31ea28d4}, CreateEntityPanel},
    {{0x30ec20ab, 0x6df6517d}, CreateObjectPanel},
    {{0x71d80779, 0x402f42f3}, CreateFilteredObjectPanel},
    {{0x7ea4176d, 0x1b405d30}, CreateScriptPanel},
    {{0x5bfa474d, 0x19e60236}, CreateAnimationPanel},
    {{0x43476550, 0x11e52c0e}, CreateObjectAnimationPanel},
    {{0x2314a763, 0xc2f49238}, CreateSynchroObjectPanel},
    {{0x9438212a, 0xc2f4312c}, CreateSynchroObjectPanel},
    {{0xabe13353, 0xa2834124}, CreateSynchroObjectPanel},
    {{0x03881e12, 0x5ba34e2b}, CreateMessagePanel},
    {{0x3ea34ee9, 0x09fa5366}, CreateAttributePanel},
    {{0x71df7142, 0xc437133a}, CreateObjectArrayPanel},
    {{0x20ad345d, 0x1afb25b1}, Create2DCurvePanel},
    // Types declared by behavior libraries outside the suite.
    {{0x4dd37f6b, 0x240f5fa2}, CreateEnumPanel},
    {{0x2b49245d, 0x582d60d6}, CreateFlagsPanel},
    {{0x38df566a, 0x30f77b9e}, CreateStructurePanel},
    // Object types shown with the object panel.
    {{0x286b19db, 0x21185d4f}, CreateObjectPanel},  // Behavior
    {{0x24535345, 0x65d15229}, CreateObjectPanel},  // Mesh
    {{0x55ab12cd, 0x22ae6a8b}, CreateObjectPanel},  // Material
    {{0x024d52f1, 0x678223b2}, CreateObjectPanel},  // Array
    {{0x155b2870, 0x183679f8}, CreateObjectPanel},  // Texture
    {{0x577e2ea8, 0x5b901969}, CreateObjectPanel},  // 2D Sprite
    {{0x5cc5194f, 0x72342879}, CreateObjectPanel},  // Curve Point
    {{0x4b6d412f, 0x5d1e1416}, CreateObjectPanel},  // Light
    {{0x4e5f22fc, 0x194709d4}, CreateObjectPanel},  // Targeted Light
    {{0x3cf24d6f, 0x216204f9}, CreateObjectPanel},  // Camera
    {{0x11d87565, 0x5d0b7989}, CreateObjectPanel},  // Targeted Camera
    {{0x23c8061b, 0x70033a27}, CreateObjectPanel},  // 3D Sprite
    {{0x362e4df8, 0x17443539}, CreateObjectPanel},  // 3D Object
    {{0x4ba1010e, 0x7abd6d02}, CreateObjectPanel},  // Character Body Part
    {{0x35985c64, 0x51af1372}, CreateObjectPanel},  // Character
    {{0x1072130b, 0x1f9572ba}, CreateObjectPanel},  // Curve
    {{0x10584787, 0x76932f77}, CreateObjectPanel},  // Level
    {{0x5c0f151b, 0x6f0547fd}, CreateObjectPanel},  // Group
    {{0x181671e3, 0x1bdc1503}, CreateObjectPanel},  // 2D Entity
    {{0x5c2e69e3, 0xfe156f09}, CreateObjectPanel},  // Text Sprite
    {{0x40194410, 0x3a773f80}, CreateObjectPanel},  // Sound
    {{0x4bf74e5e, 0x45f409ef}, CreateObjectPanel},  // Wave Sound
    {{0x4b81218b, 0x2eb7145e}, CreateObjectPanel},  // Midi Sound
    {{0x305b4e1c, 0x3da07ae6}, CreateObjectPanel},  // Kinematic Chain
    {{0x25ae6bd7, 0x7c8f73a2}, CreateObjectPanel},  // Scene
    {{0x75fd45b5, 0x59e70e4b}, CreateObjectPanel},  // Patch Mesh
};

using BehaviorDialog = int (*)(QzBehavior* behavior, int reserved);
// Pairs a behavior prototype with the function that runs its dialog. The function's return value
// becomes that of EditBehaviorDialog, so it should keep clear of -1, which there means that no
// dialog was found.
struct DialogEntry {
    QzGUID prototype;
    BehaviorDialog open;
};

const DialogEntry kDialogTable[] = {
    {PATH_FINDING_BEHAVIOR_GUID, EditPathGraph},
    {ANIMATION_LIST_BEHAVIOR_GUID, OpenAnimationListDialog},
    {ANIMATION_SYNCHRO_BEHAVIOR_GUID, OpenAnimationSynchroDialog},
    {KEYBOARD_MAPPER_BEHAVIOR_GUID, OpenKeyboardMapper},
    {JOYSTICK_MAPPER_BEHAVIOR_GUID, OpenDigitalJoystickMapper},
};

}  // namespace

// Finds the panel creator for a type; null for a null type or one that neither its kind nor the
// table covers.
ParameterUIFunction PanelCreatorFor(const QZ_PARAMETER_TYPE* type) {
    if (!type) return nullptr;
    // The kind is tested before the GUID, so flags, enums and structures get their generic panel
    // without a table row of their own. The table rows for these three panels matter when ClassID
    // holds some other value.
    switch (type->ClassID) {
    case QZ_PARAMKIND_FLAGS:
        return CreateFlagsPanel;
    case QZ_PARAMKIND_ENUM:
        return CreateEnumPanel;
    case QZ_PARAMKIND_STRUCT:
        return CreateStructurePanel;
    default:
        break;
    }
    for (const TypeEntry& e : kTypeTable)
        if (e.guid == type->Guid) return e.creator;
    return nullptr;
}

InterfaceManager::InterfaceManager() { guid_ = INTERFACE_MANAGER_GUID; }

// There is nothing to write: the tables are constant and the panel pointers are set again by
// OnQzInit.
QzStateChunk* InterfaceManager::SaveData(QzObjectDescriptor*, int) { return nullptr; }

// Returns 0 even without a parameter manager, in which case no type is touched.
QZERROR InterfaceManager::OnQzInit() {
    QzParameterManager* pm = QzGetParameterManager();
    if (!pm) return 0;
    // The assignment is unconditional: a type that has no match gets a null UIFunction, replacing
    // whatever was there. Types registered after this loop has run are not visited, so they have
    // to be known to the parameter manager by then.
    for (int i = 0; i < pm->GetParameterTypesCount(); ++i)
        if (QZ_PARAMETER_TYPE* t = pm->GetParameterTypeDescription(i)) t->UIFunction = GetParameterUIFunction(t);
    return 0;
}

int InterfaceManager::GetCallbackPriority(std::uint32_t) { return 0; }

// Asks for the initialisation callback, the one that OnQzInit answers.
std::uint32_t InterfaceManager::GetCallbackMask() { return QZMANAGER_ONQZINIT; }

QZ_PARAMETERUIFUNCTION InterfaceManager::GetParameterUIFunction(QZ_PARAMETER_TYPE* type) {
    // The cast changes the pointer's type and nothing else, and null stays null. The compiler
    // cannot check the two signatures against each other here, so a change to the creators'
    // parameters must be matched by hand to the engine's function type.
    return reinterpret_cast<QZ_PARAMETERUIFUNCTION>(PanelCreatorFor(type));
}

// Gives -1 for a null behavior or a prototype without a row, otherwise the result of the opened
// dialog.
int InterfaceManager::EditBehaviorDialog(QzBehavior* behavior, int reserved) {
    if (!behavior) return -1;
    // A local of the whole function, so it outlives the call through the table and is still in
    // place while the dialog runs.
    paramui::ModuleState state;
    QzGUID prototype = behavior->GetPrototypeGuid();
    for (const DialogEntry& e : kDialogTable)
        if (e.prototype == prototype) return e.open(behavior, reserved);
    return -1;
}

int InterfaceManager::EditParameterOperationDialog(QzBehavior* behavior, int) {
    if (!behavior) return -1;
    // Another kind of behavior gives 0 here, unlike EditBehaviorDialog, where an unknown prototype
    // gives -1. The -1 of this function is kept for a null behavior.
    if (behavior->GetPrototypeGuid() != PARAMETER_OPERATION_BEHAVIOR_GUID) return 0;
    paramui::ModuleState state;
    return RunParameterOperationEditor(behavior);
}
