// The miscellaneous page (page 4): the engine's version and the engine
// options the application keeps. The render engine, sound and DirectInput
// take effect at the next start; compression, image compression and JPEG
// quality go to the engine at once.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Qz2/QzEngine.h"
#include "Qz2/QzFile.h"
#include "Qz2/QzRenderEngine.h"
#include "PreferencesPages.h"
#include "app/PreferencesSetupWindow.h"
#include "app/UIKApp.h"
#include "uikit/UIKApp.h"
#include "uikit/UIKButton.h"
#include "uikit/UIKGDIManager.h"
#include "uikit/UIKGraphicItem.h"
#include "uikit/UIKSimpleControls.h"

namespace {

// Null gives an empty string. The cast to unsigned char is needed because tolower is undefined for
// negative values, which a plain char above 127 can have. The page uses the result to match an
// engine's title with the stored engine name, which it keeps in lower case.
CString LowerCase(const char* text) {
    CString out(text ? text : "");
    for (int i = 0; i < out.GetLength(); ++i)
        out.SetAt(i, static_cast<char>(std::tolower(static_cast<unsigned char>(out[i]))));
    return out;
}

// The names of the image compression modes.
const char* ImageCompressionName(int mode) {
    // The combined modes are sums: 18 is 16 + 2, quantification with arithmetic, and 20 is 16 + 4,
    // quantification with Huffman. Any other value, such as 3 or 16 alone, gives null, so the
    // caller has to test the result before using it.
    switch (mode) {
    case 0:
        return "None";
    case 1:
        return "Jpeg";
    case 2:
        return "Arithmetic";
    case 4:
        return "Huffman";
    case 18:
        return "Quantification+Arithmetic";
    case 20:
        return "Quantification+Huffman";
    default:
        return nullptr;
    }
}

}  // namespace

