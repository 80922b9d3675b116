/*
 * Keeps the band that stands for one script in the schematic: a left part with name, owner, icon
 * and buttons, and the graph contents to its right. BuildParts creates the left part's pieces,
 * which the other methods find again by local id. The band's height and width are measured from
 * one gathered list of contents, and measuring the height also pushes misplaced contents back
 * inside. DrawLeftPart paints the left part and Draw the local parameter boxes. Minimize, the
 * mouse and the hover methods change the same parts, so sizes and positions must agree between
 * them and BuildParts.
 */
#include "schematic/model/VScript.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "Qz2/QzBeObject.h"
#include "Qz2/QzBehavior.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzObject.h"
#include "Qz2/QzObjectArray.h"
#include "host/EngineObjectHelpers.h"
#include "host/Errors.h"
#include "host/GlobalHelpers.h"
#include "host/Notifications.h"
#include "schematic/model/VBehavior.h"
#include "schematic/model/VParam.h"
#include "schematic/model/VSettings.h"
#include "schematic/model/VShapes.h"
#include "sys/debugout.h"
#include "uikit/UIKAction.h"
#include "host/Host.h"
#include "uikit/UIKApp.h"
#include "uikit/UIKString.h"

namespace {

// The schematic's actions find their view through the editor they were
// registered with: no user data of their own, so that the editor stays.
void StartSchematicAction(const char* name) {
    if (CUIKActionManager* actions = GetHost()->GetActionManager()) actions->StartAction(CUIKString(name), nullptr);
}

}  // namespace

VScript::VScript() : VScript(0) {}

VScript::VScript(int localId) : VBehaviorContainer(localId) {
    type_ = VT_SCRIPT;
    minimized_ = 0;
    penColor_ = GetUIColor(0);
    backColor_ = GetUIColor(1);
}

VScript::~VScript() = default;

// bit is a mask, not a bit number. The previous state comes back as 0 or 1, so a caller can
// restore it later.
int VScript::SetFlag(std::uint32_t bit, int on) {
    int old = flags2_ & bit ? 1 : 0;
    if (on)
        flags2_ |= bit;
    else
        flags2_ &= ~bit;
    return old;
}

int VScript::SetFocusMark(int on) {
    int old = focusMark_;
    focusMark_ = on;
    return old;
}

// Both id ranges hold 0x1000 values and map to an index from 0: VLID_LOCAL + 5 and VLID_SHORTCUT +
// 5 both give 5, so the index alone does not tell which kind of box it was. Other ids give -1.
int VScript::GetPinIndex(int localId) {
    if (localId >= VLID_LOCAL && localId <= VLID_LOCAL + 0xFFF) return localId - VLID_LOCAL;
    if (localId >= VLID_SHORTCUT && localId <= VLID_SHORTCUT + 0xFFF) return localId - VLID_SHORTCUT;
    return -1;
}

bool VScript::IsInsideGraph(VNode* node) { return node && node->GetPosition().y >= 0.0f; }

int VScript::Draw(CDC* dc, const VPointF& origin, const VPointF& position, float zoom) {
    if (!IsUpToDate()) Update();
    for (int i = 0; i < children_.GetCount(); ++i) {
        VNode* part = GetChild(i);
        if (!part || !part->GetObject() || !part->IsVisible()) continue;
        // Only local parameter boxes are painted here. The pieces of the left part are left to
        // DrawLeftPart, which skips these boxes in turn.
        if (!IsVObjectKindOf(part->GetObject(), VT_PARAMLOCAL)) continue;
        part->GetObject()->Draw(dc, origin, position + part->GetPosition(), zoom);
    }
    // Purging waits until the loop is done, because the loop walks the children by index and steps
    // over empty entries itself.
    PurgeInvalidChildren();
    return 0;
}

int VScript::SetHighlight(bool on) {
    int old = VObject::SetHighlight(on);
    for (int i = 0; i < children_.GetCount(); ++i) {
        VNode* part = GetChild(i);
        if (!part || !part->GetObject()) continue;
        VObject* e = part->GetObject();
        // Pins and local parameters keep their own highlight when the script's changes.
        if (e->IsPinOrLocal()) continue;
        e->SetHighlight(on);
    }
    PurgeInvalidChildren();
    return old;
}

void VScript::SetName(const char* text) {
    VObject::SetName(text);
    // The name part may not have been built yet; BuildParts then gives it the behavior's name.
    if (VNode* n = FindChildById(VLID_SCRIPT_NAME)) n->GetObject()->SetName(text);
}

// ---------------------------------------------------------------- height

void VScript::SetHeight(float h) {
    float uy = UY();
    ComputeMinimumHeight();
    // Rounds to the nearest whole unit: with a unit of 20, 250 becomes 260 and 249 becomes 240.
    // The minimum is computed first, which may also move contents, and it wins over a smaller
    // request.
    float whole = static_cast<float>(static_cast<int>((h + uy / 2) / uy)) * uy;
    height_ = std::max(whole, minHeight_);
    rect_ = VRectF(0, 0, kScriptLeftPartWidth, height_);
}

