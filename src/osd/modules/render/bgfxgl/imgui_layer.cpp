// The ImGui context over Debian's Dear ImGui: its font atlas lives as a
// layer texture for as long as the context does, and each frame's draw
// lists go into one view with one transient vertex and index range.
#include "imgui_layer.h"

#include "bx/bx.h"

#include <imgui.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

// Runs one ImGui context and turns its output into draw calls, or hands it to a sink. Creation
// sets up the context, the program and the font atlas; each frame then begins with input and a
// time step, and ends by rendering the draw data. All functions share s_state, whose view is set
// at frame begin and used at frame end. Frame calls without a context do nothing.
const char VERTEX_SHADER[] =
	"// vexo shader: vertex\n"
	"#version 330 core\n"
	"in vec2 a_position;\n"
	"in vec4 a_color0;\n"
	"in vec2 a_texcoord0;\n"
	"uniform mat4 u_modelViewProj;\n"
	"out vec4 v_color0;\n"
	"out vec2 v_texcoord0;\n"
	"void main()\n"
	"{\n"
	"\tv_color0 = a_color0;\n"
	"\tv_texcoord0 = a_texcoord0;\n"
	"\tgl_Position = u_modelViewProj * vec4(a_position, 0.0, 1.0);\n"
	"}\n";

const char FRAGMENT_SHADER[] =
	"// vexo shader: fragment\n"
	"#version 330 core\n"
	"in vec4 v_color0;\n"
	"in vec2 v_texcoord0;\n"
	"uniform sampler2D s_tex;\n"
	"out vec4 frag_color;\n"
	"void main()\n"
	"{\n"
	"\tfrag_color = texture(s_tex, v_texcoord0) * v_color0;\n"
	"}\n";

struct layer_state
{
	imgui_sink *sink = nullptr;
	// The handle's index doubles as the ImGui texture id, which submit_lists turns back into a
	// handle.
	bgfx::TextureHandle font = BGFX_INVALID_HANDLE;
	bgfx::ProgramHandle program = BGFX_INVALID_HANDLE;
	bgfx::UniformHandle sampler = BGFX_INVALID_HANDLE;
	bgfx::VertexLayout layout;
	bgfx::ViewId view = 255;
	// Counter reading at creation or at the latest frame begin, the start of the next time step.
	std::int64_t last_time = 0;
};

layer_state s_state;

// Reading the pixels makes ImGui build the atlas if needed, so fonts have to be added before this
// runs.
void build_font_texture()
{
	ImGuiIO &io = ImGui::GetIO();
	unsigned char *pixels = nullptr;
	int width = 0, height = 0;
	io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
	if (s_state.sink)
	{
		s_state.sink->font_atlas(width, height, pixels);
		// No texture exists on this path, so draw commands carry the fixed id 1.
		io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(std::uintptr_t(1)));
		return;
	}
	if (bgfx::isValid(s_state.font))
		bgfx::destroy(s_state.font);
	s_state.font = bgfx::createTexture2D(std::uint16_t(width), std::uint16_t(height), false, 1, bgfx::TextureFormat::RGBA8, 0,
			bgfx::copy(pixels, std::uint32_t(width * height * 4)));
	// Set again after every rebuild, because the new texture may have another index than the one
	// destroyed.
	io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(std::uintptr_t(s_state.font.idx)));
}

void create_program()
{
	// Has to match ImDrawVert byte for byte, since submit_lists copies vertices raw: 8 bytes of
	// position, 8 of texture coordinates, 4 of colour. The normalised flag turns colour bytes 0 to
	// 255 into 0.0 to 1.0 for the shader.
	s_state.layout.begin()
			.add(bgfx::Attrib::Position, 2, bgfx::AttribType::Float)
			.add(bgfx::Attrib::TexCoord0, 2, bgfx::AttribType::Float)
			.add(bgfx::Attrib::Color0, 4, bgfx::AttribType::Uint8, true)
			.end();
	const bgfx::ShaderHandle vsh = bgfx::createShader(bgfx::copy(VERTEX_SHADER, sizeof(VERTEX_SHADER)));
	const bgfx::ShaderHandle fsh = bgfx::createShader(bgfx::copy(FRAGMENT_SHADER, sizeof(FRAGMENT_SHADER)));
	// The last argument ties the shaders' lifetime to the program, so no shader handles are kept
	// for imguiDestroy.
	s_state.program = bgfx::createProgram(vsh, fsh, true);
	s_state.sampler = bgfx::createUniform("s_tex", bgfx::UniformType::Sampler);
}

