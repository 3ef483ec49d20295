// Save-state registration: the named blocks of memory that make up a
// machine's state and the hooks around saving and loading. Closing
// registration sorts the names; that order is the layout of every state.
#ifndef VEXO_EMU_SAVE_H
#define VEXO_EMU_SAVE_H

#include "attotime.h"

#include "coretypes.h"
#include "delegate.h"

#include <cstddef>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

class device_t;
class emu_file;
class save_manager;
class save_state_view;
class rewinder;
class running_machine;

using save_prepost_delegate = emu::named_delegate<void ()>;

// how the values of an entry are read when a loaded state is checked
enum class save_value_kind : u8
{
	UNSIGNED,
	SIGNED,
	FLOAT
};

// What registering an entry gives back: narrows the values a loaded state
// may hold in it. A load with a value outside the range fails before any
// entry changes. Refused registrations give a reference that does nothing.
class save_entry_ref
{
public:
	save_entry_ref() noexcept = default;
	save_entry_ref(save_manager &manager, std::size_t entry) noexcept : m_manager(&manager), m_entry(entry) { }

	// every value of the entry lies in [min, max]
	save_entry_ref &range(s64 min, s64 max);
	// every value is below count: an index into something of that size
	save_entry_ref &index(u64 count) { return range(0, s64(count) - 1); }

private:
	save_manager *m_manager = nullptr;
	std::size_t m_entry = 0;
};

// A check of values that only make sense together (a device's local time
// against the machine's): given the body a load is about to store, it
// returns why the state cannot be taken, or an empty text.
using save_check_func = std::function<std::string (const save_state_view &state)>;

// What a state file records beside its entries, for a load to hold against
// the machine it goes into (which disk a drive had): a text by name behind
// the deflated body, where readers that know no notes pass it over. A load
// of a file that has the note hands its text to the reader after the entries.
using save_note_write_func = std::function<std::string ()>;
using save_note_read_func = std::function<void (std::string_view text)>;

// the result of every save-state and rewind operation
enum save_error
{
	STATERR_NONE = 0,
	STATERR_NOT_FOUND = 1,
	STATERR_ILLEGAL_REGISTRATIONS = 2,
	STATERR_INVALID_HEADER = 3,
	STATERR_READ_ERROR = 4,
	STATERR_WRITE_ERROR = 5,
	STATERR_DISABLED = 6
};

class save_manager
{
public:
	// One registered item: blockcount blocks of typecount values of typesize
	// bytes, each block stride values after the one before.
	class state_entry
	{
	public:
		state_entry(void *data, std::string &&name, device_t *device, const char *module, const char *tag, int index,
				u8 typesize, u32 typecount, u32 blockcount, u32 stride);

		// reverses the bytes of every value of 2, 4 or 8 bytes
		void flip_data();
		// the bytes of one block, and from one block's start to the next
		std::size_t block_bytes() const { return std::size_t(m_typesize) * m_typecount; }
		std::size_t block_step() const { return std::size_t(m_typesize) * m_stride; }

		// checks the entry's values as a state holds them, in its byte order
		bool values_in_range(const u8 *src, bool flip) const;

		void *m_data;
		std::string m_name;
		device_t *m_device;
		std::string m_module;
		std::string m_tag;
		int m_index;
		u8 m_typesize;
		u32 m_typecount;
		u32 m_blockcount;
		u32 m_stride;

		// how a loaded state is checked: the values' kind and, when checked, their range
		save_value_kind m_kind = save_value_kind::UNSIGNED;
		bool m_checked = false;
		s64 m_min = 0;
		s64 m_max = 0;
		// where the entry's bytes start in the body, once registration is closed
		std::size_t m_offset = 0;
	};

	explicit save_manager(running_machine &machine);
	save_manager(const save_manager &) = delete;
	save_manager &operator=(const save_manager &) = delete;
	~save_manager();

	running_machine &machine() const { return m_machine; }
	rewinder &rewind() const { return *m_rewind; }

