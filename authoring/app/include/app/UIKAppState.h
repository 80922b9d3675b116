// The state the application object keeps for the framework's questions about
// its life: the exiting flag, 0 from construction, set once by the exit
// sequence when the question whether to save a modified level was not
// cancelled. The application answers CUIKAppServices::IsExiting from it: a
// floating view window closed while the application exits does not give its
// view back to its tab bar, and the level view does not rebuild its tree.
#pragma once

class CUIKAppState {
public:
    int IsExiting() const { return exiting_; }
    // The exit sequence, past the save question.
    void SetExiting() { exiting_ = 1; }

private:
    int exiting_ = 0;
};
