// Grids: cells in the entity's local frame, layers of cell values,
// classifications, chunks and the visual mesh that shows the layers.
#include "Qz2/QzGrid.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "Qz2/QzAttributeManager.h"
#include "Qz2/QzAttributeSet.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzFile.h"
#include "Qz2/QzGridManager.h"
#include "Qz2/QzLayer.h"
#include "Qz2/QzLevel.h"
#include "Qz2/QzMaterial.h"
#include "Qz2/QzMesh.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzParameter.h"
#include "Qz2/QzScene.h"
#include "Qz2/QzStateChunk.h"
#include "Qz2/QzTexture.h"
#include "WyColor.h"
#include "WyImage.h"
#include "WyVector.h"

namespace {

// Implements a grid entity whose local frame has one unit per cell, so the entity's scale holds
// the cell size and, on y, the grid's height. Its layers are separate objects reached by id
// through layers_, while their type numbers, names and colours come from the grid manager. Show
// builds or destroys a helper mesh, whose texture PaintTexture fills with the weighted sum of the
// layer values. Notify keeps layers_, layerCount_ and visualMesh_ in step with objects deleted
// elsewhere. Save and Load, like SaveState and ReadState, must agree on field order.
QzObject* NewGrid() { return CreateQzGrid(nullptr); }
// The constructor of the static gGridFactory does the registration during static initialisation,
// so no explicit call is needed to make grids creatable by class id.
struct GridFactory {
    GridFactory() { QzRegisterObjectFactory(QZCID_GRID, &NewGrid); }
} gGridFactory;

// Guards the static_cast with an exact class id match; null and objects of any other class,
// derived ones included, give null.
QzLayer* AsLayer(QzObject* object) {
    return (object && object->GetClassID() == QZCID_LAYER) ? static_cast<QzLayer*>(object) : nullptr;
}

// Takes a snapshot of the ids, because walking the array moves its own cursor and destroying a
// layer makes Notify remove it from layers_. Callers may therefore change the array inside their
// loops. A null array gives an empty list.
std::vector<QZ_ID> Ids(QzObjectArray* array) {
    std::vector<QZ_ID> ids;
    if (!array) return ids;
    for (array->Reset(); !array->EndOfList(); array->Next()) ids.push_back(array->GetDataId());
    return ids;
}

// Texels along one side: two per cell, as a power of two from 16 to 256.
int TexelsFor(int cells) {
    if (cells <= 8) return 16;
    if (cells <= 16) return 32;
    if (cells <= 32) return 64;
    if (cells <= 64) return 128;
    // Caps the side at 256 texels, which is room for 128 cells. Below the cap the size rounds up:
    // 20 cells need 40 texels and get 64.
    return 256;
}

std::uint32_t Argb(float r, float g, float b, float a) {
    auto byte = [](float f) { return static_cast<std::uint32_t>(static_cast<int>(f * 255.0f)) & 0xFFu; };
    return (byte(a) << 24) | (byte(r) << 16) | (byte(g) << 8) | byte(b);
}

void MarkInternal(QzBeObject* object) {
    // The flag is or-ed in so that the object's other flags survive. Without a current level the
    // object is marked but joins none.
    object->SetBeObjectFlags(object->GetBeObjectFlags() | QZ_BEOBJECT_INTERNAL);
    if (QzLevel* level = QzGetCurrentLevel()) level->AddObject(object);
}

}  // namespace

// Gives null when the allocation fails, as the nothrow new does not throw.
QzGrid* CreateQzGrid(const char* name) { return new (std::nothrow) QzGrid(name); }

QzGrid::QzGrid(const char* name) : Qz3dEntity(name) {
    layers_ = CreateQzObjectArray();
    // Cells start one unit square and the grid ten units high; the y scale is what
    // GetHeightValidity reports.
    Qz3dEntity::SetScale(1.0f, 10.0f, 1.0f, 0);
}

