// The animation synchro dialog of the animation-message behavior: for each
// animation of the owner character up to 10 message rows, each with one
// mark per frame, edited on a marker strip beside a 3D preview of the
// character at the frame chosen on a slider. The behavior keeps the rows in
// local 1 (the layout of EncodeSynchroBuffer) and the animations in local 0.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Qz2/QzAnimation.h"
#include "Qz2/QzBehavior.h"
#include "Qz2/QzBodyPart.h"
#include "Qz2/QzCharacter.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzLight.h"
#include "Qz2/QzManager.h"
#include "Qz2/QzMessageManager.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzObjectManager.h"
#include "Qz2/QzParameter.h"
#include "Qz2/QzRenderContext.h"
#include "Qz2/QzRenderManager.h"
#include "WyBbox.h"
#include "WyVector.h"
#include "mfc/afxwin.h"
#include "paramui/BehaviorDialogs.h"
#include "paramui/BehaviorRecords.h"
#include "paramui/FrameMarkerStrip.h"
#include "paramui/HoverFocusBitmapButton.h"
#include "paramui/Module.h"
#include "paramui/Qz2UIRes.h"
#include "win/commctrl.h"

namespace paramui {

namespace {

// This grey is used twice: for the brush that fills the dialog and as the text background in
// OnCtlColor, so labels blend into the dialog.
constexpr COLORREF kSynchroGround = RGB(128, 128, 128);
constexpr int kAnimationList = 1043, kZoom = 2019, kFrameText = 1021, kFrameBar = 2015, kStrip = 2016,
              kNameEditor = 2017, kPreviewFrame = 1133;
// DecodeSynchroBuffer stops at an entry with more than 10 rows. Raising the cap here alone would
// let OnOK save rows that the next opening drops, together with the entries after them.
constexpr int kMaxRows = 10;

// Gives null both for a null object and for an object of another class, so callers need a single
// test.
QzAnimation* AsAnimation(QzObject* o) {
    return o && QzIsChildClassOf(o, QZCID_ANIMATION) ? static_cast<QzAnimation*>(o) : nullptr;
}

// Each row owns its frameFlags array, so those go before the row array itself. The item survives
// with zero rows and can be filled again, as OnInitDialog does, or deleted, as Release does.
void FreeRows(FrameMarkerData* item) {
    for (int r = 0; r < item->rowCount; ++r) delete[] item->rows[r].frameFlags;
    delete[] item->rows;
    item->rows = nullptr;
    item->rowCount = 0;
}

// The edited rows live in FrameMarkerData items hung on the lines of the list box. The dialog owns
// these items, while current_ and strip_.data merely point at one of them. OnInitDialog fills them
// from the behavior's locals, the row methods change them in place, and OnOK alone writes them
// back, so Cancel drops the edits. Choosing an animation leads through Frame to PlaceCamera, which
// renders the preview.
class AnimationSynchroDialog : public CDialog, public FrameMarkerOwner {
public:
    explicit AnimationSynchroDialog(QzBehavior* behavior)
        : CDialog(IDD_ANIMATION_SYNCHRO, AfxGetMainWnd()), behavior_(behavior) {}
    ~AnimationSynchroDialog() override { Release(); }

