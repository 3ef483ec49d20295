/*
 * Creates and keeps the frame buffers that are drawn into, with the textures that let later steps
 * read them. target_manager owns each bgfx_target under its name plus screen number, and
 * create_target() registers it with the texture manager under the same key. Sizes are held per
 * style and screen, and a changed size rebuilds the matching targets. A double-buffered target
 * draws into one page while texture() hands out the other, until page_flip() swaps them.
 */
#include "target.h"

#include "bgfxutil.h"
#include "texturemanager.h"

#include "osdcore.h"

#include <algorithm>

bgfx_target::bgfx_target(const std::string &name, bgfx::TextureFormat::Enum format, std::uint16_t width, std::uint16_t height, std::uint32_t style,
		bool double_buffer, bool filter, std::uint16_t scale, std::uint32_t screen)
	: m_name(name), m_format(format), m_width(width), m_height(height), m_double_buffer(double_buffer), m_style(style)
	, m_filter(filter), m_scale(scale), m_screen(screen), m_current_page(0), m_initialized(false), m_page_count(double_buffer ? 2 : 1)
{
	// These early returns leave the object uninitialised with no pages, and target() and texture()
	// then answer with invalid handles.
	if (!width || !height)
		return;
	// a scale of 0 (below one half in the file) leaves nothing to draw into
	if (!scale)
		return;
	m_width = scaled_side(width, scale);
	m_height = scaled_side(height, scale);
	m_targets = std::make_unique<bgfx::FrameBufferHandle[]>(m_page_count);
	m_textures = std::make_unique<bgfx::TextureHandle[]>(m_page_count);
	const std::uint64_t sampling = filter ? (BGFX_SAMPLER_MIN_ANISOTROPIC | BGFX_SAMPLER_MAG_ANISOTROPIC)
			: (BGFX_SAMPLER_MIN_POINT | BGFX_SAMPLER_MAG_POINT | BGFX_SAMPLER_MIP_POINT);
	const std::uint64_t flags = BGFX_TEXTURE_RT | BGFX_SAMPLER_U_CLAMP | BGFX_SAMPLER_V_CLAMP | sampling;
	for (std::uint32_t page = 0; page < m_page_count; ++page)
	{
		m_textures[page] = bgfx::createTexture2D(m_width, m_height, false, 1, format, flags);
		// The false keeps bgfx from destroying the texture along with the frame buffer, so the
		// destructor destroys both.
		m_targets[page] = bgfx::createFrameBuffer(1, &m_textures[page], false);
	}
	m_initialized = true;
}

std::uint16_t bgfx_target::scaled_side(std::uint32_t side, std::uint16_t scale)
{
	// sides beyond what the layer can hold are held to its largest texture
	return std::uint16_t(std::min<std::uint64_t>(std::uint64_t(side) * scale, bgfx_util::largest_texture_side()));
}

// Wraps a native window. A page count of 0 marks this kind: it has one frame buffer and no
// texture, so texture() returns an invalid handle and the destructor takes its else branch.
bgfx_target::bgfx_target(void *handle, std::uint16_t width, std::uint16_t height)
	: m_name("backbuffer"), m_format(bgfx::TextureFormat::Unknown), m_width(width), m_height(height), m_double_buffer(false)
	, m_style(target_manager::STYLE_CUSTOM), m_filter(false), m_scale(0), m_screen(~0U), m_current_page(0), m_initialized(true), m_page_count(0)
{
	m_targets = std::make_unique<bgfx::FrameBufferHandle[]>(1);
	m_targets[0] = bgfx::createFrameBuffer(handle, width, height, bgfx::TextureFormat::Count, bgfx::TextureFormat::Count);
}

bgfx_target::~bgfx_target()
{
	if (!m_initialized)
		return;
	if (m_page_count > 0)
	{
		for (std::uint32_t page = 0; page < m_page_count; ++page)
		{
			bgfx::destroy(m_targets[page]);
			bgfx::destroy(m_textures[page]);
		}
	}
	else
		bgfx::destroy(m_targets[0]);
}

bgfx::FrameBufferHandle bgfx_target::target()
{
	if (!m_initialized)
		return BGFX_INVALID_HANDLE;
	return m_targets[m_current_page];
}

bgfx::TextureHandle bgfx_target::texture() const
{
	if (!m_initialized || !m_textures)
		return BGFX_INVALID_HANDLE;
	// With two pages and page 0 current, drawing goes to 0 and reading to 1. A single page serves
	// both.
	return m_textures[m_double_buffer ? 1 - m_current_page : m_current_page];
}

void bgfx_target::page_flip()
{
	if (m_initialized && m_double_buffer)
		m_current_page = 1 - m_current_page;
}

target_manager::~target_manager()
{
	// the texture manager may be gone already (the renderer destroys it
	// first) and is not asked; it never looks at a target as it goes itself
	std::map<std::string, std::unique_ptr<bgfx_target>> targets;
	// Swapping first leaves m_targets empty while the targets are being destroyed.
	targets.swap(m_targets);
	for (auto &entry : targets)
		entry.second.reset();
	m_replaced.clear();
}

bgfx_target *target_manager::store(const std::string &key, std::unique_ptr<bgfx_target> &&target)
{
	std::unique_ptr<bgfx_target> &entry = m_targets[key];
	// A replaced target is parked rather than destroyed, so pointers handed out earlier stay valid
	// until m_replaced is cleared.
	if (entry)
		m_replaced.push_back(std::move(entry));
	entry = std::move(target);
	return entry.get();
}

