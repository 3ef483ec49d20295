// The ImGui context over Debian's Dear ImGui: its font atlas lives as a
// layer texture for as long as the context does.
#include "imgui_layer.h"

#include <imgui.h>

#include <cstdint>

namespace {

bgfx::TextureHandle s_font_texture = BGFX_INVALID_HANDLE;

} // anonymous namespace

void imguiCreate(float font_size, bx::AllocatorI *allocator)
{
	(void)allocator;
	imguiDestroy();
	ImGui::CreateContext();
	ImGuiIO &io = ImGui::GetIO();
	io.IniFilename = nullptr;
	ImFontConfig config;
	config.SizePixels = font_size;
	io.Fonts->AddFontDefault(&config);
	unsigned char *pixels = nullptr;
	int width = 0, height = 0;
	io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
	s_font_texture = bgfx::createTexture2D(std::uint16_t(width), std::uint16_t(height), false, 1, bgfx::TextureFormat::RGBA8, 0,
			bgfx::copy(pixels, std::uint32_t(width * height * 4)));
	io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(std::uintptr_t(s_font_texture.idx)));
}

void imguiDestroy()
{
	if (bgfx::isValid(s_font_texture))
		bgfx::destroy(s_font_texture);
	s_font_texture = BGFX_INVALID_HANDLE;
	if (ImGui::GetCurrentContext())
		ImGui::DestroyContext();
}

bgfx::TextureHandle imguiFontTexture() { return s_font_texture; }
