// The editors of the types registered as an enumeration, a set of flags or
// a structure: they build themselves from the type's definition in the
// engine's Enums, Flags and Structs tables.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "PanelDialog.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzManager.h"
#include "Qz2/QzParameter.h"
#include "Qz2/QzParameterManager.h"
#include "paramui/Qz2UIRes.h"

using namespace paramui;

namespace {

// The definition index of a parameter's type in its kind's table, -1 when
// the type has no description or the index lies outside [0, count).
int DefinitionIndex(QzParameterOut* p, int count) {
    QzParameterManager* pm = QzGetParameterManager();
    QZ_PARAMETER_TYPE* t = p && pm ? pm->GetParameterTypeDescription(p->GetType()) : nullptr;
    // The index is used directly on a table, so it must be below the count: with 5 entries, 4 is
    // accepted and 5 gives -1.
    if (!t || t->TableIndex < 0 || t->TableIndex >= count) return -1;
    return t->TableIndex;
}

const QzEnumStruct* EnumOf(QzParameterOut* p) {
    int i = DefinitionIndex(p, NbEnumDefined);
    // The table pointer is tested separately from the count, so an absent table gives null instead
    // of an address computed from nothing.
    return i < 0 || !Enums ? nullptr : &Enums[i];
}

const QzFlagsStruct* FlagsOf(QzParameterOut* p) {
    int i = DefinitionIndex(p, NbFlagsDefined);
    return i < 0 || !Flags ? nullptr : &Flags[i];
}

const QzStructStruct* StructOf(QzParameterOut* p) {
    int i = DefinitionIndex(p, NbStructDefined);
    return i < 0 || !Structs ? nullptr : &Structs[i];
}

std::int32_t IntValue(QzParameterOut* p) {
    // Starting from 0 gives a defined result even if GetValue writes nothing.
    std::int32_t v = 0;
    p->GetValue(&v, 1);
    return v;
}

void WriteInt(QzParameterOut* p, std::int32_t v) { p->SetValue(&v, static_cast<int>(sizeof v)); }

// ---------------------------------------------------------------- enumeration
void ShowEnumValue(HWND h, QzParameterOut* p) {
    const char* text = "Invalid Enum Value";
    std::int32_t value = IntValue(p);
    if (const QzEnumStruct* e = EnumOf(p))
        for (int i = 0; i < e->NbItems; ++i)
            if (e->Values[i] == value) {
                text = e->Names[i];
                break;
            }
    SelectComboItemByText(h, 1030, text);
}

// Goes from the displayed text back to a number, so of two items with the same name the first
// one's value is taken. Items without a name are skipped, and -1 is the answer when there is no
// definition or no match.
std::int32_t EnumFromList(HWND h, QzParameterOut* p) {
    const QzEnumStruct* e = EnumOf(p);
    if (!e) return -1;
    std::string text = ItemText(h, 1030, 256);
    for (int i = 0; i < e->NbItems; ++i)
        if (e->Names[i] && text == e->Names[i]) return e->Values[i];
    return -1;
}

INT_PTR CALLBACK EnumPanelProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    return PanelFrame(h, m, w, l, [&](PanelRecord*, QzParameterOut* own) -> INT_PTR {
        switch (m) {
        case PPM_PREPARE:
            // Emptying the list first keeps a repeated prepare from adding the items twice.
            SendDlgItemMessage(h, 1030, CB_RESETCONTENT, 0, 0);
            if (const QzEnumStruct* e = EnumOf(own))
                for (int i = 0; i < e->NbItems; ++i)
                    SendDlgItemMessage(h, 1030, CB_ADDSTRING, 0,
                                       reinterpret_cast<LPARAM>(e->Names[i] ? e->Names[i] : ""));
            ShowEnumValue(h, own);
            return FALSE;
        // Loading changes the selection and the name but not the list, which was filled from the
        // panel's own parameter in the prepare step.
        case PPM_LOAD:
            if (QzParameterOut* p = GivenParameter(l)) {
                ShowEnumValue(h, p);
                ShowName(h, 1016, p);
            }
            return Answer(h, 1);
        case PPM_APPLY:
            WriteInt(own, EnumFromList(h, own));
            return Answer(h, 1);
        // Storing writes to the parameter passed in the message, whereas applying writes to the
        // panel's own. In both cases the text is looked up in the receiving parameter's
        // definition.
        case PPM_STORE:
            if (QzParameterOut* p = GivenParameter(l)) WriteInt(p, EnumFromList(h, p));
            return Answer(h, 1);
        case PPM_CANCEL:
            return Answer(h, 1);
        default:
            return FALSE;
        }
    });
}

