// The layout view's context menu (setups of what lies under the mouse and
// of the camera, the camera commands, the scripts, the selection commands)
// and what its items do; the scripts the view makes, and building blocks
// and behavior files given to the whole selection.
#include <cstring>
#include <string>
#include <vector>

#include "Qz2/QzBeObject.h"
#include "Qz2/QzBehavior.h"
#include "Qz2/QzCurve.h"
#include "Qz2/QzCurvePoint.h"
#include "Qz2/QzDll.h"
#include "Qz2/QzMesh.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzParameter.h"
#include "Qz2/QzRenderContext.h"
#include "UIK3DToolCommon.h"
#include "layout3d/UIK3DDrops.h"
#include "host/Notifications.h"
#include "uikit/UIKPopupMenu.h"
#include "uikit/UIKWindow.h"

using namespace layout3d;

namespace {

// The number of slots for listed objects. A slot's index is also the offset of its "Show Setup"
// and "Create Script" commands, so HandleMenuCommand tests ranges of this length.
constexpr int kEntries = 6;

// The class test must come before the cast, since the flags exist on QzBeObject. Null gives false,
// so a missing mesh does not count as a helper in AddMenuEntries.
bool IsHelper(QzObject* o) {
    return o && QzIsChildClassOf(o, QZCID_BEOBJECT) &&
           (static_cast<QzBeObject*>(o)->GetBeObjectFlags() & kInterfaceObjectFlag);
}

// Null, or an object of a class that cannot hold scripts, counts as zero, so callers may pass
// whatever a menu slot holds.
int ScriptCount(QzObject* o) {
    return o && QzIsChildClassOf(o, QZCID_BEOBJECT) ? static_cast<QzBeObject*>(o)->GetScriptCount() : 0;
}

// The local parameters a cancelled parameters dialog made for the
// behavior's inputs leave the script again.
QzBehavior* NewBehaviorOf(QzObjectDeclaration* declaration) {
    // The new behavior belongs to no script yet: the caller has to add it to one or destroy it.
    // Null comes back when the engine could not make it.
    QzBehavior* b = CreateQzBehavior(nullptr);
    if (!b) return nullptr;
    b->InitFromGuid(declaration->GetGuid());
    b->SetName(declaration->GetName());
    return b;
}

// An array can hold entries whose object is null, so its count alone does not tell. The walk moves
// the array's own cursor and must not run inside another walk of the same array.
bool AnySelected(QzObjectArray* selection) {
    if (!selection) return false;
    bool selected = false;
    for (selection->Reset(); !selection->EndOfList() && !selected; selection->Next())
        if (selection->GetData()) selected = true;
    return selected;
}

// The view cameras take no entry of their own: their commands need none.
bool IsViewCamera(CUIK3DEditor* e, QzCamera* camera) {
    // The match is by exact name, case included, against the editor's list. A camera without a
    // name matches nothing and so gets its own entry.
    bool viewCamera = false;
    if (const char* name = camera->GetName())
        for (const CUIKString& viewName : e->m_viewCameraNames)
            if (std::strcmp(name, viewName) == 0) viewCamera = true;
    return viewCamera;
}

// Copy and Delete are the two commands here that depend on the selection; their last argument is
// TRUE when nothing is selected.
void AddSelectionItems(CUIKPopupMenu* menu, bool selected) {
    menu->AddItem("Select All (Ctrl-A)", kMenuSelectAll, FALSE, FALSE, FALSE);
    menu->AddItem("Clear Selection (Ctrl-D)", kMenuClearSelection, FALSE, FALSE, FALSE);
    menu->AddItem("Invert Selection (Ctrl-I)", kMenuInvertSelection, FALSE, FALSE, FALSE);
    menu->AddSeparator();
    menu->AddItem("Copy Selection (Ctrl-C)", kMenuCopySelection, FALSE, FALSE, selected ? FALSE : TRUE);
    menu->AddSeparator();
    menu->AddItem("Delete Selection (DEL)", kMenuDeleteSelection, FALSE, FALSE, selected ? FALSE : TRUE);
}

}  // namespace

