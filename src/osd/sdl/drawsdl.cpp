// The software renderer: the rasteriser into a streaming SDL texture, or into
// a 5-5-5 buffer that one of the YUV converters turns into the texture.
#include "drawsdl.h"

#include "devicelimit.h"
#include "emucore.h"
#include "render/render.h"
#include "render/rendersw.h"

#include "osdcore.h"

#include <climits>
#include <cmath>
#include <cstring>

namespace {

using draw_xrgb = software_renderer<u32, 0, 0, 0, 16, 8, 0>;
using draw_rgbx = software_renderer<u32, 0, 0, 0, 24, 16, 8>;
using draw_xbgr_high = software_renderer<u32, 0, 0, 0, 8, 16, 24>;
using draw_xbgr = software_renderer<u32, 0, 0, 0, 0, 8, 16>;
using draw_rgb565 = software_renderer<u16, 3, 2, 3, 11, 5, 0>;
using draw_rgb555 = software_renderer<u16, 3, 3, 3, 10, 5, 0>;

// Each code holds its four letters with the first in the low byte: 0x59 is Y, 0x56 is V, 0x31 is 1
// and 0x32 is 2. They equal SDL's own pixel format values, so create() can compare them with the
// renderer's format list and setup_texture() can hand them to SDL.
constexpr std::uint32_t FOURCC_YV12 = 0x32315659;
constexpr std::uint32_t FOURCC_YUY2 = 0x32595559;

struct renderer_flag_name
{
	std::uint32_t flag;
	const char *name;
};

// The null name ends the list; show_info() stops there and not at a count.
const renderer_flag_name rflist[] =
{
	{ SDL_RENDERER_PRESENTVSYNC, "SDL_RENDERER_PRESENTVSYNC" },
	{ SDL_RENDERER_ACCELERATED, "SDL_RENDERER_ACCELERATED" },
	{ 0, nullptr }
};

// The pitch counts pixels, not bytes, so callers divide SDL's byte pitch by the pixel size first.
template <typename Renderer>
void draw_list(const render_primitive_list &list, void *pixels, int width, int height, int pitch_pixels)
{
	Renderer::draw_primitive_list(list, pixels, u32(width), u32(height), u32(pitch_pixels));
}

} // anonymous namespace

// video_config.scalemode is an index into this table. Entry 0 must stay the plain mode, because
// create() falls back to index 0, and the entry with the null name must stay last, because the
// name search ends on it. The two numbers before the hint are how many texture pixels one drawn
// pixel covers across and down: yuy2x2 doubles only the width.
const sdl_scale_mode scale_modes[] =
{
	{ "none",   0, 0, 1, 1, "0", 0, nullptr },
	{ "hwblit", 1, 0, 1, 1, "1", 0, nullptr },
	{ "hwbest", 1, 0, 1, 1, "2", 0, nullptr },
	{ "yv12",   1, 1, 1, 1, "2", FOURCC_YV12, yuv_RGB_to_YV12 },
	{ "yv12x2", 1, 1, 2, 2, "2", FOURCC_YV12, yuv_RGB_to_YV12X2 },
	{ "yuy2",   1, 1, 1, 1, "2", FOURCC_YUY2, yuv_RGB_to_YUY2 },
	{ "yuy2x2", 1, 1, 2, 1, "2", FOURCC_YUY2, yuv_RGB_to_YUY2X2 },
	{ nullptr,  0, 0, 0, 0, nullptr, 0, nullptr }
};

// The match is exact and case-sensitive. A null or unknown name gives -1, which is no valid index
// into the table, so the caller has to replace it before storing it as the scale mode.
int drawsdl_scale_mode(const char *name)
{
	for (int index = 0; scale_modes[index].name; ++index)
		if (name && !std::strcmp(scale_modes[index].name, name))
			return index;
	return -1;
}


//**************************************************************************
//  YUV
//**************************************************************************

