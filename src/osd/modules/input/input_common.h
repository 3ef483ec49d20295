// The frame every host input module is built on: a module owns its devices,
// polls them at most once per interval, and the input system reads their
// items through two getters.
#ifndef VEXO_OSD_MODULES_INPUT_INPUT_COMMON_H
#define VEXO_OSD_MODULES_INPUT_INPUT_COMMON_H

#include "osdmodkinds.h"

#include "input/inputcode.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

class input_device;
class osd_options;
class running_machine;

class device_info
{
public:
	device_info(running_machine &machine, std::string &&name, std::string &&id, input_device_class deviceclass, input_module &module) :
		m_machine(machine), m_module(module), m_name(std::move(name)), m_id(std::move(id)), m_deviceclass(deviceclass)
	{
	}
	virtual ~device_info() = default;
	device_info(const device_info &) = delete;
	device_info &operator=(const device_info &) = delete;

	virtual void poll() { }
	// nothing pressed, nothing moved
	virtual void reset() = 0;

	const std::string &name() const { return m_name; }
	const std::string &id() const { return m_id; }
	input_device *device() const { return m_device; }
	running_machine &machine() const { return m_machine; }
	input_module &module() const { return m_module; }
	input_device_class deviceclass() const { return m_deviceclass; }

	void set_device(input_device *device) { m_device = device; }

private:
	running_machine &m_machine;
	input_module &m_module;
	const std::string m_name;
	const std::string m_id;
	input_device *m_device = nullptr;
	const input_device_class m_deviceclass;
};

// A device fed by host events: they wait in a short queue until the next poll.
// Events the queue has no room for are folded into what they leave behind
// (a key's last state, a button's), so that a burst never loses a press or a
// release while the memory a device holds stays bounded.
template <typename TEvent>
class event_based_device : public device_info
{
public:
	// beyond this many events between two polls the oldest are folded
	static constexpr std::size_t MAX_QUEUED_EVENTS = 20;

	using device_info::device_info;

	void queue_events(const TEvent *events, int count)
	{
		std::lock_guard<std::mutex> lock(m_queue_lock);
		for (int i = 0; i < count; ++i)
			m_event_queue.push_back(events[i]);
		while (m_event_queue.size() > MAX_QUEUED_EVENTS)
		{
			fold_event(m_event_queue.front());
			m_event_queue.pop_front();
		}
	}

	void poll() override
	{
		std::lock_guard<std::mutex> lock(m_queue_lock);
		// what the folded events left comes first: they are older than any queued
		for (TEvent &event : m_folded)
			process_event(event);
		m_folded.clear();
		m_folded_slots.clear();
		while (!m_event_queue.empty())
		{
			process_event(m_event_queue.front());
			m_event_queue.pop_front();
		}
	}

protected:
	// runs with the queue lock held
	virtual void process_event(TEvent &event) = 0;

	// What of the device an event sets as a whole, whatever came before: a
	// later event of the same slot makes an earlier one of no account. A
	// device numbers its slots from 0 and has few of them; -1 for an event
	// that sets nothing lasting.
	virtual int event_slot(const TEvent &event) const = 0;

	// events of one slot that do more than set it (motion adding up) merge their own way
	virtual void merge_events(TEvent &earlier, const TEvent &later) const { earlier = later; }

	// An event the queue has no room for, with the queue lock held: kept as
	// the last of its slot, to be processed at the next poll.
	virtual void fold_event(TEvent &event)
	{
		const int slot = event_slot(event);
		if (slot < 0)
			return;
		TEvent folded = event;
		// the last of each slot keeps its place among the others
		const auto same = std::find(m_folded_slots.begin(), m_folded_slots.end(), slot);
		if (same != m_folded_slots.end())
		{
			const auto index = same - m_folded_slots.begin();
			folded = m_folded[index];
			merge_events(folded, event);
			m_folded.erase(m_folded.begin() + index);
			m_folded_slots.erase(same);
		}
		m_folded.push_back(folded);
		m_folded_slots.push_back(slot);
	}

private:
	std::mutex m_queue_lock;
	std::deque<TEvent> m_event_queue;
	std::vector<TEvent> m_folded;
	std::vector<int> m_folded_slots;
};

class input_device_list
{
public:
	input_device_list() = default;
	~input_device_list();
	input_device_list(const input_device_list &) = delete;
	input_device_list &operator=(const input_device_list &) = delete;

	// builds the device, registers it with the input system and keeps it
	template <typename T, typename... Params>
	T *create_device(running_machine &machine, const char *name, const char *id, input_module &module, Params &&... args)
	{
		auto device = std::make_unique<T>(machine, std::string(name), std::string(id), module, std::forward<Params>(args)...);
		T *const result = device.get();
		register_device(*result);
		m_list.push_back(std::move(device));
		return result;
	}

	void poll_devices();
	void reset_devices();
	void free_all_devices();

	template <typename Action>
	void for_each_device(Action &&action)
	{
		for (auto &device : m_list)
			action(device.get());
	}

	std::size_t size() const { return m_list.size(); }
	device_info *at(std::size_t index) const { return m_list.at(index).get(); }

private:
	static void register_device(device_info &device);

	std::vector<std::unique_ptr<device_info> > m_list;
};

class input_module_base : public input_module
{
public:
	using clock_type = std::chrono::steady_clock;
	// polls at most this often, however many items are read in between
	static constexpr clock_type::duration POLL_INTERVAL = std::chrono::milliseconds(10);

	int init(const osd_options &options) override;
	void exit() override;
	void poll_if_necessary(running_machine &machine) override;
	void reset_devices() override { m_devicelist.reset_devices(); }
	virtual void poll(running_machine &machine);

	input_device_list &devicelist() { return m_devicelist; }
	bool input_enabled() const { return m_input_enabled; }

	// the clock the interval is measured on; tests put a fake one in its place
	using clock_func = clock_type::time_point (*)();
	void set_clock(clock_func clock) { m_clock = clock; }
	clock_func clock() const { return m_clock; }

protected:
	input_module_base(const char *type, const char *name) : input_module(type, name) { }

	virtual int init_internal() { return 0; }
	virtual bool should_poll_devices(running_machine &machine) = 0;
	virtual void before_poll(running_machine &machine) { (void)machine; }

	const osd_options *options() const { return m_options; }

private:
	void poll_at(running_machine &machine, clock_type::time_point now);

	const osd_options *m_options = nullptr;
	bool m_input_enabled = false;
	clock_func m_clock = &clock_type::now;
	clock_type::time_point m_last_poll{};
	input_device_list m_devicelist;
};

// the item getters the input system calls: a poll when one is due, then the stored value
template <typename T>
T generic_axis_get_state(void *device_internal, void *item_internal)
{
	device_info *const devinfo = static_cast<device_info *>(device_internal);
	devinfo->module().poll_if_necessary(devinfo->machine());
	return *static_cast<const T *>(item_internal);
}

// buttons hold 0x80 when pressed
template <typename T>
T generic_button_get_state(void *device_internal, void *item_internal)
{
	return generic_axis_get_state<T>(device_internal, item_internal) >> 7;
}

#endif // VEXO_OSD_MODULES_INPUT_INPUT_COMMON_H
