// The material: colours, specular power, one texture with its blending,
// filtering and addressing, the pass's blend factors, fill and shade modes
// and two-sidedness. Every property lives in the render engine's material
// record; the material itself only remembers its texture's object id so
// that it can follow the texture's deletion.
#pragma once

#include <cstdint>

#include "Qz2/QzBeObject.h"

// Gives an engine object typed access to one render-engine material. Setters and getters pair up
// around the record that `material_` points to, while `textureId_` is kept on this side as an
// object id. The modes are fixed-width integer enums, and colours come in as a `WyColor`, a packed
// word, floats or 0..255 integers. The remaining overrides hook the material into the
// notifications, copying, saving and scene membership of `QzObject`.
struct WyObject;
struct WyColor;

enum WYTEXTURE_BLENDMODE : std::int32_t {
    WYTEXTUREBLEND_DECAL = 1,
    WYTEXTUREBLEND_MODULATE = 2,
    WYTEXTUREBLEND_DECALALPHA = 3,
    WYTEXTUREBLEND_MODULATEALPHA = 4,
    WYTEXTUREBLEND_DECALMASK = 5,
    WYTEXTUREBLEND_MODULATEMASK = 6,
    WYTEXTUREBLEND_COPY = 7,
    WYTEXTUREBLEND_ADD = 8,
};

enum WYTEXTURE_FILTERMODE : std::int32_t {
    WYFILTER_NEAREST = 1,
    WYFILTER_LINEAR = 2,
    WYFILTER_MIPNEAREST = 3,
    WYFILTER_MIPLINEAR = 4,
    WYFILTER_LINEARMIPNEAREST = 5,
    WYFILTER_LINEARMIPLINEAR = 6,
};

// Numbering starts at 1, so a zeroed variable holds no named factor: `WYBLEND_ZERO` is 1, not 0.
// `QzMesh` passes channel blends as plain `std::int32_t`; these enumerators convert to that
// implicitly, but the way back needs a cast.
enum WYBLEND_MODE : std::int32_t {
    WYBLEND_ZERO = 1,
    WYBLEND_ONE = 2,
    WYBLEND_SRCCOLOR = 3,
    WYBLEND_INVSRCCOLOR = 4,
    WYBLEND_SRCALPHA = 5,
    WYBLEND_INVSRCALPHA = 6,
    WYBLEND_DESTALPHA = 7,
    WYBLEND_INVDESTALPHA = 8,
    WYBLEND_DESTCOLOR = 9,
    WYBLEND_INVDESTCOLOR = 10,
    WYBLEND_SRCALPHASAT = 11,
    WYBLEND_BOTHSRCALPHA = 12,
    WYBLEND_BOTHINVSRCALPHA = 13,
};

enum WYFILL_MODE : std::int32_t {
    WYFILL_POINT = 1,
    WYFILL_WIREFRAME = 2,
    WYFILL_SOLID = 3,
    WYFILL_ONLYZ = 4,
};

enum WYSHADE_MODE : std::int32_t {
    WYSHADE_FLAT = 1,
    WYSHADE_GOURAUD = 2,
    WYSHADE_PHONG = 3,
};

enum WYTEXTURE_ADDRESSMODE : std::int32_t {
    WYTEXTURE_ADDRESSWRAP = 1,
    WYTEXTURE_ADDRESSMIRROR = 2,
    WYTEXTURE_ADDRESSCLAMP = 3,
    WYTEXTURE_ADDRESSBORDER = 4,
};

// Chunk section of the material's own data.
enum : std::uint32_t { QZ_MATERIAL_CHUNK_ID = 0x1000 };

class QzMaterial : public QzBeObject {
public:
    explicit QzMaterial(const char* name);
    // Wraps an existing render-engine material (a render context's
    // background); the material takes it over and deletes it at the end.
    QzMaterial(const char* name, WyObject* renderMaterial);
    ~QzMaterial() override;