QzGrid::~QzGrid() {
    // The mesh goes first, while layers_ and the entity are still intact.
    Show(0);
    RemoveAllLayers();
    // RemoveAllLayers returns early at an id that no longer resolves, so the list is emptied here
    // in that case too.
    if (layers_) layers_->Clear();
    DeleteQzObjectArray(layers_);
    layers_ = nullptr;
}

// ---- dimensions ----

void QzGrid::SetDimensions(int width, int length, float sizeX, float sizeZ) {
    // Negative counts become 0, which the other methods treat as an empty grid.
    width_ = std::max(width, 0);
    length_ = std::max(length, 0);
    WyVector scale;
    GetScale(&scale);
    // sizeX and sizeZ measure the whole grid, not a cell: 10 cells over 50 units give a scale of
    // 5. A count of 0 keeps the old scale and avoids dividing by zero.
    if (width_ > 0) scale.x = sizeX / static_cast<float>(width_);
    if (length_ > 0) scale.z = sizeZ / static_cast<float>(length_);
    Qz3dEntity::SetScale(&scale, 0);
    // Must follow the new width_ and length_, from which the cell count is computed.
    ResizeLayers();
}

void QzGrid::ResizeLayers() {
    // The product is formed in 64 bits because two large ints would overflow. Counts above
    // 0x0FFFFFFF turn into 0: 100000 by 100000 cells leave the layers with none.
    long long cells = static_cast<long long>(width_) * length_;
    int count = cells > 0x0FFFFFFF ? 0 : static_cast<int>(cells);
    for (QZ_ID id : Ids(layers_))
        if (QzLayer* layer = AsLayer(QzGetObject(id))) layer->ResetValues(count);
}

// Changes y alone, so the cell sizes set by SetDimensions stay. Local y then runs from 0 at the
// base to 1 at this height, the range the manager's IsInGrid tests.
void QzGrid::SetHeightValidity(float height) {
    WyVector scale;
    GetScale(&scale);
    scale.y = height;
    Qz3dEntity::SetScale(&scale, 0);
}

float QzGrid::GetHeightValidity() {
    WyVector scale;
    GetScale(&scale);
    return scale.y;
}

// Activity is a flag of the current scene, not of the grid, so with no current scene the grid
// counts as inactive and the manager's position searches pass over it.
int QzGrid::IsActive() {
    QzScene* scene = QzGetCurrentScene();
    return (scene && (scene->GetObjectFlags(this) & QZ_SCENEOBJECT_ACTIVE)) ? 1 : 0;
}

// Returns the local height as a fraction of the height validity, 0 at the base and 1 at the top.
// The cell is not checked against the grid's size, so callers must do that. A null position
// returns 0 and leaves x and z unwritten.
float QzGrid::Get2dCoordsForm3dPos(WyVector* position, int* x, int* z) {
    if (!position) return 0.0f;
    WyVector local;
    InverseTransform(&local, position, nullptr);
    // The cast drops the fraction, so local 3.7 lies in cell 3.
    if (x) *x = static_cast<int>(local.x);
    if (z) *z = static_cast<int>(local.z);
    return local.y;
}

void QzGrid::Get3dPosFrom2dCoords(WyVector* result, int x, int z) {
    if (!result) return;
    // Half a cell is added to reach the centre, at the base of the grid: cell 3 gives 3.5, which
    // Get2dCoordsForm3dPos turns back into 3.
    WyVector local(static_cast<float>(x) + 0.5f, 0.0f, static_cast<float>(z) + 0.5f);
    Transform(result, &local, nullptr);
}

// ---- classifications ----

int QzGrid::AddClassification(int attribute) {
    return QzObjectAttributes::SetAttribute(this, attribute) ? QZ_OK : QZERR_NOTPRESENT;
}

int QzGrid::AddClassification(const char* name) {
    return QzObjectAttributes::SetAttribute(this, name) ? QZ_OK : QZERR_NOTPRESENT;
}

