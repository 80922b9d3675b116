// Render states: state ids turned into OpenGL calls through the driver
// table, with a cache that keeps unchanged states away from OpenGL.
#pragma once

#include <cstdint>

namespace wy3d {

void BuildRenderStateTables();
// WyDevice_SetState / WyDevice_GetState without the device: 0 for an id
// without an operation, a value outside the operation's table, or no bound
// driver.
int SetRenderState(int state, uint32_t value);
int GetRenderState(int state, uint32_t* value);

// The setters that the drawing code calls directly; false when the value
// is refused.
bool SetTextureEnable(uint32_t v);
bool SetZEnable(uint32_t v);
bool SetFillMode(uint32_t v);
bool SetShadeMode(uint32_t v);
bool SetZWriteEnable(uint32_t v);
bool SetAlphaTestEnable(uint32_t v);
bool SetSrcBlend(uint32_t v);
bool SetDestBlend(uint32_t v);
bool SetTextureMapBlend(uint32_t v);
bool SetCullMode(uint32_t v);
bool SetZFunc(uint32_t v);
bool SetAlphaRef(uint32_t v);
bool SetAlphaFunc(uint32_t v);
bool SetAlphaBlendEnable(uint32_t v);
bool SetFogEnable(uint32_t v);
bool SetLighting(uint32_t v);
bool SetColorWriteEnable(uint32_t v);
bool SetBlendFactors(uint32_t source, uint32_t destination);
bool SetAlphaTest(uint32_t function, uint32_t reference);

void ApplyDefaultRenderStates();
void InvalidateRenderStateCache();

uint32_t GetFpuControlWord();
void SetFpuControlWord(uint32_t word);

}  // namespace wy3d