CUIKPopupMenu* CUIK3DLayoutView::GetPopupMenu() {
    // Made at the first request and kept afterwards, with the view's window as owner when there is
    // one. Because the same menu comes back each time, ShowContextMenu empties it before filling
    // it.
    if (!m_popupMenu) {
        CUIKWindow* frame = GetWindow();
        m_popupMenu = frame ? new CUIKPopupMenu(frame) : new CUIKPopupMenu();
    }
    return m_popupMenu;
}

// The slots are filled first and the items built from them, so that texts and command ids agree.
// They stay filled after Track, because HandleMenuCommand turns a command id back into an object
// through them.
int CUIK3DLayoutView::ShowContextMenu() {
    // ClearMenuEntries does not touch this index and AddMenuEntries sets it just for a grid, so it
    // is reset here. An index left from an earlier menu could send the wrong entry to the grid
    // setup.
    m_menuGridIndex = -1;
    CUIK3DEditor* e = Get3DEditor();
    if (!e) return 0;
    const bool selected = AnySelected(e->m_selection);
    QzCamera* camera = CameraOf(m_cameraId);
    if (!camera) return 0;
    const QZ_ID cameraId = camera->GetID();
    const bool viewCamera = IsViewCamera(e, camera);

    ClearMenuEntries();
    CUIKPopupMenu* menu = GetPopupMenu();
    menu->RemoveAllItems();
    const int n = AddMenuEntries(e, camera, viewCamera);
    AddSetupItems(menu, n, cameraId);
    AddCameraItems(menu, e, cameraId);
    // With a view camera and nothing pickable under the mouse there are no slots, and so no object
    // to make or edit a script on.
    if (n > 0) AddScriptItems(menu, n, cameraId, selected);
    AddSelectionItems(menu, selected);
    menu->Track(e->m_cursorScreenX, e->m_cursorScreenY);
    return 0;
}

void CUIK3DLayoutView::ClearMenuEntries() {
    // Id 0 marks a free slot: the loops that build the items stop at the first one in
    // m_menuObjects.
    for (QZ_ID& id : m_menuObjects) id = 0;
    for (QZ_ID& id : m_menuScripts) id = 0;
    for (QZ_ID& id : m_menuCameras) id = 0;
    for (int i = 0; i < kEntries; ++i) m_menuClassLabels[i].clear(), m_menuNameLabels[i].clear();
}

