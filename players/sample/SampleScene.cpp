/*
 * Builds two compositions out of engine objects, saves them to files, and draws three small
 * message images with GDI. Small helpers make the single objects and the two builders combine
 * them: textures go into materials, materials into meshes, meshes into entities. Script then gives
 * an entity or a camera its behaviour as a graph of building blocks. Last, Save puts the listed
 * objects into the level and hands them to the engine, whose result code goes back to the caller.
 * Save knows an object only through that list, so whatever a builder makes has to be named there
 * as well.
 */
#include "SampleScene.h"

#include <cstring>

#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzAttributeManager.h"
#include "Qz2/QzAttributeSet.h"
#include "Qz2/QzBehavior.h"
#include "Qz2/QzCamera.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzLevel.h"
#include "Qz2/QzLight.h"
#include "Qz2/QzManager.h"
#include "Qz2/QzMaterial.h"
#include "Qz2/QzMesh.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzParameter.h"
#include "Qz2/QzPlugin.h"
#include "Qz2/QzSpriteText.h"
#include "Qz2/QzTexture.h"
#include "WyVector.h"
#include "blocks/Blocks.h"
#include "pixafel/Pixafel.h"
#include "win/windows.h"
#include "zelktest/BoxMesh.h"

namespace sample {

namespace {

constexpr QzGUID kFloat{0x47884C3F, 0x432C2C20};

// A texture drawn by a function of the pixel (0xAARRGGBB).
template <class Paint>
QzTexture* Texture(const char* name, int size, Paint paint) {
    QzTexture* t = CreateQzTexture(const_cast<char*>(name));
    // A texture whose pixels cannot be created is handed back unpainted, and a null one stays
    // null, which Material takes as "no texture".
    if (!t || !t->Create(size, size, 32, 0)) return t;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) t->SetPixel(x, y, paint(x, y), 0);
    return t;
}

QzMaterial* Material(const char* name, float r, float g, float b, QzTexture* texture) {
    QzMaterial* m = CreateQzMaterial(const_cast<char*>(name));
    m->SetDiffuse(r, g, b, 1.0f);
    // Ambient is a quarter of the diffuse colour, so a diffuse of 0.8 gives 0.2 and unlit sides
    // keep a dim tint of the same hue.
    m->SetAmbient(r * 0.25f, g * 0.25f, b * 0.25f);
    if (texture) m->SetTexture(texture);
    return m;
}

Qz3dEntity* Entity(const char* name, QzMesh* mesh, float x, float y, float z) {
    Qz3dEntity* e = CreateQz3dEntity(name);
    e->SetCurrentMesh(mesh);
    e->SetPosition(x, y, z);
    return e;
}

// A camera at `position` looking at `target`.
QzCamera* Camera(const char* name, WyVector position, WyVector target) {
    QzCamera* c = CreateQzCamera(name);
    c->SetPosition(&position);
    // The orientation is built from the view direction and the world's vertical. For a camera at
    // (0,0,-5) looking at the origin, dir is (0,0,1), right is (1,0,0) and up comes out as
    // (0,1,0). A view straight up or down does not work here, since its cross product with the
    // vertical is zero and gives no right vector.
    WyVector dir = Normalize(target - position);
    WyVector right = Normalize(CrossProduct(WyVector(0, 1, 0), dir));
    WyVector up = CrossProduct(dir, right);
    c->SetOrientation(&dir, &up);
    c->SetFov(0.9f);
    return c;
}

QzLight* Sun(const char* name, WyVector direction) {
    QzLight* l = CreateQzLight(name);
    l->SetType(WYLIGHT_DIRECTIONAL);
    l->SetColor(0x00FFFFFFul);
    // The direction may have any length but zero, as it is normalised here; like the camera's, it
    // must not be vertical.
    WyVector dir = Normalize(direction);
    WyVector right = Normalize(CrossProduct(WyVector(0, 1, 0), dir));
    WyVector up = CrossProduct(dir, right);
    l->SetOrientation(&dir, &up);
    return l;
}

// A script on `owner` started with its scene: Start -> the blocks in a chain.
class Script {
public:
    // The behavior is made a graph before anything is put into it. Its input 0, "Start", is what
    // Add links a block to when no other block is given.
    explicit Script(QzBeObject* owner, const char* name) : owner_(owner) {
        script_ = CreateQzBehavior(name);
        script_->UseGraph();
        script_->SetType(QZBEHAVIOR_TYPE_SCRIPT);
        script_->AddInput("Start");
    }
    // Adds a block fed by `from` (null: the script's start); answers it.
    QzBehavior* Add(QzGUID block, QzBehavior* from = nullptr) {
        QzBehavior* b = CreateQzBehavior(nullptr);
        // A block that cannot be initialised is answered as it is, outside the graph and without
        // links.
        if (b->InitFromGuid(block) != 0) return b;
        script_->AddSubBehavior(b);
        // The sources of the newest block replace those of the one before, so Text and Source
        // reach only the block added last. Its values have to be set before the next Add.
        sources_ = zblocks::GiveInputSources(script_, b);
        // Links run from output 0 to input 0. Blocks added without a predecessor all hang on the
        // start and run side by side; they do not follow one another.
        Link(from ? from->GetOutput(0) : script_->GetInput(0), b->GetInput(0));
        return b;
    }
    // An index past the end answers null, and Text then leaves the value unset without a message.
    QzParameterLocal* Source(int i) const { return i < static_cast<int>(sources_.size()) ? sources_[i] : nullptr; }
    void Text(int i, const char* text) {
        if (QzParameterLocal* p = Source(i)) p->SetStringValue(const_cast<char*>(text));
    }
    QzBehavior* Finish() {
        // Attaching and activating come last, when the blocks, links and values are in place.
        owner_->AddScript(script_);
        script_->Activate(1, 1);
        return script_;
    }

private:
    void Link(QzBehaviorIO* from, QzBehaviorIO* to) {
        QzBehaviorLink* l = CreateQzBehaviorLink("link");
        l->SetInBehaviorIO(from);
        l->SetOutBehaviorIO(to);
        // Both delays are zero, so a signal passes to the next block without waiting.
        l->SetInitialActivationDelay(0);
        l->SetActivationDelay(0);
        script_->AddSubBehaviorLink(l);
    }
    QzBeObject* owner_;
    QzBehavior* script_;
    // Holds the parameters feeding the last added block, indexed by the constants of that block,
    // such as kRotateAxis.
    std::vector<QzParameterLocal*> sources_;
};

// The block gets no source values; the camera is given only as the owner of the script.
void CameraScript(QzCamera* camera) {
    Script s(camera, "Camera Script");
    s.Add(zblocks::kSetAsActiveCamera);
    s.Finish();
}

// An object goes both into the level and into the saved array, with the level first in the array.
// The engine's code is passed on unchanged, so QZ_OK means saved.
int Save(const std::string& path, QzLevel* level, const std::vector<QzObject*>& objects) {
    QzObjectArray array;
    array.InsertRear(level);
    for (QzObject* o : objects) {
        level->AddObject(o);
        array.InsertRear(o);
    }
    return QzSave(path.c_str(), nullptr, &array, 0);
}

}  // namespace

