// Mesh state and file chunks: flags, faces grouped by material, lines,
// vertices in the lit or prelit form, channels and (files only) weights.
#include <cstring>
#include <new>
#include <unordered_map>
#include <vector>

#include "Qz2/QzClassTable.h"
#include "Qz2/QzMaterial.h"
#include "Qz2/QzMesh.h"
#include "Qz2/QzStateChunk.h"
#include "Wy3D/Wy3DRecords.h"
#include "scene/QzMeshRender.h"

using namespace qzmesh;

namespace {

// WriteMeshData stamps this number on the chunk and ReadMeshData branches on it: 1 or above means
// packed vertices and faces grouped by material, anything lower means the first layout, with wider
// vertices and a material beside each face. A change to the layout below needs a higher number and
// a further branch in the reader.
constexpr std::int16_t kMeshChunkVersion = 1;

// Copies the bytes instead of converting the value, so negative zero and NaN patterns survive a
// save. 1.0f becomes 0x3F800000. A pointer cast would break the language's aliasing rules.
std::uint32_t Bits(float f) {
    std::uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

// Reverses Bits, so the packed vertex words come back bit for bit.
float Float(std::uint32_t u) {
    float f;
    std::memcpy(&f, &u, sizeof f);
    return f;
}

}  // namespace

// Serves in-memory state: the base class's part is produced first and handed to the mesh's chunk,
// then WriteMeshData adds the rest. Passing false keeps the weights out.
QzStateChunk* QzMesh::SaveState(std::uint32_t flags) {
    QzStateChunk* c = QzStartDerivedChunk(QZCID_MESH, QzBeObject::SaveState(flags));
    if (!c) return nullptr;
    WriteMeshData(c, false);
    c->CloseIfExactClass(GetClassID());
    return c;
}

// Takes the same steps as SaveState, but starts from the base class's file chunk and passes true,
// which lets the weights in.
QzStateChunk* QzMesh::Save(QzFile* file, std::uint32_t flags) {
    QzStateChunk* c = QzStartDerivedChunk(QZCID_MESH, QzBeObject::Save(file, flags));
    if (!c) return nullptr;
    WriteMeshData(c, true);
    c->CloseIfExactClass(GetClassID());
    return c;
}

// Writes each section behind an identifier, by which ReadMeshData looks it up. Sections may
// therefore be left out, and the order here need not match the order of reading: faces are written
// before vertices but read after them.
void QzMesh::WriteMeshData(QzStateChunk* c, bool file) {
    c->SetDataVersion(kMeshChunkVersion);
    // Taken once, so that the stored flags, the choice to write lines and the vertex form agree
    // with each other.
    const std::uint32_t meshFlags = GetFlags();
    c->WriteIdentifier(QZMESH_CHUNK_FLAGS);
    c->WriteDword(meshFlags);

    // Faces, grouped by material in order of first appearance.
    const int fc = GetFaceCount();
    WyFace* faces = GetFacesPtr();
    if (fc > 0 && faces) {
        // The two vectors run in parallel and keep first-appearance order, while the map only
        // finds a material's slot. Faces with materials A, B, A, C give groups A {0, 2}, B {1} and
        // C {3}. They are read back in the order 0, 2, 1, 3, so a face's index can change over a
        // save and load.
        std::vector<WyMaterial*> groupMaterial;
        std::vector<std::vector<int>> groupFaces;
        std::unordered_map<WyMaterial*, std::size_t> groupOf;
        for (int f = 0; f < fc; ++f) {
            // A null material is a key like any other, so faces without a material gather in a
            // group of their own.
            auto it = groupOf.find(faces[f].Material);
            if (it == groupOf.end()) {
                it = groupOf.emplace(faces[f].Material, groupMaterial.size()).first;
                groupMaterial.push_back(faces[f].Material);
                groupFaces.emplace_back();
            }
            groupFaces[it->second].push_back(f);
        }
        c->WriteIdentifier(QZMESH_CHUNK_FACES);
        // The total comes before the groups because the reader sizes its face array from it, then
        // holds the sum of the group counts against it.
        c->WriteInt(fc);
        c->WriteInt(static_cast<std::int32_t>(groupMaterial.size()));
        for (std::size_t g = 0; g < groupMaterial.size(); ++g) {
            c->WriteWyObject(groupMaterial[g]);
            c->WriteInt(static_cast<std::int32_t>(groupFaces[g].size()));
            c->Reserve(static_cast<std::uint32_t>(groupFaces[g].size() * 8));
            for (int f : groupFaces[g]) {
                const WyFace& face = faces[f];
                // Two 16-bit values share each word, the first in the low half. Indices 1, 2, 3
                // with edge flags 7 give 0x00020001 and 0x00070003. The cast to unsigned comes
                // before the shift, since an index of 0x8000 or more would otherwise be shifted
                // into the sign bit of an int.
                c->WriteDword(face.V[0] | (static_cast<std::uint32_t>(face.V[1]) << 16));
                c->WriteDword(face.V[2] | (static_cast<std::uint32_t>(face.EdgeFlags) << 16));
            }
        }
    }

    if (meshFlags & WYMESH_LINES) {
        const int lc = GetLineCount();
        WyLine* lines = GetLinesPtr();
        c->WriteIdentifier(QZMESH_CHUNK_LINES);
        // A missing line array gives a count of zero and an empty buffer, so the section keeps its
        // form. A line is two 16-bit indices, hence the 4 bytes.
        c->WriteInt(lines ? lc : 0);
        c->WriteBuffer(lines ? lc * 4 : 0, lines);
    }

    // Vertices: the lit form keeps normals, the prelit form the colours.
    const int vc = GetVertexCount();
    const bool lit = (meshFlags & WYMESH_PRELIT) == 0;
    c->WriteIdentifier(QZMESH_CHUNK_VERTICES);
    c->WriteInt(vc);
    // Position takes 3 words and texture coordinates 2. A normal adds 3, making 32 bytes, while
    // the two colours add 2, making 28. The reader must consume exactly the same words.
    c->Reserve(static_cast<std::uint32_t>(vc) * (lit ? 32u : 28u));
    for (int v = 0; v < vc; ++v) {
        WyVector p, n;
        float tu = 0.0f, tv = 0.0f;
        GetVertexPosition(v, &p);
        GetVertexTextureCoordinates(v, &tu, &tv, -1);
        c->WriteDword(Bits(p.x));
        c->WriteDword(Bits(p.y));
        c->WriteDword(Bits(p.z));
        if (lit) {
            GetVertexNormal(v, &n);
            c->WriteDword(Bits(n.x));
            c->WriteDword(Bits(n.y));
            c->WriteDword(Bits(n.z));
        } else {
            c->WriteDword(GetVertexColor(v));
            c->WriteDword(GetVertexSpecularColor(v));
        }
        c->WriteDword(Bits(tu));
        c->WriteDword(Bits(tv));
    }

    const int channels = GetChannelCount();
    if (channels > 0) {
        c->WriteIdentifier(QZMESH_CHUNK_CHANNELS);
        c->WriteInt(channels);
        for (int i = 0; i < channels; ++i) {
            // Zeroed first, so that a field GetChannel does not fill is written as zero and not as
            // stack contents.
            WyChannelDesc d{};
            GetChannel(i, &d);
            c->WriteWyObject(d.Material);
            c->WriteInt(d.Active);
            c->WriteInt(d.SourceBlend);
            c->WriteInt(d.DestBlend);
            // The vertex count is repeated for each channel, which lets the reader check every run
            // of pairs before looping over it.
            c->WriteInt(vc);
            for (int v = 0; v < vc; ++v) {
                float tu = 0.0f, tv = 0.0f;
                GetVertexTextureCoordinates(v, &tu, &tv, i);
                c->WriteFloat(tu);
                c->WriteFloat(tv);
            }
        }
    }

    if (file && weights_ && weightCount_ > 0) {
        c->WriteIdentifier(QZMESH_CHUNK_WEIGHTS);
        c->WriteInt(weightCount_);
        c->WriteBuffer(weightCount_ * 4, weights_);
    }
}

// Restores in-memory state. A null chunk is refused before the base class is touched, and false
// makes ReadMeshData drop the present channels and skip weights.
QZERROR QzMesh::ReadState(QzStateChunk* chunk) {
    if (!chunk) return QZERR_INVALIDPARAMETER;
    QzBeObject::ReadState(chunk);
    return ReadMeshData(chunk, false);
}

// Differs from ReadState in passing true: existing channels stay, one flag is masked out and
// weights are looked for.
QZERROR QzMesh::Load(QzStateChunk* chunk) {
    if (!chunk) return QZERR_INVALIDPARAMETER;
    QzBeObject::Load(chunk);
    return ReadMeshData(chunk, true);
}

// Looks up the sections in order of dependence: flags decide the vertex form and line mode, and
// the vertex count bounds the face and line indices. An absent section is skipped. A failure
// returns at once, and what earlier sections set stays in place.
QZERROR QzMesh::ReadMeshData(QzStateChunk* c, bool file) {
    const std::int16_t version = c->GetDataVersion();
    // AddChannel is called for each stored channel below, so restoring state onto a mesh that
    // still had its channels would pile new ones on the old.
    if (!file) RemoveAllChannels();

    if (c->SeekIdentifier(QZMESH_CHUNK_FLAGS)) {
        std::uint32_t f = c->ReadDword();
        // This flag is not carried over from a file, whereas restored state keeps it.
        if (file) f &= ~WYMESH_ALWAYSTRANSPARENT;
        SetFlags(f);
    }

    if (c->SeekIdentifier(QZMESH_CHUNK_VERTICES)) {
        int n = c->ReadInt();
        // Face and line indices are 16-bit and reach 65535 at most, so 65536 vertices are as many
        // as they can address.
        if (n < 0 || n > 65536) return QZERR_INVALIDFILE;
        // A vertex takes 7 words (prelit) or 8 (lit); 12 in the first layout.
        const std::uint32_t vertexWords = version >= 1 ? (GetLitMode() == WYMESH_LITMODE_LIT ? 8u : 7u) : 12u;
        // Comes before SetVertexCount, so that a corrupt count is refused before it sizes the
        // arrays.
        if (!c->CheckCount(n, vertexWords)) return QZERR_INVALIDFILE;
        if (SetVertexCount(n) != QZ_OK) return QZERR_RENDERENGINEERROR;
        if (version >= 1) {
            // Straight into the arrays, without raising change flags.
            const bool lit = GetLitMode() == WYMESH_LITMODE_LIT;
            // Each accessor returns a pointer and the byte stride to the next element, since
            // vertex data may be interleaved. At steps by that stride; plain indexing would land
            // in other fields.
            std::uint32_t ps = 0, ns = 0, cs = 0, ss = 0, ts = 0;
            WyVector* pos = GetPositionsPtr(&ps);
            WyVector* nor = lit ? GetNormalsPtr(&ns) : nullptr;
            std::uint32_t* col = lit ? nullptr : GetColorsPtr(&cs);
            std::uint32_t* spe = lit ? nullptr : GetSpecularColorsPtr(&ss);
            float* uv = GetTextureCoordinatesPtr(&ts, -1);
            for (int v = 0; v < n; ++v) {
                // Braces keep the reads in order.
                const float px{Float(c->ReadDword())}, py{Float(c->ReadDword())}, pz{Float(c->ReadDword())};
                WyVector p(px, py, pz);
                // An array may be null. The words are read all the same and dropped, because
                // skipping the read would shift every later value.
                if (pos) *At<WyVector>(pos, ps, v) = p;
                if (lit) {
                    const float nx{Float(c->ReadDword())}, ny{Float(c->ReadDword())}, nz{Float(c->ReadDword())};
                    WyVector nv(nx, ny, nz);
                    if (nor) *At<WyVector>(nor, ns, v) = nv;
                } else {
                    // Each declarator is complete before the next begins, so the colour is read
                    // ahead of the specular colour, as written.
                    std::uint32_t cv = c->ReadDword(), sv = c->ReadDword();
                    if (col) *At<std::uint32_t>(col, cs, v) = cv;
                    if (spe) *At<std::uint32_t>(spe, ss, v) = sv;
                }
                float tu = Float(c->ReadDword()), tv = Float(c->ReadDword());
                if (uv) {
                    At<float>(uv, ts, v)[0] = tu;
                    At<float>(uv, ts, v)[1] = tv;
                }
            }
        } else {
            for (int v = 0; v < n; ++v) {
                WyVector p, nv;
                // The first layout stores normal and colours together. Position and normal are
                // buffers of 3 words, each led by its size, so 4 + 4 + 2 colours + 2 coordinates
                // make the 12 words checked above.
                c->ReadAndFillBuffer(&p, sizeof p);
                c->ReadAndFillBuffer(&nv, sizeof nv);
                std::uint32_t cv = c->ReadDword(), sv = c->ReadDword();
                float tu = c->ReadFloat(), tv = c->ReadFloat();
                SetVertexTextureCoordinates(v, tu, tv, -1);
                SetVertexPosition(v, &p);
                // The normal is consumed in both modes but stored only when lit, since a prelit
                // mesh's normals overlap its colours.
                if (GetLitMode() == WYMESH_LITMODE_LIT) SetVertexNormal(v, &nv);
                SetVertexColor(v, cv);
                SetVertexSpecularColor(v, sv);
            }
        }
    }

    if (c->SeekIdentifier(QZMESH_CHUNK_FACES)) {
        const int f = c->ReadInt();
        // A face takes two words, five in the first layout (with its material).
        if (!c->CheckCount(f, version >= 1 ? 2u : 5u)) return QZERR_INVALIDFILE;
        if (f != 0) {
            if (SetFaceCount(f) != QZ_OK) return QZERR_RENDERENGINEERROR;
            WyFace* faces = GetFacesPtr();
            const int vc = GetVertexCount();
            bool bad = !faces;
            // Every index must lie below the vertex count as it stands after the vertex section.
            // With no vertices, every face fails.
            auto check = [&](const WyFace& face) { return face.V[0] < vc && face.V[1] < vc && face.V[2] < vc; };
            if (!bad && version >= 1) {
                const int groups = c->ReadInt();
                // A group takes its material and its face count.
                if (!c->CheckCount(groups, 2)) bad = true;
                // Runs on across the groups as the index of the next face to fill.
                int next = 0;
                for (int g = 0; g < groups && !bad; ++g) {
                    auto* material = static_cast<WyMaterial*>(c->ReadWyObject(QZCID_MATERIAL));
                    const int n = c->ReadInt();
                    // Stops a group from writing past the array. With 10 faces and 7 filled, a
                    // group of 4 is refused because only 3 places remain.
                    if (n < 0 || n > f - next) {
                        bad = true;
                        break;
                    }
                    for (int k = 0; k < n; ++k, ++next) {
                        std::uint32_t w0 = c->ReadDword(), w1 = c->ReadDword();
                        WyFace& face = faces[next];
                        face.V[0] = static_cast<std::uint16_t>(w0 & 0xFFFF);
                        face.V[1] = static_cast<std::uint16_t>(w0 >> 16);
                        face.V[2] = static_cast<std::uint16_t>(w1 & 0xFFFF);
                        face.EdgeFlags = static_cast<std::uint16_t>(w1 >> 16);
                        face.Material = material;
                        // Only notes the failure. The group's loop still runs to its end, which
                        // the test on n has bounded, and no further group is started.
                        if (!check(face)) bad = true;
                    }
                }
                // The groups must fill the array exactly. Groups of 2 and 1 for 4 faces leave next
                // at 3 and the last face unset. A negative group count skips the loop and is
                // caught here too.
                if (groups < 0 || next != f) bad = true;
            } else if (!bad) {
                for (int k = 0; k < f && !bad; ++k) {
                    WyFace& face = faces[k];
                    // In the first layout each index has a word to itself, of which the cast keeps
                    // the low 16 bits.
                    face.V[0] = static_cast<std::uint16_t>(c->ReadDword());
                    face.V[1] = static_cast<std::uint16_t>(c->ReadDword());
                    face.V[2] = static_cast<std::uint16_t>(c->ReadDword());
                    face.EdgeFlags = static_cast<std::uint16_t>(c->ReadDword());
                    face.Material = static_cast<WyMaterial*>(c->ReadWyObject(QZCID_MATERIAL));
                    if (!check(face)) bad = true;
                }
            }
            if (bad) {
                // Faces pointing past the vertices would be followed by every
                // drawing and test: refuse the whole face section.
                SetFaceCount(0);
                UnOptimize();
                return QZERR_INVALIDFILE;
            }
        }
        UnOptimize();
        // Normals are not stored with the faces, so they are worked out again from the positions
        // read above.
        if (!GetLineMode()) BuildFaceNormals();
    }

    // Line mode is tested first, so the section is not even sought for a mesh whose restored flags
    // leave it off.
    if (GetLineMode() && c->SeekIdentifier(QZMESH_CHUNK_LINES)) {
        const int l = c->ReadInt();
        // A line takes one word (two in the first layout) after the buffer's size.
        if (!c->CheckCount(l, version >= 1 ? 1u : 2u)) return QZERR_INVALIDFILE;
        if (SetLineCount(l) != QZ_OK) return QZERR_RENDERENGINEERROR;
        WyLine* lines = GetLinesPtr();
        if (l > 0 && lines) {
            if (version >= 1) {
                c->ReadAndFillBuffer(lines, static_cast<std::size_t>(l) * 4);
            } else {
                for (int k = 0; k < l; ++k) {
                    lines[k].V[0] = static_cast<std::uint16_t>(c->ReadDword());
                    lines[k].V[1] = static_cast<std::uint16_t>(c->ReadDword());
                }
            }
            // Both layouts are checked here, after reading. On a mesh of 5 vertices an index of 5
            // drops all the lines, not just the one at fault.
            const int vc = GetVertexCount();
            for (int k = 0; k < l; ++k) {
                if (lines[k].V[0] >= vc || lines[k].V[1] >= vc) {
                    SetLineCount(0);
                    LineChanged();
                    return QZERR_INVALIDFILE;
                }
            }
        }
        LineChanged();
    }

    if (c->SeekIdentifier(QZMESH_CHUNK_CHANNELS)) {
        const int count = c->ReadInt();
        // A channel takes its material, three settings and its pair count.
        if (!c->CheckCount(count, 5)) return QZERR_INVALIDFILE;
        for (int i = 0; i < count; ++i) {
            auto* material = static_cast<QzMaterial*>(c->ReadObject(QZCID_MATERIAL));
            int index = AddChannel(material, 1);
            // Read even when AddChannel returned a negative index, since the next channel starts
            // after this one's settings and pairs.
            std::int32_t active = c->ReadInt(), src = c->ReadInt(), dst = c->ReadInt();
            if (index >= 0) {
                ActivateChannel(index, active);
                SetChannelSourceBlend(index, src);
                SetChannelDestBlend(index, dst);
            }
            const int n = c->ReadInt();
            if (!c->CheckCount(n, 2)) return QZERR_INVALIDFILE;
            for (int k = 0; k < n; ++k) {
                float tu = c->ReadFloat(), tv = c->ReadFloat();
                // A channel the render engine refused has no set of its own:
                // its pairs must not land in the default set.
                if (index >= 0) SetVertexTextureCoordinates(k, tu, tv, index);
            }
        }
    }

    if (file && c->SeekIdentifier(QZMESH_CHUNK_WEIGHTS)) {
        const int w = c->ReadInt();
        if (w > 0 && !c->CheckCount(w, 1)) return QZERR_INVALIDFILE;
        if (w > 0) {
            // The new array is allocated and filled before the old one is released, so running out
            // of memory leaves the present weights intact.
            float* data = new (std::nothrow) float[static_cast<std::size_t>(w)];
            if (!data) return QZERR_OUTOFMEMORY;
            // Elements that the stored buffer does not reach stay zero instead of uninitialised.
            std::memset(data, 0, static_cast<std::size_t>(w) * 4);
            c->ReadAndFillBuffer(data, static_cast<std::size_t>(w) * 4);
            // The mesh owns this array, allocated with new[]. Pointer and count must change
            // together, as the writer sizes its buffer from the count.
            delete[] weights_;
            weights_ = data;
            weightCount_ = w;
        } else {
            ResizeWeights(0);
        }
    }
    return QZ_OK;
}