// Fills the slots from the front in a fixed order: 2D entity, 3D entity, character, mesh,
// material, texture, and last the current camera unless it is a view camera. Returns how many were
// filled. The picked ids go through Live, so what no longer exists is left out.
int CUIK3DLayoutView::AddMenuEntries(CUIK3DEditor* e, QzCamera* camera, bool viewCamera) {
    CUIK3DEditorHost* host = Get3DEditorHost();
    // The editor's own grid entity is not something to set up or script, so a hit on it counts as
    // no 3D entity.
    QzObject* e3 = e->m_picked3dEntityId != e->m_gridEntityId ? Live(e->m_picked3dEntityId) : nullptr;
    QzObject* character = Live(e->m_pickedCharacterId);
    QzObject* e2 = Live(e->m_picked2dEntityId);
    QzObject* mesh = Live(e->m_pickedMeshId);
    QzObject* material = Live(e->m_pickedMaterialId);
    QzObject* texture = Live(e->m_pickedTextureId);
    // A seventh candidate gives way, so that the current camera, which the
    // camera commands need beside it, keeps its place.
    int n = 0;
    // With a user camera, room is 5: a 2D entity, a 3D entity, a character, a mesh and a material
    // take slots 0 to 4, the texture is dropped, and the camera takes slot 5. With a view camera
    // the texture would get slot 5.
    const int room = viewCamera ? kEntries : kEntries - 1;
    auto add = [&](QzObject* o, const std::string& cls, const std::string& name) {
        // A full list drops the object without a word and leaves n as it was, which the grid
        // branch below relies on to see whether its entry went in.
        if (n >= room || !o) return;
        m_menuObjects[n] = o->GetID();
        m_menuClassLabels[n] = cls;
        m_menuNameLabels[n] = name;
        ++n;
    };
    auto addObject = [&](QzObject* o) {
        if (o) add(o, host->ObjectClassDisplayName(o), host->ObjectDisplayName(o));
    };
    if (e2 && QzIsChildClassOf(e2, QZCID_2DENTITY)) addObject(e2);
    if (e3) {
        // The slot stores the point's id but shows the class and name of its curve, so the command
        // acts on the point. A point that belongs to no curve gets no entry.
        if (QzIsChildClassOf(e3, QZCID_CURVEPOINT)) {
            if (QzObject* curve = static_cast<QzCurvePoint*>(e3)->GetCurve())
                add(e3, host->ObjectClassDisplayName(curve), host->ObjectDisplayName(curve));
        } else if (QzIsChildClassOf(e3, QZCID_GRID)) {
            // A grid takes two slots with the same id, one labelled as a 3D entity and one as a
            // grid. The id cannot tell them apart, so the second slot's index is remembered; with
            // no 2D entity before it, that is 1.
            add(e3, host->ClassDisplayName(QZCID_3DENTITY), host->ObjectDisplayName(e3));
            const int before = n;
            add(e3, host->ObjectClassDisplayName(e3), host->ObjectDisplayName(e3));
            if (n > before) m_menuGridIndex = n - 1;
        } else {
            addObject(e3);
        }
    }
    addObject(character);
    // A helper's mesh hides its material and texture too; a material or a
    // texture picked without a mesh is listed on its own.
    if (!IsHelper(mesh)) {
        // A null mesh reaches this line too, and addObject ignores it; that is how a material or
        // texture without a mesh gets listed.
        addObject(mesh);
        if (!IsHelper(material)) addObject(material);
        if (!IsHelper(texture)) addObject(texture);
    }
    // The limit above kept one slot back, so n is at most 5 here and the camera can be written
    // without a test.
    if (!viewCamera) {
        m_menuObjects[n] = camera->GetID();
        m_menuClassLabels[n] = "Current Camera";
        m_menuNameLabels[n] = host->ObjectDisplayName(camera);
        ++n;
    }
    return n;
}

// A slot's command is kMenuShowSetup plus its index. The current camera's entry is set off by a
// separator when other entries stand before it.
void CUIK3DLayoutView::AddSetupItems(CUIKPopupMenu* menu, int n, QZ_ID cameraId) {
    char text[512];
    for (int i = 0; i < n && m_menuObjects[i]; ++i) {
        if (m_menuObjects[i] == cameraId && n > 1) menu->AddSeparator();
        // Long labels are cut to 511 characters, which keeps the text inside the buffer.
        std::snprintf(text, sizeof text, "Show %s Setup (%s)", m_menuClassLabels[i].c_str(),
                      m_menuNameLabels[i].c_str());
        menu->AddItem(text, kMenuShowSetup + i, FALSE, FALSE, FALSE);
    }
    // When the current camera comes last, its entry stays joined to the camera commands that
    // follow. Otherwise the separator closes the object entries here.
    if (n > 0 && m_menuObjects[n - 1] != cameraId) menu->AddSeparator();
}