int QzGrid::RemoveClassification(int attribute) {
    return QzObjectAttributes::RemoveAttribute(this, attribute) ? QZ_OK : QZERR_NOTPRESENT;
}

int QzGrid::RemoveClassification(const char* name) {
    return QzObjectAttributes::RemoveAttribute(this, name) ? QZ_OK : QZERR_NOTPRESENT;
}

// One shared classification is enough. Attributes of the entity outside the classification
// category are ignored, so an entity without a classification is compatible with no grid.
int QzGrid::HasCompatibleClass(Qz3dEntity* entity) {
    if (!entity) return 0;
    QzAttributeManager* attributes = QzGetAttributeManager();
    int category = QzGetGridManager()->GetGridClassificationCatego();
    for (int i = QzObjectAttributes::GetAttributeCount(entity) - 1; i >= 0; --i) {
        int type = QzObjectAttributes::GetAttributeType(entity, i);
        if (attributes->GetAttributeCategoryIndex(type) == category && QzObjectAttributes::HasAttribute(this, type))
            return 1;
    }
    return 0;
}

// ---- layers ----

QzLayer* QzGrid::NewLayer(int type, const char* name) {
    // Callers must have checked that the type has no layer yet. The layer gets this grid's id as
    // its owner, and a failed allocation leaves the list and the count unchanged.
    auto* layer = new (std::nothrow) QzLayer(name, GetID());
    if (!layer) return nullptr;
    layer->SetType(type);
    layer->SetFormat(0);
    layers_->InsertRear(layer);
    ++layerCount_;
    return layer;
}

QzLayer* QzGrid::AddLayer(int type, int format) {
    const char* name = QzGetGridManager()->GetTypeName(type);
    // A type number outside the manager's table has no name and is refused, as is a second layer
    // of the same type or a format other than 0.
    if (!name || GetLayer(type) || format != 0) return nullptr;
    return NewLayer(type, name);
}

QzLayer* QzGrid::AddLayer(const char* typeName, int format) {
    int type = QzGetGridManager()->GetTypeFromName(typeName);
    // Type 0 means that the manager does not know the name; it is refused here rather than
    // registered as a new type.
    if (type == 0 || GetLayer(type) || format != 0) return nullptr;
    return NewLayer(type, typeName);
}

// The search ends at the first id that is not a live layer, even if the wanted one comes later. It
// relies on Notify and DropDeadLayers to keep dead ids out of layers_.
QzLayer* QzGrid::GetLayer(int type) {
    for (QZ_ID id : Ids(layers_)) {
        QzLayer* layer = AsLayer(QzGetObject(id));
        if (!layer) return nullptr;
        if (layer->GetType() == type) return layer;
    }
    return nullptr;
}

QzLayer* QzGrid::GetLayer(const char* typeName) {
    int type = QzGetGridManager()->GetTypeFromName(typeName);
    return type == 0 ? nullptr : GetLayer(type);
}

int QzGrid::RemoveLayer(int type) {
    QzLayer* layer = GetLayer(type);
    if (!layer) return QZERR_NOTPRESENT;
    // The id is taken out of the list while the layer still exists to be asked for it; the Remove
    // in Notify then has nothing left to do.
    layers_->Remove(layer->GetID());
    QzDestroyObject(layer);
    // Recounted rather than decremented, because Notify may already have updated the count during
    // the destruction.
    layerCount_ = layers_->GetCount();
    return QZ_OK;
}

int QzGrid::RemoveLayer(const char* typeName) {
    int type = QzGetGridManager()->GetTypeFromName(typeName);
    return type == 0 ? QZERR_NOTPRESENT : RemoveLayer(type);
}

// Stops with QZERR_NOTPRESENT at the first dead id, leaving the layers after it alone. An empty
// list is a success.
int QzGrid::RemoveAllLayers() {
    for (QZ_ID id : Ids(layers_)) {
        QzObject* layer = QzGetObject(id);
        if (!layer) return QZERR_NOTPRESENT;
        QzDestroyObject(layer);
    }
    layers_->Clear();
    layerCount_ = 0;
    return QZ_OK;
}