std::uint32_t renderer_sdl1::yuv_entry(unsigned r, unsigned g, unsigned b)
{
	// Fixed point with 15 fraction bits. The added constants hold the offset plus rounding:
	// 0x80000 is 16, and 0x404000 is 128 and a half. Black gives luma 16 and white 28270 * 255 +
	// 0x80000 >> 15 = 235. The chroma weights sum to zero, so any grey gives 128, and the extremes
	// are 16 and 240, so nothing goes negative or spills out of its byte.
	const int y = (8453 * int(r) + 16594 * int(g) + 3223 * int(b) + 0x80000) >> 15;
	const int u = (14456 * int(b) - 4878 * int(r) - 9578 * int(g) + 0x404000) >> 15;
	const int v = (14456 * int(r) - 12105 * int(g) - 2351 * int(b) + 0x404000) >> 15;
	// Luma is stored twice, in bytes 0 and 2, with U in byte 1 and V in byte 3. On a little-endian
	// host that is a finished YUY2 pair of two equal pixels, which yuv_RGB_to_YUY2X2 copies as it
	// is.
	return std::uint32_t(y) | (std::uint32_t(u) << 8) | (std::uint32_t(y) << 16) | (std::uint32_t(v) << 24);
}

void renderer_sdl1::yuv_lookup_set(unsigned index, unsigned red, unsigned green, unsigned blue)
{
	m_yuv_lookup[index] = yuv_entry(red, green, blue);
}

void renderer_sdl1::yuv_init()
{
	// There is a slot for every 16-bit value, so no pixel can index past the end. The loop fills
	// the lower 32768, the 5-5-5 colours; the rest stay zero. A repeated call reuses the table.
	if (!m_yuv_lookup)
		m_yuv_lookup = std::make_unique<std::uint32_t[]>(65536);
	// Repeats the top bits at the bottom so that five bits span the full eight-bit range: 31
	// becomes 248 | 7 = 255 and 16 becomes 128 | 4 = 132, where a plain shift would stop at 248.
	const auto widen = [] (unsigned v) { return (v << 3) | (v >> 2); };
	for (unsigned index = 0; index < 32768; ++index)
		yuv_lookup_set(index, widen((index >> 10) & 0x1f), widen((index >> 5) & 0x1f), widen(index & 0x1f));
}

namespace {

constexpr unsigned luma(std::uint32_t e) { return e & 0xff; }
constexpr unsigned chroma_u(std::uint32_t e) { return (e >> 8) & 0xff; }
constexpr unsigned chroma_v(std::uint32_t e) { return e >> 24; }

} // anonymous namespace

// Writes a full-size luma plane, then V, then U, the chroma planes having half the pitch and half
// the rows. Each 2x2 block of pixels keeps its four luma values and shares one averaged chroma
// sample. The source has no padding between rows, while the destination steps by pitch. With an
// odd width the last column is not written.
void yuv_RGB_to_YV12(const std::uint16_t *bitmap, std::uint8_t *ptr, int pitch, const std::uint32_t *lookup, int width, int height)
{
	std::uint8_t *const vplane = ptr + std::size_t(pitch) * height;
	std::uint8_t *const uplane = vplane + std::size_t(pitch / 2) * (height / 2);
	for (int y = 0; y < height; y += 2)
	{
		// an odd last row pairs with itself
		const int y1 = (y + 1 < height) ? (y + 1) : y;
		const std::uint16_t *const row0 = bitmap + std::size_t(y) * width;
		const std::uint16_t *const row1 = bitmap + std::size_t(y1) * width;
		std::uint8_t *const luma0 = ptr + std::size_t(y) * pitch;
		std::uint8_t *const luma1 = ptr + std::size_t(y1) * pitch;
		// The chroma planes have height / 2 rows, rounded down. At height 5 the row pair starting
		// at y = 4 would be chroma row 2 of 2: in the V plane that is already the start of U, and
		// in the U plane it lies past the end.
		const bool has_chroma = (y / 2) < (height / 2);
		for (int x = 0; x + 1 < width; x += 2)
		{
			const std::uint32_t e00 = lookup[row0[x]], e01 = lookup[row0[x + 1]];
			const std::uint32_t e10 = lookup[row1[x]], e11 = lookup[row1[x + 1]];
			luma0[x] = std::uint8_t(luma(e00));
			luma0[x + 1] = std::uint8_t(luma(e01));
			luma1[x] = std::uint8_t(luma(e10));
			luma1[x + 1] = std::uint8_t(luma(e11));
			if (!has_chroma)
				continue;
			const std::size_t c = std::size_t(y / 2) * (pitch / 2) + x / 2;
			uplane[c] = std::uint8_t((chroma_u(e00) + chroma_u(e01) + chroma_u(e10) + chroma_u(e11)) >> 2);
			vplane[c] = std::uint8_t((chroma_v(e00) + chroma_v(e01) + chroma_v(e10) + chroma_v(e11)) >> 2);
		}
	}
}

