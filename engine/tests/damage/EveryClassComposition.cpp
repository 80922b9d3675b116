/*
 * Fills a running engine with one linked set of objects, then writes the engine's live objects to
 * a file. The helpers in the unnamed namespace each build one compound piece (mesh, patch mesh,
 * texture, script), and BuildEveryClassComposition joins these to entities, animations and tables
 * by pointer or by object ID. State is shared through the engine, not through return values: the
 * builder answers nothing, and SaveEverything finds the objects again by class ID. The builder
 * therefore has to run first, in the same process with the engine started. Both functions also
 * change global engine settings, namely the current level and the file write mode.
 */
#include "EveryClassComposition.h"

#include <cstring>
#include <vector>

#include "Qz2/Qz2dCurve.h"
#include "Qz2/Qz2dEntity.h"
#include "Qz2/Qz3dEntity.h"
#include "Qz2/Qz3dObject.h"
#include "Qz2/QzAttributeManager.h"
#include "Qz2/QzAttributeSet.h"
#include "Qz2/QzBeObject.h"
#include "Qz2/QzBehavior.h"
#include "Qz2/QzBodyPart.h"
#include "Qz2/QzCamera.h"
#include "Qz2/QzCharacter.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzCurve.h"
#include "Qz2/QzCurvePoint.h"
#include "Qz2/QzDataArray.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzFile.h"
#include "Qz2/QzGrid.h"
#include "Qz2/QzGroup.h"
#include "Qz2/QzIkAnimation.h"
#include "Qz2/QzInterfaceObjectManager.h"
#include "Qz2/QzKeyedAnimation.h"
#include "Qz2/QzKinematicChain.h"
#include "Qz2/QzLayer.h"
#include "Qz2/QzLevel.h"
#include "Qz2/QzLight.h"
#include "Qz2/QzManager.h"
#include "Qz2/QzMaterial.h"
#include "Qz2/QzMesh.h"
#include "Qz2/QzMidiSound.h"
#include "Qz2/QzObjectAnimation.h"
#include "Qz2/QzOperations.h"
#include "Qz2/QzParameter.h"
#include "Qz2/QzParameterManager.h"
#include "Qz2/QzParameterOperation.h"
#include "Qz2/QzPatchMesh.h"
#include "Qz2/QzPlace.h"
#include "Qz2/QzScene.h"
#include "Qz2/QzSprite.h"
#include "Qz2/QzSprite3D.h"
#include "Qz2/QzSpriteText.h"
#include "Qz2/QzStateChunk.h"
#include "Qz2/QzSynchro.h"
#include "Qz2/QzTargetCamera.h"
#include "Qz2/QzTargetLight.h"
#include "Qz2/QzTexture.h"
#include "Qz2/QzTimeLine.h"
#include "Qz2/QzTimeManager.h"
#include "Qz2/QzWaveSound.h"