int MakeSample(const std::string& path) {
    QzLevel* level = CreateQzLevel(kSampleLevel);
    level->CreateLevelScene();

    // Squares of 8 pixels: at (8,0) the sum 1 + 0 is odd and gives the light grey, at (8,8) the
    // sum 1 + 1 is even and gives the dark one.
    QzTexture* tiles =
        Texture("Tiles", 64, [](int x, int y) { return ((x / 8 + y / 8) % 2) ? 0xFFE8E8E8u : 0xFF9A9A9Au; });
    QzTexture* stripes = Texture("Stripes", 64, [](int, int y) { return (y / 8) % 2 ? 0xFFFFFFFFu : 0xFF4060C0u; });
    // Lines cover pixels 0 and 1 of every 16, so 0, 1, 16, 17 and so on are dark. The white cells
    // between let the material's own colour show, which makes the later change to green visible.
    QzTexture* grid =
        Texture("Grid", 64, [](int x, int y) { return (x % 16 < 2 || y % 16 < 2) ? 0xFF303030u : 0xFFFFFFFFu; });
    QzMaterial* floorMaterial = Material("Floor Material", 0.8f, 0.8f, 0.8f, tiles);
    QzMaterial* pillarMaterial = Material("Pillar Material", 1.0f, 1.0f, 1.0f, stripes);
    QzMaterial* cubeMaterial = Material(kTurningMaterial, 1.0f, 0.45f, 0.1f, grid);

    Qz3dEntity* floor =
        Entity("Floor", zelktest::BoxMesh("Floor Mesh", 3.0f, 0.1f, 3.0f, floorMaterial), 0.0f, -1.2f, 0.0f);
    Qz3dEntity* pillar =
        Entity("Pillar", zelktest::BoxMesh("Pillar Mesh", 0.3f, 1.2f, 0.3f, pillarMaterial), 1.9f, 0.0f, 1.0f);
    Qz3dEntity* cube =
        Entity(kTurningEntity, zelktest::BoxMesh("Cube Mesh", 0.8f, 0.8f, 0.8f, cubeMaterial), 0.0f, 0.0f, 0.0f);

    // Turns all the time; painted green once clicked.
    Script turning(cube, "Turn And Paint");
    turning.Add(zblocks::kRotate);
    turning.Text(zblocks::kRotateAxis, "0.3,1,0");
    turning.Text(zblocks::kRotateAngle, "0:90");
    // Linked to the start and not to the rotation, so the cube keeps turning while this block
    // waits for the click. The block is kept because the painting is fed by its output.
    QzBehavior* wait = turning.Add(zblocks::kWaitMessage);
    turning.Text(zblocks::kWaitMessageName, "OnClick");
    turning.Add(zblocks::kSetDiffuse, wait);
    // The parameter refers to the material by its engine ID, so the ID's address is passed and not
    // the object pointer.
    QZ_ID material = cubeMaterial->GetID();
    turning.Source(zblocks::kSetDiffuseMaterial)->SetValue(&material, 0);
    // Green is more than five times red here, well beyond the factor of two the click test asks
    // for.
    turning.Text(zblocks::kSetDiffuseColor, "40,220,60,255");
    turning.Finish();

    QzCamera* camera = Camera("Sample Camera", WyVector(0.0f, 1.8f, -6.2f), WyVector(0.0f, -0.3f, 0.0f));
    CameraScript(camera);
    // The light points towards +z, as the camera does, so the faces turned to the camera are lit.
    QzLight* sun = Sun("Sun", WyVector(-0.4f, -0.7f, 1.0f));

    return Save(path, level,
                {floor, pillar, cube, camera, sun, floor->GetCurrentMesh(), pillar->GetCurrentMesh(),
                 cube->GetCurrentMesh(), floorMaterial, pillarMaterial, cubeMaterial, tiles, stripes, grid});
}

