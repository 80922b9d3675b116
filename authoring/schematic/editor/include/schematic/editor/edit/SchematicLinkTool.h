// The link tool of a schematic view: the link being drawn (its drawn node
// and where the press that took its source was), the rubber band from its
// last placed point to the cursor with the ghost line's style, and whether a
// link is in progress. The link action ("Sc Link") runs its steps here: a
// press on a pin, presses on empty places for control points, a press on a
// second pin. The drawn link and its engine side are made together; a
// refused link leaves nothing behind.
#pragma once

#include <cstdint>

#include "schematic/model/VGeometry.h"
#include "win/windows.h"

class CUIKAction;
class CUIKDrawer;
class CUIKVectorWindow;
class VLink;
class VManager;
class VNode;
struct SchematicActionParts;
struct SchematicMouseEvent;

class SchematicLinkTool {
public:
    // The view's state while a link is being drawn.
    static constexpr std::int32_t kLinking = 5;

    // One step of the link action on the view's mouse event: 0 wait for the
    // next event, 1 finished, 2 run again at once.
    int Step(CUIKAction* action, int state, const SchematicActionParts& parts);

    // kLinking while a link is being drawn, else 0.
    int GetState() const { return state_; }
    void SetState(int state) { state_ = state; }
    bool IsLinking() const { return state_ == kLinking; }
    // The link being drawn; null when none.
    VNode* GetLinkInProgress() const { return link_; }
    // Drops the link in progress without touching it (its graph went).
    void ForgetLink() {
        link_ = nullptr;
        press_ = POINT{0, 0};
    }

    int IsGhostShown() const { return ghostShown_; }
    void SetGhostShown(int on) { ghostShown_ = on; }
    // 0 for a link between behaviors, 1 for a parameter link.
    int GetGhostLineStyle() const { return ghostLineStyle_; }
    void SetGhostLineStyle(int style) { ghostLineStyle_ = style; }
    int IsRubberBandOn() const { return rubberBand_; }
    void SetRubberBand(int on) { rubberBand_ = on; }
    // Where the rubber band starts: the source pin, then the last control
    // point.
    VPointF GetStart() const { return start_; }
    void SetStart(const VPointF& p) { start_ = p; }
    // Ghost line 0 from the start to the cursor, after restoring the previous
    // one; nothing without a window, manager or drawer.
    void DrawRubberBand(CUIKVectorWindow* window, CUIKDrawer* drawer, POINT cursor);
    void EraseRubberBand(CUIKVectorWindow* window, CUIKDrawer* drawer);

private:
    // What every step works on.
    struct Context {
        CUIKAction* action;
        const SchematicActionParts& parts;
        CUIKVectorWindow* window;
        VManager* manager;
        SchematicMouseEvent& event;
    };
    int Begin(const Context& c);
    int TakeSource(const Context& c);
    int TakeDestinationOrPoint(const Context& c);
    // Each kActionCallAgain (run the end at once) when the link is refused,
    // else kActionKeepRunning.
    int CheckIoLink(const Context& c, VLink* link, int result, bool ownerOk);
    int CheckParameterLink(const Context& c, VLink* link, int result, bool ownerOk);
    int Connect(const Context& c, VNode* pin, VNode* picked);
    void AttachToOwner(const Context& c, VLink* link);
    int AddControlPoint(const Context& c, VLink* link);
    int CancelByRightButton(const Context& c);
    int End(const Context& c);
    bool DraggedFromSource(const SchematicMouseEvent& event) const;

    VNode* link_ = nullptr;
    // Where the press that took the source was (view pixels): a release far
    // from it ends a drag from the source.
    POINT press_{0, 0};
    std::int32_t ghostShown_ = 0;
    std::int32_t ghostLineStyle_ = 0;
    std::int32_t rubberBand_ = 0;
    VPointF start_;
    std::int32_t state_ = 0;
};