    BOOL OnInitDialog() override;
    void OnOK() override;
    // Release comes before the base call because it finds the items through the list box and so
    // needs the window.
    void OnCancel() override {
        Release();
        CDialog::OnCancel();
    }
    BOOL PreTranslateMessage(MSG* msg) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) override;
    void BeginRowNameEdit(int row, const RECT& nameCell) override;

private:
    QzCharacter* Character() const {
        QzObject* o = behavior_ ? behavior_->GetOwner() : nullptr;
        return o && QzIsChildClassOf(o, QZCID_CHARACTER) ? static_cast<QzCharacter*>(o) : nullptr;
    }
    // The id is kept instead of a pointer, and the object is looked up and its class checked at
    // each use. Callers must handle null.
    QzRenderContext* Context() const {
        QzObject* o = QzGetObject(context_);
        return o && QzIsChildClassOf(o, QZCID_RENDERCONTEXT) ? static_cast<QzRenderContext*>(o) : nullptr;
    }
    QzAnimation* Animation() const { return AsAnimation(QzGetObject(animation_)); }
    // Null covers both a line that does not exist (LB_ERR) and a line whose item Release has
    // already cleared.
    FrameMarkerData* Item(int line) const {
        LRESULT d = ::SendDlgItemMessage(m_hWnd, kAnimationList, LB_GETITEMDATA, static_cast<WPARAM>(line), 0);
        return d == LB_ERR ? nullptr : reinterpret_cast<FrameMarkerData*>(d);
    }
    int Lines() const { return static_cast<int>(::SendDlgItemMessage(m_hWnd, kAnimationList, LB_GETCOUNT, 0, 0)); }
    // The length is cut to a whole number, and is 0 with no animation chosen. A length of 30 gives
    // slider positions 0 to 30, which is why AddRow makes 31 marks.
    int Length() const {
        QzAnimation* a = Animation();
        return a ? static_cast<int>(a->GetLength()) : 0;
    }
    void ShowFrame(int frame) {
        char text[64];
        std::snprintf(text, sizeof text, "%d//%d", frame, Length());
        ::SetDlgItemText(m_hWnd, kFrameText, text);
    }
    void RedrawStrip() { ::RedrawWindow(strip_.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW); }
    void ChooseAnimation();
    void PlaceCamera();
    void Frame();
    void SetView(const WyVector& direction, const WyVector& up);
    void AddRow();
    void RemoveRow();
    void EndNameEdit(bool commit);
    void Release();

