// Page 4: the text annotation of the edited object. Reading the page never
// creates a record; the first change does.
#include "Qz2/QzObject.h"
#include "setups/base/SetupEditor.h"
#include "host/SetupLayout.h"
#include "setups/base/SetupView.h"
#include "host/TextAnnotation.h"
#include "uikit/UIKApp.h"
#include "uikit/UIKButton.h"
#include "uikit/UIKGraphicItem.h"
#include "uikit/UIKList.h"
#include "uikit/UIKSimpleControls.h"
#include "uikit/UIKWindow.h"

namespace {

// Shared by the text labels, so a label cannot be told from the others by id alone.
constexpr UINT kLabelId = 56;

// One item of the page. BuildTextPage turns a row into an item, and kind decides both its color
// and how it is set up afterwards.
struct Row {
    const char* name;
    int kind;
    // Left, top, right and bottom in the page: {110, 15, 122, 27} is a box 12 wide and 12 high.
    RECT rect;
    // RefreshTextPage finds its controls by this id, so an id it uses must belong to one row.
    // Labels and separator lines are not looked up and share theirs.
    UINT id;
    // The list merely refers to an array of strings. That array lives as long as kRows because the
    // table is initialized with braces; assigning a new braced list to a Row later would leave it
    // dangling.
    std::initializer_list<const char*> entries;  // combo boxes
    // With 0 the label keeps its default alignment.
    int align;                                   // labels: 2 right-aligned
};

// The order of the combo entries is part of the data: RefreshTextPage selects an entry by the
// number stored in the annotation. An alignment of 2 stands for "Right", the entry at index 2 of
// "Center", "Left", "Right". Inserting or reordering entries would change what existing records
// show.
const Row kRows[] = {
    {"Description", CUIK_GRAPHICITEM_TEXT, {20, 10, 100, 30}, kLabelId, {}, 0},
    {"Check Description", CUIK_GRAPHICITEM_BUTTON, {110, 15, 122, 27}, kIdTextActive, {}, 0},
    {"Active", CUIK_GRAPHICITEM_TEXT, {125, 10, 200, 30}, kLabelId, {}, 0},
    {"Description Line", CUIK_GRAPHICITEM_FRAME, {25, 30, 26, 90}, 15, {}, 0},
    {"Text type", CUIK_GRAPHICITEM_TEXT, {35, 30, 140, 45}, kLabelId, {}, 0},
    {"Type Combo", CUIK_GRAPHICITEM_COMBOBOX, {140, 30, 300, 40}, 61, {"Plain Text", "Object Name"}, 0},
    {"String", CUIK_GRAPHICITEM_TEXT, {35, 50, 80, 70}, kLabelId, {}, 0},
    {"Description Edit Box", CUIK_GRAPHICITEM_EDIT, {80, 53, 300, 65}, kIdTextDescription, {}, 0},
    {"Check OnScreen", CUIK_GRAPHICITEM_BUTTON, {40, 75, 52, 87}, 62, {}, 0},
    {"Always on screen", CUIK_GRAPHICITEM_TEXT, {55, 70, 180, 90}, kLabelId, {}, 0},
    {"Settings", CUIK_GRAPHICITEM_TEXT, {20, 110, 150, 130}, kLabelId, {}, 0},
    {"Settings Line", CUIK_GRAPHICITEM_FRAME, {25, 130, 26, 290}, 15, {}, 0},
    {"Align text to", CUIK_GRAPHICITEM_TEXT, {35, 130, 140, 145}, kLabelId, {}, 0},
    {"Align Combo", CUIK_GRAPHICITEM_COMBOBOX, {140, 130, 300, 140}, kIdTextAlign, {"Center", "Left", "Right"}, 0},
    {"Text style", CUIK_GRAPHICITEM_TEXT, {35, 150, 140, 165}, kLabelId, {}, 0},
    {"Text style Combo",
     CUIK_GRAPHICITEM_COMBOBOX,
     {140, 150, 300, 160},
     kIdTextStyle,
     {"Text only", "Underlined", "Surrounding box", "Filled box"},
     0},
    {"Text position", CUIK_GRAPHICITEM_TEXT, {35, 170, 140, 185}, kLabelId, {}, 0},
    {"Text position Combo",
     CUIK_GRAPHICITEM_COMBOBOX,
     {140, 170, 300, 180},
     kIdTextPosition,
     {"North", "South", "East", "West", "North West", "North East", "South West", "South East", "Center"},
     0},
    {"Line style", CUIK_GRAPHICITEM_TEXT, {35, 190, 140, 205}, kLabelId, {}, 0},
    {"Line style Combo",
     CUIK_GRAPHICITEM_COMBOBOX,
     {140, 190, 300, 200},
     kIdTextLineStyle,
     {"No line, only text", "Line and text", "Targeted line and text", "Arrow line and text",
      "Object extents, line and text"},
     0},
    {"Line Distance 1", CUIK_GRAPHICITEM_TEXT, {35, 210, 140, 225}, kLabelId, {}, 0},
    {"Line Distance 1 Edit Box", CUIK_GRAPHICITEM_EDIT, {140, 213, 180, 225}, 64, {}, 0},
    {"Line Distance 2", CUIK_GRAPHICITEM_TEXT, {35, 230, 140, 245}, kLabelId, {}, 0},
    {"Line Distance 2 Edit Box", CUIK_GRAPHICITEM_EDIT, {140, 233, 180, 245}, 65, {}, 0},
    {"Target Distance", CUIK_GRAPHICITEM_TEXT, {35, 250, 140, 265}, kLabelId, {}, 0},
    {"Target Distance Edit Box", CUIK_GRAPHICITEM_EDIT, {140, 253, 180, 265}, 66, {}, 0},
    {"Align target to", CUIK_GRAPHICITEM_TEXT, {35, 270, 140, 285}, kLabelId, {}, 0},
    {"Target align Combo", CUIK_GRAPHICITEM_COMBOBOX, {140, 270, 300, 280}, 63, {"Extents center", "Axis"}, 0},
    {"Colors", CUIK_GRAPHICITEM_TEXT, {320, 10, 400, 30}, kLabelId, {}, 0},
    {"Colors Line", CUIK_GRAPHICITEM_FRAME, {325, 30, 326, 110}, 15, {}, 0},
    {"Text Background", CUIK_GRAPHICITEM_TEXT, {335, 30, 440, 50}, kLabelId, {}, 2},
    {"Text", CUIK_GRAPHICITEM_TEXT, {335, 60, 440, 80}, kLabelId, {}, 2},
    {"Line", CUIK_GRAPHICITEM_TEXT, {335, 90, 440, 110}, kLabelId, {}, 2},
};

// Searches from the front and returns the first record for the id. A null list gives null, and
// null entries are skipped.
TextAnnotation* FindRecord(CUIKList* list, QZ_ID id) {
    if (!list) return nullptr;
    for (int i = 0; i < list->GetCount(); ++i) {
        auto* a = static_cast<TextAnnotation*>(list->GetAt(i));
        if (a && a->object == id) return a;
    }
    return nullptr;
}

}  // namespace