void VScript::AddHeight(float delta) {
    if (delta == 0.0f) return;
    float uy = UY();
    height_ += delta;
    // While minimized_ is set, the height cannot fall below five units. Minimize gets down to a
    // single row only because it shrinks the band before it sets the flag.
    if (minimized_ && height_ < 5 * uy) height_ = 5 * uy;
    if (height_ < uy) height_ = uy;
    rect_.bottom = rect_.top + height_;
}

void VScript::FitHeight() {
    ComputeMinimumHeight();
    // A band that is too low always grows to its minimum. One that is higher than needed shrinks
    // only with autoResizeScripts on.
    if (minHeight_ > height_ || theSchematicSettings.autoResizeScripts) AddHeight(minHeight_ - height_);
}

void VScript::UpdateLayout() {
    // One gathering for both measures: the height's only moves contents,
    // it adds or drops none.
    CUIKList contents;
    // A minimized band without a node needs no gathering: its width is fixed, and MinimumHeightOf
    // reads the list only when there is a node.
    if (!minimized_ || node_) CollectContents(&contents);
    if (minimized_)
        contentWidth_ = kScriptLeftPartWidth;
    else
        ContentWidthOf(contents);
    MinimumHeightOf(contents);
    if (minHeight_ > height_ || theSchematicSettings.autoResizeScripts) AddHeight(minHeight_ - height_);
}

// Appends to the list without clearing it. The local boxes are children of the band and carry
// positions relative to it, while the others are children of its node; MinimumHeightOf has to
// treat the two kinds apart for that reason.
void VScript::CollectContents(CUIKList* list) {
    for (int i = 0; i < children_.GetCount(); ++i) {
        VNode* part = GetChild(i);
        if (part && part->GetObject() && IsVObjectKindOf(part->GetObject(), VT_PARAMLOCAL)) list->AddTail(part);
    }
    if (!node_) return;
    // The node's kept children: the drawing order reads them next.
    for (VNode* child : node_->Children())
        if (child && child->GetObject()) list->AddTail(child);
}

float VScript::ComputeMinimumHeight() {
    CUIKList contents;
    if (node_) CollectContents(&contents);
    return MinimumHeightOf(contents);
}

float VScript::MinimumHeightOf(CUIKList& contents) {
    float ux = UX(), uy = UY();
    float m = 5 * uy;
    if (node_) {
        VPointF s = node_->GetPosition();
        for (contents.Rewind(); !contents.IsAtEnd(); contents.Next()) {
            auto* c = static_cast<VNode*>(contents.GetCurrent());
            VObject* e = c->GetObject();
            VPointF p = c->GetPosition();
            // Measuring also corrects: contents that reach into the left part are moved to its
            // right edge. The position is then read back, so the rest works with what the node
            // really holds.
            if (p.x < kScriptLeftPartWidth) {
                c->SetPosition(VPointF(kScriptLeftPartWidth, p.y));
                p = c->GetPosition();
            }
            float top, b;
            int t = e->GetType();
            if (IsVObjectKindOf(e, VT_BEHAVIOR)) {
                // Whether local parameters feed a box (a unit of room above
                // it) is asked only of a box that high: its links are a miss
                // each in a script of hundreds.
                auto* box = static_cast<VBehavior*>(e);
                const bool nearTop = ux <= 0.0f || p.y < s.y + ux;
                top = s.y + (nearTop && box->HasFeedingLocals() ? ux : 0.0f);
                b = p.y + e->GetRect().Height() - 2 * uy;
            } else if (IsVObjectKindOf(e, VT_PARAMOP)) {
                top = s.y;
                b = p.y + 2 * uy;
            } else if (t == VT_STARTER) {
                top = s.y;
                b = p.y + uy;
            } else if (t == VT_FILLEDRECT) {
                top = s.y + uy / 2;
                b = p.y + uy / 2;
            } else if (IsVObjectKindOf(e, VT_PARAMLOCAL)) {
                // A local box is already placed relative to the band, so its limit is 0. Adding
                // s.y here cancels the subtraction made below for all kinds.
                top = 0.0f;
                b = p.y + s.y;
            } else {
                top = s.y;
                b = p.y + e->GetRect().Height();
            }
            // An element above its limit is moved down to it, and its bottom moves by the same
            // distance. With top = 100 and p.y = 85, b grows by 15.
            if (p.y < top) {
                c->SetPosition(VPointF(p.x, top));
                b += top - p.y;
            }
            m = std::max(m, b - s.y);
        }
    }
    // Goes to the next whole unit strictly below the contents. With a unit of 20, 130 gives 140
    // and exactly 140 gives 160; the starting value of five units makes the smallest result six
    // units, 120.
    minHeight_ = (std::floor(m / uy) + 1.0f) * uy;
    return minHeight_;
}

