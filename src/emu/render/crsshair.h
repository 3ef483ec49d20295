// The crosshair manager: the light-gun crosshairs drawn over the first
// screen, one per player whose fields carry a crosshair axis, with their
// pictures, the automatic hiding of idle ones and the "crosshairs" settings.
#ifndef VEXO_EMU_CRSSHAIR_H
#define VEXO_EMU_CRSSHAIR_H

#include "bitmap.h"
#include "input/inputtype.h"

#include <array>
#include <memory>
#include <string>

class render_container;
class render_texture;
class running_machine;
class screen_device;
enum class config_type : int;

namespace util::xml { class data_node; }

enum
{
	CROSSHAIR_VISIBILITY_OFF = 0,
	CROSSHAIR_VISIBILITY_ON = 1,
	CROSSHAIR_VISIBILITY_AUTO = 2,
	CROSSHAIR_VISIBILITY_DEFAULT = CROSSHAIR_VISIBILITY_AUTO
};

// the auto-hide delay, in units of twelve VBLANKs
constexpr int CROSSHAIR_VISIBILITY_AUTOTIME_DEFAULT = 15;
constexpr int CROSSHAIR_VISIBILITY_AUTOTIME_MIN = 0;
constexpr int CROSSHAIR_VISIBILITY_AUTOTIME_MAX = 50;

class render_crosshair
{
public:
	// the built-in picture's size; the table holds its top half
	static constexpr int RAW_SIZE = 100;
	static constexpr int RAW_ROW_BYTES = 13;

	render_crosshair(running_machine &machine, int player);
	render_crosshair(const render_crosshair &) = delete;
	render_crosshair &operator=(const render_crosshair &) = delete;
	~render_crosshair();

	running_machine &machine() const { return m_machine; }
	int player() const { return m_player; }
	bool is_used() const { return m_used; }
	u8 mode() const { return m_mode; }
	bool is_visible() const { return m_visible; }
	screen_device *screen() const { return m_screen; }
	float x() const { return m_x; }
	float y() const { return m_y; }
	u16 idle_time() const { return m_time; }
	const char *bitmap_name() const { return m_name.c_str(); }
	// null until the first picture is made
	const bitmap_argb32 *bitmap() const { return m_bitmap.get(); }
	render_texture *texture() const { return m_texture; }

	void set_used(bool used) { m_used = used; }
	void set_mode(u8 mode) { m_mode = mode; }
	void set_visible(bool visible) { m_visible = visible; }
	void set_default_bitmap();
	// a name without its ".png", searched along the crosshair path
	void set_bitmap_name(const char *name);

	void animate(u16 auto_time);
	void draw(render_container &container, u8 fade);

private:
	void create_bitmap();

	running_machine &m_machine;
	int m_player;
	bool m_used = false;
	u8 m_mode = CROSSHAIR_VISIBILITY_OFF;
	bool m_visible = false;
	std::unique_ptr<bitmap_argb32> m_bitmap;
	render_texture *m_texture = nullptr;
	screen_device *m_screen;
	float m_x = 0.0f;
	float m_y = 0.0f;
	float m_last_x = 0.0f;
	float m_last_y = 0.0f;
	u16 m_time = 0;
	std::string m_name;
};

class crosshair_manager
{
public:
	explicit crosshair_manager(running_machine &machine);
	crosshair_manager(const crosshair_manager &) = delete;
	crosshair_manager &operator=(const crosshair_manager &) = delete;
	~crosshair_manager();

	running_machine &machine() const { return m_machine; }
	bool usage() const { return m_usage; }
	// null for a player past MAX_PLAYERS and after the machine's exit
	render_crosshair *get_crosshair(int player) const { return ((player >= 0) && (player < MAX_PLAYERS)) ? m_crosshair[player].get() : nullptr; }
	u16 auto_time() const { return m_auto_time; }
	void set_auto_time(u16 auto_time) { m_auto_time = auto_time; }
	u8 fade() const { return m_fade; }
	u8 animation_counter() const { return m_animation_counter; }

	// the first screen's VBLANK; only its start counts
	void animate(screen_device &screen, bool vblank_state);
	// draws the screen's visible crosshairs into its container
	void render(screen_device &screen);

	void config_load(config_type cfg_type, const util::xml::data_node *parentnode);
	void config_save(config_type cfg_type, util::xml::data_node *parentnode);

	// at machine exit, while the render manager still holds the textures
	void exit();

private:
	bool holds_crosshair(const render_container &container) const;

	running_machine &m_machine;
	bool m_usage = false;
	std::array<std::unique_ptr<render_crosshair>, MAX_PLAYERS> m_crosshair;
	u8 m_fade = 0xa0;  // the dimmest step, until the first VBLANK
	u8 m_animation_counter = 0;
	u16 m_auto_time = CROSSHAIR_VISIBILITY_AUTOTIME_DEFAULT;
};

#endif // VEXO_EMU_CRSSHAIR_H
