// The import/export plug-in of ".x" files that the layout asks for at
// start-up. It reads and writes meshes in a small text form of our own:
//
//     zelkmesh 1
//     mesh <name>
//     v <x> <y> <z>           one line per vertex
//     f <a> <b> <c>           one line per triangle, vertex indices from 0
//     end
//
// Loading makes one engine mesh per block, with face normals; saving
// writes every mesh of the array and skips other objects.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "sys/files.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzErrors.h"
#include "Qz2/QzMesh.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzPlugin.h"
#include "WyVector.h"

namespace {

// Converts between a line-based text form and engine meshes behind a few exported C functions.
// Loading parses the whole file into MeshBlock records first and creates engine meshes afterwards,
// so a malformed file leaves the object array untouched. Saving writes the same tags that Parse
// accepts, with vertex indices counted from 0 inside each block, so a saved file can be read back.
constexpr char kExtensions[] = ".x";
constexpr char kDescription[] = "Zelk Mesh Text File (*.x)";
constexpr char kReaderName[] = "Zelk X Mesh Loader";
constexpr std::uint32_t kQzVersion = 0x24091999;

// Clears the field and copies at most size - 1 characters, which keeps a final zero even when the
// text is cut. The size must be at least 1.
void Fill(char* field, std::size_t size, const char* text) {
    std::memset(field, 0, size);
    std::strncpy(field, text, size - 1);
}

struct MeshBlock {
    std::string name;
    std::vector<WyVector> points;
    std::vector<int> faces;  // three per triangle
};

// Parses the whole file; false on any malformed line or bad index.
bool Parse(std::istream& in, std::vector<MeshBlock>* blocks) {
    std::string line;
    // Searching backwards from position 0 compares the start of the line and nothing else, so
    // trailing characters such as a carriage return do no harm.
    if (!std::getline(in, line) || line.rfind("zelkmesh 1", 0) != 0) return false;
    // Points into the vector that grows below. It stays valid because a block is added only while
    // no other is open, and the pointer is taken anew after each addition.
    MeshBlock* open = nullptr;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string tag;
        // Lines that are blank hold no tag and are skipped, inside a block as well as between
        // blocks.
        if (!(words >> tag)) continue;
        if (tag == "mesh") {
            if (open) return false;
            blocks->emplace_back();
            open = &blocks->back();
            // The name is the rest of the line, so it may contain spaces; a bare "mesh" leaves it
            // empty.
            std::getline(words >> std::ws, open->name);
        } else if (tag == "v" && open) {
            float x, y, z;
            if (!(words >> x >> y >> z)) return false;
            open->points.emplace_back(x, y, z);
        } else if (tag == "f" && open) {
            int a, b, c;
            if (!(words >> a >> b >> c)) return false;
            const int n = static_cast<int>(open->points.size());
            // Indices are checked against the vertices read so far in this block, so vertices must
            // precede the faces that use them. After three "v" lines, 0 to 2 pass and 3 rejects
            // the file.
            if (a < 0 || b < 0 || c < 0 || a >= n || b >= n || c >= n) return false;
            open->faces.insert(open->faces.end(), {a, b, c});
        } else if (tag == "end" && open) {
            open = nullptr;
        } else {
            return false;
        }
    }
    // A file that stops before its last "end" is rejected, while one with just the header line is
    // valid and yields no blocks.
    return open == nullptr;
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) int PluginDeclare(QzLoadSavePluginInfo* info) {
    if (!info) return QZERR_INVALIDPARAMETER;
    Fill(info->extensions, sizeof info->extensions, kExtensions);
    Fill(info->description, sizeof info->description, kDescription);
    Fill(info->readerName, sizeof info->readerName, kReaderName);
    info->word1 = 0;
    info->word2 = 0;
    return QZ_OK;
}

__attribute__((visibility("default"))) int PluginLoad(const char* path, QzObjectArray* objects, std::uint32_t,
                                                      QzCharacter*) {
    if (!path || !objects) return QZERR_INVALIDPARAMETER;
    std::ifstream in(zsys::NativePath(path));
    // A file that cannot be opened and one that Parse refuses give the same error, and both are
    // found before the first mesh is created.
    if (!in) return QZERR_INVALIDFILE;
    std::vector<MeshBlock> blocks;
    if (!Parse(in, &blocks)) return QZERR_INVALIDFILE;
    for (const MeshBlock& b : blocks) {
        QzMesh* mesh = CreateQzMesh(b.name.empty() ? nullptr : b.name.c_str());
        if (!mesh) return QZERR_OUTOFMEMORY;
        // The counts are set before vertices and faces are filled in by index.
        mesh->SetVertexCount(static_cast<int>(b.points.size()));
        for (size_t i = 0; i < b.points.size(); ++i) {
            WyVector p = b.points[i];
            mesh->SetVertexPosition(static_cast<int>(i), &p);
        }
        const int faces = static_cast<int>(b.faces.size() / 3);
        mesh->SetFaceCount(faces);
        for (int f = 0; f < faces; ++f)
            mesh->SetFaceVertexIndex(f, b.faces[3 * f], b.faces[3 * f + 1], b.faces[3 * f + 2]);
        // The text form stores no normals, so they are worked out once positions and faces are in
        // place.
        mesh->BuildFaceNormals();
        mesh->BuildNormals();
        objects->InsertRear(mesh);
    }
    return QZ_OK;
}

__attribute__((visibility("default"))) int PluginSave(const char* path, QzObjectArray* objects, std::uint32_t,
                                                      QzCharacter*) {
    if (!path || !objects) return QZERR_INVALIDPARAMETER;
    std::ofstream out(zsys::NativePath(path));
    if (!out) return QZERR_INVALIDFILE;
    out << "zelkmesh 1\n";
    // Walks the array with its own cursor, so the caller's position in it is lost.
    for (objects->Reset(); !objects->EndOfList(); objects->Next()) {
        QzObject* o = objects->GetData();
        if (!o || !QzIsChildClassOf(o, QZCID_MESH)) continue;
        auto* mesh = static_cast<QzMesh*>(o);
        // A missing name is written as nothing after the tag, and PluginLoad turns that empty name
        // back into a null one.
        out << "mesh " << (o->GetName() ? o->GetName() : "") << "\n";
        char text[128];
        for (int i = 0; i < mesh->GetVertexCount(); ++i) {
            WyVector p;
            mesh->GetVertexPosition(i, &p);
            // Nine significant digits are enough to restore a float exactly. A number takes at
            // most about 15 characters, as in -1.17549435e-38, so a line stays near 50 of the 128.
            std::snprintf(text, sizeof text, "v %.9g %.9g %.9g\n", p.x, p.y, p.z);
            out << text;
        }
        for (int f = 0; f < mesh->GetFaceCount(); ++f) {
            int a, b, c;
            mesh->GetFaceVertexIndex(f, &a, &b, &c);
            out << "f " << a << " " << b << " " << c << "\n";
        }
        out << "end\n";
    }
    return out ? QZ_OK : QZERR_INVALIDFILE;
}

__attribute__((visibility("default"))) std::uint32_t GetQzVersion() { return kQzVersion; }

}  // extern "C"