// With a node the width is taken from that node alone and replaces the stored one; without it all
// contents are measured. A right edge of 640 gives 740, the last 100 being free margin.
float VScript::ComputeContentWidth(VNode* node) {
    if (minimized_) {
        contentWidth_ = kScriptLeftPartWidth;
        return contentWidth_;
    }
    if (node) {
        contentWidth_ = std::max(node->GetBoundingRect().right, 0.0f) + 100.0f;
        return contentWidth_;
    }
    CUIKList contents;
    CollectContents(&contents);
    return ContentWidthOf(contents);
}

float VScript::ContentWidthOf(CUIKList& contents) {
    float right = 0.0f;
    bool any = false;
    // A band that is in no graph measures nothing, its local boxes included.
    for (contents.Rewind(); node_ && !contents.IsAtEnd(); contents.Next()) {
        float r = static_cast<VNode*>(contents.GetCurrent())->GetBoundingRect().right;
        // The first edge is taken as it is, even if negative, and only later ones are compared.
        // Edges of -50 and -30 thus give 70 with the margin, where a start from 0 would give 100.
        right = any ? std::max(right, r) : r;
        any = true;
    }
    contentWidth_ = (any ? right : 0.0f) + 100.0f;
    return contentWidth_;
}

float VScript::GetContentTop() {
    float uy = UY();
    float best = -1.0f;
    if (node_) {
        float sy = node_->GetAbsolutePosition().y;
        CUIKList contents;
        CollectContents(&contents);
        bool first = true;
        for (contents.Rewind(); !contents.IsAtEnd(); contents.Next()) {
            float off = static_cast<VNode*>(contents.GetCurrent())->GetAbsolutePosition().y - sy;
            if (first) {
                best = off;
                first = false;
            } else {
                if (off < 0.0f) off = 0.0f;
                best = std::min(best, off);
            }
        }
    }
    // Cuts down to a whole unit: with a unit of 20, an offset of 47 gives 40. Without contents
    // best is still -1, and -1 / 20 is cut to 0.
    return static_cast<float>(static_cast<int>(best / uy)) * uy;
}

// ---------------------------------------------------------------- minimize

int VScript::Minimize(int) {
    // Works as a toggle on minimized_ and ignores its argument. Nothing is changed when the band
    // has no node.
    if (!node_) return AppError::ElementUnbound;
    float ux = UX(), uy = UY();
    VNode* button = FindChildById(VLID_SCRIPT_MINIMIZE);
    VNode* starterNode = starter_ ? starter_->GetNode() : nullptr;
    auto showPart = [&](int id, bool show) {
        if (VNode* n = FindChildById(id)) n->SetVisible(show, true, nullptr);
    };
    if (!minimized_) {
        ShowLinks(false, true);
        ShowLocalParameters(false);
        if (button && button->GetObject()->GetType() == VT_BITMAPSHAPE)
            static_cast<VBitmapShape*>(button->GetObject())->SetResourceBitmap(24);
        // The full height must be saved before AddHeight shrinks the band, as the other branch
        // restores from it.
        savedHeight_ = height_;
        AddHeight(ux - height_);
        if (starterNode) starterNode->SetVisible(false, true, nullptr);
        // The first call hides the node with what is below it; the second shows the node alone
        // again, so the band stays visible while its contents are gone.
        node_->SetVisible(false, true, nullptr);
        node_->SetVisible(true, false, nullptr);
        // Set only after the height has been reduced, since AddHeight would otherwise hold the
        // band at five units.
        minimized_ = 1;
        showPart(VLID_SCRIPT_ICON, false);
        showPart(VLID_SCRIPT_OWNERNAME, false);
        showPart(VLID_SCRIPT_OWNERICON, false);
        // The collapsed band has only its first row left, so the hide icon moves up there. The
        // other branch puts it back to the third row, where UpdateHideIcon also places it.
        if (VNode* hide = FindChildById(VLID_SCRIPT_HIDEICON)) hide->SetPosition(VPointF(hide->GetPosition().x, 0));
    } else {
        AddHeight(savedHeight_ - height_);
        ShowLocalParameters(true);
        ShowLinks(true, true);
        if (button && button->GetObject()->GetType() == VT_BITMAPSHAPE)
            static_cast<VBitmapShape*>(button->GetObject())->SetResourceBitmap(25);
        if (starterNode) starterNode->SetVisible(true, true, nullptr);
        node_->SetVisible(true, true, nullptr);
        minimized_ = 0;
        showPart(VLID_SCRIPT_ICON, true);
        showPart(VLID_SCRIPT_OWNERNAME, true);
        showPart(VLID_SCRIPT_OWNERICON, true);
        if (VNode* hide = FindChildById(VLID_SCRIPT_HIDEICON))
            hide->SetPosition(VPointF(hide->GetPosition().x, 2 * uy));
    }
    // Must follow the change of minimized_: a collapsed band is as wide as its left part, an open
    // one is measured again.
    ComputeContentWidth(nullptr);
    return 0;
}