// Here width and height are those of the source; the texture is twice as large both ways. Each
// source pixel fills a 2x2 luma block and owns one chroma sample, so no colour is averaged and odd
// sizes lose nothing.
void yuv_RGB_to_YV12X2(const std::uint16_t *bitmap, std::uint8_t *ptr, int pitch, const std::uint32_t *lookup, int width, int height)
{
	std::uint8_t *const vplane = ptr + std::size_t(2) * pitch * height;
	std::uint8_t *const uplane = vplane + std::size_t(pitch / 2) * height;
	for (int y = 0; y < height; ++y)
	{
		const std::uint16_t *const row = bitmap + std::size_t(y) * width;
		std::uint8_t *const luma0 = ptr + std::size_t(2 * y) * pitch;
		std::uint8_t *const luma1 = luma0 + pitch;
		for (int x = 0; x < width; ++x)
		{
			const std::uint32_t e = lookup[row[x]];
			luma0[2 * x] = luma0[2 * x + 1] = luma1[2 * x] = luma1[2 * x + 1] = std::uint8_t(luma(e));
			const std::size_t c = std::size_t(y) * (pitch / 2) + x;
			uplane[c] = std::uint8_t(chroma_u(e));
			vplane[c] = std::uint8_t(chroma_v(e));
		}
	}
}

// Packs two pixels into four bytes as Y, U, Y, V: each keeps its luma and the pair shares the mean
// of its chroma. An odd last column has no partner and is not written.
void yuv_RGB_to_YUY2(const std::uint16_t *bitmap, std::uint8_t *ptr, int pitch, const std::uint32_t *lookup, int width, int height)
{
	for (int y = 0; y < height; ++y)
	{
		const std::uint16_t *const row = bitmap + std::size_t(y) * width;
		std::uint8_t *dest = ptr + std::size_t(y) * pitch;
		for (int x = 0; x + 1 < width; x += 2, dest += 4)
		{
			const std::uint32_t e0 = lookup[row[x]], e1 = lookup[row[x + 1]];
			dest[0] = std::uint8_t(luma(e0));
			dest[1] = std::uint8_t((chroma_u(e0) + chroma_u(e1)) >> 1);
			dest[2] = std::uint8_t(luma(e1));
			dest[3] = std::uint8_t((chroma_v(e0) + chroma_v(e1)) >> 1);
		}
	}
}

// Each source pixel becomes two texture pixels, four bytes, so colour stays at full resolution
// across. Rows are not doubled, in step with the table's height factor of 1.
void yuv_RGB_to_YUY2X2(const std::uint16_t *bitmap, std::uint8_t *ptr, int pitch, const std::uint32_t *lookup, int width, int height)
{
	for (int y = 0; y < height; ++y)
	{
		const std::uint16_t *const row = bitmap + std::size_t(y) * width;
		std::uint8_t *const dest = ptr + std::size_t(y) * pitch;
		for (int x = 0; x < width; ++x)
		{
			const std::uint32_t e = lookup[row[x]];
			std::memcpy(dest + 4 * x, &e, 4);
		}
	}
}


//**************************************************************************
//  RENDERER
//**************************************************************************

renderer_sdl1::renderer_sdl1(std::shared_ptr<osd_window> window, int extra_flags)
	: osd_renderer(std::move(window), extra_flags | FLAG_OPENGL_WINDOW)
{
}

