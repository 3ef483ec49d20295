// The machine's named outputs: lamps, LEDs and display digits that the
// machine shows to the outside by name, with the watchers told of each change.
// The pause state is the output "pause", and every value present when the
// machine starts is kept in save states.
#ifndef VEXO_EMU_OUTPUT_H
#define VEXO_EMU_OUTPUT_H

#include "coretypes.h"
#include "standin.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class device_t;
class running_machine;

class output_manager
{
public:
	// told the output's name, its new value and the parameter given with it
	using notifier_func = void (*)(const char *outname, s32 value, void *param);

	class output_item
	{
	public:
		output_item(output_manager &manager, std::string name, u32 id, s32 value);
		output_item(const output_item &) = delete;
		output_item &operator=(const output_item &) = delete;

		const std::string &name() const { return m_name; }
		u32 id() const { return m_id; }
		s32 get() const { return m_value; }

		// stores the value, then tells the item's watchers and the manager's
		void notify(s32 value);
		void set_notifier(notifier_func callback, void *param) { m_notifylist.push_back(notify_entry{ callback, param }); }

	private:
		struct notify_entry
		{
			notifier_func callback;
			void *param;
		};

		output_manager &m_manager;
		std::string const m_name;
		u32 const m_id;
		s32 m_value;
		std::vector<notify_entry> m_notifylist;
	};

	// A device's handle on one output, resolved once at start so that
	// writes need no name lookup.
	class item_proxy
	{
	public:
		item_proxy() = default;

		void resolve(device_t &device, std::string_view name);
		bool resolved() const { return m_item != nullptr; }
		s32 get() const { return m_item->get(); }
		// notifies only a change
		void set(s32 value) { if (m_item->get() != value) m_item->notify(value); }

	private:
		output_item *m_item = nullptr;
	};

	// the id of the first item of every machine
	static constexpr u32 FIRST_ID = 12345;

	explicit output_manager(running_machine &machine);
	output_manager(const output_manager &) = delete;
	output_manager &operator=(const output_manager &) = delete;
	~output_manager();

	running_machine &machine() const { return m_machine; }

	// null when no item has the name
	output_item *find_item(std::string_view name) const;
	// the item of that name, made with the value when there is none yet
	output_item &find_or_create_item(std::string_view name, s32 value);
	// a new item with the next id, told to nobody
	output_item &create_new_item(std::string_view name, s32 value);

	// notifies when the value changes, and when the item is new
	void set_value(std::string_view name, s32 value);
	// 0 for a name without an item
	s32 get_value(std::string_view name) const;
	// a null name watches every output
	void set_notifier(const char *name, notifier_func callback, void *param);
	// 0 for a name without an item
	u32 name_to_id(std::string_view name) const;
	// null for an id without an item
	const char *id_to_name(u32 id) const;

	// Registers the values of the items present now for save states; items
	// made later keep their values across a load.
	void register_save();

	// a watcher of every output, told after the item's own
	void set_global_notifier(notifier_func callback, void *param) { m_global_notifylist.push_back(global_entry{ callback, param }); }

private:
	struct global_entry
	{
		notifier_func callback;
		void *param;
	};

	void notify_global(const output_item &item, s32 value) const;
	void presave();
	void postload();
	void pause();
	void resume();

	running_machine &m_machine;
	std::map<std::string, std::unique_ptr<output_item>, std::less<> > m_itemtable;
	std::vector<global_entry> m_global_notifylist;
	std::vector<output_item *> m_save_order;
	std::unique_ptr<s32 []> m_save_data;
	u32 m_uniqueid = FIRST_ID;
};

#endif // VEXO_EMU_OUTPUT_H
