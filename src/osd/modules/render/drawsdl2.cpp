// The SDL2 renderer: draw calls for lines and fills, a cache of SDL textures
// for textured quads, and the measured ranking of the conversions.
#include "drawsdl2.h"

#include "devicelimit.h"
#include "osdsdl.h"

#include "emucore.h"
#include "machine/machine.h"
#include "render/render.h"

#include "osdcore.h"

#include <climits>
#include <cmath>

copy_info_lists renderer_sdl2::s_blit_info;
// Set by the first constructor and reset by exit, so a renderer made after exit builds the lists
// again.
bool renderer_sdl2::s_blit_info_initialized = false;

namespace {

using sdl_window = osd_window_t<SDL_Window *>;

struct renderer_flag_name
{
	Uint32 flag;
	const char *name;
};

// in the order they are reported
const renderer_flag_name s_renderer_flags[] = {
	{ SDL_RENDERER_SOFTWARE, "SDL_RENDERER_SOFTWARE" },
	{ SDL_RENDERER_PRESENTVSYNC, "SDL_RENDERER_PRESENTVSYNC" },
	{ SDL_RENDERER_ACCELERATED, "SDL_RENDERER_ACCELERATED" },
	{ SDL_RENDERER_TARGETTEXTURE, "SDL_RENDERER_TARGETTEXTURE" },
};

// 255 x the component, truncated, low 8 bits; a value past int's range counts as 0
Uint8 channel8(float component)
{
	// For example 0.5 gives 127.5 and so 127, while 1.5 gives 382 and keeps only the low bits,
	// 126.
	const float scaled = 255.0f * component;
	// Written as a negated range test so that NaN, which fails every comparison, also ends up as
	// 0. Converting such a value to an integer would be undefined.
	if (!(scaled > -2147483648.0f && scaled < 2147483648.0f))
		return 0;
	return Uint8(std::int32_t(scaled));
}

// truncated toward zero, saturating, so that wild bounds cannot overflow
int to_int(float value)
{
	// The negated test sends NaN to INT_MIN as well.
	if (!(value > -2147483648.0f))
		return INT_MIN;
	// As a float the limit rounds up to 2147483648, so every value below it fits in an int.
	return value >= 2147483647.0f ? INT_MAX : int(value);
}

// Floors where to_int alone would truncate: -0.5 gives -1, not 0. Callers add 0.5 first to round
// to the nearest pixel.
int round_down(float value)
{
	return to_int(std::floor(value));
}

std::uint64_t texture_key(std::uint32_t flags, const void *base)
{
	// Different flags and addresses can mix to the same key, so it only rejects quickly;
	// texture_find confirms a hit with matches.
	return std::uint64_t(flags & (PRIMFLAG_TEXFORMAT_MASK | PRIMFLAG_BLENDMODE_MASK)) ^ std::uint64_t(reinterpret_cast<std::uintptr_t>(base));
}

} // anonymous namespace

int map_blendmode(int blendmode)
{
	switch (blendmode)
	{
	case BLENDMODE_NONE: return SDL_BLENDMODE_NONE;
	case BLENDMODE_ALPHA: return SDL_BLENDMODE_BLEND;
	case BLENDMODE_RGB_MULTIPLY: return SDL_BLENDMODE_MOD;
	case BLENDMODE_ADD: return SDL_BLENDMODE_ADD;
	}
	osd_printf_warning("Unknown Blendmode %d", blendmode);
	return SDL_BLENDMODE_NONE;
}


//**************************************************************************
//  TEXTURE RECORDS
//**************************************************************************