void submit_lists(const ImDrawData &data)
{
	const float width = data.DisplaySize.x, height = data.DisplaySize.y;
	// An empty display would divide by zero in the projection below.
	if (width <= 0.0f || height <= 0.0f || !data.TotalVtxCount || !data.TotalIdxCount)
		return;
	const bgfx::ViewId view = s_state.view;
	bgfx::setViewRect(view, 0, 0, std::uint16_t(width), std::uint16_t(height));
	static const float identity[16] = { 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1 };
	const float left = data.DisplayPos.x, top = data.DisplayPos.y;
	// Maps the display rectangle to clip space with y downwards. With left 100 and width 800, x
	// 100 gives 0.25 - 1.25 = -1 and x 900 gives 2.25 - 1.25 = 1.
	const float ortho[16] = {
		2.0f / width, 0, 0, 0,
		0, -2.0f / height, 0, 0,
		0, 0, 1, 0,
		-1.0f - 2.0f * left / width, 1.0f + 2.0f * top / height, 0, 1 };
	bgfx::setViewTransform(view, identity, ortho);

	const std::uint32_t vertices = std::uint32_t(data.TotalVtxCount), indices = std::uint32_t(data.TotalIdxCount);
	// If the whole frame does not fit, nothing of it is drawn.
	if (bgfx::getAvailTransientVertexBuffer(vertices, s_state.layout) < vertices || bgfx::getAvailTransientIndexBuffer(indices) < indices)
		return;
	bgfx::TransientVertexBuffer tvb;
	bgfx::TransientIndexBuffer tib;
	bgfx::allocTransientVertexBuffer(&tvb, vertices, s_state.layout);
	bgfx::allocTransientIndexBuffer(&tib, indices);

	const std::uint64_t state = BGFX_STATE_WRITE_RGB | BGFX_STATE_WRITE_A
			| BGFX_STATE_BLEND_FUNC(BGFX_STATE_BLEND_SRC_ALPHA, BGFX_STATE_BLEND_INV_SRC_ALPHA);
	// Where the current list starts in the shared buffers. After a first list of 100 vertices and
	// 150 indices, the second starts at 100 and 150.
	std::uint32_t vertex_base = 0, index_base = 0;
	for (int n = 0; n < data.CmdListsCount; ++n)
	{
		const ImDrawList &list = *data.CmdLists[n];
		std::memcpy(tvb.data + std::size_t(vertex_base) * sizeof(ImDrawVert), list.VtxBuffer.Data, std::size_t(list.VtxBuffer.Size) * sizeof(ImDrawVert));
		std::memcpy(tib.data + std::size_t(index_base) * sizeof(ImDrawIdx), list.IdxBuffer.Data, std::size_t(list.IdxBuffer.Size) * sizeof(ImDrawIdx));
		for (const ImDrawCmd &cmd : list.CmdBuffer)
		{
			if (cmd.UserCallback)
			{
				cmd.UserCallback(&list, &cmd);
				continue;
			}
			if (!cmd.ElemCount)
				continue;
			// Clip rectangles are in ImGui coordinates, so the display origin is subtracted.
			// Clamping to the display keeps negative edges from reaching the unsigned casts below.
			const float x0 = std::max(cmd.ClipRect.x - left, 0.0f), y0 = std::max(cmd.ClipRect.y - top, 0.0f);
			const float x1 = std::min(cmd.ClipRect.z - left, width), y1 = std::min(cmd.ClipRect.w - top, height);
			if (x1 <= x0 || y1 <= y0)
				continue;
			bgfx::setScissor(std::uint16_t(x0), std::uint16_t(y0), std::uint16_t(x1 - x0), std::uint16_t(y1 - y0));
			// State and bindings are set for each command, as submit consumes them.
			bgfx::setState(state);
			bgfx::TextureHandle texture = { std::uint16_t(reinterpret_cast<std::uintptr_t>(cmd.TextureId)) };
			bgfx::setTexture(0, s_state.sampler, texture);
			// Indices count from the command's own vertex offset and are copied unchanged, so the
			// start vertex does the shifting. With base 100, offset 20 and 80 vertices in the
			// list, the range starts at 120 and holds 60.
			bgfx::setVertexBuffer(0, &tvb, vertex_base + cmd.VtxOffset, std::uint32_t(list.VtxBuffer.Size) - cmd.VtxOffset);
			bgfx::setIndexBuffer(&tib, index_base + cmd.IdxOffset, cmd.ElemCount);
			bgfx::submit(view, s_state.program);
		}
		// Advanced only after the list's commands, whose offsets are relative to its start.
		vertex_base += std::uint32_t(list.VtxBuffer.Size);
		index_base += std::uint32_t(list.IdxBuffer.Size);
	}
}

} // anonymous namespace

