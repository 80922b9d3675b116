// Display names and icons of engine classes and objects, vector text, the
// reports of refused behaviors and the empty script of an object.
#include "host/EngineObjectHelpers.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzBeObject.h"
#include "Qz2/QzBehavior.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzErrors.h"
#include "Qz2/QzLight.h"
#include "Qz2/QzObject.h"
#include "WyVector.h"
#include "host/Host.h"
#include "host/Notifications.h"
#include "uikit/UIKApp.h"
#include "uikit/UIKString.h"

namespace {

// A plain 3D entity made as a frame (a dummy that only carries a matrix).
constexpr std::uint32_t kEntityFrame = 0x2;

// Created on first use so that the texts outlive every static object that
// might ask for a name while it is destroyed.
std::string& ClassNameText() {
    static std::string* text = new std::string;
    return *text;
}
// Kept apart from the class name text because GetObjectDisplayName asks for a class name while it
// builds its own result. With one shared text the first would overwrite the second.
std::string& ObjectNameText() {
    static std::string* text = new std::string;
    return *text;
}

// Id 0 stands for no class and reads "None"; a class without a case of its own reads "Object". The
// answer is a literal, so it stays valid for good.
const char* ClassText(QZ_CLASSID id) {
    switch (id) {
    case 0:
        return "None";
    case QZCID_BEHAVIOR:
        return "Script";
    case QZCID_SCENE:
        return "Scene";
    case QZCID_LEVEL:
        return "Level";
    case QZCID_GROUP:
        return "Group";
    case QZCID_SPRITE:
        return "2D Sprite";
    case QZCID_MATERIAL:
        return "Material";
    case QZCID_TEXTURE:
        return "Texture";
    case QZCID_MESH:
        return "Mesh";
    case QZCID_3DENTITY:
        return "3D Entity";
    case QZCID_CAMERA:
        return "Camera";
    case QZCID_TARGETCAMERA:
        return "Target Camera";
    case QZCID_CURVEPOINT:
        return "CurvePoint";
    case QZCID_SPRITE3D:
        return "3D Sprite";
    case QZCID_LIGHT:
        return "Light";
    case QZCID_TARGETLIGHT:
        return "Target Light";
    case QZCID_CHARACTER:
        return "Character";
    case QZCID_3DOBJECT:
        return "3D Object";
    case QZCID_BODYPART:
        return "BodyPart";
    case QZCID_CURVE:
        return "Curve";
    case QZCID_GRID:
        return "Grid";
    case QZCID_DATAARRAY:
        return "Data Array";
    case QZCID_PATCHMESH:
        return "PatchMesh";
    default:
        return "Object";
    }
}

// A null object and an object without a name both give the empty string, so the result can go
// straight into a std::string, which must not be built from null.
const char* NameOf(QzObject* object) {
    const char* name = object ? object->GetName() : nullptr;
    return name ? name : "";
}

// Widens the id to the pointer-sized data word of a notification. The result is a number in
// disguise and must not be dereferenced.
void* IdWord(QZ_ID id) { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(id)); }

}  // namespace

// The answer points into one text shared by all callers and holds until the next class name is
// asked for. GetObjectClassDisplayName writes the same text, and so does GetObjectDisplayName for
// an object without a name. Copy the result if two names are needed at once.
const char* ClassIDToDisplayName(QZ_CLASSID classId) {
    std::string& text = ClassNameText();
    text.clear();
    text = ClassText(classId);
    return text.c_str();
}