void SetupView::BuildTextPage() {
    SetPageSize(kPageText, 500, 300);
    CUIKWindow* w = pageWindow_;
    if (!w) return;
    const COLORREF p1 = GetUIColor(1), p2 = GetUIColor(2), p3 = GetUIColor(3), p7 = GetUIColor(7);
    for (const Row& row : kRows) {
        // Buttons and combo boxes take palette color 2, frames 3, and the labels and edits 7.
        const COLORREF color = row.kind == CUIK_GRAPHICITEM_BUTTON || row.kind == CUIK_GRAPHICITEM_COMBOBOX
                                   ? p2
                                   : (row.kind == CUIK_GRAPHICITEM_FRAME ? p3 : p7);
        // The result may be null or of an unexpected type, so the cases below test their cast and
        // leave the item unstyled if it fails.
        CUIKObject* made = w->AddGraphicItem(row.name, row.kind, row.rect, color, row.id, nullptr);
        switch (row.kind) {
        case CUIK_GRAPHICITEM_TEXT:
            if (auto* label = dynamic_cast<CUIKGraphicItem*>(made)) {
                label->SetTextColor(p7);
                label->SetBackColor(p1);
                label->SetFontProperties(1);
                if (row.align) label->SetXAlign(row.align);
            }
            break;
        case CUIK_GRAPHICITEM_FRAME:
            if (auto* line = dynamic_cast<CUIKGraphicItem*>(made)) line->SetBackColor(p3);
            break;
        case CUIK_GRAPHICITEM_BUTTON:
            if (auto* box = dynamic_cast<CUIKButton*>(made)) {
                box->SetButtonStyle(CUIK_BUTTON_HOTBITMAP);
                // The same five bitmaps as setupitems::CheckBox. RefreshTextPage uses the same
                // inverted state for this kind of box, with 0 as checked.
                box->LoadBitmaps(609u, 611u, 610u, 612u, 609u);
            }
            break;
        case CUIK_GRAPHICITEM_EDIT:
            if (auto* edit = dynamic_cast<CUIKWrapper*>(made)) edit->SetColors(p1, p7, p1, p1, p7);
            break;
        case CUIK_GRAPHICITEM_COMBOBOX:
            if (auto* combo = dynamic_cast<CUIKComboBox*>(made)) {
                combo->SetColors(p1, p7, p1, p1, p7);
                if (CUIKWinComboBox* cw = combo->GetWinComboBox())
                    if (CUIKWinEdit* field = cw->GetWinEdit()) {
                        // Keeps the user to the listed entries, since the annotation stores an
                        // index and not a text.
                        field->SendMessage(EM_SETREADONLY, 1, 0);
                        field->SetColors(p1, p7, p1, p1, p7);
                    }
                // Entries are added in table order, which gives them the indexes that SetCurSel
                // later uses.
                for (const char* entry : row.entries) combo->AddString(entry);
            }
            break;
        default:
            break;
        }
    }
    CWnd* page = w->GetWnd();
    // The swatches are real child windows and need a parent with a live handle. Without one the
    // page has its items but no swatches.
    if (!page || !page->GetSafeHwnd()) return;
    // The swatches are members of the view and outlast a page. When the page is built again their
    // old windows must go first, because a CButton that still has a handle cannot be created anew.
    for (CButton* swatch : {&swatchTextBack_, &swatchText_, &swatchLine_})
        if (swatch->GetSafeHwnd()) swatch->DestroyWindow();
    // Disabled, so the swatches take no mouse or keyboard input, and owner-drawn, so Windows
    // leaves the painting of the color to the program.
    constexpr DWORD kSwatchStyle = WS_CHILD | WS_VISIBLE | WS_DISABLED | BS_OWNERDRAW;
    // The tops 30, 60 and 90 match the rows of the three color labels in kRows; moving a label
    // means moving its swatch here.
    swatchTextBack_.Create("Text Back Color", kSwatchStyle, RECT{450, 30, 480, 50}, page, kIdSwatchTextBack);
    swatchText_.Create("Text Color", kSwatchStyle, RECT{450, 60, 480, 80}, page, kIdSwatchText);
    swatchLine_.Create("Line Color", kSwatchStyle, RECT{450, 90, 480, 110}, page, kIdSwatchLine);
}

