// The ImGui context the bgfx renderer keeps alive for the debugger: the
// default font at the given size, its atlas uploaded as a layer texture,
// and each frame's draw lists rendered into a layer view. A sink installed
// in place of the layer takes the atlas and the draw lists instead, so
// frames run without a window.
#ifndef VEXO_OSD_MODULES_RENDER_BGFXGL_IMGUI_LAYER_H
#define VEXO_OSD_MODULES_RENDER_BGFXGL_IMGUI_LAYER_H

#include "bgfx/bgfx.h"

#include <cstdint>

namespace bx { struct AllocatorI; }
struct ImDrawData;

// Makes the context on the first call; a later call keeps the context and
// rebuilds only the font texture from the current atlas.
void imguiCreate(float font_size = 18.0f, bx::AllocatorI *allocator = nullptr);
// mouse position in pixels, button mask (bit 0 the left button), the wheel
// position, the display size, a typed character (0 or less for none) and
// the view the frame is drawn into
void imguiBeginFrame(std::int32_t mouse_x, std::int32_t mouse_y, std::uint8_t button, std::int32_t scroll,
		std::uint16_t width, std::uint16_t height, int input_char = -1, bgfx::ViewId view = 255);
// renders the frame: into the view, or to the sink
void imguiEndFrame();
// ends the context and releases the layer objects
void imguiDestroy();
// the font atlas texture, invalid when no context exists or a sink stands in
bgfx::TextureHandle imguiFontTexture();

class imgui_sink
{
public:
	virtual ~imgui_sink() = default;
	// the atlas each time the font texture is built, RGBA8 rows from the top
	virtual void font_atlas(int width, int height, const unsigned char *pixels) = 0;
	// one rendered frame
	virtual void frame(const ImDrawData &data) = 0;
};

// installed before imguiCreate and kept until uninstalled (null); while
// installed no layer call is made
void imguiSetSink(imgui_sink *sink);

#endif // VEXO_OSD_MODULES_RENDER_BGFXGL_IMGUI_LAYER_H
