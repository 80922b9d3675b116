// A driver with the table of the real one that draws nothing: it logs every
// call with its arguments and keeps just enough OpenGL state to answer the
// queries (switches, hints, fog colour, texture parameters, matrices), so
// that tests can check exactly what a caller issues.
//
// Log lines read "glName(arg,arg)": enumerants and bit masks in hexadecimal
// (0x0B71), other integers in decimal, floats with %g, arrays expanded.
// A draw from vertex arrays is logged, then followed by the calls it stands
// for (glBegin, each vertex's glColor, glTexCoord and glVertex, glEnd), so
// that a test reads the same vertices whichever way they were sent.
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "fendrel/Fendrel.h"
#include "fendrel/GlConstants.h"
#include "fendrel/SlotNames.h"

// GlInitDrv resets the shared State, fills its slot table and hands that table out; a caller then
// reaches the driver functions here by slot number. Slots with a function of their own log their
// arguments through Log and, where a later query or a test needs it, also update State. Draws from
// arrays are expanded by calling the same r functions that a direct caller would reach. The
// exported FendrelRecorder functions read the log and the last upload back, and set the modes and
// failures the driver answers with. Log takes a non-recursive lock itself, so code holding that
// lock must not call it.
#define FENDREL_EXPORT extern "C" __attribute__((visibility("default")))

using namespace fendrel::gl;

