// The emulated machine's input ports as the rest of the core meets them:
// ports by full tag, their reads and writes, and the manager that builds
// them and samples the host's controls once per frame. Fields, settings and
// the live state are in ioport_field.h.
#ifndef VEXO_EMU_IOPORT_H
#define VEXO_EMU_IOPORT_H

#include "attotime.h"
#include "coretypes.h"
#include "inputcode.h"
#include "inputtype.h"

#include <cstddef>
#include <ctime>

#include <map>
#include <memory>
#include <string>
#include <vector>

class device_t;
class emu_file;
class replacing_file;
class running_machine;
class ioport_manager;
class ioport_field;
class input_type_table;
class digital_joystick;
class natural_keyboard;
struct ioport_port_live;
enum class config_type : int;
namespace util::xml { class data_node; }

// Memory for the ports' own objects (ports, the port list's entries, fields
// and settings). A system's ports are built and dropped whole, and listings,
// checks and the card view build them over and over, so a freed block is
// kept on the thread that freed it for the next one of its size (ioport.cpp).
void *ioport_take_block(std::size_t size);
void ioport_give_block(void *block, std::size_t size) noexcept;

template <class T>
class ioport_block_allocator
{
public:
	using value_type = T;

	ioport_block_allocator() noexcept = default;
	template <class U> ioport_block_allocator(const ioport_block_allocator<U> &) noexcept { }

	T *allocate(std::size_t count) { return static_cast<T *>(ioport_take_block(count * sizeof(T))); }
	void deallocate(T *block, std::size_t count) noexcept { ioport_give_block(block, count * sizeof(T)); }

	template <class U> bool operator==(const ioport_block_allocator<U> &) const noexcept { return true; }
};

constexpr ioport_value IP_ACTIVE_HIGH = 0x00000000;
constexpr ioport_value IP_ACTIVE_LOW = 0xffffffff;

// A singly linked list that owns its elements; T keeps the link in m_next.
template <class T>
class ioport_owned_list
{
public:
	class iterator
	{
	public:
		explicit iterator(T *item) noexcept : m_item(item) { }
		T &operator*() const noexcept { return *m_item; }
		T *operator->() const noexcept { return m_item; }
		iterator &operator++() noexcept { m_item = m_item->m_next; return *this; }
		bool operator==(const iterator &rhs) const noexcept { return m_item == rhs.m_item; }
		bool operator!=(const iterator &rhs) const noexcept { return m_item != rhs.m_item; }

	private:
		T *m_item;
	};

	ioport_owned_list() = default;
	ioport_owned_list(const ioport_owned_list &) = delete;
	ioport_owned_list &operator=(const ioport_owned_list &) = delete;
	~ioport_owned_list() { reset(); }

	T *first() const noexcept { return m_head; }
	T *last() const noexcept { return m_tail; }
	int count() const noexcept { return m_count; }
	bool empty() const noexcept { return m_count == 0; }
	iterator begin() const noexcept { return iterator(m_head); }
	iterator end() const noexcept { return iterator(nullptr); }

	void reset() noexcept
	{
		while (m_head)
		{
			T *const next = m_head->m_next;
			delete m_head;
			m_head = next;
		}
		m_tail = nullptr;
		m_count = 0;
	}

	T &append(std::unique_ptr<T> item) noexcept { return insert_before(std::move(item), nullptr); }

	T &prepend(std::unique_ptr<T> item) noexcept { return insert_before(std::move(item), m_head); }

	// before null appends
	T &insert_before(std::unique_ptr<T> item, T *before) noexcept
	{
		T *const object = item.release();
		T **link = &m_head;
		while (*link != before)
			link = &(*link)->m_next;
		object->m_next = before;
		*link = object;
		if (!before)
			m_tail = object;
		++m_count;
		return *object;
	}

	// unlinks and deletes
	void remove(T &item) noexcept
	{
		T *previous = nullptr;
		for (T **link = &m_head; *link; link = &(*link)->m_next)
		{
			if (*link != &item)
			{
				previous = *link;
				continue;
			}
			*link = item.m_next;
			if (m_tail == &item)
				m_tail = previous;
			--m_count;
			delete &item;
			return;
		}
	}

	// the whole chain, which the caller now owns through the links
	T *detach_all() noexcept
	{
		T *const head = m_head;
		m_head = m_tail = nullptr;
		m_count = 0;
		return head;
	}

private:
	T *m_head = nullptr;
	T *m_tail = nullptr;
	int m_count = 0;
};


class ioport_port
{
	template <class> friend class ioport_owned_list;
	friend class ioport_configurer;

public:
	ioport_port(device_t &owner, const char *tag);
	ioport_port(const ioport_port &) = delete;
	ioport_port &operator=(const ioport_port &) = delete;
	~ioport_port();

	static void *operator new(std::size_t size) { return ioport_take_block(size); }
	static void operator delete(void *block, std::size_t size) noexcept { ioport_give_block(block, size); }

	ioport_port *next() const { return m_next; }
	device_t &device() const { return m_device; }
	running_machine &machine() const;
	ioport_manager &manager() const;
	const ioport_owned_list<ioport_field> &fields() const { return m_fieldlist; }
	const char *tag() const { return m_tag.c_str(); }
	int modcount() const { return m_modcount; }
	ioport_value active() const { return m_active; }
	ioport_port_live &live() const { return *m_live; }
	bool has_live() const { return bool(m_live); }

	// the first enabled field holding any of the bits
	ioport_field *field(ioport_value mask) const;

	// Merges the live state into the port's value; a fatal error until the
	// machine's configuration has been loaded.
	ioport_value read() const;
	void write(ioport_value data, ioport_value mem_mask = ~ioport_value(0));
	// what emulated code last wrote
	ioport_value output_value() const;

