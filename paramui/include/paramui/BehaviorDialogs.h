// The custom dialogs that the interface manager opens for behaviors, by
// prototype, and the parameter-operation editor. Each runs modally, owned
// by the calling thread's main window, with this library's resources.
#pragma once

class QzBehavior;

// The answer of the animation dialogs for a behavior without owner.
constexpr int kNoOwnerResult = 40964;

// The path editor of the path-finding behavior; 1.
int EditPathGraph(QzBehavior* behavior, int reserved);
// The animation list of the character-animation behavior; 1, or 40964 without owner.
int OpenAnimationListDialog(QzBehavior* behavior, int reserved);
// The animation synchro dialog of the animation-message behavior; 1, or 40964 without owner.
int OpenAnimationSynchroDialog(QzBehavior* behavior, int reserved);
// The keyboard and joystick mappers; 1 whatever happens.
int OpenKeyboardMapper(QzBehavior* behavior, int reserved);
int OpenDigitalJoystickMapper(QzBehavior* behavior, int reserved);
// The parameter-operation editor on an operation block; 1 whether the
// author confirms or cancels.
int RunParameterOperationEditor(QzBehavior* behavior);