// Builds the page from a copy of the application's options, and adds nothing when there is no
// application object. Changes made later by the user do not go through this copy: HandleMiscPage
// fetches the options again for each message.
void PreferencesSetupWindow::BuildMiscPage() {
    CUIKPrefsApp* app = GetPreferencesApp();
    if (!app) return;
    CUIKEngineOptions o;
    app->GetEngineOptions(&o);
    AddHeader("Qz2 Settings", 130, RECT{40, T + 33, 120, T + 48});
    if (CUIKGraphicItem* version = AddText("", 130, RECT{120, T + 35, 250, T + 50}, 4, 3, 6)) {
        char buf[48];
        // The version is printed in hexadecimal, so 0x1020304 shows as "(Version 1020304)". Eight
        // digits and the text around them fit well within the buffer.
        std::snprintf(buf, sizeof buf, "(Version %x)", static_cast<unsigned>(QzGetVersion()));
        version->SetText(buf);
    }
    AddBackground("Qz2 Background", 131, RECT{20, T + 50, 480, T + 280});
    AddText("Render Engine", 130, RECT{105, T + 57, 215, T + 70}, 4, 0);
    CUIKComboBox* engines = AddCombo("Render Engine Combo", 132, RECT{220, T + 55, 320, T + 65});
    if (auto* frame = static_cast<CUIKGraphicItem*>(AddGraphicItem(
            "Render Info Box", CUIK_GRAPHICITEM_FRAME, RECT{40, T + 80, 475, T + 165}, theUIColors[1], 137, nullptr))) {
        frame->SetBackColor(theUIColors[3]);
        frame->SetDrawBorder(1);
    }
    // This frame covers the column of engine values and is used as an eraser. It is hidden from
    // the start; HandleMiscPage shows it just long enough to paint over the old texts. It shares
    // id 137 with the visible frame above, which is why the handler finds it by its name "Box".
    if (auto* eraser = static_cast<CUIKGraphicItem*>(AddGraphicItem(
            "Box", CUIK_GRAPHICITEM_FRAME, RECT{125, T + 85, 470, T + 160}, theUIColors[1], 137, nullptr))) {
        eraser->SetBackColor(theUIColors[1]);
        eraser->Hide();
    }
    const char* captions[4] = {"Version:", "Description:", "Author:", "Summary:"};
    // The ids follow the order of the captions, not of the numbers: the version comes first on the
    // page but has the last id, 136. Rows are 20 apart, so the "Author:" row (k = 2) starts at T +
    // 125.
    const UINT values[4] = {136, 133, 134, 135};
    for (int k = 0; k < 4; ++k) {
        int y = T + 85 + 20 * k;
        AddText(captions[k], 130, RECT{56, y, 145, y + 15}, 4, 3);
        AddText("", values[k], RECT{125, y, 470, y + 15}, 4, 0);
    }
    for (int i = 0; i < app->GetRenderEngineCount(); ++i) {
        WyDllDesc* d = app->GetRenderEngineDescription(i);
        if (!d || !engines) continue;
        int at = engines->AddString(d->FileTitle);
        // The title is put in lower case because the stored name is kept that way. Only the engine
        // in use fills the four values; if no title matches, they stay empty and no entry is
        // selected here.
        if (LowerCase(d->FileTitle) == o.renderEngine) {
            SetGraphicItemText(133, d->Description);
            SetGraphicItemText(134, d->Notice);
            SetGraphicItemText(135, d->EngineName);
            SetGraphicItemText(136, FormatInt(static_cast<int>(d->EngineWord)).GetString());
            engines->SetCurSel(at);
        }
    }
    AddCheckBox("Check Sound", 139, RECT{46, T + 177, 58, T + 189}, o.soundEnabled);
    AddText("Sound Enabled", 130, RECT{65, T + 175, 175, T + 190}, 4, 0);
    AddCheckBox("Check Direct Input", 140, RECT{186, T + 177, 198, T + 189}, o.directInputEnabled);
    AddText("Direct Input Enabled", 130, RECT{205, T + 175, 315, T + 190}, 4, 0);
    AddCheckBox("Check Compressed Data", 141, RECT{46, T + 197, 58, T + 209}, o.compressedData);
    AddText("Compress file using compression level:", 130, RECT{65, T + 195, 270, T + 210}, 4, 0);
    if (CUIKComboBox* level = AddCombo("Compression Level Combo", 161, RECT{270, T + 192, 300, T + 203})) {
        for (int n = 1; n <= 9; ++n) level->AddString(FormatInt(n).GetString());
        // The level is selected by its text, so a stored level outside 1 to 9 has no entry of its
        // own to match.
        level->SelectString(FormatInt(o.compressedDataLevel).GetString());
    }
    if (CUIKComboBox* images = AddCombo("Compression Level Combo", 165, RECT{310, T + 215, 450, T + 227})) {
        // Each entry carries its mode number as item data, and the handler reads that instead of
        // the entry's position. Only "None" and "Jpeg" are offered here, although a stored mode
        // may have another name.
        images->SetItemData(images->AddString("None"), 0);
        images->SetItemData(images->AddString("Jpeg"), 1);
        if (const char* name = ImageCompressionName(o.imageCompressionMode)) images->SelectString(name);
    }
    // The box asks the opposite of the option: it is ticked when external textures are off, that
    // is, when the images go into the file.
    AddCheckBox("Store Sprites/Textures in file using compression", 142, RECT{46, T + 217, 58, T + 229},
                o.externalTextures == 0);
    AddText("Store Sprites/Textures in file using compression", 130, RECT{65, T + 215, 310, T + 230}, 4, 0);
    // The eraser has exactly the rectangle of the "Quality:" label below. ShowQualityLine paints
    // with it when the label disappears, so the two rectangles have to be kept equal.
    if (auto* eraser = static_cast<CUIKGraphicItem*>(AddGraphicItem(
            "hide quality", CUIK_GRAPHICITEM_FRAME, RECT{290, T + 235, 350, T + 255}, theUIColors[1], 169, nullptr))) {
        eraser->SetDrawBorder(0);
        eraser->Hide();
    }
    AddText("Quality:", 168, RECT{290, T + 235, 350, T + 255}, 7, 0);
    CUIKEdit* quality = AddEdit("EditBox", 166, RECT{405, T + 238, 450, T + 253}, nullptr);
    CUIKSlider* slider = AddSlider("Slider", 167, RECT{300, T + 253, 460, T + 272}, 1.0f, 100.0f, 99,
                                   static_cast<float>(o.jpegQuality), nullptr, 1);
    // Each of the two controls refers to the other, so they can be joined only once both exist.
    // That is why the slider was created with no edit box.
    if (quality && slider) {
        slider->SetAttachedControl(quality);
        quality->SetAttachedControl(slider);
    }
    if (quality) quality->SetText(FormatInt(o.jpegQuality).GetString());
    if (slider) slider->SetPos(static_cast<float>(o.jpegQuality));
    // The line belongs to mode 1, Jpeg, alone. Nothing has been drawn for this page yet, so there
    // is nothing to paint over.
    ShowQualityLine(o.imageCompressionMode == 1, false);
}