// Rebuilds the local boxes that show a value, in the band and in its boxes that are not minimized.
// The list is optional and receives the nodes of rebuilt boxes; the result tells whether there
// were any.
bool VScript::RefreshValueBoxes(CUIKList* list) {
    bool any = false;
    for (int i = 0; i < children_.GetCount(); ++i) {
        VNode* part = GetChild(i);
        if (!part || !part->GetObject() || !IsVObjectKindOf(part->GetObject(), VT_PARAMLOCAL)) continue;
        auto* local = static_cast<VParamLocal*>(part->GetObject());
        if (!local->ShowsValue()) continue;
        local->RebuildShape();
        if (list) list->AddTail(part);
        any = true;
    }
    if (node_) {
        for (int c = 0; c < node_->GetChildCount(); ++c) {
            VNode* child = node_->GetChild(c);
            if (!IsVNodeKindOf(child, VT_BEHAVIOR)) continue;
            auto* box = static_cast<VBehavior*>(child->GetObject());
            // The minimized test comes first, so a closed box is not entered at all.
            if (!box->IsMinimized() && box->RefreshValueBoxes(list)) any = true;
        }
    }
    PurgeInvalidChildren();
    return any;
}

// ---------------------------------------------------------------- parts

VNode* VScript::NewPart(VObject* element, const VPointF& position) {
    // Hands the element to a new child node of the band. The position is relative to the band, and
    // the element's local id is what FindChildById later finds the part by.
    auto* node = new VNode;
    if (node_) node->SetGrid(node_->GetGrid());
    element->SetGraph(graph_);
    node->SetObject(element);
    node->SetKeepsPlace(true);
    AddChild(node);
    node->SetPosition(position);
    return node;
}

// The text is left empty for the caller to set. It starts unfilled and unframed; OnHoverEnter
// turns both on for a cut-off name, and OnHoverLeave restores this look and the same vertical
// inset.
VText* VScript::AddNameText(int localId, const VPointF& position, float width, COLORREF back) {
    auto* text = new VText(localId);
    text->SetFont(12, 0, 0, 0, "Arial");
    text->SetColor(GetUIColor(7));
    text->SetBackColor(back);
    text->SetFilled(0);
    text->SetFramed(0);
    text->SetFitted(0);
    text->SetCentered(0, 1);
    text->SetRect(VRectF(0, 1, width, UY() - 1));
    NewPart(text, position);
    return text;
}

int VScript::RebuildFromQzBehavior() {
    // A new band: its rectangle is its left part, as SetHeight makes it,
    // so that the left part and its focus mark are drawn before any resize.
    if (height_ <= 0.0f) {
        height_ = 5 * UY();
        rect_ = VRectF(0, 0, kScriptLeftPartWidth, height_);
    }
    BuildContents();
    backColor_ = GetUIColor(1);
    return 0;
}

int VScript::BuildContents() {
    // A band that is out of date refreshes its local boxes and is marked current. One that is
    // already current gets its left part built, and its local boxes only if the graph is not
    // hidden.
    if (!IsUpToDate()) {
        UpdateLocalBoxes(0);
        UpdateLocalBoxes(1);
        SetUpToDate(true);
    } else {
        BuildParts();
        if (!IsGraphHidden()) {
            UpdateLocalBoxes(0);
            UpdateLocalBoxes(1);
        }
    }
    return 0;
}