texture_info::texture_info(renderer_sdl2 *owner, const render_texinfo &texsource, const quad_setup_data &quad, std::uint32_t primflags)
	: setup(quad)
	, renderer(owner)
	, texinfo(texsource)
	, hash(texture_key(primflags, texsource.base))
	, flags(primflags)
{
	// A sequence number the source is not expected to carry, so that texture_update sees a
	// difference and fills the new texture at once.
	texinfo.seqid = ~0U;
	sdl_blend_mode = map_blendmode(int(PRIMFLAG_GET_BLENDMODE(primflags)));

	switch (PRIMFLAG_GET_TEXFORMAT(primflags))
	{
	case TEXFORMAT_ARGB32:
		format = SDL_TEXFORMAT_ARGB32;
		break;
	case TEXFORMAT_RGB32:
		format = texsource.palette ? SDL_TEXFORMAT_RGB32_PALETTED : SDL_TEXFORMAT_RGB32;
		break;
	case TEXFORMAT_YUY16:
		format = texsource.palette ? SDL_TEXFORMAT_YUY16_PALETTED : SDL_TEXFORMAT_YUY16;
		break;
	case TEXFORMAT_PALETTE16:
		format = SDL_TEXFORMAT_PALETTE16;
		break;
	default:
		osd_printf_error("Unknown textureformat %d\n", int(PRIMFLAG_GET_TEXFORMAT(primflags)));
		break;
	}

	// Stands for more than rotation: any quad whose texture is not a one-to-one copy of the source
	// counts. A 320x240 source set up at 640x480 is "rotated" although it is only scaled.
	is_rotated = !((setup.width == std::int32_t(texsource.width)) && (setup.height == std::int32_t(texsource.height))
			&& (setup.dudx >= 0) && (setup.dvdy >= 0) && !PRIMFLAG_GET_TEXORIENT(primflags));

	if ((setup.width == 0) || (setup.height == 0))
		osd_printf_warning("Trying to create texture with zero dim\n");

	// A source format not recognised above skips the search for a conversion. The record then
	// exists without an SDL texture, and set_data leaves it alone.
	copy_info = (format >= 0) ? compute_size_type() : nullptr;
	if (copy_info)
	{
		sdl_texture = SDL_CreateTexture(renderer->sdl_renderer(), copy_info->sdl_format, access, setup.width, setup.height);
		if (!sdl_texture)
			osd_printf_error("Error creating texture: %d x %d, pixelformat %s error: %s\n", setup.width, setup.height, copy_info->sdl_name, SDL_GetError());
	}
	last_access = std::int64_t(osd_ticks());
}

texture_info::~texture_info()
{
	if (sdl_texture)
		SDL_DestroyTexture(sdl_texture);
}

copy_info_t *texture_info::compute_size_type()
{
	// Picks among the candidates for this format, rotation and blend mode, asking the renderer
	// whether SDL can create each pixel format. texture_find calls it again later, when newer
	// measurements may favour another candidate.
	return ::compute_size_type(renderer_sdl2::blit_info(format), is_rotated, sdl_blend_mode,
			[this] (std::uint32_t sdl_format, const char *name) { return renderer->RendererSupportsFormat(sdl_format, Uint32(access), name) == 1; });
}

bool texture_info::matches(const render_primitive &prim, const quad_setup_data &quad) const
{
	// The sequence number is left out on purpose: new contents in the same place and shape reuse
	// the texture, and texture_update refills it. Colour is left out too, since render_quad sets
	// it for each draw.
	return (texinfo.base == prim.texture.base)
			&& (texinfo.width == prim.texture.width)
			&& (texinfo.height == prim.texture.height)
			&& (texinfo.rowpixels == prim.texture.rowpixels)
			&& (setup.dudx == quad.dudx) && (setup.dvdx == quad.dvdx)
			&& (setup.dudy == quad.dudy) && (setup.dvdy == quad.dvdy)
			&& (setup.startu == quad.startu) && (setup.startv == quad.startv)
			&& (((flags ^ prim.flags) & (PRIMFLAG_TEXFORMAT_MASK | PRIMFLAG_BLENDMODE_MASK)) == 0);
}

void texture_info::set_data(const render_texinfo &texsource, std::uint32_t primflags)
{
	(void)primflags;
	if (!usable())
		return;
	// Subtracting the start and adding the end leaves the elapsed ticks in the total: from 1000 to
	// 1300 it grows by 300. Every path below must reach the matching addition.
	copy_info->time -= std::int64_t(osd_ticks());
	// SDL hands out locked pixels for writing only, so the conversion has to write the whole
	// texture and not rely on the old contents. It finds the destination through the pixels and
	// pitch members.
	if (SDL_LockTexture(sdl_texture, nullptr, &pixels, &pitch) == 0)
	{
		if (copy_info->kernel->is_passthrough)
			blit_passthrough_rows(this, &texsource, copy_info->kernel->bytes_per_pixel);
		else
			copy_info->kernel->texop(this, &texsource);
		SDL_UnlockTexture(sdl_texture);
	}
	else
	{
		// nothing was written: the texture is never drawn
		osd_printf_error("Error locking texture: %s\n", SDL_GetError());
		SDL_DestroyTexture(sdl_texture);
		sdl_texture = nullptr;
	}
	// The address is valid only while the texture is locked.
	pixels = nullptr;
	copy_info->time += std::int64_t(osd_ticks());
}

