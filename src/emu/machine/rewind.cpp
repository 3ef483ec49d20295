/*
 * Captures the machine's state into memory buffers and loads them back one at a time. Two indices
 * into the list carry the position between calls: the current state, and the first one no longer
 * on the machine's timeline, -1 when there is none. A capture either overwrites a buffer in place
 * or appends one from next_state(), while a step loads the index step_target() picks. Outcomes of
 * both pass through report_error(). The capacity check belongs after registration and before the
 * first capture, since it compares against the size of a complete state.
 */
#include "rewind.h"

#include "device/gamedrv.h"
#include "emuopts.h"
#include "machine.h"

#include <stdexcept>

ram_state::ram_state(save_manager &save)
	: m_save(save)
	, m_data(get_size(save))
{
}

save_error ram_state::save()
{
	return m_save.write_buffer(m_data.data(), m_data.size());
}

save_error ram_state::load()
{
	return m_save.read_buffer(m_data.data(), m_data.size());
}


// Both options are read once, so a later change to them does not reach this object.
rewinder::rewinder(save_manager &save)
	: m_save(save)
	, m_enabled(save.machine().options().rewind())
	, m_capacity(std::size_t(save.machine().options().rewind_capacity()))
{
}

rewinder::~rewinder() = default;

void rewinder::clamp_capacity()
{
	if (!m_enabled)
		return;
	std::size_t const state_size = ram_state::get_size(m_save);
	// Room for exactly one state is enough: next_state() then reuses that single buffer.
	if (capacity_bytes() >= state_size)
		return;
	m_enabled = false;
	machine().logerror("Rewind has been disabled, because rewind capacity is smaller than savestate size.\n");
	machine().logerror("Rewind buffer size: %d bytes. Savestate size: %d bytes.\n", capacity_bytes(), state_size);
	machine().popmessage("Rewind has been disabled. See error.log for details");
}

// The list stays in capture order: once another state would reach the
// capacity, the oldest one is dropped and its buffer takes the new state.
std::unique_ptr<ram_state> rewinder::next_state()
{
	std::size_t const state_size = ram_state::get_size(m_save);
	// Counting this way relies on the state size staying the same from the first capture on.
	std::size_t const used = m_state_list.size() * state_size;
	// With 1 MB and states of 400000 bytes, two held use 800000 and a third is allocated; at
	// three, 1200000 passes 1048576 and the oldest is reused.
	if (m_state_list.empty() || used < capacity_bytes())
		return std::make_unique<ram_state>(m_save);

	if (m_first_time_note)
	{
		machine().logerror("Rewind note: Capacity has been reached. Old savestates will be erased.\n");
		machine().logerror("Capacity: %d bytes. Savestate size: %d bytes. Savestate count: %d.\n", used, state_size, m_state_list.size());
		m_first_time_note = false;
	}
	std::unique_ptr<ram_state> oldest = std::move(m_state_list.front());
	m_state_list.pop_front();
	// Removing the front shifts the remaining states down by one, and the index follows its state.
	--m_current_index;
	return oldest;
}

// The states up to the current one are the machine's past on its present
// timeline; those after it are of a timeline left by a rewind, which the
// next capture writes over. The first invalid index equal to the current
// one says the machine stands at the current state, just loaded.
bool rewinder::capture()
{
	if (!m_enabled)
	{
		report_error(STATERR_DISABLED, rewind_operation::SAVE);
		return false;
	}

	bool const at_current = (m_current_index >= 0) && (m_first_invalid_index == m_current_index);
	s32 const target = at_current ? m_current_index : m_current_index + 1;
	if (target <= last_index())
	{
		// over a state just loaded, or one of an abandoned timeline
		m_first_invalid_index = target;
		// The invalid mark is set before this save, so after a failure step_target() passes over
		// the buffer being written.
		save_error const error = m_state_list.at(std::size_t(target))->save();
		if (error != STATERR_NONE)
		{
			report_error(error, rewind_operation::SAVE);
			return false;
		}
		m_current_index = target;
	}
	else
	{
		// The state joins the list only after its save succeeds.
		std::unique_ptr<ram_state> state = next_state();
		save_error const error = state->save();
		if (error != STATERR_NONE)
		{
			report_error(error, rewind_operation::SAVE);
			return false;
		}
		m_state_list.push_back(std::move(state));
		m_current_index = last_index();
	}

	m_first_invalid_index = (m_current_index == last_index()) ? -1 : m_current_index + 1;
	report_error(STATERR_NONE, rewind_operation::SAVE);
	return true;
}

