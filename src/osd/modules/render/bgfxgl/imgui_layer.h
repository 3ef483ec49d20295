// The ImGui context the bgfx renderer keeps alive for the debugger: the
// default font at the given size, its atlas uploaded as a layer texture.
#ifndef VEXO_OSD_MODULES_RENDER_BGFXGL_IMGUI_LAYER_H
#define VEXO_OSD_MODULES_RENDER_BGFXGL_IMGUI_LAYER_H

#include "bgfx/bgfx.h"

namespace bx { struct AllocatorI; }

void imguiCreate(float font_size = 18.0f, bx::AllocatorI *allocator = nullptr);
void imguiDestroy();
// the font atlas texture, invalid when no context exists
bgfx::TextureHandle imguiFontTexture();

#endif // VEXO_OSD_MODULES_RENDER_BGFXGL_IMGUI_LAYER_H