void CUIK3DLayoutView::AddCameraItems(CUIKPopupMenu* menu, CUIK3DEditor* e, QZ_ID cameraId) {
    CUIK3DEditorHost* host = Get3DEditorHost();
    menu->AddItem("Reset Current Camera Settings", kMenuResetCamera, FALSE, FALSE, FALSE);
    menu->AddItem("Select Camera...", kMenuSelectCamera, TRUE, FALSE, FALSE);
    // One counter runs through both camera lists, so that kMenuCamera + p and m_menuCameras[p]
    // keep meaning the same camera. A null entry still uses up a number and leaves its slot at 0.
    int p = 0;
    if (QzObjectArray* views = e->m_authorCameras)
        for (views->Reset(); !views->EndOfList() && p < kMenuCameraCount; views->Next(), ++p)
            if (QzObject* c = views->GetData()) {
                m_menuCameras[p] = c->GetID();
                menu->AddSubMenuItem(kMenuSelectCamera, host->ObjectDisplayName(c).c_str(), kMenuCamera + p, FALSE,
                                     c->GetID() == cameraId, FALSE);
            }
    if (QzObjectArray* users = e->m_cameras; users && users->GetCount() > 0) {
        menu->AddSubMenuSeparator(kMenuSelectCamera);
        char text[512];
        for (users->Reset(); !users->EndOfList(); users->Next(), ++p) {
            // The test comes before the write to m_menuCameras, which has room for
            // kMenuCameraCount ids. When the numbers have run out, one line points to the combo
            // box and the walk ends.
            if (p >= kMenuCameraCount) {
                menu->AddSubMenuItem(kMenuSelectCamera, ">> Use camera combo for more...", kMenuMoreCameras, FALSE,
                                     FALSE, TRUE);
                break;
            }
            if (QzObject* c = users->GetData()) {
                m_menuCameras[p] = c->GetID();
                std::snprintf(text, sizeof text, "%s (%s)", host->ObjectDisplayName(c).c_str(),
                              host->ObjectClassDisplayName(c).c_str());
                menu->AddSubMenuItem(kMenuSelectCamera, text, kMenuCamera + p, FALSE, c->GetID() == cameraId, FALSE);
            }
        }
    }
    menu->AddSeparator();
}

// Needs n above 0. Slots and command offsets are those of the setup items, so kMenuCreateScript +
// 2 means the same object as kMenuShowSetup + 2.
void CUIK3DLayoutView::AddScriptItems(CUIKPopupMenu* menu, int n, QZ_ID cameraId, bool selected) {
    char text[512];
    menu->AddItem("Create Script on...", kMenuCreateScriptOn, TRUE, FALSE, FALSE);
    for (int i = 0; i < n && m_menuObjects[i]; ++i) {
        if (m_menuObjects[i] == cameraId && n > 1) menu->AddSubMenuSeparator(kMenuCreateScriptOn);
        std::snprintf(text, sizeof text, "%s (%s)", m_menuNameLabels[i].c_str(), m_menuClassLabels[i].c_str());
        menu->AddSubMenuItem(kMenuCreateScriptOn, text, kMenuCreateScript + i, FALSE, FALSE, FALSE);
    }
    // The scripts are counted beforehand because "Edit Script..." is added with a submenu or
    // without one, and that must be known before its first script is listed. An object that is
    // gone ends the count, as it ends the listing.
    int total = 0;
    for (int i = 0; i < n && m_menuObjects[i]; ++i) {
        QzObject* o = Live(m_menuObjects[i]);
        if (!o) break;
        total += ScriptCount(o);
    }
    menu->AddItem("Create Scripts on Selection", kMenuScriptsOnSelection, FALSE, FALSE, selected ? FALSE : TRUE);
    if (total > 0) {
        menu->AddItem("Edit Script...", kMenuEditScript, TRUE, FALSE, FALSE);
        AddEditScriptItems(menu, n, cameraId, total);
    } else {
        menu->AddItem("Edit Script...", kMenuEditScript, FALSE, FALSE, TRUE);
    }
    menu->AddSeparator();
}