// Recounts after the check, since a count read from a chunk can differ from the number of layers
// that really arrived.
void QzGrid::DropDeadLayers() {
    layers_->Check();
    layerCount_ = layers_->GetCount();
}

// ---- object interface ----

// As an entity, and its layers and its visual mesh: layers and meshes are
// of classes whose every deletion an entity hears.
static const bool kGridDeleteReactions =
    QzDeclareDeleteReactions(typeid(QzGrid), Qz3dEntity::kEntityDeletions, Qz3dEntity::kEntityHeldDeletions);

int QzGrid::Notify(int kind, QZ_ID id, int arg) {
    // For a deletion, arg carries the class of the deleted object. This catches layers destroyed
    // by other code, which would otherwise leave a dead id that ends the search in GetLayer.
    if (kind == QZNOTIFY_DELETE && arg == QZCID_LAYER && layers_) {
        layers_->Remove(id);
        layerCount_ = layers_->GetCount();
    }
    // With the id cleared, the next ConstructMeshTexture builds a new mesh.
    if (kind == QZNOTIFY_DELETE && id == visualMesh_) visualMesh_ = 0;
    if (kind == QZNOTIFY_GETSIZE) return Qz3dEntity::Notify(kind, id, arg) + 44;
    return Qz3dEntity::Notify(kind, id, arg);
}

QZERROR QzGrid::Copy(QzCopyContext*) { return QZ_OK; }

// Works in a fixed order: the entity part, the grid's own fields, copies of the layers, the grid
// attributes, and last the texture, which is painted from the copied layers.
QZERROR QzGrid::CreateCopy(char* name, QzObject** target) {
    if (QZERROR r = PrepareCopyTarget(target, QZCID_GRID, [&] { return CreateQzGrid(name); }); r != QZ_OK) return r;
    QZERROR r = Qz3dEntity::CreateCopy(name, target);
    if (r != QZ_OK) return r;
    auto* copy = static_cast<QzGrid*>(*target);
    // The copy draws its own visual mesh, not this grid's.
    if (QzObject* mesh = QzGetObject(visualMesh_)) copy->RemoveMesh(static_cast<QzMesh*>(mesh));
    copy->width_ = width_;
    copy->length_ = length_;
    copy->layerCount_ = layerCount_;
    copy->priority_ = priority_;
    copy->orientation_ = orientation_;
    // Drops whatever the target already listed, so that it ends up with just the copies made
    // below.
    copy->layers_->Clear();
    for (QZ_ID id : Ids(layers_)) {
        QzLayer* layer = AsLayer(QzGetObject(id));
        if (!layer) continue;
        QzObject* layerCopy = nullptr;
        // A layer that cannot be copied is skipped without failing the whole copy, which is why
        // the count is taken again after the loop.
        if (layer->CreateCopy(layer->GetName(), &layerCopy) != QZ_OK || !layerCopy) continue;
        // The copied layer must name the new grid as its owner instead of this one.
        static_cast<QzLayer*>(layerCopy)->SetOwner(copy->GetID());
        copy->layers_->InsertRear(layerCopy);
    }
    copy->layerCount_ = copy->layers_->GetCount();
    QzAttributeManager* attributes = QzGetAttributeManager();
    int gridCategory = attributes->GetCategoryByName("Grid Manager");
    int classCategory = QzGetGridManager()->GetGridClassificationCatego();
    for (int i = 0; i < QzObjectAttributes::GetAttributeCount(this); ++i) {
        int type = QzObjectAttributes::GetAttributeType(this, i);
        int category = attributes->GetAttributeCategoryIndex(type);
        // Attributes outside the two grid categories are not handled here. The test for a negative
        // category comes first, so that it cannot match a category lookup that was negative as
        // well.
        if (category < 0 || (category != gridCategory && category != classCategory)) continue;
        // The attribute has to be set before the copy can have a parameter for it to receive the
        // value.
        QzObjectAttributes::SetAttribute(copy, type);
        QzParameterOut* source = QzObjectAttributes::GetAttributeParameter(this, type);
        QzParameterOut* destination = QzObjectAttributes::GetAttributeParameter(copy, type);
        if (source && destination) destination->CopyValue(source);
    }
    if (IsVisible()) copy->ConstructMeshTexture(0.5f);
    return QZ_OK;
}

