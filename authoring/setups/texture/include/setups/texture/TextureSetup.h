// The texture setup: TextureEditor ("TextureEditor") and its view "Texture
// Setup". The page shows the image format and the video-memory format (a
// combo box that changes it), the colour key with its picker and swatch, the
// current slot's file, the materials that use the texture, the slot buttons,
// a colour and an alpha preview of 256 by 256 pixels sharing one zoom and one
// visible window, and the tools that add or remove slots.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "setups/base/SetupEditor.h"
#include "setups/base/SetupView.h"

constexpr QzGUID kTextureEditorGuid{kSetupGuidFirst, 0x46053B06};
constexpr std::uint32_t UIK_CLASS_TEXTUREEDITOR = 0xC0000092;
constexpr std::uint32_t UIK_CLASS_TEXTURESETUPVIEW = 0xC0000093;
constexpr QZ_CLASSID kSetupClassMaterial = 30;
constexpr QZ_CLASSID kSetupClassTexture = 31;

class CUIKColorBox;
class CUIKPopupMenu;
class QzTexture;

// "%d%d%d%d" of the alpha, red, green and blue bit counts: each the length of
// the run of set bits from the mask's lowest set bit, at most 8.
int FormatPixelFormatName(std::uint32_t red, std::uint32_t green, std::uint32_t blue, std::uint32_t alpha, char* out);

// The preview bitmap both previews are rendered into: 256 by 256, 32 bits per
// pixel, bottom-up (its first row in memory is the image's bottom row).
struct TexturePreviewBitmap {
    HBITMAP handle = nullptr;
    std::uint32_t* pixels = nullptr;
    int width = 256;
    int height = 256;
    int bytesPerLine = 1024;
};
TexturePreviewBitmap* GetTexturePreviewBitmap();

// The slot commands of TextureSetupView::SlotCommand.
enum TextureSlotCommand : int {
    kSlotRemove = 1,
    kSlotAdd = 2,
    kSlotReplace = 3,
    kSlotReplaceAlpha = 4,
    kSlotReload = 10,
    kSlotPrevious = 11,
    kSlotNext = 12,
    kSlotFirst = 13,
    kSlotLast = 14,
    kSlotSave = 15,
};

class TextureEditor : public SetupEditor {
public:
    TextureEditor(CUIKEntitySet* edited = nullptr, CUIKWindow* frame = nullptr);
    int HandleNotification(CUIKNotification* notification) override;
    CUIKView* CreateView(CUIKString name) override;

    // The material about to be deleted that used the edited texture.
    static QZ_ID DeletedMaterial();
};

class TextureSetupView : public SetupView {
public:
    TextureSetupView(CUIKEditor* editor, CUIKWindow* window, DWORD subSetupMask);
    ~TextureSetupView() override;

    int InitializeView() override;
    int CloseView() override;
    LRESULT HandleViewEvent(CUIKView* hook, CUIKWindow* window, UINT message, WPARAM wParam, LPARAM lParam) override;
    int BuildLines() override;
    int RefreshValues() override;
    int OnDrop(CUIKEntitySet* set) override;
    int HandleDroppedSet(CUIKEntitySet* set);

    // --- slots and files
    // 1 when the command ran, 0 when it did nothing or failed.
    int SlotCommand(int command, const char* path);
    void RefreshSlotInfo();

    // --- alpha
    int ApplyAlphaOperation(int operation, int value);
    int ChannelToAlpha(QzTexture* source, int flags);
    int GetChannelMask() const { return channelMask_; }
    void SetChannelMask(int mask) { channelMask_ = mask; }