renderer_sdl1::~renderer_sdl1()
{
	// The texture goes first: destroying an SDL renderer also frees its textures, which would
	// leave m_texture pointing at freed memory.
	destroy_all_textures();
	if (m_sdl_renderer)
		SDL_DestroyRenderer(m_sdl_renderer);
}

void renderer_sdl1::init(running_machine &machine)
{
	(void)machine;
	osd_printf_verbose("Using SDL multi-window soft driver (SDL 2.0+)\n");
}

void renderer_sdl1::show_info(const SDL_RendererInfo &info)
{
	osd_printf_verbose("window: using renderer %s\n", info.name ? info.name : "<unknown>");
	for (int i = 0; rflist[i].name; ++i)
		if (info.flags & rflist[i].flag)
			osd_printf_verbose("renderer: flag %s\n", rflist[i].name);
}

// Returns 0 on success; failing to get any renderer throws instead of returning a code.
int renderer_sdl1::create()
{
	auto const window = std::static_pointer_cast<sdl_window>(assert_window());
	const sdl_scale_mode &mode = scale_modes[video_config.scalemode];
	// SDL reads this hint when a texture is created, so it has to be set before setup_texture()
	// runs.
	SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, mode.sdl_scale_mode_hint);

	const Uint32 vsync = video_config.waitvsync ? SDL_RENDERER_PRESENTVSYNC : 0;
	m_sdl_renderer = SDL_CreateRenderer(window->platform_window(), -1, SDL_RENDERER_ACCELERATED | vsync);
	if (!m_sdl_renderer)
		m_sdl_renderer = SDL_CreateRenderer(window->platform_window(), -1, SDL_RENDERER_SOFTWARE | vsync);
	if (!m_sdl_renderer)
		throw emu_fatalerror("Error on creating renderer: %s\n", SDL_GetError());

	// If the query fails, the zeroed record means no name, no size limits and no texture formats,
	// so a YUV mode then falls back to none below.
	SDL_RendererInfo info;
	if (SDL_GetRendererInfo(m_sdl_renderer, &info) != 0)
		info = SDL_RendererInfo{};
	show_info(info);
	// a renderer that gives no limit has none the window could pass
	m_largest = osd_dim{ info.max_texture_width ? info.max_texture_width : INT_MAX, info.max_texture_height ? info.max_texture_height : INT_MAX };

	// a mode of the list that this host's renderer cannot do falls back as an unknown one does
	if (mode.pixel_format)
	{
		bool found = false;
		for (Uint32 i = 0; i < info.num_texture_formats; ++i)
			found = found || (info.texture_formats[i] == mode.pixel_format);
		if (!found)
		{
			// the renderer's name is SDL's render driver name, not a -video mode
			osd_printf_warning("window: -scalemode %s is not supported by SDL render driver %s of -video soft; reverting to none\n", mode.name, info.name ? info.name : "(unnamed)");
			// setup_texture() and draw() look the mode up again from this setting, so both follow
			// the fallback.
			video_config.scalemode = 0;
		}
	}

	m_clear_frames = 0;
	// Built whatever the mode, so the table exists whenever draw() takes the YUV path.
	yuv_init();
	osd_printf_verbose("Leave renderer_sdl2::create\n");
	return 0;
}

void renderer_sdl1::destroy_all_textures()
{
	if (m_texture)
		SDL_DestroyTexture(m_texture);
	m_texture = nullptr;
	m_texture_size = {};
}