void texture_info::set_coloralphamode(SDL_Texture *texture, const render_color &color)
{
	const float r = color.r, g = color.g, b = color.b, a = color.a;
	// Full colour has its own case so that components above 1 become 0xff here and do not wrap in
	// channel8.
	if ((r >= 1.0f) && (g >= 1.0f) && (b >= 1.0f) && (a >= 1.0f))
	{
		SDL_SetTextureColorMod(texture, 0xff, 0xff, 0xff);
		SDL_SetTextureAlphaMod(texture, 0xff);
	}
	else if (a >= 1.0f)
	{
		SDL_SetTextureColorMod(texture, channel8(r), channel8(g), channel8(b));
		SDL_SetTextureAlphaMod(texture, 0xff);
	}
	else if (a < 0.0001f)
	{
		SDL_SetTextureColorMod(texture, 0xff, 0xff, 0xff);
		SDL_SetTextureAlphaMod(texture, 0x00);
	}
	else
	{
		SDL_SetTextureColorMod(texture, channel8(r), channel8(g), channel8(b));
		SDL_SetTextureAlphaMod(texture, channel8(a));
	}
}

void texture_info::render_quad(const render_primitive &prim, int x, int y)
{
	SDL_Rect target;
	target.x = x;
	target.y = y;
	// Each edge is rounded by itself and the size is their difference, so quads that share an edge
	// agree on where it lies. With x0 = 10.4 and x1 = 20.6 the edges are 10 and 21 and the width
	// is 11, although the distance is 10.2.
	target.w = round_down(prim.bounds.x1 + 0.5f) - round_down(prim.bounds.x0 + 0.5f);
	target.h = round_down(prim.bounds.y1 + 0.5f) - round_down(prim.bounds.y0 + 0.5f);
	// One record can serve several primitives that differ only in colour, so the modulation left
	// by the previous draw must be replaced every time.
	SDL_SetTextureBlendMode(sdl_texture, SDL_BlendMode(sdl_blend_mode));
	set_coloralphamode(sdl_texture, prim.color);
	SDL_RenderCopy(renderer->sdl_renderer(), sdl_texture, nullptr, &target);
}


//**************************************************************************
//  THE RENDERER
//**************************************************************************

renderer_sdl2::renderer_sdl2(std::shared_ptr<osd_window> window, int extra_flags)
	: osd_renderer(std::move(window), extra_flags | FLAG_OPENGL_WINDOW)
{
	if (!s_blit_info_initialized)
	{
		s_blit_info.expand_copy_info(s_blit_info_default);
		s_blit_info_initialized = true;
	}
}

renderer_sdl2::~renderer_sdl2()
{
	// a renderer may go while its window is being destroyed: then the
	// list's lock cannot be reached, and is not needed
	if (try_getwindow())
		destroy_all_textures();
	else
		free_textures();
	// This comes after the textures: SDL destroys a renderer's remaining textures along with it,
	// and the records would then destroy them a second time.
	if (m_sdl_renderer)
		SDL_DestroyRenderer(m_sdl_renderer);
}

bool renderer_sdl2::init(running_machine &machine)
{
	osd_printf_verbose("Using SDL native texturing driver (SDL 2.0+)\n");
	load_gl_library(static_cast<sdl_osd_interface &>(machine.osd()).gl_lib());
	return false;
}

void renderer_sdl2::load_gl_library(const std::string &gl_lib)
{
	const bool use_default = gl_lib.empty() || (gl_lib == "auto");
	const char *const name = use_default ? "<default>" : gl_lib.c_str();
	if (SDL_GL_LoadLibrary(use_default ? nullptr : gl_lib.c_str()) != 0)
		osd_printf_warning("Warning: Unable to load opengl library: %s\n", name);
	else
		osd_printf_verbose("Loaded opengl shared library: %s\n", name);
}

