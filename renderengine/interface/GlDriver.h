// The OpenGL driver binding: the driver library "Fendrel" beside the render
// engine, its table copied into the function pointers below, and the one
// driver object with its description.
//
// Every OpenGL call of the render engine goes through these pointers. They
// are null while no driver is bound; callers test Gl().Bound() first.
#pragma once

#include <cstdint>

#include "Wy3D/Wy3DRecords.h"
#include "fendrel/Fendrel.h"
#include "fendrel/GlConstants.h"

namespace wy3d {

using namespace fendrel::gl;

struct GlFunctions {
    void (*AlphaFunc)(GLenum, GLclampf);
    void (*Begin)(GLenum);
    void (*BindTexture)(GLenum, GLuint);
    void (*BlendFunc)(GLenum, GLenum);
    void (*Clear)(GLbitfield);
    void (*ClearColor)(GLclampf, GLclampf, GLclampf, GLclampf);
    void (*ClearDepth)(GLclampd);
    void (*ClearStencil)(GLint);
    void (*Color4f)(GLfloat, GLfloat, GLfloat, GLfloat);
    void (*Color4fv)(const GLfloat*);
    void (*Color4ub)(GLubyte, GLubyte, GLubyte, GLubyte);
    void (*ColorMask)(GLboolean, GLboolean, GLboolean, GLboolean);
    void (*ColorPointer)(GLint, GLenum, GLsizei, const void*);
    void (*CullFace)(GLenum);
    void (*DeleteLists)(GLuint, GLsizei);
    void (*DeleteTextures)(GLsizei, const GLuint*);
    void (*DepthFunc)(GLenum);
    void (*DepthMask)(GLboolean);
    void (*DepthRange)(GLclampd, GLclampd);
    void (*Disable)(GLenum);
    void (*DisableClientState)(GLenum);
    void (*DrawBuffer)(GLenum);
    void (*DrawElements)(GLenum, GLsizei, GLenum, const void*);
    void (*DrawPixels)(GLsizei, GLsizei, GLenum, GLenum, const void*);
    void (*Enable)(GLenum);
    void (*EnableClientState)(GLenum);
    void (*End)();
    void (*Flush)();
    void (*Fogf)(GLenum, GLfloat);
    void (*Fogfv)(GLenum, const GLfloat*);
    void (*FrontFace)(GLenum);
    void (*Frustum)(GLdouble, GLdouble, GLdouble, GLdouble, GLdouble, GLdouble);
    GLuint (*GenLists)(GLsizei);
    void (*GenTextures)(GLsizei, GLuint*);
    void (*GetFloatv)(GLenum, GLfloat*);
    void (*GetIntegerv)(GLenum, GLint*);
    const GLubyte* (*GetString)(GLenum);
    void (*GetTexParameteriv)(GLenum, GLenum, GLint*);
    void (*Hint)(GLenum, GLenum);
    GLboolean (*IsEnabled)(GLenum);
    GLboolean (*IsTexture)(GLuint);
    void (*LoadIdentity)();
    void (*LoadMatrixf)(const GLfloat*);
    void (*MatrixMode)(GLenum);
    void (*Ortho)(GLdouble, GLdouble, GLdouble, GLdouble, GLdouble, GLdouble);
    void (*PixelStorei)(GLenum, GLint);
    void (*PixelZoom)(GLfloat, GLfloat);
    void (*PolygonMode)(GLenum, GLenum);
    void (*PopAttrib)();
    void (*PopClientAttrib)();
    void (*PopMatrix)();
    void (*PushAttrib)(GLbitfield);
    void (*PushClientAttrib)(GLbitfield);
    void (*PushMatrix)();
    void (*RasterPos2i)(GLint, GLint);
    void (*ReadPixels)(GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*);
    void (*Scissor)(GLint, GLint, GLsizei, GLsizei);
    void (*ShadeModel)(GLenum);
    void (*StencilFunc)(GLenum, GLint, GLuint);
    void (*StencilOp)(GLenum, GLenum, GLenum);
    void (*TexCoord2f)(GLfloat, GLfloat);
    void (*TexCoord2fv)(const GLfloat*);
    void (*TexCoordPointer)(GLint, GLenum, GLsizei, const void*);
    void (*TexEnvi)(GLenum, GLenum, GLint);
    void (*TexImage2D)(GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum, const void*);
    void (*TexParameterfv)(GLenum, GLenum, const GLfloat*);
    void (*TexParameteri)(GLenum, GLenum, GLint);
    void (*Vertex2i)(GLint, GLint);
    void (*Vertex3fv)(const GLfloat*);
    void (*Vertex4fv)(const GLfloat*);
    void (*VertexPointer)(GLint, GLenum, GLsizei, const void*);
    void (*Viewport)(GLint, GLint, GLsizei, GLsizei);

    // The driver's own slots.
    fendrel::PresentFn Present;
    fendrel::GenTexturesFn GenTextureHandles;
    fendrel::DeleteTexturesFn DeleteTextureHandles;
    fendrel::IsTextureValidFn IsTextureHandleValid;
    fendrel::BindTextureFn BindTextureHandle;
    fendrel::TexImageFn TexImage;
    fendrel::BlitFn Blit;
    fendrel::EnumModesFn EnumModes;
    fendrel::CreateContextFn CreateContext;
    fendrel::DestroyContextFn DestroyContext;
    fendrel::GetModeFn GetMode;
    void* Slot355;
    void* Slot356;
    fendrel::MakeCurrentFn MakeCurrent;
    fendrel::TextureMemoryValidFn TextureMemoryValid;
    fendrel::ChangeModeFn ChangeMode;

    // The whole table as the driver gave it (slots 1 to 359), for the rest.
    void* slots[fendrel::kSlotCount];

    bool Bound() const { return Enable != nullptr; }
};

// The render engine's OpenGL entry points.
GlFunctions& Gl();

// The driver object: the description, the last render device, the textures
// in video memory and the table that "GlInitDrv" returned.
struct DriverObject {
    WyDriverDesc desc;
    WyDevice* lastRenderDevice = nullptr;
    WyArray* textures = nullptr;
    void** table = nullptr;
};
DriverObject& Driver();

// Loads "Fendrel" from the render engine's folder, runs "GlInitDrv" with
// the registered main window and copies its table into Gl(). Answers the
// table, null on failure (nothing then stays loaded).
void** LoadGLDriver();
// "GlExitDrv"(table), unloads the library and clears Gl().
void UnloadGLDriver(void** table);
// Unbinds the driver when bound and frees the mode and format lists and the
// texture code's scratch buffer.
void ReleaseDriver();

// Whether the driver could be loaded when the render engine was loaded.
bool DriverFoundAtLoad();

// Remembered by Wy3DRegisterMainWindow.
void* MainWindow();
void SetMainWindow(void* window, void* instance);

// The world matrix for objects drawn in world coordinates.
const WyMatrix& IdentityMatrix();

WyDriverDesc* GetDriverDescription();

// The texture-format code (0x8055-0x8058) as its masks, false for others.
bool TextureFormatFromCode(uint32_t code, WyImageDesc* desc);

}  // namespace wy3d
