// Stage 2 of a 3DS import: the scene objects made from the node and
// material records (materials and textures, lights, target cameras, body
// parts, 3D entities and objects, the hierarchy, the meshes).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <unordered_map>

#include "Qz2/Qz3dEntity.h"
#include "Qz2/Qz3dObject.h"
#include "Qz2/QzBodyPart.h"
#include "Qz2/QzLight.h"
#include "Qz2/QzMaterial.h"
#include "Qz2/QzMesh.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzTargetCamera.h"
#include "Qz2/QzTexture.h"
#include "Reader3DS.h"
#include "Unicity3DS.h"
#include "WyColor.h"

namespace {

constexpr float kDegreesToRadians = 0.017453292f;
constexpr char kDefaultMaterial[] = "Default Material";

void AddOnce(QzObjectArray* array, QzObject* object) {
    if (array && object && !array->PtrSeek(object)) array->InsertRear(object);
}

// Turns a camera at `position` towards `target` (engine axes), banked by
// `bank` degrees. Unbanked, its right axis lies level, as the render
// context's aiming keeps it; looking straight up or down, where no level
// axis is found, its up axis leans towards the engine's +Z (the file's
// +Y). A positive bank turns the camera about its viewing direction by
// the right-hand rule in the file's axes: its up axis leans towards its
// right.
void AimCamera(QzCamera* camera, const WyVector& position, const WyVector& target, float bank) {
    const WyVector toward = target - position;
    const float distance = Magnitude(toward);
    if (!(distance > 0.0f) || !std::isfinite(distance)) return;
    WyVector dir = toward / distance;
    WyVector right = CrossProduct(WyVector(0.0f, 1.0f, 0.0f), dir);
    if (Magnitude(right) < 1e-6f) right = CrossProduct(WyVector(0.0f, 0.0f, 1.0f), dir);
    right = Normalize(right);
    WyVector up = CrossProduct(dir, right);
    const float angle = std::isfinite(bank) ? bank * kDegreesToRadians : 0.0f;
    const float c = std::cos(angle), s = std::sin(angle);
    WyVector bankedUp = up * c + right * s;
    WyVector bankedRight = right * c - up * s;
    camera->SetOrientation(&dir, &bankedUp, &bankedRight, nullptr, 0);
}

// The node's axes and origin as the engine's row matrix: the file's Y and
// Z trade places both as rows and as components.
WyMatrix WorldMatrix(const Node3DS& node) {
    const float* a = node.axes;
    const float* o = node.origin;
    WyMatrix m;
    const float rows[4][3] = {{a[0], a[2], a[1]}, {a[6], a[8], a[7]}, {a[3], a[5], a[4]}, {o[0], o[2], o[1]}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c) m.m[r][c] = rows[r][c];
    return m;
}

// A joint record filled word for word from the joint data, group by group
// (three words per group) from the given first words.
QzIkJoint Joint(const std::uint32_t* words, const int (&firsts)[6]) {
    std::uint32_t out[18];
    for (int g = 0; g < 6; ++g)
        for (int k = 0; k < 3; ++k) out[3 * g + k] = words[firsts[g] + k];
    QzIkJoint joint{};
    std::memcpy(&joint, out, sizeof joint);
    return joint;
}

// The working arrays of one mesh, taken empty from the thread's kept
// buffers and given back when the mesh is built.
class MeshScratch {
public:
    MeshScratch() { Swap(); }
    ~MeshScratch() { Swap(); }
    MeshScratch(const MeshScratch&) = delete;
    MeshScratch& operator=(const MeshScratch&) = delete;

    std::vector<WyVector> local;
    std::vector<int> kept;
    std::vector<int> source;
    std::vector<std::int32_t> newIndex;

private:
    void Swap() {
        Scratch3DS& kept3ds = Scratch3DS::OfThread();
        local.swap(kept3ds.local);
        kept.swap(kept3ds.kept);
        source.swap(kept3ds.source);
        newIndex.swap(kept3ds.newIndex);
        local.clear();
        kept.clear();
        source.clear();
        newIndex.clear();
    }
};

}  // namespace

void Reader3DS::BuildScene(std::uint32_t flags) {
    if (!(flags & kLoad3DSGeometry) || !scratch_) return;
    BuildMaterials(flags);
    for (int i = 0; i < static_cast<int>(nodes_.size()); ++i) BuildNode(i, flags);
    BuildHierarchy();
    for (int i = 0; i < static_cast<int>(nodes_.size()); ++i) BuildMesh(i, flags);
}

// ---- materials -------------------------------------------------------------------------