// ---------------------------------------------------------------- flags
class FlagsPanel : public PanelDialog {
public:
    static constexpr UINT kTemplate = IDD_FLAGS_PANEL;
    FlagsPanel() : PanelDialog(kTemplate) {}

protected:
    bool PanelMessage(PanelRecord*, QzParameterOut* own, UINT m, WPARAM w, LPARAM l, LRESULT* result) override {
        switch (m) {
        case PPM_PREPARE:
            Build(own);
            return false;
        case PPM_LOAD:
            if (QzParameterOut* p = GivenParameter(l)) Build(p);
            *result = 1;
            return true;
        case PPM_APPLY:
            WriteInt(own, Value());
            *result = 1;
            return true;
        case PPM_STORE:
            if (QzParameterOut* p = GivenParameter(l)) WriteInt(p, Value());
            *result = 1;
            return true;
        case PPM_CANCEL:
            *result = 1;
            return true;
        case WM_COMMAND:
            // The range holds the 32 boxes, 1083 for bit 0 to 1083 + 31 = 1114 for bit 31.
            if (LOWORD(w) >= 1083 && LOWORD(w) <= 1114) {
                ::SendMessage(::GetParent(m_hWnd), PPM_CHANGED, reinterpret_cast<WPARAM>(m_hWnd), 0);
                return true;
            }
            if (LOWORD(w) == 1156 && HIWORD(w) == BN_CLICKED) {
                ToggleFold();
                return true;
            }
            return false;
        default:
            return false;
        }
    }

private:
    // Runs for both prepare and load, so it resets every slot before choosing boxes. A type
    // without a flags definition leaves the panel as it is.
    void Build(QzParameterOut* p) {
        const QzFlagsStruct* f = FlagsOf(p);
        if (!f) return;
        int last = -1;
        for (int b = 0; b < 32; ++b) {
            // Shifting an unsigned 1 keeps bit 31 well defined before the value becomes signed for
            // the comparison.
            const std::int32_t mask = static_cast<std::int32_t>(1u << b);
            HWND box = ::GetDlgItem(m_hWnd, 1083 + b);
            used_[b] = nullptr;
            int entry = -1;
            for (int i = 0; i < f->NbItems && entry < 0; ++i)
                if (f->Values[i] == mask) entry = i;
            if (entry < 0) {
                ::ShowWindow(box, SW_HIDE);
                continue;
            }
            ::ShowWindow(box, SW_SHOW);
            if (f->Names[entry]) ::SetWindowText(box, f->Names[entry]);
            used_[b] = box;
            last = b;
        }
        // Unsigned, so that shifting a value with bit 31 set brings in zeros.
        const std::uint32_t value = static_cast<std::uint32_t>(IntValue(p));
        for (int b = 0; b < 32; ++b)
            if (used_[b]) ::SendMessage(used_[b], BM_SETCHECK, (value >> b) & 1 ? BST_CHECKED : BST_UNCHECKED, 0);
        // The height is measured from the last box in use, so with none there is nothing to
        // measure.
        if (last < 0) return;
        RECT box{}, client{};
        ::GetWindowRect(used_[last], &box);
        ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&box), 2);
        ::GetClientRect(m_hWnd, &client);
        folded_ = RECT{0, 0, client.right, kFoldedHeight};
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, client.right, box.bottom + 8, SWP_NOMOVE | SWP_NOZORDER);
        SetButtonBitmap(m_hWnd, 1156, kUnfoldedBitmap);
        ::GetClientRect(m_hWnd, &unfolded_);
        ShowName(m_hWnd, 1115, p);
    }

    // Builds the number from the boxes in use: bits 0 and 3 checked give 1 + 8 = 9. A hidden box
    // has a null slot and adds nothing.
    std::int32_t Value() const {
        std::uint32_t v = 0;
        for (int b = 0; b < 32; ++b)
            if (used_[b] && ::SendMessage(used_[b], BM_GETCHECK, 0, 0) == BST_CHECKED) v |= 1u << b;
        return static_cast<std::int32_t>(v);
    }

    // expanded_ still describes the state before the click until the last line, so each choice
    // here picks the opposite. The parent is told after the resize, so that it can measure the new
    // height.
    void ToggleFold() {
        const RECT& to = expanded_ ? folded_ : unfolded_;
        SetButtonBitmap(m_hWnd, 1156, expanded_ ? kFoldedBitmap : kUnfoldedBitmap);
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, to.right - to.left, to.bottom - to.top, SWP_NOMOVE | SWP_NOZORDER);
        ::SendMessage(::GetParent(m_hWnd), PPM_RELAYOUT, 0, 0);
        expanded_ = !expanded_;
    }

    HWND used_[32] = {};
    RECT unfolded_{}, folded_{};
    bool expanded_ = true;
};