// Text parts and buttons are made only when their id is not found, so another call adds no
// duplicates. It does not refresh an existing name either; UpdateName and UpdateCaption do that.
void VScript::BuildParts() {
    float ux = UX(), uy = UY();
    auto* b = static_cast<QzBehavior*>(GetQzBehavior());
    QzBeObject* owner = b ? b->GetOwner() : nullptr;
    // The owner is remembered by id and looked up again in GetOwnerObject, so no pointer to it is
    // kept between calls.
    ownerId_ = owner ? owner->GetID() : 0;
    // The qualified call names the band alone. VScript::SetName would also write to the name part.
    VObject::SetName(b && b->GetName() ? b->GetName() : "no name");
    if (!FindChildById(VLID_SCRIPT_NAME)) {
        VText* t = AddNameText(VLID_SCRIPT_NAME, VPointF(ux, 0),
                               static_cast<float>(static_cast<int>(kScriptLeftPartWidth - ux)), GetUIColor(1));
        t->SetText(b && b->GetName() ? b->GetName() : "no name");
    }
    if (!FindChildById(VLID_SCRIPT_OWNERNAME)) {
        VText* t = AddNameText(VLID_SCRIPT_OWNERNAME, VPointF(2 * ux, uy),
                               static_cast<float>(static_cast<int>(kScriptLeftPartWidth - 2 * ux)), GetUIColor(1));
        t->SetText(owner && owner->GetName() ? owner->GetName() : "no name");
    }
    // A snapshot the script shows already stays: the rebuild that follows a
    // load would otherwise drop the one the graph's chunk brought back.
    if (!HasSnapshot()) {
        SetIconBitmap(835);
        showsDefaultIcon_ = 1;
    }
    if (owner) SetOwnerIcon(owner->GetClassID());
    if (!FindChildById(VLID_SCRIPT_MINIMIZE)) {
        auto* button = new VBitmapShape(VLID_SCRIPT_MINIMIZE);
        // Bitmap 25 is the button's picture for an open band; Minimize swaps it for 24 when it
        // closes the band and back when it opens it.
        button->SetResourceBitmap(25);
        button->SetRect(VRectF(0, 0, ux, uy));
        button->SetBackColor(GetUIColor(1));
        NewPart(button, VPointF(0, 0));
    }
    if (IsGraphHidden() && !FindChildById(VLID_SCRIPT_HIDDENNOTICE)) {
        auto* notice = new VText(VLID_SCRIPT_HIDDENNOTICE);
        notice->SetFont(12, 0, 0, 0, "Arial");
        notice->SetColor(GetUIColor(7));
        notice->SetBackColor(GetUIColor(2));
        notice->SetCentered(0, 1);
        notice->SetRect(VRectF(ux + kScriptLeftPartWidth, 0, ux + kScriptLeftPartWidth + ux, uy));
        NewPart(notice, VPointF(0, 0));
        // Fitting is on just long enough for the text to set its own width. The height is then
        // forced to one unit, so the notice fills a single row.
        notice->SetFitted(1);
        notice->SetTextAndFit("--Hidden script graph--");
        notice->SetFitted(0);
        VRectF r = notice->GetRect();
        r.bottom = uy;
        notice->SetRect(r);
    }
}

void VScript::UpdateName() {
    VNode* n = FindChildById(VLID_SCRIPT_NAME);
    if (!n) return;
    QzBehavior* b = GetQzBehavior();
    n->GetObject()->SetName(b && b->GetName() ? b->GetName() : "no name");
}

// DrawLeftPart calls this at each paint, so a renamed or replaced owner shows up without a
// notification. Without a behavior the caption stays as it was.
void VScript::UpdateCaption() {
    QzBehavior* b = GetQzBehavior();
    if (!b) return;
    QzBeObject* owner = b->GetOwner();
    if (VNode* n = FindChildById(VLID_SCRIPT_OWNERNAME))
        n->GetObject()->SetName(owner && owner->GetName() ? owner->GetName() : "none");
    if (owner) SetOwnerIcon(owner->GetClassID());
}

void VScript::SetOwnerIcon(QZ_CLASSID classId) {
    float uy = UY();
    VNode* n = FindChildById(VLID_SCRIPT_OWNERICON);
    if (!n) {
        auto* icon = new VBitmapShape(VLID_SCRIPT_OWNERICON);
        icon->VObject::SetName("OwnerIcon");
        icon->SetRect(VRectF(0, 0, static_cast<float>(GetSchematicSmallIconSize()), uy));
        n = NewPart(icon, VPointF(UX(), uy));
        n->SetPickable(false);
    }
    int index = ClassIDToIconIndex(classId);
    auto* icon = static_cast<VBitmapShape*>(n->GetObject());
    // The comparison matters because UpdateCaption comes through here at each paint; an unchanged
    // class leaves the icon alone.
    if (icon->GetIcon() != index) icon->SetIcon(index);
}

void VScript::SetOwner(QzObject* owner) {
    QzBehavior* b = GetQzBehavior();
    // The class test comes before the downcast. An object that is not a QzBeObject is not handed
    // to the behavior, which receives null instead.
    if (b) b->SetOwner(owner && QzIsChildClassOf(owner, QZCID_BEOBJECT) ? static_cast<QzBeObject*>(owner) : nullptr);
    ownerId_ = owner ? owner->GetID() : 0;
    if (VNode* n = FindChildById(VLID_SCRIPT_OWNERNAME))
        n->GetObject()->SetName(owner && owner->GetName() ? owner->GetName() : "none");
}

// The band's own engine object is preferred to the one passed in, and both must be of exactly the
// class QZCID_BEHAVIOR. An owner named Ball gives "Ball script", a missing one "<no owner>
// script".
void VScript::SetDefaultName(QzObject* behavior) {
    QzObject* own = GetQzObject();
    QzBehavior* b = nullptr;
    if (own && own->GetClassID() == QZCID_BEHAVIOR)
        b = static_cast<QzBehavior*>(own);
    else if (behavior && behavior->GetClassID() == QZCID_BEHAVIOR)
        b = static_cast<QzBehavior*>(behavior);
    if (!b) {
        SetName("Script without QzBehavior");
        return;
    }
    QzBeObject* owner = b->GetOwner();
    std::string name = !owner ? "<no owner>" : (owner->GetName() ? owner->GetName() : "<no named owner>");
    name += " script";
    SetName(name.c_str());
}