void QzGrid::PreSave(QzFile* file, std::uint32_t flags) {
    Qz3dEntity::PreSave(file, flags);
    if (!file) return;
    // Layers are saved as objects of their own; Save writes just the array that refers to them.
    for (QZ_ID id : Ids(layers_))
        if (QzObject* layer = QzGetObject(id)) file->SaveObject(layer, flags);
}

// Load reads these fields back in the same order, so a change here needs the same change there.
// Unlike SaveState, this writes an extra dword before the layer array and adds no sub chunks.
QzStateChunk* QzGrid::Save(QzFile* file, std::uint32_t flags) {
    QzStateChunk* chunk = QzStartDerivedChunk(QZCID_GRID, Qz3dEntity::Save(file, flags));
    if (!chunk) return nullptr;
    chunk->WriteIdentifier(QZGRID_CHUNK_ID);
    chunk->WriteInt(width_);
    chunk->WriteInt(length_);
    chunk->WriteInt(layerCount_);
    chunk->WriteInt(priority_);
    chunk->WriteInt(orientation_);
    chunk->WriteDword(1);
    chunk->WriteObjectArray(layers_);
    chunk->CloseIfExactClass(GetClassID());
    return chunk;
}

QZERROR QzGrid::Load(QzStateChunk* chunk) {
    if (!chunk) return QZERR_INVALIDPARAMETER;
    Qz3dEntity::Load(chunk);
    // If the chunk lacks this section, the grid keeps its present size, priority and layers.
    if (chunk->SeekIdentifier(QZGRID_CHUNK_ID)) {
        width_ = std::max(chunk->ReadInt(), 0);
        length_ = std::max(chunk->ReadInt(), 0);
        layerCount_ = chunk->ReadInt();
        priority_ = chunk->ReadInt();
        orientation_ = static_cast<QZ_GRIDORIENTATION>(chunk->ReadInt());
        chunk->ReadDword();
        layers_->Clear();
        chunk->ReadObjectArray(layers_, QZCID_LAYER);
        // Replaces the layer count just read with the number of layers that are really there.
        DropDeadLayers();
    }
    if (IsVisible()) ConstructMeshTexture(0.5f);
    return QZ_OK;
}

QzStateChunk* QzGrid::SaveState(std::uint32_t flags) {
    QzStateChunk* chunk = QzStartDerivedChunk(QZCID_GRID, Qz3dEntity::SaveState(flags));
    if (!chunk) return nullptr;
    // The chunk identifier doubles as a flag bit: without it in flags the chunk holds the entity's
    // state alone.
    if (flags & QZGRID_CHUNK_ID) {
        chunk->WriteIdentifier(QZGRID_CHUNK_ID);
        chunk->WriteInt(width_);
        chunk->WriteInt(length_);
        chunk->WriteInt(layerCount_);
        chunk->WriteInt(priority_);
        chunk->WriteInt(orientation_);
        chunk->WriteObjectArray(layers_);
        for (QZ_ID id : Ids(layers_)) {
            QzObject* layer = QzGetObject(id);
            QzStateChunk* sub = layer ? layer->SaveState(flags) : nullptr;
            // Written for each id, even if the layer is gone, because ReadState asks for one sub
            // chunk per id.
            chunk->WriteSubChunk(sub);
            DeleteQzStateChunk(sub);
        }
    }
    chunk->CloseIfExactClass(GetClassID());
    return chunk;
}

