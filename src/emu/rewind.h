// The in-memory state list a user steps back through. Disabled until it is
// built: it never holds a state, so it never bounds the state size either.
#ifndef VEXO_EMU_REWIND_H
#define VEXO_EMU_REWIND_H

class save_manager;

class rewinder
{
public:
	explicit rewinder(save_manager &save) : m_save(save) { }
	rewinder(const rewinder &) = delete;
	rewinder &operator=(const rewinder &) = delete;

	bool enabled() const { return false; }
	// a disabled rewinder captures nothing and has nothing to step back to
	bool capture() { return false; }
	bool step() { return false; }
	void invalidate() { }
	// checks the capacity against the state size once registration is closed
	void clamp_capacity() { }

private:
	[[maybe_unused]] save_manager &m_save;
};

#endif // VEXO_EMU_REWIND_H
