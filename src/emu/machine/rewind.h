// Rewind: whole save states kept in memory, oldest first, so that a user
// stepping through a program can go back one state at a time. The list is
// bounded by a capacity in megabytes; once full, each capture replaces the
// oldest state.
#ifndef VEXO_EMU_REWIND_H
#define VEXO_EMU_REWIND_H

#include "save.h"

#include "coretypes.h"

#include <cstddef>
#include <deque>
#include <memory>
#include <vector>

// One state in memory, in the plain form of a state file's contents. Its
// buffer is sized once, so a capture never grows it.
class ram_state
{
public:
	explicit ram_state(save_manager &save);
	ram_state(const ram_state &) = delete;
	ram_state &operator=(const ram_state &) = delete;

	// the size of one state of the manager's entries
	static std::size_t get_size(const save_manager &save) { return save.state_size(); }

	[[nodiscard]] save_error save();
	[[nodiscard]] save_error load();

private:
	save_manager &m_save;
	std::vector<u8> m_data;
};

class rewinder
{
public:
	enum class rewind_operation
	{
		SAVE = 0,
		LOAD = 1
	};

	explicit rewinder(save_manager &save);
	rewinder(const rewinder &) = delete;
	rewinder &operator=(const rewinder &) = delete;
	~rewinder();

	bool enabled() const { return m_enabled; }
	// once registration has closed: a capacity too small for one state disables rewind for good
	void clamp_capacity();
	bool capture();
	bool step();
	// whether a step has a state to load: the newest of the machine's past
	bool can_step() const { return m_enabled && (m_current_index >= 0) && (step_target() >= 0); }
	// the machine runs on: the state it was loaded at becomes its past
	void invalidate();

	// for tests and debugger views
	std::size_t state_count() const { return m_state_list.size(); }
	s32 current_index() const { return m_current_index; }
	s32 first_invalid_index() const { return m_first_invalid_index; }

private:
	running_machine &machine() const { return m_save.machine(); }
	std::size_t capacity_bytes() const { return m_capacity * 1024 * 1024; }
	s32 last_index() const { return s32(m_state_list.size()) - 1; }
	// the state a step loads
	s32 step_target() const;
	// a state for the next capture: a new one, or the oldest once the list is full
	std::unique_ptr<ram_state> next_state();
	void report_error(save_error error, rewind_operation operation);

	save_manager &m_save;
	bool m_enabled;
	std::size_t m_capacity;
	s32 m_current_index = -1;
	s32 m_first_invalid_index = -1;
	bool m_first_time_warning = true;
	bool m_first_time_note = true;
	std::deque<std::unique_ptr<ram_state> > m_state_list;
};

#endif // VEXO_EMU_REWIND_H