// ---------------------------------------------------------------- structure
class StructurePanel : public PanelDialog {
public:
    static constexpr UINT kTemplate = IDD_STRUCTURE_PANEL;
    StructurePanel() : PanelDialog(kTemplate) {}

protected:
    bool PanelMessage(PanelRecord*, QzParameterOut* own, UINT m, WPARAM w, LPARAM l, LRESULT* result) override {
        switch (m) {
        case PPM_PREPARE:
            Build(own);
            return false;
        case PPM_LOAD:
        case PPM_STORE:
            if (QzParameterOut* p = GivenParameter(l)) {
                // The parameter given may be another one than the panel was built for. Its members
                // are paired with the panels by position, and the loop stops at the shorter of the
                // two lists.
                std::vector<QZ_ID> ids = MemberIds(p);
                for (std::size_t i = 0; i < members_.size() && i < ids.size(); ++i)
                    if (members_[i]) ::SendMessage(members_[i], m, 0, reinterpret_cast<LPARAM>(QzGetObject(ids[i])));
                if (m == PPM_LOAD) ShowName(m_hWnd, 1073, p);
            }
            *result = 1;
            return true;
        case PPM_APPLY:
        case PPM_CANCEL:
            // Each member panel applies or cancels for its own parameter, so no parameter has to
            // be sent along.
            for (HWND member : members_)
                if (member) ::SendMessage(member, m, 0, 0);
            *result = 1;
            return true;
        // Comes from a member panel that has changed its size, for instance when it is folded; the
        // ones below it then have to move.
        case PPM_RELAYOUT:
            Relayout();
            *result = 1;
            return true;
        case PPM_CHANGED:
            ::SendMessage(::GetParent(m_hWnd), PPM_CHANGED, reinterpret_cast<WPARAM>(m_hWnd), 0);
            *result = 1;
            return true;
        case WM_COMMAND:
            if (LOWORD(w) == 1072 && HIWORD(w) == BN_CLICKED) {
                ToggleFold();
                return true;
            }
            return false;
        default:
            return false;
        }
    }

    // Dropping the handles stops later messages from being sent to member windows that go away
    // with the panel.
    void OnPanelDestroy() override { members_.clear(); }

private:
    // The member ids a structure value holds (no more than its bytes hold).
    static std::vector<QZ_ID> MemberIds(QzParameterOut* p) {
        const QzStructStruct* s = StructOf(p);
        const void* data = p->GetReadDataPtr(1);
        if (!s || !data || s->NbMembers <= 0) return {};
        std::size_t count =
            std::min<std::size_t>(static_cast<std::size_t>(s->NbMembers),
                                  static_cast<std::size_t>(std::max(p->GetDataSize(), 0)) / sizeof(QZ_ID));
        std::vector<QZ_ID> ids(count);
        std::memcpy(ids.data(), data, count * sizeof(QZ_ID));
        return ids;
    }

