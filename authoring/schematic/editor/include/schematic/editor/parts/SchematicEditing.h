// What the schematic view keeps for editing its graphs: the numbered
// commands of its context menu, keys and notifications (its vector window
// sends one too), and the per-view state the commands carry from one to the
// next.
//
// The copy map held 32-bit engine ids on both sides; ids stay 32-bit here.
#pragma once

#include <cstdint>
#include <unordered_map>

#include "Qz2/QzTypes.h"
#include "schematic/model/VGeometry.h"

class VNode;

// Every command the view's command operation handles (any other value does
// nothing).
enum SchematicCommand : int {
    kScCmdCreateBehaviorMode = 4196,
    kScCmdMoveScrollMode = 4197,
    kScCmdDeleteSelection = 4199,
    kScCmdSaveSelection = 4200,
    kScCmdLoadBehavior = 4201,
    kScCmdCopySelection = 4203,
    kScCmdPaste = 4204,
    kScCmdPasteAsShortcut = 4205,
    kScCmdEditSealedBehaviorParameters = 4206,
    kScCmdHtmlHelp = 4209,
    kScCmdToggleTargetParameter = 4210,
    kScCmdEditSettings = 4211,
    kScCmdEditBehaviorParameters = 4216,
    kScCmdCreateBehaviorLocalParameter = 4221,
    kScCmdCreateParameterOperation = 4222,
    kScCmdAddInput = 4224,
    kScCmdAddOutput = 4225,
    kScCmdAddInputParameter = 4226,
    kScCmdAddOutputParameter = 4227,
    kScCmdRemoveBehaviorBreakpoint = 4228,
    kScCmdAddComment = 4229,
    kScCmdEditPriority = 4230,
    kScCmdUngroupBehavior = 4231,
    kScCmdCreateThisParameter = 4232,
    kScCmdActivateIO = 4238,
    kScCmdDeactivateIO = 4239,
    kScCmdEditParameter = 4246,
    kScCmdShowShortcutSource = 4256,
    kScCmdInputParameterInformation = 4257,
    kScCmdOutputParameterInformation = 4258,
    kScCmdAnalyseShortcutSource = 4259,
    kScCmdDisplayClosed = 4261,
    kScCmdDisplayName = 4262,
    kScCmdDisplayValue = 4263,
    kScCmdDisplayNameAndValue = 4264,
    kScCmdEditLinkDelay = 4266,
    kScCmdInsertControlPoint = 4270,
    kScCmdRemoveLinkBreakpoint = 4271,
    kScCmdEditParameterOperation = 4286,
    kScCmdCreateScriptLocalParameter = 4298,
    kScCmdCreateScriptParameterOperation = 4299,
    kScCmdLoadScriptSnapshot = 4300,
    kScCmdAddScriptComment = 4301,
    kScCmdRemoveScriptSnapshot = 4302,
};

// The view's editing state.
struct SchematicEditState {
    // Display mode of new local parameter boxes.
    std::uint32_t localDisplayMode = 0x1000;
    // The last choice of the parameter operation dialog.
    std::int32_t lastOpInput1Type = -1;
    std::int32_t lastOpInput2Type = -1;
    std::int32_t lastOpOutputType = -1;
    std::int32_t lastOpCode = -1;
    // Filled by a paste: source engine id -> the id of its new copy.
    std::unordered_map<QZ_ID, QZ_ID> copyMap;
    // Set while one behavior of a copy or paste goes to the draft window.
    std::int32_t loadIntoDraft = 0;
    // The last border crossing of the move action: the node, the element
    // it belonged to, the parameter-able container under the pointer.
    VNode* crossedNode = nullptr;
    VNode* crossSourceNode = nullptr;
    VNode* crossTargetNode = nullptr;
};