// Refines the plain class name by the flags of a 3D entity or the type of a light. A null object
// reads "None". The result lives in the same shared text as that of ClassIDToDisplayName and is
// overwritten just as easily.
const char* GetObjectClassDisplayName(QzObject* object) {
    if (!object) return ClassIDToDisplayName(0);
    const QZ_CLASSID cid = object->GetClassID();
    // The exact class is compared here, not the class family: an object of a class derived from 3D
    // entity keeps its own name and goes on to the light test instead.
    if (cid == QZCID_3DENTITY) {
        const std::uint32_t flags = static_cast<Qz3dEntity*>(object)->GetFlags();
        // The frame flag is tested first, so an entity that has both it and a target flag is
        // called "Frame".
        if (flags & kEntityFrame) {
            ClassNameText() = "Frame";
            return ClassNameText().c_str();
        }
        if (flags & QZENTITY_TARGETLIGHT) return ClassIDToDisplayName(QZCID_TARGETLIGHT);
        if (flags & QZENTITY_TARGETCAMERA) return ClassIDToDisplayName(QZCID_TARGETCAMERA);
    } else if (QzIsChildClassOf(object, QZCID_LIGHT)) {
        // Stays null for a light type without a case below. Such a light then falls through to the
        // name of its class.
        const char* kind = nullptr;
        switch (static_cast<QzLight*>(object)->GetType()) {
        case WYLIGHT_POINT:
            kind = "Point Light";
            break;
        case WYLIGHT_SPOT:
            kind = "Spot Light";
            break;
        case WYLIGHT_DIRECTIONAL:
            kind = "Directional Light";
            break;
        case WYLIGHT_PARALLEL:
            kind = "Parallel Light";
            break;
        default:
            break;
        }
        if (kind) {
            ClassNameText() = kind;
            return ClassNameText().c_str();
        }
    }
    return ClassIDToDisplayName(cid);
}

// Uses the object's own name, or makes one from its class and its id in hex: an unnamed camera
// with id 26 becomes "Camera_1a". A null object gives an empty text. The result holds until the
// next call.
const char* GetObjectDisplayName(QzObject* object) {
    std::string& text = ObjectNameText();
    text.clear();
    if (!object) return text.c_str();
    if (const char* name = object->GetName()) {
        text = name;
    } else {
        char id[16];
        // The longest result is an underscore, eight hex digits and the terminator, ten characters
        // in all, so a 32-bit id fits the buffer.
        std::snprintf(id, sizeof id, "_%x", static_cast<unsigned>(object->GetID()));
        text = std::string(ClassIDToDisplayName(object->GetClassID())) + id;
    }
    return text.c_str();
}

// Related classes share an icon, for example the four animation classes 30 and the three sound
// classes 29. A class without a case gets 20. The numbers must stay in step with the order of the
// icons in the image list they index.
int ClassIDToIconIndex(QZ_CLASSID classId) {
    switch (classId) {
    case QZCID_BEHAVIOR:
        return 40;
    case QZCID_SCENE:
        return 3;
    case QZCID_OBJECTANIMATION:
    case QZCID_ANIMATION:
    case QZCID_IKANIMATION:
    case QZCID_KEYEDANIMATION:
        return 30;
    case QZCID_LEVEL:
        return 2;
    case QZCID_PLACE:
        return 4;
    case QZCID_GROUP:
        return 31;
    case QZCID_SOUND:
    case QZCID_WAVESOUND:
    case QZCID_MIDISOUND:
        return 29;
    case QZCID_2DENTITY:
    case QZCID_SPRITE:
    case QZCID_SPRITETEXT:
        return 13;
    case QZCID_MATERIAL:
        return 11;
    case QZCID_TEXTURE:
        return 12;
    case QZCID_MESH:
    case QZCID_PATCHMESH:
        return 6;
    case QZCID_3DENTITY:
    case QZCID_3DOBJECT:
        return 21;
    case QZCID_CAMERA:
    case QZCID_TARGETCAMERA:
        return 8;
    case QZCID_SPRITE3D:
        return 14;
    case QZCID_LIGHT:
    case QZCID_TARGETLIGHT:
        return 5;
    case QZCID_CHARACTER:
        return 15;
    case QZCID_BODYPART:
        return 48;
    case QZCID_CURVE:
        return 22;
    case QZCID_GRID:
        return 55;
    case QZCID_DATAARRAY:
        return 56;
    default:
        return 20;
    }
}

// ---------------------------------------------------------------- vector text