// Leaves showsDefaultIcon_ alone. A caller that puts the default picture here must set the flag
// itself, as BuildParts does, or HasSnapshot will report that picture as a snapshot.
void VScript::SetIconBitmap(int resourceId) {
    VNode* n = FindChildById(VLID_SCRIPT_ICON);
    if (!n) {
        n = NewPart(new VBitmapShape(VLID_SCRIPT_ICON), VPointF());
        n->SetPickable(false);
    }
    static_cast<VBitmapShape*>(n->GetObject())->SetResourceBitmap(resourceId);
    n->SetPosition(VPointF(UX(), 2 * UY()));
}

void VScript::SetSnapshot(CBitmap* bitmap) {
    VNode* n = FindChildById(VLID_SCRIPT_ICON);
    if (!n) {
        n = NewPart(new VBitmapShape(VLID_SCRIPT_ICON), VPointF());
        n->SetPickable(false);
    }
    auto* shape = static_cast<VBitmapShape*>(n->GetObject());
    // Takes over the bitmap passed in. One of another size is replaced by a scaled copy and
    // destroyed here, so the caller must not use or delete it after the call.
    if (bitmap) {
        BITMAP info{};
        bitmap->GetBitmap(&info);
        if (info.bmWidth != kScriptSnapshotWidth || info.bmHeight != kScriptSnapshotHeight) {
            CBitmap* copy =
                GetStrechtedBitmap(bitmap, info.bmWidth, info.bmHeight, kScriptSnapshotWidth, kScriptSnapshotHeight);
            bitmap->DeleteObject();
            delete bitmap;
            bitmap = copy;
        }
        shape->SetBitmap(bitmap);
        showsDefaultIcon_ = 0;
    } else {
        shape->SetResourceBitmap(835);
        showsDefaultIcon_ = 1;
    }
    n->SetPosition(VPointF(UX(), 2 * UY()));
}

CBitmap* VScript::HasSnapshot() {
    // The default picture sits in the same part as a snapshot, so the flag is what tells them
    // apart.
    if (showsDefaultIcon_) return nullptr;
    VNode* n = FindChildById(VLID_SCRIPT_ICON);
    return n ? static_cast<VBitmapShape*>(n->GetObject())->GetBitmap() : nullptr;
}

void VScript::DetachStarter() {
    if (starter_ && starter_->GetNode()) starter_->GetNode()->Detach();
}

QzObject* VScript::GetOwnerObject() { return QzGetObject(ownerId_); }

void VScript::SelectOwner() {
    QzObject* owner = GetOwnerObject();
    if (!owner) return;
    // Ctrl adds the owner to what the 3D views already hold.
    if (!(::GetKeyState(VK_CONTROL) & 0x8000)) Clear3DSelection(0, 0);
    // Only a 3D entity can be selected in the 3D views. For other owners the earlier selection is
    // still cleared when Ctrl is up, and the notification is sent in each case.
    if (QzIsChildClassOf(owner, QZCID_3DENTITY)) Select3DObject(owner, 0);
    NotifySelectionChanged(nullptr);
}

// ---------------------------------------------------------------- mouse

int VScript::OnMouseUp() {
    if (!activeElement_) return 0;
    // The choice is made by local id, so a new clickable part needs an id of its own and a case
    // here.
    switch (activeElement_->GetLocalId()) {
    case VLID_SCRIPT_MINIMIZE:
        Minimize(1);
        StartSchematicAction("Sc MinOrMaximizeScript");
        break;
    case VLID_SCRIPT_RESIZE:
        StartSchematicAction("Sc ResizeScript");
        break;
    case VLID_SCRIPT_OWNERNAME:
        SelectOwner();
        break;
    case VLID_SCRIPT_HIDEICON:
        SetViewMinimized(!IsViewMinimized());
        break;
    default:
        break;
    }
    return 0;
}

int VScript::OnDoubleClick() {
    VObject* e = activeElement_;
    if (!e) return 0;
    // Applies to each text part, the owner's name included, although a single click on that one
    // selects the owner.
    if (IsVObjectKindOf(e, VT_TEXT)) {
        Minimize(1);
        StartSchematicAction("Sc MinOrMaximizeScript");
        return 0;
    }
    if (IsVObjectKindOf(e, VT_PARAMLOCAL)) {
        auto* local = static_cast<VParamLocal*>(e);
        // Each double click moves a local box on to its next display mode. The box must be rebuilt
        // to show it, and the caller is told to redraw.
        local->SetDisplayMode(local->NextDisplayMode());
        local->RebuildShape();
        return AppError::RedrawWindow;
    }
    return 0;
}