// Texture records point into these lists, so no record may be used once they are released. Only
// candidates with measured pixels are reported.
void renderer_sdl2::exit()
{
	if (!s_blit_info_initialized)
		return;
	for (int format = 0; format < copy_info_lists::LIST_COUNT; format++)
	{
		for (const copy_info_t *node = s_blit_info.head(format); node; node = node->next)
		{
			if (node->pixel_count)
				osd_printf_verbose("%s -> %s %s blendmode 0x%02x, %d samples: %d KPixel/sec\n", node->source_name, node->sdl_name,
						node->kernel->is_rotating ? "rot" : "norot", node->blend_mode, node->samples, node->perf);
		}
	}
	s_blit_info.release();
	s_blit_info_initialized = false;
}

int renderer_sdl2::create()
{
	// SDL reads this hint when a texture is created, so it has to be set before the first one.
	SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, video_config.filter ? "1" : "0");

	auto const window = std::static_pointer_cast<sdl_window>(assert_window());
	const Uint32 flags = SDL_RENDERER_ACCELERATED | (video_config.waitvsync ? SDL_RENDERER_PRESENTVSYNC : 0);
	m_sdl_renderer = SDL_CreateRenderer(window->platform_window(), -1, flags);
	if (!m_sdl_renderer)
		throw emu_fatalerror("Error on creating renderer: %s\n", SDL_GetError());

	// The first three frames clear the whole target through clear_target.
	m_clear_frames = 3;
	SDL_RendererInfo info;
	// The zeroed info on failure reads as "no limit given" below and as an unknown name in the
	// log.
	if (SDL_GetRendererInfo(m_sdl_renderer, &info) != 0)
		info = SDL_RendererInfo{};
	// a renderer that gives no limit has none the window could pass
	m_largest = osd_dim{ info.max_texture_width ? info.max_texture_width : INT_MAX, info.max_texture_height ? info.max_texture_height : INT_MAX };
	osd_printf_verbose("Leave renderer_sdl2::create\n");
	osd_printf_verbose("window: using renderer %s\n", info.name ? info.name : "<unknown>");
	for (const renderer_flag_name &flag : s_renderer_flags)
		if (info.flags & flag.flag)
			osd_printf_verbose("renderer: flag %s\n", flag.name);
	return 0;
}

// Answers are stored by format alone, in a table ended by an entry with format 0. It holds 29
// formats, slots 0 to 28; when it is full, further formats are still answered but probed on each
// call.
int renderer_sdl2::RendererSupportsFormat(Uint32 format, Uint32 access, const char *name)
{
	int slot = 0;
	for (; (slot < FORMAT_SUPPORT_SLOTS) && m_format_support[slot].format; slot++)
		if (m_format_support[slot].format == format)
			return m_format_support[slot].status;

	int status = 0;
	// Creating a small texture is the test itself; it is destroyed again at once.
	SDL_Texture *const probe = SDL_CreateTexture(m_sdl_renderer, format, int(access), 16, 16);
	if (probe)
	{
		status = 1;
		SDL_DestroyTexture(probe);
	}
	else
	{
		osd_printf_verbose("Pixelformat <%s> error %s \n", name, SDL_GetError());
		osd_printf_verbose("Pixelformat <%s> not supported\n", name);
	}
	// the last slot stays the end marker
	if (slot + 1 < FORMAT_SUPPORT_SLOTS)
	{
		m_format_support[slot] = { format, status };
		m_format_support[slot + 1] = { 0, 0 };
	}
	return status;
}

void renderer_sdl2::free_textures()
{
	while (m_textures)
	{
		// The link is read before its record is deleted.
		texture_info *const next = m_textures->next;
		delete m_textures;
		m_textures = next;
	}
	m_texture_count = 0;
}

// Takes the primitive list's lock, so draw calls it before locking the list itself.
void renderer_sdl2::destroy_all_textures()
{
	auto const window = assert_window();
	render_primitive_list *const list = window->primitives();
	if (!list)
	{
		free_textures();
		return;
	}
	list->acquire_lock();
	free_textures();
	list->release_lock();
}

render_primitive_list *renderer_sdl2::get_primitives()
{
	return target_primitives(*assert_window(), m_blit_dim);
}