    QzBehavior* behavior_;
    HBRUSH brush_ = nullptr;
    CWnd preview_;
    FrameMarkerStrip strip_;
    HoverFocusBitmapButton buttons_[4];
    // The context and the light are created by this dialog and destroyed in Release. The animation
    // belongs to the character and is only referred to. 0 stands for none.
    QZ_ID context_ = 0, light_ = 0, animation_ = 0;
    FrameMarkerData* current_ = nullptr;
    // The row whose name is being edited, or -1. EndNameEdit relies on it to ignore a repeated
    // call.
    int editedRow_ = -1;
    // The middle of the box measured by Frame, and the camera's distance vector at a zoom factor
    // of 1. Both are zero until Frame has run, so the first PlaceCamera puts the camera at the
    // origin.
    WyVector centre_{0.0f, 0.0f, 0.0f}, offset_{0.0f, 0.0f, 0.0f};
    bool dragging_ = false, released_ = false;
    POINT dragFrom_{};
};

BOOL AnimationSynchroDialog::OnInitDialog() {
    CDialog::OnInitDialog();
    brush_ = ::CreateSolidBrush(kSynchroGround);
    const struct {
        int id;
        UINT up, down, focus;
    } images[] = {{2007, IDB_ADD_UP, IDB_ADD_DOWN, IDB_ADD_FOCUS},
                  {2009, IDB_REMOVE_UP, IDB_REMOVE_DOWN, IDB_REMOVE_FOCUS},
                  {IDOK, IDB_OK_UP, IDB_OK_DOWN, IDB_OK_FOCUS},
                  {IDCANCEL, IDB_CANCEL_UP, IDB_CANCEL_DOWN, IDB_CANCEL_FOCUS}};
    // The count of four is shared by this loop, the images table and buttons_; another button
    // means changing all three.
    for (int i = 0; i < 4; ++i) {
        buttons_[i].SubclassDlgItem(static_cast<UINT>(images[i].id), this);
        buttons_[i].LoadBitmaps(images[i].up, images[i].down, images[i].focus);
    }
    strip_.SubclassDlgItem(kStrip, this);
    // The name editor becomes a child of the strip here. From then on it must be looked up under
    // strip_.m_hWnd, and its position is given in the strip's client coordinates.
    HWND names = ::GetDlgItem(m_hWnd, kNameEditor);
    ::SendMessage(names, CB_LIMITTEXT, 64, 0);
    ::ShowWindow(names, SW_HIDE);
    ::SetParent(names, strip_.m_hWnd);

    ::SendDlgItemMessage(m_hWnd, kZoom, TBM_SETRANGE, TRUE, MAKELPARAM(1, 500));
    ::SendDlgItemMessage(m_hWnd, kZoom, TBM_SETPOS, TRUE, 120);

    // The placeholder's rectangle comes in screen coordinates. Mapping its two corners gives the
    // client coordinates a child window is created with.
    RECT area{};
    ::GetWindowRect(::GetDlgItem(m_hWnd, kPreviewFrame), &area);
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&area), 2);
    LPCSTR cls = AfxRegisterWndClass(CS_HREDRAW, ::LoadCursor(nullptr, IDC_ARROW));
    preview_.CreateEx(WS_EX_TOPMOST, cls, "Render Window", WS_CHILD | WS_VISIBLE, area, this, 0);
    // Failure here does not end the dialog: context_ stays 0 and the animation list is still
    // filled.
    if (QzRenderManager* rm = QzGetRenderManager())
        if (QzRenderContext* rc = rm->CreateRenderContext(QZRECT{area.left, area.top, area.right, area.bottom},
                                                          preview_.m_hWnd, "SynchroRenderContext"))
            context_ = rc->GetID();

    QzCharacter* character = Character();
    if (QzRenderContext* rc = Context(); rc && character) {
        rc->AddObject(character);
        for (int i = 0; i < character->GetBodyPartCount(); ++i)
            if (QzBodyPart* part = character->GetBodyPart(i)) rc->AddObject(part);
    }
    // The character is framed once an animation is chosen or a side picked.
    PlaceCamera();

    if (character)
        for (int i = 0; i < character->GetAnimationCount(); ++i) {
            QzAnimation* a = character->GetAnimation(i);
            if (!a) continue;
            // The line number is taken from the return value because a sorted list box may insert
            // the string anywhere. A negative value means no line was added, and then no item is
            // allocated.
            LRESULT at = ::SendDlgItemMessage(m_hWnd, kAnimationList, LB_ADDSTRING, 0,
                                              reinterpret_cast<LPARAM>(a->GetName() ? a->GetName() : ""));
            if (at < 0) continue;
            // Each added line gets an item, even with no stored rows, so that AddRow has something
            // to fill.
            auto* item = new FrameMarkerData{a->GetID(), 0, nullptr};
            ::SendDlgItemMessage(m_hWnd, kAnimationList, LB_SETITEMDATA, static_cast<WPARAM>(at),
                                 reinterpret_cast<LPARAM>(item));
        }

    // The stored rows, for the animations the character still has.
    QzObjectArray* array = nullptr;
    // Local 0 holds a pointer to the object array. If the local is too small for a pointer, array
    // stays null and the loop below matches no stored rows.
    if (QzParameterLocal* local = behavior_->GetLocalParameter(0))
        if (local->GetDataSize() >= static_cast<int>(sizeof array))
            std::memcpy(&array, behavior_->GetLocalParameterReadDataPtr(0), sizeof array);
    QzParameterLocal* rowsLocal = behavior_->GetLocalParameter(1);
    const void* rows = rowsLocal ? behavior_->GetLocalParameterReadDataPtr(1) : nullptr;
    if (rows) {
        for (const SynchroEntry& e :
             DecodeSynchroBuffer(rows, static_cast<std::size_t>(std::max(rowsLocal->GetDataSize(), 0)))) {
            // The position is a zero-based index into the array of local 0, not a list line.
            // Position 1 means the array's second object, and the rows go to whichever line
            // carries that object's id.
            QzObject* a =
                array && e.position >= 0 && e.position < array->GetCount() ? array->PositionFind(e.position) : nullptr;
            if (!a) continue;
            FrameMarkerData* item = nullptr;
            for (int i = 0; i < Lines() && !item; ++i)
                if (FrameMarkerData* d = Item(i); d && d->animation == a->GetID()) item = d;
            if (!item) continue;
            // Two entries may name the same animation. Freeing first lets the later one win
            // without leaking the rows of the earlier one.
            FreeRows(item);
            item->rowCount = static_cast<std::int32_t>(e.rows.size());
            item->rows = new FrameMarkerRow[e.rows.size()]();
            for (std::size_t r = 0; r < e.rows.size(); ++r) {
                std::memcpy(item->rows[r].name, e.rows[r].name, 64);
                // The count comes from the stored marks and not from Length(), so it can differ
                // from that of a row added now if the animation's length has changed.
                item->rows[r].frameCount = static_cast<std::int32_t>(e.rows[r].marks.size());
                // One byte more than the marks, so a row without marks still gets an array. The
                // extra byte stays zero and is not counted in frameCount.
                item->rows[r].frameFlags = new std::uint8_t[e.rows[r].marks.size() + 1]();
                std::copy(e.rows[r].marks.begin(), e.rows[r].marks.end(), item->rows[r].frameFlags);
            }
        }
    }

    // A light that follows the camera, lighting the character from the eye.
    if (QzRenderContext* rc = Context())
        if (QzLight* light = CreateQzLight("SynchroLight")) {
            light_ = light->GetID();
            rc->AddObject(light);
            if (Qz3dEntity* camera = rc->GetViewpoint()) {
                light->SetParent(camera, 1);
                light->SetPosition(0.0f, 0.0f, 0.0f, camera);
            }
        }
    return TRUE;
}

