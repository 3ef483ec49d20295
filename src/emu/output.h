// The machine's named outputs: lamps, LEDs and display digits that the
// machine shows to the outside by name, with the watchers told of each change.
#ifndef VEXO_EMU_OUTPUT_H
#define VEXO_EMU_OUTPUT_H

#include "coretypes.h"
#include "standin.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class running_machine;

class output_manager
{
public:
	// told the output's name, its new value and the parameter given with it
	using notifier_func = void (*)(const char *outname, s32 value, void *param);

	class output_item
	{
	public:
		output_item(output_manager &manager, std::string name, s32 value);
		output_item(const output_item &) = delete;
		output_item &operator=(const output_item &) = delete;

		const std::string &name() const { return m_name; }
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
		std::string m_name;
		s32 m_value;
		std::vector<notify_entry> m_notifylist;
	};

	explicit output_manager(running_machine &machine);
	output_manager(const output_manager &) = delete;
	output_manager &operator=(const output_manager &) = delete;
	~output_manager();

	running_machine &machine() const { return m_machine; }

	// null when no item has the name
	output_item *find_item(std::string_view name) const;
	// the item of that name, made with the value when there is none yet
	output_item &find_or_create_item(std::string_view name, s32 value);

	// Registers the outputs' values for save states; none are saved yet.
	void register_save() { emu::standin::note("output_manager::register_save"); }

	// a watcher of every output, told after the item's own
	void set_global_notifier(notifier_func callback, void *param) { m_global_notifylist.push_back(global_entry{ callback, param }); }

private:
	struct global_entry
	{
		notifier_func callback;
		void *param;
	};

	void notify_global(const output_item &item, s32 value) const;

	running_machine &m_machine;
	std::map<std::string, std::unique_ptr<output_item>, std::less<> > m_itemtable;
	std::vector<global_entry> m_global_notifylist;
};

#endif // VEXO_EMU_OUTPUT_H
