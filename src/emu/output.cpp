// The machine's named outputs.
#include "output.h"

output_manager::output_item::output_item(output_manager &manager, std::string name, s32 value)
	: m_manager(manager)
	, m_name(std::move(name))
	, m_value(value)
{
}

void output_manager::output_item::notify(s32 value)
{
	// Stored before the calls, so a watcher that asks get() sees the new value. Watchers are told
	// even when the value has not changed.
	m_value = value;
	for (const notify_entry &entry : m_notifylist)
		entry.callback(m_name.c_str(), value, entry.param);
	m_manager.notify_global(*this, value);
}

output_manager::output_manager(running_machine &machine) : m_machine(machine)
{
}

output_manager::~output_manager() = default;

output_manager::output_item *output_manager::find_item(std::string_view name) const
{
	auto const found = m_itemtable.find(name);
	return (found != m_itemtable.end()) ? found->second.get() : nullptr;
}

// value counts only for a new item; an existing one keeps what it has, and no watcher is told in
// either case.
output_manager::output_item &output_manager::find_or_create_item(std::string_view name, s32 value)
{
	if (output_item *const existing = find_item(name))
		return *existing;
	auto item = std::make_unique<output_item>(*this, std::string(name), value);
	output_item &result = *item;
	// The map takes over the pointer while the object stays where it is, so result is still valid
	// after the move.
	m_itemtable.emplace(result.name(), std::move(item));
	return result;
}

void output_manager::notify_global(const output_item &item, s32 value) const
{
	for (const global_entry &entry : m_global_notifylist)
		entry.callback(item.name().c_str(), value, entry.param);
}
