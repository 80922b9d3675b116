// The built-in parameter types and enums, their string functions and the
// create, delete and save/load functions of the types that own something.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include <strings.h>

#include "Qz2/QzAttributeManager.h"
#include "Qz2/QzMessageManager.h"
#include "Qz2/QzObject.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzParameter.h"
#include "Qz2/QzParameterManager.h"
#include "Qz2/QzStateChunk.h"
#include "WyMatrix.h"
#include "behavior/QzParameterTypesPrivate.h"
#include "core/QzKernelPrivate.h"
#include "core/QzSceneServices.h"
#include "core/QzServiceManagers.h"
#include "win/winuser.h"

namespace {

// The same constant goes to CreateQzStateChunk and WriteIdentifier when saving and to
// SeekIdentifier when loading. If it changes, chunks saved before the change are no longer
// recognised and their members keep the values they had. The two constants below are bound to
// saved data in the same way.
constexpr std::uint32_t kStructChunk = 0x12348765;
constexpr std::uint32_t kObjectArrayChunk = 80;
constexpr std::uint32_t k2dCurveChunk = 14;
// Size of the types whose value is a raw pointer (object array, state chunk, pointer). It follows
// the platform, unlike the object types, whose value is a 4-byte id.
constexpr int kPointerSize = static_cast<int>(sizeof(void*));

// Reads the value into `out` (zero where the value is shorter).
template <typename T>
T ValueOf(QzParameterOut* p) {
    // T must be trivially copyable because its bytes are filled by memcpy. Starting from zeros
    // covers values that are missing or short: an 8-byte value read as three floats gives a third
    // float of 0.
    T out{};
    const void* data = p->GetReadDataPtr(0);
    int size = p->GetDataSize();
    // The size test must come first. The ternary mixes int with sizeof, so its result is unsigned
    // and a negative size would turn into a huge count.
    if (data && size > 0) std::memcpy(&out, data, size < static_cast<int>(sizeof out) ? size : sizeof out);
    return out;
}

// The answer of a string function in the value-to-text direction.
int Answer(const char* value, char* text) {
    // The returned length counts the terminating zero, so "TRUE" answers 5. A null text only
    // measures. No buffer size is passed in, so the caller has to supply at least that many bytes.
    std::size_t n = std::strlen(value) + 1;
    if (text) std::memcpy(text, value, n);
    return static_cast<int>(n);
}

// Null when the parameter's type index is not valid, which callers must test before they use
// ClassID or TableIndex.
const QZ_PARAMETER_TYPE* TypeOf(QzParameterOut* p) {
    QzParameterManager* pm = QzGetParameterManager();
    int type = p->GetType();
    return pm->IsValidType(type) ? pm->GetParameterTypeDescription(type) : nullptr;
}

// The pointer stored in a pointer-valued parameter.
template <typename T>
T* PointerOf(QzParameterOut* p) {
    // Goes to the value through the write pointer, where ValueOf goes through GetReadDataPtr. A
    // value too small for a pointer gives null instead of a partly read address.
    void* data = p->GetWriteDataPtr();
    if (!data || p->GetDataSize() < kPointerSize) return nullptr;
    T* out = nullptr;
    std::memcpy(&out, data, sizeof out);
    return out;
}

// Overwrites the stored pointer without releasing what it pointed to, so the delete functions
// fetch the old one with PointerOf before they store null.
void StorePointer(QzParameterOut* p, void* pointer) {
    void* data = p->GetWriteDataPtr();
    if (data && p->GetDataSize() >= kPointerSize) std::memcpy(data, &pointer, sizeof pointer);
}

// ---------------------------------------------------------------- numbers

int FloatString(QzParameterOut* p, char* text, int mode) {
    // The string functions here share one contract. QZ_PARAMFROMTEXT parses the text into the
    // parameter and answers 0; any other mode writes the value as text and answers its length with
    // the terminating zero, or just that length when text is null. KeyString departs from the
    // measuring part.
    if (!p) return 0;
    if (mode == QZ_PARAMFROMTEXT) {
        if (!text) return 0;
        float f = 0.0f;
        // sscanf answers 0 for text that is not a number and EOF for empty text, so both store 0
        // instead of leaving the old value.
        if (std::sscanf(text, "%f", &f) != 1) f = 0.0f;
        p->SetValue(&f, sizeof f);
        return 0;
    }
    char buffer[64];
    // "%g" keeps six significant digits, so 0.1234567 becomes "0.123457" and a value does not
    // always survive a trip through text exactly.
    std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(ValueOf<float>(p)));
    return Answer(buffer, text);
}

// The stored value is a fraction and the text is in percent: "50" is stored as 0.5, and 0.5 is
// written as "50". Code that reads the value directly must expect the fraction.
int PercentageString(QzParameterOut* p, char* text, int mode) {
    if (!p) return 0;
    if (mode == QZ_PARAMFROMTEXT) {
        if (!text) return 0;
        float f = 0.0f;
        if (std::sscanf(text, "%f", &f) != 1) f = 0.0f;
        f *= 0.01f;
        p->SetValue(&f, sizeof f);
        return 0;
    }
    char buffer[64];
    float percent = ValueOf<float>(p) * 100.0f;
    std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(percent));
    return Answer(buffer, text);
}

// Also the fallback of the enum and flags string functions, for types without a table record and,
// for enums, for texts and values that no item matches.
int IntegerString(QzParameterOut* p, char* text, int mode) {
    if (!p) return 0;
    if (mode == QZ_PARAMFROMTEXT) {
        if (!text) return 0;
        int v = 0;
        // Parsing stops at the first character that does not belong to the number, so "12abc"
        // stores 12, while "abc" stores 0.
        if (std::sscanf(text, "%d", &v) != 1) v = 0;
        p->SetValue(&v, sizeof v);
        return 0;
    }
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%d", ValueOf<std::int32_t>(p));
    return Answer(buffer, text);
}

int VectorString(QzParameterOut* p, char* text, int mode) {
    if (!p) return 0;
    if (mode == QZ_PARAMFROMTEXT) {
        if (!text) return 0;
        // Numbers that cannot be read stay 0, so "1,2" gives (1,2,0). The commas are literal in
        // the format: "1 2 3" stops after the first number and gives (1,0,0).
        float v[3] = {0, 0, 0};
        std::sscanf(text, "%f,%f,%f", &v[0], &v[1], &v[2]);
        p->SetValue(v, sizeof v);
        return 0;
    }
    // Laid out as three packed floats, the same 12 bytes the text direction stores and the
    // "Vector" row declares as its size.
    struct V3 {
        float x, y, z;
    } v = ValueOf<V3>(p);
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, "%g,%g,%g", static_cast<double>(v.x), static_cast<double>(v.y),
                  static_cast<double>(v.z));
    return Answer(buffer, text);
}

