// The state view: one device's registers, after its cycles, beam positions,
// frame numbers and flags, with the values that changed while it last ran
// marked.
#ifndef VEXO_EMU_DEBUG_DVSTATE_H
#define VEXO_EMU_DEBUG_DVSTATE_H

#include "debugvw.h"

#include <string>
#include <vector>

class device_execute_interface;
class device_state_interface;

class debug_view_state_source : public debug_view_source
{
	friend class debug_view_state;

	debug_view_state_source(std::string &&name, device_t &device);

	device_state_interface *m_stateintf;
	device_execute_interface *m_execintf;
};

class debug_view_state : public debug_view
{
public:
	debug_view_state(running_machine &machine, debug_view_osd_update_func osdupdate, void *osdprivate);
	virtual ~debug_view_state();

	// empties the rows; the next recompute builds them again
	void reset() { m_state_list.clear(); }

	static constexpr int REG_DIVIDER = -10;
	static constexpr int REG_CYCLES = -11;
	static constexpr int REG_BEAMX = -12;
	static constexpr int REG_BEAMY = -20;
	static constexpr int REG_FRAME = -28;

protected:
	virtual void view_update() override;
	virtual void view_notify(debug_view_notification type) override;

private:
	struct state_item
	{
		state_item(int index, const char *name, u8 valuechars) : m_index(index), m_vallen(valuechars), m_symbol(name) { }

		bool changed() const { return m_lastval != m_currval; }
		void update(u64 newval, bool save)
		{
			if (save)
				m_lastval = m_currval;
			m_currval = newval;
		}

		u64 m_lastval = 0;
		u64 m_currval = 0;
		int m_index;
		u8 m_vallen;
		std::string m_symbol;
	};

	void enumerate_sources();
	void recompute();

	s32 m_divider = 0;
	u64 m_last_update = 0;
	std::vector<state_item> m_state_list;
};

#endif // VEXO_EMU_DEBUG_DVSTATE_H
