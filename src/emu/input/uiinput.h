// The UI input manager: the pointer and character events the OS layer queues
// for the menus, the UI input types sampled once per frame with one-shot and
// auto-repeat presses, and the mouse, which presses a clickable artwork
// item's field while the left button is held over it.
#ifndef VEXO_EMU_UIINPUT_H
#define VEXO_EMU_UIINPUT_H

#include "inputtype.h"

#include "osdcore.h"

#include <array>
#include <vector>

class running_machine;
class render_target;
class ioport_field;

enum class ui_event_kind : u32
{
	NONE,
	MOUSE_MOVE,
	MOUSE_LEAVE,
	MOUSE_DOWN,
	MOUSE_UP,
	MOUSE_RDOWN,
	MOUSE_RUP,
	MOUSE_DOUBLE_CLICK,
	MOUSE_WHEEL,
	CHAR
};

// fields the kind does not use are zero
struct ui_event
{
	ui_event_kind kind = ui_event_kind::NONE;
	render_target *target = nullptr;
	s32 mouse_x = 0;
	s32 mouse_y = 0;
	char32_t ch = 0;
	s16 wheel_delta = 0;
	s32 wheel_lines = 0;
};

class ui_input_manager
{
public:
	// the ring's room; a pointer event finding it full is lost
	static constexpr int EVENT_QUEUE_SIZE = 128;
	// characters typed faster than a menu takes them make room up to this
	// many events, so that a paste arrives whole
	static constexpr int CHAR_QUEUE_LIMIT = 1 << 16;

	explicit ui_input_manager(running_machine &machine);
	ui_input_manager(const ui_input_manager &) = delete;
	ui_input_manager &operator=(const ui_input_manager &) = delete;

	running_machine &machine() const { return m_machine; }

	void frame_update();
	// empties the queue; types held now fire only after a release
	void reset();

	bool presses_enabled() const { return m_presses_enabled; }
	void set_presses_enabled(bool enabled) { m_presses_enabled = enabled; }

	// once per press
	bool pressed(int type) { return pressed_repeat(type, 0); }
	// at the press, after 3 * speed sixtieths of a second, then every speed sixtieths
	bool pressed_repeat(int type, int speed);
	// presses already under way count as reported
	void mark_all_as_pressed();

	// false when the queue was full and the event is lost (a character only
	// past CHAR_QUEUE_LIMIT); the mouse state follows it anyway
	bool push_event(ui_event event);
	// an empty queue gives false and a zeroed event
	bool pop_event(ui_event *event);
	// the event pop_event would give next, left in the queue
	bool peek_event(ui_event *event) const;

	void push_mouse_move_event(render_target *target, s32 x, s32 y);
	void push_mouse_leave_event(render_target *target);
	void push_mouse_down_event(render_target *target, s32 x, s32 y);
	void push_mouse_up_event(render_target *target, s32 x, s32 y);
	void push_mouse_rdown_event(render_target *target, s32 x, s32 y);
	void push_mouse_rup_event(render_target *target, s32 x, s32 y);
	void push_mouse_double_click_event(render_target *target, s32 x, s32 y);
	void push_mouse_wheel_event(render_target *target, s32 x, s32 y, short delta, s32 lines);
	void push_char_event(render_target *target, char32_t ch);

	// any pointer may be null
	render_target *find_mouse(s32 *x, s32 *y, bool *button) const;
	// the field of the clickable item under the mouse, if any
	ioport_field *find_mouse_field() const;

private:
	enum press_state : u8
	{
		RELEASED = 0,
		PRESSED = 1,
		HELD_SINCE_RESET = 2
	};

	static constexpr int FIRST_SAMPLED = int(IPT_UI_FIRST) + 1;
	static constexpr int LAST_SAMPLED = int(IPT_UI_LAST) - 1;

	void apply_mouse_state(const ui_event &event);
	void append_event(const ui_event &event);

	running_machine &m_machine;
	bool m_presses_enabled = true;
	std::array<osd_ticks_t, IPT_COUNT> m_next_repeat{};
	std::array<u8, IPT_COUNT> m_press_state{};
	render_target *m_mouse_target = nullptr;
	s32 m_mouse_x = -1;
	s32 m_mouse_y = -1;
	bool m_mouse_down = false;
	ioport_field *m_mouse_field = nullptr;
	// a ring of a power of two of events, which only characters grow
	std::vector<ui_event> m_events = std::vector<ui_event>(EVENT_QUEUE_SIZE);
	int m_event_head = 0;
	int m_event_tail = 0;
};

#endif // VEXO_EMU_UIINPUT_H
