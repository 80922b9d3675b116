/*
 * Keeps one record per class id with its parent, name, GUID and precomputed relations, so that a
 * kinship question is a single lookup. QzBuildClassTable enters the parents first, derives each
 * class's ancestors from them, turns these round into descendants and fills in names and GUIDs
 * last. The queries read the shared gTable and give a neutral answer while it is null or an id is
 * out of range. Nothing here locks the table.
 */
#include "Qz2/QzClassTable.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "Qz2/QzObject.h"
#include "core/QzClassTableBuild.h"

namespace {

constexpr int kSize = QZCID_TABLESIZE;
constexpr int kNameSize = 64;

// Both arrays are indexed by class id and include the class itself. For class 35 derivesFrom marks
// 35, 34, 33, 19 and 1; id 0 is not marked as an ancestor.
struct DerivationRow {
    std::int32_t computed;
    std::uint8_t derivesFrom[kSize];
    std::uint8_t derivedBy[kSize];
};

// One record per class id.
struct ClassRecord {
    QZ_CLASSID parent;
    char name[kNameSize];
    QzGUID guid;
    DerivationRow row;
};

// Made by QzBuildClassTable at library load and freed by QzFreeClassTable
// at unload; null outside, when every question answers "no class".
std::vector<ClassRecord>* gTable = nullptr;

// A GUID does not identify one class: 16, 17 and 18 share theirs, as do 33 and 50, and 1 and 51.
struct BuiltInClass {
    QZ_CLASSID id;
    const char* name;
    std::uint32_t g1, g2;
};

// Names (blanks included) and type GUIDs of the built-in classes.
constexpr BuiltInClass kClasses[] = {
    {1, "Base Object", 0x30EC20AB, 0x6DF6517D},
    {2, "Input Parameter", 0, 0},
    {3, "Output Parameter", 0, 0},
    {4, "Parameter Operation", 0, 0},
    {5, "State Object", 0xABE13353, 0xA2834124},
    {6, "Behavior Link", 0, 0},
    {7, "Behavior Prototype", 0, 0},
    {8, "Behavior", 0x7EA4176D, 0x1B405D30},
    {9, "Behavior Input-output", 0, 0},
    {10, "Scene", 0x25AE6BD7, 0x7C8F73A2},
    {11, "Invalid", 0, 0},
    {12, "Render Context", 0, 0},
    {13, "Kinematic Chain", 0x305B4E1C, 0x3DA07AE6},
    {14, "2D Curve", 0x20AD345D, 0x1AFB25B1},
    {15, "Object Animation", 0x43476550, 0x11E52C0E},
    {16, "Animation", 0x5BFA474D, 0x19E60236},
    {17, "IK Animation", 0x5BFA474D, 0x19E60236},
    {18, "Keyed Animation", 0x5BFA474D, 0x19E60236},
    {19, "Behavioral Object ", 0x71D80779, 0x402F42F3},
    {20, "Synchronisation Object", 0x2314A763, 0xC2F49238},
    {21, "Level", 0x10584787, 0x76932F77},
    {22, "Place", 0x249530ED, 0x4C0865F3},
    {23, "Group", 0x5C0F151B, 0x6F0547FD},
    {24, "Sound", 0x40194410, 0x3A773F80},
    {25, "Wave Sound", 0x4BF74E5E, 0x45F409EF},
    {26, "Midi Sound", 0x4B81218B, 0x2EB7145E},
    {27, "2D Entity", 0x181671E3, 0x1BDC1503},
    {28, "2D Sprite", 0x577E2EA8, 0x5B901969},
    {29, "2D Sprite Text", 0x5C2E69E3, 0xFE156F09},
    {30, "Material", 0x55AB12CD, 0x22AE6A8B},
    {31, "Texture", 0x155B2870, 0x183679F8},
    {32, "Mesh", 0x24535345, 0x65D15229},
    {33, "3D Entity", 0x5B8A05D5, 0x31EA28D4},
    {34, "Camera", 0x3CF24D6F, 0x216204F9},
    {35, "Target Camera", 0x11D87565, 0x5D0B7989},
    {36, "Curve Point", 0x5CC5194F, 0x72342879},
    {37, "3D Sprite", 0x23C8061B, 0x70033A27},
    {38, "Light", 0x4B6D412F, 0x5D1E1416},
    {39, "Target Light", 0x4E5F22FC, 0x194709D4},
    {40, "Character", 0x35985C64, 0x51AF1372},
    {41, "3D Object", 0x362E4DF8, 0x17443539},
    {42, "BodyPart", 0x4BA1010E, 0x7ABD6D02},
    {43, "Curve", 0x1072130B, 0x1F9572BA},
    {44, "2D Curve Point", 0x706F01C8, 0x25CF3086},
    {45, "Local Parameter", 0, 0},
    {46, "ObjectDeclaration", 0, 0},
    {47, "SceneObjectDescription", 0, 0},
    {48, "ZelkInterfaceObject", 0, 0},
    {49, "Critical Section", 0x9438212A, 0xC2F4312C},
    {50, "Grid", 0x5B8A05D5, 0x31EA28D4},
    {51, "GridLayer", 0x30EC20AB, 0x6DF6517D},
    {52, "Array", 0x024D52F1, 0x678223B2},
    {53, "Patch Mesh", 0x75FD45B5, 0x59E70E4B},
};

// Registration order of the built-in classes: (child, parent).
constexpr QZ_CLASSID kRegistration[][2] = {
    {1, 0},   {2, 1},   {44, 1},  {3, 1},   {4, 1},   {6, 1},   {7, 1},   {8, 1},   {9, 1},   {11, 0},  {12, 1},
    {13, 1},  {14, 1},  {15, 1},  {16, 1},  {19, 1},  {47, 1},  {46, 1},  {20, 1},  {5, 1},   {49, 1},  {48, 1},
    {51, 1},  {10, 19}, {21, 19}, {22, 19}, {23, 19}, {24, 19}, {27, 19}, {30, 19}, {31, 19}, {32, 19}, {33, 19},
    {52, 19}, {53, 32}, {34, 33}, {38, 33}, {36, 33}, {43, 33}, {41, 33}, {37, 33}, {40, 33}, {50, 33}, {42, 41},
    {35, 34}, {39, 38}, {28, 27}, {29, 28}, {25, 24}, {26, 24}, {17, 16}, {18, 16}, {45, 3},
};

bool InTable(QZ_CLASSID id) { return id >= 0 && id < kSize; }

// Checks nothing: callers make sure that gTable is set and the id passes InTable.
ClassRecord& Record(QZ_CLASSID id) { return (*gTable)[static_cast<std::size_t>(id)]; }

// Completes the parent's row first, copies it and adds the class itself; the copy would wipe a
// mark set earlier. The recursion makes the order of ids irrelevant, as with class 10, whose
// parent is 19. The computed flag keeps a row from being built twice.
void CompleteRow(QZ_CLASSID id, int depth) {
    DerivationRow& row = Record(id).row;
    if (id == 0 || row.computed) return;
    QZ_CLASSID parent = Record(id).parent;
    // A parent chain longer than the table can only be a cycle made by a
    // later registration; it ends here instead of recursing forever.
    if (InTable(parent) && parent != id && depth < kSize) {
        CompleteRow(parent, depth + 1);
        std::memcpy(row.derivesFrom, Record(parent).row.derivesFrom, kSize);
    }
    row.derivesFrom[id] = 1;
    row.computed = 1;
}

}  // namespace