// Shows or hides the quality line; when painting, hiding paints the area
// over with the eraser.
void PreferencesSetupWindow::ShowQualityLine(int show, bool paint) {
    CUIKGraphicItem* label = GetGraphicItem(168);
    CUIKGraphicItem* edit = GetGraphicItem(166);
    CUIKSlider* slider = SliderItem(167);
    CUIKWinWnd* wnd = GetWnd();
    // A device context is taken only when painting is asked for and the window really exists.
    // Otherwise dc stays null and the method only changes which items are visible.
    CDC* dc = paint && wnd && wnd->GetSafeHwnd() ? wnd->GetDC() : nullptr;
    if (show) {
        if (label) {
            label->Show();
            if (dc) label->Draw(dc);
        }
        if (edit) edit->Show();
        if (slider) slider->Show();
    } else {
        if (label) {
            label->Hide();
            if (dc) label->Draw(dc);
        }
        if (CUIKGraphicItem* eraser = GetGraphicItem(169); eraser && dc) {
            // The eraser is visible only while it is drawn. Left shown, it would cover the label's
            // place in later paints.
            eraser->Show();
            eraser->Draw(dc);
            eraser->Hide();
        }
        if (edit) edit->Hide();
        if (slider) slider->Hide();
    }
    // A dc that is not null came from wnd, so wnd needs no test of its own here.
    if (dc) wnd->ReleaseDC(dc);
}

void PreferencesSetupWindow::DrawMiscItem(CDC* dc, UINT id) {
    if (CUIKGraphicItem* item = GetGraphicItem(id); item && dc) item->Draw(dc);
}