void AnimationSynchroDialog::ChooseAnimation() {
    LRESULT sel = ::SendDlgItemMessage(m_hWnd, kAnimationList, LB_GETCURSEL, 0, 0);
    if (sel < 0) {
        current_ = nullptr;
        animation_ = 0;
        return;
    }
    current_ = Item(static_cast<int>(sel));
    // Picking the same animation again changes nothing, so the slider position and the selected
    // row are kept.
    if (!current_ || current_->animation == animation_) return;
    animation_ = current_->animation;
    strip_.data = current_;
    // A row number from the previous animation has no meaning here. With -1, RemoveRow does
    // nothing until a row is selected.
    strip_.selectedRow = -1;
    const int length = Length();
    ::SendDlgItemMessage(m_hWnd, kFrameBar, TBM_SETRANGE, TRUE, MAKELPARAM(0, length));
    ::SendDlgItemMessage(m_hWnd, kFrameBar, TBM_SETTICFREQ, 1, 0);
    ::SendDlgItemMessage(m_hWnd, kFrameBar, TBM_SETPOS, TRUE, 0);
    if (QzAnimation* a = Animation()) a->SetFrame(0.0f);
    // The slider must already be back at 0, because Frame ends by setting the animation to the
    // slider's position.
    Frame();
    ShowFrame(0);
    RedrawStrip();
}

void AnimationSynchroDialog::PlaceCamera() {
    QzRenderContext* rc = Context();
    if (!rc) return;
    // The slider runs from 1 to 500, so the factor runs from 0.002 to 1. The starting position 120
    // gives 0.24.
    const float zoom = static_cast<float>(::SendDlgItemMessage(m_hWnd, kZoom, TBM_GETPOS, 0, 0)) * 0.002f;
    if (Qz3dEntity* camera = rc->GetViewpoint()) {
        // The offset points along the viewing direction, so subtracting it puts the camera behind
        // the centre, looking at it.
        WyVector at = centre_ - offset_ * zoom;
        camera->SetPosition(&at);
    }
    rc->Render(1);
}