int VScript::OnHoverEnter() {
    VObject* e = activeElement_;
    if (!e || e->GetType() != VT_TEXT) return 0;
    int id = e->GetLocalId();
    if (id != VLID_SCRIPT_OWNERNAME && id != VLID_SCRIPT_NAME) return 0;
    auto* text = static_cast<VText*>(e);
    SIZE extent = text->GetTextExtents(1.0f, nullptr);
    // A name that fits its label needs no change. One that is cut off is widened to its full
    // extent plus one unit, for example 230 to 250 with a unit of 20, and is filled and framed so
    // that it stands out from what it covers.
    if (static_cast<float>(extent.cx) <= text->GetRect().Width()) return 0;
    text->SetRect(VRectF(0, 1, static_cast<float>(extent.cx) + UX(), UY() - 1));
    text->SetFilled(1);
    text->SetFramed(1);
    text->SetCentered(1);
    hoveredText_ = activeChild_;
    return 1;
}

int VScript::OnHoverLeave() {
    // The part may have lost its object or changed since the pointer entered, so it is checked
    // again before the cast and forgotten if it no longer fits.
    if (!hoveredText_ || !hoveredText_->GetObject() || hoveredText_->GetObject()->GetType() != VT_TEXT) {
        hoveredText_ = nullptr;
        return 0;
    }
    auto* text = static_cast<VText*>(hoveredText_->GetObject());
    // The owner's name starts one unit further right than the script's name, so its label is one
    // unit narrower. Both widths follow those in BuildParts and must change together with them.
    float w =
        text->GetLocalId() == VLID_SCRIPT_OWNERNAME ? kScriptLeftPartWidth - 2 * UX() : kScriptLeftPartWidth - UX();
    text->SetRect(VRectF(0, 1, w, UY() - 1));
    text->SetFilled(0);
    text->SetFramed(0);
    text->SetCentered(0);
    hoveredText_ = nullptr;
    return 1;
}

// ---------------------------------------------------------------- drawing

int VScript::DrawLeftPart(CDC* dc, const VPointF& origin, const VPointF& position, float zoom) {
    if (!dc) return AppError::BadArgument;
    if (!IsUpToDate()) RebuildFromQzBehavior();
    CPen pen;
    pen.CreatePen(PS_SOLID, 1, GetUIColor(7));
    CPen* oldPen = dc->SelectObject(&pen);
    if (!oldPen) VReportSelectFailure("VScript::DrawLeftPart");
    UpdateCaption();
    RECT r = VMapRect(rect_, origin, position, zoom);
    // The left part stays at the view's left edge however far the graph is scrolled sideways. The
    // rectangle keeps its width but starts at 0: -300 to -100 becomes 0 to 200. The parts below
    // are drawn with x = 0 for the same reason.
    r.right -= r.left;
    r.left = 0;
    int sepX = static_cast<int>(kScriptLeftPartWidth * zoom);
    int top = static_cast<int>((position.y - origin.y) * zoom);
    dc->MoveTo(sepX, top);
    dc->LineTo(sepX, top + static_cast<int>(height_ * zoom));
    // On screen the background is filled each time; on paper only if the print switch asks for it.
    if (!SchematicPrintSwitches.printing || SchematicPrintSwitches.fillScriptLeftPart) {
        CBrush fill;
        fill.CreateSolidBrush(backColor_);
        dc->FillRect(&r, &fill);
    }
    VPointF o(0, origin.y), pos(0, position.y);
    for (int i = 0; i < children_.GetCount(); ++i) {
        VNode* part = GetChild(i);
        if (!part || !part->GetObject() || !part->IsVisible()) continue;
        VObject* e = part->GetObject();
        if (IsVObjectKindOf(e, VT_PARAMLOCAL)) continue;
        if (SchematicPrintSwitches.printing && !SchematicPrintSwitches.printBitmaps &&
            e->GetLocalId() == VLID_SCRIPT_ICON)
            continue;
        e->Draw(dc, o, pos + part->GetPosition(), zoom);
    }
    DrawLive(dc, origin, position, zoom);
    // The old pen has to be back in the device context before the local pen is destroyed, as GDI
    // must not delete an object that is still selected.
    if (oldPen) dc->SelectObject(oldPen);
    // Painted last so that the hatch lies over the parts. If the pattern bitmap is not available,
    // a cross hatch takes its place.
    if (focusMark_) {
        RECT h = r;
        h.left += 2;
        h.top += 2;
        h.right -= 2;
        h.bottom -= 3;
        CBrush hatch;
        if (CBitmap* pattern = GetUIBitmap(1191))
            hatch.CreatePatternBrush(pattern);
        else
            hatch.CreateHatchBrush(HS_CROSS, GetUIColor(7));
        dc->FillRect(&h, &hatch);
    }
    return 0;
}

