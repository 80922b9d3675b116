// The states of the schematic's mouse actions. Each dragging action starts,
// takes the press, follows the drag and is done; its done state runs
// without a mouse event. The resizing actions start, then resize until the
// button is released.
#pragma once

namespace MoveActionState {
enum : int { Start = 0, Press = 1, Drag = 2, Done = 3 };
}
namespace ZoomActionState {
enum : int { Start = 0, Press = 1, Drag = 2, Done = 3 };
}
namespace ScrollActionState {
enum : int { Start = 0, Press = 1, Drag = 2, Done = 3 };
}
namespace SelectActionState {
enum : int { Start = 0, Press = 1, Drag = 2, Done = 3 };
}
namespace LinkState {
enum : int { Start = 0, Press = 1, Drag = 2, Done = 3 };
}
namespace CreateBehaviorState {
enum : int { Start = 0, Press = 1, Drag = 2, Done = 3 };
}
namespace ResizeState {
enum : int { Start = 0, Resizing = 1 };
}