int Vector2DString(QzParameterOut* p, char* text, int mode) {
    if (!p) return 0;
    if (mode == QZ_PARAMFROMTEXT) {
        if (!text) return 0;
        float v[2] = {0, 0};  // numbers missing from the text give 0
        std::sscanf(text, "%f,%f", &v[0], &v[1]);
        p->SetValue(v, sizeof v);
        return 0;
    }
    struct V2 {
        float x, y;
    } v = ValueOf<V2>(p);
    // A "%g" number takes at most about 13 characters, so two of them and the comma fit well
    // within the buffer.
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "%g,%g", static_cast<double>(v.x), static_cast<double>(v.y));
    return Answer(buffer, text);
}

int ColorString(QzParameterOut* p, char* text, int mode) {
    if (!p) return 0;
    if (mode == QZ_PARAMFROMTEXT) {
        if (!text) return 0;
        int c[4] = {0, 0, 0, 0};  // numbers missing from the text give 0
        std::sscanf(text, "%d,%d,%d,%d", &c[0], &c[1], &c[2], &c[3]);
        float v[4];
        // The factor is 1/255: text holds components from 0 to 255 and the value holds floats from
        // 0 to 1. Nothing is clamped, so 510 is stored as about 2.0.
        for (int i = 0; i < 4; ++i) v[i] = static_cast<float>(c[i]) * 0.003921569f;
        p->SetValue(v, sizeof v);
        return 0;
    }
    struct C4 {
        float c[4];
    } v = ValueOf<C4>(p);
    char buffer[96];
    // The casts cut the fraction off instead of rounding: 0.5 * 255 = 127.5 is written as 127.
    std::snprintf(buffer, sizeof buffer, "%d,%d,%d,%d", static_cast<int>(v.c[0] * 255.0f),
                  static_cast<int>(v.c[1] * 255.0f), static_cast<int>(v.c[2] * 255.0f),
                  static_cast<int>(v.c[3] * 255.0f));
    return Answer(buffer, text);
}

int MatrixString(QzParameterOut* p, char* text, int mode) {
    if (!p) return 0;
    if (mode == QZ_PARAMFROMTEXT) {
        if (!text) return 0;
        float m[16] = {};  // numbers missing from the text give 0
        // sscanf stops at the first character that does not fit the pattern and leaves the rest of
        // m untouched. "[1,0,0,0]" alone therefore sets the first row and leaves the other twelve
        // numbers 0, not those of an identity matrix.
        std::sscanf(text, "[%f,%f,%f,%f][%f,%f,%f,%f][%f,%f,%f,%f][%f,%f,%f,%f]", &m[0], &m[1], &m[2], &m[3], &m[4],
                    &m[5], &m[6], &m[7], &m[8], &m[9], &m[10], &m[11], &m[12], &m[13], &m[14], &m[15]);
        p->SetValue(m, sizeof m);
        return 0;
    }
    struct M16 {
        float e[16];
    } m = ValueOf<M16>(p);
    double e[16];
    for (int i = 0; i < 16; ++i) {
        double d = m.e[i];
        // Magnitudes below 0.00001 are written as plain 0, so rounding residue such as -4.37e-08
        // from a rotation does not show in the text. Only the text is affected; the stored matrix
        // keeps its numbers.
        e[i] = (d < 0 ? -d : d) < static_cast<double>(1e-5f) ? 0.0 : d;
    }
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, "[%g,%g,%g,%g][%g,%g,%g,%g][%g,%g,%g,%g][%g,%g,%g,%g]", e[0], e[1], e[2], e[3],
                  e[4], e[5], e[6], e[7], e[8], e[9], e[10], e[11], e[12], e[13], e[14], e[15]);
    return Answer(buffer, text);
}

// The value is in radians and the text is "turns:degrees". "1:90" is (360 + 90) * 0.017453292,
// about 7.854, and that value is written back as "1:90".
int AngleString(QzParameterOut* p, char* text, int mode) {
    if (!p) return 0;
    if (mode == QZ_PARAMFROMTEXT) {
        if (!text) return 0;
        int turns = 0;
        float degrees = 0.0f;
        int read = std::sscanf(text, "%d:%f", &turns, &degrees);
        // A number without a colon is read as whole turns and the degrees stay 0, so a right angle
        // has to be written "0:90". Text that does not start with a number gives an angle of 0.
        if (read < 1) turns = 0;
        if (read < 2) degrees = 0.0f;
        float value = (static_cast<float>(turns * 360) + degrees) * 0.017453292f;
        p->SetValue(&value, sizeof value);
        return 0;
    }
    float degrees = ValueOf<float>(p) * 57.295776f;
    // The cast drops the fraction towards zero, so turns and remaining degrees carry the same
    // sign: -450 degrees gives -1.25, hence -1 turn and -90 degrees, written "-1:-90". Reading
    // adds the two parts and gets -450 again.
    int turns = static_cast<int>(degrees * 0.0027777778f);
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%d:%g", turns,
                  static_cast<double>(degrees - static_cast<float>(turns * 360)));
    return Answer(buffer, text);
}

int BooleanString(QzParameterOut* p, char* text, int mode) {
    if (!p) return 0;
    if (mode == QZ_PARAMFROMTEXT) {
        // Only the first four characters count, in either case, so "true" and "TRUE " both give 1.
        // Everything else gives 0, including "1". Unlike the number functions, a null text is not
        // ignored here but stores 0.
        std::int32_t v = (text && strncasecmp(text, "TRUE", 4) == 0) ? 1 : 0;
        p->SetValue(&v, sizeof v);
        return 0;
    }
    return Answer(ValueOf<std::int32_t>(p) ? "TRUE" : "FALSE", text);
}

int StringString(QzParameterOut* p, char* text, int mode) {
    if (!p) return 0;
    if (mode == QZ_PARAMFROMTEXT) {
        // The terminating zero is stored as part of the value, which lets readers treat the data
        // as a C string. The value takes the length of the text: "abc" stores 4 bytes.
        if (text) p->SetValue(text, static_cast<int>(std::strlen(text) + 1));
        return 0;
    }
    int size = p->GetDataSize();
    const void* data = p->GetReadDataPtr(0);
    if (!data || size <= 0) return 0;
    // Copies the whole stored value, not just the characters up to the zero, so the buffer must
    // hold GetDataSize bytes. The answer is that size too and can exceed the text's length plus
    // one.
    if (text) std::memcpy(text, data, size);
    return size;
}