// Lists the scripts of the slots' objects under one running number k, which joins the command
// kMenuScript + k to the id in m_menuScripts[k]. Expects the "Edit Script..." submenu to be there
// already.
void CUIK3DLayoutView::AddEditScriptItems(CUIKPopupMenu* menu, int n, QZ_ID cameraId, int total) {
    CUIK3DEditorHost* host = Get3DEditorHost();
    char text[512];
    int k = 0;
    bool separated = false, full = false;
    for (int i = 0; i < n && m_menuObjects[i] && !full; ++i) {
        auto* o = static_cast<QzBeObject*>(Live(m_menuObjects[i]));
        if (!o) break;
        // This also guards the cast above: ScriptCount tests the class and gives 0 for an object
        // that is no QzBeObject, so GetScriptCount is not reached for one.
        if (ScriptCount(o) == 0) continue;
        // The camera's scripts are set off when there is more than one script in all. A list that
        // is already full gets the closing hint without a separator.
        if (m_menuObjects[i] == cameraId && total > 1 && !separated && k < kMenuScriptCount) {
            menu->AddSubMenuSeparator(kMenuEditScript);
            separated = true;
        }
        for (int j = 0; j < o->GetScriptCount(); ++j) {
            QzBehavior* script = o->GetScript(j);
            if (!script) continue;
            // Tested before m_menuScripts[k] is written, so k stays in range. Setting full ends
            // the outer loop as well, which keeps the hint from appearing again for the next
            // object.
            if (k >= kMenuScriptCount) {
                menu->AddSubMenuItem(kMenuEditScript, ">> Use schematic for more...", kMenuMoreScripts, FALSE, FALSE,
                                     TRUE);
                full = true;
                break;
            }
            m_menuScripts[k] = script->GetID();
            std::snprintf(text, sizeof text, "'%s' on %s (%s)", host->ObjectDisplayName(script).c_str(),
                          m_menuNameLabels[i].c_str(), m_menuClassLabels[i].c_str());
            menu->AddSubMenuItem(kMenuEditScript, text, kMenuScript + k, FALSE, FALSE, FALSE);
            ++k;
        }
    }
}

// ---------------------------------------------------------------- scripts

QzBehavior* CUIK3DLayoutView::CreateScriptOn(QzBeObject* object) {
    // Makes a new script even when the object has some, unlike GetOrCreateScript. For an object
    // shown as "Cube" the script is named "Cube script". Null for a null object or when the engine
    // makes no script; nothing is announced then.
    if (!object) return nullptr;
    const std::string name = Get3DEditorHost()->ObjectDisplayName(object) + " script";
    QzBehavior* script = CreateQzBehavior(name.c_str());
    if (!script) return nullptr;
    script->CreateInput("Start");
    script->SetType(QZBEHAVIOR_TYPE_SCRIPT);
    script->UseGraph();
    script->SetCompatibleClassID(QZCID_BEOBJECT);
    object->AddScript(script);
    Get3DEditorHost()->PrintStatus(("Script Added To : " + name).c_str(), 0);
    SendUINotification(UINotify::ObjectCreated, GetEditor(), IdWord(script->GetID()));
    MarkCompositionModified();
    return script;
}

// The namespace must be written out: inside the class the plain name finds this method itself, and
// the call would recurse.
QzBehavior* CUIK3DLayoutView::GetOrCreateScript(QzBeObject* object) { return layout3d::GetOrCreateScript(object); }

int CUIK3DLayoutView::AddBehaviorToSelection(QzObjectDeclaration* declaration) {
    return layout3d::AddBehaviorToSelection(declaration, GetWindow());
}