namespace {

// One object holds everything the recorder remembers, so that GlInitDrv can start over by
// assigning a fresh State. The initialisers below are therefore also the values after each start;
// a new member that must survive a restart has to be carried over there, as log and failInit are.
struct State {
    std::vector<std::string> log;
    std::vector<fendrel::Mode> modes{{640, 480, 60, 0x0C | 3}, {800, 600, 60, 0x0C | 3}};
    int enumCalls = 0;
    int initCalls = 0;
    int exitCalls = 0;
    bool failInit = false;
    // The array sits inside the one static State, so its address stays the same across restarts
    // and GlExitDrv can recognise the table by comparing pointers.
    void* table[fendrel::kSlotCount] = {};
    bool tableOut = false;
    // OpenGL state for the queries.
    std::set<GLenum> enabled{DITHER};
    // Holds only the targets set through glHint; rGetIntegerv supplies the answer for the rest.
    std::map<GLenum, GLint> hints;
    GLfloat fogColor[4] = {0, 0, 0, 0};
    GLenum matrixMode = MODELVIEW;
    // The matrix last given to glLoadMatrixf in projection mode, the identity until then.
    GLfloat projection[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // Key into texParams and borderColors. Zero is a usable key too: it is OpenGL's default
    // texture.
    GLuint boundTexture = 0;
    std::map<GLuint, std::map<GLenum, GLint>> texParams;
    std::map<GLuint, std::vector<GLfloat>> borderColors;
    // Starts at 1 because OpenGL reserves name 0. Names are handed out in rising order, and
    // rIsTexture relies on that.
    GLuint nextTexture = 1;
    GLuint nextList = 1;
    // A handle enters driverHandles when it is generated and loadedHandles once an image is
    // uploaded while it is current; deleting it removes it from both. These handles are numbered
    // apart from the names that rGenTextures gives out.
    std::set<uint32_t> driverHandles;
    std::set<uint32_t> loadedHandles;
    uint32_t currentHandle = 0;
    uint32_t nextHandle = 1;
    std::set<void*> contexts;
    // The mode each window was last changed to: a window reads back its own.
    std::map<void*, fendrel::Mode> windowModes;
    // Non-zero: the texture-memory slot reports the memory lost.
    bool textureMemoryLost = false;
    void* current = nullptr;
    // The pixels of the last image upload (BGRA words), width and height.
    std::vector<uint32_t> upload;
    int uploadWidth = 0;
    int uploadHeight = 0;
    int uploadRowLength = 0;
    // The vertex, colour and texture-coordinate arrays.
    struct Array {
        bool enabled = false;
        GLint size = 0;
        GLenum type = 0;
        GLsizei stride = 0;
        // The caller's own memory, not a copy: it is read when rDrawElements runs and must still
        // be valid then.
        const void* pointer = nullptr;
    };
    Array vertices, colours, texCoords;
};

// Built on first use, so the exported test functions can be called before GlInitDrv.
State& S() {
    static State s;
    return s;
}
std::mutex& Lock() {
    static std::mutex m;
    return m;
}

// Pads to at least four digits and grows beyond that when needed: 0x302 reads 0x0302 and 0x12345
// reads 0x12345.
std::string Hex(uint32_t v) {
    char b[16];
    std::snprintf(b, sizeof b, "0x%04X", v);
    return b;
}
std::string Dec(long long v) { return std::to_string(v); }
// Six significant digits without trailing zeros: 1.0f reads 1, and 0.1f reads 0.1 although its
// exact value is slightly larger. Expected strings in tests have to follow the same form.
std::string Flt(double v) {
    char b[32];
    std::snprintf(b, sizeof b, "%g", v);
    return b;
}
// The n values are joined by commas inside one string, so glColor4fv logs its array just as four
// separate arguments would look. A null pointer gives the single word null; otherwise n floats
// must be readable at p.
std::string Floats(const GLfloat* p, int n) {
    if (!p) return "null";
    std::string s;
    for (int i = 0; i < n; ++i) s += (i ? "," : "") + Flt(p[i]);
    return s;
}
std::string Ptr(const void* p) { return p ? "ptr" : "null"; }

// The line is put together before the lock is taken, so the lock covers just the append. The r and
// d functions call this before changing State, which puts a draw's own line ahead of the calls it
// expands to.
void Log(const char* name, std::initializer_list<std::string> args) {
    std::string line = name;
    line += '(';
    bool first = true;
    for (const auto& a : args) {
        if (!first) line += ',';
        line += a;
        first = false;
    }
    line += ')';
    std::lock_guard<std::mutex> g(Lock());
    S().log.push_back(std::move(line));
}

// For writing only: the subscripts create a missing entry as 0, which a query could not tell from
// a value that was set. rGetTexParameteriv uses find for that reason.
GLint& TexParam(GLenum pname) { return S().texParams[S().boundTexture][pname]; }

// --- the OpenGL functions a render engine calls, logged with arguments ----

void rAlphaFunc(GLenum f, GLclampf ref) { Log("glAlphaFunc", {Hex(f), Flt(ref)}); }
void rBegin(GLenum m) { Log("glBegin", {Hex(m)}); }
void rBindTexture(GLenum t, GLuint tex) {
    Log("glBindTexture", {Hex(t), Dec(tex)});
    // There is one binding whatever the target, and later parameter calls and queries apply to it.
    S().boundTexture = tex;
}
void rBlendFunc(GLenum s, GLenum d) { Log("glBlendFunc", {Hex(s), Hex(d)}); }
void rClear(GLbitfield m) { Log("glClear", {Hex(m)}); }
void rClearColor(GLclampf r, GLclampf g, GLclampf b, GLclampf a) {
    Log("glClearColor", {Flt(r), Flt(g), Flt(b), Flt(a)});
}
void rClearDepth(GLclampd d) { Log("glClearDepth", {Flt(d)}); }
void rClearStencil(GLint s) { Log("glClearStencil", {Dec(s)}); }
void rColor4f(GLfloat r, GLfloat g, GLfloat b, GLfloat a) { Log("glColor4f", {Flt(r), Flt(g), Flt(b), Flt(a)}); }
void rColor4fv(const GLfloat* v) { Log("glColor4fv", {Floats(v, 4)}); }
void rColor4ub(GLubyte r, GLubyte g, GLubyte b, GLubyte a) { Log("glColor4ub", {Dec(r), Dec(g), Dec(b), Dec(a)}); }
void rColorMask(GLboolean r, GLboolean g, GLboolean b, GLboolean a) {
    Log("glColorMask", {Dec(r), Dec(g), Dec(b), Dec(a)});
}
void rCullFace(GLenum m) { Log("glCullFace", {Hex(m)}); }
void rDeleteLists(GLuint l, GLsizei n) { Log("glDeleteLists", {Dec(l), Dec(n)}); }
// Logs the count and just the first name; the list is not read when it is null or the count is not
// positive.
void rDeleteTextures(GLsizei n, const GLuint* t) { Log("glDeleteTextures", {Dec(n), t && n > 0 ? Dec(t[0]) : "null"}); }
void rDepthFunc(GLenum f) { Log("glDepthFunc", {Hex(f)}); }
void rDepthMask(GLboolean f) { Log("glDepthMask", {Dec(f)}); }
void rDepthRange(GLclampd n, GLclampd f) { Log("glDepthRange", {Flt(n), Flt(f)}); }
void rDisable(GLenum c) {
    Log("glDisable", {Hex(c)});
    S().enabled.erase(c);
}
void rDrawBuffer(GLenum m) { Log("glDrawBuffer", {Hex(m)}); }
void rEnable(GLenum c) {
    Log("glEnable", {Hex(c)});
    // A set, not a counter: enabling twice still needs only one glDisable, as in OpenGL.
    S().enabled.insert(c);
}
void rEnd() { Log("glEnd", {}); }
void rFlush() { Log("glFlush", {}); }
void rFogf(GLenum p, GLfloat v) {
    // GL_FOG_MODE takes an enumerant passed as a float.
    Log("glFogf", {Hex(p), p == FOG_MODE ? Hex(static_cast<uint32_t>(v)) : Flt(v)});
}
void rFogfv(GLenum p, const GLfloat* v) {
    // Only the fog colour is an array of four. The other parameters are single values, and reading
    // four from them would run past the caller's variable.
    Log("glFogfv", {Hex(p), Floats(v, p == FOG_COLOR ? 4 : 1)});
    if (p == FOG_COLOR && v) std::memcpy(S().fogColor, v, sizeof S().fogColor);
}
void rFrontFace(GLenum m) { Log("glFrontFace", {Hex(m)}); }
void rFrustum(GLdouble l, GLdouble r, GLdouble b, GLdouble t, GLdouble n, GLdouble f) {
    Log("glFrustum", {Flt(l), Flt(r), Flt(b), Flt(t), Flt(n), Flt(f)});
}
GLuint rGenLists(GLsizei n) {
    Log("glGenLists", {Dec(n)});
    // Reserves n consecutive names and returns the first: from the start, a call for 3 returns 1
    // and the next call returns 4. A zero or negative count reserves nothing.
    GLuint first = S().nextList;
    S().nextList += static_cast<GLuint>(n > 0 ? n : 0);
    return first;
}
void rGenTextures(GLsizei n, GLuint* t) {
    Log("glGenTextures", {Dec(n)});
    for (GLsizei i = 0; t && i < n; ++i) t[i] = S().nextTexture++;
}
// The caller's buffer must hold 4 floats for the fog colour and 16 for the projection matrix; any
// other query writes one zero.
void rGetFloatv(GLenum p, GLfloat* v) {
    Log("glGetFloatv", {Hex(p)});
    if (!v) return;
    if (p == FOG_COLOR)
        std::memcpy(v, S().fogColor, sizeof S().fogColor);
    else if (p == PROJECTION_MATRIX)
        std::memcpy(v, S().projection, sizeof S().projection);
    else
        v[0] = 0;
}
void rGetIntegerv(GLenum p, GLint* v) {
    Log("glGetIntegerv", {Hex(p)});
    if (!v) return;
    // A hint set earlier wins. Otherwise OpenGL's hint targets, 0x0C50 to 0x0C54, answer 0x1100,
    // and any other enumerant answers 0.
    auto it = S().hints.find(p);
    *v = it != S().hints.end() ? it->second : (p >= 0x0C50 && p <= 0x0C54 ? GLint(0x1100) : 0);
}
const GLubyte* rGetString(GLenum n) {
    Log("glGetString", {Hex(n)});
    static const char renderer[] = "Fendrel recording driver";
    return reinterpret_cast<const GLubyte*>(renderer);
}
void rGetTexParameteriv(GLenum t, GLenum p, GLint* v) {
    Log("glGetTexParameteriv", {Hex(t), Hex(p)});
    if (!v) return;
    if (p == TEXTURE_BORDER_COLOR) {
        // The vector stays empty until a border colour is set for the bound texture, and four
        // zeros are answered until then. The caller's buffer needs room for four integers.
        auto& c = S().borderColors[S().boundTexture];
        for (int i = 0; i < 4; ++i) v[i] = c.size() == 4 ? static_cast<GLint>(c[i]) : 0;
        return;
    }
    auto& m = S().texParams[S().boundTexture];
    // An unset parameter is answered with a default below and is not entered into the map.
    auto it = m.find(p);
    if (it != m.end())
        *v = it->second;
    else if (p == TEXTURE_WRAP_S || p == TEXTURE_WRAP_T)
        *v = REPEAT;
    else
        *v = LINEAR;
}
void rHint(GLenum t, GLenum m) {
    Log("glHint", {Hex(t), Hex(m)});
    S().hints[t] = static_cast<GLint>(m);
}
GLboolean rIsEnabled(GLenum c) {
    Log("glIsEnabled", {Hex(c)});
    return S().enabled.count(c) ? 1 : 0;
}
GLboolean rIsTexture(GLuint t) {
    Log("glIsTexture", {Dec(t)});
    // Answers from the name counter: after three names have been generated the counter is 4, so 1
    // to 3 answer 1 while 0 and 4 answer 0.
    return t != 0 && t < S().nextTexture;
}
void rLoadIdentity() { Log("glLoadIdentity", {}); }
void rLoadMatrixf(const GLfloat* m) {
    Log("glLoadMatrixf", {Floats(m, 16)});
    // The matrix mode is tracked for this test: a model-view matrix loaded through the same call
    // must not replace the projection that rGetFloatv returns. The values are copied because the
    // caller may reuse its array.
    if (m && S().matrixMode == PROJECTION) std::memcpy(S().projection, m, sizeof S().projection);
}
void rMatrixMode(GLenum m) {
    Log("glMatrixMode", {Hex(m)});
    S().matrixMode = m;
}
void rOrtho(GLdouble l, GLdouble r, GLdouble b, GLdouble t, GLdouble n, GLdouble f) {
    Log("glOrtho", {Flt(l), Flt(r), Flt(b), Flt(t), Flt(n), Flt(f)});
}
void rPixelStorei(GLenum p, GLint v) {
    Log("glPixelStorei", {Hex(p), Dec(v)});
    // Remembered because KeepUpload needs it to step through the source rows, so it has to be set
    // before the upload it belongs to.
    if (p == UNPACK_ROW_LENGTH) S().uploadRowLength = v;
}
// Keeps a copy of 32-bit uploads for the tests to read.
void KeepUpload(int32_t w, int32_t h, uint32_t format, uint32_t type, const void* pixels) {
    // Cleared before the checks, so an upload with null pixels or in another format leaves nothing
    // kept and a test cannot mistake an earlier image for it.
    S().upload.clear();
    S().uploadWidth = S().uploadHeight = 0;
    if (!pixels || w <= 0 || h <= 0 || format != BGRA_EXT || type != UNSIGNED_BYTE) return;
    // Length of a source row in words, which can exceed the image's width when a part of a larger
    // picture is uploaded. With w = 2, h = 2 and a row length of 4, words 0, 1, 4 and 5 are kept;
    // with a row length of 0 it is words 0 to 3.
    const int row = S().uploadRowLength > 0 ? S().uploadRowLength : w;
    const auto* p = static_cast<const uint32_t*>(pixels);
    for (int y = 0; y < h; ++y)
        S().upload.insert(S().upload.end(), p + static_cast<size_t>(y) * row, p + static_cast<size_t>(y) * row + w);
    S().uploadWidth = w;
    S().uploadHeight = h;
}
void rPixelZoom(GLfloat x, GLfloat y) { Log("glPixelZoom", {Flt(x), Flt(y)}); }
void rPolygonMode(GLenum f, GLenum m) { Log("glPolygonMode", {Hex(f), Hex(m)}); }
void rPopMatrix() { Log("glPopMatrix", {}); }
void rPushMatrix() { Log("glPushMatrix", {}); }
void rScissor(GLint x, GLint y, GLsizei w, GLsizei h) { Log("glScissor", {Dec(x), Dec(y), Dec(w), Dec(h)}); }
void rShadeModel(GLenum m) { Log("glShadeModel", {Hex(m)}); }
void rTexCoord2f(GLfloat s, GLfloat t) { Log("glTexCoord2f", {Flt(s), Flt(t)}); }
void rTexCoord2fv(const GLfloat* v) { Log("glTexCoord2fv", {Floats(v, 2)}); }
void rTexEnvi(GLenum t, GLenum p, GLint v) { Log("glTexEnvi", {Hex(t), Hex(p), Hex(static_cast<uint32_t>(v))}); }
void rTexImage2D(GLenum t, GLint level, GLint internal, GLsizei w, GLsizei h, GLint border, GLenum format, GLenum type,
                 const void* pixels) {
    Log("glTexImage2D", {Hex(t), Dec(level), Hex(static_cast<uint32_t>(internal)), Dec(w), Dec(h), Dec(border),
                         Hex(format), Hex(type), Ptr(pixels)});
    // Both this and dTexImage end in KeepUpload, so the kept image is the latest one from either
    // route, at any mipmap level.
    KeepUpload(w, h, format, type, pixels);
}
void rTexParameteri(GLenum t, GLenum p, GLint v) {
    Log("glTexParameteri", {Hex(t), Hex(p), Hex(static_cast<uint32_t>(v))});
    TexParam(p) = v;
}
void rTexParameterfv(GLenum t, GLenum p, const GLfloat* v) {
    Log("glTexParameterfv", {Hex(t), Hex(p), Floats(v, p == TEXTURE_BORDER_COLOR ? 4 : 1)});
    if (p == TEXTURE_BORDER_COLOR && v) S().borderColors[S().boundTexture].assign(v, v + 4);
}
void rTexParameteriv(GLenum t, GLenum p, const GLint* v) {
    // Logs the first value only, even for a border colour, whose four values are all stored below.
    Log("glTexParameteriv", {Hex(t), Hex(p), v ? Dec(v[0]) : "null"});
    if (p == TEXTURE_BORDER_COLOR && v)
        S().borderColors[S().boundTexture] = {GLfloat(v[0]), GLfloat(v[1]), GLfloat(v[2]), GLfloat(v[3])};
}
void rVertex2i(GLint x, GLint y) { Log("glVertex2i", {Dec(x), Dec(y)}); }
void rVertex3fv(const GLfloat* v) { Log("glVertex3fv", {Floats(v, 3)}); }
void rVertex4fv(const GLfloat* v) { Log("glVertex4fv", {Floats(v, 4)}); }
void rViewport(GLint x, GLint y, GLsizei w, GLsizei h) { Log("glViewport", {Dec(x), Dec(y), Dec(w), Dec(h)}); }

// --- vertex arrays ---------------------------------------------------------

State::Array* ArrayOf(GLenum a) {
    switch (a) {
    case VERTEX_ARRAY:
        return &S().vertices;
    case COLOR_ARRAY:
        return &S().colours;
    case TEXTURE_COORD_ARRAY:
        return &S().texCoords;
    default:
        // Other arrays are not tracked: the callers skip a null result, so the call is logged and
        // changes nothing else.
        return nullptr;
    }
}
void rEnableClientState(GLenum a) {
    Log("glEnableClientState", {Hex(a)});
    if (State::Array* s = ArrayOf(a)) s->enabled = true;
}
void rDisableClientState(GLenum a) {
    Log("glDisableClientState", {Hex(a)});
    if (State::Array* s = ArrayOf(a)) s->enabled = false;
}
// Leaves the enabled flag alone, so a caller may set the pointer and enable the array in either
// order.
void SetArray(const char* name, State::Array& a, GLint size, GLenum type, GLsizei stride, const void* p) {
    Log(name, {Dec(size), Hex(type), Dec(stride), Ptr(p)});
    a.size = size;
    a.type = type;
    a.stride = stride;
    a.pointer = p;
}
void rVertexPointer(GLint size, GLenum type, GLsizei stride, const void* p) {
    SetArray("glVertexPointer", S().vertices, size, type, stride, p);
}
void rColorPointer(GLint size, GLenum type, GLsizei stride, const void* p) {
    SetArray("glColorPointer", S().colours, size, type, stride, p);
}
void rTexCoordPointer(GLint size, GLenum type, GLsizei stride, const void* p) {
    SetArray("glTexCoordPointer", S().texCoords, size, type, stride, p);
}
// Element turns away types other than floats and unsigned bytes before calling this, so the 4
// stands for a float.
size_t ElementSize(GLenum type) { return type == UNSIGNED_BYTE ? 1 : 4; }
// Element i of an array, or null when the array is off or not understood
// (only float arrays, and colours as bytes, are read).
const void* Element(const State::Array& a, GLuint i) {
    if (!a.enabled || !a.pointer || (a.type != FLOAT && a.type != UNSIGNED_BYTE)) return nullptr;
    // A stride of 0 means tightly packed elements, as in OpenGL. Three floats give 12 bytes, so
    // element 2 starts at byte 24; four colour bytes give 4, so it starts at byte 8.
    const size_t stride = a.stride ? static_cast<size_t>(a.stride) : static_cast<size_t>(a.size) * ElementSize(a.type);
    return static_cast<const uint8_t*>(a.pointer) + stride * i;
}
// The calls one array element stands for.
void LogElement(GLuint i) {
    // Colour and texture coordinate come before the vertex because glVertex takes whatever values
    // are current when it is issued. An array that is off adds no line.
    if (const void* c = Element(S().colours, i)) {
        if (S().colours.type == FLOAT) {
            rColor4fv(static_cast<const GLfloat*>(c));
        } else {
            const auto* b = static_cast<const GLubyte*>(c);
            rColor4ub(b[0], b[1], b[2], b[3]);
        }
    }
    // Element also lets byte arrays through for the sake of colours, so the type is checked again
    // here and for the vertices.
    if (const void* t = Element(S().texCoords, i); t && S().texCoords.type == FLOAT)
        rTexCoord2fv(static_cast<const GLfloat*>(t));
    if (const void* v = Element(S().vertices, i); v && S().vertices.type == FLOAT) {
        // Size 4 is logged as glVertex4fv and any other size as glVertex3fv, which reads three
        // floats.
        if (S().vertices.size == 4)
            rVertex4fv(static_cast<const GLfloat*>(v));
        else
            rVertex3fv(static_cast<const GLfloat*>(v));
    }
}
void rDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices) {
    Log("glDrawElements", {Hex(mode), Dec(count), Hex(type), Ptr(indices)});
    rBegin(mode);
    // Null indices or a count of zero still log the glBegin and glEnd pair, with nothing between
    // them.
    for (GLsizei k = 0; indices && k < count; ++k) {
        // The index type sets how far apart the indices lie: {0, 2} sent as 16-bit values logs
        // elements 0 and 2. Types other than short and byte are read as 32-bit.
        if (type == UNSIGNED_SHORT)
            LogElement(static_cast<const uint16_t*>(indices)[k]);
        else if (type == UNSIGNED_BYTE)
            LogElement(static_cast<const uint8_t*>(indices)[k]);
        else
            LogElement(static_cast<const uint32_t*>(indices)[k]);
    }
    rEnd();
}

// Every other OpenGL slot logs its name only.
template <int Slot>
void Unlogged() {
    // A call through the table does not say which slot it came from, so each slot gets its own
    // instantiation with the number built in.
    Log(fendrel::SlotName(Slot), {});
}
template <int... I>
void FillUnlogged(void** table, std::integer_sequence<int, I...>) {
    // An array rather than a fold: a fold of several hundred terms passes
    // some compilers' nesting limit.
    static constexpr void (*const kUnlogged[])() = {&Unlogged<I>...};
    // The sequence starts at 0, so a function's position in kUnlogged is its slot number. Slots
    // without a name become null.
    for (int slot = 0; slot < static_cast<int>(sizeof...(I)); ++slot)
        table[slot] = fendrel::SlotName(slot) ? reinterpret_cast<void*>(kUnlogged[slot]) : nullptr;
}

// --- the driver's own slots -------------------------------------------------

int dPresent(void* w) {
    Log("Present", {Ptr(w)});
    // Succeeds only for a window that dCreateContext has accepted and dDestroyContext has not
    // removed.
    return S().contexts.count(w) ? 1 : 0;
}
void dGenTextures(int32_t n, uint32_t* h) {
    Log("GenTextureHandles", {Dec(n)});
    for (int32_t i = 0; h && i < n; ++i) {
        // A deleted handle's number is not given out again before the next GlInitDrv.
        h[i] = S().nextHandle++;
        S().driverHandles.insert(h[i]);
    }
}
void dDeleteTextures(int32_t n, const uint32_t* h) {
    Log("DeleteTextureHandles", {Dec(n), h && n > 0 ? Dec(h[0]) : "null"});
    for (int32_t i = 0; h && i < n; ++i) {
        S().driverHandles.erase(h[i]);
        S().loadedHandles.erase(h[i]);
    }
}
uint8_t dIsTextureValid(uint32_t h) {
    Log("IsTextureHandleValid", {Dec(h)});
    return S().loadedHandles.count(h) ? 1 : 0;
}
void dBindTexture(uint32_t h) {
    Log("BindTextureHandle", {Dec(h)});
    S().currentHandle = h;
}
void dTexImage(uint32_t internal, int32_t w, int32_t h, uint32_t format, uint32_t type, const void* pixels) {
    Log("TexImage", {Hex(internal), Dec(w), Dec(h), Hex(format), Hex(type), Ptr(pixels)});
    KeepUpload(w, h, format, type, pixels);
    // Only a generated handle that has not been deleted can become valid. dBindTexture accepts any
    // number and deletion leaves currentHandle as it is, so the check has to be made here.
    if (S().driverHandles.count(S().currentHandle)) S().loadedHandles.insert(S().currentHandle);
}
void dBlit(const int32_t* s, const int32_t* d) {
    Log("Blit", {s ? Dec(s[0]) + "," + Dec(s[1]) + "," + Dec(s[2]) + "," + Dec(s[3]) : "null",
                 d ? Dec(d[0]) + "," + Dec(d[1]) + "," + Dec(d[2]) + "," + Dec(d[3]) : "null"});
}
int dEnumModes(const int32_t* filter, fendrel::EnumModesCallback cb) {
    Log("EnumModes", {Ptr(filter)});
    ++S().enumCalls;
    // Works on a copy, so the callback may change the list through FendrelRecorderSetModes without
    // upsetting the loop. The loop ends when the callback returns zero, or at once without a
    // callback; the result is 1 either way.
    std::vector<fendrel::Mode> modes = S().modes;
    for (const auto& m : modes)
        if (!cb || !cb(&m)) break;
    return 1;
}
int dCreateContext(void* w, const int32_t* request) {
    // Of the request only element 3 is logged, so a non-null request must have at least four
    // elements.
    Log("CreateContext", {Ptr(w), request ? Hex(static_cast<uint32_t>(request[3])) : "null"});
    if (!w) return 0;
    S().contexts.insert(w);
    return 1;
}
void dDestroyContext(void* w) {
    Log("DestroyContext", {Ptr(w)});
    S().contexts.erase(w);
    // Without this, a context created later for the same window would read back the old mode
    // instead of the default.
    S().windowModes.erase(w);
    if (S().current == w) S().current = nullptr;
}
int dGetMode(void* w, fendrel::Mode* m) {
    Log("GetMode", {Ptr(w)});
    if (!m || !S().contexts.count(w)) return 0;
    // A mode set through dChangeMode comes first, then the first entry of the mode list, then a
    // fixed 640 by 480 when that list is empty.
    if (auto it = S().windowModes.find(w); it != S().windowModes.end()) {
        *m = it->second;
        return 1;
    }
    *m = S().modes.empty() ? fendrel::Mode{640, 480, 60, 0x0C | 3} : S().modes.front();
    return 1;
}
int dMakeCurrent(void* w) {
    Log("MakeCurrent", {Ptr(w)});
    // A null window is accepted and means that no context is current. An unknown window fails and
    // leaves the current one in place.
    if (w && !S().contexts.count(w)) return 0;
    S().current = w;
    return 1;
}
int dTextureMemoryValid() {
    Log("TextureMemoryValid", {});
    return S().textureMemoryLost ? 0 : 1;
}
int dChangeMode(void* w, fendrel::Mode* m, uint32_t flags) {
    // The mode is logged as one argument, width x height / flags: 800 by 600 with flags 0x0F reads
    // 800x600/0x000F.
    Log("ChangeMode", {Ptr(w), m ? Dec(m->width) + "x" + Dec(m->height) + "/" + Hex(m->flags) : "null", Hex(flags)});
    if (!S().contexts.count(w)) return 0;
    // A null mode still succeeds but leaves the window's remembered mode alone.
    if (m) S().windowModes[w] = *m;
    return 1;
}

void BuildTable(void** t) {
    // Has to come first: it writes all slots from 0 to 343, and the calls below then replace those
    // that have a function of their own. Run later, it would overwrite them.
    FillUnlogged(t, std::make_integer_sequence<int, 344>{});
    // The cast drops the function's type, so the compiler cannot notice a wrong number; a caller
    // would then run another function with its arguments.
    auto put = [t](int slot, auto fn) {
        // The slot layout is fixed: a named function must sit in its own slot.
        t[slot] = reinterpret_cast<void*>(fn);
    };
    put(2, rAlphaFunc);
    put(5, rBegin);
    put(6, rBindTexture);
    put(8, rBlendFunc);
    put(11, rClear);
    put(13, rClearColor);
    put(14, rClearDepth);
    put(16, rClearStencil);
    put(38, rColor4f);
    put(39, rColor4fv);
    put(44, rColor4ub);
    put(50, rColorMask);
    put(52, rColorPointer);
    put(58, rCullFace);
    put(59, rDeleteLists);
    put(60, rDeleteTextures);
    put(61, rDepthFunc);
    put(62, rDepthMask);
    put(63, rDepthRange);
    put(64, rDisable);
    put(65, rDisableClientState);
    put(67, rDrawBuffer);
    put(68, rDrawElements);
    put(73, rEnable);
    put(74, rEnableClientState);
    put(75, rEnd);
    put(91, rFlush);
    put(92, rFogf);
    put(93, rFogfv);
    put(96, rFrontFace);
    put(97, rFrustum);
    put(98, rGenLists);
    put(99, rGenTextures);
    put(104, rGetFloatv);
    put(105, rGetIntegerv);
    put(122, rGetString);
    put(132, rGetTexParameteriv);
    put(133, rHint);
    put(148, rIsEnabled);
    put(150, rIsTexture);
    put(165, rLoadIdentity);
    put(167, rLoadMatrixf);
    put(182, rMatrixMode);
    put(197, rOrtho);
    put(203, rPixelStorei);
    put(206, rPixelZoom);
    put(208, rPolygonMode);
    put(213, rPopMatrix);
    put(218, rPushMatrix);
    put(259, rScissor);
    put(261, rShadeModel);
    put(275, rTexCoord2f);
    put(276, rTexCoord2fv);
    put(297, rTexCoordPointer);
    put(300, rTexEnvi);
    put(309, rTexImage2D);
    put(311, rTexParameterfv);
    put(312, rTexParameteri);
    put(313, rTexParameteriv);
    put(322, rVertex2i);
    put(329, rVertex3fv);
    put(337, rVertex4fv);
    put(342, rVertexPointer);
    put(343, rViewport);
    put(fendrel::kPresent, dPresent);
    put(fendrel::kGenTextures, dGenTextures);
    put(fendrel::kDeleteTextures, dDeleteTextures);
    put(fendrel::kIsTextureValid, dIsTextureValid);
    put(fendrel::kBindTexture, dBindTexture);
    put(fendrel::kTexImage, dTexImage);
    put(fendrel::kBlit, dBlit);
    put(fendrel::kEnumModes, dEnumModes);
    put(fendrel::kCreateContext, dCreateContext);
    put(fendrel::kDestroyContext, dDestroyContext);
    put(fendrel::kGetMode, dGetMode);
    put(fendrel::kMakeCurrent, dMakeCurrent);
    put(fendrel::kTextureMemoryValid, dTextureMemoryValid);
    put(fendrel::kChangeMode, dChangeMode);
}

}  // namespace

