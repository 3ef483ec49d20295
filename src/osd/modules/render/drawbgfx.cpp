/*
 * Draws the machine's render primitives into windows through bgfx, with one renderer object per
 * window and the view counter, vertex layout and display flags shared between them. Each draw runs
 * the screen chains first, then walks the primitive list: lines, plain quads and small atlas
 * textures of one blend mode are gathered into a single vertex buffer, while other textures and
 * screens go out one quad at a time. The first window has to be created before the others because
 * it starts bgfx, and its draw is the one that submits the frame. While recording, its UI is drawn
 * into an offscreen target that is then copied to the window and read back.
 */
#include "drawbgfx.h"

#include "aviwrite.h"
#include "devicelimit.h"
#include "bgfx/bgfxutil.h"
#include "bgfx/chainmanager.h"
#include "bgfx/effect.h"
#include "bgfx/effectmanager.h"
#include "bgfx/shadermanager.h"
#include "bgfx/target.h"
#include "bgfx/texture.h"
#include "bgfx/texturemanager.h"
#include "bgfx/uniform.h"
#include "bgfx/view.h"

#include "imgui_layer.h"

#include "emucore.h"
#include "machine/machine.h"
#include "osdcore.h"
#include "osdfile.h"
#include "bgfx/optiontext.h"
#include "osdepend.h"
#include "osdobj_common.h"
#include "render/render.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

bgfx::VertexLayout renderer_bgfx::ScreenVertex::ms_decl;
bool renderer_bgfx::s_window_set = false;
bool renderer_bgfx::s_without_display = false;
// Next free bgfx view id, shared by the windows. The first window's draw sets it back to 0 and
// later windows carry on from where it stands, so their views do not collide.
std::uint32_t renderer_bgfx::s_current_view = 0;

