// The render manager's targets, textures and containers.
#include "render.h"

#include "machine.h"
#include "screen.h"
#include "standin.h"

#include "palette.h"
#include "strformat.h"
#include "xmlfile.h"

#include <algorithm>
#include <cstring>

//**************************************************************************
//  PRIMITIVE LISTS AND TEXTURES
//**************************************************************************

void render_primitive_list::begin()
{
	m_count = 0;
	if (!m_items.empty())
		m_items.front()->m_next = nullptr;
}

render_primitive &render_primitive_list::append()
{
	if (m_count == m_items.size())
		m_items.push_back(std::make_unique<render_primitive>());
	render_primitive &prim = *m_items[m_count];
	prim = render_primitive();
	if (m_count > 0)
		m_items[m_count - 1]->m_next = &prim;
	++m_count;
	return prim;
}

void render_texture::set_bitmap(bitmap_t &bitmap, const rectangle &sbounds, texture_format format)
{
	m_bitmap = &bitmap;
	m_sbounds = sbounds;
	m_format = format;
}

bool render_texture::get_texinfo(render_texinfo &info) const
{
	if (!m_bitmap || !m_bitmap->valid() || m_sbounds.empty())
		return false;
	rectangle visible = m_sbounds;
	visible &= m_bitmap->cliprect();
	if (visible.empty())
		return false;

	const rgb_t *palette = nullptr;
	if (m_format == TEXFORMAT_PALETTE16)
	{
		if (!m_bitmap->palette())
			return false;
		palette = m_bitmap->palette()->entry_list_adjusted();
	}
	u8 *const base = static_cast<u8 *>(m_bitmap->base());
	info.base = base + (std::ptrdiff_t(visible.min_y) * m_bitmap->rowpixels() + visible.min_x) * (m_bitmap->bpp() / 8);
	info.rowpixels = u32(m_bitmap->rowpixels());
	info.width = u32(visible.width());
	info.height = u32(visible.height());
	info.palette = palette;
	info.unique_id = m_id;
	return true;
}


//**************************************************************************
//  CONTAINERS
//**************************************************************************

void render_container::add_quad(float x0, float y0, float x1, float y1, rgb_t color, render_texture *texture, u32 flags)
{
	m_items.push_back(item{ render_primitive::QUAD, { x0, y0, x1, y1 }, color, texture, flags, 0.0f });
}

void render_container::add_line(float x0, float y0, float x1, float y1, float width, rgb_t color, u32 flags)
{
	m_items.push_back(item{ render_primitive::LINE, { x0, y0, x1, y1 }, color, nullptr, flags, width });
}


//**************************************************************************
//  TARGETS
//**************************************************************************

render_target::render_target(render_manager &manager, const util::xml::data_node *layout, u32 flags)
	: m_manager(manager)
	, m_flags(flags)
{
	if (layout)
		add_layout_views(*layout);
	if (!layout || !(flags & RENDER_CREATE_SINGLE_FILE))
		add_system_views();
	if (m_views.empty())
		m_views.push_back(layout_view{ "Empty", { } });
}

// With one screen, one view of it; with several, all of them side by side
// at their native widths, then each alone.
void render_target::add_system_views()
{
	const std::vector<screen_device *> &screens = m_manager.screens();
	if (screens.empty())
		return;
	if (screens.size() == 1)
	{
		m_views.push_back(layout_view{ "Screen 0", { view_screen{ 0, { 0, 0, 1, 1 } } } });
		return;
	}

	float total = 0;
	for (const screen_device *screen : screens)
		total += float(std::max(1, screen->visible_area().width()));
	layout_view all{ "All screens", { } };
	float left = 0;
	for (std::size_t i = 0; i < screens.size(); ++i)
	{
		float const share = float(std::max(1, screens[i]->visible_area().width())) / total;
		all.screens.push_back(view_screen{ int(i), { left, 0, left + share, 1 } });
		left += share;
	}
	m_views.push_back(std::move(all));
	for (std::size_t i = 0; i < screens.size(); ++i)
		m_views.push_back(layout_view{ util::string_format("Screen %d", int(i)), { view_screen{ int(i), { 0, 0, 1, 1 } } } });
}