// A repeated call starts afresh. If memory runs out, gTable is left null and the queries give
// their neutral answers.
void QzBuildClassTable() {
    QzFreeClassTable();
    gTable = new (std::nothrow) std::vector<ClassRecord>;
    if (!gTable) return;
    try {
        gTable->assign(kSize, ClassRecord{});
    } catch (const std::bad_alloc&) {
        QzFreeClassTable();
        return;
    }

    for (const auto& r : kRegistration) QzRegisterClassAsChildOf(r[0], r[1]);

    for (int id = 0; id < kSize; ++id) CompleteRow(id, 0);
    // This needs the finished derivesFrom rows of all classes: where i derives from c, c is
    // derived by i.
    for (int i = 0; i < kSize; ++i) {
        Record(i).row.derivedBy[i] = 1;
        for (int c = 0; c < kSize; ++c)
            if (Record(i).row.derivesFrom[c]) Record(c).row.derivedBy[i] = 1;
    }

    for (ClassRecord& r : *gTable) std::strcpy(r.name, "Invalid");
    for (const BuiltInClass& c : kClasses) {
        std::strcpy(Record(c.id).name, c.name);
        Record(c.id).guid = QzGUID(c.g1, c.g2);
    }
}

void QzFreeClassTable() {
    delete gTable;
    gTable = nullptr;
}