// Returns the first script the host shows, or makes one. An object whose scripts are all unshown
// therefore gets a further script. Null without an editor or an object, or when creation fails.
QzBehavior* layout3d::GetOrCreateScript(QzBeObject* object) {
    CUIK3DEditor* e = Get3DEditor();
    if (!e || !object) return nullptr;
    if (object->GetScriptCount() > 0)
        if (QzBehavior* shown = Get3DEditorHost()->GetFirstShownScript(object)) return shown;
    const std::string name = Get3DEditorHost()->ObjectDisplayName(object) + " script";
    QzBehavior* script = CreateQzBehavior(name.c_str());
    if (!script) return nullptr;
    script->Activate(1, 0);
    script->UseGraph();
    script->SetFlags(script->GetFlags() | QZBEHAVIOR_TOPLEVEL);
    script->SetType(QZBEHAVIOR_TYPE_SCRIPT);
    script->CreateInput("Start");
    script->SetCompatibleClassID(QZCID_BEOBJECT);
    object->AddScript(script);
    SendUINotification(UINotify::ObjectCreated, e, IdWord(script->GetID()));
    MarkCompositionModified();
    return script;
}

// Adds one behavior to the script of each compatible selected object, making scripts where needed.
// Returns 0 without an editor, after a cancelled dialog, or when the model vanished during it;
// otherwise 1, even if nothing could be added.
int layout3d::AddBehaviorToSelection(QzObjectDeclaration* declaration, CUIKWindow* dialogParent) {
    CUIK3DEditor* e = Get3DEditor();
    if (!e) return 0;
    if (!declaration) return 1;
    CUIK3DEditorHost* host = Get3DEditorHost();
    const int cls = declaration->GetCompatibleClassId();
    // The targets are kept by id: a dialog may delete objects meanwhile.
    std::vector<QZ_ID> targets;
    // Two class tests are needed: the first allows the later cast to QzBeObject, the second asks
    // whether the object's class fits the one the behavior was declared for.
    if (QzObjectArray* sel = e->m_selection)
        for (int i = 0; i < sel->GetCount(); ++i)
            if (QzObject* o = sel->Seek(i);
                o && QzIsChildClassOf(o, QZCID_BEOBJECT) && QzIsChildClassOf(o->GetClassID(), cls))
                targets.push_back(o->GetID());
    if (targets.empty()) {
        host->PrintStatus("Incompatible Class, cannot add behavior to Selection.", 1);
        return 1;
    }
    QzBehavior* model = NewBehaviorOf(declaration);
    if (!model) return 1;
    const QZ_ID modelId = model->GetID();
    // The values are chosen once, for the first target that has a script;
    // the others copy them from the model. The model joins that first
    // target's script, or is destroyed at the end when nothing took it.
    bool asked = false, modelTaken = false;
    for (QZ_ID id : targets) {
        auto* target = static_cast<QzBeObject*>(Live(id));
        QzBehavior* script = target ? GetOrCreateScript(target) : nullptr;
        // Looked up again for each target, since pointers from before a dialog or a notification
        // may no longer hold. A missing script or model skips the target.
        model = static_cast<QzBehavior*>(Live(modelId));
        if (!script || !model) continue;
        // Set before the dialog opens and not taken back, so the question comes once even if
        // adding the model fails. The later targets then still get copies of the model's values.
        if (!asked) {
            asked = true;
            const int answer = host->EditBehaviorParameters(dialogParent, modelId, id, script->GetID());
            model = static_cast<QzBehavior*>(Live(modelId));
            if (!model) return 0;
            if (answer != IDOK) {
                // The made sources are found through the model's inputs, so they must go while the
                // model still exists.
                RemoveMadeSources(model, script);
                QzDestroyObject(model);
                return 0;
            }
            const QZERROR r = script->AddSubBehavior(model);
            if (r == 0) {
                // From here the script holds the model; without this mark the end of the function
                // would destroy a behavior in use.
                modelTaken = true;
                MarkCompositionModified();
                SendUINotification(UINotify::BehaviorAdded, e, model);
                model->NotifyEdition();
            } else {
                host->ReportAddBehaviorError(r, script->GetOwner(), script, model);
            }
            continue;
        }
        QzBehavior* copy = NewBehaviorOf(declaration);
        if (!copy) continue;
        const QZERROR r = script->AddSubBehavior(copy);
        if (r == 0) {
            MarkCompositionModified();
            SendUINotification(UINotify::BehaviorAdded, e, copy);
            // Stops at the shorter list: with 5 inputs on the model and 3 on the copy, 3 pairs are
            // compared. A value is copied where both inputs have a direct source; the others keep
            // what the copy was made with.
            for (int j = 0; j < model->GetInputParameterCount() && j < copy->GetInputParameterCount(); ++j) {
                QzParameterIn* from = model->GetInputParameter(j);
                QzParameterIn* to = copy->GetInputParameter(j);
                QzParameterOut* fromSource = from ? from->GetDirectSource() : nullptr;
                QzParameterOut* toSource = to ? to->GetDirectSource() : nullptr;
                if (fromSource && toSource) toSource->CopyValue(fromSource);
            }
        } else {
            // Reported before the copy is destroyed, because the report is given the copy itself.
            host->ReportAddBehaviorError(r, script->GetOwner(), script, copy);
            QzDestroyObject(copy);
        }
    }
    // Reached with an untaken model when no target had a usable script or when adding it failed.
    // The lookup by id covers a model that is already gone.
    if (!modelTaken)
        if (QzObject* unused = Live(modelId)) QzDestroyObject(unused);
    SendUINotification(UINotify::GraphChanged, e, nullptr);
    return 1;
}