namespace {

// Marks the UI view as not yet placed in this frame; setup_ortho_view() swaps it for a real id at
// the first primitive that needs the view.
constexpr std::uint32_t VIEW_NONE = 0xffffffff;
constexpr std::uint32_t FLAGS_POINT = bgfx_util::scaled_sampling(false);

// Indexed by the primitive's blend value masked to 0 to 3, so the order here must follow the blend
// mode numbering. The screen names below keep the same order.
const char *const UI_EFFECT_NAMES[4] = { "gui_opaque", "gui_blend", "gui_multiply", "gui_add" };
const char *const SCREEN_EFFECT_NAMES[4] = { "screen_opaque", "screen_blend", "screen_multiply", "screen_add" };

inline std::uint32_t blend_of(const render_primitive &prim) { return (prim.flags & PRIMFLAG_BLENDMODE_MASK) >> PRIMFLAG_BLENDMODE_SHIFT; }
inline std::uint32_t format_bits(const render_primitive &prim) { return prim.flags & PRIMFLAG_TEXFORMAT_MASK; }
// The vertex count, the atlas scan and the batching all ask this one question. If they answered it
// differently, the space reserved for a run would no longer match what is written into it.
inline bool packable(const render_primitive &prim)
{
	return (prim.flags & PRIMFLAG_PACKABLE) && prim.texture.width <= renderer_bgfx::PACKABLE_SIZE && prim.texture.height <= renderer_bgfx::PACKABLE_SIZE;
}

// Scales each component from 0 to 1 up to 0 to 255 and truncates, so 0.5 becomes 127 rather than
// 128.
inline std::uint32_t color_of(const render_primitive &prim)
{
	return renderer_bgfx::u32Color(std::uint32_t(prim.color.r * 255), std::uint32_t(prim.color.g * 255), std::uint32_t(prim.color.b * 255), std::uint32_t(prim.color.a * 255));
}

SDL_Window *sdl_window_of(osd_window &window)
{
	auto *const sdl = dynamic_cast<osd_window_t<SDL_Window *> *>(&window);
	return sdl ? sdl->platform_window() : nullptr;
}

// Gives the X11 handles of a window, or false for a window that is not SDL's or a video driver
// that is not X11. Callers then pass a null handle or leave the platform data alone.
bool native_window(osd_window &window, SDL_SysWMinfo &info)
{
	SDL_Window *const sdl = sdl_window_of(window);
	if (!sdl)
		return false;
	// SDL reads the version before filling the structure and refuses the call when it is not set,
	// so it goes in first.
	info.version.major = 2;
	info.version.minor = 0;
	info.version.patch = 10;
	return SDL_GetWindowWMInfo(sdl, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11;
}

} // anonymous namespace

// Describes a vertex of 24 bytes: 12 for the position, 4 for the colour, 8 for the texture
// coordinates. The order has to match the fields of ScreenVertex, since vertices are written
// through that struct and read by bgfx through this layout. The colour bytes are normalised, so
// 255 reaches the shader as 1.0.
void renderer_bgfx::ScreenVertex::init()
{
	ms_decl.begin()
		.add(bgfx::Attrib::Position, 3, bgfx::AttribType::Float)
		.add(bgfx::Attrib::Color0, 4, bgfx::AttribType::Uint8, true)
		.add(bgfx::Attrib::TexCoord0, 2, bgfx::AttribType::Float)
		.end();
}

// Makes no graphics objects; those wait for create(), when bgfx is running. The recording texture
// starts as the invalid handle because 0 is a valid bgfx handle and the destructor would otherwise
// destroy a texture that is not ours.
renderer_bgfx::renderer_bgfx(std::shared_ptr<osd_window> window)
	: osd_renderer(window, 0)
	, m_options(window->machine().options())
	, m_backbuffer(nullptr)
	, m_atlas_texture(nullptr)
	, m_size{ 0, 0 }
	, m_ui_effects{ }
	, m_screen_effects{ }
	, m_white_texels{ }
	, m_window_width{ }
	, m_window_height{ }
	, m_view_high_water(0)
	, m_rec_target(nullptr)
	, m_rec_texture(BGFX_INVALID_HANDLE)
	, m_rec_width(0)
	, m_rec_height(0)
	, m_rec_read_frame(0)
{
}

renderer_bgfx::~renderer_bgfx()
{
	bgfx::reset(0, 0, 0);
	bgfx::touch(0);
	bgfx::frame();
	// the first window goes after its renderer: nothing may draw into it since
	if (const std::shared_ptr<osd_window> win = try_getwindow(); win && win->index() == 0)
		bgfx::setPlatformData(bgfx::PlatformData());
	// Has to happen while the target manager still exists, because stopping destroys the recording
	// target through it.
	if (m_rec_writer && m_rec_writer->recording())
		stop_recording();
	for (const screen_texture &texture : m_screen_textures)
		if (bgfx::isValid(texture.handle))
			bgfx::destroy(texture.handle);
	if (bgfx::isValid(m_rec_texture))
		bgfx::destroy(m_rec_texture);
	// The chain manager was built on the other managers and goes first; the effect manager was
	// built on the shader manager and goes before it.
	m_chain_mgr.reset();
	m_effect_mgr.reset();
	m_shader_mgr.reset();
	m_texture_mgr.reset();
	m_target_mgr.reset();   // with it the back buffer
}

// Returns true for failure, here when the folder of shaders and chains cannot be opened, and false
// when the renderer may be used.
bool renderer_bgfx::init(running_machine &machine)
{
	const std::string path = option_text(machine.options(), "bgfx_path");
	if (!osd::directory::open(path))
	{
		osd_printf_verbose("Unable to find the %s folder. Please reinstall it to use the BGFX renderer\n", path);
		return true;
	}
	return false;
}

// Ends what the windows share. The ImGui layer goes before bgfx::shutdown(), as its graphics
// objects live inside bgfx, and clearing the flags lets a later first window start from the
// beginning.
void renderer_bgfx::exit()
{
	imguiDestroy();
	bgfx::shutdown();
	s_window_set = false;
	s_without_display = false;
}

// Builds the window's drawing state in order of dependence: bgfx itself for the first window, then
// the managers, a back buffer for any other window, the effects, the chains and the atlas. Returns
// 0 both on success and when there is no display; a renderer that cannot start or an effect that
// cannot be loaded throws.
int renderer_bgfx::create()
{
	const std::shared_ptr<osd_window> win = assert_window();
	const unsigned index = unsigned(win->index());
	const osd_dim size = win->get_size();
	if (index < 16)
	{
		m_window_width[index] = std::uint32_t(size.width);
		m_window_height[index] = std::uint32_t(size.height);
	}
	SDL_SysWMinfo wmi;
	std::memset(&wmi, 0, sizeof(wmi));
	const bool have_native = native_window(*win, wmi);

	// Only the first window decides this, and the later ones rely on its answer.
	if (index == 0)
		s_without_display = !win->machine().osd().has_display();
	// Leaves before any manager is made, so other methods must either test this flag or accept
	// null managers, as get_primitives() and get_slider_list() do.
	if (s_without_display)
	{
		// nothing to draw into: the run goes on without drawing, as the
		// user was told when no window could be made
		m_size = size;
		return 0;
	}

	if (index == 0)
	{
		// The flag is still set when an earlier first window was not followed by exit(). bgfx
		// cannot be initialised twice, so it is shut down and its old window handle dropped before
		// starting again.
		if (s_window_set)
		{
			bgfx::shutdown();
			bgfx::setPlatformData(bgfx::PlatformData());
		}
		else
		{
			s_window_set = true;
			ScreenVertex::init();
		}
		if (have_native)
		{
			// bgfx takes the window it draws into from the platform data when it initialises, so
			// this must come before bgfx::init().
			bgfx::PlatformData data;
			data.ndt = wmi.info.x11.display;
			data.nwh = reinterpret_cast<void *>(std::uintptr_t(wmi.info.x11.window));
			bgfx::setPlatformData(data);
		}

		bgfx::Init init;
		// Count asks bgfx to choose a backend itself. It stays in place for "auto" and for a name
		// not recognised below.
		init.type = bgfx::RendererType::Count;
		const std::string backend = option_text(m_options, "bgfx_backend");
		if (backend == "auto")
			;
		else if (backend == "dx9" || backend == "d3d9")
			init.type = bgfx::RendererType::Direct3D9;
		else if (backend == "dx11" || backend == "d3d11")
			init.type = bgfx::RendererType::Direct3D11;
		else if (backend == "dx12" || backend == "d3d12")
			init.type = bgfx::RendererType::Direct3D12;
		else if (backend == "gles")
			init.type = bgfx::RendererType::OpenGLES;
		else if (backend == "glsl" || backend == "opengl")
			init.type = bgfx::RendererType::OpenGL;
		else if (backend == "vulkan")
			init.type = bgfx::RendererType::Vulkan;
		else if (backend == "metal")
			init.type = bgfx::RendererType::Metal;
		else
			std::printf("Unknown backend type '%s', going with auto-detection\n", backend.c_str());
		// this build draws through OpenGL whatever is asked for
		if (init.type != bgfx::RendererType::Count && init.type != bgfx::RendererType::OpenGL)
			osd_printf_warning("BGFX: backend %s is not available in this build; using OpenGL\n", backend);
		init.vendorId = 0;
		init.resolution.width = std::uint32_t(size.width);
		init.resolution.height = std::uint32_t(size.height);
		init.resolution.reset = 0;
		if (!bgfx::init(init))
			throw emu_fatalerror("BGFX: Unable to start the renderer on this display\n");
		// The start above used no reset flags; this second step applies vsync.
		bgfx::reset(std::uint32_t(size.width), std::uint32_t(size.height), video_config.waitvsync ? BGFX_RESET_VSYNC : BGFX_RESET_NONE);
		bgfx::setDebug(m_options.int_value("bgfx_debug") != 0 ? BGFX_DEBUG_STATS : BGFX_DEBUG_TEXT);
		m_size = size;
	}

	m_texture_mgr = std::make_unique<texture_manager>();
	m_target_mgr = std::make_unique<target_manager>(*m_texture_mgr);
	m_shader_mgr = std::make_unique<shader_manager>(m_options);
	m_effect_mgr = std::make_unique<effect_manager>(m_options, *m_shader_mgr);

	if (index != 0)
	{
		// Each further window gets a framebuffer of its own made from its native handle, since
		// bgfx's default back buffer belongs to the first window.
		void *const handle = have_native ? reinterpret_cast<void *>(std::uintptr_t(wmi.info.x11.window)) : nullptr;
		m_backbuffer = m_target_mgr->create_backbuffer(handle, std::uint16_t(get_window_width(index)), std::uint16_t(get_window_height(index)));
		bgfx::touch(bgfx::ViewId(index));
		if (m_ui_view)
			m_ui_view->set_backbuffer(m_backbuffer);
	}

	// All eight effects must load. The drawing code indexes both arrays and uses the result
	// without a null test, so a missing one has to end the start here.
	bool missing = false;
	for (int i = 0; i < 4; ++i)
	{
		m_ui_effects[i] = m_effect_mgr->effect(UI_EFFECT_NAMES[i]);
		missing = missing || !m_ui_effects[i];
	}
	for (int i = 0; i < 4; ++i)
	{
		m_screen_effects[i] = m_effect_mgr->effect(SCREEN_EFFECT_NAMES[i]);
		missing = missing || !m_screen_effects[i];
	}
	if (missing)
	{
		// a relative folder is the current folder's, which may not be the program's
		std::string const folder = option_text(m_options, "bgfx_path");
		std::string full;
		if (osd_get_full_path(full, folder) != osd_file::error::NONE)
			full = folder;
		throw emu_fatalerror("BGFX: Unable to load required shaders. Please check and reinstall the %s folder\n", full);
	}

	m_chain_mgr = std::make_unique<chain_manager>(win->machine(), m_options, *m_texture_mgr, *m_target_mgr, *m_effect_mgr, std::uint32_t(index), *this);
	m_sliders_dirty = true;

	// Created without pixels; upload_atlas_rectangle() fills it one rectangle at a time. Point
	// sampling keeps neighbouring textures in the atlas from blending into each other.
	m_atlas_texture = m_texture_mgr->create_texture("#cache", bgfx::TextureFormat::RGBA8, CACHE_SIZE, CACHE_SIZE, nullptr, FLAGS_POINT);
	std::fill(std::begin(m_white_texels), std::end(m_white_texels), 0xffffffff);
	m_atlas_sources.clear();
	// The white square must stay at index 0: update_atlas() cuts the list back to one entry before
	// adding the frame's textures. Lines and untextured quads take their texel from it, which lets
	// them share a batch with atlas textures.
	m_atlas_sources.push_back({ WHITE_HASH, 0x30, 16, 16, 16, nullptr, m_white_texels });

	imguiCreate(18.0f, nullptr);
	return 0;
}

std::uint32_t renderer_bgfx::sampler_flags() const
{
	return bgfx_util::scaled_sampling(video_config.filter != 0);
}

std::uint64_t renderer_bgfx::set_bgfx_state(std::uint32_t blend)
{
	const std::uint64_t state = bgfx_util::get_blend_state(blend) | BGFX_STATE_WRITE_RGB | BGFX_STATE_WRITE_A | BGFX_STATE_DEPTH_TEST_ALWAYS;
	bgfx::setState(state);
	return state;
}

// Identifies a texture by the low 32 bits of its pixel address mixed with those of its palette
// address, so the same pixels under two palettes take two atlas places. A result of 0 is treated
// as no identity, and such a texture is kept out of the atlas.
std::uint32_t renderer_bgfx::get_texture_hash(const render_primitive &prim)
{
	return std::uint32_t(reinterpret_cast<std::uintptr_t>(prim.texture.base)) ^ std::uint32_t(reinterpret_cast<std::uintptr_t>(prim.texture.palette));
}

// Gives the window's primitives laid out for its present size, or null when the window or its
// target is gone.
render_primitive_list *renderer_bgfx::get_primitives()
{
	const std::shared_ptr<osd_window> win = try_getwindow();
	if (!win)
		return nullptr;
	bgfx_chain *const chain = m_chain_mgr ? m_chain_mgr->screen_chain(0) : nullptr;
	const bool chain_transform = chain && chain->transform();
	render_target *const target = win->target();
	if (!target)
		return nullptr;
	const osd_dim window_size = win->get_size();
	// no target past the device, not even for the frame before the window is brought back
	const int largest = int(bgfx_util::largest_texture_side());
	const osd_dim size{ std::min(window_size.width, largest), std::min(window_size.height, largest) };
	// A window with no area leaves the target at its last bounds.
	if (size.width > 0 && size.height > 0)
		target->set_bounds(size.width, size.height, win->pixel_aspect());
	// When the chain of screen 0 applies the container transform itself, the target must not, or
	// it would be applied twice.
	target->set_transform_container(!chain_transform);
	return &target->get_primitives();
}

// Window and target coordinates are the same, since the target's bounds are the window's size. The
// outputs are written even when the point lies outside; in a window 640 wide, x = 639 is inside
// and x = 640 is not.
bool renderer_bgfx::xy_to_render_target(int x, int y, int *xt, int *yt)
{
	*xt = x;
	*yt = y;
	return x >= 0 && x < m_size.width && y >= 0 && y < m_size.height;
}

std::vector<ui::menu_item> renderer_bgfx::get_slider_list()
{
	m_sliders_dirty = false;
	return m_chain_mgr ? m_chain_mgr->get_slider_list() : std::vector<ui::menu_item>();
}

// Brings the back buffer to the size draw() has just stored. Returns true when the rest of this
// draw must be dropped, which happens only for a window other than the first, as its rebuild has
// already submitted a frame.
bool renderer_bgfx::update_dimensions()
{
	const std::shared_ptr<osd_window> win = assert_window();
	const unsigned index = unsigned(win->index());
	const osd_dim size{ int(get_window_width(index)), int(get_window_height(index)) };
	const std::uint32_t vsync = video_config.waitvsync ? BGFX_RESET_VSYNC : BGFX_RESET_NONE;
	if (index == 0)
	{
		// Only a change of size leads to a reset, and the vsync setting is passed along with it.
		if (!(size == m_size))
		{
			bgfx::reset(std::uint32_t(size.width), std::uint32_t(size.height), vsync);
			m_size = size;
		}
		return false;
	}
	if (size == m_size)
		return false;
	// bgfx::reset() sizes the default back buffer, which is the first window's, so that window's
	// size is given here and not this one's.
	const std::shared_ptr<osd_window> first = osd_common_t::s_window_list.empty() ? nullptr : osd_common_t::s_window_list.front();
	const osd_dim first_size = first ? first->get_size() : size;
	bgfx::reset(std::uint32_t(first_size.width), std::uint32_t(first_size.height), vsync);
	m_size = size;
	SDL_SysWMinfo wmi;
	std::memset(&wmi, 0, sizeof(wmi));
	void *const handle = native_window(*win, wmi) ? reinterpret_cast<void *>(std::uintptr_t(wmi.info.x11.window)) : nullptr;
	m_backbuffer = m_target_mgr->create_backbuffer(handle, std::uint16_t(size.width), std::uint16_t(size.height));
	// The view keeps a pointer to the back buffer and must be given the new one before it is set
	// up again.
	if (m_ui_view)
		m_ui_view->set_backbuffer(m_backbuffer);
	const bgfx::ViewId view = bgfx::ViewId(s_current_view);
	bgfx::setViewFrameBuffer(view, m_backbuffer->target());
	bgfx::setViewClear(view, BGFX_CLEAR_COLOR | BGFX_CLEAR_DEPTH, 0, 1.0f, 0);
	bgfx::setViewMode(view, bgfx::ViewMode::Sequential);
	bgfx::touch(view);
	bgfx::frame();
	return true;
}

// Called before each primitive is written, but it takes a view id only once per draw, at the first
// call after draw() has put VIEW_NONE back. Later calls in the same draw just update the view and
// return.
void renderer_bgfx::setup_ortho_view()
{
	if (!m_ui_view)
	{
		// made without a view id, so that its first use sets it up as every later one does
		m_ui_view = std::make_unique<bgfx_ortho_view>(this, VIEW_NONE, m_backbuffer, m_views_seen);
		m_ui_view->set_clear(0, 1.0f, 0, true, true, false);
		m_ui_view->set_planes(0.0f, 100.0f);
	}
	m_ui_view->update();
	if (m_ui_view->get_index() != VIEW_NONE)
		return;
	m_ui_view->set_index(s_current_view);
	// The framebuffer choice below follows setup(), so that it is the last one made for this view.
	m_ui_view->setup();
	// while recording, the first window's UI goes to the recording target
	if (m_ui_view->window_index() == 0)
	{
		const bool recording = m_rec_writer && m_rec_writer->recording() && m_rec_target;
		bgfx::setViewFrameBuffer(bgfx::ViewId(s_current_view), recording ? m_rec_target->target() : bgfx::FrameBufferHandle BGFX_INVALID_HANDLE);
	}
	++s_current_view;
}

// Order matters throughout: the size check comes before any drawing, chains take the lower view
// ids so that the UI lands on top of them, and the frame is submitted last, by the first window
// alone.
int renderer_bgfx::draw(int update)
{
	(void)update;
	const std::shared_ptr<osd_window> win = assert_window();
	const unsigned index = unsigned(win->index());
	m_views_seen.clear();
	if (m_ui_view)
		m_ui_view->set_index(VIEW_NONE);

	if (s_without_display)
		return 0;
	const osd_dim size = win->get_size();
	const int largest = int(bgfx_util::largest_texture_side());
	// the first window's draw runs the frame, whose first drawing into each
	// window takes that window's size: the server is held until it is over
	server_hold hold(*win);
	if (window_past_device(*win, hold, size, osd_dim{ largest, largest }, "bgfx", m_said_too_large))
		return 0;
	// Another window's draw only queues work and does not run the frame, so it has no need to hold
	// the server.
	if (index != 0)
		hold.release();
	if (index < 16)
	{
		m_window_width[index] = std::uint32_t(size.width);
		m_window_height[index] = std::uint32_t(size.height);
	}
	if (index == 0)
		s_current_view = 0;

	render_primitive_list *const list = win->primitives();
	if (list)
	{
		// The lock covers the reading of the list while screen textures are updated. The chains
		// work from those textures and run after it is released.
		list->acquire_lock();
		const std::uint32_t screens = m_chain_mgr->update_screen_textures(s_current_view, list->first(), *win);
		list->release_lock();
		if (screens)
			s_current_view += m_chain_mgr->process_screen_chains(s_current_view, *win);
	}

	if (update_dimensions())
		return 0;

	// Keeps the UI's view id from moving down when chains use fewer views. If one frame used 5
	// views and the next uses 2, the UI still takes id 5, so views set up for chains are not
	// reused for the UI from one frame to the next.
	if (m_view_high_water < s_current_view)
		m_view_high_water = s_current_view;
	else
		s_current_view = m_view_high_water;

	if (list)
	{
		list->acquire_lock();
		const bool atlas_valid = update_atlas();
		render_primitive *prim = list->first();
		std::int32_t screens_met = 0;
		const render_primitive *last_screen = nullptr;
		// Each turn handles one run of primitives. buffer_primitives() moves prim along and its
		// status says where it stopped: on a primitive already drawn, on one that still waits, or
		// at the end of the list.
		while (prim)
		{
			bgfx::TransientVertexBuffer buffer;
			allocate_buffer(prim, blend_of(*prim), &buffer);
			std::int32_t screen = -1;
			if (prim->flags & PRIMFLAG_SCREENTEX_MASK)
			{
				// Screens are numbered from 0 in the order they are met, and that number selects
				// both the chain and the texture slot.
				if (prim != last_screen)
					++screens_met;
				last_screen = prim;
				screen = screens_met - 1;
			}
			const std::uint32_t blend = blend_of(*prim);
			std::uint32_t vertices = 0;
			const buffer_status status = buffer_primitives(atlas_valid, &prim, &buffer, screen, vertices);
			// The quad was submitted on its own and prim still points at it, so it only remains to
			// step past it.
			if (status == BATCH_SCREEN_DRAWN || status == BATCH_NONE)
			{
				prim = prim ? prim->next() : nullptr;
				continue;
			}
			if (buffer.data && vertices)
			{
				bgfx::setVertexBuffer(0, &buffer, 0, vertices);
				bgfx_effect *const effect = m_ui_effects[blend & 3];
				bgfx_uniform *const sampler = effect->uniform("s_tex");
				if (sampler)
					bgfx::setTexture(0, sampler->handle(), m_atlas_texture->texture());
				effect->submit(int(m_ui_view->get_index()));
			}
			// After BATCH_COMPLETE prim is the last primitive of the batch and must be passed.
			// After BATCH_FLUSH_PENDING it is the quad that could not join the batch, so it stays
			// and opens the next run.
			if (status == BATCH_COMPLETE)
				prim = prim ? prim->next() : nullptr;
			else if (status == BATCH_LIST_END)
				prim = nullptr;
		}
		list->release_lock();
	}
	// An empty submission makes bgfx process the last view, and so clear it, even when nothing was
	// drawn there.
	bgfx::touch(bgfx::ViewId(s_current_view ? s_current_view - 1 : 0));

	if (index == 0)
	{
		// Read once, so that the steps before and after bgfx::frame() agree on whether this frame
		// is being recorded.
		const bool recording = m_rec_writer && m_rec_writer->recording();
		if (recording)
		{
			render_avi_quad();
			bgfx::touch(bgfx::ViewId(s_current_view));
			update_recording();
		}
		const std::uint32_t frame_number = bgfx::frame();
		if (recording)
			finish_recording_frame(frame_number);
	}
	return 0;
}

// Counts the vertices of the coming run before any are written, because a transient buffer is
// allocated at its full size. A line takes 30, a plain or packable quad 6. A quad too large for
// the atlas ends the run, and is counted only when it opens one, since it is then drawn alone.
bool renderer_bgfx::allocate_buffer(render_primitive *prim, std::uint32_t blend, bgfx::TransientVertexBuffer *buffer)
{
	std::uint32_t vertices = 0;
	for (render_primitive *current = prim; current && blend_of(*current) == blend; current = current->next())
	{
		if (current->type == render_primitive::LINE)
			vertices += 30;
		else if (current->type == render_primitive::QUAD)
		{
			if (!current->texture.base || packable(*current))
				vertices += 6;
			else
			{
				if (current == prim)
					vertices += 6;
				break;
			}
		}
	}
	if (vertices && bgfx::getAvailTransientVertexBuffer(vertices, ScreenVertex::ms_decl) == vertices)
	{
		bgfx::allocTransientVertexBuffer(buffer, vertices, ScreenVertex::ms_decl);
		return true;
	}
	return false;
}

// Writes primitives of one blend mode into the buffer until the mode changes, the list ends or a
// quad needs a texture of its own. The count goes on past the capacity while the writing stops,
// which is how an overfull run is noticed.
renderer_bgfx::buffer_status renderer_bgfx::buffer_primitives(bool atlas_valid, render_primitive **prim, bgfx::TransientVertexBuffer *buffer, std::int32_t screen, std::uint32_t &vertices)
{
	const std::uint32_t blend = blend_of(**prim);
	ScreenVertex *const data = reinterpret_cast<ScreenVertex *>(buffer->data);
	const std::uint32_t capacity = buffer->data ? buffer->size / sizeof(ScreenVertex) : 0;
	vertices = 0;
	while (*prim)
	{
		render_primitive *const current = *prim;
		bool batched = false;
		if (current->type == render_primitive::LINE)
		{
			setup_ortho_view();
			if (vertices + 30 <= capacity)
				put_packed_line(current, data + vertices);
			vertices += 30;
			batched = true;
		}
		else if (current->type == render_primitive::QUAD && !current->texture.base)
		{
			setup_ortho_view();
			if (vertices + 6 <= capacity)
				put_packed_quad(current, WHITE_HASH, data + vertices);
			vertices += 6;
			batched = true;
		}
		else if (current->type == render_primitive::QUAD)
		{
			// A packable texture may still be missing from the atlas, for instance when it fell
			// beyond the first bin, and is then drawn alone like a large one.
			const std::uint32_t hash = get_texture_hash(*current);
			if (atlas_valid && packable(*current) && hash && m_atlas_entries.count(hash) && m_atlas_entries[hash].hash == hash)
			{
				setup_ortho_view();
				if (vertices + 6 <= capacity)
					put_packed_quad(current, hash, data + vertices);
				vertices += 6;
				batched = true;
			}
			else
			{
				// What is gathered so far has to be drawn before this quad to keep the list's
				// order. The caller submits it and comes back with the same primitive.
				if (vertices != 0)
					return BATCH_FLUSH_PENDING;
				setup_ortho_view();
				if (screen >= 0 && (current->flags & PRIMFLAG_SCREENTEX_MASK) && m_chain_mgr->has_applicable_chain(std::uint32_t(screen)))
				{
					render_post_screen_quad(int(m_ui_view->get_index()), current, buffer, screen);
					return BATCH_SCREEN_DRAWN;
				}
				render_textured_quad(current, buffer, screen);
				return BATCH_NONE;
			}
		}
		if (batched)
		{
			// more vertices than the buffer holds: the run is skipped this frame
			if (vertices > capacity)
				buffer->data = nullptr;
			render_primitive *const next = current->next();
			if (!next)
			{
				*prim = nullptr;
				return BATCH_LIST_END;
			}
			// The blend mode selects the effect for the whole batch, so a change of mode has to
			// end it.
			if (blend_of(*next) != blend)
				return vertices ? BATCH_COMPLETE : BATCH_NONE;
		}
		*prim = current->next();
		if (!*prim)
			return vertices ? BATCH_LIST_END : BATCH_NONE;
	}
	return vertices ? BATCH_LIST_END : BATCH_NONE;
}

// Two triangles, top left, top right, bottom right and bottom right, bottom left, top left, using
// the primitive's own texture coordinates.
void renderer_bgfx::put_quad(render_primitive *prim, std::uint32_t rgba, ScreenVertex *vertices)
{
	const render_bounds &b = prim->bounds;
	const render_quad_texuv &t = prim->texcoords;
	const ScreenVertex quad[6] = {
		{ b.x0, b.y0, 0, rgba, t.tl.u, t.tl.v },
		{ b.x1, b.y0, 0, rgba, t.tr.u, t.tr.v },
		{ b.x1, b.y1, 0, rgba, t.br.u, t.br.v },
		{ b.x1, b.y1, 0, rgba, t.br.u, t.br.v },
		{ b.x0, b.y1, 0, rgba, t.bl.u, t.bl.v },
		{ b.x0, b.y0, 0, rgba, t.tl.u, t.tl.v } };
	std::copy(std::begin(quad), std::end(quad), vertices);
}

void renderer_bgfx::submit_quad(bgfx::TransientVertexBuffer *buffer, bgfx_effect *effect, bgfx::TextureHandle texture, std::uint32_t flags)
{
	bgfx::setVertexBuffer(0, buffer, 0, 6);
	if (bgfx_uniform *const sampler = effect->uniform("s_tex"))
		bgfx::setTexture(0, sampler->handle(), texture, flags);
	effect->submit(int(m_ui_view->get_index()));
}

void renderer_bgfx::render_textured_quad(render_primitive *prim, bgfx::TransientVertexBuffer *buffer, std::int32_t screen)
{
	if (!buffer->data || buffer->size < 6 * sizeof(ScreenVertex))
		return;
	put_quad(prim, color_of(*prim), reinterpret_cast<ScreenVertex *>(buffer->data));
	const std::uint32_t blend = blend_of(*prim) & 3;
	const std::uint32_t flags = sampler_flags();
	const render_texinfo &tex = prim->texture;
	if (prim->flags & PRIMFLAG_SCREENTEX_MASK)
	{
		const bgfx::Memory *const mem = bgfx_util::vexo_texture_data_to_argb32(format_bits(*prim), int(tex.width), int(tex.height), int(tex.rowpixels), tex.palette, tex.base);
		// Each screen keeps its own slot, so two screens in one list do not overwrite each other's
		// pixels. A screen number below 0 shares slot 0.
		const std::size_t slot = std::size_t(std::max(screen, 0));
		if (m_screen_textures.size() <= slot)
			m_screen_textures.resize(slot + 1, { BGFX_INVALID_HANDLE, 0, 0 });
		screen_texture &texture = m_screen_textures[slot];
		if (!bgfx::isValid(texture.handle) || texture.width != tex.width || texture.height != tex.height)
		{
			// The slot is the only holder of the handle, so the old texture must be destroyed
			// before the slot is overwritten.
			if (bgfx::isValid(texture.handle))
				bgfx::destroy(texture.handle);
			texture = { bgfx::createTexture2D(std::uint16_t(tex.width), std::uint16_t(tex.height), false, 1, bgfx::TextureFormat::RGBA8, flags, mem),
					std::uint16_t(tex.width), std::uint16_t(tex.height) };
		}
		else
			bgfx::updateTexture2D(texture.handle, 0, 0, 0, 0, std::uint16_t(tex.width), std::uint16_t(tex.height), mem);
		// The sampling flags go with each draw as well, so a change of the filter setting does not
		// wait for a new texture.
		submit_quad(buffer, m_screen_effects[blend], texture.handle, flags);
		return;
	}
	// The sequence number and the ids go along because the manager keeps these textures between
	// frames and needs them to tell what has changed.
	const bgfx::TextureHandle texture = m_texture_mgr->create_or_update_vexo_texture(format_bits(*prim), int(tex.width), int(tex.height), int(tex.rowpixels),
			tex.palette, tex.base, tex.seqid, flags, tex.unique_id, tex.old_id);
	submit_quad(buffer, m_ui_effects[blend], texture, flags);
}

void renderer_bgfx::render_post_screen_quad(int view, render_primitive *prim, bgfx::TransientVertexBuffer *buffer, std::int32_t screen)
{
	(void)view;
	if (!buffer->data || buffer->size < 6 * sizeof(ScreenVertex))
		return;
	// Drawn with white vertices, not the primitive's colour, because the texture here is the
	// output of the screen's chain.
	put_quad(prim, 0xffffffff, reinterpret_cast<ScreenVertex *>(buffer->data));
	bgfx_target *const output = m_target_mgr->target(std::uint32_t(screen), "output");
	const bgfx::TextureHandle texture = output ? output->texture() : bgfx::TextureHandle BGFX_INVALID_HANDLE;
	submit_quad(buffer, m_screen_effects[blend_of(*prim) & 3], texture, sampler_flags());
}

void renderer_bgfx::put_packed_line(render_primitive *prim, ScreenVertex *vertices)
{
	put_line(prim->bounds.x0, prim->bounds.y0, prim->bounds.x1, prim->bounds.y1, std::max(0.5f, prim->width), color_of(*prim), vertices, 1.0f);
}

// Turns a line into a rectangle along its direction, with a soft edge of fth added around it by
// put_polygon(). For a width of 3 and a fringe of 1, half is (3 - 1) / 2 = 1: a solid core 2 wide
// that fades out over 1 more on each side.
void renderer_bgfx::put_line(float x0, float y0, float x1, float y1, float r, std::uint32_t rgba, ScreenVertex *vertices, float fth)
{
	float dx = x1 - x0, dy = y1 - y0;
	const float length = std::sqrt(dx * dx + dy * dy);
	if (length > 0.0001f)
	{
		dx /= length;
		dy /= length;
	}
	else
	{
		// A line of no length has no direction. A fixed diagonal is used instead, and the point
		// becomes a small square.
		dx = 0.7071068f;
		dy = 0.7071068f;
	}
	// Thin lines would come out at zero or less once the fringe is taken off, so a sliver of core
	// is kept and the fringe does the drawing.
	const float half = std::max(0.01f, (r - fth) * 0.5f);
	// Both ends are pushed out by half the core width, so lines that meet at a point overlap
	// there.
	const float sx = x0 - dx * half, sy = y0 - dy * half;
	const float ex = x1 + dx * half, ey = y1 + dy * half;
	const float nx = -dy * half, ny = dx * half;
	const float points[8] = { sx + nx, sy + ny, sx - nx, sy - ny, ex - nx, ey - ny, ex + nx, ey + ny };
	put_polygon(points, 4, fth, rgba, vertices);
}

// Draws a convex polygon as a solid fan with a fading border. It writes 6 vertices for each edge
// and 3 for each fan triangle: for the 4 points of a line, 6 * 4 + 3 * 2 = 30, the number
// allocate_buffer() and buffer_primitives() count on. Fewer than 3 points write nothing.
void renderer_bgfx::put_polygon(const float *coords, std::uint32_t num_coords, float r, std::uint32_t rgba, ScreenVertex *vertices)
{
	constexpr std::uint32_t MAX_POINTS = 100;
	const std::uint32_t count = std::min(num_coords, MAX_POINTS);
	if (count < 3)
		return;
	float normals[MAX_POINTS * 2];
	for (std::uint32_t k = 0, next = 1; k < count; ++k, next = (next + 1) % count)
	{
		float dx = coords[next * 2] - coords[k * 2], dy = coords[next * 2 + 1] - coords[k * 2 + 1];
		const float length = std::sqrt(dx * dx + dy * dy);
		if (length > 0.0f)
		{
			dx /= length;
			dy /= length;
		}
		// With the point order put_line() uses, this normal points out of the shape; the opposite
		// order would put the fringe inside.
		normals[k * 2] = dy;
		normals[k * 2 + 1] = -dx;
	}
	float fringe[MAX_POINTS * 2];
	for (std::uint32_t k = 0; k < count; ++k)
	{
		const std::uint32_t previous = (k + count - 1) % count;
		float ax = (normals[previous * 2] + normals[k * 2]) * 0.5f, ay = (normals[previous * 2 + 1] + normals[k * 2 + 1]) * 0.5f;
		const float squared = ax * ax + ay * ay;
		if (squared > 0.000001f)
		{
			// Dividing the averaged normal by its squared length keeps the border equally wide at
			// corners. At a right angle, (-1, 0) and (0, 1) average to (-0.5, 0.5), whose square
			// is 0.5, so the scale of 2 gives (-1, 1). The cap of 10 stops very sharp corners from
			// shooting far out.
			const float scale = std::min(1.0f / squared, 10.0f);
			ax *= scale;
			ay *= scale;
		}
		fringe[k * 2] = coords[k * 2] + ax * r;
		fringe[k * 2 + 1] = coords[k * 2 + 1] + ay * r;
	}
	// Every vertex uses the same coordinate inside the white square, so the look comes from the
	// vertex colours alone.
	const rectangle_packer::packed_rectangle &white = m_atlas_entries[WHITE_HASH];
	const float u = float(white.x) / float(CACHE_SIZE), v = float(white.y) / float(CACHE_SIZE);
	// The same colour with its top byte, the alpha, cleared, so the border fades out without
	// shifting in hue.
	const std::uint32_t transparent = rgba & 0x00ffffff;
	std::uint32_t out = 0;
	const auto emit = [&] (float x, float y, std::uint32_t color) { vertices[out++] = { x, y, 0.0f, color, u, v }; };
	// j trails k by one and starts at the last point, so the closing edge is covered too.
	for (std::uint32_t k = 0, j = count - 1; k < count; j = k++)
	{
		emit(coords[k * 2], coords[k * 2 + 1], rgba);
		emit(coords[j * 2], coords[j * 2 + 1], rgba);
		emit(fringe[j * 2], fringe[j * 2 + 1], transparent);
		emit(fringe[j * 2], fringe[j * 2 + 1], transparent);
		emit(fringe[k * 2], fringe[k * 2 + 1], transparent);
		emit(coords[k * 2], coords[k * 2 + 1], rgba);
	}
	for (std::uint32_t i = 2; i < count; ++i)
	{
		emit(coords[0], coords[1], rgba);
		emit(coords[(i - 1) * 2], coords[(i - 1) * 2 + 1], rgba);
		emit(coords[i * 2], coords[i * 2 + 1], rgba);
	}
}

void renderer_bgfx::put_packed_quad(render_primitive *prim, std::uint32_t hash, ScreenVertex *vertices)
{
	const rectangle_packer::packed_rectangle &rect = m_atlas_entries[hash];
	const float size = float(CACHE_SIZE);
	// Coordinates run from the centre of the first texel to the centre of the last, so sampling
	// does not reach a neighbour. For x = 16 and width 16 they go from 16.5 to 31.5 texels.
	float u0 = (float(rect.x) + 0.5f) / size;
	float v0 = (float(rect.y) + 0.5f) / size;
	float u1 = u0 + float(rect.width - 1) / size;
	float v1 = v0 + float(rect.height - 1) / size;
	if (bgfx::getRendererType() == bgfx::RendererType::Direct3D9)
	{
		const float half = 1.0f / (size * 2.0f);
		u0 += half; v0 += half; u1 += half; v1 += half;
	}
	struct corner { float u, v; };
	corner tl{ u0, v0 }, tr{ u1, v0 }, bl{ u0, v1 }, br{ u1, v1 };
	// The swap must come before the flips. With corners A B over C D, swap then flip X gives C A
	// over D B; the other order would give B D over A C.
	if (prim->flags & ORIENTATION_SWAP_XY)
		std::swap(tr, bl);
	if (prim->flags & ORIENTATION_FLIP_X)
	{
		std::swap(tl, tr);
		std::swap(bl, br);
	}
	if (prim->flags & ORIENTATION_FLIP_Y)
	{
		std::swap(tl, bl);
		std::swap(tr, br);
	}
	const std::uint32_t rgba = color_of(*prim);
	const render_bounds &b = prim->bounds;
	const ScreenVertex quad[6] = {
		{ b.x0, b.y0, 0, rgba, tl.u, tl.v },
		{ b.x1, b.y0, 0, rgba, tr.u, tr.v },
		{ b.x1, b.y1, 0, rgba, br.u, br.v },
		{ b.x1, b.y1, 0, rgba, br.u, br.v },
		{ b.x0, b.y1, 0, rgba, bl.u, bl.v },
		{ b.x0, b.y0, 0, rgba, tl.u, tl.v } };
	std::copy(std::begin(quad), std::end(quad), vertices);
}

// Lists this frame's atlas textures, once per hash, and reports whether one of them has no place
// yet. Textures that have a place but a new sequence number are uploaded again here, which avoids
// a full repack. It expects the caller to hold the list's lock.
bool renderer_bgfx::check_for_dirty_atlas()
{
	const std::shared_ptr<osd_window> win = assert_window();
	render_primitive_list *const list = win->primitives();
	bool dirty = false;
	m_atlas_current.clear();
	m_atlas_current_seqids.clear();
	for (render_primitive *prim = list ? list->first() : nullptr; prim; prim = prim->next())
	{
		if (prim->type != render_primitive::QUAD || !prim->texture.base || !packable(*prim))
			continue;
		const std::uint32_t hash = get_texture_hash(*prim);
		if (!hash || m_atlas_current_seqids.count(hash))
			continue;
		const render_texinfo &tex = prim->texture;
		m_atlas_current.push_back({ hash, format_bits(*prim), int(tex.width), int(tex.height), int(tex.rowpixels), tex.palette, tex.base });
		m_atlas_current_seqids[hash] = tex.seqid;
		auto found = m_atlas_entries.find(hash);
		if (found == m_atlas_entries.end() || found->second.hash != hash)
		{
			dirty = true;
			continue;
		}
		// changed pixels of a texture already in the atlas: written again in place, from this frame's texture
		auto seqid = m_atlas_seqids.find(hash);
		if (seqid != m_atlas_seqids.end() && seqid->second != tex.seqid && found->second.width == int(tex.width) && found->second.height == int(tex.height))
		{
			rectangle_packer::packed_rectangle rect = found->second;
			rect.format = format_bits(*prim);
			rect.rowpixels = int(tex.rowpixels);
			rect.palette = tex.palette;
			rect.base = tex.base;
			upload_atlas_rectangle(rect);
			seqid->second = tex.seqid;
		}
	}
	// an atlas of the white texel alone (not built yet, or the last pack
	// failed) is packed again when this frame has textures for it; a list
	// without any keeps it as it is
	if (m_atlas_sources.size() == 1 && (!m_atlas_current.empty() || !m_atlas_entries.count(WHITE_HASH)))
		dirty = true;
	return dirty;
}

// Returns whether atlas textures may be used in this frame. When the textures cannot be packed,
// the white square is packed alone and the answer is false: textured quads are then drawn one by
// one, while lines and plain quads still find their texel.
bool renderer_bgfx::update_atlas()
{
	if (!check_for_dirty_atlas())
		return true;
	// the sources are the textures of this frame's list: a texture of an
	// earlier frame may have been freed since
	m_atlas_sources.resize(1);
	m_atlas_sources.insert(m_atlas_sources.end(), m_atlas_current.begin(), m_atlas_current.end());
	m_atlas_entries.clear();
	// The sequence numbers are replaced together with the entries, so the next scan compares
	// against the pixels uploaded now.
	m_atlas_seqids = m_atlas_current_seqids;
	if (m_atlas_packer.pack(m_atlas_sources, m_atlas_bins, CACHE_SIZE))
	{
		process_atlas_packs(m_atlas_bins);
		return true;
	}
	m_atlas_bins.clear();
	m_atlas_sources.resize(1);
	m_atlas_seqids.clear();
	if (m_atlas_packer.pack(m_atlas_sources, m_atlas_bins, CACHE_SIZE))
		process_atlas_packs(m_atlas_bins);
	return false;
}

void renderer_bgfx::process_atlas_packs(std::vector<std::vector<rectangle_packer::packed_rectangle>> &packs)
{
	// textures beyond the first bin stay out of the atlas and are drawn alone
	if (packs.size() > 1)
		packs.resize(1);
	for (const std::vector<rectangle_packer::packed_rectangle> &pack : packs)
		for (const rectangle_packer::packed_rectangle &rect : pack)
		{
			if (rect.hash == 0xffffffff)
				continue;
			m_atlas_entries[rect.hash] = rect;
			upload_atlas_rectangle(rect);
		}
}

void renderer_bgfx::upload_atlas_rectangle(const rectangle_packer::packed_rectangle &rect)
{
	// the atlas is RGBA8: its texels are converted, not copied raw, so that
	// direct colours keep their channel order and palettes are looked up
	const bgfx::Memory *const mem = bgfx_util::vexo_texture_data_to_argb32(rect.format, rect.width, rect.height, rect.rowpixels, rect.palette, rect.base);
	// The converted rows are packed tightly at 4 bytes a texel, so the pitch comes from the width
	// and not from the source's rowpixels.
	bgfx::updateTexture2D(m_atlas_texture->texture(), 0, 0, std::uint16_t(rect.x), std::uint16_t(rect.y), std::uint16_t(rect.width), std::uint16_t(rect.height), mem, std::uint16_t(rect.width * 4));
}

void renderer_bgfx::add_audio_to_recording(const std::int16_t *buffer, int samples_this_frame)
{
	const std::shared_ptr<osd_window> win = assert_window();
	if (win->index() == 0 && m_rec_writer && m_rec_writer->recording())
		m_rec_writer->audio_frame(buffer, samples_this_frame);
}

// Expects a writer to exist, which its callers check. The handle and pointers are cleared so the
// destructor does not destroy them again, and the view goes too because it was made for the target
// just destroyed.
void renderer_bgfx::stop_recording()
{
	m_rec_writer->stop();
	m_target_mgr->destroy_target("avibuffer", 0);
	m_rec_target = nullptr;
	if (bgfx::isValid(m_rec_texture))
		bgfx::destroy(m_rec_texture);
	m_rec_texture = BGFX_INVALID_HANDLE;
	m_rec_view.reset();
	m_rec_read_frame = 0;
}

// Works as a toggle: a call while recording stops it, any other starts it. Only the first window
// records, and a window resized during a recording does not disturb the writer until the next
// start.
void renderer_bgfx::record()
{
	const std::shared_ptr<osd_window> win = assert_window();
	if (win->index() > 0 || s_without_display)
		return;
	const std::uint32_t width = m_window_width[0], height = m_window_height[0];
	// a start at another window size remakes the writer and its buffers at that size
	const bool resized = m_rec_writer && !m_rec_writer->recording() && (m_rec_width != width || m_rec_height != height);
	if (!m_rec_writer || resized)
	{
		m_rec_writer = std::make_unique<avi_write>(win->machine(), width, height);
		m_rec_pixels = std::make_unique<std::uint8_t[]>(std::size_t(width) * height * 4);
		m_rec_bitmap.allocate(int(width), int(height));
		m_rec_width = width;
		m_rec_height = height;
	}
	if (m_rec_writer->recording())
	{
		stop_recording();
		return;
	}
	m_rec_writer->record(option_text(m_options, "bgfx_avi_name").c_str());
	m_rec_target = m_target_mgr->create_target("avibuffer", bgfx::TextureFormat::RGBA8, std::uint16_t(width), std::uint16_t(height), target_manager::STYLE_CUSTOM, false, true, 1, 0);
	// The recording target cannot be read by the processor directly, so each frame is first copied
	// into this texture, which is made for reading back.
	m_rec_texture = bgfx::createTexture2D(std::uint16_t(width), std::uint16_t(height), false, 1, bgfx::TextureFormat::RGBA8, BGFX_TEXTURE_BLIT_DST | BGFX_TEXTURE_READ_BACK);
	if (!m_rec_view)
	{
		m_rec_view = std::make_unique<bgfx_ortho_view>(this, 10, m_rec_target, m_views_seen);
		m_rec_view->set_clear(0, 1.0f, 0, true, true, false);
		m_rec_view->set_planes(0.0f, 100.0f);
	}
}

void renderer_bgfx::render_avi_quad()
{
	const bgfx::ViewId view = bgfx::ViewId(s_current_view);
	m_rec_view->set_index(s_current_view);
	// the recording target holds the window's finished UI: the quad copies it to the window
	m_rec_view->update();
	m_rec_view->setup();
	bgfx::setViewFrameBuffer(view, bgfx::FrameBufferHandle BGFX_INVALID_HANDLE);
	const float w = float(m_window_width[0]), h = float(m_window_height[0]);
	bgfx::setViewRect(view, 0, 0, std::uint16_t(m_window_width[0]), std::uint16_t(m_window_height[0]));
	bgfx::setViewClear(view, BGFX_CLEAR_COLOR | BGFX_CLEAR_DEPTH, 0, 1.0f, 0);
	if (bgfx::getAvailTransientVertexBuffer(6, ScreenVertex::ms_decl) != 6)
	{
		// The id is used up even when there is no room for the quad, because update_recording()
		// expects the view just before the counter to be this one.
		++s_current_view;
		return;
	}
	bgfx::TransientVertexBuffer buffer;
	bgfx::allocTransientVertexBuffer(&buffer, 6, ScreenVertex::ms_decl);
	const ScreenVertex quad[6] = {
		{ 0, 0, 0, 0xffffffff, 0, 0 },
		{ w, 0, 0, 0xffffffff, 1, 0 },
		{ w, h, 0, 0xffffffff, 1, 1 },
		{ w, h, 0, 0xffffffff, 1, 1 },
		{ 0, h, 0, 0xffffffff, 0, 1 },
		{ 0, 0, 0, 0xffffffff, 0, 0 } };
	std::copy(std::begin(quad), std::end(quad), reinterpret_cast<ScreenVertex *>(buffer.data));
	bgfx::setVertexBuffer(0, &buffer);
	bgfx_effect *const effect = m_ui_effects[0];
	if (bgfx_uniform *const sampler = effect->uniform("s_tex"))
		bgfx::setTexture(0, sampler->handle(), m_rec_target->texture());
	effect->submit(int(s_current_view));
	++s_current_view;
}

void renderer_bgfx::update_recording()
{
	// The copy is queued on the quad's view. Its id is higher than the UI view's, so bgfx reaches
	// it once the UI has been drawn into the target.
	const bgfx::ViewId view = bgfx::ViewId(s_current_view ? s_current_view - 1 : 0);
	bgfx::blit(view, m_rec_texture, 0, 0, bgfx::getTexture(m_rec_target->target(), 0), 0, 0, 0xffff, 0xffff);
	m_rec_read_frame = bgfx::readTexture(m_rec_texture, m_rec_pixels.get(), 0);
}

void renderer_bgfx::finish_recording_frame(std::uint32_t frame_number)
{
	// the read-back is complete only once the frame it named has run
	if (!m_rec_read_frame || frame_number < m_rec_read_frame || !m_rec_writer || !m_rec_writer->recording())
		return;
	m_rec_read_frame = 0;
	// The smaller of the two sizes bounds the loops, while the source rows below still step by the
	// full recorded width.
	const std::uint32_t width = std::min<std::uint32_t>(m_rec_width, std::uint32_t(m_rec_bitmap.width()));
	const std::uint32_t height = std::min<std::uint32_t>(m_rec_height, std::uint32_t(m_rec_bitmap.height()));
	for (std::uint32_t y = 0; y < height; ++y)
	{
		const std::uint8_t *src = m_rec_pixels.get() + std::size_t(y) * m_rec_width * 4;
		std::uint32_t *const dst = &m_rec_bitmap.pix(int(y));
		// Reorders R, G, B, A bytes into a 32-bit value and forces it opaque: the bytes 10, 20, 30
		// in hexadecimal become 0xff102030, whatever alpha was drawn.
		for (std::uint32_t x = 0; x < width; ++x, src += 4)
			dst[x] = 0xff000000 | std::uint32_t(src[0]) << 16 | std::uint32_t(src[1]) << 8 | std::uint32_t(src[2]);
	}
	m_rec_writer->video_frame(m_rec_bitmap);
}