    // Creates the member panels and sizes this one around them. The dialog's client size on entry
    // is taken as the folded size, so it must be read before the panel grows.
    void Build(QzParameterOut* own) {
        if (!StructOf(own)) return;
        ::GetClientRect(m_hWnd, &folded_);
        int y = folded_.bottom, width = folded_.right;
        std::vector<QZ_ID> ids = MemberIds(own);
        // One slot for each id, left null where a member gets no panel. This keeps the positions
        // matched to the ids when messages are passed on.
        members_.assign(ids.size(), nullptr);
        QzParameterManager* pm = QzGetParameterManager();
        for (std::size_t i = 0; i < ids.size(); ++i) {
            QzObject* o = QzGetObject(ids[i]);
            auto* member = o && QzIsChildClassOf(o, QZCID_PARAMETEROUT) ? static_cast<QzParameterOut*>(o) : nullptr;
            QZ_PARAMETER_TYPE* t = member && pm ? pm->GetParameterTypeDescription(member->GetType()) : nullptr;
            // A member that is missing, isn't a parameter or has no editor registered for its type
            // is skipped and takes no space.
            if (!t || !t->UIFunction) continue;
            auto create = reinterpret_cast<ParameterUIFunction>(t->UIFunction);
            HWND panel = create(member, m_hWnd, 0);
            if (!panel) continue;
            // The panel is prepared and loaded before it is measured, because those steps can
            // change its size, as they do for flags and nested structures.
            members_[i] = panel;
            ::SendMessage(panel, PPM_PREPARE, 0, 0);
            ::SendMessage(panel, PPM_LOAD, 0, reinterpret_cast<LPARAM>(member));
            RECT c{};
            ::GetClientRect(panel, &c);
            ::SetWindowPos(panel, nullptr, 0, y, c.right, c.bottom, SWP_NOZORDER | SWP_SHOWWINDOW);
            // With a header of 20 and panels 24 and 30 high, the panels start at 20 and 44, and
            // the total height is 74.
            y += c.bottom;
            width = std::max(width, static_cast<int>(c.right));
        }
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, width, y, SWP_NOMOVE | SWP_NOZORDER);
        SetButtonBitmap(m_hWnd, 1072, kUnfoldedBitmap);
        RECT w{};
        ::GetWindowRect(m_hWnd, &w);
        unfolded_ = RECT{0, 0, w.right - w.left, w.bottom - w.top};
        ShowName(m_hWnd, 1073, own);
    }

    // Restacks the existing panels from their current sizes and passes the request on, so a change
    // deep inside nested structures moves every level above it.
    void Relayout() {
        int y = folded_.bottom, width = folded_.right;
        for (HWND member : members_) {
            if (!member) continue;
            RECT c{};
            ::GetClientRect(member, &c);
            ::SetWindowPos(member, nullptr, 0, y, c.right, c.bottom, SWP_NOZORDER);
            y += c.bottom;
            width = std::max(width, static_cast<int>(c.right));
        }
        // The new size is recorded even while folded, so that the next unfolding uses it; the
        // window itself is resized only when expanded.
        unfolded_ = RECT{0, 0, width, y};
        if (expanded_) ::SetWindowPos(m_hWnd, nullptr, 0, 0, width, y, SWP_NOMOVE | SWP_NOZORDER);
        ::SendMessage(::GetParent(m_hWnd), PPM_RELAYOUT, 0, 0);
    }

    // Hides or shows the member panels along with the resize, then asks the parent to lay out
    // again around the new height.
    void ToggleFold() {
        for (HWND member : members_)
            if (member) ::ShowWindow(member, expanded_ ? SW_HIDE : SW_SHOW);
        const RECT& to = expanded_ ? folded_ : unfolded_;
        SetButtonBitmap(m_hWnd, 1072, expanded_ ? kFoldedBitmap : kUnfoldedBitmap);
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, to.right - to.left, to.bottom - to.top, SWP_NOMOVE | SWP_NOZORDER);
        ::SendMessage(::GetParent(m_hWnd), PPM_RELAYOUT, 0, 0);
        expanded_ = !expanded_;
    }

    std::vector<HWND> members_;
    RECT folded_{}, unfolded_{};
    bool expanded_ = true;
};

}  // namespace

HWND CreateEnumPanel(QzParameterOut* p, HWND parent, int) {
    return MakePlainPanel(IDD_ENUM_PANEL, EnumPanelProc, p, parent, 1, false);
}

HWND CreateFlagsPanel(QzParameterOut* p, HWND parent, int) { return MakeDialogPanel<FlagsPanel>(p, parent, 1, false); }

HWND CreateStructurePanel(QzParameterOut* p, HWND parent, int) {
    return MakeDialogPanel<StructurePanel>(p, parent, 1, false);
}
