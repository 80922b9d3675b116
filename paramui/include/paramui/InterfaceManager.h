// The manager of the editing interfaces: it gives every parameter type its
// panel creator when the engine starts, and opens the custom dialogs of a
// few behavior prototypes. One static instance exists in the plug-in; the
// engine and its hosts find it by its GUID.
#pragma once

#include "Qz2/QzParameterManager.h"
#include "paramui/Panels.h"

inline constexpr QzGUID INTERFACE_MANAGER_GUID{0x9a4b8e3d, 0x00000000};
// The building block that performs one parameter operation.
inline constexpr QzGUID PARAMETER_OPERATION_BEHAVIOR_GUID{0x2d5d6d01, 0x6a353eb0};
// Prototypes with a custom dialog.
inline constexpr QzGUID ANIMATION_LIST_BEHAVIOR_GUID{0x59537e89, 0x79d02f25};
inline constexpr QzGUID ANIMATION_SYNCHRO_BEHAVIOR_GUID{0x2c1835eb, 0x68083d54};
inline constexpr QzGUID KEYBOARD_MAPPER_BEHAVIOR_GUID{0x053b2bde, 0x2f8f1d74};
inline constexpr QzGUID JOYSTICK_MAPPER_BEHAVIOR_GUID{0x03ed1bea, 0x25692ecc};

// The panel creator of a parameter type: by its kind (flags 95, enumeration
// 94, structure 96) first, then by its GUID; null for none.
ParameterUIFunction PanelCreatorFor(const QZ_PARAMETER_TYPE* type);

class InterfaceManager : public QzParameterInterfaceManager {
public:
    InterfaceManager();
    // Leaves the registration as it is: the engine never frees a manager
    // library it kept.
    ~InterfaceManager() override = default;

    QzStateChunk* SaveData(QzObjectDescriptor* table, int count) override;
    // Gives every registered parameter type its panel creator (null for the
    // types without a panel, replacing what the type declared).
    QZERROR OnQzInit() override;
    int GetCallbackPriority(std::uint32_t callbackBit) override;
    std::uint32_t GetCallbackMask() override;

    QZ_PARAMETERUIFUNCTION GetParameterUIFunction(QZ_PARAMETER_TYPE* type) override;
    // The result of the custom dialog of the behavior's prototype; -1 for a
    // null behavior or a prototype without a dialog.
    int EditBehaviorDialog(QzBehavior* behavior, int reserved) override;
    // 1 after the parameter-operation editor ran on the operation block; 0
    // for another prototype, -1 for a null behavior.
    int EditParameterOperationDialog(QzBehavior* behavior, int reserved) override;
};