// Returns the matching record, or null if a new one is wanted. On the way it deletes the records
// it passes that have gone unused for over a second; those behind a match are not looked at.
texture_info *renderer_sdl2::texture_find(const render_primitive &prim, const quad_setup_data &setup)
{
	const std::int64_t now = std::int64_t(osd_ticks());
	const std::int64_t second = std::int64_t(osd_ticks_per_second());
	const std::uint64_t key = texture_key(prim.flags, prim.texture.base);
	// Points at the link that leads to the current record, so that unlinking the first record
	// needs no special case.
	texture_info **link = &m_textures;
	while (texture_info *const texture = *link)
	{
		if ((texture->hash == key) && texture->matches(prim, setup))
		{
			// every 128th quad of its candidate, a faster one gets a record of its own
			if (texture->copy_info && ((texture->copy_info->samples & 0x7f) == 0x7f) && (texture->compute_size_type() != texture->copy_info))
				return nullptr;
			texture->last_access = now;
			return texture;
		}
		if (now - texture->last_access > second)
		{
			*link = texture->next;
			delete texture;
			m_texture_count--;
			continue;
		}
		link = &texture->next;
	}
	return nullptr;
}

texture_info *renderer_sdl2::texture_update(const render_primitive &prim)
{
	auto const window = assert_window();
	quad_setup_data setup;
	setup.compute(prim, window->prescale());

	texture_info *texture = texture_find(prim, setup);
	// Without a source bitmap no record is made, and the null result makes draw fill a plain
	// rectangle. The search above still ran and dropped stale records.
	if (!prim.texture.base)
		return texture;
	if (!texture)
	{
		texture = new texture_info(this, prim.texture, setup, prim.flags);
		// New records go to the front, so one made for a faster conversion is found before the
		// record it replaces, which then goes unused and ages out.
		texture->next = m_textures;
		m_textures = texture;
		m_texture_count++;
	}
	// The upload is skipped while the source's sequence number stays the same.
	if (texture->texinfo.seqid != prim.texture.seqid)
	{
		texture->texinfo.seqid = prim.texture.seqid;
		texture->set_data(prim.texture, prim.flags);
	}
	return texture;
}

void renderer_sdl2::render_quad(texture_info *texture, const render_primitive &prim, int x, int y)
{
	if (!texture)
	{
		SDL_SetRenderDrawBlendMode(m_sdl_renderer, SDL_BlendMode(map_blendmode(int(PRIMFLAG_GET_BLENDMODE(prim.flags)))));
		SDL_SetRenderDrawColor(m_sdl_renderer, channel8(prim.color.r), channel8(prim.color.g), channel8(prim.color.b), channel8(prim.color.a));
		SDL_Rect rect;
		rect.x = x;
		rect.y = y;
		// A fill rounds the distance, not the edges: 10.4 to 20.6 gives a width of 10.
		rect.w = round_down(prim.bounds.x1 - prim.bounds.x0 + 0.5f);
		rect.h = round_down(prim.bounds.y1 - prim.bounds.y0 + 0.5f);
		SDL_RenderFillRect(m_sdl_renderer, &rect);
		return;
	}

	copy_info_t &candidate = *texture->copy_info;
	candidate.time -= std::int64_t(osd_ticks());
	texture->render_quad(prim, x, y);
	candidate.time += std::int64_t(osd_ticks());
	// draw sets the blit time and pixel total after its loop, so during the loop both still
	// describe the previous frame.
	record_quad(candidate, std::int64_t(texture->texinfo.width) * texture->texinfo.height, m_last_blit_time, m_last_blit_pixels, std::int64_t(osd_ticks_per_second()));
}

void renderer_sdl2::clear_target()
{
	// Blending is off so that the transparent black replaces what is there instead of leaving it
	// visible.
	SDL_SetRenderDrawBlendMode(m_sdl_renderer, SDL_BLENDMODE_NONE);
	SDL_SetRenderDrawColor(m_sdl_renderer, 0, 0, 0, 0);
	SDL_RenderFillRect(m_sdl_renderer, nullptr);
	m_clear_frames--;
}