void VScript::UpdateHideIcon(int notify) {
    VNode* n = FindChildById(VLID_SCRIPT_HIDEICON);
    if (!n) {
        auto* icon = new VBitmapShape(VLID_SCRIPT_HIDEICON);
        icon->VObject::SetName("hideicon");
        icon->SetBackColor(GetUIColor(1));
        n = NewPart(icon, VPointF());
    }
    auto* icon = static_cast<VBitmapShape*>(n->GetObject());
    icon->SetResourceBitmap(IsViewMinimized() ? 33 : 32);
    icon->SetRect(VRectF(0, 0, static_cast<float>(GetSchematicSmallIconSize()), UY()));
    // The row depends on minimized_ in the same way as in Minimize: the first for a collapsed
    // band, the third for an open one.
    n->SetPosition(VPointF(kScriptLeftPartWidth - UX(), minimized_ ? 0.0f : 2 * UY()));
    // With notify at 0 the icon is brought up to date silently. Otherwise hiding the band reports
    // a change of the whole graph, and showing it a change of this node alone.
    if (!notify) return;
    if (IsViewMinimized())
        SendUINotification(UINotify::GraphChanged, nullptr, nullptr);
    else
        SendUINotification(UINotify::NodeChanged, nullptr, node_);
}

void VScript::SelectActiveLinks(CUIKList* list) {
    QzBehavior* b = GetQzBehavior();
    if (!b || !node_) return;
    QzObjectArray* delayed = b->GetLinkActiveInNFramesList();
    if (!delayed) return;
    CUIKList links;
    for (int c = 0; c < node_->GetChildCount(); ++c) {
        VNode* child = node_->GetChild(c);
        if (IsVNodeKindOf(child, VT_BEHAVIOR)) static_cast<VBehavior*>(child->GetObject())->GetLinks(&links, 0);
    }
    for (links.Rewind(); !links.IsAtEnd(); links.Next()) {
        auto* n = static_cast<VNode*>(links.GetCurrent());
        VLinkElement* link = VLinkOf(n);
        // The boxes may also hand over links that lie in another graph; only those in this
        // script's own graph go on.
        if (!link || !link->IsInGraphOf(this)) continue;
        QzObject* engineLink = link->GetQzObject();
        // A link is marked only if its engine object is in the behavior's list of delayed
        // activations. Links without an engine object are passed over.
        if (!engineLink || !delayed->IDSeek(engineLink->GetID())) continue;
        // A link gathered from both of its ends, or selected before, is not listed again.
        if (!link->IsSelected()) {
            link->SetSelected(true);
            if (list) list->AddTail(n);
        }
        auto* l = static_cast<QzBehaviorLink*>(engineLink);
        VNode* source = link->GetSource();
        // A delay still at its initial value has not begun to count down, so the source box is
        // marked together with the link. A box with several such links is added to the list once
        // for each.
        if (l->GetActivationDelay() == l->GetInitialActivationDelay() && IsVNodeKindOf(source, VT_BEHAVIOR)) {
            if (VNode* m = static_cast<VBehavior*>(source->GetObject())->FindChildById(VLID_MAINBOX)) {
                m->GetObject()->SetSelected(true);
                if (list) list->AddTail(m);
            }
        }
    }
}

// Returns a new bitmap that the caller owns and leaves the source as it is. The result is null
// without a source, when the bitmap cannot be created, or when there is no screen device context.
CBitmap* GetStrechtedBitmap(CBitmap* source, int sw, int sh, int tw, int th) {
    if (!source) return nullptr;
    int depth = GetHost()->GetScreenBitDepth();
    auto* made = new CBitmap;
    // The bitmap gets the screen's depth so that it can be selected into a memory context
    // compatible with the screen.
    if (!made->CreateBitmap(tw, th, 1, depth, nullptr)) {
        delete made;
        return nullptr;
    }
    CWnd* frame = GetHost()->GetMainFrameWnd();
    CDC* screen = frame ? frame->GetDC() : nullptr;
    if (!screen) {
        PrintStatus("Resources low, you should save your level & quit", 1);
        delete made;
        return nullptr;
    }
    CDC from, to;
    from.CreateCompatibleDC(screen);
    to.CreateCompatibleDC(screen);
    CBitmap* oldFrom = from.SelectObject(source);
    CBitmap* oldTo = to.SelectObject(made);
    if (!oldFrom || !oldTo) OutputDebugStringA("GetStrechtedBitmap");
    to.StretchBlt(0, 0, tw, th, &from, 0, 0, sw, sh, SRCCOPY);
    // Both bitmaps are released from the memory contexts before these are deleted, since a bitmap
    // can be selected into only one context at a time and the caller will go on using the result.
    if (oldFrom) from.SelectObject(oldFrom);
    if (oldTo) to.SelectObject(oldTo);
    from.DeleteDC();
    to.DeleteDC();
    frame->ReleaseDC(screen);
    return made;
}