namespace damage {

namespace {

// Lets string literals go to engine calls that take a mutable char*. It only removes const, so a
// callee that wrote through the pointer would be writing to a literal, which is undefined.
char* Text(const char* s) { return const_cast<char*>(s); }

// A cube of 8 vertices and 12 faces, with a line list and weights, the
// faces split over two materials.
QzMesh* Cube(const char* name, QzMaterial* a, QzMaterial* b) {
    // Null when the engine cannot create the mesh. Both materials are used without a check here,
    // so the caller decides whether they are valid.
    QzMesh* mesh = CreateQzMesh(name);
    if (!mesh) return nullptr;
    mesh->SetVertexCount(8);
    for (int i = 0; i < 8; ++i) {
        // The bits of the index choose the signs: bit 0 is x, bit 1 is y and bit 2 is z. Vertex 5
        // (binary 101) is therefore (1, -1, 1). The face table below relies on this numbering.
        WyVector p((i & 1) ? 1.0f : -1.0f, (i & 2) ? 1.0f : -1.0f, (i & 4) ? 1.0f : -1.0f);
        mesh->SetVertexPosition(i, &p);
    }
    // Two triangles in a row make one side, in the order z = -1, z = +1, y = -1, y = +1, x = -1, x
    // = +1. The first, 0-1-3 with 0-3-2, uses the four vertices whose bit 2 is clear.
    static const int kFaces[12][3] = {{0, 1, 3}, {0, 3, 2}, {4, 6, 7}, {4, 7, 5}, {0, 4, 5}, {0, 5, 1},
                                      {2, 3, 7}, {2, 7, 6}, {0, 2, 6}, {0, 6, 4}, {1, 5, 7}, {1, 7, 3}};
    mesh->SetFaceCount(12);
    for (int f = 0; f < 12; ++f) {
        mesh->SetFaceVertexIndex(f, kFaces[f][0], kFaces[f][1], kFaces[f][2]);
        // Faces 0 to 5 are the two z sides and the y = -1 side, and they get `a`; the other three
        // sides get `b`. The split falls between whole sides, so no side mixes materials.
        mesh->SetFaceMaterial(f, f < 6 ? a : b);
    }
    mesh->AddChannel(b, 1);
    mesh->SetVertexWeightsCount(8);
    return mesh;
}

// One triangular and one quadrangular patch over shared corners.
QzPatchMesh* Patches(const char* name, QzMaterial* material) {
    // Builds the vectors and edges in local arrays first and hands them to the mesh only at the
    // end, because the number of vectors is not known until both patches are filled.
    QzPatchMesh* m = CreateQzPatchMesh(name);
    if (!m) return nullptr;
    const WyVector corners[5] = {WyVector(0, 0, 0), WyVector(3, 0, 0), WyVector(0, 3, 0), WyVector(3, 3, 0),
                                 WyVector(6, 0, 0)};
    // Sides: 0-1, 1-2, 2-0 (triangle), 1-4, 4-3, 3-2 (quad 1-4-3-2 shares 1-2).
    const int sides[6][2] = {{0, 1}, {1, 2}, {2, 0}, {1, 4}, {4, 3}, {3, 2}};
    std::vector<WyVector> vectors;
    std::vector<QzPatchEdge> edges;
    // Each side adds two vectors, at one third and two thirds of its length, so side s owns
    // vectors 2s and 2s + 1. Side 1 runs from (3, 0) to (0, 3) and gets (2, 1, 0.5) and (1, 2,
    // 0.25) as vectors 2 and 3.
    for (int s = 0; s < 6; ++s) {
        const WyVector& p = corners[sides[s][0]];
        const WyVector& q = corners[sides[s][1]];
        int v = static_cast<int>(vectors.size());
        vectors.push_back(WyVector(p.x + (q.x - p.x) / 3, p.y + (q.y - p.y) / 3, 0.5f));
        vectors.push_back(WyVector(p.x + 2 * (q.x - p.x) / 3, p.y + 2 * (q.y - p.y) / 3, 0.25f));
        // The last two values are patch indices: sides 0 to 2 belong to patch 0 and the rest to
        // patch 1. Only side 1 has a second patch, since both patches share it; -1 marks the
        // others as having none.
        edges.push_back(QzPatchEdge{sides[s][0], v, v + 1, sides[s][1], s < 3 ? 0 : 1, s == 1 ? 1 : -1});
    }
    QzPatch tri{};
    tri.type = 3;
    const int triCorners[3] = {0, 1, 2}, triEdges[3] = {0, 1, 2};
    QzPatch quad{};
    quad.type = 4;
    const int quadCorners[4] = {1, 4, 3, 2}, quadEdges[4] = {3, 4, 5, 1};
    // `c` and `e` must run round the patch together: edge e[k] joins corner c[k] to the next
    // corner, and the last edge leads back to c[0].
    auto fill = [&](QzPatch& patch, int n, const int* c, const int* e) {
        for (int k = 0; k < n; ++k) {
            patch.v[k] = c[k];
            patch.edge[k] = e[k];
            const QzPatchEdge& edge = edges[static_cast<std::size_t>(e[k])];
            // A shared edge is stored once, in one direction, so a patch that walks it backwards
            // must swap its two vectors. The quad meets edge 1 at corner 2 while the edge starts
            // at corner 1, so it takes vector 3 before vector 2. Without the swap that side of the
            // quad would be twisted.
            bool forward = edge.v1 == c[k];
            patch.vec[2 * k] = forward ? edge.vec12 : edge.vec21;
            patch.vec[2 * k + 1] = forward ? edge.vec21 : edge.vec12;
        }
        // One interior vector per corner goes after the twelve edge vectors: 12 to 14 for the
        // triangle and 15 to 18 for the quad.
        for (int k = 0; k < n; ++k) {
            patch.interior[k] = static_cast<int>(vectors.size());
            vectors.push_back(WyVector(1.0f, 1.0f, 0.5f));
        }
    };
    fill(tri, 3, triCorners, triEdges);
    fill(quad, 4, quadCorners, quadEdges);
    // Must follow both fills, which still append to `vectors`; the total is 19 by now. Counts are
    // set before the elements they make room for, here and for edges and patches below.
    m->SetVertVecCount(5, static_cast<int>(vectors.size()));
    for (int i = 0; i < 5; ++i) m->SetVert(i, const_cast<WyVector*>(&corners[i]));
    for (std::size_t i = 0; i < vectors.size(); ++i) m->SetVec(static_cast<int>(i), &vectors[i]);
    m->SetEdgeCount(static_cast<int>(edges.size()));
    for (std::size_t i = 0; i < edges.size(); ++i) m->SetEdge(static_cast<int>(i), &edges[i]);
    m->SetPatchCount(2);
    m->SetPatch(0, &tri);
    m->SetPatch(1, &quad);
    m->SetPatchSM(0, 1);
    m->SetPatchSM(1, 2);
    m->SetIterationCount(2);
    m->SetMaterial(material);
    return m;
}

QzTexture* Texture(const char* name) {
    QzTexture* t = CreateQzTexture(Text(name));
    if (!t) return nullptr;
    // The last argument is the slot. Slot 0 is made first, then the count is raised to two, and
    // slot 1 gets a smaller size, so the two slots differ in their dimensions.
    t->Create(8, 8, 32, 0);
    t->SetSlotCount(2);
    t->Create(4, 4, 32, 1);
    return t;
}

// Wires a script whose Start input leads through one inner behavior to its End output, and
// attaches it to `owner`. `curve` may be null. The script is returned because the caller needs its
// ID for the time line.
QzBehavior* Script(QzBeObject* owner, QzCurve* curve) {
    QzBehavior* script = CreateQzBehavior("script");
    script->UseGraph();
    script->SetType(QZBEHAVIOR_TYPE_SCRIPT);
    script->AddInput("Start");
    script->AddOutput("End");
    QzBehavior* inner = CreateQzBehavior("inner");
    inner->UseGraph();
    inner->AddInput("In");
    inner->AddOutput("Out");
    QzParameterIn* pin = CreateQzParameterIn("value", "Integer");
    QzParameterOut* pout = CreateQzParameterOut("result", "Float");
    QzParameterLocal* local = CreateQzParameterLocal("count", "Integer");
    QzParameterLocal* words = CreateQzParameterLocal("words", "String");
    // A fixed 32-bit type, because SetValue gets only an address here and cannot see the width of
    // the variable behind it.
    std::int32_t seven = 7;
    local->SetValue(&seven);
    // The size counts the ending zero: 21 characters and one more make 22. Change it together with
    // the text.
    words->SetValue(Text("several words of text"), 22);
    inner->AddInputParameter(pin);
    inner->AddOutputParameter(pout);
    inner->AddLocalParameter(local);
    inner->AddLocalParameter(words);
    pin->SetDirectSource(local);
    script->AddSubBehavior(inner);
    QzParameterOperation* op =
        CreateQzParameterOperation("add", QZOP_ADDITION, QZPARAM_INTEGER, QZPARAM_INTEGER, QZPARAM_INTEGER);
    // The engine may give no operation, in which case the script is built without one. Otherwise
    // both inputs read `count`, a local of the inner behavior, so the sum of its value 7 would be
    // 14.
    if (op) {
        op->GetInParameter1()->SetDirectSource(local);
        op->GetInParameter2()->SetDirectSource(local);
        script->AddParameterOperation(op);
    }
    QzParameterLocal* path = CreateQzParameterLocal("path", "Curve");
    if (path) {
        // The parameter holds the curve's object ID, not a pointer, and 0 stands for no curve.
        QZ_ID id = curve ? curve->GetID() : 0;
        path->SetValue(&id);
        script->AddLocalParameter(path);
    }
    auto link = [&](QzBehaviorIO* from, QzBehaviorIO* to, int delay) {
        QzBehaviorLink* l = CreateQzBehaviorLink("link");
        l->SetInBehaviorIO(from);
        l->SetOutBehaviorIO(to);
        // The initial and the current delay are set alike, so a link starts with its full delay.
        l->SetInitialActivationDelay(delay);
        l->SetActivationDelay(delay);
        script->AddSubBehaviorLink(l);
    };
    link(script->GetInput(0), inner->GetInput(0), 0);
    link(inner->GetOutput(0), script->GetOutput(0), 2);
    owner->AddScript(script);
    return script;
}

}  // namespace

// Order matters throughout: an object is created before another one points at it, and the level is
// made current before the rest is built.
void BuildEveryClassComposition() {
    QzLevel* level = CreateQzLevel("level");
    QzScene* scene = CreateQzScene("scene");
    level->AddScene(scene);
    QzSetCurrentLevel(level);

    QzTexture* texture = Texture("texture");
    QzMaterial* red = CreateQzMaterial(Text("red"));
    red->SetDiffuse(1.0f, 0.0f, 0.0f, 1.0f);
    red->SetTexture(texture);
    QzMaterial* blue = CreateQzMaterial(Text("blue"));
    blue->SetDiffuse(0.0f, 0.0f, 1.0f, 1.0f);
    // This one mesh is shared by the box and the three body parts, and the morph keys further down
    // take their positions from it. A change to its vertices reaches all of them.
    QzMesh* cube = Cube("cube mesh", red, blue);
    QzPatchMesh* patch = Patches("patch mesh", blue);

    Qz3dEntity* box = CreateQz3dEntity("box");
    box->SetCurrentMesh(cube);
    Qz3dObject* thing = CreateQz3dObject("thing");
    thing->SetCurrentMesh(patch);
    box->AddChild(thing);
    QzCamera* camera = CreateQzCamera("camera");
    QzTargetCamera* aimed = CreateQzTargetCamera("aimed camera");
    aimed->SetTarget(box);
    QzLight* light = CreateQzLight("light");
    QzTargetLight* spot = CreateQzTargetLight("spot");
    spot->SetTarget(thing);

    // A curve of three points and a function curve.
    QzCurve* curve = CreateQzCurve("curve");
    for (int i = 0; i < 3; ++i) {
        QzCurvePoint* p = CreateQzCurvePoint(nullptr);
        // The points are (0, 0, 0), (1, 1, 0) and (2, 4, 0), so the curve bends instead of being a
        // straight line. The 2D points below do lie on one line.
        WyVector at(static_cast<float>(i), static_cast<float>(i * i), 0.0f);
        p->SetPosition(&at);
        curve->AddControlPoint(p);
    }
    Qz2dCurve* function = CreateQz2dCurve("function");
    for (int i = 0; i < 3; ++i) {
        Qz2dCurvePoint* p = CreateQz2dCurvePoint(nullptr);
        Wy2DVector at(0.5f * static_cast<float>(i), 0.25f * static_cast<float>(i));
        p->SetPosition(&at);
        function->AddControlPoint(p);
    }

    // A character of three body parts with a keyed animation, an IK chain
    // and an IK animation along the curve.
    QzCharacter* character = CreateQzCharacter("character");
    QzBodyPart* parts[3];
    for (int i = 0; i < 3; ++i) {
        const char* names[3] = {"hip", "knee", "foot"};
        parts[i] = CreateQzBodyPart(names[i]);
        parts[i]->SetCurrentMesh(cube);
        character->AddBodyPart(parts[i]);
        // Chains the parts hip, knee, foot, each the child of the one before. The hip has no
        // parent and becomes the root below.
        if (i > 0) parts[i - 1]->AddChild(parts[i]);
    }
    character->SetRootBodyPart(parts[0]);
    QzKeyedAnimation* walk = CreateQzKeyedAnimation("walk");
    for (int i = 0; i < 3; ++i) {
        QzObjectAnimation* a = CreateQzObjectAnimation(nullptr);
        a->SetLength(10.0f);
        WyVector p0(0.0f, static_cast<float>(i), 0.0f), p1(5.0f, static_cast<float>(i), 1.0f);
        a->AddPositionKey(0.0f, &p0);
        a->AddPositionKey(10.0f, &p1);
        // Quaternions are given as x, y, z, w: q0 is no rotation and q1 is a quarter turn about y,
        // since 0.7071 is the sine and cosine of 45 degrees.
        WyQuaternion q0(0.0f, 0.0f, 0.0f, 1.0f), q1(0.0f, 0.7071f, 0.0f, 0.7071f);
        a->AddRotationKey(0.0f, &q0);
        a->AddRotationKey(10.0f, &q1);
        WyVector s(1.0f, 2.0f, 1.0f);
        a->AddScaleKey(5.0f, &s);
        // Ties the animation to its own body part; the keyed animation only gathers the three, all
        // of the same length of 10.
        a->Set3dEntity(parts[i]);
        walk->AddAnimation(a);
    }
    walk->SetLength(10.0f);
    character->AddAnimation(walk);
    character->SetActiveAnimation(walk);
    QzKinematicChain* chain = CreateQzKinematicChain("leg");
    chain->SetCharacter(character);
    chain->SetStartEffector(parts[0]);
    chain->SetEndEffector(parts[2]);
    QzIkAnimation* reach = CreateQzIkAnimation("reach");
    // Moves the foot along the curve. It is the same part that ends the chain, so the two must be
    // changed together.
    reach->AddEntityPath(chain, parts[2], curve);
    character->AddAnimation(reach);

    // An object animation with morph keys on the box.
    QzObjectAnimation* morph = CreateQzObjectAnimation("morph");
    morph->SetLength(4.0f);
    morph->Set3dEntity(box);
    // One position per vertex of the cube; the size has to match the mesh's vertex count of 8.
    std::vector<WyVector> positions(8);
    for (int i = 0; i < 8; ++i) cube->GetVertexPosition(i, &positions[static_cast<std::size_t>(i)]);
    morph->AddMorphKey(0.0f, positions.data(), nullptr, 0);
    // Reuses the buffer for the second key, so the box morphs from its own shape to one twice as
    // tall, with y going from -1 and 1 to -2 and 2.
    for (WyVector& p : positions) p.y *= 2.0f;
    morph->AddMorphKey(4.0f, positions.data(), nullptr, 0);
    WyVector m0(0, 0, 0), m1(1, 1, 1);
    morph->AddPositionKey(0.0f, &m0);
    morph->AddPositionKey(4.0f, &m1);

    // 2D: an entity, a sprite with two slots, a sprite text, a 3D sprite.
    Qz2dEntity* frame = CreateQz2dEntity("frame");
    frame->SetSize(32, 16);
    QzSprite* sprite = CreateQzSprite("sprite");
    sprite->Create(8, 8, 32, 0);
    sprite->SetSlotCount(2);
    sprite->Create(8, 8, 32, 1);
    QzSpriteText* label = CreateQzSpriteText("label");
    label->Create(32, 16, 32, 0);
    label->SetText(Text("label text"));
    QzSprite3D* billboard = CreateQzSprite3D("billboard");
    billboard->SetMaterial(red);
    billboard->SetSize(2.0f, 1.0f);

    // A grid with two layers.
    QzGrid* grid = CreateQzGrid("grid");
    grid->SetDimensions(3, 2, 3.0f, 2.0f);
    std::int32_t cell = 5;
    // AddLayer may answer null, and then that layer's cell is skipped. The cells written, (1, 1)
    // and (2, 0), lie inside the 3 by 2 grid.
    QzLayer* ground = grid->AddLayer(1, 0);
    if (ground) ground->SetValue(1, 1, &cell);
    QzLayer* water = grid->AddLayer(0, 0);
    if (water) water->SetValue(2, 0, &cell);

    // A data array of every column kind.
    QzDataArray* table = CreateQzDataArray("table");
    table->AddColumn(QZ_ARRAY_INT, "count");
    table->AddColumn(QZ_ARRAY_FLOAT, "weight");
    table->AddColumn(QZ_ARRAY_STRING, "name");
    table->AddColumn(QZ_ARRAY_OBJECT, "object");
    table->AddColumn(QZ_ARRAY_PARAMETER, "value", QZPARAM_INTEGER);
    for (int line = 0; line < 4; ++line) {
        table->InsertLine(line);
        table->SetElementStringValue(line, 0, std::to_string(line * 3).c_str());
        table->SetElementStringValue(line, 1, std::to_string(line * 0.5).c_str());
        table->SetElementStringValue(line, 2, line % 2 ? "odd" : "even");
        QZ_ID id = box->GetID();
        table->SetElement(line, 3, &id);
        table->SetElementStringValue(line, 4, std::to_string(line).c_str());
    }

    // Behaviors, with an attribute, a time line and a group.
    QzBeObject* actor = CreateQzBeObject("actor");
    QzBehavior* script = Script(actor, curve);
    QzAttributeManager* attributes = QzGetAttributeManager();
    // The type number is given at run time, so the value returned here must be used, not a
    // constant.
    int tag = attributes->RegisterNewAttributeType("Tag", QZPARAM_INTEGER, QZCID_BEOBJECT, 0);
    QzObjectAttributes::SetAttribute(box, tag);
    QzObjectAttributes::SetAttribute(actor, tag);
    if (TimeLine* line = QzGetTimeManager()->AddTimeLine(actor)) {
        line->SetName("line");
        line->InsertScriptEvent(script->GetID(), 1.0f);
        // The end of the loop needs the start event it closes, so no end is added when the start
        // could not be made.
        TimeEventStartLoop* loop = line->InsertStartLoopEvent(2.0f);
        if (loop) line->InsertEndLoopEvent(0, loop, 5.0f);
    }
    QzGroup* group = CreateQzGroup("group");
    group->AddObject(box);
    group->AddObject(actor);
    QzPlace* place = CreateQzPlace("place");
    place->AddEntity(box);
    level->AddPlace(place);

    // Sounds, synchronisation objects and an editor's chunk.
    QzWaveSound* wave = CreateQzWaveSound("wave");
    wave->SetSoundFileName("absent.wav");
    wave->SetGain(0.5f);
    QzMidiSound* tune = CreateQzMidiSound("tune");
    tune->SetSoundFileName("absent.mid");
    // The pointer is dropped on purpose of reach alone: SaveEverything looks objects up by class
    // and not through the level, so this one and those below need no owner to be found.
    CreateQzSound("sound");
    QzStateObject* state = CreateQzStateObject(Text("state"));
    state->EnterState();
    CreateQzSynchroObject(Text("rendezvous"))->SetRendezVousNumberOfWaiters(3);
    CreateQzCriticalSectionObject(Text("section"));
    CreateQzObject("plain");
    // The editor's chunk exists only in interface mode, so the contents of the composition depend
    // on how the engine was started.
    if (QzGetInterfaceMode()) {
        QzInterfaceObjectManager* editors = CreateQzInterfaceObjectManager();
        QzStateChunk* held = CreateQzStateChunk(3);
        held->WriteIdentifier(1);
        held->WriteObjectID(box->GetID());
        held->WriteString("editor state");
        // Closes the chunk once its last value is written and before the manager receives it.
        held->CloseChunk();
        editors->AddStateChunk(held);
    }

    // Body parts, meshes, materials and the texture are not listed; they hang from the objects
    // that use them.
    for (QzObject* o : std::initializer_list<QzObject*>{box, thing, camera, aimed, light, spot, curve, character, frame,
                                                        sprite, label, billboard, grid, actor, group})
        level->AddObject(o);
    level->AddObject(function);
    level->AddObject(table);
    scene->AddObjectToScene(box, 1);
}

QZERROR SaveEverything(const char* path, std::uint32_t writeMode) {
    QzFile* file = CreateQzFile();
    if (!file) return QZERR_OUTOFMEMORY;
    // The write mode is global to the engine, so it is set back to 0 below whether the save worked
    // or not. The early return above comes before the change and needs no reset.
    QzSetFileWriteMode(writeMode);
    QZERROR r = file->StartSave(path, 0xFFFFFFFFu);
    if (r == QZ_OK) {
        for (QZ_CLASSID cid = 1; cid < QZCID_TABLESIZE; ++cid) {
            int count = QzGetObjectsCountByClassID(cid);
            QZ_ID* ids = QzGetObjectsListByClassID(cid);
            // Copies the IDs first, so that the loop does not walk the engine's own array while
            // objects are being saved. A null array gives an empty list, whatever the count says.
            std::vector<QZ_ID> list(ids, ids + (ids ? count : 0));
            // An ID that no longer leads to an object is skipped.
            for (QZ_ID id : list)
                if (QzObject* o = QzGetObject(id)) file->SaveObject(o, 0xFFFFFFFFu);
        }
        // The result is that of EndSave, or of StartSave when it failed and nothing was saved.
        r = file->EndSave();
    }
    QzSetFileWriteMode(0);
    DeleteQzFile(file);
    return r;
}

}  // namespace damage