int renderer_sdl2::draw(int update)
{
	(void)update;
	if (video_config.no_video)
		return 0;

	auto const window = assert_window();
	const osd_dim size = window->get_size();
	server_hold hold(*window);
	// A window beyond the device's limits gets no drawing at all this frame.
	if (window_past_device(*window, hold, size, m_largest, "accel", m_said_too_large))
		return 0;
	// every frame begins with a clear, flushed while the server is held: the
	// driver takes the window's size for the frame there
	SDL_SetRenderDrawColor(m_sdl_renderer, 0, 0, 0, 0);
	SDL_RenderClear(m_sdl_renderer);
	SDL_RenderFlush(m_sdl_renderer);
	hold.release();
	if (has_flags(FLAG_CHANGED) || (size.width != m_width) || (size.height != m_height))
	{
		// Runs before any quad is looked up, so this frame refills its textures from scratch.
		destroy_all_textures();
		m_width = size.width;
		m_height = size.height;
		SDL_RenderSetViewport(m_sdl_renderer, nullptr);
		clear_flags(FLAG_CHANGED);
		// The clear just below uses up one of the three, leaving two for the frames that follow.
		m_clear_frames = 3;
		clear_target();
	}
	else if (m_clear_frames > 0)
	{
		clear_target();
	}

	// Half the spare space goes before the image: a 1920 wide window and a 1440 wide image give an
	// offset of 240. An odd difference gives a half pixel, which is why the offsets stay floats.
	const float vofs = video_config.centerv ? float(size.height - m_blit_dim.height) * 0.5f : 0.0f;
	const float hofs = video_config.centerh ? float(size.width - m_blit_dim.width) * 0.5f : 0.0f;
	// Kept for xy_to_render_target, which undoes the shift of the last drawn frame.
	m_last_hofs = hofs;
	m_last_vofs = vofs;

	std::int64_t pixels = 0;
	if (render_primitive_list *const list = window->primitives())
	{
		list->acquire_lock();
		// Creating a record or meeting an unknown primitive type can throw, and the list must not
		// stay locked when that happens.
		try
		{
			for (const render_primitive *prim = list->first(); prim; prim = prim->next())
			{
				switch (prim->type)
				{
				case render_primitive::LINE:
					SDL_SetRenderDrawBlendMode(m_sdl_renderer, SDL_BlendMode(map_blendmode(int(PRIMFLAG_GET_BLENDMODE(prim->flags)))));
					SDL_SetRenderDrawColor(m_sdl_renderer, channel8(prim->color.r), channel8(prim->color.g), channel8(prim->color.b), channel8(prim->color.a));
					SDL_RenderDrawLine(m_sdl_renderer, to_int(prim->bounds.x0 + hofs), to_int(prim->bounds.y0 + vofs), to_int(prim->bounds.x1 + hofs), to_int(prim->bounds.y1 + vofs));
					break;

				case render_primitive::QUAD:
				{
					texture_info *const texture = texture_update(*prim);
					// The offset is added before rounding, so a half-pixel offset counts toward
					// the position.
					const int x = round_down(hofs + prim->bounds.x0 + 0.5f);
					const int y = round_down(vofs + prim->bounds.y0 + 0.5f);
					if (!texture)
					{
						render_quad(nullptr, *prim, x, y);
					}
					else if (texture->usable())
					{
						pixels += std::int64_t(texture->texinfo.width) * texture->texinfo.height;
						render_quad(texture, *prim, x, y);
					}
					break;
				}

				default:
					throw emu_fatalerror("Unexpected render_primitive type\n");
				}
			}
		}
		catch (...)
		{
			list->release_lock();
			throw;
		}
		list->release_lock();
	}
	// Stored only now, so that render_quad paired the earlier total with the earlier present time
	// throughout the loop.
	m_last_blit_pixels = pixels;

	const std::int64_t start = std::int64_t(osd_ticks());
	// SDL may queue draw calls and carry them out here, and with vsync on the call can also wait,
	// so its time is measured apart from the quads.
	SDL_RenderPresent(m_sdl_renderer);
	m_last_blit_time = std::int64_t(osd_ticks()) - start;
	return 0;
}

// Turns window coordinates into image coordinates: with an offset of 240, x = 300 becomes 60. Both
// outputs are written even when the point lies outside and the result is false.
bool renderer_sdl2::xy_to_render_target(int x, int y, int *xt, int *yt)
{
	*xt = to_int(float(x) - m_last_hofs);
	*yt = to_int(float(y) - m_last_vofs);
	return (*xt >= 0) && (*xt < m_blit_dim.width) && (*yt >= 0) && (*yt < m_blit_dim.height);
}