void imguiSetSink(imgui_sink *sink) { s_state.sink = sink; }

void imguiCreate(float font_size, bx::AllocatorI *allocator)
{
	(void)allocator;
	if (ImGui::GetCurrentContext())
	{
		// The font size passed to a later call has no effect.
		build_font_texture();
		return;
	}
	ImGui::CreateContext();
	ImGuiIO &io = ImGui::GetIO();
	// Keeps ImGui from loading or saving its settings file.
	io.IniFilename = nullptr;
	// a list of more than 64 Ki vertices goes out in commands that each start
	// their 16-bit indices at a vertex offset
	io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
	ImFontConfig config;
	config.SizePixels = font_size;
	io.Fonts->AddFontDefault(&config);
	// With a sink installed there is no program, so the choice between sink and layer has to be
	// made before creation.
	if (!s_state.sink)
		create_program();
	build_font_texture();
	// Without this the first frame's step would be measured from zero.
	s_state.last_time = bx::getHPCounter();
}

void imguiBeginFrame(std::int32_t mouse_x, std::int32_t mouse_y, std::uint8_t button, std::int32_t scroll,
		std::uint16_t width, std::uint16_t height, int input_char, bgfx::ViewId view)
{
	(void)scroll;
	if (!ImGui::GetCurrentContext())
		return;
	s_state.view = view;
	ImGuiIO &io = ImGui::GetIO();
	io.DisplaySize = ImVec2(float(width), float(height));
	io.MousePos = ImVec2(float(mouse_x), float(mouse_y));
	io.MouseDown[0] = (button & 1) != 0;
	const std::int64_t now = bx::getHPCounter();
	const double elapsed = double(now - s_state.last_time) / double(bx::getHPFrequency());
	// Stored even if the clock went backwards, so the next step is measured from the new reading.
	s_state.last_time = now;
	// ImGui wants a positive step; a stalled or repeated clock counts a 60 Hz frame
	io.DeltaTime = elapsed > 0.0 ? float(elapsed) : 1.0f / 60.0f;
	if (input_char > 0)
		io.AddInputCharacter(unsigned(input_char));
	ImGui::NewFrame();
}

void imguiEndFrame()
{
	if (!ImGui::GetCurrentContext())
		return;
	// Ends the ImGui frame and fills the draw data, which stays valid until the next NewFrame.
	ImGui::Render();
	const ImDrawData *const data = ImGui::GetDrawData();
	if (!data)
		return;
	if (s_state.sink)
		s_state.sink->frame(*data);
	else
		submit_lists(*data);
}

void imguiDestroy()
{
	if (bgfx::isValid(s_state.font))
		bgfx::destroy(s_state.font);
	if (bgfx::isValid(s_state.program))
		bgfx::destroy(s_state.program);
	if (bgfx::isValid(s_state.sampler))
		bgfx::destroy(s_state.sampler);
	// Reset so that a second call destroys nothing twice and a new imguiCreate does not take the
	// old font for a live one. The sink stays installed.
	s_state.font = BGFX_INVALID_HANDLE;
	s_state.program = BGFX_INVALID_HANDLE;
	s_state.sampler = BGFX_INVALID_HANDLE;
	if (ImGui::GetCurrentContext())
		ImGui::DestroyContext();
}

bgfx::TextureHandle imguiFontTexture() { return s_state.font; }