	// a null tag leaves the tag out of the name
	save_entry_ref save_memory(device_t *device, const char *module, const char *tag, u32 index, const char *name,
			void *val, u32 valsize, u32 valcount = 1, u32 blockcount = 1, u32 stride = 0,
			save_value_kind kind = save_value_kind::UNSIGNED);
	// a bool stored as a byte, which a loaded state must hold as 0 or 1
	save_entry_ref save_bool(device_t *device, const char *module, const char *tag, u32 index, const char *name, bool &value);

	// Times are two items: the attoseconds, then the seconds. A loaded time
	// keeps its fraction within a second and its seconds within never either
	// way, so that sums and differences of two times cannot overflow.
	template <typename ItemType>
		requires std::is_same_v<ItemType, attotime>
	void save_item(device_t *device, const char *module, const char *tag, int index, ItemType &value, const char *name)
	{
		std::string const attos = std::string(name) + ".attoseconds";
		std::string const secs = std::string(name) + ".seconds";
		save_memory(device, module, tag, u32(index), attos.c_str(), &value.m_attoseconds, sizeof(value.m_attoseconds), 1, 1, 0, save_value_kind::SIGNED)
				.range(0, ATTOSECONDS_PER_SECOND - 1);
		save_memory(device, module, tag, u32(index), secs.c_str(), &value.m_seconds, sizeof(value.m_seconds), 1, 1, 0, save_value_kind::SIGNED)
				.range(-ATTOTIME_MAX_SECONDS, ATTOTIME_MAX_SECONDS);
	}
	// an array of count times, as above
	void save_times(device_t *device, const char *module, const char *tag, int index, attotime *values, u32 count, const char *name);

	// narrows one entry registered before (save_entry_ref::range)
	void set_entry_range(std::size_t entry, s64 min, s64 max);

	void register_presave(save_prepost_delegate func);
	void register_postload(save_prepost_delegate func);
	// run by every load after the ranges, before any entry changes
	void register_check(save_check_func check);
	// a note by a name no other note has
	void register_note(std::string name, save_note_write_func write, save_note_read_func read);

	// Registration is open from construction until the machine's run begins;
	// closing sorts the entries and refuses duplicate names.
	bool registration_allowed() const { return m_reg_allowed; }
	void allow_registration(bool allowed = true);
	int registration_count() const { return int(m_entry_list.size()); }
	// entries registered after closing, which make every save and load fail
	int illegal_registrations() const { return m_illegal_regs; }
	// Why the last load failed, else empty: a value of its body out of range
	// (naming the entry), which loads report as a read error, or a header
	// written for another format version or another system (naming it).
	const std::string &last_error() const { return m_last_error; }
	// why the notes behind the body of the last file loaded do not read, else
	// empty: that load went on without them
	const std::string &notes_fault() const { return m_notes_fault; }

	// the entry's name, or null outside 0..count-1
	const char *indexed_item(int item, void *&base, u32 &valsize, u32 &valcount, u32 &blockcount, u32 &stride) const;

	void dispatch_presave();
	void dispatch_postload();

	// The three forms of a state: a file (the header plain, the body behind
	// it deflated, then the notes plain), and a stream or a memory block
	// (both plain, without notes). A load
	// checks the whole state before it changes any entry, so a load that
	// fails leaves the machine as it was and runs no postload callback.
	save_error write_file(emu_file &file);
	// with apply false, the whole file is read and checked and nothing changes
	save_error read_file(emu_file &file, bool apply = true);
	save_error write_stream(std::ostream &str);
	save_error read_stream(std::istream &str);
	// the size must be exactly state_size()
	save_error write_buffer(void *buf, std::size_t size);
	save_error read_buffer(const void *buf, std::size_t size);
	// every check of read_buffer, and nothing changes
	save_error check_buffer(const void *buf, std::size_t size);

	// the header and the body of every plain form, in bytes
	std::size_t state_size() const { return HEADER_SIZE + body_size(); }
	// a CRC-32 of every entry's name and shape, in list order; 0 without entries
	u32 signature() const;

