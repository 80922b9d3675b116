// The setup view's event handler: toolbar, tabs, page scrolling by bar and
// by drag, the transform edits of page 0, the text page's controls and its
// colour box.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzMesh.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzObject.h"
#include "Qz2/QzTargetCamera.h"
#include "Qz2/QzTargetLight.h"
#include "WyBbox.h"
#include "WyColor.h"
#include "WyMatrix.h"
#include "WyVector.h"
#include "host/DroppedFiles.h"
#include "host/Notifications.h"
#include "setups/base/SetupChanges.h"
#include "setups/base/SetupItems.h"
#include "setups/base/SetupEditor.h"
#include "host/SetupLayout.h"
#include "setups/base/SetupView.h"
#include "host/TextAnnotation.h"
#include "setups/colourbox/UIKColorBox.h"
#include "uikit/UIKApp.h"
#include "uikit/UIKButton.h"
#include "uikit/UIKGDIManager.h"
#include "uikit/UIKGraphicItem.h"
#include "uikit/UIKMessages.h"
#include "uikit/UIKSimpleControls.h"
#include "uikit/UIKWindow.h"
#include "win/commctrl.h"
#include "win/winscroll.h"

namespace {

// One drag point shared by every setup view: one page is dragged at a time.
POINT gLastDragPoint{0, 0};

// Indexed by swatch number: 0 for the text background, 1 for the text, 2 for the line.
// editedColor_, SwatchColor and SwatchAtCursor use the same order.
constexpr UINT kSwatchIds[3] = {kIdSwatchTextBack, kIdSwatchText, kIdSwatchLine};

float ReadNumber(const CUIKString& text) { return UIKTypedNumber(text); }

void SetCheckOf(CUIKWindow* window, UINT id, int state) {
    if (auto* b = window ? dynamic_cast<CUIKButton*>(window->GetControl(id)) : nullptr) b->SetCheck(state);
}

// Returns a reference into the record, so OnColorBoxReport can assign through it. Any number other
// than 0 and 1 gives the line colour, so -1 has to be ruled out beforehand.
std::uint32_t& SwatchColor(TextAnnotation* a, int swatch) {
    return swatch == 0 ? a->textBackColor : (swatch == 1 ? a->textColor : a->lineColor);
}

void Redraw3D() {
    if (CUIKSetupLayout* layout = GetSetupLayout()) layout->InvalidateLayoutViews();
}

}  // namespace

// Wraps the base class's handling so that edits mark the object as modified without each handler
// having to do so. The object's state is recorded before the message and compared after it.
// Messages that can't change an edited object skip the recording.
LRESULT SetupView::HandleWindowMessage(CUIKWindow* window, UINT message, WPARAM wParam, LPARAM lParam) {
    // A page's lists hold what the page itself puts in them and keep nothing
    // per row: a cleared list need not tell each row, and an added row asks
    // for nothing (answered here, since pages fill lists by the thousand).
    if (message == WM_NOTIFY && lParam) {
        const UINT code = reinterpret_cast<const NMHDR*>(lParam)->code;
        if (code == LVN_DELETEALLITEMS) return TRUE;
        if (code == LVN_INSERTITEM) return 0;
    }
    SetupEditor* editor = GetSetupEditor();
    if (!editor || !MayChangeEditedObjects(message, wParam, lParam))
        return CUIKView::HandleWindowMessage(window, message, wParam, lParam);
    // The view may close itself while it handles the message: only the
    // snapshot is used afterwards.
    const std::vector<ObjectSnapshot> before{ObjectSnapshot(editor->GetEditedObjectId())};
    const LRESULT result = CUIKView::HandleWindowMessage(window, message, wParam, lParam);
    MarkModifiedWhenChanged(before);
    return result;
}