// ---------------------------------------------------------------- menu commands

namespace {

// Sets the axes to the world's and the scale to 1; the position is left to the caller.
void ResetFrame(Qz3dEntity* entity) {
    WyVector dir(0, 0, 1), up(0, 1, 0), right(1, 0, 0), one(1, 1, 1);
    entity->SetOrientation(&dir, &up, &right, nullptr, 0);
    entity->SetScale(&one, 0);
}

// The vectors come by value so that their addresses can be passed on, even for temporaries and
// constants. Without orient the entity keeps the orientation it has.
void Place(Qz3dEntity* c, WyVector pos, WyVector dir, WyVector up, WyVector right, bool orient) {
    c->SetPosition(&pos, nullptr, 0);
    if (orient) c->SetOrientation(&dir, &up, &right, nullptr, 0);
}

// Puts the current camera back to a default place and lens chosen by which camera it is. A target
// camera's target goes to the origin as well.
void ResetCamera(CUIK3DEditor* e, CUIK3DLayoutView* view) {
    QzCamera* c = view->GetCurrentCamera();
    if (!c) return;
    bool predefined = true;
    Qz3dEntity* target =
        QzIsChildClassOf(c, QZCID_TARGETCAMERA) ? static_cast<QzTargetCamera*>(c)->GetTarget() : nullptr;
    if (target) {
        target->SetPosition(0, 0, 0, nullptr, 0);
        ResetFrame(target);
    }
    // Done before the placing: the perspective cases pass orient as false and rely on the axes set
    // here, which look along +z.
    ResetFrame(c);
    const QZ_ID id = c->GetID();
    const WyVector down(0, -1, 0), north(0, 0, 1), east(1, 0, 0), up(0, 1, 0), west(-1, 0, 0);
    if (id == e->m_perspectiveCameraId) {
        Place(c, WyVector(0, 10, -50), north, up, east, false);
    } else if (id == e->m_topCameraId || id == e->m_orthoCameraId) {
        // From 1000 units up it looks straight down, with +z as the top of the picture and +x to
        // the right.
        Place(c, WyVector(0, 1000, 0), down, north, east, true);
    } else if (id == e->m_frontCameraId) {
        Place(c, WyVector(0, 0, -1000), north, up, east, true);
    } else if (id == e->m_rightCameraId) {
        // Stands at x = 1000 and looks along -x, which puts +z on the right of the picture.
        Place(c, WyVector(1000, 0, 0), west, up, north, true);
    } else {
        // A camera that is none of the predefined ones takes the perspective place for projection
        // type 1, or the right view's place for another type. It also gets its aspect ratio and
        // clipping planes back, which the predefined ones keep.
        if (c->GetProjectionType() == 1)
            Place(c, WyVector(0, 10, -50), north, up, east, false);
        else
            Place(c, WyVector(1000, 0, 0), west, up, north, true);
        c->SetAspectRatio(4, 3);
        c->SetBackPlane(4000);
        c->SetFrontPlane(1);
        predefined = false;
    }
    // Must follow the placing, since that sets position and axes: the direction to the target can
    // be worked out once the camera stands where it will stay.
    if (target) {
        WyVector origin(0, 0, 0);
        c->LookAt(&origin, target);
    }
    c->SetFov(0.5f);
    c->SetOrthographicZoom(id == e->m_orthoCameraId ? 0.01f : 0.03f);
    // The setup editors are told to refresh just for a camera that is not one of the predefined
    // view cameras.
    if (!predefined) SendUINotificationToClass(0xC0000071, UINotify::SetupRefresh, view, nullptr);
    view->m_invalidated = 1;
}

}  // namespace