// Each change follows the same path: all the options are read into o, one field is changed, and
// the whole set is written back, so the other options keep their values. A command from one of
// this page's controls returns 1 even if nothing changed; other commands and entered values return
// 0.
int PreferencesSetupWindow::HandleMiscPage(CUIKWindow*, UINT message, WPARAM wParam, LPARAM) {
    CUIKPrefsApp* app = GetPreferencesApp();
    if (!app || !app->Get3DEditor()) return 0;
    const UINT id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    CUIKEngineOptions o;
    app->GetEngineOptions(&o);
    if (message == WM_COMMAND) {
        switch (id) {
        case 132:
            if (code == CBN_SELCHANGE)
                if (CUIKComboBox* combo = ComboItem(132)) {
                    CUIKString text = combo->GetSelectedString();
                    if (std::strcmp(text.GetString(), o.renderEngine.GetString()) != 0) {
                        CUIKWinWnd* wnd = GetWnd();
                        CDC* dc = wnd && wnd->GetSafeHwnd() ? wnd->GetDC() : nullptr;
                        // The eraser is drawn before the new texts, since drawn after them it
                        // would cover them. A short text would otherwise leave the end of a longer
                        // one visible.
                        if (CUIKGraphicItem* box = GetGraphicItem("Box")) {
                            box->Show();
                            if (dc) box->Draw(dc);
                            box->Hide();
                        }
                        for (int i = 0; i < app->GetRenderEngineCount(); ++i) {
                            WyDllDesc* d = app->GetRenderEngineDescription(i);
                            if (!d || std::strcmp(d->FileTitle, text.GetString()) != 0) continue;
                            // The order matches the ids 133, 134 and 135, so text k belongs to
                            // item 133 + k. The version, item 136, is a number and is set
                            // separately.
                            const char* texts[3] = {d->Description, d->Notice, d->EngineName};
                            for (UINT k = 0; k < 3; ++k)
                                if (GetGraphicItem(133 + k)) {
                                    SetGraphicItemText(133 + k, texts[k]);
                                    DrawMiscItem(dc, 133 + k);
                                }
                            if (GetGraphicItem(136)) {
                                SetGraphicItemText(136, FormatInt(static_cast<int>(d->EngineWord)).GetString());
                                DrawMiscItem(dc, 136);
                            }
                        }
                        if (dc) wnd->ReleaseDC(dc);
                    }
                    // The name is stored in lower case, the form BuildMiscPage compares with when
                    // it looks for the engine in use.
                    o.renderEngine = LowerCase(text.GetString());
                    app->SetEngineOptions(o);
                }
            return 1;
        case 161:
            if (code == CBN_SELCHANGE)
                if (CUIKComboBox* combo = ComboItem(161)) {
                    int value = std::atoi(combo->GetSelectedString().GetString());
                    if (value > 0 && value < 10) {
                        o.compressedDataLevel = value;
                        app->SetEngineOptions(o);
                        QzSetCompressionLevel(value);
                    }
                    // Selecting again puts the combo back on the stored level when the text was
                    // refused. After an accepted change, o already holds the new level.
                    combo->SelectString(FormatInt(o.compressedDataLevel).GetString());
                }
            return 1;
        case 165:
            if (code == CBN_SELCHANGE)
                if (CUIKComboBox* combo = ComboItem(165)) {
                    int at = combo->GetCurSel();
                    // A negative position means that no entry is selected, so there is no item
                    // data to read.
                    if (at < 0) return 1;
                    o.imageCompressionMode = static_cast<std::int32_t>(combo->GetItemData(at));
                    app->SetEngineOptions(o);
                    QzSetImageCompressionMode(o.imageCompressionMode);
                    // The page is on screen by now, so the quality line has to be painted or
                    // painted over at once.
                    ShowQualityLine(o.imageCompressionMode == 1, true);
                }
            return 1;
        case 139:
        case 140:
        case 141:
        case 142: {
            // The reference picks the one field that belongs to the box, so the flip below serves
            // all four. Any value other than 0 becomes 0, and 0 becomes 1.
            std::int32_t& v = id == 139   ? o.soundEnabled
                              : id == 140 ? o.directInputEnabled
                              : id == 141 ? o.compressedData
                                          : o.externalTextures;
            v = v ? 0 : 1;
            app->SetEngineOptions(o);
            // Ticked means "stored in the file" for 142: the opposite of the option.
            SetTick(id, id == 142 ? v == 0 : v != 0);
            if (id == 141) SetFileWriteModeBit(kWriteCompressed, o.compressedData);
            // The file bit follows the option, not the tick: ticking box 142 sets the option to 0
            // and so clears the bit. Sound and DirectInput have no call of this kind.
            if (id == 142) SetFileWriteModeBit(kWriteExternalTextures, o.externalTextures);
            return 1;
        }
        default:
            return 0;
        }
    }
    if (message == CUIKWM_VALIDATE && id == 166 && GetGraphicItem(166)) {
        CString text;
        if (EditText(166, &text)) {
            // The number is read from the start of the text, so "85%" gives 85. It is stored in
            // the options first and then handed to the engine.
            o.jpegQuality = std::atoi(text.GetString());
            app->SetEngineOptions(o);
            QzSetJpegQuality(o.jpegQuality);
        }
    }
    return 0;
}
