// The textures every menu shares: the selection highlight, the main menu's
// highlight and the arrow, drawn at whatever size the renderer asks for.
#ifndef VEXO_FRONTEND_UI_WIDGETS_H
#define VEXO_FRONTEND_UI_WIDGETS_H

#include "bitmap.h"

#include <memory>

class render_manager;
class render_texture;
class running_machine;

namespace ui {

// a texture freed through the render manager it came from
class texture_deleter
{
public:
	texture_deleter() = default;
	explicit texture_deleter(render_manager &manager) : m_manager(&manager) { }
	void operator()(render_texture *texture) const;

private:
	render_manager *m_manager = nullptr;
};
using texture_ptr = std::unique_ptr<render_texture, texture_deleter>;

class widgets_manager
{
public:
	explicit widgets_manager(running_machine &machine);
	widgets_manager(const widgets_manager &) = delete;
	widgets_manager &operator=(const widgets_manager &) = delete;

	render_texture *hilight_texture() const { return m_hilight_texture.get(); }
	render_texture *hilight_main_texture() const { return m_hilight_main_texture.get(); }
	render_texture *arrow_texture() const { return m_arrow_texture.get(); }
	const bitmap_argb32 &hilight_bitmap() const { return *m_hilight_bitmap; }
	const bitmap_argb32 &hilight_main_bitmap() const { return *m_hilight_main_bitmap; }

	// an upward white triangle, antialiased at its sides from 12 pixels up
	static void render_triangle(bitmap_argb32 &dest, bitmap_argb32 &source, const rectangle &sbounds, void *param);

private:
	std::unique_ptr<bitmap_argb32> m_hilight_bitmap;
	texture_ptr m_hilight_texture;
	std::unique_ptr<bitmap_argb32> m_hilight_main_bitmap;
	texture_ptr m_hilight_main_texture;
	texture_ptr m_arrow_texture;
};

} // namespace ui

#endif // VEXO_FRONTEND_UI_WIDGETS_H