// The reset also covers the call counters, the mode list and the lost-memory switch, so a test has
// to set modes or memory loss after this call, while FendrelRecorderFailInit works before it.
FENDREL_EXPORT void** GlInitDrv(void* instance, void* window) {
    // A driver started again starts from its load: the process may keep
    // this library loaded between two render engines' starts. The log and
    // the test's request to fail stay.
    {
        // The block ends the lock before Log below takes it again; the mutex is not recursive, so
        // holding it any longer would deadlock.
        std::lock_guard<std::mutex> g(Lock());
        State fresh;
        // Moves the log into the fresh State so that the assignment below brings it back instead
        // of erasing it.
        std::swap(fresh.log, S().log);
        fresh.failInit = S().failInit;
        S() = std::move(fresh);
    }
    Log("GlInitDrv", {Ptr(instance), Ptr(window)});
    ++S().initCalls;
    // Tested after the reset, the log line and the count, so a refused start is still visible to a
    // test; the table then counts as not handed out.
    if (S().failInit) return nullptr;
    BuildTable(S().table);
    S().tableOut = true;
    return S().table;
}

// Clears no recorded state, so a test can still read the log, the upload and the counters
// afterwards. A foreign pointer is logged and counted but does not mark the table as returned.
FENDREL_EXPORT void GlExitDrv(void** table) {
    Log("GlExitDrv", {table == S().table ? "table" : Ptr(table)});
    ++S().exitCalls;
    if (table == S().table) S().tableOut = false;
}

