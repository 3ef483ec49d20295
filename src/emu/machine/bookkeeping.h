// The bookkeeping manager: coin counters, coin lockouts and dispensed
// tickets, kept in save states and, counts and tickets only, in the system's
// configuration file.
#ifndef VEXO_EMU_BOOKKEEPING_H
#define VEXO_EMU_BOOKKEEPING_H

#include "config.h"

#include "coretypes.h"

class running_machine;

namespace util::xml { class data_node; }

class bookkeeping_manager
{
public:
	static constexpr int COIN_COUNTERS = 8;

	explicit bookkeeping_manager(running_machine &machine);
	bookkeeping_manager(const bookkeeping_manager &) = delete;
	bookkeeping_manager &operator=(const bookkeeping_manager &) = delete;

	running_machine &machine() const { return m_machine; }

	// Counter numbers outside 0-7 are ignored, and read as 0.
	// A counter counts one coin on each change from 0 to anything else.
	void coin_counter_w(int num, int on);
	int coin_counter_get_count(int num) const;
	void coin_lockout_w(int num, int on);
	int coin_lockout_get_state(int num) const;
	void coin_lockout_global_w(int on);

	int get_dispensed_tickets() const { return int(m_dispensed_tickets); }
	void increment_dispensed_tickets(int delta) { m_dispensed_tickets += u32(delta); }

	// the "counters" section of the configuration
	void config_load(config_type cfg_type, const util::xml::data_node *parentnode);
	void config_save(config_type cfg_type, util::xml::data_node *parentnode) const;

private:
	static bool valid_counter(int num) { return num >= 0 && num < COIN_COUNTERS; }

	running_machine &m_machine;
	u32 m_dispensed_tickets = 0;
	u32 m_coin_count[COIN_COUNTERS] = { };
	u32 m_coinlockedout[COIN_COUNTERS] = { };
	u32 m_lastcoin[COIN_COUNTERS] = { };
};

#endif // VEXO_EMU_BOOKKEEPING_H
