// Host windows and their renderers as every host sees them: the process-wide
// video configuration, a window's requested mode, the abstract window and the
// renderer base that draws into it.
#ifndef VEXO_OSD_MODULES_LIB_OSDWINDOW_H
#define VEXO_OSD_MODULES_LIB_OSDWINDOW_H

#include "monitor_common.h"

#include "uimenuitem.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class render_primitive_list;
class render_target;
class running_machine;

struct osd_dim
{
	int width = 0;
	int height = 0;
	bool operator==(const osd_dim &) const = default;
};

// what a new window asks for; 0 means no request
struct osd_window_config
{
	float aspect = 0.0f;
	int width = 0;
	int height = 0;
	int depth = 0;
	int refresh = 0;
};

enum video_mode
{
	VIDEO_MODE_BGFX = 2,
	VIDEO_MODE_OPENGL = 3,
	VIDEO_MODE_SDL2ACCEL = 4,
	VIDEO_MODE_SOFT = 6
};

// Filled from the options at each machine start; the hotkeys change the
// stretch, aspect and filter fields while it runs.
struct osd_video_config
{
	int window;
	int prescale;
	int keepaspect;
	int numscreens;
	int unevenstretch;
	int video_mode;
	int waitvsync;
	int syncrefresh;
	int switchres;
	int filter;
	int gl_glsl;
	int gl_glsl_filter;
	std::string glsl_shader_vexo[10];  // empty for an unused slot
	int glsl_shader_vexo_count;
	std::string glsl_shader_screen[10];
	int glsl_shader_screen_count;
	int gl_pbo;
	int gl_vbo;
	int gl_texturerect;
	int gl_forcepow2texture;
	int no_video;
	int centerh;
	int centerv;
	float beam_width;
	int sdlvideofps;
	int scalemode;
};

extern osd_video_config video_config;

class osd_window : public std::enable_shared_from_this<osd_window>
{
public:
	osd_window(running_machine &machine, int index, std::shared_ptr<osd_monitor_info> monitor, const osd_window_config &config);
	osd_window(const osd_window &) = delete;
	osd_window &operator=(const osd_window &) = delete;
	virtual ~osd_window();

	virtual render_target *target() const = 0;
	virtual bool fullscreen() const = 0;
	running_machine &machine() const { return m_machine; }
	virtual osd_dim get_size() = 0;
	const std::shared_ptr<osd_monitor_info> &monitor() const { return m_monitor; }

	virtual void capture_pointer() = 0;
	virtual void release_pointer() = 0;
	virtual void show_pointer() = 0;
	virtual void hide_pointer() = 0;

	virtual void update() = 0;
	virtual void destroy() = 0;

	// the monitor's aspect over its shape: 1.0 for square pixels
	float pixel_aspect() const;
	// the size at which the target shows its screens one to one
	virtual osd_dim target_minimum_size() const;

	int index() const noexcept { return m_index; }
	int prescale() const noexcept { return m_prescale; }
	const osd_window_config &config() const noexcept { return m_config; }
	render_primitive_list *primitives() const noexcept { return m_primitives; }
	class osd_renderer &renderer() const { return *m_renderer; }
	bool has_renderer() const noexcept { return bool(m_renderer); }

protected:
	render_primitive_list *m_primitives = nullptr;
	osd_window_config m_config;
	int m_index;
	int m_prescale;
	std::unique_ptr<class osd_renderer> m_renderer;
	// the window of screen 0; weak, so that screen 0 does not keep itself alive
	std::weak_ptr<osd_window> m_first_window;

private:
	running_machine &m_machine;
	std::shared_ptr<osd_monitor_info> m_monitor;
};

template <typename Handle>
class osd_window_t : public osd_window
{
public:
	using osd_window::osd_window;

	Handle platform_window() const noexcept { return m_platform_window; }

protected:
	Handle m_platform_window{};
};

class osd_renderer
{
public:
	static constexpr int FLAG_OPENGL_WINDOW = 0x00001;
	static constexpr int FLAG_VECTOR_SCREEN = 0x00002;
	static constexpr int FLAG_CHANGED = 0x10000;

	osd_renderer(std::shared_ptr<osd_window> window, int flags) : m_window(window), m_flags(flags) { }
	osd_renderer(const osd_renderer &) = delete;
	osd_renderer &operator=(const osd_renderer &) = delete;
	virtual ~osd_renderer() = default;

	// the renderer a video mode names, null for a mode without one
	static std::unique_ptr<osd_renderer> make_for_type(int mode, std::shared_ptr<osd_window> window, int extra_flags);

	virtual int create() = 0;
	virtual render_primitive_list *get_primitives() = 0;
	virtual void add_audio_to_recording(const std::int16_t *buffer, int samples_this_frame) { (void)buffer; (void)samples_this_frame; }
	virtual std::vector<ui::menu_item> get_slider_list() { return m_sliders; }
	virtual int draw(int update) = 0;
	virtual bool xy_to_render_target(int x, int y, int *xt, int *yt) { (void)x; (void)y; (void)xt; (void)yt; return false; }
	virtual void save() { }
	virtual void record() { }
	virtual void toggle_fsfx() { }
	virtual bool sliders_dirty() { return m_sliders_dirty; }
	virtual void build_slider_list() { }

	bool has_flags(int flag) const noexcept { return (m_flags & flag) == flag; }
	void set_flags(int flag) noexcept { m_flags |= flag; }
	void clear_flags(int flag) noexcept { m_flags &= ~flag; }
	int flags() const noexcept { return m_flags; }

	// the window, or the fatal error when it has gone
	std::shared_ptr<osd_window> assert_window() const;
	std::shared_ptr<osd_window> try_getwindow() const { return m_window.lock(); }

protected:
	// Lays the window's target out at the window's current size, which is
	// kept in blit_dim (FLAG_CHANGED set when it moved), and gives its list;
	// null for a window without a target.
	render_primitive_list *target_primitives(osd_window &window, osd_dim &blit_dim);

	bool m_sliders_dirty = false;
	std::vector<ui::menu_item> m_sliders;

private:
	std::weak_ptr<osd_window> m_window;
	int m_flags;
};

#endif // VEXO_OSD_MODULES_LIB_OSDWINDOW_H