// --- control of the recorder, for tests ------------------------------------

FENDREL_EXPORT int FendrelRecorderCallCount() {
    std::lock_guard<std::mutex> g(Lock());
    return static_cast<int>(S().log.size());
}
// The i-th logged call; null outside the log. Valid until the next call.
FENDREL_EXPORT const char* FendrelRecorderCall(int i) {
    std::lock_guard<std::mutex> g(Lock());
    // The text belongs to the log itself: a later append can move the strings and
    // FendrelRecorderClear destroys them, so a caller that needs it longer must copy it.
    return i >= 0 && i < static_cast<int>(S().log.size()) ? S().log[i].c_str() : nullptr;
}
FENDREL_EXPORT void FendrelRecorderClear() {
    std::lock_guard<std::mutex> g(Lock());
    // Empties the log alone; the OpenGL state, contexts, counters and kept upload stay, so a test
    // can clear after set-up and check only what follows.
    S().log.clear();
}
// The modes that the enumeration slot reports, in order.
FENDREL_EXPORT void FendrelRecorderSetModes(const fendrel::Mode* modes, int count) {
    // The list is copied. A count of zero or less empties it, after which the enumeration reports
    // no mode and still returns 1.
    S().modes.assign(modes, modes + (count > 0 ? count : 0));
}
// The pixels of the last 32-bit image upload, width x height words, top row
// first; null when none.
FENDREL_EXPORT const uint32_t* FendrelRecorderLastUpload(int* width, int* height) {
    if (width) *width = S().uploadWidth;
    if (height) *height = S().uploadHeight;
    // Points into the recorder's own buffer, which the next upload or GlInitDrv replaces. With
    // nothing kept, both sizes are 0.
    return S().upload.empty() ? nullptr : S().upload.data();
}
// Like the two counters after it, this counts from the most recent GlInitDrv.
FENDREL_EXPORT int FendrelRecorderEnumCount() { return S().enumCalls; }
FENDREL_EXPORT int FendrelRecorderInitCount() { return S().initCalls; }
FENDREL_EXPORT int FendrelRecorderExitCount() { return S().exitCalls; }
// Non-zero: GlInitDrv answers no table.
FENDREL_EXPORT void FendrelRecorderFailInit(int fail) { S().failInit = fail != 0; }
// Non-zero: the driver reports its texture memory lost until told otherwise.
FENDREL_EXPORT void FendrelRecorderLoseTextureMemory(int lost) { S().textureMemoryLost = lost != 0; }
// Non-zero while a table is handed out and not yet released.
FENDREL_EXPORT int FendrelRecorderTableOut() { return S().tableOut ? 1 : 0; }