LRESULT SetupView::HandleViewEvent(CUIKView*, CUIKWindow* window, UINT message, WPARAM wParam, LPARAM lParam) {
    QzObject* object = nullptr;
    // Without an edited object, messages end here unhandled. Past this point object is set, while
    // entity is null for an object that is not a 3D entity, and handlers that need a transform
    // must test it.
    if (!GetEditedObject(&object, kSetupClassBeObject)) return 0;
    QzObject* entity = QzIsChildClassOf(object, kSetupClass3dEntity) ? object : nullptr;
    QzObject* viewed = nullptr;
    // The viewed object is looked up just for pages that show its position. In other cases viewed
    // stays null, and CommitEntityValue then refuses fields 41 to 43.
    if (lineFlags_ & kLineViewedPosition) GetViewedObject(&viewed, kSetupClass3dEntity);
    // OnPicker uses the layout without a test of its own and relies on this one.
    if (!GetSetupLayout()) return 0;
    switch (message) {
    case WM_SIZE:
        LayoutLines();
        return 0;
    case WM_VSCROLL:
        if (pageParent_ && pageWindow_) OnScroll(SB_VERT, wParam);
        return 0;
    case WM_HSCROLL:
        // A slider of a page reports here too; only the page parent's bar scrolls.
        if (lParam == 0 && pageParent_ && pageWindow_) OnScroll(SB_HORZ, wParam);
        return 0;
    case WM_DRAWITEM:
        // These ids have their meaning on the text page alone. The 1 tells Windows that the button
        // has been drawn.
        if ((wParam == kIdSwatchTextBack || wParam == kIdSwatchText || wParam == kIdSwatchLine) && page_ == kPageText &&
            pageWindow_) {
            DrawSwatch(static_cast<UINT>(wParam));
            return 1;
        }
        return 0;
    case WM_NOTIFY: {
        auto* nm = reinterpret_cast<NMHDR*>(lParam);
        if (nm && nm->idFrom == kIdAttributeList)
            if (CUIKSetupAttributePage* attributes = GetSetupAttributePage()) attributes->OnNotify(this, lParam);
        return 0;
    }
    case WM_KEYUP:
        if (wParam != VK_DELETE) return 0;
        // The hook comes off before Close so that the page's closing messages don't come back into
        // this view. No member is used after Close, since the view may be gone.
        if (pageWindow_) pageWindow_->SetMessageHook(nullptr);
        Close();
        return 1;
    case WM_COMMAND:
        return OnCommand(window, LOWORD(wParam), HIWORD(wParam), object, entity);
    case CUIKWM_VALIDATE:
        // Both forms of wParam are passed on: the low word is the control's id for an edit field,
        // while the colour box sends its report code as the whole value.
        OnCommit(window, LOWORD(wParam), wParam, object, entity, viewed);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
        OnButtonDown(message, window, wParam);
        return 0;
    case WM_MOUSEMOVE:
        // The capture held by the page parent is what marks a page drag in progress. OnButtonDown
        // sets it, and without it mouse moves are ignored.
        if (pageParent_ && pageParent_->GetWnd() && ::GetCapture() == pageParent_->GetWnd()->GetSafeHwnd())
            OnMouseDrag();
        return 0;
    case WM_LBUTTONUP:
        OnLeftButtonUp(LOWORD(wParam));
        if (pageParent_ && pageParent_->GetWnd() && ::GetCapture() == pageParent_->GetWnd()->GetSafeHwnd())
            ::ReleaseCapture();
        ::SetCursor(theArrowCursor);
        return 0;
    case WM_RBUTTONUP:
        // The capture is given up before OnRightButtonUp, which may open a popup menu that needs
        // the mouse for itself.
        if (pageParent_ && pageParent_->GetWnd() && ::GetCapture() == pageParent_->GetWnd()->GetSafeHwnd())
            ::ReleaseCapture();
        OnRightButtonUp(LOWORD(wParam));
        return 0;
    case WM_DROPFILES:
        OnDropFiles(reinterpret_cast<HDROP>(wParam));
        return 1;
    default:
        return 0;
    }
}

void SetupView::OnDropFiles(HDROP drop) {
    // Files from the desktop land where the organizer's files of their kind
    // would (a picture on the texture's previews). A file of a kind the
    // program reads that this setup has no use for is named as one of no
    // kind is, so that the drop is never taken without a word.
    const std::vector<std::string> files = DroppedFileNames(drop, nullptr);
    // Frees the drop handle, so the names had to be copied out first.
    DragFinish(drop);
    // Emptied before and after the drop, so that names taken by an earlier drop can't hide a file
    // that this one left unused.
    droppedFilesTaken_.clear();
    if (CUIKEntitySet* set = DroppedFilesEntitySet(files, QZCID_TEXTURE)) OnDrop(set);
    // Files of class 0 get no report from this loop. The others are reported unless the drop
    // entered their name in droppedFilesTaken_.
    for (const std::string& file : files)
        if (DroppedFileClass(file) != 0 &&
            std::find(droppedFilesTaken_.begin(), droppedFilesTaken_.end(), file) == droppedFilesTaken_.end())
            ReportDroppedFileUnused(file);
    droppedFilesTaken_.clear();
}