	// told each failed check's message
	using error_func = std::function<void (const std::string &message)>;

	// Checks a 32-byte header: a null gamename skips the system name and a
	// zero signature the layout.
	static save_error validate_header(const u8 *header, const char *gamename, u32 signature, const error_func &errormsg, const char *error_prefix);
	// reads the header of an open state file and checks it against the machine's entries
	static save_error check_file(running_machine &machine, emu_file &file, const char *gamename, const error_func &errormsg);

	// The notes as a file carries them after its body, and read back from
	// there: empty bytes are no notes. The fault, or empty with notes filled.
	using note_list = std::vector<std::pair<std::string, std::string> >;
	static std::vector<u8> notes_bytes(const note_list &notes);
	static std::string parse_notes(const u8 *data, std::size_t size, note_list &notes);
	// the most bytes of notes a file may carry
	static constexpr std::size_t NOTES_LIMIT = 64 * 1024;

	static constexpr std::size_t HEADER_SIZE = 32;
	static constexpr u8 SAVE_VERSION = 2;
	// in the flags byte: the body's values are stored most significant byte first
	static constexpr u8 SS_MSB_FIRST = 0x02;

private:
	friend class save_state_view;

	struct state_note
	{
		std::string m_name;
		save_note_write_func m_write;
		save_note_read_func m_read;
	};

	struct state_callback
	{
		explicit state_callback(save_prepost_delegate callback) : m_func(std::move(callback)) { }

		save_prepost_delegate m_func;
	};

	void register_callback(std::vector<std::unique_ptr<state_callback> > &list, save_prepost_delegate &&func);
	std::size_t body_size() const;
	void make_header(u8 *header) const;
	// as validate_header against this machine; a header of another format
	// version or another system sets m_last_error to say which
	save_error check_own_header(const u8 *header, bool &flip);
	void copy_body_out(u8 *dest) const;
	void copy_body_in(const u8 *src, bool flip);
	// every checked entry's values in a body about to be loaded; sets m_last_error
	bool check_body(const u8 *src, bool flip);
	save_error check_buffer(const void *buf, std::size_t size, bool &flip);
	// every note's text, as the file's notes; nothing without notes
	std::vector<u8> collect_notes() const;
	// hands each note of the file's bytes after its body to its reader
	void deliver_notes(const std::vector<u8> &tail);
	// grown to the largest state handled, then reused
	u8 *scratch(std::size_t size);

	running_machine &m_machine;
	std::unique_ptr<rewinder> m_rewind;
	bool m_reg_allowed = true;
	s32 m_illegal_regs = 0;
	std::vector<std::unique_ptr<state_entry> > m_entry_list;
	std::vector<std::unique_ptr<state_callback> > m_presave_list;
	std::vector<std::unique_ptr<state_callback> > m_postload_list;
	std::vector<u8> m_scratch;
	// the entries with a range, in list order, once registration is closed
	std::vector<const state_entry *> m_checked_entries;
	std::vector<save_check_func> m_check_list;
	std::vector<state_note> m_note_list;
	std::string m_last_error;
	std::string m_notes_fault;
};

// The values a load is about to store, found by entry name.
class save_state_view
{
public:
	save_state_view(const save_manager &manager, const u8 *body, bool flip) noexcept : m_manager(manager), m_body(body), m_flip(flip) { }

	// value number element of the named entry (a u64 reads as its bits); false when there is none
	bool value(std::string_view name, s64 &result, std::size_t element = 0) const;
	// a time saved as the two entries "<name>.attoseconds" and "<name>.seconds"
	bool time(std::string_view name, attotime &result) const;
	// every entry name that begins with prefix, in order, until func returns false
	void for_each_name(std::string_view prefix, const std::function<bool (std::string_view name)> &func) const;

private:
	const save_manager &m_manager;
	const u8 *m_body;
	bool m_flip;
};

#endif // VEXO_EMU_SAVE_H