    QZ_CLASSID GetClassID() override { return QZCID_MATERIAL; }
    // For `QZNOTIFY_DELETE`, `id` is the deleted object and `arg` its class id, so `id` can be
    // compared with `textureId_` directly.
    int Notify(int kind, QZ_ID id, int arg) override;
    QZERROR Copy(QzCopyContext* context) override;
    // By the rule in `QzObject::PrepareCopyTarget`, `target` must not be null, and an object
    // already in `*target` must be of a class strictly derived from the material's; a plain
    // material there is refused.
    QZERROR CreateCopy(char* name, QzObject** target) override;
    QzStateChunk* SaveState(std::uint32_t flags) override;
    QZERROR ReadState(QzStateChunk* chunk) override;
    QzStateChunk* Save(QzFile* file, std::uint32_t flags) override;
    QZERROR Load(QzStateChunk* chunk) override;
    void PreSave(QzFile* file, std::uint32_t flags) override;
    void AddToScene(QzScene* scene, int dependencies) override;
    void RemoveFromScene(QzScene* scene, int dependencies) override;

    // The pointer is borrowed: the material keeps ownership, so callers must not delete it or hold
    // it beyond the material's life.
    WyObject* GetWyMaterial() const { return material_; }

    void GetDiffuse(WyColor* color);
    void GetAmbient(WyColor* color);
    void GetSpecular(WyColor* color);
    void GetEmissive(WyColor* color);
    void SetDiffuse(WyColor* color);
    void SetAmbient(WyColor* color);
    void SetSpecular(WyColor* color);
    void SetEmissive(WyColor* color);
    // 0xAARRGGBB words.
    void SetDiffuse(unsigned long argb);
    // A packed word has an alpha byte here too (0x80FF0000 is alpha 128, red 255), unlike the
    // three-component forms.
    void SetAmbient(unsigned long argb);
    void SetSpecular(unsigned long argb);
    void SetEmissive(unsigned long argb);
    // Argument types pick the scale: `SetDiffuse(1, 0, 0, 1)` selects the integer overload, where
    // 1 is one step of 255. Mixing ints and floats in one call is ambiguous and does not compile.
    void SetDiffuse(float r, float g, float b, float a);
    void SetAmbient(float r, float g, float b);
    void SetSpecular(float r, float g, float b);
    void SetEmissive(float r, float g, float b);
    // 0..255 components, scaled without clamping.
    void SetDiffuse(int r, int g, int b, int a);
    // With no clamping, 510 yields twice the value of 255.
    void SetAmbient(int r, int g, int b);
    void SetSpecular(int r, int g, int b);
    void SetEmissive(int r, int g, int b);

    void SetPower(float power);
    float GetPower();
    void SetTwoSided(int twoSided);
    int IsTwoSided();
    void SetTextureBlendMode(WYTEXTURE_BLENDMODE mode);
    WYTEXTURE_BLENDMODE GetTextureBlendMode();
    void SetTextureMinMode(WYTEXTURE_FILTERMODE mode);
    WYTEXTURE_FILTERMODE GetTextureMinMode();
    void SetTextureMagMode(WYTEXTURE_FILTERMODE mode);
    WYTEXTURE_FILTERMODE GetTextureMagMode();
    void SetTextureAddressMode(WYTEXTURE_ADDRESSMODE mode);
    WYTEXTURE_ADDRESSMODE GetTextureAddressMode();
    void SetTextureBorderColor(unsigned long argb);
    unsigned long GetTextureBorderColor();
    void SetSourceBlend(WYBLEND_MODE mode);
    WYBLEND_MODE GetSourceBlend();
    void SetDestBlend(WYBLEND_MODE mode);
    WYBLEND_MODE GetDestBlend();
    void SetFillMode(WYFILL_MODE mode);
    WYFILL_MODE GetFillMode();
    void SetShadeMode(WYSHADE_MODE mode);
    WYSHADE_MODE GetShadeMode();

    void SetTexture(QzTexture* texture);
    QzTexture* GetTexture();
    // Answers the stored id without looking the object up; 0 means no texture.
    QZ_ID GetTextureID() const { return textureId_; }

    int IsAlphaTransparent();
    void SetAsCurrent(QzRenderContext* context);

private:
    QZERROR ReadChunk(QzStateChunk* chunk, bool file);
    QzStateChunk* WriteChunk(QzStateChunk* base, bool section);

    WyObject* material_ = nullptr;
    QZ_ID textureId_ = 0;
};

// The parameter is a non-const `char*`, so a string literal does not convert to it, unlike with
// `CreateQzMesh`.
QzMaterial* CreateQzMaterial(char* name);