	void frame_update();
	void init_live_state();
	void update_defvalue(bool flush_defaults);

	void insert_field(std::unique_ptr<ioport_field> newfield, ioport_value &disallowedbits, std::string &errorbuf);
	void collapse_fields(std::string &errorbuf);

private:
	ioport_port *m_next = nullptr;
	device_t &m_device;
	ioport_owned_list<ioport_field> m_fieldlist;
	std::string m_tag;
	int m_modcount = 0;
	ioport_value m_active = 0;
	std::unique_ptr<ioport_port_live> m_live;
};


// full tag to port, in plain string order
class ioport_list : public std::map<std::string, std::unique_ptr<ioport_port>, std::less<std::string>, ioport_block_allocator<std::pair<const std::string, std::unique_ptr<ioport_port> > > >
{
public:
	// runs the device's input-port constructor, then collapses every port
	void append(device_t &device, std::string &errorbuf);
};

// builds a device's input ports into the list; recoverable problems go into errorbuf
using ioport_constructor = void (*)(device_t &owner, ioport_list &portlist, std::string &errorbuf);

// defaults a device gives for the DIP switch and configuration fields of its ports
struct input_device_default
{
	const char *tag;
	ioport_value mask;
	ioport_value defvalue;
};


class ioport_manager
{
public:
	explicit ioport_manager(running_machine &machine);
	ioport_manager(const ioport_manager &) = delete;
	ioport_manager &operator=(const ioport_manager &) = delete;
	~ioport_manager();

	// Builds the type table, the ports and their live state; a nonzero
	// result is the base time an input playback asks for.
	std::time_t initialize();

	running_machine &machine() const { return m_machine; }
	ioport_list &ports() { return m_portlist; }
	const ioport_list &ports() const { return m_portlist; }
	ioport_port *port(const std::string &tag) const
	{
		auto const found = m_portlist.find(tag);
		return (found != m_portlist.end()) ? found->second.get() : nullptr;
	}
	bool safe_to_read() const { return m_safe_to_read; }
	natural_keyboard &natkeyboard() const { return *m_natkeyboard; }

	// the input type table; before initialize every type answers as one without a row
	const std::vector<input_type_entry> &types() const;
	const input_type_entry *type_entry(ioport_type type, int player) const;
	const char *type_name(ioport_type type, u8 player) const;
	ioport_group type_group(ioport_type type, int player) const;
	const input_seq &type_seq(ioport_type type, int player = 0, input_seq_type seqtype = SEQ_TYPE_STANDARD) const;
	void set_type_seq(ioport_type type, int player, input_seq_type seqtype, const input_seq &newseq);
	bool type_pressed(ioport_type type, int player = 0) const;
	bool type_class_present(ioport_type_class inputclass) const;
	int count_players() const;
	std::string input_type_to_token(ioport_type type, int player) const;
	ioport_type token_to_input_type(const char *string, int &player) const;

	digital_joystick &digjoystick(int player, int number);
	bool crosshair_position(int player, float &x, float &y);
	s32 frame_interpolate(s32 oldval, s32 newval) const;
	// nanoseconds since the last frame update, as reads interpolate by it
	s64 nsec_since_frame() const;
	s64 last_delta_nsec() const { return m_last_delta_nsec; }

	void frame_update();

	// the "input" section of the configuration
	void load_config(config_type cfg_type, const util::xml::data_node *parentnode);
	void save_config(config_type cfg_type, util::xml::data_node *parentnode);

private:
	void exit();
	void frame_update_callback();
	void init_autoselect_devices(ioport_type type1, ioport_type type2, ioport_type type3, const char *option, const char *ansi_axis_name);
	std::time_t playback_init();
	void record_init();
	void timecode_init();
	static bool save_this_input_field_type(ioport_type type);
	void load_remap_table(const util::xml::data_node *parentnode);
	bool load_default_config(const util::xml::data_node *portnode, int type, int player, const input_seq *newseq);
	bool load_game_config(const util::xml::data_node *portnode, int type, int player, const input_seq *newseq);
	void save_default_inputs(util::xml::data_node &parentnode);
	void save_game_inputs(util::xml::data_node &parentnode);
	void save_sequence(util::xml::data_node &parentnode, input_seq_type type, ioport_type porttype, const input_seq &seq);

	// input recording, playback and timecode marks
	void playback_frame(const attotime &curtime);
	void record_frame(const attotime &curtime);
	void playback_port(ioport_port &port);
	void record_port(ioport_port &port);
	void record_write_frame(const attotime &curtime);
	void playback_end(const char *message);
	void record_end(const char *message);
	void timecode_end(const char *message);
	void timecode_mark(const attotime &curtime);
	template <typename Type> Type playback_read(Type &result);

	running_machine &m_machine;
	bool m_safe_to_read = false;
	ioport_list m_portlist;
	std::unique_ptr<input_type_table> m_types;
	std::vector<std::unique_ptr<digital_joystick> > m_joystick_list;
	std::unique_ptr<natural_keyboard> m_natkeyboard;
	attotime m_last_frame_time;
	s64 m_last_delta_nsec = 0;

	std::unique_ptr<replacing_file> m_record_file;
	std::unique_ptr<emu_file> m_playback_file;
	std::unique_ptr<replacing_file> m_timecode_file;
	u64 m_playback_accumulated_speed = 0;
	u32 m_playback_accumulated_frames = 0;
	// frames written whole: a recording of none, a start that failed, keeps the older file
	u64 m_record_frames = 0;
	int m_timecode_count = 0;
	attotime m_timecode_last_time;
};

#endif // VEXO_EMU_IOPORT_H