// Works from the bar's own range, which SetBars and LayoutLines have set. With a range of 500 and
// a visible part of 300 the highest position is 200 and a line step is 30; a line down from 195
// gives 225 and is cut to 200.
void SetupView::OnScroll(int bar, WPARAM wParam) {
    HWND h = pageParent_->GetWnd() ? pageParent_->GetWnd()->GetSafeHwnd() : nullptr;
    if (!h) return;
    SCROLLINFO si{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
    ::GetScrollInfo(h, bar, &si);
    const int page = static_cast<int>(si.nPage);
    const int high = si.nMax - page;
    const double tenth = page / 10.0;
    int pos = si.nPos;
    // A step is checked only against the end it moves towards, while a dragged thumb is checked
    // against both. Top and bottom are exact positions and need no check.
    bool lower = false, upper = false;
    switch (LOWORD(wParam)) {
    case SB_LINEUP:
        pos = static_cast<int>(si.nPos - tenth);
        lower = true;
        break;
    case SB_LINEDOWN:
        pos = static_cast<int>(si.nPos + tenth);
        upper = true;
        break;
    case SB_PAGEUP:
        pos = si.nPos - page;
        lower = true;
        break;
    case SB_PAGEDOWN:
        pos = si.nPos + page;
        upper = true;
        break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        // The message carries the thumb position in 16 bits, read here as a signed number, so
        // positions up to 32767 come through.
        pos = static_cast<short>(HIWORD(wParam));
        lower = upper = true;
        break;
    case SB_TOP:
        pos = 0;
        break;
    case SB_BOTTOM:
        pos = high;
        break;
    default:
        return;
    }
    if (lower && pos < 0) pos = 0;
    if (upper && pos > high) pos = high;
    // Skips moving the page window when the page is already at that end.
    if (pos == si.nPos) return;
    ScrollTo(bar, pos);
}

// Callers make sure that the page parent has a window. The step is the old point minus the new
// one, so the page follows the cursor: moving 10 pixels left gives +10, the scroll position grows
// by 10 and the page shifts left by 10.
void SetupView::OnMouseDrag() {
    CWnd* parentWnd = pageParent_->GetWnd();
    POINT p{0, 0};
    ::GetCursorPos(&p);
    parentWnd->ScreenToClient(&p);
    const int dx = gLastDragPoint.x - p.x, dy = gLastDragPoint.y - p.y;
    // Updated before the returns below, so the next move is measured from this point even if
    // nothing was scrolled.
    gLastDragPoint = p;
    if (!pageWindow_ || page_ < 0) return;
    bool hb = false, vb = false;
    int width = 0, height = 0;
    if (!(lineFlags_ & kLineNoScrollBars) && page_ != kPageAttribute) NeededBars(&hb, &vb, &width, &height);
    // A page that fits entirely can't be dragged, so the drag ends. OnButtonDown calls this method
    // right after taking the capture, which makes such a page let go of the mouse at once.
    if (!hb && !vb) {
        ::ReleaseCapture();
        ::SetCursor(theArrowCursor);
        return;
    }
    for (int bar : {SB_HORZ, SB_VERT}) {
        const int step = bar == SB_HORZ ? dx : dy;
        if (!(bar == SB_HORZ ? hb : vb) || step == 0) continue;
        SCROLLINFO si{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
        ::GetScrollInfo(parentWnd->GetSafeHwnd(), bar, &si);
        int pos = si.nPos + step;
        const int high = si.nMax - static_cast<int>(si.nPage);
        if (pos > high) pos = high;
        // The lower limit is applied last, so 0 wins should the highest position come out
        // negative.
        if (pos < 0) pos = 0;
        if (pos != si.nPos) ScrollTo(bar, pos);
    }
}

// Compares screen coordinates on both sides, as GetCursorPos and GetWindowRect return them.
// Swatches without a window are skipped, and -1 means that none was hit.
int SetupView::SwatchAtCursor() {
    POINT p{0, 0};
    ::GetCursorPos(&p);
    int hit = -1;
    CButton* swatches[3] = {&swatchTextBack_, &swatchText_, &swatchLine_};
    for (int i = 0; i < 3; ++i) {
        if (!swatches[i]->GetSafeHwnd()) continue;
        RECT r;
        swatches[i]->GetWindowRect(&r);
        if (::PtInRect(&r, p)) hit = i;
    }
    return hit;
}

void SetupView::OnButtonDown(UINT message, CUIKWindow* window, WPARAM) {
    // A click beside the swatches makes no record.
    const int swatch = page_ == kPageText ? SwatchAtCursor() : -1;
    if (TextAnnotation* a = swatch >= 0 ? GetTextAnnotation() : nullptr) {
        // Set before the box is touched, so that a change report arriving while its colour is
        // being set already goes to the right swatch.
        editedColor_ = swatch;
        const std::uint32_t c = SwatchColor(a, swatch);
        // The record keeps red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7. 0xFF8000
        // becomes 1.0, about 0.502 and 0.
        const float r = ((c >> 16) & 0xFF) / 255.0f, g = ((c >> 8) & 0xFF) / 255.0f, b = (c & 0xFF) / 255.0f;
        // One box serves the three swatches: a click on another swatch points the open box at that
        // colour. Its hook brings the reports back to OnCommit.
        if (!colorBox_) {
            colorBox_ = new CUIKColorBox(GetWindow());
            colorBox_->SetMessageHook(this);
        }
        colorBox_->SetOriginalColor(r, g, b);
        colorBox_->Show();
        colorBox_->SetColor(r, g, b);
        return;
    }
    if (message != WM_LBUTTONDOWN) return;
    if (GetWindow()) GetWindow()->SetFocus();
    // Dragging starts on the page or on the area around it, not in the toolbar or the tab column.
    if (!pageParent_ || !(window == pageWindow_ || window == pageParent_)) return;
    CWnd* parentWnd = pageParent_->GetWnd();
    if (!parentWnd || !parentWnd->GetSafeHwnd()) return;
    // With the capture the moves keep coming when the cursor leaves the window. It has to be the
    // page parent's window, since HandleViewEvent compares the capture with that handle.
    parentWnd->SetCapture();
    POINT p{0, 0};
    ::GetCursorPos(&p);
    parentWnd->ScreenToClient(&p);
    gLastDragPoint = p;
    if (theUICursors[0]) ::SetCursor(theUICursors[0]);
    // The cursor has hardly moved yet, so this call mainly ends the drag again if the page has
    // nothing to scroll.
    OnMouseDrag();
}

void SetupView::DrawSwatch(UINT id) {
    // Painting reads the record without making one: an object without a
    // record shows the defaults.
    TextAnnotation defaults;
    TextAnnotation* a = FindTextAnnotation();
    if (!a) a = &defaults;
    CButton* swatch = id == kIdSwatchTextBack ? &swatchTextBack_ : (id == kIdSwatchText ? &swatchText_ : &swatchLine_);
    if (!a) return;
    const std::uint32_t c = SwatchColor(a, id == kIdSwatchTextBack ? 0 : (id == kIdSwatchText ? 1 : 2));
    // GDI wants blue in the high byte and red in the low one, the reverse of the record: 0xFF8000
    // becomes 0x0080FF.
    const COLORREF gdi = ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
    FillSwatch(*swatch, gdi, GetUIColor(7));
}

void SetupView::OnPicker(QzObject*) {
    CUIKSetupLayout* layout = GetSetupLayout();
    // A pick is already pending, so it is cancelled and the requester's button released. If this
    // view had asked for it, the click just switches the pick off; if another view had, the method
    // goes on and takes the pick over.
    if (layout->IsPickingForSetup()) {
        CUIKView* requester = layout->PickRequester();
        if (requester) SetCheckOf(requester->GetWindow(), kIdPicker, 0);
        layout->ShowToolStatus();
        layout->SetPickForSetup(0, nullptr);
        if (requester == this) return;
    }
    const int tool = layout->CurrentTool();
    // A point tool still running in a curve setup view is ended first, so that it and the pick
    // aren't active together. Its page's buttons have ids from 128 upwards in tool order, so the
    // first tool's button is 128.
    if (tool >= kSetupToolAddPoints && tool <= kSetupToolDeletePoints) {
        auto* curveView = dynamic_cast<SetupView*>(layout->PointToolView());
        if (curveView && curveView->GetClassID() == UIK_CLASS_CURVESETUPVIEW && curveView->GetPageWindow()) {
            SetCheckOf(curveView->GetPageWindow(), static_cast<UINT>(128 + tool - kSetupToolAddPoints), 0);
            layout->EndTool(tool);
            curveView->ForgetPointTool();
        }
    }
    layout->SetPickForSetup(1, this);
    layout->ShowToolStatus();
}

// SelectSubSetup must come first, because it makes the empty page window that the build calls
// fill. Controls are built before their values are written. Pages other than these three get no
// contents here.
void SetupView::ShowSubSetup(int page) {
    SelectSubSetup(page);
    if (page == kPageParameter) {
        BuildLines();
        RefreshValues();
    } else if (page == kPageText) {
        BuildTextPage();
        RefreshTextPage();
    } else if (page == kPageAttribute) {
        if (CUIKSetupAttributePage* attributes = GetSetupAttributePage()) attributes->Build(this);
    }
}

LRESULT SetupView::OnCommand(CUIKWindow* window, UINT id, UINT code, QzObject* object, QzObject* entity) {
    // Ids in this range are offered to OnMenuCommand, and handling then continues below, where ids
    // not listed end in the default case.
    if (id >= 0x1000 && id <= 0x1FFF) OnMenuCommand(id);
    CUIKWindow* own = GetWindow();
    if (id >= kIdFirstTab && id < kIdFirstTab + static_cast<UINT>(kPageCount)) {
        // The colour box and the pages use small ids of their own: only the
        // tab buttons of the view's own window switch pages.
        if (window != own) return 0;
        const int page = static_cast<int>(id - kIdFirstTab);
        if (page == page_) {
            // The click may have released the button of the page that is already shown, so its
            // check is set again.
            SetCheckOf(own, id, 1);
            return 0;
        }
        ShowSubSetup(page);
        return 0;
    }
    switch (id) {
    case kIdClose:
        if (window != own) return 0;
        if (pageWindow_) pageWindow_->SetMessageHook(nullptr);
        Close();
        // Reports the message as handled; no member may be used after Close.
        return 1;
    case kIdPicker:
        if (window == own) OnPicker(object);
        return 0;
    case kIdSetAsUnit: {
        if (window != pageWindow_) return 0;
        SetCheckOf(pageWindow_, kIdSetAsUnit, 0);
        auto* e = static_cast<Qz3dEntity*>(entity);
        // The cast above is sound because entity is null unless the object is a 3D entity. Curves
        // and entities without a current mesh are left as they are.
        QzMesh* mesh = e && !QzIsChildClassOf(e, kSetupClassCurve) ? e->GetCurrentMesh() : nullptr;
        if (!mesh) return 0;
        WyVector scale(1.0f, 1.0f, 1.0f);
        e->GetScale(&scale);
        // Moves the scale into the mesh so that the entity keeps its size with a scale of 1. With
        // a scale of 2 on x, a vertex at x 3 goes to 6. The vertices must be changed before the
        // scale is reset, or its value would be lost.
        mesh->ScaleVertices(&scale, nullptr);
        WyVector one(1.0f, 1.0f, 1.0f);
        e->SetScale(&one, 1);
        Redraw3D();
        // Fields 36 to 38 show the scale, and they have to follow the reset.
        for (UINT k = 0; k < 3; ++k) WriteValue(36 + k, 1.0f);
        return 0;
    }
    case kIdTextActive:
        if (window != pageWindow_) return 0;
        if (TextAnnotation* a = GetTextAnnotation()) {
            auto* box = dynamic_cast<CUIKButton*>(pageWindow_->GetControl(kIdTextActive));
            // The flag becomes the opposite of the state read here: a check of 0 turns the
            // annotation on, anything else turns it off.
            if (box && box->GetCheck() == 0)
                a->flags |= kTextAnnotationActive;
            else
                a->flags &= ~kTextAnnotationActive;
            Redraw3D();
        }
        return 0;
    case kIdTextStyle:
    case kIdTextLineStyle:
    case kIdTextPosition:
    case kIdTextAlign:
        // Combo boxes also send commands for opening, closing and focus; just a changed selection
        // is stored.
        if (window != pageWindow_ || code != CBN_SELCHANGE) return 0;
        if (TextAnnotation* a = GetTextAnnotation()) {
            auto* combo = dynamic_cast<CUIKComboBox*>(pageWindow_->GetControl(id));
            // A missing combo box or one without a selection gives -1, which is stored like any
            // other index.
            const auto index = static_cast<std::int8_t>(combo ? combo->GetCurSel() : -1);
            (id == kIdTextStyle       ? a->textStyle
             : id == kIdTextLineStyle ? a->lineStyle
             : id == kIdTextPosition  ? a->textPosition
                                      : a->textAlignment) = index;
            Redraw3D();
        }
        return 0;
    case 1001:
        if (window != pageWindow_) return 0;
        if (CUIKSetupAttributePage* attributes = GetSetupAttributePage()) attributes->OnCreateAttribute(this);
        // The button is released again, since it starts an action and does not hold a state.
        SetCheckOf(pageWindow_, 1001, 0);
        return 0;
    default:
        return 0;
    }
}

void SetupView::OnColorBoxReport(WPARAM wParam) {
    // Only the box's own reports: a change (0), OK (1), Cancel (2).
    if (wParam == 0) {
        // A change counts only while the text page is shown and a swatch is chosen, because the
        // swatch number decides which colour of the record is written.
        TextAnnotation* a = page_ == kPageText ? GetTextAnnotation() : nullptr;
        if (a && editedColor_ >= 0 && editedColor_ <= 2) {
            SwatchColor(a, editedColor_) =
                RGBAFTOCOLOR(colorBox_->GetRed(), colorBox_->GetGreen(), colorBox_->GetBlue(), 0.0f);
            CButton* s = editedColor_ == 0 ? &swatchTextBack_ : (editedColor_ == 1 ? &swatchText_ : &swatchLine_);
            if (s->GetSafeHwnd()) DrawSwatch(kSwatchIds[editedColor_]);
            Redraw3D();
        }
    } else if (wParam == 1 || wParam == 2) {
        // Only the pointer is dropped here, without Discard. The next click on a swatch makes a
        // new box.
        colorBox_ = nullptr;
        editedColor_ = -1;
    }
}

void SetupView::OnNameCommitted(QzObject* object) {
    const CUIKString text = GetControlText(GetWindow(), kIdName);
    // The characters belong to text, which lives to the end of the method. The cast is needed
    // because SetName takes a pointer to non-const characters.
    object->SetName(const_cast<char*>(static_cast<const char*>(text)));
    SendUINotification(UINotify::ObjectChanged, this,
                       reinterpret_cast<void*>(static_cast<std::uintptr_t>(object->GetID())));
    QzObject* target = nullptr;
    // The camera is matched by its exact class, the light by its class or one derived from it.
    if (object->GetClassID() == kSetupClassTargetCamera) target = static_cast<QzTargetCamera*>(object)->GetTarget();
    if (QzIsChildClassOf(object, kSetupClassTargetLight)) target = static_cast<QzTargetLight*>(object)->GetTarget();
    if (!target) return;
    CUIKString name = text;
    // The target follows its owner's name: "Lamp" gives "Lamp_Target". It is reported separately,
    // since it is an object with its own id.
    name += "_Target";
    target->SetName(const_cast<char*>(static_cast<const char*>(name)));
    SendUINotification(UINotify::ObjectChanged, this,
                       reinterpret_cast<void*>(static_cast<std::uintptr_t>(target->GetID())));
}

// Returns true when the id is a transform field that could be handled, and OnCommit then writes
// shown back into it. The caller sets shown to the typed value beforehand; it is replaced here
// when the value is refused, so the field returns to what the entity really has.
bool SetupView::CommitEntityValue(UINT id, float value, Qz3dEntity* e, QzObject* viewed, float* shown) {
    switch (id) {
    case 28:
    case 29:
    case 30:
    case 41:
    case 42:
    case 43: {
        auto* target = id >= 41 ? static_cast<Qz3dEntity*>(viewed) : e;
        if (!target) return false;
        WyVector p(0.0f, 0.0f, 0.0f);
        target->GetPosition(&p, nullptr);
        // The whole position is read first so that the two other axes keep their values. Field 42
        // gives index 1 and so changes y.
        float* axes[3] = {&p.x, &p.y, &p.z};
        *axes[id >= 41 ? id - 41 : id - 28] = value;
        target->SetPosition(&p, nullptr, 0);
        return true;
    }
    case 31:
    case 32:
    case 33: {
        // Typed degrees become radians, so 90 is stored as about 1.5708. The other two angles come
        // from the cache, not from the entity.
        angles_[id - 31] = value * 0.017453292f;
        WyMatrix m;
        Wy3DMatrixFromEulerAngles(&m, angles_[0], angles_[1], angles_[2]);
        WyVector scale(1.0f, 1.0f, 1.0f);
        // The orientation built from the angles carries no scale, so the scale is read before it
        // is set and put back afterwards.
        e->GetScale(&scale);
        WyVector dir = m.GetRow(2), up = m.GetRow(1), right = m.GetRow(0);
        e->SetOrientation(&dir, &up, &right, nullptr, 0);
        e->SetScale(&scale, 0);
        return true;
    }
    case 36:
    case 37:
    case 38: {
        WyVector scale(1.0f, 1.0f, 1.0f);
        e->GetScale(&scale);
        float& component = id == 36 ? scale.x : (id == 37 ? scale.y : scale.z);
        // Zero and negative scales are refused, and the field shows the present scale again.
        if (value > 0.0f) {
            component = value;
            e->SetScale(&scale, 0);
        } else {
            *shown = component;
        }
        // The size fields 45 to 47 depend on the scale, so they are renewed here, just as a typed
        // size renews the scale fields below.
        RefreshWorldSizeValues();
        return true;
    }
    case 45:
    case 46:
    case 47: {
        WyBbox box;
        e->GetBoundingBox(&box, 1);
        WyVector scale(1.0f, 1.0f, 1.0f);
        e->GetScale(&scale);
        const float size =
            id == 45 ? box.Max.x - box.Min.x : (id == 46 ? box.Max.y - box.Min.y : box.Max.z - box.Min.z);
        float& component = id == 45 ? scale.x : (id == 46 ? scale.y : scale.z);
        // A flat axis has no size to divide by: its scale stays.
        if (value > 0.0f && size > 0.0f) {
            // The box is taken as the entity's size without its scale, so the scale is the wanted
            // size divided by it: a box 4 wide and a typed 10 give 2.5. A refused value shows the
            // present size, 4 times the scale.
            component = value / size;
            e->SetScale(&scale, 0);
        } else {
            *shown = size * component;
        }
        RefreshScaleValues();
        return true;
    }
    default:
        return false;
    }
}

void SetupView::OnCommit(CUIKWindow* window, UINT id, WPARAM wParam, QzObject* object, QzObject* entity,
                         QzObject* viewed) {
    // Tested first because the box sends a report code where other windows send a control id, and
    // a code must not be taken for an id.
    if (colorBox_ && window == colorBox_) {
        OnColorBoxReport(wParam);
        return;
    }
    if (window == GetWindow() && id == kIdName) {
        OnNameCommitted(object);
        return;
    }
    if (!pageWindow_ || window != pageWindow_) return;
    // Comes before the entity test, since the text record needs no transform.
    if (id == kIdTextDescription) {
        if (TextAnnotation* a = GetTextAnnotation()) {
            a->description = GetControlText(pageWindow_, id);
            Redraw3D();
        }
        return;
    }
    if (!entity) return;
    const float value = ReadNumber(GetControlText(pageWindow_, id));
    float shown = value;
    if (!CommitEntityValue(id, value, static_cast<Qz3dEntity*>(entity), viewed, &shown)) return;
    // Writes the number back even when it was accepted, so the field shows the value in use and
    // not the text as typed.
    WriteValue(id, shown);
    Redraw3D();
}
