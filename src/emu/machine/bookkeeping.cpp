/*
 * Counts coins on the change from off to on, holds the lockout states and a ticket total, and
 * hands them to the save and configuration managers. The constructor makes both registrations,
 * after which the configuration manager calls back into the load and save methods here. An INIT
 * load clears counts and tickets, and a SYSTEM load then fills in what the file holds. Lockouts
 * and last levels travel in save states alone.
 */
#include "bookkeeping.h"

#include "config.h"
#include "machine.h"
#include "save.h"

#include "xmlfile.h"

bookkeeping_manager::bookkeeping_manager(running_machine &machine)
	: m_machine(machine)
{
	save_manager &save = machine.save();
	save.save_memory(nullptr, "global", nullptr, 0, "m_coin_count", m_coin_count, sizeof(m_coin_count[0]), COIN_COUNTERS);
	save.save_memory(nullptr, "global", nullptr, 0, "m_coinlockedout", m_coinlockedout, sizeof(m_coinlockedout[0]), COIN_COUNTERS);
	// The last level is saved with the counts, so a state taken while a coin signal is held does
	// not count that coin again after loading.
	save.save_memory(nullptr, "global", nullptr, 0, "m_lastcoin", m_lastcoin, sizeof(m_lastcoin[0]), COIN_COUNTERS);
	save.save_memory(nullptr, "global", nullptr, 0, "m_dispensed_tickets", &m_dispensed_tickets, sizeof(m_dispensed_tickets));

	machine.configuration().config_register("counters",
			configuration_manager::load_delegate(&bookkeeping_manager::config_load, "bookkeeping_manager::config_load", this),
			configuration_manager::save_delegate(&bookkeeping_manager::config_save, "bookkeeping_manager::config_save", this));
}

void bookkeeping_manager::coin_counter_w(int num, int on)
{
	if (!valid_counter(num))
		return;
	// Writes of 0, 1, 1, 0, 1 count two coins: the repeated 1 finds m_lastcoin already set.
	if (on && !m_lastcoin[num])
		++m_coin_count[num];
	// Zeros are stored too, or the next coin would not be seen as a change.
	m_lastcoin[num] = u32(on);
}

int bookkeeping_manager::coin_counter_get_count(int num) const
{
	return valid_counter(num) ? int(m_coin_count[num]) : 0;
}

void bookkeeping_manager::coin_lockout_w(int num, int on)
{
	if (valid_counter(num))
		m_coinlockedout[num] = u32(on);
}

int bookkeeping_manager::coin_lockout_get_state(int num) const
{
	return valid_counter(num) ? int(m_coinlockedout[num]) : 0;
}

void bookkeeping_manager::coin_lockout_global_w(int on)
{
	for (u32 &state : m_coinlockedout)
		state = u32(on);
}

void bookkeeping_manager::config_load(config_type cfg_type, const util::xml::data_node *parentnode)
{
	if (cfg_type == config_type::INIT)
	{
		m_dispensed_tickets = 0;
		for (u32 &count : m_coin_count)
			count = 0;
		return;
	}
	// The node is null when the system's element has no "counters" section; the zeros from INIT
	// then stand.
	if (cfg_type != config_type::SYSTEM || !parentnode)
		return;

	// a count read in part would be kept as counted; one past 2^31 is written as its negative
	configuration_manager const &file = machine().configuration();
	for (const util::xml::data_node *coinnode = parentnode->get_child("coins"); coinnode; coinnode = coinnode->get_next_sibling("coins"))
	{
		if (!file.whole_attributes(*coinnode, "coins", { "index", "number" }))
			continue;
		// An entry without an index reads as -1, which valid_counter refuses. When an index comes
		// twice, the later entry wins.
		int const index = coinnode->get_attribute_int("index", -1);
		if (valid_counter(index))
			m_coin_count[index] = u32(coinnode->get_attribute_int("number", 0));
	}
	if (const util::xml::data_node *const ticketnode = parentnode->get_child("tickets"); ticketnode && file.whole_attributes(*ticketnode, "tickets", { "number" }))
		m_dispensed_tickets = u32(ticketnode->get_attribute_int("number", 0));
}

void bookkeeping_manager::config_save(config_type cfg_type, util::xml::data_node *parentnode) const
{
	if (cfg_type != config_type::SYSTEM || !parentnode)
		return;

	for (int i = 0; i < COIN_COUNTERS; ++i)
	{
		// Zero counts can be left out because INIT clears the counters before a file is read.
		if (!m_coin_count[i])
			continue;
		if (util::xml::data_node *const coinnode = parentnode->add_child("coins", nullptr))
		{
			coinnode->set_attribute_int("index", i);
			coinnode->set_attribute_int("number", int(m_coin_count[i]));
		}
	}
	if (m_dispensed_tickets)
	{
		if (util::xml::data_node *const ticketnode = parentnode->add_child("tickets", nullptr))
			ticketnode->set_attribute_int("number", int(m_dispensed_tickets));
	}
}