int ParseVectorText(const char* text, char separator, WyVector* out) {
    // On a refused argument the result is 0 and the vector keeps its old value.
    if (!text || !separator || !out) return 0;
    // The first and the last separator cut the text into x, y and z. With ',' the text "1,2,3"
    // gives (1, 2, 3). With one separator both pointers are equal, so "5,7" gives (5, 0, 7), and a
    // text without one, such as "4", gives (0, 0, 4).
    const char* first = std::strchr(text, separator);
    const char* last = std::strrchr(text, separator);
    // atof of an empty part reads 0, as an empty part should.
    auto number = [](const char* from, const char* to) {
        return static_cast<float>(std::atof(std::string(from, to).c_str()));
    };
    const char* end = text + std::strlen(text);
    const float z = number(last ? last + 1 : text, end);
    // There is a middle part only when two different separators were found. With more than two, as
    // in "1,2,3,4", the middle part is "2,3"; atof stops at the comma, so y is 2 and z is 4.
    const float y = first && last && first < last ? number(first + 1, last) : 0.0f;
    const float x = first ? number(text, first) : 0.0f;
    *out = WyVector(x, y, z);
    return 1;
}

int FormatVectorText(CUIKString* out, char separator, const WyVector* vector) {
    if (!out || !separator || !vector) return 0;
    // %g writes at most six significant digits, so (1, 2.5, -3) with ',' becomes "1,2.5,-3", but
    // 0.1234567 becomes 0.123457. Text read back by ParseVectorText can therefore differ slightly
    // from the vector it came from.
    out->Format("%g%c%g%c%g", static_cast<double>(vector->x), separator, static_cast<double>(vector->y), separator,
                static_cast<double>(vector->z));
    return 1;
}

// ---------------------------------------------------------------- reports

void ReportAddBehaviorError(QZERROR error, QzObject* object, QzBehavior* script, QzBehavior* behavior) {
    // The object is required even for the messages that name just the script and the behavior.
    if (!object) return;
    const std::string objectName = NameOf(object);
    const std::string scriptName = NameOf(script);
    const std::string behaviorName = NameOf(behavior);
    std::string line;
    // Which pointers are set picks the sentence: both mean a behavior going into a script, one
    // alone means that it was going onto the object. With neither, the line stays empty.
    if (error == QZERR_BEHAVIORNOTALLOWED) {
        if (script && behavior)
            line = "Incompatible Class, cannot add Behavior <" + behaviorName + "> to Script <" + scriptName + ">";
        else if (script)
            line = "Incompatible Class, cannot add Script <" + scriptName + "> to Object <" + objectName + ">";
        else if (behavior)
            line = "Incompatible Class, cannot add behavior <" + behaviorName + "> to Object <" + objectName + ">";
    } else if (error == QZERR_BEHAVIORREFUSED) {
        if (script && behavior)
            line = "Behavior add denied by behavior, cannot add Behavior <" + behaviorName + "> to script <" +
                   scriptName + ">";
        else if (behavior)
            line = "Behavior add denied by behavior, cannot add Behavior <" + behaviorName + "> to object <" +
                   objectName + ">";
        else if (script)
            line = "Behavior add denied a behavior in script, cannot add Script <" + scriptName + "> to Object <" +
                   objectName + ">";
    }
    // An error code other than the two above leaves the line empty and prints nothing, so a caller
    // can pass on whatever result it got.
    if (!line.empty()) PrintStatus(line.c_str(), 1);
}

// ---------------------------------------------------------------- scripts

QzBehavior* CreateScriptOnObject(QzObject* object) {
    // The class test is what makes the downcast below valid; an object outside that family gets no
    // script and the answer is null.
    if (!object || !QzIsChildClassOf(object, QZCID_BEOBJECT)) return nullptr;
    auto* owner = static_cast<QzBeObject*>(object);
    // Built from the display name, so an object without a name still gives a telling one, such as
    // "Camera_1a script".
    const std::string name = std::string(GetObjectDisplayName(object)) + " script";
    QzBehavior* script = CreateQzBehavior(name.c_str());
    if (!script) return nullptr;
    // The input, type, graph mode and compatible class are all set before AddScript, so the owner
    // is handed a finished script.
    script->CreateInput("Start");
    script->SetType(QZBEHAVIOR_TYPE_SCRIPT);
    script->UseGraph();
    script->SetCompatibleClassID(QZCID_BEOBJECT);
    owner->AddScript(script);
    PrintStatus((std::string("Script Added To : ") + NameOf(object)).c_str(), 0);
    // Sent after AddScript, so that a receiver looking up the id does not meet a script that is
    // still being set up.
    SendUINotification(UINotify::ObjectCreated, nullptr, IdWord(script->GetID()));
    return script;
}