int KeyString(QzParameterOut* p, char* text, int mode) {
    if (!p) return 0;
    if (mode == QZ_PARAMFROMTEXT) {
        if (!text) return 0;
        std::int32_t v = 0;
        // Only the first character is used. Mode 0 of MapVirtualKey turns a virtual-key code into
        // a scan code, and for capital letters and digits the code equals the character. The cast
        // to unsigned char keeps characters above 127 from becoming negative codes.
        if (text[0]) v = static_cast<std::int32_t>(MapVirtualKey(static_cast<unsigned char>(text[0]), 0));
        p->SetValue(&v, sizeof v);
        return 0;
    }
    // A null text answers 0 here instead of a length, so callers that measure first cannot learn
    // the needed size from this function.
    if (!text) return 0;
    int named = QzGetServiceManagers().InputGetKeyName(ValueOf<std::int32_t>(p), text);
    // Keys without a name give "None", so a caller that passes a buffer gets readable text in
    // either case.
    if (named <= 0) std::strcpy(text, "None");
    return static_cast<int>(std::strlen(text) + 1);
}

int ObjectString(QzParameterOut* p, char* text, int mode) {
    if (!p) return 0;
    if (mode == QZ_PARAMFROMTEXT) {
        if (!text) return 0;
        const QZ_PARAMETER_TYPE* t = TypeOf(p);
        // The name is looked up under the class id of the parameter's own type. When nothing is
        // found, id 0 is stored and replaces the previous reference.
        QzObject* o = t ? QzGetObjectByNameAndParentClass(text, t->ClassID, nullptr) : nullptr;
        QZ_ID id = o ? o->GetID() : 0;
        p->SetValue(&id, sizeof id);
        return 0;
    }
    QzObject* o = QzGetObject(ValueOf<QZ_ID>(p));
    // With no object or no name, nothing is written to text, so the caller must check for 0 before
    // using its buffer.
    if (!o || !o->GetName()) return 0;
    return Answer(o->GetName(), text);
}

int AttributeString(QzParameterOut* p, char* text, int mode) {
    if (!p) return 0;
    if (mode == QZ_PARAMFROMTEXT) {
        if (!text) return 0;
        // The name is only looked up, and whatever the manager answers is stored unchecked, even
        // for a name it does not know.
        std::int32_t v = QzGetAttributeManager()->GetAttributeTypeByName(text);
        p->SetValue(&v, sizeof v);
        return 0;
    }
    const char* name = QzGetAttributeManager()->GetAttributeNameByType(ValueOf<std::int32_t>(p));
    return name ? Answer(name, text) : 0;
}

int MessageString(QzParameterOut* p, char* text, int mode) {
    if (!p) return 0;
    if (mode == QZ_PARAMFROMTEXT) {
        if (!text) return 0;
        // The text goes to AddMessageType rather than to a plain lookup, so parsing a parameter's
        // text can change the message manager's list of types.
        std::int32_t v = QzGetMessageManager()->AddMessageType(text);
        p->SetValue(&v, sizeof v);
        return 0;
    }
    const char* name = QzGetMessageManager()->GetMessageTypeName(ValueOf<std::int32_t>(p));
    return name ? Answer(name, text) : 0;
}

// ---------------------------------------------------------------- owned values

QZERROR MatrixCreate(QzParameterOut* p) {
    if (!p) return QZERR_INVALIDPARAMETER;
    void* data = p->GetWriteDataPtr();
    if (data && p->GetDataSize() >= static_cast<int>(sizeof(WyMatrix))) {
        // A new matrix starts as identity, so a transform that uses it before anything is set
        // leaves points where they are. A value too small for a matrix is left untouched and still
        // answers QZ_OK.
        WyMatrix m;
        Wy3DMatrixIdentity(&m);
        std::memcpy(data, &m, sizeof m);
    }
    return QZ_OK;
}

QZERROR StateChunkCreate(QzParameterOut* p) {
    if (!p) return QZERR_INVALIDPARAMETER;
    QzStateChunk* chunk = CreateQzStateChunk(0);
    if (!chunk) return QZERR_OUTOFMEMORY;
    // From here the parameter owns the chunk through the pointer in its value, and
    // StateChunkDelete releases it.
    StorePointer(p, chunk);
    return QZ_OK;
}

void StateChunkDelete(QzParameterOut* p) {
    if (!p) return;
    QzStateChunk* chunk = PointerOf<QzStateChunk>(p);
    // The pointer is cleared before the chunk is released, so the parameter does not hold the
    // address of a deleted chunk at any moment.
    StorePointer(p, nullptr);
    DeleteQzStateChunk(chunk);
}

void StateChunkSaveLoad(QzParameterOut* p, QzStateChunk** chunk, int mode) {
    if (!p || !chunk) return;
    QzStateChunk* value = PointerOf<QzStateChunk>(p);
    if (mode == QZ_PARAMSAVE) {
        *chunk = value ? CreateQzStateChunk(value) : nullptr;
        return;
    }
    // Loading copies the content into the chunk the parameter already owns. The stored pointer
    // stays the same and the caller keeps its own chunk. Without a chunk made by StateChunkCreate,
    // nothing is loaded.
    if (value && *chunk) value->Clone(*chunk);
}

QZERROR ObjectArrayCreate(QzParameterOut* p) {
    if (!p) return QZERR_INVALIDPARAMETER;
    QzObjectArray* array = CreateQzObjectArray();
    if (!array) return QZERR_OUTOFMEMORY;
    // As with the state chunk, the value is just the address; the array itself lives on the heap
    // until ObjectArrayDelete runs.
    StorePointer(p, array);
    return QZ_OK;
}

void ObjectArrayDelete(QzParameterOut* p) {
    if (!p) return;
    QzObjectArray* array = PointerOf<QzObjectArray>(p);
    StorePointer(p, nullptr);
    if (array) DeleteQzObjectArray(array);
}

void ObjectArraySaveLoad(QzParameterOut* p, QzStateChunk** chunk, int mode) {
    if (!p || !chunk) return;
    QzObjectArray* array = PointerOf<QzObjectArray>(p);
    if (mode == QZ_PARAMSAVE) {
        QzStateChunk* c = CreateQzStateChunk(kObjectArrayChunk);
        if (c) {
            // The order matters: StartWrite opens the chunk, the identifier marks the spot that
            // the load branch seeks, the data follows it directly, and CloseChunk ends the
            // writing.
            c->StartWrite();
            c->WriteIdentifier(kObjectArrayChunk);
            c->WriteObjectArray(array);
            c->CloseChunk();
        }
        *chunk = c;
        return;
    }
    // Fills the existing array in place. If the parameter has no array or the chunk lacks the
    // identifier, the array keeps its content.
    if (array && *chunk && (*chunk)->SeekIdentifier(kObjectArrayChunk)) (*chunk)->ReadObjectArray(array);
}