// True means the id belongs to this function, even if its object has gone and nothing was done.
// False leaves it to the caller, as for the camera choices and the selection commands.
bool CUIK3DLayoutView::HandleMenuCommand(UINT id) {
    CUIK3DEditor* e = m_3dEditor;
    if (!e) return false;
    if (id >= kMenuShowSetup && id < kMenuShowSetup + kEntries) {
        // The slot holds an id, not a pointer, because the object may have been deleted after the
        // menu was built.
        QzObject* o = Live(m_menuObjects[id - kMenuShowSetup]);
        if (!o) return true;
        // The same grid sits in two slots, so the index decides: the marked one opens the grid
        // setup, the other the setup for an ordinary object.
        if (QzIsChildClassOf(o, QZCID_GRID) && static_cast<int>(id - kMenuShowSetup) == m_menuGridIndex)
            Get3DEditorHost()->ShowGridSetup(o);
        else
            e->OpenSetupForObject(o, -1);
        return true;
    }
    if (id == kMenuResetCamera) {
        ResetCamera(e, this);
        return true;
    }
    if (id >= kMenuCreateScript && id < kMenuCreateScript + kEntries) {
        QzObject* o = Live(m_menuObjects[id - kMenuCreateScript]);
        if (!o || !QzIsChildClassOf(o, QZCID_BEOBJECT)) return true;
        if (QzBehavior* s = CreateScriptOn(static_cast<QzBeObject*>(o)))
            SendUINotification(UINotify::ShowInSchematic, e, s);
        return true;
    }
    if (id >= kMenuScript && id < kMenuScript + kMenuScriptCount) {
        if (QzObject* s = Live(m_menuScripts[id - kMenuScript])) SendUINotification(UINotify::ShowInSchematic, e, s);
        return true;
    }
    if (id == kMenuScriptsOnSelection) {
        QzObjectArray* sel = e->m_selection;
        if (!sel || sel->GetCount() == 0) return true;
        // The ids are copied out first, so that no walk of the selection is open while
        // CreateScriptOn sends its notifications. Each one is looked up again before use.
        std::vector<QZ_ID> ids;
        for (sel->Reset(); !sel->EndOfList(); sel->Next()) ids.push_back(sel->GetDataId());
        int made = 0;
        for (QZ_ID sid : ids)
            if (QzObject* o = Live(sid); o && QzIsChildClassOf(o, QZCID_BEOBJECT))
                if (CreateScriptOn(static_cast<QzBeObject*>(o))) ++made;
        if (made) {
            char text[64];
            std::snprintf(text, sizeof text, "%d scripts added to selection.", made);
            Get3DEditorHost()->PrintStatus(text, 0);
        }
        return true;
    }
    return false;
}