// Finds the edited object's record or adds a new one, so it is meant for changes and not for
// display. It returns null when the layout, the page or the edited object is missing; callers that
// just want to look should use FindTextAnnotation.
TextAnnotation* SetupView::GetTextAnnotation() {
    CUIKSetupLayout* layout = GetSetupLayout();
    QzObject* object = nullptr;
    if (!layout || !pageWindow_ || !pageParent_ || !GetEditedObject(&object, kSetupClassBeObject)) return nullptr;
    CUIKList* list = layout->Annotations();
    if (TextAnnotation* found = FindRecord(list, object->GetID())) return found;
    auto* record = new TextAnnotation;
    // FindRecord matches on this id. Without it the next call would miss the record and append
    // another one.
    record->object = object->GetID();
    list->AddTail(record);
    return record;
}

// Works without an open page, unlike GetTextAnnotation, and returns null when the object has no
// record.
TextAnnotation* SetupView::FindTextAnnotation() {
    CUIKSetupLayout* layout = GetSetupLayout();
    QzObject* object = nullptr;
    if (!layout || !GetEditedObject(&object, kSetupClassBeObject)) return nullptr;
    return FindRecord(layout->Annotations(), object->GetID());
}

int SetupView::RefreshTextPage() {
    CUIKSetupLayout* layout = GetSetupLayout();
    QzObject* object = nullptr;
    if (!layout || !pageWindow_ || !pageParent_ || !GetEditedObject(&object, kSetupClassBeObject)) return 0;
    // Stands in for a missing record, so the page shows the default settings while the list stays
    // untouched. The pointer to it must not leave this function.
    TextAnnotation defaults;
    defaults.object = object->GetID();
    const TextAnnotation* a = FindRecord(layout->Annotations(), object->GetID());
    if (!a) a = &defaults;
    CUIKWindow* w = pageWindow_;
    if (auto* edit = dynamic_cast<CUIKEdit*>(w->GetControl(kIdTextDescription))) edit->SetText(a->description);
    // Check state 0 is the checked look, so an active annotation sets 0.
    if (auto* box = dynamic_cast<CUIKButton*>(w->GetControl(kIdTextActive)))
        box->SetCheck((a->flags & kTextAnnotationActive) ? 0 : 1);
    const std::pair<UINT, int> combos[] = {{kIdTextAlign, a->textAlignment},
                                           {kIdTextStyle, a->textStyle},
                                           {kIdTextPosition, a->textPosition},
                                           {kIdTextLineStyle, a->lineStyle}};
    // The stored numbers go to the combo boxes as entry indexes, without a range check here.
    for (const auto& [id, index] : combos)
        if (auto* combo = dynamic_cast<CUIKComboBox*>(w->GetControl(id))) combo->SetCurSel(index);
    return 0;
}