QZERROR Curve2dCreate(QzParameterOut* p) {
    if (!p) return QZERR_INVALIDPARAMETER;
    QzObject* curve = QzGetSceneServices().Create2dCurve(nullptr);
    if (!curve) return QZERR_OUTOFMEMORY;
    // The parameter refers to its curve by id and not by address, so it works with ObjectString
    // and the other 4-byte object types. Unlike those, this type creates and destroys the object
    // it refers to.
    QZ_ID id = curve->GetID();
    void* data = p->GetWriteDataPtr();
    if (data && p->GetDataSize() >= 4) std::memcpy(data, &id, sizeof id);
    return QZ_OK;
}

// Answers 0 for a missing or too short value; Curve2dDelete takes 0 as "no curve".
QZ_ID StoredId(QzParameterOut* p) {
    QZ_ID id = 0;
    void* data = p->GetWriteDataPtr();
    if (data && p->GetDataSize() >= 4) std::memcpy(&id, data, sizeof id);
    return id;
}

void Curve2dDelete(QzParameterOut* p) {
    if (!p) return;
    if (QZ_ID id = StoredId(p)) QzDestroyObject(id);
}

void Curve2dSaveLoad(QzParameterOut* p, QzStateChunk** chunk, int mode) {
    if (!p || !chunk) return;
    QzObject* curve = QzGetObject(StoredId(p));
    if (mode == QZ_PARAMSAVE) {
        QzStateChunk* c = CreateQzStateChunk(k2dCurveChunk);
        if (!c) {
            *chunk = nullptr;
            return;
        }
        c->StartWrite();
        c->WriteIdentifier(k2dCurveChunk);
        // Every flag bit is set, which asks the curve for its complete state.
        QzStateChunk* sub = curve ? curve->SaveState(0xFFFFFFFF) : nullptr;
        if (!sub) {
            // Without a curve, or when it gives no state, an empty sub-chunk is written in its
            // place, so the layout stays the same and the ReadSubChunk of the load branch has
            // something to read.
            sub = CreateQzStateChunk(k2dCurveChunk);
            if (sub) {
                sub->StartWrite();
                sub->CloseChunk();
            }
        }
        c->WriteSubChunk(sub);
        // The sub-chunk is deleted right after it is written, so its content must already be in c.
        // The outer chunk is closed only after that.
        DeleteQzStateChunk(sub);
        c->CloseChunk();
        *chunk = c;
        return;
    }
    if (!*chunk || !(*chunk)->SeekIdentifier(k2dCurveChunk)) return;
    QzStateChunk* sub = (*chunk)->ReadSubChunk();
    // The state is read into the curve the parameter already has. If there is none, the state is
    // dropped, but the sub-chunk still has to be released below.
    if (sub && curve) curve->ReadState(sub);
    DeleteQzStateChunk(sub);
}

void PointerSaveLoad(QzParameterOut*, QzStateChunk** chunk, int mode) {
    // An address means nothing in a later run, so no chunk is produced for it. Loading does
    // nothing and the pointer keeps its current value.
    if (mode == QZ_PARAMSAVE && chunk) *chunk = nullptr;
}

// ---------------------------------------------------------------- the table

struct BuiltInType {
    const char* name;
    QzGUID guid;
    // Name of another row, or null for a type without a parent. GuidOfName compares it exactly, so
    // case and spaces must agree with that row's name.
    const char* parent;
    int size;
    std::uint32_t flags;
    QZ_CLASSID cid;
    // These four may be null. Types that own something need a matching set: what create makes,
    // destroy must release, and saveLoad has to read back what it wrote.
    QZ_PARAMETERSTRINGFUNCTION string;
    QZ_PARAMETERCREATEFUNCTION create;
    QZ_PARAMETERDELETEFUNCTION destroy;
    QZ_PARAMETERSAVELOADFUNCTION saveLoad;
};

// Short names that keep the rows of the table narrow; the "Buffer" row combines both.
constexpr std::uint32_t V = QZ_PARAMTYPE_VARSIZE, H = QZ_PARAMTYPE_HIDDEN;