// Measures the character, derives the camera distance from its size and the current view
// direction, and leaves the placing to PlaceCamera. It has to run again whenever the animation or
// the direction changes; a zoom change needs only PlaceCamera.
void AnimationSynchroDialog::Frame() {
    QzCharacter* character = Character();
    QzRenderContext* rc = Context();
    if (!character || !rc) return;
    // Reads the box of the pose the character has at this moment, so each call must follow the
    // SetFrame it is meant to measure.
    auto box = [&]() {
        WyBbox b(WyVector(-1000000.0f, -1000000.0f, -1000000.0f), WyVector(1000000.0f, 1000000.0f, 1000000.0f));
        character->GetBoundingBox(&b, 0);
        return b;
    };
    WyBbox all = box();
    // With an animation chosen, the box is the union of the last and the first pose, so neither
    // end is cut off. Poses in between are not measured.
    if (QzAnimation* a = Animation()) {
        a->SetFrame(a->GetLength() - 1.0f);
        WyBbox last = box();
        a->SetFrame(0.0f);
        WyBbox first = box();
        all.Max = WyVector(std::max(last.Max.x, first.Max.x), std::max(last.Max.y, first.Max.y),
                           std::max(last.Max.z, first.Max.z));
        all.Min = WyVector(std::min(last.Min.x, first.Min.x), std::min(last.Min.y, first.Min.y),
                           std::min(last.Min.z, first.Min.z));
        // The two measurements moved the animation, so it is put back to the frame shown on the
        // slider.
        a->SetFrame(static_cast<float>(::SendDlgItemMessage(m_hWnd, kFrameBar, TBM_GETPOS, 0, 0)));
    }
    const WyVector e = all.Max - all.Min;
    const WyVector c = (all.Min + all.Max) * 0.5f;
    WyVector d{0.0f, 0.0f, 1.0f}, up{0.0f, 1.0f, 0.0f};
    if (Qz3dEntity* camera = rc->GetViewpoint()) camera->GetOrientation(&d, &up);
    // The first non-zero component of the direction decides which extents face the viewer. For a
    // box of 2 by 6 by 2 seen along z, the distance is max(1, 10) = 10.
    float distance = 0.0f;
    if (std::fabs(d.x) > 0.0f)
        distance = std::max(e.z * 0.5f, e.y * 1.6666666f);
    else if (std::fabs(d.y) > 0.0f)
        distance = std::max(e.x * 0.5f, e.z * 1.6666666f);
    else if (std::fabs(d.z) > 0.0f)
        distance = std::max(e.x * 0.5f, e.y * 1.6666666f);
    const WyVector n = Normalize(d);
    // The distance grows with the depth along the view. In the same example the z part is 10 * (1
    // + 1) = 20, and at the starting zoom of 0.24 the camera stands 4.8 from the centre.
    offset_ = WyVector(distance * n.x * (1.0f + 0.5f * e.x), distance * n.y * (1.0f + 0.5f * e.y),
                       distance * n.z * (1.0f + 0.5f * e.z));
    centre_ = c;
    PlaceCamera();
}

// The orientation is set first because Frame reads it back from the camera to choose the distance.
void AnimationSynchroDialog::SetView(const WyVector& direction, const WyVector& up) {
    if (QzRenderContext* rc = Context())
        if (Qz3dEntity* camera = rc->GetViewpoint()) {
            WyVector d = direction, u = up;
            camera->SetOrientation(&d, &u, nullptr, nullptr);
        }
    Frame();
}

void AnimationSynchroDialog::AddRow() {
    if (!current_ || current_->rowCount >= kMaxRows) return;
    auto* grown = new FrameMarkerRow[static_cast<std::size_t>(current_->rowCount + 1)]();
    // The copy hands the flag arrays over to the new rows, so only the old row array is deleted,
    // not the flags it pointed to.
    std::copy(current_->rows, current_->rows + current_->rowCount, grown);
    delete[] current_->rows;
    current_->rows = grown;
    FrameMarkerRow& row = grown[current_->rowCount++];
    std::strcpy(row.name, "Message...");
    // One mark for each slider position, 0 and Length() included.
    row.frameCount = Length() + 1;
    row.frameFlags = new std::uint8_t[static_cast<std::size_t>(row.frameCount)]();
    RedrawStrip();
}

