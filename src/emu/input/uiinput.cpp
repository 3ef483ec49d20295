/*
 * Queues pointer and character events for the menus and turns held UI input types into single or
 * repeating presses. Pushing an event updates the mouse state first and then the ring that
 * pop_event and peek_event read. Once per frame, frame_update samples the types into m_press_state
 * and moves the mouse's press to the field under it. Between frames, pressed_repeat works from
 * that sample and from the deadlines in m_next_repeat, where zero means a press not yet reported.
 */
#include "uiinput.h"

#include "ioport_field.h"
#include "machine/machine.h"
#include "render/render.h"
#include "standin.h"

ui_input_manager::ui_input_manager(running_machine &machine)
	: m_machine(machine)
{
	// the machine's start-up order is checked by what each manager notes
	emu::standin::note("ui_input_manager");
	machine.add_notifier(MACHINE_NOTIFY_FRAME, machine_notify_delegate(&ui_input_manager::frame_update, this));
}

void ui_input_manager::frame_update()
{
	for (int type = FIRST_SAMPLED; type <= LAST_SAMPLED; ++type)
	{
		if (!m_presses_enabled)
		{
			m_press_state[type] = RELEASED;
			continue;
		}
		// A type marked HELD_SINCE_RESET keeps that state until it is seen released, and
		// pressed_repeat accepts only PRESSED.
		bool const pressed = m_machine.ioport().type_pressed(ioport_type(type), 0);
		if (!pressed || (m_press_state[type] != HELD_SINCE_RESET))
			m_press_state[type] = pressed ? PRESSED : RELEASED;
		// a release nobody asked about still ends the repeat, so the next press counts
		if (!pressed)
			m_next_repeat[type] = 0;
	}

	ioport_field *const mouse_field = (m_mouse_down && m_mouse_target) ? find_mouse_field() : nullptr;
	if (mouse_field == m_mouse_field)
		return;
	// The old field is released before the new one is pressed, as when the held mouse slides from
	// one item to another.
	if (m_mouse_field)
		m_mouse_field->set_value(0);
	if (mouse_field && !mouse_field->digital_value())
		mouse_field->set_value(1);
	m_mouse_field = mouse_field;
}

void ui_input_manager::reset()
{
	m_event_head = m_event_tail = 0;
	// what a paste made room for goes back
	if (m_events.size() > std::size_t(EVENT_QUEUE_SIZE))
		std::vector<ui_event>(EVENT_QUEUE_SIZE).swap(m_events);
	for (int type = FIRST_SAMPLED; type <= LAST_SAMPLED; ++type)
	{
		m_press_state[type] = HELD_SINCE_RESET;
		m_next_repeat[type] = 0;
	}
}

bool ui_input_manager::pressed_repeat(int type, int speed)
{
	// a script may ask for any number
	if ((type < 0) || (type >= int(IPT_COUNT)))
		return false;
	if (m_press_state[type] != PRESSED)
	{
		m_next_repeat[type] = 0;
		return false;
	}

	osd_ticks_t const tps = osd_ticks_per_second();
	if (m_next_repeat[type] == 0)
	{
		// With speed 6 the first repeat is due after 3 * 6 / 60 = 0.3 seconds and later ones 0.1
		// seconds apart. Speed 0 puts the deadline at now, which is enough to mark the press as
		// reported.
		m_next_repeat[type] = osd_ticks() + tps * osd_ticks_t(3 * speed) / 60;
		return true;
	}
	if ((speed <= 0) || (osd_ticks() < m_next_repeat[type]))
		return false;

	// The frame's sample may be stale by now, so the live input decides whether a repeat is still
	// due.
	bool const still = m_machine.ioport().type_pressed(ioport_type(type), 0);
	m_press_state[type] = still ? PRESSED : RELEASED;
	if (!still)
		return false;
	// Stepping from the old deadline, not from the current time, keeps a late call from delaying
	// the repeats after it.
	m_next_repeat[type] += tps * osd_ticks_t(speed) / 60;
	return true;
}

void ui_input_manager::mark_all_as_pressed()
{
	// Any nonzero deadline marks a press as reported; frame_update zeroes it again for types it
	// samples as released.
	for (int type = FIRST_SAMPLED; type <= LAST_SAMPLED; ++type)
		m_next_repeat[type] = osd_ticks();
}

void ui_input_manager::apply_mouse_state(const ui_event &event)
{
	switch (event.kind)
	{
	case ui_event_kind::MOUSE_MOVE:
		m_mouse_target = event.target;
		m_mouse_x = event.mouse_x;
		m_mouse_y = event.mouse_y;
		break;
	case ui_event_kind::MOUSE_LEAVE:
		// A late leave from the old target must not clear a pointer that has already moved onto
		// another one.
		if (m_mouse_target == event.target)
		{
			m_mouse_target = nullptr;
			m_mouse_x = m_mouse_y = -1;
		}
		break;
	case ui_event_kind::MOUSE_DOWN:
		m_mouse_down = true;
		break;
	case ui_event_kind::MOUSE_UP:
		m_mouse_down = false;
		break;
	default:
		break;
	}
}