// Rows are registered from top to bottom. A child may stand before its parent, as "2D Sprite" does
// before "2D Entity", because the parent's GUID is taken from this table and not from the manager.
// For rows using ObjectString, the class id also limits which objects a name can find.
const BuiltInType kTypes[] = {
    {"Null Param", {0x1CB10760, 0x419F50C5}, nullptr, 0, 0, 0, nullptr, nullptr, nullptr, nullptr},
    {"Buffer", {0x4D082C90, 0x0C8339A2}, nullptr, 10, V | H, 0, nullptr, nullptr, nullptr, nullptr},
    {"Float", {0x47884C3F, 0x432C2C20}, nullptr, 4, 0, 0, FloatString, nullptr, nullptr, nullptr},
    {"Angle", {0x11262CF5, 0x30B0233A}, "Float", 4, 0, 0, AngleString, nullptr, nullptr, nullptr},
    {"Integer", {0x5A5716FD, 0x44E276D7}, nullptr, 4, 0, 0, IntegerString, nullptr, nullptr, nullptr},
    {"Keyboard Key", {0xFA6E1BDD, 0x62D2ABD7}, "Integer", 4, 0, 0, KeyString, nullptr, nullptr, nullptr},
    {"Boolean", {0x1AD52A8E, 0x5E741920}, "Integer", 4, 0, 0, BooleanString, nullptr, nullptr, nullptr},
    {"String", {0x6BD010E2, 0x115617EA}, nullptr, 64, V, 0, StringString, nullptr, nullptr, nullptr},
    {"Vector", {0x48824EAE, 0x2FE47960}, nullptr, 12, 0, 0, VectorString, nullptr, nullptr, nullptr},
    {"Vector 2D", {0x4EFCB34A, 0x6079E42F}, nullptr, 8, 0, 0, Vector2DString, nullptr, nullptr, nullptr},
    {"Matrix", {0x643F046E, 0x65211B71}, nullptr, 64, 0, 0, MatrixString, MatrixCreate, nullptr, nullptr},
    {"Color(r,g,b,a)", {0x57D42FEE, 0x7CBB3B91}, nullptr, 16, 0, 0, ColorString, nullptr, nullptr, nullptr},
    {"Object Identifier", {0x71653557, 0x2D1B2E97}, nullptr, 4, H, 0, nullptr, nullptr, nullptr, nullptr},
    {"Box", {0x668649C8, 0x283E2EE1}, nullptr, 24, 0, 0, nullptr, nullptr, nullptr, nullptr},
    {"Basic Object", {0x30EC20AB, 0x6DF6517D}, nullptr, 4, 0, 1, ObjectString, nullptr, nullptr, nullptr},
    {"Behavioral Object", {0x71D80779, 0x402F42F3}, "Basic Object", 4, 0, 19, ObjectString, nullptr, nullptr, nullptr},
    {"Mesh", {0x24535345, 0x65D15229}, "Behavioral Object", 4, 0, 32, ObjectString, nullptr, nullptr, nullptr},
    {"Material", {0x55AB12CD, 0x22AE6A8B}, "Behavioral Object", 4, 0, 30, ObjectString, nullptr, nullptr, nullptr},
    {"Texture", {0x155B2870, 0x183679F8}, "Behavioral Object", 4, 0, 31, ObjectString, nullptr, nullptr, nullptr},
    {"2D Sprite", {0x577E2EA8, 0x5B901969}, "2D Entity", 4, 0, 28, ObjectString, nullptr, nullptr, nullptr},
    {"3D Entity", {0x5B8A05D5, 0x31EA28D4}, "Behavioral Object", 4, 0, 33, ObjectString, nullptr, nullptr, nullptr},
    {"Curve Point", {0x5CC5194F, 0x72342879}, "3D Entity", 4, 0, 36, ObjectString, nullptr, nullptr, nullptr},
    {"Light", {0x4B6D412F, 0x5D1E1416}, "3D Entity", 4, 0, 38, ObjectString, nullptr, nullptr, nullptr},
    {"Targeted Light", {0x4E5F22FC, 0x194709D4}, "Light", 4, 0, 39, ObjectString, nullptr, nullptr, nullptr},
    {"Camera", {0x3CF24D6F, 0x216204F9}, "3D Entity", 4, 0, 34, ObjectString, nullptr, nullptr, nullptr},
    {"Percentage", {0xF3C84B4E, 0x0FFACC34}, "Float", 4, 0, 0, PercentageString, nullptr, nullptr, nullptr},
    {"Targeted Camera", {0x11D87565, 0x5D0B7989}, "Camera", 4, 0, 35, ObjectString, nullptr, nullptr, nullptr},
    {"Message", {0x03881E12, 0x5BA34E2B}, nullptr, 4, 0, 0, MessageString, nullptr, nullptr, nullptr},
    {"3D Sprite ", {0x23C8061B, 0x70033A27}, "3D Entity", 4, 0, 37, ObjectString, nullptr, nullptr, nullptr},
    {"3D Object", {0x362E4DF8, 0x17443539}, "3D Entity", 4, 0, 41, ObjectString, nullptr, nullptr, nullptr},
    {"Character Body Part", {0x4BA1010E, 0x7ABD6D02}, "3D Object", 4, 0, 42, ObjectString, nullptr, nullptr, nullptr},
    {"Character", {0x35985C64, 0x51AF1372}, "3D Entity", 4, 0, 40, ObjectString, nullptr, nullptr, nullptr},
    {"Curve", {0x1072130B, 0x1F9572BA}, "3D Entity", 4, 0, 43, ObjectString, nullptr, nullptr, nullptr},
    {"2D Curve",
     {0x20AD345D, 0x1AFB25B1},
     "Basic Object",
     4,
     0,
     14,
     ObjectString,
     Curve2dCreate,
     Curve2dDelete,
     Curve2dSaveLoad},
    {"Level", {0x10584787, 0x76932F77}, "Behavioral Object", 4, 0, 21, ObjectString, nullptr, nullptr, nullptr},
    {"Place", {0x249530ED, 0x4C0865F3}, "Behavioral Object", 4, 0, 22, ObjectString, nullptr, nullptr, nullptr},
    {"Group", {0x5C0F151B, 0x6F0547FD}, "Behavioral Object", 4, 0, 23, ObjectString, nullptr, nullptr, nullptr},
    {"2D Entity", {0x181671E3, 0x1BDC1503}, "Behavioral Object", 4, 0, 27, ObjectString, nullptr, nullptr, nullptr},
    {"Text Sprite", {0x5C2E69E3, 0xFE156F09}, "2D Entity", 4, 0, 29, ObjectString, nullptr, nullptr, nullptr},
    {"Sound", {0x40194410, 0x3A773F80}, "Behavioral Object", 4, 0, 24, ObjectString, nullptr, nullptr, nullptr},
    {"Midi Sound", {0x4B81218B, 0x2EB7145E}, "Sound", 4, 0, 26, ObjectString, nullptr, nullptr, nullptr},
    {"Wave Sound", {0x4BF74E5E, 0x45F409EF}, "Sound", 4, 0, 25, ObjectString, nullptr, nullptr, nullptr},
    {"Object Animation", {0x43476550, 0x11E52C0E}, "Basic Object", 4, 0, 15, ObjectString, nullptr, nullptr, nullptr},
    {"Animation", {0x5BFA474D, 0x19E60236}, "Basic Object", 4, 0, 16, ObjectString, nullptr, nullptr, nullptr},
    {"Kinematic Chain", {0x305B4E1C, 0x3DA07AE6}, "Basic Object", 4, 0, 13, ObjectString, nullptr, nullptr, nullptr},
    {"Scene", {0x25AE6BD7, 0x7C8F73A2}, "Basic Object", 4, 0, 10, ObjectString, nullptr, nullptr, nullptr},
    {"Object Array",
     {0x71DF7142, 0xC437133A},
     nullptr,
     kPointerSize,
     0,
     0,
     nullptr,
     ObjectArrayCreate,
     ObjectArrayDelete,
     ObjectArraySaveLoad},
    {"Behavior", {0x286B19DB, 0x21185D4F}, "Basic Object", 4, 0, 8, ObjectString, nullptr, nullptr, nullptr},
    {"Synchronisation Object",
     {0x2314A763, 0xC2F49238},
     "Basic Object",
     4,
     0,
     20,
     ObjectString,
     nullptr,
     nullptr,
     nullptr},
    {"Critical Section", {0x9438212A, 0xC2F4312C}, "Basic Object", 4, 0, 49, ObjectString, nullptr, nullptr, nullptr},
    {"State", {0xABE13353, 0xA2834124}, "Basic Object", 4, 0, 5, ObjectString, nullptr, nullptr, nullptr},
    {"Attribute", {0x3EA34EE9, 0x09FA5366}, nullptr, 4, 0, 0, AttributeString, nullptr, nullptr, nullptr},
    {"Script", {0x7EA4176D, 0x1B405D30}, "Basic Object", 4, 0, 8, ObjectString, nullptr, nullptr, nullptr},
    {"State Chunk",
     {0x9FB5E33C, 0x134CB77E},
     nullptr,
     kPointerSize,
     H,
     0,
     nullptr,
     StateChunkCreate,
     StateChunkDelete,
     StateChunkSaveLoad},
    {"Array", {0x024D52F1, 0x678223B2}, "Behavioral Object", 4, 0, 52, ObjectString, nullptr, nullptr, nullptr},
    {"Patch Mesh", {0x75FD45B5, 0x59E70E4B}, "Mesh", 4, 0, 53, ObjectString, nullptr, nullptr, nullptr},
    {"Pointer", {0x50766059, 0x159D4BDE}, nullptr, kPointerSize, H, 0, nullptr, nullptr, nullptr, PointerSaveLoad},
};
// Stops the build when a row is added or lost by accident; a deliberate change has to update the
// number too.
static_assert(sizeof kTypes / sizeof kTypes[0] == 57, "57 built-in types");