// The selected row stays selected by number, so the next row moves up into it. If the last row was
// removed, the range check stops a second call.
void AnimationSynchroDialog::RemoveRow() {
    const int row = strip_.selectedRow;
    if (!current_ || row < 0 || row >= current_->rowCount) return;
    delete[] current_->rows[row].frameFlags;
    // The rows behind move up by one, flag pointers included. The slot left over at the end
    // repeats a pointer, but lies beyond the lowered rowCount and is not freed twice.
    std::copy(current_->rows + row + 1, current_->rows + current_->rowCount, current_->rows + row);
    if (--current_->rowCount == 0) {
        delete[] current_->rows;
        current_->rows = nullptr;
    }
    RedrawStrip();
}

// The strip calls this with the cell in its own client coordinates, which fit because the editor
// is its child. The height of 90 includes the drop-down part of the combo box.
void AnimationSynchroDialog::BeginRowNameEdit(int row, const RECT& nameCell) {
    if (!current_ || row < 0 || row >= current_->rowCount) return;
    editedRow_ = row;
    HWND names = ::GetDlgItem(strip_.m_hWnd, kNameEditor);
    ::SendMessage(names, CB_RESETCONTENT, 0, 0);
    QzMessageManager* mm = QzGetMessageManager();
    for (int i = 0; mm && i < mm->GetMessageTypeCount(); ++i)
        if (const char* name = mm->GetMessageTypeName(i))
            ::SendMessage(names, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
    ::SetWindowText(names, current_->rows[row].name);
    ::SetWindowPos(names, HWND_TOP, nameCell.left, nameCell.top, nameCell.right - nameCell.left, 90, SWP_SHOWWINDOW);
    ::SetFocus(names);
}

void AnimationSynchroDialog::EndNameEdit(bool commit) {
    HWND names = ::GetDlgItem(strip_.m_hWnd, kNameEditor);
    if (!commit) {
        // The row is forgotten before the editor is hidden. Hiding a focused window can take its
        // focus away, and the resulting CBN_KILLFOCUS calls this method again with commit set; it
        // then finds no row and stores nothing.
        editedRow_ = -1;
        ::ShowWindow(names, SW_HIDE);
        return;
    }
    ::ShowWindow(names, SW_HIDE);
    char text[256] = {};
    ::GetWindowText(names, text, sizeof text);
    // Also catches the outer call when hiding the editor has already committed the text through
    // CBN_KILLFOCUS. An empty text leaves the old name in place.
    if (editedRow_ < 0 || !text[0] || !current_ || editedRow_ >= current_->rowCount) return;
    // The field holds 63 characters and a terminator, so a longer text is cut.
    CopyField(current_->rows[editedRow_].name, 64, text);
    editedRow_ = -1;
    RedrawStrip();
}

BOOL AnimationSynchroDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
    ModuleState state;
    const int id = LOWORD(wParam), code = HIWORD(wParam);
    if (id == kAnimationList && code == LBN_SELCHANGE) {
        ChooseAnimation();
        return TRUE;
    }
    if (code == BN_CLICKED) {
        // The up vector must not be parallel to the direction: y serves the four side views, z the
        // two views along y.
        const WyVector y{0.0f, 1.0f, 0.0f}, z{0.0f, 0.0f, 1.0f};
        switch (id) {
        case 2008:
            SetView(WyVector(-1.0f, 0.0f, 0.0f), y);
            return TRUE;
        case 1047:
            SetView(WyVector(1.0f, 0.0f, 0.0f), y);
            return TRUE;
        case 2010:
            SetView(WyVector(0.0f, 0.0f, 1.0f), y);
            return TRUE;
        case 2011:
            SetView(WyVector(0.0f, 0.0f, -1.0f), y);
            return TRUE;
        case 2014:
            SetView(WyVector(0.0f, -1.0f, 0.0f), z);
            return TRUE;
        case 2012:
            SetView(WyVector(0.0f, 1.0f, 0.0f), z);
            return TRUE;
        case 2007:
            AddRow();
            return TRUE;
        case 2009:
            RemoveRow();
            return TRUE;
        default:
            break;
        }
    }
    return CDialog::OnCommand(wParam, lParam);
}