// The caller must have destroyed the old texture, since m_texture is simply overwritten. On
// failure it stays null and m_texture_size stays zero, which draw() checks. The given size counts
// only for modes that do not scale.
void renderer_sdl1::setup_texture(const osd_dim &size)
{
	auto const window = std::static_pointer_cast<sdl_window>(assert_window());
	const sdl_scale_mode &mode = scale_modes[video_config.scalemode];

	SDL_DisplayMode display{};
	SDL_GetCurrentDisplayMode(window->monitor() ? int(window->monitor()->oshandle()) : 0, &display);
	m_yuv_buffer.clear();

	const Uint32 format = mode.pixel_format ? mode.pixel_format : display.format;
	osd_dim texture = size;
	if (mode.is_scale)
	{
		osd_dim drawing = window->target_minimum_size();
		if (window->prescale())
		{
			drawing.height *= window->prescale();
			// Rounds the width up to an even number, as the YUV formats share chroma between pairs
			// of pixels: a width of 321 at prescale 3 is 963 and becomes 964.
			drawing.width = ((drawing.width * window->prescale()) + 1) & ~1;
		}
		// One 5-5-5 pixel per drawn pixel, before the mode's multipliers; draw() divides the
		// texture size by the same multipliers and so gets back exactly these dimensions.
		if (mode.is_yuv)
			m_yuv_buffer.assign(std::size_t(drawing.width) * drawing.height, 0);
		texture = { drawing.width * mode.mult_w, drawing.height * mode.mult_h };
	}
	m_texture = SDL_CreateTexture(m_sdl_renderer, format, SDL_TEXTUREACCESS_STREAMING, texture.width, texture.height);
	if (!m_texture)
	{
		osd_printf_error("window: could not create a %dx%d texture: %s\n", texture.width, texture.height, SDL_GetError());
		return;
	}
	m_texture_size = texture;
	++m_texture_builds;
}

render_primitive_list *renderer_sdl1::get_primitives()
{
	auto const window = try_getwindow();
	return window ? target_primitives(*window, m_blit_dim) : nullptr;
}