// A zero GUID stands for "no parent". A misspelled parent name gives the same result without any
// error, so the type would be registered as a root type.
QzGUID GuidOfName(const char* name) {
    if (!name) return QzGUID{};
    for (const BuiltInType& b : kTypes)
        if (std::strcmp(b.name, name) == 0) return b.guid;
    return QzGUID{};
}

// The classes below behavioral objects, with their depth marks.
std::string BeObjectClassItems() {
    // The numbers repeat the class ids of kTypes, for instance 32 for "Mesh" and 38 for "Light",
    // while some names differ, such as "BodyPart". The compiler does not check the two tables
    // against each other.
    static const char* const kItems[] = {
        "Behavioral Object=19", "+Level=21",        "+Place=22",      "+Group=23",      "+Sound=24",
        "+-Wave Sound=25",      "+-Midi Sound=26",  "+2D Entity=27",  "+-2D Sprite=28", "+-2D Sprite Text=29",
        "+Material=30",         "+Texture=31",      "+Mesh=32",       "+3D Entity=33",  "+-Camera=34",
        "+--Target Camera=35",  "+-Curve Point=36", "+-3D Sprite=37", "+-Light=38",     "+--Target Light=39",
        "+-Character=40",       "+-3D Object=41",   "+--BodyPart=42", "+-Curve=43",
    };
    std::string text;
    constexpr int n = sizeof kItems / sizeof kItems[0];
    for (int i = 0; i < n; ++i) {
        text += kItems[i];
        // A comma separates the items and the last one gets only a space, so the list does not end
        // in an empty item. The tabs stand before the comma and so belong to the text of the
        // item's value.
        text += i + 1 < n ? " \t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t," : " ";
    }
    return text;
}

const QzBuiltInEnum* BuiltInEnums() {
    // Must be declared before kEnums, which keeps the pointer from c_str(). Being static, the
    // string lives as long as the table, so that pointer stays valid.
    static const std::string beObjectItems = BeObjectClassItems();
    static const QzBuiltInEnum kEnums[] = {
        {{0x0286652D, 0x5EA709C2}, "Direction", "X=1,-X=2,Y=3,-Y=4,Z=5,-Z=6"},
        {{0x3C2A6ACA, 0x6F0E5865},
         "Texture Blend Mode",
         "Decal=1,Modulate=2,DecalAlpha=3,ModulateAlpha=4,DecalMask=5,ModulateMask=6,Copy=7,Add=8"},
        {{0x2BD753B3, 0x563E5165},
         "Filter Mode",
         "Nearest=1,Linear=2,MipNearest=3,MipLinear=4,LinearMipNearest=5,LinearMipLinear=6"},
        {{0x089E28D4, 0x2EF031D2},
         "Blend Factor",
         "Zero=1,One=2,Source Color=3,Inverse Source Color=4,Source Alpha=5,Inverse Source Alpha=6,Destination "
         "Alpha=7,Inverse Destination Alpha=8,Destination Color=9,Inverse Destination Color=10,Source Alpha "
         "Saturation=11,Both Source Alpha=12,Both Inverse Source Alpha=13"},
        {{0x2B0F1617, 0x53CE1B0E}, "Fill Mode", "Point=1,WireFrame=2,Solid=3,OnlyZ=4"},
        {{0x6DD30F0A, 0x74671D2E}, "Lit Mode", "Prelit=0,Lit=1"},
        {{0x7990258F, 0x60326351}, "Shade Mode", "Flat=1,Gouraud=2,Phong=3"},
        {{0x080D38D5, 0x02CF7A30}, "Address Mode", "Wrap=1,Mirror=2,Clamp=3,Border=4"},
        {{0x14E14BD8, 0x32A738E7}, "Wrap Mode", "None=0,V Looping=1,U Looping=2,UV Looping=3"},
        {{0x1D1A3403, 0x535E7252}, "3DSprite Mode", "Billboard=0,XRotate=1,YRotate=2,Orientable=3"},
        {{0x686F28EF, 0x5ECC7766}, "Fog Mode", "None=0,Exponential=1,Exponential Squared=2,Linear=3"},
        {{0x4F0F4891, 0x340A05D1}, "Light Type", "Point=1,Spot=2,Directional=3,Parallel=4"},
        {{0x79B90856, 0x75D070FF},
         "Comparaison Operator",
         "Equal=1,Not Equal=2,Less than=3,Less or equal=4,Greater than=5,Greater or equal=6"},
        {{0x2CE46C85, 0x4B791332}, "Binary Operator", "+=1,-=2,*=3,/=4"},
        {{0x02011B99, 0x1EFB0B91}, "Sets Operator", "Union=1,Intersection=2,Substraction=3"},
        {{0x6E49509A, 0x2F067425},
         "Sprite Text Alignement",
         "Center=1,Left=2,Right=4,Top=8,Bottom=16,VCenter=32,HCenter=64"},
        {{0x19644E43, 0x4D6F6123}, "BeObject Derived Class", beObjectItems.c_str()},
    };
    return kEnums;
}

// ---------------------------------------------------------------- enums and flags

const QzEnumStruct* EnumRecord(QzParameterOut* p) {
    const QZ_PARAMETER_TYPE* t = TypeOf(p);
    // The index is checked against the Enums table only, so this suits enum types alone; an index
    // belonging to another kind of type could pick an unrelated record. Null sends the string
    // function to its integer fallback.
    if (!t || t->TableIndex < 0 || t->TableIndex >= NbEnumDefined) return nullptr;
    return &Enums[t->TableIndex];
}

const QzFlagsStruct* FlagsRecord(QzParameterOut* p) {
    const QZ_PARAMETER_TYPE* t = TypeOf(p);
    if (!t || t->TableIndex < 0 || t->TableIndex >= NbFlagsDefined) return nullptr;
    return &Flags[t->TableIndex];
}