void ui_input_manager::append_event(const ui_event &event)
{
	(void)push_event(event);
}

bool ui_input_manager::push_event(ui_event event)
{
	// This comes before the check for room, so that a MOUSE_UP lost to a full ring still ends the
	// press.
	apply_mouse_state(event);
	int const size = int(m_events.size());
	// One slot stays free to tell a full ring from an empty one, so 128 slots hold 127 events. The
	// mask wraps the index, (127 + 1) & 127 = 0, and needs a size that is a power of two, which
	// doubling preserves.
	if (((m_event_tail + 1) & (size - 1)) == m_event_head)
	{
		if ((event.kind != ui_event_kind::CHAR) || (size >= CHAR_QUEUE_LIMIT))
			return false;
		// twice the room, the waiting events first in their order
		std::vector<ui_event> grown(std::size_t(size) * 2);
		int count = 0;
		for (int index = m_event_head; index != m_event_tail; index = (index + 1) & (size - 1))
			grown[count++] = m_events[index];
		m_events.swap(grown);
		m_event_head = 0;
		m_event_tail = count;
	}
	m_events[m_event_tail] = event;
	// The size is read afresh, since the ring may just have grown.
	m_event_tail = (m_event_tail + 1) & (int(m_events.size()) - 1);
	return true;
}

bool ui_input_manager::pop_event(ui_event *event)
{
	if (m_event_head == m_event_tail)
	{
		*event = ui_event();
		return false;
	}
	*event = m_events[m_event_head];
	m_event_head = (m_event_head + 1) & (int(m_events.size()) - 1);
	return true;
}

bool ui_input_manager::peek_event(ui_event *event) const
{
	if (m_event_head == m_event_tail)
	{
		*event = ui_event();
		return false;
	}
	*event = m_events[m_event_head];
	return true;
}

namespace {

ui_event pointer_event(ui_event_kind kind, render_target *target, s32 x, s32 y)
{
	ui_event event;
	event.kind = kind;
	event.target = target;
	event.mouse_x = x;
	event.mouse_y = y;
	return event;
}

} // anonymous namespace

void ui_input_manager::push_mouse_move_event(render_target *target, s32 x, s32 y)
{
	append_event(pointer_event(ui_event_kind::MOUSE_MOVE, target, x, y));
}

void ui_input_manager::push_mouse_leave_event(render_target *target)
{
	append_event(pointer_event(ui_event_kind::MOUSE_LEAVE, target, 0, 0));
}

void ui_input_manager::push_mouse_down_event(render_target *target, s32 x, s32 y)
{
	append_event(pointer_event(ui_event_kind::MOUSE_DOWN, target, x, y));
}

void ui_input_manager::push_mouse_up_event(render_target *target, s32 x, s32 y)
{
	append_event(pointer_event(ui_event_kind::MOUSE_UP, target, x, y));
}

void ui_input_manager::push_mouse_rdown_event(render_target *target, s32 x, s32 y)
{
	append_event(pointer_event(ui_event_kind::MOUSE_RDOWN, target, x, y));
}

void ui_input_manager::push_mouse_rup_event(render_target *target, s32 x, s32 y)
{
	append_event(pointer_event(ui_event_kind::MOUSE_RUP, target, x, y));
}

void ui_input_manager::push_mouse_double_click_event(render_target *target, s32 x, s32 y)
{
	append_event(pointer_event(ui_event_kind::MOUSE_DOUBLE_CLICK, target, x, y));
}

void ui_input_manager::push_mouse_wheel_event(render_target *target, s32 x, s32 y, short delta, s32 lines)
{
	ui_event event = pointer_event(ui_event_kind::MOUSE_WHEEL, target, x, y);
	event.wheel_delta = delta;
	event.wheel_lines = lines;
	append_event(event);
}

void ui_input_manager::push_char_event(render_target *target, char32_t ch)
{
	// The zero position is harmless: apply_mouse_state ignores CHAR events.
	ui_event event = pointer_event(ui_event_kind::CHAR, target, 0, 0);
	event.ch = ch;
	append_event(event);
}

render_target *ui_input_manager::find_mouse(s32 *x, s32 *y, bool *button) const
{
	if (x)
		*x = m_mouse_x;
	if (y)
		*y = m_mouse_y;
	if (button)
		*button = m_mouse_down;
	return m_mouse_target;
}

ioport_field *ui_input_manager::find_mouse_field() const
{
	if (!m_mouse_target)
		return nullptr;
	ioport_port *port = nullptr;
	ioport_value mask = 0;
	float xpos;
	float ypos;
	// The mask found with the port selects the field inside it; a hit that names no port gives no
	// field.
	if (!m_mouse_target->map_point_input(m_mouse_x, m_mouse_y, port, mask, xpos, ypos) || !port)
		return nullptr;
	return port->field(mask);
}