// Rebuilds the texture if needed, clears, rasterises the window's primitives into the locked
// texture, then copies and presents it. Failures to lock or create the texture are logged and
// still return 0.
int renderer_sdl1::draw(int update)
{
	(void)update;
	if (video_config.no_video)
		return 0;

	auto const window = std::static_pointer_cast<sdl_window>(assert_window());
	const osd_dim size = window->get_size();
	server_hold hold(*window);
	if (window_past_device(*window, hold, size, m_largest, "soft", m_said_too_large))
		return 0;

	if (has_flags(FLAG_CHANGED) || !(size == m_last_dim))
	{
		destroy_all_textures();
		clear_flags(FLAG_CHANGED);
		m_last_dim = size;
		SDL_RenderSetViewport(m_sdl_renderer, nullptr);
		setup_texture(m_blit_dim);
		m_clear_frames = 3;
	}

	// every frame begins with a clear, flushed while the server is held: the
	// driver takes the window's size for the frame there
	SDL_SetRenderDrawColor(m_sdl_renderer, 0, 0, 0, 0);
	SDL_RenderClear(m_sdl_renderer);
	SDL_RenderFlush(m_sdl_renderer);
	hold.release();
	if (m_clear_frames > 0)
		--m_clear_frames;
	// Without a texture the frame ends here, unpresented. setup_texture() is tried again only once
	// the size changes or FLAG_CHANGED is set.
	if (!m_texture)
		return 0;

	Uint32 format = 0;
	SDL_QueryTexture(m_texture, &format, nullptr, nullptr, nullptr);
	int bpp;
	Uint32 rmask, gmask, bmask, amask;
	SDL_PixelFormatEnumToMasks(format, &bpp, &rmask, &gmask, &bmask, &amask);

	void *pixels = nullptr;
	int pitch = 0;
	if (SDL_LockTexture(m_texture, nullptr, &pixels, &pitch) != 0)
	{
		osd_printf_error("window: could not lock the texture: %s\n", SDL_GetError());
		return 0;
	}

	// A window at least as large as the blit area shows it unscaled, centred if asked: 1000 across
	// with a blit width of 800 gives an offset of 100. A smaller window is filled from offset 0.
	int vofs = 0, hofs = 0;
	int blitheight = size.height, blitwidth = size.width;
	if (size.height >= m_blit_dim.height)
	{
		blitheight = m_blit_dim.height;
		vofs = video_config.centerv ? ((size.height - blitheight) / 2) : 0;
	}
	if (size.width >= m_blit_dim.width)
	{
		blitwidth = m_blit_dim.width;
		hofs = video_config.centerh ? ((size.width - blitwidth) / 2) : 0;
	}
	m_last_hofs = hofs;
	m_last_vofs = vofs;

	render_primitive_list *const list = window->primitives();
	const sdl_scale_mode &mode = scale_modes[video_config.scalemode];
	if (list && (blitwidth > 0) && (blitheight > 0))
	{
		// Held over both the scaling and the rasterising, since the bounds are rewritten in place
		// and the list holds drawing pixels afterwards.
		list->acquire_lock();
		const int dw = m_texture_size.width / mode.mult_w;
		const int dh = m_texture_size.height / mode.mult_h;
		m_drawing_size = { dw, dh };
		const float sx = float(dw) / float(blitwidth);
		const float sy = float(dh) / float(blitheight);
		for (render_primitive *prim = list->first(); prim; prim = prim->next())
		{
			// Rounds each edge to the nearest whole pixel: with a 320 drawing in a 640 blit, 101
			// becomes 50.5 and then 51. Edges that share a coordinate round alike, so neighbours
			// stay joined.
			prim->bounds.x0 = std::floor(prim->bounds.x0 * sx + 0.5f);
			prim->bounds.x1 = std::floor(prim->bounds.x1 * sx + 0.5f);
			prim->bounds.y0 = std::floor(prim->bounds.y0 * sy + 0.5f);
			prim->bounds.y1 = std::floor(prim->bounds.y1 * sy + 0.5f);
		}

		try
		{
			if (mode.is_yuv)
			{
				// The buffer's pitch must equal its width, because the converters find row y at y
				// * width.
				draw_list<draw_rgb555>(*list, m_yuv_buffer.data(), dw, dh, dw);
				mode.yuv_blit(m_yuv_buffer.data(), static_cast<std::uint8_t *>(pixels), pitch, m_yuv_lookup.get(), dw, dh);
			}
			else
			{
				// The red mask alone picks the rasteriser, so layouts that differ only in alpha
				// share one. The byte pitch is divided by 4 or 2 to count pixels.
				switch (rmask)
				{
				case 0x00ff0000: draw_list<draw_xrgb>(*list, pixels, dw, dh, pitch / 4); break;
				case 0xff000000: draw_list<draw_rgbx>(*list, pixels, dw, dh, pitch / 4); break;
				case 0x0000ff00: draw_list<draw_xbgr_high>(*list, pixels, dw, dh, pitch / 4); break;
				case 0x000000ff: draw_list<draw_xbgr>(*list, pixels, dw, dh, pitch / 4); break;
				case 0xf800: draw_list<draw_rgb565>(*list, pixels, dw, dh, pitch / 2); break;
				case 0x7c00: draw_list<draw_rgb555>(*list, pixels, dw, dh, pitch / 2); break;
				default:
					osd_printf_error("SDL: ERROR! Unknown video mode: R=%08X G=%08X B=%08X\n", rmask, gmask, bmask);
					break;
				}
			}
		}
		catch (...)
		{
			// Both locks are given back before the exception goes on; otherwise the list and the
			// texture would stay locked for the next frame.
			list->release_lock();
			SDL_UnlockTexture(m_texture);
			throw;
		}
		list->release_lock();
	}
	SDL_UnlockTexture(m_texture);

	SDL_Rect const rect = { hofs, vofs, blitwidth, blitheight };
	// Stretches the whole texture over the rectangle, which is where a scaling mode's enlargement
	// happens.
	SDL_RenderCopy(m_sdl_renderer, m_texture, nullptr, &rect);
	SDL_RenderPresent(m_sdl_renderer);
	return 0;
}

// Uses the offsets of the last frame drawn. Both outputs are written even when the point lies
// outside: with an offset of 100, x = 99 gives -1 and false, while x = 100 gives 0.
bool renderer_sdl1::xy_to_render_target(int x, int y, int *xt, int *yt)
{
	*xt = x - m_last_hofs;
	*yt = y - m_last_vofs;
	return (*xt >= 0) && (*xt < m_blit_dim.width) && (*yt >= 0) && (*yt < m_blit_dim.height);
}