void Reader3DS::BuildMaterials(std::uint32_t flags) {
    for (Material3DS& record : materials_) {
        QzMaterial* material = CreateQzMaterial(record.name);
        if (!material) continue;
        record.material = material;
        material->SetEmissive(0.0f, 0.0f, 0.0f);
        // A colour the file does not give keeps the engine's default.
        if (record.hasSpecular) material->SetSpecular(record.specular[0], record.specular[1], record.specular[2]);
        WyColor diffuse;
        material->GetDiffuse(&diffuse);
        if (record.hasDiffuse) diffuse = WyColor(record.diffuse[0], record.diffuse[1], record.diffuse[2]);
        material->SetDiffuse(diffuse.r, diffuse.g, diffuse.b, 1.0f - record.transparency);
        if (record.hasAmbient) material->SetAmbient(record.ambient[0], record.ambient[1], record.ambient[2]);
        material->SetShadeMode(record.shading == 1 ? WYSHADE_FLAT : WYSHADE_GOURAUD);
        AddOnce(scratch_, material);
        if (!record.hasTextureMap) continue;

        // The image is looked for under the name as written, before a
        // rename changes the record.
        std::string path = TexturePath(record.textureFile);
        Unicity3DS check(record.textureFile, QZCID_TEXTURE, flags);
        if (check.UsesExisting()) {
            record.texture = static_cast<QzTexture*>(check.Existing(QZCID_TEXTURE));
            record.textureTakenOver = record.texture != nullptr;
            // The material shows the image the existing texture holds.
            if (record.texture) material->SetTexture(record.texture);
            continue;
        }
        if (!check.Creates()) continue;
        if (check.Renamed()) CopyField(record.textureFile, sizeof record.textureFile, check.Name());
        QzTexture* texture = CreateQzTexture(check.Name());
        if (!texture) continue;
        if (!texture->LoadImageA(path.data(), 0)) {
            QzDeleteObject(texture);
            continue;
        }
        record.texture = texture;
        AddOnce(scratch_, texture);
        material->SetTexture(texture);
    }
}

// ---- nodes -----------------------------------------------------------------------------

bool Reader3DS::Adopt(int index, Qz3dEntity* entity) {
    if (!entity) return false;
    nodes_[index].entity = entity;
    recordOf_[entity->GetID()] = index;
    AddOnce(scratch_, entity);
    return true;
}

void Reader3DS::PlaceNode(int index, Qz3dEntity* entity, bool isCamera) {
    Node3DS& node = nodes_[index];
    node.entity = entity;
    entity->SetParent(nullptr, 1);
    entity->SetAppData(reinterpret_cast<void*>(static_cast<std::intptr_t>(index)));
    recordOf_[entity->GetID()] = index;
    scratch_->InsertRear(entity);
    if (isCamera) return;
    entity->SetWorldMatrix(WorldMatrix(node), 0);
    if (node.pivotPresent) entity->SetPosition(node.pivot[0], node.pivot[1], node.pivot[2], entity, 0);
    entity->Show(node.visible ? 1 : 0);
}

