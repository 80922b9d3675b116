// The application's own result codes, once. The schematic model and editor
// answer 0 for success, UIKResult::NothingDone (uikit/UIKResult.h) for a
// null argument, and one of these; callers test them by name. A code is a
// number that saved habits and tests rely on: never renumber one.
#pragma once

namespace AppError {
enum : int {
    // A node without an element.
    NoElement = -1000,
    // A missing argument, or one of the wrong kind (node, element, plane, view).
    BadArgument = -1001,
    // A view not registered with the graph manager.
    ViewNotRegistered = -1002,
    // No view given and none current.
    NoView = -1003,
    // A plane outside the manager's range, or a plane without a list.
    PlaneOutOfRange = -1004,
    // A node not in the list it should be in.
    NotInList = -1006,
    // A view already registered with the graph manager.
    ViewAlreadyRegistered = -1008,
    // A part already held by its composite element.
    AlreadyAPart = -1009,
    // A node that is already a child of this node.
    AlreadyAChild = -1010,
    // A node that is not a child of this node.
    NotAChild = -1011,
    // An engine object of the wrong class for a link end.
    WrongLinkEnd = -1012,
    // The destination input already has a source.
    DestinationConnected = -1016,
    // An element that lacks its node, list or engine object, does not match
    // it, or could not be bound to the engine again.
    ElementUnbound = -1017,
    // A parameter that cannot be exported to the enclosing box.
    CannotExport = -1018,
    // A pin already exported.
    AlreadyExported = -1019,
    // A building block's prototype declares the input, output, input
    // parameter or output parameter that was to be removed.
    InputDeclared = -1020,
    OutputDeclared = -1021,
    InputParameterDeclared = -1022,
    OutputParameterDeclared = -1023,
    // A graph of an older version was read.
    OlderGraph = -1026,
    // A graph of a newer version was refused.
    NewerGraph = -1027,
    // From a mouse operation: the whole window must be drawn again.
    RedrawWindow = -1100,
};
}  // namespace AppError