QZERROR QzGrid::ReadState(QzStateChunk* chunk) {
    if (!chunk) return QZERR_INVALIDPARAMETER;
    Qz3dEntity::ReadState(chunk);
    if (chunk->SeekIdentifier(QZGRID_CHUNK_ID)) {
        width_ = std::max(chunk->ReadInt(), 0);
        length_ = std::max(chunk->ReadInt(), 0);
        // Skips the saved layer count, which DropDeadLayers works out afresh below.
        chunk->ReadDword();
        priority_ = chunk->ReadInt();
        orientation_ = static_cast<QZ_GRIDORIENTATION>(chunk->ReadInt());
        layers_->Clear();
        chunk->ReadObjectArray(layers_, QZCID_LAYER);
        for (QZ_ID id : Ids(layers_)) {
            // Read before the layer is looked up, so that a missing layer uses up its own sub
            // chunk and the next ones still meet the right layers.
            QzStateChunk* sub = chunk->ReadSubChunk();
            if (QzObject* layer = QzGetObject(id); layer && sub) layer->ReadState(sub);
            DeleteQzStateChunk(sub);
        }
        // Must wait until the loop is over: dropping ids earlier would shift the pairing of ids
        // and sub chunks.
        DropDeadLayers();
    }
    if (IsVisible()) ConstructMeshTexture(0.5f);
    return QZ_OK;
}

// ---- the visual mesh ----

void QzGrid::Show(int show) {
    if (show && !IsVisible())
        ConstructMeshTexture(0.5f);
    else if (!show && IsVisible())
        DestroyMeshTexture();
    // Comes last because the tests above need the visibility from before the call; the mesh is
    // built or destroyed only when it changes.
    Qz3dEntity::Show(show);
}