void Reader3DS::BuildNode(int index, std::uint32_t flags) {
    Node3DS& node = nodes_[index];
    if (node.light) {
        Unicity3DS check(node.name, QZCID_LIGHT, flags);
        if (check.UsesExisting()) {
            Adopt(index, static_cast<Qz3dEntity*>(check.Existing(QZCID_LIGHT)));
            return;
        }
        if (!check.Creates()) return;
        if (check.Renamed()) CopyField(node.name, sizeof node.name, check.Name());
        QzLight* light = CreateQzLight(check.Name());
        if (!light) return;
        node.entity = light;
        light->SetPosition(node.position[0], node.position[1], node.position[2], nullptr, 0);
        light->SetColor(node.colour[0], node.colour[1], node.colour[2]);
        scratch_->InsertRear(light);
        light->SetAppData(reinterpret_cast<void*>(static_cast<std::intptr_t>(index)));
        recordOf_[light->GetID()] = index;
        return;
    }

    if (node.camera) {
        Unicity3DS check(node.name, QZCID_TARGETCAMERA, flags);
        if (check.UsesExisting()) {
            Adopt(index, static_cast<Qz3dEntity*>(check.Existing(QZCID_TARGETCAMERA)));
            return;
        }
        if (!check.Creates()) return;
        if (check.Renamed()) CopyField(node.name, sizeof node.name, check.Name());
        QzTargetCamera* camera = CreateQzTargetCamera(check.Name());
        if (!camera) return;
        const std::string targetName = std::string(node.name) + "_target";
        Unicity3DS targetCheck(targetName.c_str(), QZCID_3DENTITY, flags);
        Qz3dEntity* target = nullptr;
        if (targetCheck.Creates()) {
            target = CreateQz3dEntity(targetCheck.Name());
            WyVector at(node.target[0], node.target[1], node.target[2]);
            if (target) target->SetPosition(&at, nullptr, 0);
        } else {
            target = static_cast<Qz3dEntity*>(targetCheck.Existing(QZCID_3DENTITY));
        }
        WyVector position(node.position[0], node.position[1], node.position[2]);
        camera->SetPosition(&position, nullptr, 0);
        AimCamera(camera, position, WyVector(node.target[0], node.target[1], node.target[2]), node.bank);
        // A lens of 0 gives no field of view: the camera keeps its own.
        if (node.lens > 0.0f) camera->SetFov(2400.0f / node.lens * kDegreesToRadians);
        if (target) {
            camera->SetTarget(target);
            AddOnce(scratch_, target);
        }
        PlaceNode(index, camera, true);
        return;
    }

    Qz3dEntity* entity = nullptr;
    if (flags & kLoad3DSAsCharacter) {
        QzBodyPart* part = CreateQzBodyPart(node.name);
        if (part && node.hasJointData) {
            static constexpr int kRotation[6] = {0, 30, 36, 6, 12, 24};
            static constexpr int kPosition[6] = {3, 33, 39, 9, 15, 27};
            QzIkJoint rotation = Joint(node.jointData, kRotation);
            QzIkJoint position = Joint(node.jointData, kPosition);
            part->SetRotationJoint(&rotation);
            part->SetPositionJoint(&position);
        }
        entity = part;
    } else {
        const bool hasVertices = node.vertexCount > 0;
        const QZ_CLASSID cid = hasVertices ? QZCID_3DOBJECT : QZCID_3DENTITY;
        Unicity3DS check(node.name, cid, flags);
        if (check.UsesExisting()) {
            Adopt(index, static_cast<Qz3dEntity*>(check.Existing(cid)));
            return;
        }
        if (!check.Creates()) return;
        if (check.Renamed()) CopyField(node.name, sizeof node.name, check.Name());
        entity =
            hasVertices ? static_cast<Qz3dEntity*>(CreateQz3dObject(check.Name())) : CreateQz3dEntity(check.Name());
    }
    if (entity) PlaceNode(index, entity, false);
}

void Reader3DS::BuildHierarchy() {
    std::unordered_map<std::int32_t, std::vector<int>> byId;
    for (int i = 0; i < static_cast<int>(nodes_.size()); ++i)
        if (nodes_[i].nodeId < kNoNode3DS) byId[nodes_[i].nodeId].push_back(i);
    for (Node3DS& child : nodes_) {
        if (child.parentId >= kNoNode3DS || !child.entity) continue;
        auto parents = byId.find(child.parentId);
        if (parents == byId.end()) continue;
        for (int p : parents->second)
            if (Qz3dEntity* parent = nodes_[p].entity) parent->AddChild(child.entity, 1);
    }
}

// ---- meshes ----------------------------------------------------------------------------

QzMaterial* Reader3DS::FaceMaterial(const char* name) {
    const int found = FindMaterial(name);
    if (found >= 0 && materials_[found].material) return materials_[found].material;
    if (!defaultMaterial_) {
        defaultMaterial_ = CreateQzMaterial(const_cast<char*>(kDefaultMaterial));
        AddOnce(scratch_, defaultMaterial_);
    }
    return defaultMaterial_;
}