// Return and Escape are swallowed even when no name is being edited, because the dialog would
// otherwise take them as OK and Cancel. During an edit, Return keeps the text and Escape drops it.
BOOL AnimationSynchroDialog::PreTranslateMessage(MSG* msg) {
    if (msg->message == WM_KEYDOWN && (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE)) {
        ModuleState state;
        if (editedRow_ >= 0) EndNameEdit(msg->wParam == VK_RETURN);
        return TRUE;
    }
    return CDialog::PreTranslateMessage(msg);
}

// Edit controls keep their default colours. The returned brush still belongs to the dialog and is
// deleted in Release.
HBRUSH AnimationSynchroDialog::OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) {
    if (ctlColor == CTLCOLOR_EDIT) return CDialog::OnCtlColor(dc, wnd, ctlColor);
    ::SetBkColor(dc->m_hDC, kSynchroGround);
    ::SetTextColor(dc->m_hDC, RGB(0, 0, 0));
    return brush_;
}

LRESULT AnimationSynchroDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    ModuleState state;
    switch (message) {
    case WM_HSCROLL: {
        // With no animation there is no frame to show, so the slider is held at 0.
        if (!Animation()) {
            ::SendDlgItemMessage(m_hWnd, kFrameBar, TBM_SETPOS, TRUE, 0);
            break;
        }
        const int p = static_cast<int>(::SendDlgItemMessage(m_hWnd, kFrameBar, TBM_GETPOS, 0, 0));
        ShowFrame(p);
        Animation()->SetFrame(static_cast<float>(p));
        RedrawStrip();
        // The camera does not move here; the call is needed to render the new pose.
        PlaceCamera();
        break;
    }
    case WM_VSCROLL:
        PlaceCamera();
        break;
    case WM_PAINT: {
        // The dialog paints first and the preview is rendered afterwards.
        LRESULT r = CDialog::WindowProc(message, wParam, lParam);
        PlaceCamera();
        return r;
    }
    case WM_CLOSE:
        // The default handling of WM_CLOSE leads on to OnCancel, whose own Release then returns at
        // once.
        Release();
        break;
    // A press on the dialog's own surface drags the whole window. Screen coordinates are used
    // because client coordinates would shift along with the window.
    case WM_LBUTTONDOWN:
        dragging_ = true;
        ::SetCapture(m_hWnd);
        ::GetCursorPos(&dragFrom_);
        return 0;
    case WM_MOUSEMOVE:
        if (dragging_ && (wParam & MK_LBUTTON)) {
            POINT now{};
            ::GetCursorPos(&now);
            RECT r{};
            ::GetWindowRect(m_hWnd, &r);
            ::SetWindowPos(m_hWnd, nullptr, r.left + now.x - dragFrom_.x, r.top + now.y - dragFrom_.y, 0, 0,
                           SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            // Each move adds only the step since the last one: from (100, 100) to (110, 95) the
            // window goes 10 right and 5 up, and the next step counts from there.
            dragFrom_ = now;
        }
        return 0;
    case WM_LBUTTONUP:
        if (dragging_) {
            dragging_ = false;
            ::ReleaseCapture();
        }
        return 0;
    case WM_COMMAND:
        // The name editor is a child of the strip; its loss of focus is
        // reported to the strip, which passes its commands on here.
        if (LOWORD(wParam) == kNameEditor && HIWORD(wParam) == CBN_KILLFOCUS) {
            EndNameEdit(true);
            return 0;
        }
        break;
    default:
        break;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}

// Rebuilds both locals together: the array in local 0 is emptied and refilled in the order of the
// entries, so each entry's position matches its place there.
void AnimationSynchroDialog::OnOK() {
    QzObjectArray* array = nullptr;
    if (QzParameterLocal* local = behavior_->GetLocalParameter(0))
        if (local->GetDataSize() >= static_cast<int>(sizeof array))
            std::memcpy(&array, behavior_->GetLocalParameterReadDataPtr(0), sizeof array);
    if (array) array->Clear();
    std::vector<SynchroEntry> entries;
    QzMessageManager* mm = QzGetMessageManager();
    for (int i = 0; i < Lines(); ++i) {
        FrameMarkerData* item = Item(i);
        // An animation without rows gets neither an entry nor a place in the array.
        if (!item || item->rowCount <= 0) continue;
        SynchroEntry e;
        if (array) {
            array->InsertRearNoCheck(item->animation);
            e.position = array->GetCount() - 1;
        }
        for (int r = 0; r < item->rowCount; ++r) {
            SynchroRow row;
            std::memcpy(row.name, item->rows[r].name, 64);
            // The type is looked up again from the name at each save, since the type number read
            // from the buffer is not kept in the edited rows. It is -1 without a message manager.
            row.messageType = mm ? mm->AddMessageType(item->rows[r].name) : -1;
            row.marks.assign(item->rows[r].frameFlags, item->rows[r].frameFlags + item->rows[r].frameCount);
            e.rows.push_back(std::move(row));
        }
        entries.push_back(std::move(e));
    }
    // The count written is the number of list lines, which can exceed the number of entries. With
    // 5 lines and 2 entries the header says 5, and the decoder stops after the second because the
    // bytes end there.
    std::vector<std::uint8_t> bytes = EncodeSynchroBuffer(static_cast<std::uint32_t>(Lines()), entries);
    behavior_->SetLocalParameterValue(1, bytes.data(), static_cast<int>(bytes.size()));
    Release();
    EndDialog(IDOK);
}

// Reached from OnOK, OnCancel, WM_CLOSE and the destructor; released_ makes every call after the
// first do nothing.
void AnimationSynchroDialog::Release() {
    if (released_) return;
    released_ = true;
    // The items can be reached only through the list box, so they are freed only while the window
    // exists.
    if (m_hWnd && ::IsWindow(m_hWnd))
        for (int i = 0; i < Lines(); ++i)
            if (FrameMarkerData* item = Item(i)) {
                FreeRows(item);
                delete item;
                ::SendDlgItemMessage(m_hWnd, kAnimationList, LB_SETITEMDATA, static_cast<WPARAM>(i), 0);
            }
    // Both pointed at items deleted just above.
    strip_.data = nullptr;
    current_ = nullptr;
    if (brush_) ::DeleteObject(brush_);
    brush_ = nullptr;
    // Only the objects made in OnInitDialog are destroyed. The character and its body parts are
    // left alone.
    if (QzObject* rc = QzGetObject(context_)) QzDestroyObject(rc);
    if (QzObject* light = QzGetObject(light_)) QzDestroyObject(light);
    context_ = light_ = 0;
}

}  // namespace

}  // namespace paramui

// Returns 1 whether the dialog was closed with OK or Cancel; the result of DoModal is not passed
// on.
int OpenAnimationSynchroDialog(QzBehavior* behavior, int) {
    if (!behavior || !behavior->GetOwner()) return kNoOwnerResult;
    // Declared before the dialog so that it is destroyed after it and still covers the Release in
    // the dialog's destructor.
    paramui::ModuleState state;
    paramui::AnimationSynchroDialog dialog(behavior);
    dialog.DoModal();
    return 1;
}