s32 rewinder::step_target() const
{
	// With three states captured, the first step loads index 2, where the machine then stands, and
	// the next loads 1. At index 0 the result is -1, which can_step() turns down.
	bool const at_current = (m_first_invalid_index == m_current_index);
	return at_current ? m_current_index - 1 : m_current_index;
}

bool rewinder::step()
{
	if (!can_step())
	{
		report_error(m_enabled ? STATERR_NOT_FOUND : STATERR_DISABLED, rewind_operation::LOAD);
		return false;
	}

	m_current_index = step_target();
	// Equal indices tell the next step to go one further back, and the next capture to overwrite
	// this state.
	m_first_invalid_index = m_current_index;
	save_error const error = m_state_list.at(std::size_t(m_current_index))->load();
	report_error(error, rewind_operation::LOAD);
	return error == STATERR_NONE;
}

// The machine runs on from the state it stands at, which so becomes the
// newest of its past.
void rewinder::invalidate()
{
	// After a step to index 1 of three, the mark moves from 1 to 2, so the next step loads 1 again
	// instead of 0.
	if (m_enabled && (m_current_index >= 0) && (m_first_invalid_index == m_current_index))
		m_first_invalid_index = (m_current_index == last_index()) ? -1 : m_current_index + 1;
}

void rewinder::report_error(save_error error, rewind_operation operation)
{
	const char *const opname = (operation == rewind_operation::LOAD) ? "load" : "save";
	running_machine &m = machine();
	switch (error)
	{
	case STATERR_NONE:
	{
		bool const unsupported = !(m.system().flags & machine_flags::SUPPORTS_SAVE);
		const char *const warning = "Rewind warning: Save states are not officially supported for this machine.\n";
		m.popmessage("Rewind state %i %s.\n%s",
				m_current_index + 1,
				(operation == rewind_operation::LOAD) ? "loaded" : "captured",
				(unsupported && m_first_time_warning) ? warning : "");
		// Only a load uses up the warning; captures before it keep showing it.
		if (operation == rewind_operation::LOAD && unsupported && m_first_time_warning)
		{
			m.logerror(warning);
			m_first_time_warning = false;
		}
		return;
	}

	case STATERR_NOT_FOUND:
		if (operation == rewind_operation::SAVE)
			return;
		m.logerror("Rewind error: No rewind state to load.\n");
		break;

	case STATERR_ILLEGAL_REGISTRATIONS:
		m.logerror("Rewind error: Unable to %s state due to illegal registrations.", opname);
		break;

	case STATERR_INVALID_HEADER:
		m.logerror("Rewind error: Unable to %s state due to an invalid header. Make sure the save state is correct for this machine.\n", opname);
		break;

	case STATERR_READ_ERROR:
		m.logerror("Rewind error: Unable to %s state due to a read error.\n", opname);
		if (!m.save().last_error().empty())
			m.logerror("%s\n", m.save().last_error());
		break;

	case STATERR_WRITE_ERROR:
		m.logerror("Rewind error: Unable to %s state due to a write error.\n", opname);
		break;

	case STATERR_DISABLED:
		// Capturing while rewind is disabled stays silent; only a step tells the user.
		if (operation == rewind_operation::SAVE)
			return;
		m.logerror("Rewind error: Rewind is disabled.\n");
		break;

	default:
		m.logerror("Error: Unknown error during state %s.\n", opname);
		break;
	}
	m.popmessage("Rewind error occured. See error.log for details.");
}