bgfx_target *target_manager::create_target(const std::string &name, bgfx::TextureFormat::Enum format, std::uint16_t width, std::uint16_t height, std::uint32_t style,
		bool double_buffer, bool filter, std::uint16_t scale, std::uint32_t screen)
{
	// Screen 0 of "output" is stored as "output0". The manager keeps ownership; the returned
	// pointer is for use only.
	const std::string key = name + std::to_string(screen);
	bgfx_target *const target = store(key, std::make_unique<bgfx_target>(name, format, width, height, style, double_buffer, filter, scale, screen));
	m_textures.add_provider(key, target);
	return target;
}

void target_manager::create_target_if_nonexistent(std::uint32_t screen, const std::string &name, bool double_buffer, bool filter, std::uint32_t style)
{
	if (style == STYLE_CUSTOM)
		return;
	// Indexing the map leaves an empty entry for an unknown key, which is why other code tests the
	// pointer and not just the key.
	if (m_targets[name + std::to_string(screen)])
		return;
	// The size list must already reach this screen; there is no range check here.
	const osd_dim size = sizes(style)[screen];
	create_target(name, bgfx::TextureFormat::RGBA8, std::uint16_t(size.width), std::uint16_t(size.height), style, double_buffer, filter, 1, screen);
}

bgfx_target *target_manager::target(std::uint32_t screen, const std::string &name)
{
	bgfx_target *const target = m_targets[name + std::to_string(screen)].get();
	if (!target)
		osd_printf_verbose("Warning: Attempting to retrieve a nonexistent target '%s' for screen %d\n", name, screen);
	return target;
}

void target_manager::destroy_target(const std::string &name, std::uint32_t screen)
{
	const std::string key = name + std::to_string(screen);
	std::unique_ptr<bgfx_target> &target = m_targets[key];
	if (!target)
		return;
	// The map keeps the key with an empty pointer, so a later create_target() can fill it again.
	target.reset();
	m_textures.remove_provider(key, false);
}

bool target_manager::update_target_sizes(std::uint32_t screen, std::uint16_t width, std::uint16_t height, std::uint32_t style)
{
	if (style == STYLE_CUSTOM)
		return false;
	std::vector<osd_dim> &list = sizes(style);
	if (list.size() <= screen)
		list.resize(screen + 1);
	// An unchanged size returns false and leaves the targets alone; true tells the caller they
	// were rebuilt.
	if (list[screen].width == width && list[screen].height == height)
		return false;
	list[screen] = { width, height };
	rebuild_targets(screen, style);
	return true;
}

void target_manager::rebuild_targets(std::uint32_t screen, std::uint32_t style)
{
	if (style == STYLE_CUSTOM)
		return;
	// Matches are gathered before anything is rebuilt, because create_target() writes to the map.
	// The pointers stay valid, since std::map does not move its entries.
	std::vector<std::unique_ptr<bgfx_target> *> affected;
	for (auto &entry : m_targets)
		if (entry.second && entry.second->style() == style && entry.second->screen_index() == screen)
			affected.push_back(&entry.second);
	const osd_dim size = sizes(style)[screen];
	for (std::unique_ptr<bgfx_target> *target : affected)
	{
		// The settings are copied out, the name included, because the reset below destroys the
		// object holding them.
		const std::string name = (*target)->name();
		const bgfx::TextureFormat::Enum format = (*target)->format();
		const bool double_buffer = (*target)->double_buffered();
		const bool filter = (*target)->filter();
		const std::uint16_t scale = (*target)->scale();
		// Emptying the entry first frees the old buffers before new ones are made, and store()
		// then finds nothing to park in m_replaced.
		target->reset();
		create_target(name, format, std::uint16_t(size.width), std::uint16_t(size.height), style, double_buffer, filter, scale, screen);
	}
}

void target_manager::update_screen_count(std::uint32_t count)
{
	// Extended before the loop below asks for a size for each new screen.
	if (m_native_dims.size() < count)
		m_native_dims.resize(count);
	if (count == m_screen_count)
		return;
	const std::uint32_t previous = m_screen_count;
	m_screen_count = count;
	// Going from 1 screen to 3 makes "output1" and "output2"; a lower count runs no iteration and
	// leaves existing targets in place.
	for (std::uint32_t screen = previous; screen < count; ++screen)
		create_target_if_nonexistent(screen, "output", false, false, STYLE_NATIVE);
}

bgfx_target *target_manager::create_backbuffer(void *handle, std::uint16_t width, std::uint16_t height)
{
	// the old back buffer's frame buffer goes before the window gets another
	std::unique_ptr<bgfx_target> &entry = m_targets["backbuffer"];
	entry.reset();
	entry = std::make_unique<bgfx_target>(handle, width, height);
	return entry.get();
}

std::uint16_t target_manager::width(std::uint32_t style, std::uint32_t screen)
{
	const std::vector<osd_dim> &list = sizes(style);
	// A screen beyond the list answers 0 instead of indexing past its end.
	return screen < list.size() ? std::uint16_t(list[screen].width) : 0;
}

std::uint16_t target_manager::height(std::uint32_t style, std::uint32_t screen)
{
	const std::vector<osd_dim> &list = sizes(style);
	return screen < list.size() ? std::uint16_t(list[screen].height) : 0;
}