// Views of screens in bounds of their own units, brought to 0..1 over the
// union of each view's bounds.
void render_target::add_layout_views(const util::xml::data_node &layout)
{
	const util::xml::data_node *root = layout.get_child("vexolayout");
	if (!root)
		root = &layout;
	for (const util::xml::data_node *viewnode = root->get_child("view"); viewnode; viewnode = viewnode->get_next_sibling("view"))
	{
		layout_view view{ viewnode->get_attribute_string("name", ""), { } };
		for (const util::xml::data_node *screennode = viewnode->get_child("screen"); screennode; screennode = screennode->get_next_sibling("screen"))
		{
			render_bounds bounds{ 0, 0, 1, 1 };
			if (const util::xml::data_node *const boundsnode = screennode->get_child("bounds"))
			{
				bounds.x0 = boundsnode->get_attribute_float("left", 0.0f);
				bounds.y0 = boundsnode->get_attribute_float("top", 0.0f);
				bounds.x1 = boundsnode->get_attribute_float("right", 1.0f);
				bounds.y1 = boundsnode->get_attribute_float("bottom", 1.0f);
			}
			if (!(bounds.x1 > bounds.x0) || !(bounds.y1 > bounds.y0))
				continue;
			view.screens.push_back(view_screen{ screennode->get_attribute_int("index", 0), bounds });
		}
		if (!view.screens.empty())
		{
			render_bounds all = view.screens.front().bounds;
			for (const view_screen &s : view.screens)
			{
				all.x0 = std::min(all.x0, s.bounds.x0);
				all.y0 = std::min(all.y0, s.bounds.y0);
				all.x1 = std::max(all.x1, s.bounds.x1);
				all.y1 = std::max(all.y1, s.bounds.y1);
			}
			float const w = all.x1 - all.x0;
			float const h = all.y1 - all.y0;
			for (view_screen &s : view.screens)
				s.bounds = { (s.bounds.x0 - all.x0) / w, (s.bounds.y0 - all.y0) / h, (s.bounds.x1 - all.x0) / w, (s.bounds.y1 - all.y0) / h };
		}
		m_views.push_back(std::move(view));
	}
}

unsigned render_target::configured_view(const char *viewname, int targetindex, int numtargets) const
{
	if (viewname && *viewname && std::strcmp(viewname, "auto") && std::strcmp(viewname, "internal"))
	{
		for (unsigned i = 0; i < m_views.size(); ++i)
		{
			if (m_views[i].name == viewname)
				return i;
		}
	}

	// several targets each show a screen of their own, when there are views of single screens
	if ((numtargets > 1) && (targetindex >= 0))
	{
		for (unsigned i = 0; i < m_views.size(); ++i)
		{
			const layout_view &view = m_views[i];
			if ((view.screens.size() == 1) && (view.screens.front().index == targetindex))
				return i;
		}
	}
	return 0;
}

void render_target::set_view(unsigned viewindex)
{
	if (viewindex < m_views.size())
		m_curview = viewindex;
}

void render_target::set_bounds(s32 width, s32 height, float pixel_aspect)
{
	m_width = width;
	m_height = height;
	m_pixel_aspect = (pixel_aspect != 0.0f) ? pixel_aspect : 1.0f;
}

void render_target::compute_minimum_size(s32 &minwidth, s32 &minheight) const
{
	const std::vector<screen_device *> &screens = m_manager.screens();
	float width = 0;
	float height = 0;
	for (const view_screen &s : m_views[m_curview].screens)
	{
		if ((s.index < 0) || (std::size_t(s.index) >= screens.size()))
			continue;
		const rectangle &visible = screens[s.index]->visible_area();
		width = std::max(width, float(visible.width()) / (s.bounds.x1 - s.bounds.x0));
		height = std::max(height, float(visible.height()) / (s.bounds.y1 - s.bounds.y0));
	}
	if ((width < 1.0f) || (height < 1.0f))
	{
		minwidth = 640;
		minheight = 480;
		return;
	}
	// a hair below a whole pixel is rounding, not a pixel more
	minwidth = s32(width + 0.999f);
	minheight = s32(height + 0.999f);
}

bool render_target::shows(const screen_device &screen) const
{
	const std::vector<screen_device *> &screens = m_manager.screens();
	for (const view_screen &s : m_views[m_curview].screens)
	{
		if ((s.index >= 0) && (std::size_t(s.index) < screens.size()) && (screens[s.index] == &screen))
			return true;
	}
	return false;
}