// Changes the parent only. The relation rows are worked out in QzBuildClassTable, so after a later
// call QzGetParentClassID follows the new parent while QzIsChildClassOf still answers from the old
// rows.
void QzRegisterClassAsChildOf(QZ_CLASSID child, QZ_CLASSID parent) {
    if (gTable && InTable(child)) Record(child).parent = parent;
}

int QzIsChildClassOf(QZ_CLASSID child, QZ_CLASSID parent) {
    // Callers pass ids of the table; anything else is no relation rather
    // than a read outside it.
    if (!gTable || !InTable(child) || !InTable(parent)) return 0;
    return Record(child).row.derivesFrom[parent];
}

int QzIsChildClassOf(QzObject* object, QZ_CLASSID parent) {
    return object ? QzIsChildClassOf(object->GetClassID(), parent) : 0;
}

// Asks whether other derives from id, the reverse of QzIsChildClassOf: (33, 34) gives 1 and (34,
// 33) gives 0.
int QzIsClassDerivedBy(QZ_CLASSID id, QZ_CLASSID other) {
    if (!gTable || !InTable(id) || !InTable(other)) return 0;
    return Record(id).row.derivedBy[other];
}

QZ_CLASSID QzGetParentClassID(QZ_CLASSID id) { return (gTable && InTable(id)) ? Record(id).parent : 0; }

QZ_CLASSID QzGetParentClassID(QzObject* object) { return object ? QzGetParentClassID(object->GetClassID()) : 0; }

QZ_CLASSID QzGetCommonParent(QZ_CLASSID a, QZ_CLASSID b) {
    // Both ids climb at the same pace. Ids with no common class other than
    // the root meet at 0 at the latest; the step bound ends any cycle that
    // a later registration could have made.
    for (int step = 0; step <= 2 * kSize; ++step) {
        // For 35 and 28 the pairs tried are (35, 28), (34, 27) and (33, 19); 33 derives from 19,
        // so the answer is 19. A class paired with its own ancestor gives that ancestor at once.
        if (QzIsChildClassOf(a, b)) return b;
        if (QzIsChildClassOf(b, a)) return a;
        if (a == 0 && b == 0) break;
        a = QzGetParentClassID(a);
        b = QzGetParentClassID(b);
    }
    return 0;
}

char* QzClassIDToString(QZ_CLASSID id) {
    static char kInvalidId[] = "Invalid Class Identifier";
    if (id <= 0 || id > QZCID_LASTBUILTIN || !gTable) return kInvalidId;
    // The pointer leads into the table's record and is valid only until the table is freed or
    // rebuilt.
    return Record(id).name;
}

QzGUID QzClassIDToTypeGuid(QZ_CLASSID id) { return (gTable && InTable(id)) ? Record(id).guid : QzGUID(); }