int MakeLoading(const std::string& path) {
    QzLevel* level = CreateQzLevel(kLoadingLevel);
    level->CreateLevelScene();
    // The order matters: the type is registered, then set on the level, and only then can its
    // parameter be fetched by name. It starts at 0, so the bar is empty until a player reports
    // progress.
    const int type = QzGetAttributeManager()->RegisterNewAttributeType("Progress", kFloat, QZCID_LEVEL, 0);
    QzObjectAttributes::SetAttribute(level, type);
    if (QzParameterOut* p = QzObjectAttributes::GetAttributeParameter(level, "Progress")) {
        float zero = 0.0f;
        p->SetValue(&zero, 0);
    }
    // Only the green byte varies, from 160 in row 0 to 160 + 15 * 6 = 250 in row 15. A 17th row
    // would reach 256 and spill into the red byte.
    QzTexture* shine = Texture("Bar Texture", 16, [](int, int y) { return 0xFF000000u | (0xA0u + y * 6u) << 8; });
    QzMaterial* barMaterial = Material("Bar Material", 0.3f, 0.9f, 0.4f, shine);
    QzMaterial* troughMaterial = Material("Trough Material", 0.25f, 0.25f, 0.3f, nullptr);
    // The trough stands at z 0.3, farther from the camera at z -5 than the bar, so the bar is
    // drawn in front of it.
    Qz3dEntity* trough =
        Entity("Trough", zelktest::BoxMesh("Trough Mesh", 2.1f, 0.3f, 0.05f, troughMaterial), 0.0f, 0.0f, 0.3f);
    // The bar grows from its left end, the origin of its mesh.
    Qz3dEntity* bar =
        Entity(kBarEntity, zelktest::BoxMesh("Bar Mesh", 2.0f, 0.2f, 0.2f, barMaterial, 2.0f), -2.0f, 0.0f, 0.0f);
    // Progress moves the scale between the empty and the full value. At 0.25 the x scale is 0.25
    // while y and z stay 1, so the bar changes in length but not in thickness.
    Script grow(bar, "Grow With Progress");
    grow.Add(zblocks::kScaleByAttribute);
    grow.Text(zblocks::kScaleAttribute, "Progress");
    grow.Text(zblocks::kScaleEmpty, "0,1,1");
    grow.Text(zblocks::kScaleFull, "1,1,1");
    grow.Finish();

    QzSpriteText* label = CreateQzSpriteText("Loading Label");
    label->Create(160, 32, 32, 0);
    label->SetTransparent(1);
    label->SetTextColor(0xFFFFFFFFul);
    label->SetFont(const_cast<char*>("Arial"), 18, 700, 0, 0);
    label->SetPosition(8, 8);
    label->SetSize(160, 32);
    label->SetText(const_cast<char*>("Loading..."));

    QzCamera* camera = Camera("Loading Camera", WyVector(0.0f, 0.0f, -5.0f), WyVector(0.0f, 0.0f, 0.0f));
    CameraScript(camera);
    QzLight* sun = Sun("Loading Light", WyVector(0.0f, -0.3f, 1.0f));
    return Save(path, level,
                {trough, bar, label, camera, sun, trough->GetCurrentMesh(), bar->GetCurrentMesh(), barMaterial,
                 troughMaterial, shine});
}

