// The 3D layout editor's frame update: once a frame it samples the input,
// finds the view under the cursor and what lies under it, lets a suspended
// tool resume, writes the read-out, renders the views and, in player mode,
// refreshes the setups and counts the frame rate. The editor owns its frame
// update, which keeps what it needs from one frame to the next; each
// update is handed the editor it works for.
#pragma once

#include <chrono>
#include <string>

class CUIK3DEditor;
class CUIKActionManager;

// What the update keeps from one call to the next.
struct CUIK3DFrameState {
    int lastX = 0, lastY = 0;
    int lastButtons = -1;
    CUIKActionManager* actions = nullptr;
    std::string readout, shown;
    std::string fps;
    int frameCounter = 0;
    int notifyCounter = 0;
    std::chrono::steady_clock::time_point lastTick{};
    bool ticking = false;
};

class CUIK3DFrameUpdate {
public:
    // One update; the views are rendered when `render`.
    void Run(CUIK3DEditor& editor, int render);
    // Whether the cursor moved, or the buttons changed, since the last update
    // looked at them: input handled between two updates (a busy program
    // reads a whole click at once) has not been. Before the first update,
    // nothing counts as changed.
    // The editor's cursor (screen) and buttons now are given.
    bool CursorMoved(int cursorX, int cursorY) const;
    bool ButtonsChanged(int buttons) const;

private:
    CUIK3DFrameState state_;
    bool started_ = false;
};