void Reader3DS::BuildMesh(int index, std::uint32_t flags) {
    Node3DS& node = nodes_[index];
    if (node.camera || node.vertexCount <= 0 || !node.entity) return;
    const int n = node.vertexCount;
    MeshScratch scratch;

    // To the entity's own frame (its matrix, pivot and parent are set).
    std::vector<WyVector>& local = scratch.local;
    local.resize(static_cast<std::size_t>(n));
    for (int v = 0; v < n; ++v)
        local[v] = WyVector(node.vertices[3 * v], node.vertices[3 * v + 1], node.vertices[3 * v + 2]);
    node.entity->InverseTransformMany(local.data(), local.data(), n, nullptr);

    // A face with a corner beyond the vertices is dropped.
    std::vector<int>& kept = scratch.kept;
    kept.reserve(node.faces.size());
    std::uint32_t groups = 0;
    for (int f = 0; f < static_cast<int>(node.faces.size()); ++f) {
        const Face3DS& face = node.faces[f];
        bool inside = true;
        for (int c : face.corners) inside = inside && c >= 0 && c < n;
        if (!inside) continue;
        kept.push_back(f);
        groups |= face.smoothing;
    }

    // Smoothing-group split: a file vertex gets one vertex per group that
    // uses it; a face of several groups keeps its lowest group's vertices
    // (the last pass that touches it). `source` maps new to file vertices.
    std::vector<int>& source = scratch.source;
    source.reserve(static_cast<std::size_t>(n));
    std::vector<std::int32_t>& newIndex = scratch.newIndex;
    newIndex.resize(static_cast<std::size_t>(n));
    int split = 0;
    for (int b = 31; b >= 0; --b) {
        if (!(groups >> b & 1u)) continue;
        std::fill(newIndex.begin(), newIndex.end(), -1);
        for (int f : kept) {
            Face3DS& face = node.faces[f];
            if (!(face.smoothing >> b & 1u)) continue;
            for (int k = 0; k < 3; ++k) {
                std::int32_t& slot = newIndex[face.corners[k]];
                if (slot < 0) {
                    slot = split++;
                    source.push_back(face.corners[k]);
                }
                face.newCorners[k] = slot;
            }
        }
    }
    // A face of no group has its own three vertices: flat shading.
    for (int f : kept) {
        Face3DS& face = node.faces[f];
        if (face.smoothing) continue;
        for (int k = 0; k < 3; ++k) {
            face.newCorners[k] = split++;
            source.push_back(face.corners[k]);
        }
    }
    node.splitVertexCount = split;

    QzMesh* mesh = nullptr;
    Unicity3DS check(node.meshName, QZCID_MESH, flags);
    if (check.UsesExisting()) {
        mesh = static_cast<QzMesh*>(check.Existing(QZCID_MESH));
        if (!mesh) return;
        node.meshTakenOver = true;
        AddOnce(scratch_, mesh);
    } else if (check.Creates()) {
        if (check.Renamed()) CopyField(node.meshName, sizeof node.meshName, check.Name());
        mesh = CreateQzMesh(check.Name());
        if (!mesh) return;
        scratch_->InsertRear(mesh);
    } else {
        return;
    }
    node.mesh = mesh;

    if (!node.meshTakenOver) {
        mesh->SetVertexCount(split);
        mesh->SetFaceCount(static_cast<int>(kept.size()));
        for (int v = 0; v < split; ++v) {
            const int from = source[v];
            mesh->SetVertexPosition(v, &local[from]);
            if (node.hasMappings) {
                // A vertex beyond the mappings list maps to (0, 0).
                const bool mapped = from < static_cast<int>(node.u.size());
                mesh->SetVertexTextureCoordinates(v, mapped ? node.u[from] : 0.0f, mapped ? node.v[from] : 0.0f, -1);
            }
        }
        // The material of each name the faces give, looked up once, when a
        // face first uses it: a name no face kept must not bring the
        // default material into the scene.
        std::vector<QzMaterial*> materials(node.faceMaterials.size());
        auto materialOf = [&](int m) {
            if (!materials[m]) materials[m] = FaceMaterial(node.faceMaterials[m].name);
            return materials[m];
        };
        QzMaterial* unnamed = nullptr;
        int uLooping = 0, vLooping = 0;
        for (int k = 0; k < static_cast<int>(kept.size()); ++k) {
            const Face3DS& face = node.faces[kept[k]];
            mesh->SetFaceVertexIndex(k, face.newCorners[0], face.newCorners[1], face.newCorners[2]);
            if (face.material < 0 && !unnamed) unnamed = FaceMaterial("");
            mesh->SetFaceMaterial(k, face.material >= 0 ? materialOf(face.material) : unnamed);
            // The corners were reversed: so are the edges' bits.
            const int edges = (face.flags >> 2 & 1) | (face.flags & 2) | (face.flags & 1) << 2;
            mesh->SetFaceEdgeFlags(k, edges);
            uLooping += (face.flags & 0x0800) != 0;
            vLooping += (face.flags & 0x0008) != 0;
        }
        if (uLooping && vLooping)
            mesh->SetWrapMode(WYTEXTURE_WRAPMODE_UVLOOP);
        else if (uLooping)
            mesh->SetWrapMode(WYTEXTURE_WRAPMODE_ULOOP);
        else if (vLooping)
            mesh->SetWrapMode(WYTEXTURE_WRAPMODE_VLOOP);
        mesh->BuildNormals();
        // Only faces of several groups leave vertices no face uses.
        std::vector<bool> used(static_cast<std::size_t>(split), false);
        for (int f : kept)
            for (int c : node.faces[f].newCorners) used[static_cast<std::size_t>(c)] = true;
        if (std::find(used.begin(), used.end(), false) != used.end()) mesh->DeleteIsolatedVertices();
    }
    node.entity->SetCurrentMesh(mesh, 1);
}