// The result points into a table that can move when types are registered. Callers must take what
// they need from it before they create members.
const QzStructStruct* StructRecord(QzParameterOut* p) {
    const QZ_PARAMETER_TYPE* t = TypeOf(p);
    if (!t || t->TableIndex < 0 || t->TableIndex >= NbStructDefined) return nullptr;
    return &Structs[t->TableIndex];
}

// The member ids of a structure value (at most the members the value holds).
int MemberIds(QzParameterOut* p, const QzStructStruct& s, QZ_ID* ids) {
    int n = s.NbMembers;
    const void* data = p->GetReadDataPtr(0);
    // Each member takes one 4-byte id. A structure of three members whose value holds 8 bytes
    // answers 2. The array must have room for NbMembers ids, and entries from the returned count
    // on stay unset, so callers must not read them.
    int held = data ? p->GetDataSize() / 4 : 0;
    if (n > held) n = held;
    if (n > 0) std::memcpy(ids, data, n * sizeof(QZ_ID));
    return n;
}

}  // namespace

// ---------------------------------------------------------------- exported to the manager

int QzEnumStringFunction(QzParameterOut* p, char* text, int mode) {
    if (!p) return 0;
    const QzEnumStruct* e = EnumRecord(p);
    if (!e) return IntegerString(p, text, mode);
    if (mode == QZ_PARAMFROMTEXT) {
        if (!text) return 0;
        for (int i = 0; i < e->NbItems; ++i) {
            // Names must match exactly, including case, unlike the names of flags. For the
            // "Direction" items, "-X" stores 2.
            if (std::strcmp(e->Names[i], text) == 0) {
                std::int32_t v = e->Values[i];
                p->SetValue(&v, sizeof v);
                return 0;
            }
        }
        // Text that is no item's name is taken as a number, so "2" also selects the item with
        // value 2, and a word that matches nothing stores 0.
        return IntegerString(p, text, mode);
    }
    std::int32_t v = ValueOf<std::int32_t>(p);
    for (int i = 0; i < e->NbItems; ++i)
        if (e->Values[i] == v) return Answer(e->Names[i], text);
    // A value that no item has is written as a decimal number, which the text direction can read
    // back.
    return IntegerString(p, text, mode);
}

int QzFlagsStringFunction(QzParameterOut* p, char* text, int mode) {
    if (!p) return 0;
    const QzFlagsStruct* f = FlagsRecord(p);
    if (!f) return IntegerString(p, text, mode);
    if (mode == QZ_PARAMFROMTEXT) {
        if (!text) return 0;
        std::int32_t v = 0;
        const char* token = text;
        while (*token) {
            const char* end = std::strchr(token, ',');
            std::size_t length = end ? static_cast<std::size_t>(end - token) : std::strlen(token);
            // An empty part ends the reading: "A,,B" takes only A, and so does "A,".
            if (length == 0) break;
            for (int i = 0; i < f->NbItems; ++i) {
                // Comparing the lengths first keeps a mere beginning of a name from matching.
                // Spaces are not trimmed, so in "A, B" the second part is " B" and does not match
                // an item named "B". Unknown parts are skipped.
                if (std::strlen(f->Names[i]) == length && strncasecmp(f->Names[i], token, length) == 0) {
                    // Bits add up over the parts: items with values 2 and 8 together store 10.
                    v |= f->Values[i];
                    break;
                }
            }
            if (!end) break;
            token = end + 1;
        }
        p->SetValue(&v, sizeof v);
        return 0;
    }
    std::int32_t v = ValueOf<std::int32_t>(p);
    std::string joined;
    for (int i = 0; i < f->NbItems; ++i) {
        // One common bit is enough for an item to be listed. With items of value 1 and 3, a stored
        // 1 lists both. An item of value 0 is not listed, and a value without matching bits gives
        // an empty text, answered as length 1.
        if ((f->Values[i] & v) == 0) continue;
        if (!joined.empty()) joined += ',';
        joined += f->Names[i];
    }
    return Answer(joined.c_str(), text);
}

QZERROR QzStructCreateFunction(QzParameterOut* p) {
    if (!p) return QZERR_INVALIDPARAMETER;
    const QzStructStruct* s = StructRecord(p);
    if (!s) return QZERR_INVALIDPARAMETER;
    int n = s->NbMembers;
    // A structure without members is valid and its value stays as it is.
    if (n <= 0) return QZ_OK;
    // Taken before any member exists: creating one may register types and
    // move the tables.
    std::vector<std::string> names(n);
    std::vector<QzGUID> guids(s->Guids, s->Guids + n);
    for (int i = 0; i < n; ++i) names[i] = s->Names[i] ? s->Names[i] : "";
    QZ_ID* ids = new QZ_ID[n];
    for (int i = 0; i < n; ++i) {
        QzParameterOut* member = CreateQzParameterOut(names[i].c_str(), guids[i]);
        // A member that cannot be created leaves id 0 and creation goes on, still answering QZ_OK.
        // The other structure functions must therefore cope with ids that lead to no object.
        ids[i] = member ? member->GetID() : 0;
    }
    // The value becomes the list of ids in member order, 4 bytes each, so three members take 12
    // bytes. The member objects hold the real values.
    p->SetValue(ids, 4 * n);
    delete[] ids;
    return QZ_OK;
}

void QzStructDeleteFunction(QzParameterOut* p) {
    if (!p) return;
    const QzStructStruct* s = StructRecord(p);
    if (!s || s->NbMembers <= 0) return;
    QZ_ID* ids = new QZ_ID[s->NbMembers];
    // All ids are copied out before anything is destroyed, and neither the record nor the value is
    // read again during the loop.
    int n = MemberIds(p, *s, ids);
    void* data = p->GetWriteDataPtr();
    for (int i = 0; i < n; ++i) {
        if (ids[i]) QzDestroyObject(ids[i]);
        // Clearing each slot means a second call finds only zeros and does not destroy ids again.
        if (data) std::memset(static_cast<std::uint8_t*>(data) + 4 * i, 0, 4);
    }
    delete[] ids;
}