render_primitive_list &render_target::get_primitives()
{
	const std::vector<screen_device *> &screens = m_manager.screens();
	m_primlist.acquire_lock();
	m_primlist.begin();
	for (const view_screen &s : m_views[m_curview].screens)
	{
		if ((s.index < 0) || (std::size_t(s.index) >= screens.size()))
			continue;
		render_container *const container = m_manager.screen_container(*screens[s.index]);
		if (!container)
			continue;

		const render_container::user_settings &user = container->get_user_settings();
		float const left = s.bounds.x0 * float(m_width);
		float const top = s.bounds.y0 * float(m_height);
		float const across = (s.bounds.x1 - s.bounds.x0) * float(m_width);
		float const down = (s.bounds.y1 - s.bounds.y0) * float(m_height);
		auto const place_x = [&] (float x) { return left + (((x - 0.5f) * user.m_xscale) + 0.5f + user.m_xoffset) * across; };
		auto const place_y = [&] (float y) { return top + (((y - 0.5f) * user.m_yscale) + 0.5f + user.m_yoffset) * down; };

		for (const render_container::item &item : container->items())
		{
			render_texinfo texinfo{ nullptr, 0, 0, 0, nullptr, 0 };
			bool const textured = item.texture != nullptr;
			if (textured && !item.texture->get_texinfo(texinfo))
				continue;

			render_primitive &prim = m_primlist.append();
			prim.type = item.type;
			prim.bounds = { place_x(item.bounds.x0), place_y(item.bounds.y0), place_x(item.bounds.x1), place_y(item.bounds.y1) };
			prim.color = { item.color.a() / 255.0f, item.color.r() / 255.0f, item.color.g() / 255.0f, item.color.b() / 255.0f };
			prim.width = item.width;
			u32 flags = item.flags & ~(PRIMFLAG_TEXFORMAT_MASK | PRIMFLAG_BLENDMODE_MASK);
			if (textured)
			{
				texture_format const format = item.texture->format();
				flags |= PRIMFLAG_TEXFORMAT(format) | PRIMFLAG_BLENDMODE((format == TEXFORMAT_ARGB32) ? BLENDMODE_ALPHA : BLENDMODE_NONE);
				prim.texture = texinfo;
			}
			else
			{
				flags |= PRIMFLAG_BLENDMODE(BLENDMODE_ALPHA);
			}
			prim.flags = flags;
		}
	}
	m_primlist.release_lock();
	return m_primlist;
}


//**************************************************************************
//  MANAGER
//**************************************************************************

render_manager::render_manager(running_machine &machine)
	: m_machine(machine)
{
	emu::standin::note("render_manager");
	for (screen_device &screen : device_type_iterator<screen_device>(machine.root_device()))
	{
		m_screens.push_back(&screen);
		m_screen_containers.push_back(std::make_unique<render_container>(&screen));
		screen.set_container(*m_screen_containers.back());
	}
}

render_manager::~render_manager() = default;

render_container *render_manager::screen_container(const screen_device &screen) const
{
	for (const std::unique_ptr<render_container> &container : m_screen_containers)
	{
		if (container->screen() == &screen)
			return container.get();
	}
	return nullptr;
}

void render_manager::resolve_tags()
{
	emu::standin::note("render_manager::resolve_tags");
}

render_target *render_manager::target_alloc(const util::xml::data_node *layout, u32 flags)
{
	m_targets.push_back(std::make_unique<render_target>(*this, layout, flags));
	return m_targets.back().get();
}

void render_manager::target_free(render_target *target)
{
	auto const found = std::find_if(m_targets.begin(), m_targets.end(), [target] (const std::unique_ptr<render_target> &t) { return t.get() == target; });
	if (found != m_targets.end())
		m_targets.erase(found);
}

render_texture *render_manager::texture_alloc()
{
	m_textures.push_back(std::make_unique<render_texture>());
	return m_textures.back().get();
}

void render_manager::texture_free(render_texture *texture)
{
	auto const found = std::find_if(m_textures.begin(), m_textures.end(), [texture] (const std::unique_ptr<render_texture> &t) { return t.get() == texture; });
	if (found != m_textures.end())
		m_textures.erase(found);
}

bool render_manager::is_live(const screen_device &screen) const
{
	for (const std::unique_ptr<render_target> &target : m_targets)
	{
		if (!target->hidden() && target->shows(screen))
			return true;
	}
	return false;
}

float render_manager::max_update_rate() const
{
	float minimum = 0.0f;
	for (const std::unique_ptr<render_target> &target : m_targets)
	{
		float const rate = target->max_update_rate();
		if ((rate != 0.0f) && ((minimum == 0.0f) || (rate < minimum)))
			minimum = rate;
	}
	return minimum;
}