// Reuses a mesh that still exists, without applying alpha to it; otherwise builds mesh, materials
// and texture and records the mesh id at the end. Materials and texture are optional, so if one
// cannot be created the mesh is still shown.
void QzGrid::ConstructMeshTexture(float alpha) {
    QzObject* existing = QzGetObject(visualMesh_);
    if (existing && existing->GetClassID() == QZCID_MESH) {
        SetCurrentMesh(static_cast<QzMesh*>(existing), 1);
        return;
    }
    // Forgets an id that no longer names a mesh, so a failed creation below leaves no stale one
    // behind.
    visualMesh_ = 0;
    const std::string base = GetName() ? GetName() : "";
    QzMesh* mesh = CreateQzMesh((base + " mesh").c_str());
    if (!mesh) return;
    const float w = static_cast<float>(width_), l = static_cast<float>(length_);
    // Corners 0 to 3 form the top at local y 1, and 4 to 7 lie straight below them. As one unit is
    // one cell, a grid of 10 by 20 has corner 2 at (10, 1, 20).
    const WyVector corners[8] = {{0, 1, 0}, {0, 1, l}, {w, 1, l}, {w, 1, 0},
                                 {0, 0, 0}, {0, 0, l}, {w, 0, l}, {w, 0, 0}};
    mesh->SetVertexCount(8);
    for (int i = 0; i < 8; ++i) mesh->SetVertexPosition(i, &corners[i]);
    mesh->SetLitMode(WYMESH_PRELITMODE);
    // The first two faces make the top. The other eight repeat a vertex, so in wireframe each is a
    // single line: four uprights such as 5 to 1, then the four sides of the base.
    const int faces[10][3] = {{0, 1, 2}, {0, 2, 3}, {5, 5, 1}, {6, 6, 2}, {7, 7, 3},
                              {4, 4, 0}, {4, 5, 5}, {5, 6, 6}, {6, 7, 7}, {7, 4, 4}};
    mesh->SetFaceCount(10);
    for (int f = 0; f < 10; ++f) mesh->SetFaceVertexIndex(f, faces[f][0], faces[f][1], faces[f][2]);
    for (int i = 0; i < 8; ++i) {
        mesh->SetVertexColor(i, i < 4 ? Argb(1.0f, 1.0f, 1.0f, alpha) : Argb(1.0f, 0.5f, 0.1f, alpha));
        mesh->SetVertexSpecularColor(i, 0xFF000000u);
    }
    mesh->BuildFaceNormals();

    std::string name = base + " material";
    QzMaterial* top = CreateQzMaterial(name.data());
    name = base + " material2";
    QzMaterial* edges = CreateQzMaterial(name.data());
    if (top) {
        top->SetSourceBlend(WYBLEND_SRCALPHA);
        top->SetDestBlend(WYBLEND_INVSRCALPHA);
        top->SetTwoSided(1);
        top->SetDiffuse(1.0f, 1.0f, 1.0f, alpha);
        // Nearest filtering keeps cells as sharp squares instead of blending them into their
        // neighbours.
        top->SetTextureMagMode(WYFILTER_NEAREST);
        top->SetTextureMinMode(WYFILTER_NEAREST);
        top->SetTextureBlendMode(WYTEXTUREBLEND_MODULATEALPHA);
        // RefreshMeshTexture and DestroyMeshTexture find this material again through face 0, and
        // the edge material through face 2, so the face order matters to them.
        mesh->SetFaceMaterial(0, top);
        mesh->SetFaceMaterial(1, top);
    }
    if (edges) {
        edges->SetFillMode(WYFILL_WIREFRAME);
        edges->SetTwoSided(1);
        edges->SetDiffuse(1.0f, 1.0f, 1.0f, 1.0f);
        for (int f = 2; f < 10; ++f) mesh->SetFaceMaterial(f, edges);
    }

    const int texelWidth = TexelsFor(width_), texelHeight = TexelsFor(length_);
    name = base + " texture";
    QzTexture* texture = CreateQzTexture(name.data());
    if (texture) {
        texture->Create(texelWidth, texelHeight, 32, 0);
        WyImageDesc format;
        format.Width = texelWidth;
        format.Height = texelHeight;
        // The video copy is asked for in 16 bits, 5-6-5 without alpha, hence two bytes per texel;
        // PaintTexture writes 32-bit texels to the system surface.
        format.BytesPerLine = texelWidth * 2;
        format.BitsPerPixel = 16;
        format.RedMask = 0xF800;
        format.GreenMask = 0x07E0;
        format.BlueMask = 0x001F;
        format.AlphaMask = 0;
        texture->ChangeVideoFormat(&format);
    }
    // Grids wider than the texture show their first cells stretched over
    // the top face.
    const float u = std::min(2.0f * w / static_cast<float>(texelWidth), 1.0f);
    // Maps just the painted part of the texture: 20 cells on a side of 64 texels end at 40/64, or
    // 0.625.
    const float v = std::min(2.0f * l / static_cast<float>(texelHeight), 1.0f);
    mesh->SetVertexTextureCoordinates(0, 0.0f, 0.0f);
    mesh->SetVertexTextureCoordinates(1, 0.0f, v);
    mesh->SetVertexTextureCoordinates(2, u, v);
    mesh->SetVertexTextureCoordinates(3, u, 0.0f);
    if (texture) PaintTexture(texture, texelWidth, texelHeight);

    MarkInternal(mesh);
    if (top) MarkInternal(top);
    if (edges) MarkInternal(edges);
    if (texture) MarkInternal(texture);
    if (top && texture) top->SetTexture(texture);
    mesh->SetTransparent(1);
    AddMesh(mesh);
    SetCurrentMesh(mesh, 1);
    // Recorded once the mesh is complete; Notify, RefreshMeshTexture and DestroyMeshTexture all go
    // by this id.
    visualMesh_ = mesh->GetID();
}