void QzStructSaveLoadFunction(QzParameterOut* p, QzStateChunk** chunk, int mode) {
    if (!p || !chunk) return;
    const QzStructStruct* s = StructRecord(p);
    if (!s) {
        if (mode == QZ_PARAMSAVE) *chunk = nullptr;
        return;
    }
    int count = s->NbMembers;
    // At least one element is allocated, so the delete at the end serves every path, including
    // structures without members.
    QZ_ID* ids = new QZ_ID[count > 0 ? count : 1];
    int n = count > 0 ? MemberIds(p, *s, ids) : 0;
    if (mode == QZ_PARAMSAVE) {
        QzStateChunk* c = CreateQzStateChunk(static_cast<QZ_CLASSID>(kStructChunk));
        if (c) {
            c->StartWrite();
            c->WriteIdentifier(kStructChunk);
            // The count lets the load branch recognise a structure whose number of members has
            // changed since the save.
            c->WriteDword(static_cast<std::uint32_t>(count));
            for (int i = 0; i < count; ++i) {
                QzObject* member = i < n ? QzGetObject(ids[i]) : nullptr;
                QzStateChunk* sub = member ? member->SaveState(0xFFFFFFFF) : nullptr;
                // Written even when the member is missing, so the sub-chunk at position i belongs
                // to member i when loading.
                c->WriteSubChunk(sub);
                DeleteQzStateChunk(sub);
            }
            c->CloseChunk();
        }
        *chunk = c;
    } else if (*chunk && (*chunk)->SeekIdentifier(kStructChunk)) {
        std::uint32_t stored = (*chunk)->ReadDword();
        // When the counts differ, nothing is loaded and the members keep their current values,
        // since positions could no longer be matched to members.
        if (count > 0 && stored == static_cast<std::uint32_t>(count)) {
            for (int i = 0; i < count; ++i) {
                // Read before the member is looked at, because each read moves on to the next
                // sub-chunk. Skipping it for a missing member would give the following members the
                // wrong states.
                QzStateChunk* sub = (*chunk)->ReadSubChunk();
                QzObject* member = i < n ? QzGetObject(ids[i]) : nullptr;
                if (member && sub) member->ReadState(sub);
                DeleteQzStateChunk(sub);
            }
        }
    }
    delete[] ids;
}

int QzStructStringFunction(QzParameterOut* p, char* text, int mode) {
    if (!p) return 0;
    const QzStructStruct* s = StructRecord(p);
    // A missing structure record answers -1, while a null parameter or a completed text-to-value
    // call answers 0.
    if (!s) return -1;
    int count = s->NbMembers;
    QZ_ID* ids = new QZ_ID[count > 0 ? count : 1];
    int n = count > 0 ? MemberIds(p, *s, ids) : 0;
    int answer = 0;
    if (mode == QZ_PARAMFROMTEXT) {
        const char* part = text;
        // Parts are handed out in member order, separated by semicolons: "1,2,3;TRUE" gives
        // "1,2,3" to the first member and "TRUE" to the second. Members beyond the last part keep
        // their values, and extra parts are ignored.
        for (int i = 0; part && i < count; ++i) {
            const char* end = std::strchr(part, ';');
            std::size_t length = end ? static_cast<std::size_t>(end - part) : std::strlen(part);
            // Leaves one byte of piece for the terminating zero. The rest of a longer part is
            // dropped, and the next part still starts after its semicolon.
            if (length > 255) length = 255;
            char piece[256];
            std::memcpy(piece, part, length);
            piece[length] = 0;
            auto* member = static_cast<QzParameterOut*>(nullptr);
            if (i < n) {
                QzObject* o = QzGetObject(ids[i]);
                // The class id is checked before the cast because an id may lead to any object;
                // only output and local parameters are used as QzParameterOut.
                if (o && (o->GetClassID() == QZCID_PARAMETEROUT || o->GetClassID() == QZCID_PARAMETERLOCAL))
                    member = static_cast<QzParameterOut*>(o);
            }
            // An empty part leaves its member alone, so "5;;7" changes the first and third members
            // only.
            if (member && length > 0) member->SetStringValue(piece);
            if (!end) break;
            part = end + 1;
        }
    } else {
        std::string joined;
        for (int i = 0; i < count; ++i) {
            // The separator depends on the position and not on the text so far, so missing members
            // still take up a part and the later ones keep their places.
            if (i) joined += ';';
            QzParameterOut* member = nullptr;
            if (i < n) {
                QzObject* o = QzGetObject(ids[i]);
                if (o && (o->GetClassID() == QZCID_PARAMETEROUT || o->GetClassID() == QZCID_PARAMETERLOCAL))
                    member = static_cast<QzParameterOut*>(o);
            }
            std::string piece;
            if (member) {
                // The member's text is measured first: a member's text never
                // runs past the buffer it is written into; it is then cut to
                // the 255 characters a member part holds.
                int need = member->GetStringValue(nullptr, 1);
                // At least 256 bytes are used even when measuring answers 0, which some string
                // functions do for a null buffer. Being filled with zeros, the buffer reads as an
                // empty string if nothing is written.
                std::string buffer(static_cast<std::size_t>(need > 256 ? need : 256), '\0');
                int got = member->GetStringValue(buffer.data(), 1);
                // The length is taken from the characters and not from got, which can count bytes
                // behind the terminating zero, as StringString does when it answers the whole
                // value's size.
                std::size_t length = std::strlen(buffer.c_str());
                piece = got > 0 ? buffer.substr(0, length > 255 ? 255 : length) : std::string("NULL");
            } else {
                piece = "NULL";
            }
            joined += piece;
        }
        // With its terminating zero the whole text takes at most 2048 bytes. A longer one is cut
        // there, possibly in the middle of a member's part.
        if (joined.size() > 2047) joined.resize(2047);
        answer = Answer(joined.c_str(), text);
    }
    delete[] ids;
    return answer;
}

// Must equal the number of entries in kEnums; no assertion ties the two together, so a new enum
// needs both places changed.
int QzBuiltInEnumCount() { return 17; }
// The index is not checked, so callers have to stay within 0 and QzBuiltInEnumCount() - 1.
const QzBuiltInEnum& QzBuiltInEnumAt(int index) { return BuiltInEnums()[index]; }

// Needs the parameter manager to exist already, as its pointer is used without a test.
void QzRegisterBuiltInParameterTypes() {
    QzParameterManager* pm = QzGetParameterManager();
    for (const BuiltInType& b : kTypes) {
        // Value-initialising clears the fields not set below. It also leaves a zero in the last
        // byte of TypeName, which strncpy would not write for a name that fills the whole length
        // it is given.
        QZ_PARAMETER_TYPE t{};
        t.Guid = b.guid;
        t.DerivedFrom = GuidOfName(b.parent);
        std::strncpy(t.TypeName, b.name, sizeof t.TypeName - 1);
        t.Valid = 1;
        t.DefaultSize = b.size;
        t.CreateDefaultFunction = b.create;
        t.DeleteFunction = b.destroy;
        t.SaveLoadFunction = b.saveLoad;
        t.StringFunction = b.string;
        t.TypeFlags = b.flags;
        t.ClassID = b.cid;
        pm->RegisterParameterType(&t);
    }
}
