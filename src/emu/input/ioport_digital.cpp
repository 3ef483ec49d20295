// Digital fields once per frame: impulses, toggles, the joystick rules and
// the coin lockout decide whether a field's bits are active; and the digital
// joysticks that drop contradictory directions and resolve 4-way sticks.
#include "ioport_field.h"

#include "input.h"
#include "machine/bookkeeping.h"
#include "machine/emuopts.h"
#include "machine/machine.h"
#include "ui/uimain.h"

#include "strformat.h"

digital_joystick::direction_t digital_joystick::add_axis(ioport_field &field)
{
	direction_t const direction = direction_t((field.type() - IPT_JOYSTICK_UP) % 4);
	m_input = &field.machine().input();
	m_field[direction].insert(m_field[direction].begin(), &field);
	return direction;
}

void digital_joystick::frame_update()
{
	m_previous = m_current;
	m_current = 0;

	for (int direction = JOYDIR_UP; direction < JOYDIR_COUNT; ++direction)
		for (ioport_field *field : m_field[direction])
			if (m_input->seq_pressed(field->seq(SEQ_TYPE_STANDARD)))
				m_current |= 1 << direction;

	if ((m_current & (UP_BIT | DOWN_BIT)) == (UP_BIT | DOWN_BIT))
		m_current &= ~(UP_BIT | DOWN_BIT);
	if ((m_current & (LEFT_BIT | RIGHT_BIT)) == (LEFT_BIT | RIGHT_BIT))
		m_current &= ~(LEFT_BIT | RIGHT_BIT);

	// a held direction keeps what a 4-way stick resolved when it was reached
	if (m_current == m_previous)
		return;

	m_current4way = m_current;
	auto const diagonal = [] (u8 bits) { return (bits & (UP_BIT | DOWN_BIT)) && (bits & (LEFT_BIT | RIGHT_BIT)); };
	if (diagonal(m_current4way))
	{
		// the newly pressed direction wins; from rest the horizontal one does
		m_current4way &= ~m_previous;
		if (diagonal(m_current4way))
			m_current4way &= ~(UP_BIT | DOWN_BIT);
	}
}

void ioport_field::frame_update(ioport_value &result)
{
	if (!enabled())
		return;

	if (m_live->analog)
	{
		m_live->analog->frame_update(machine());
		return;
	}

	// menus take the controls while they are shown
	if (machine().ui() && machine().ui()->is_menu_active())
		return;

	if (m_live->lockout)
	{
		if (m_digital_value)
			result |= m_mask;
		return;
	}

	bool curstate = m_digital_value || machine().input().seq_pressed(seq(SEQ_TYPE_STANDARD));
	bool const changed = curstate != m_live->last;
	m_live->last = curstate;

	int const coin_impulse = machine().options().coin_impulse();
	int effective_impulse = 0;
	if (coin_impulse == 0)
		effective_impulse = m_impulse;
	else if ((coin_impulse > 0) && (((m_type >= IPT_COIN1) && (m_type <= IPT_COIN12)) || (m_impulse != 0)))
		effective_impulse = coin_impulse;

	if (changed && curstate)
	{
		if ((effective_impulse != 0) && (m_live->impulse == 0))
			m_live->impulse = u8(effective_impulse);
		if (m_live->toggle)
		{
			if (m_settinglist.empty())
				m_live->value ^= m_mask;
			else
				select_next_setting();
		}
	}

	if (effective_impulse != 0)
	{
		curstate = m_live->impulse != 0;
		if (curstate)
			--m_live->impulse;
	}

	// a toggled state reaches the port through its resting value
	if (m_live->toggle)
		curstate = false;

	if (curstate && !m_digital_value && m_live->joystick && (m_way != 16) && !machine().options().joystick_contradictory())
	{
		u8 const mask = (m_way == 4) ? m_live->joystick->current4way() : m_live->joystick->current();
		if (!(mask & (1 << m_live->joydir)))
			curstate = false;
	}

	if (curstate && (m_type >= IPT_COIN1) && (m_type <= IPT_COIN12) && machine().bookkeeping().coin_lockout_get_state(m_type - IPT_COIN1))
	{
		bool const verbose = machine().options().int_value(OPTION_VERBOSE) != 0;
		ui_manager *const ui = machine().ui();
		if (machine().options().int_value(OPTION_COIN_LOCKOUT) != 0)
		{
			if (verbose && ui)
				ui->popup_time_string(3, util::string_format("Coinlock disabled %s.", name()));
			curstate = false;
		}
		else if (verbose && ui)
		{
			ui->popup_time_string(3, util::string_format("Coinlock disabled, but broken through %s.", name()));
		}
	}

	if (curstate)
		result |= m_mask;
}