namespace {

bool FailureBitmap(const std::string& path, COLORREF accent, const char* first, const char* second) {
    constexpr int kWidth = 240, kHeight = 80;
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = kWidth;
    // A negative height makes the bitmap top-down, with row 0 as the top row.
    bi.bmiHeader.biHeight = -kHeight;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP image = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!image) return false;
    HDC dc = CreateCompatibleDC(nullptr);
    // The objects found in the device context are kept and put back later, because GDI objects
    // must not be deleted while they are selected.
    HGDIOBJ old = SelectObject(dc, image);
    RECT all{0, 0, kWidth, kHeight};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    // A round sign in the accent colour with a bar across it.
    HBRUSH sign = CreateSolidBrush(accent);
    HGDIOBJ oldBrush = SelectObject(dc, sign);
    // Without a pen the ellipse has no outline and shows the accent colour up to its edge.
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
    Ellipse(dc, 12, 18, 56, 62);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(sign);
    // The circle spans 12..56 by 18..62 and the bar 20..48 by 36..44, so both are centred on
    // (34,40), halfway down the image.
    RECT bar{20, 36, 48, 44};
    FillRect(dc, &bar, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    HFONT font = CreateFontA(15, 0, 0, 0, 700, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
    HGDIOBJ oldFont = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(40, 40, 40));
    // Two bands of equal height, 22 pixels apart, start right of the sign and end 6 pixels before
    // the edge. SampleTest.cpp scans these same ranges, so a change here has to be made there too.
    RECT line1{66, 20, kWidth - 6, 40}, line2{66, 42, kWidth - 6, 62};
    DrawTextA(dc, first, -1, &line1, DT_LEFT | DT_SINGLELINE | DT_VCENTER);
    DrawTextA(dc, second, -1, &line2, DT_LEFT | DT_SINGLELINE | DT_VCENTER);
    SelectObject(dc, oldFont);
    DeleteObject(font);
    // The image leaves the device context before it is saved and deleted.
    SelectObject(dc, old);
    DeleteDC(dc);
    const bool ok = WYSaveBitmap(path.c_str(), image) == 1;
    DeleteObject(image);
    return ok;
}

}  // namespace

// The chain stops at the first image that fails, so the ones after it are not written in that run.
bool MakeFailureBitmaps(const std::string& folder) {
    return FailureBitmap(folder + "cannotrun.bmp", RGB(230, 160, 20), "Another player is playing",
                         "in this process.") &&
           FailureBitmap(folder + "unable.bmp", RGB(200, 40, 40), "The composition could not",
                         "be downloaded or read.") &&
           FailureBitmap(folder + "3dfailed.bmp", RGB(90, 90, 200), "3D could not start", "on this machine.");
}

}  // namespace sample