    // --- previews
    void UpdatePreviewGeometry();
    void KeepPreviewCentre();
    void FitPreview();
    void ResetPreview();
    int ZoomCommand(int command);
    void DrawPreview(CDC* dc, POINT at, bool alpha);
    float GetZoom() const { return zoom_; }
    void SetZoom(float zoom) { zoom_ = zoom; }
    struct Geometry {
        int offsetX, offsetY, shownWidth, shownHeight;
        int sourceX, sourceY, sourceWidth, sourceHeight;
    };
    Geometry GetGeometry() const;
    // The mouse on the colour preview, in its client coordinates.
    // Starts a gesture on the colour preview; false when a left press has
    // nothing to pan.
    bool PreviewPress(bool right, POINT p);
    // True when the move was consumed (picking or dragging).
    bool PreviewMove(POINT p, bool overPreview);
    // The right release; true when the colour preview's menu is due.
    bool PreviewRightRelease(POINT p);
    void PreviewLeftRelease();

    // --- colour key
    void ToggleColorKey();
    void PickerCommand();
    void OpenColorBox();
    CUIKColorBox* GetKeyColorBox() const { return colourBox_; }
    static int PickState();

    // --- video memory format
    void RefreshVideoFormat();
    void ChooseVideoFormat();

    // --- "Used by"
    void FillUsedByList();
    void OpenSelectedMaterial();

    CButton* GetPreviewButton() { return &previewButton_; }
    CButton* GetAlphaButton() { return &alphaButton_; }
    CButton* GetColorKeyButton() { return &colourKeyButton_; }
    CUIKPopupMenu* GetPopupMenu() const { return popupMenu_; }

private:
    QzTexture* Edited();
    void BuildColorPreviewMenu(QzTexture* texture);
    void BuildAlphaMenu();
    void BuildChannelMenu();
    void TrackMenu(POINT screen);
    void PageCommand(UINT id, UINT code);
    // The material list's menu and double click; false when the list is gone.
    bool OnMaterialListNotify(NMHDR* nm);
    // The slot and zoom keys (a key release or a typed character).
    void KeyCommand(UINT message, WPARAM key);
    // A press on the main page: opens the colour box over the colour-key
    // swatch or starts a drag in the preview; true for the preview.
    bool PressOnPage(UINT message);
    void OnColourBoxReport(WPARAM wParam);
    void SetTextItem(UINT id, const CUIKString& text, CDC* dc);
    void SetButtonCheck(UINT id, int state);
    void DrawSwatch();
    void DrawItem(UINT id);
    bool InWindow(CButton& button, POINT screen) const;
    POINT PreviewClient(POINT screen);
    void DeleteColorBox();
    // Saves, adds or replaces slots, or the alpha channel, from the chosen
    // files of the folder.
    int ApplySlotFiles(int command, QzTexture* texture, const std::string& directory,
                       const std::vector<std::string>& names);
    int AddSlotFiles(QzTexture* texture, const std::string& directory, const std::vector<std::string>& names);
    bool ChooseFiles(int command, QzTexture* texture, std::string* directory, std::vector<std::string>* names);

    CButton previewButton_;
    CButton alphaButton_;
    CButton colourKeyButton_;
    CUIKPopupMenu* popupMenu_ = nullptr;
    CUIKColorBox* colourBox_ = nullptr;
    float zoom_ = 0.0f;
    int offsetX_ = 0, offsetY_ = 0, shownWidth_ = 0, shownHeight_ = 0;
    int areaWidth_ = 256, areaHeight_ = 256;
    int sourceX_ = 0, sourceY_ = 0, sourceWidth_ = 0, sourceHeight_ = 0;
    int textureWidth_ = 0, textureHeight_ = 0, bitsPerPixel_ = 0, bytesPerLine_ = 0, bytesPerPixel_ = 0;
    std::vector<float> zoomPresets_;
    int channelMask_ = 14;
    std::string alphaFileName_;
};

// Copies the shown window of a 32-bit image (nearest sample) into a
// bottom-up 32-bit bitmap: colours with the top byte cleared, or the alpha
// values as greys. Nothing when the last sample would fall outside the
// image as it is now.
void RenderPreviewRows(const std::uint8_t* bits, int pitch, int width, int height, const TextureSetupView::Geometry& g,
                       bool alpha, std::uint32_t* pixels, int stride, int bitmapHeight);

// The file name and extension of a path; "" for none.
std::string TextureFileTitle(const char* path);
