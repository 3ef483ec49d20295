// The machine's named outputs.
#include "output.h"

#include "device/device.h"
#include "machine.h"
#include "save.h"

output_manager::output_item::output_item(output_manager &manager, std::string name, u32 id, s32 value)
	: m_manager(manager)
	, m_name(std::move(name))
	, m_id(id)
	, m_value(value)
{
}

void output_manager::output_item::notify(s32 value)
{
	// The value is stored before anyone is told, so a callback that reads this item back sees the
	// new one. The item's own listeners run ahead of the global ones.
	m_value = value;
	for (const notify_entry &entry : m_notifylist)
		entry.callback(m_name.c_str(), value, entry.param);
	m_manager.notify_global(*this, value);
}

void output_manager::item_proxy::resolve(device_t &device, std::string_view name)
{
	// The proxy keeps a plain pointer. It stays good as the table grows, since the table owns each
	// item through a unique_ptr and the item itself doesn't move.
	m_item = &device.machine().output().find_or_create_item(name, 0);
}

output_manager::output_manager(running_machine &machine) : m_machine(machine)
{
	machine.add_notifier(MACHINE_NOTIFY_PAUSE, machine_notify_delegate(&output_manager::pause, this));
	machine.add_notifier(MACHINE_NOTIFY_RESUME, machine_notify_delegate(&output_manager::resume, this));
	machine.save().register_presave(save_prepost_delegate(FUNC(output_manager::presave), this));
	machine.save().register_postload(save_prepost_delegate(FUNC(output_manager::postload), this));
}

output_manager::~output_manager() = default;

output_manager::output_item *output_manager::find_item(std::string_view name) const
{
	auto const found = m_itemtable.find(name);
	return (found != m_itemtable.end()) ? found->second.get() : nullptr;
}

output_manager::output_item &output_manager::find_or_create_item(std::string_view name, s32 value)
{
	// The value counts only for a new item; an existing one keeps what it holds, and no listener
	// is called either way.
	if (output_item *const existing = find_item(name))
		return *existing;
	return create_new_item(name, value);
}

output_manager::output_item &output_manager::create_new_item(std::string_view name, s32 value)
{
	auto item = std::make_unique<output_item>(*this, std::string(name), m_uniqueid++, value);
	// The reference is taken before the move below leaves the local pointer null.
	output_item &result = *item;
	m_itemtable.emplace(result.name(), std::move(item));
	return result;
}

void output_manager::set_value(std::string_view name, s32 value)
{
	output_item *const item = find_item(name);
	// A new item is announced even though it already holds the value, so global listeners hear of
	// its first setting. After that only changes are passed on: setting a fresh name to 0, 0, 1
	// notifies twice, for the first 0 and for the 1.
	if (!item)
		create_new_item(name, value).notify(value);
	else if (item->get() != value)
		item->notify(value);
}

s32 output_manager::get_value(std::string_view name) const
{
	const output_item *const item = find_item(name);
	return item ? item->get() : 0;
}

void output_manager::set_notifier(const char *name, notifier_func callback, void *param)
{
	// A named listener may come before its output is first set, because the item is created at 0
	// to hold it. A null name listens to all outputs.
	if (name)
		find_or_create_item(name, 0).set_notifier(callback, param);
	else
		set_global_notifier(callback, param);
}

u32 output_manager::name_to_id(std::string_view name) const
{
	const output_item *const item = find_item(name);
	return item ? item->id() : 0;
}

const char *output_manager::id_to_name(u32 id) const
{
	// The table is keyed by name, so finding an id means walking it. The text returned belongs to
	// the item.
	for (const auto &entry : m_itemtable)
	{
		if (entry.second->id() == id)
			return entry.second->name().c_str();
	}
	return nullptr;
}

void output_manager::register_save()
{
	emu::standin::note("output_manager::register_save");
	// the table is ordered by name already
	m_save_order.clear();
	// Fixes which item owns which slot of the saved array; presave and postload both rely on this
	// order. Items created after this call have no slot and stay out of the state.
	for (const auto &entry : m_itemtable)
		m_save_order.push_back(entry.second.get());
	m_save_data = std::make_unique<s32 []>(m_save_order.size());
	m_machine.save().save_memory(nullptr, "output", nullptr, 0, "m_save_data", m_save_data.get(), sizeof(s32), u32(m_save_order.size()));
}

void output_manager::presave()
{
	for (std::size_t i = 0; i < m_save_order.size(); ++i)
		m_save_data[i] = m_save_order[i]->get();
}

void output_manager::postload()
{
	for (std::size_t i = 0; i < m_save_order.size(); ++i)
	{
		// Going through notify brings listeners into line with the loaded state, and outputs that
		// already match stay silent: 1 held and 0 loaded calls them, 1 and 1 doesn't.
		if (m_save_order[i]->get() != m_save_data[i])
			m_save_order[i]->notify(m_save_data[i]);
	}
}

void output_manager::pause()
{
	set_value("pause", 1);
}

void output_manager::resume()
{
	set_value("pause", 0);
}

void output_manager::notify_global(const output_item &item, s32 value) const
{
	for (const global_entry &entry : m_global_notifylist)
		entry.callback(item.name().c_str(), value, entry.param);
}