void QzGrid::PaintTexture(QzTexture* texture, int texelWidth, int texelHeight) {
    // If the surface cannot be locked, nothing is painted and there is nothing to release.
    auto* pixels = static_cast<std::uint8_t*>(texture->LockSurfacePtr(0));
    if (!pixels) return;
    WyImageDesc desc;
    int pitch = texture->GetSystemTextureDesc(&desc) ? desc.BytesPerLine : texelWidth * 4;
    // A row never counts as shorter than four bytes per texel, as each texel is written as 32
    // bits.
    if (pitch < texelWidth * 4) pitch = texelWidth * 4;
    QzGridManager* manager = QzGetGridManager();
    // Holds the colour beside its layer so that the manager is asked once per layer, not once per
    // cell.
    struct Source {
        QzLayer* layer;
        WyColor colour;
    };
    std::vector<Source> sources;
    for (QZ_ID id : Ids(layers_)) {
        QzLayer* layer = AsLayer(QzGetObject(id));
        if (!layer) continue;
        WyColor colour{0.0f, 0.0f, 0.0f, 0.0f};
        // A hidden layer keeps the black it starts with, so it adds nothing to the sums.
        if (layer->IsVisible()) manager->GetAssociatedColor(layer->GetType(), &colour);
        sources.push_back({layer, colour});
    }
    // Cells beyond the texture are not drawn.
    const int columns = std::min(width_, texelWidth / 2), rows = std::min(length_, texelHeight / 2);
    for (int z = 0; z < rows; ++z) {
        for (int x = 0; x < columns; ++x) {
            int red = 0, green = 0, blue = 0;
            for (const Source& s : sources) {
                // Starts at 0 in case GetValue2 leaves it unset.
                QzSquare value = 0;
                s.layer->GetValue2(x, z, &value);
                // Layers add up: a value of 100 in a layer with red 0.5 adds 50. The sum stays an
                // int, so it can pass 255 until it is clamped below.
                red += static_cast<int>(static_cast<float>(value) * s.colour.r);
                green += static_cast<int>(static_cast<float>(value) * s.colour.g);
                blue += static_cast<int>(static_cast<float>(value) * s.colour.b);
            }
            // Negative sums are drawn as no colour.
            auto channel = [](int sum) { return static_cast<std::uint32_t>(std::clamp(sum, 0, 255)); };
            std::uint32_t texel = 0xFF000000u + channel(red) * 65536u + channel(green) * 256u + channel(blue);
            // A cell fills two by two texels: cell x 3, z 1 covers columns 6 and 7 of rows 2 and
            // 3.
            for (int dz = 0; dz < 2; ++dz) {
                auto* row = reinterpret_cast<std::uint32_t*>(pixels + static_cast<std::size_t>(2 * z + dz) * pitch);
                row[2 * x] = texel;
                row[2 * x + 1] = texel;
            }
        }
    }
    texture->ReleaseSurfacePtr(0);
}

// Repaints the existing texture from the present layer values, without rebuilding the mesh. It
// does nothing if there is no mesh, top material or texture.
void QzGrid::RefreshMeshTexture() {
    auto* mesh = static_cast<QzMesh*>(QzGetObject(visualMesh_));
    if (!mesh || mesh->GetClassID() != QZCID_MESH) return;
    QzMaterial* top = mesh->GetFaceMaterial(0);
    QzTexture* texture = top ? top->GetTexture() : nullptr;
    if (texture) PaintTexture(texture, texture->GetWidth(), texture->GetHeight());
}

void QzGrid::DestroyMeshTexture() {
    QzObject* object = QzGetObject(visualMesh_);
    if (object && object->GetClassID() == QZCID_MESH) {
        auto* mesh = static_cast<QzMesh*>(object);
        // Materials and texture are collected before the mesh is destroyed, since they are reached
        // only through it.
        QzMaterial* top = mesh->GetFaceMaterial(0);
        QzMaterial* edges = mesh->GetFaceMaterial(2);
        QzTexture* texture = top ? top->GetTexture() : nullptr;
        QzDestroyObject(mesh);
        if (top) {
            // The comparison prevents a double destruction if both faces have come to share one
            // material.
            if (edges && edges != top) QzDestroyObject(edges);
            QzDestroyObject(top);
            if (texture) QzDestroyObject(texture);
        }
    }
    visualMesh_ = 0;
}
