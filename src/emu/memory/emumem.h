// The memory system's frame: address space descriptions, the address space
// base with its range checks and its population from address maps, backing
// blocks, banks, shares, regions, and the memory manager that owns them.
#ifndef VEXO_EMU_EMUMEM_H
#define VEXO_EMU_EMUMEM_H

#include "addrmap.h"
#include "emumem_rw.h"

#include "coretypes.h"
#include "delegate.h"
#include "invariant.h"

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

class address_map;
class address_map_entry;
class address_space;
class device_memory_interface;
class device_t;
class memory_bank;
class memory_block;
class memory_manager;
class running_machine;
class validity_checker;

enum endianness_t : int
{
	ENDIANNESS_LITTLE = 0,
	ENDIANNESS_BIG = 1
};

using offs_t = u32;

using address_map_constructor = emu::named_delegate<void (address_map &)>;

// an access direction, as a bit set
enum class read_or_write : u32
{
	READ = 1,
	WRITE = 2,
	READWRITE = 3
};

constexpr read_or_write operator|(read_or_write a, read_or_write b) { return read_or_write(u32(a) | u32(b)); }
constexpr read_or_write operator&(read_or_write a, read_or_write b) { return read_or_write(u32(a) & u32(b)); }
constexpr bool has_direction(read_or_write set, read_or_write direction) { return (u32(set) & u32(direction)) != 0; }


// The description of one address space; the device owns it, usually as a
// member of the CPU class. A plain record: cores may adjust a field after
// construction.
class address_space_config
{
public:
	address_space_config() = default;
	address_space_config(const char *name, endianness_t endian, u8 datawidth, u8 addrwidth, s8 addrshift = 0,
			address_map_constructor internal = address_map_constructor());
	address_space_config(const char *name, endianness_t endian, u8 datawidth, u8 addrwidth, s8 addrshift,
			u8 logwidth, u8 pageshift, address_map_constructor internal = address_map_constructor());

	const char *name() const { return m_name; }
	endianness_t endianness() const { return m_endianness; }
	int data_width() const { return m_data_width; }
	int addr_width() const { return m_addr_width; }
	int addr_shift() const { return m_addr_shift; }
	int logaddr_width() const { return m_logaddr_width; }
	int page_shift() const { return m_page_shift; }
	bool is_octal() const { return m_is_octal; }
	const address_map_constructor &internal_map() const { return m_internal_map; }

	// Bytes in n address units: word-addressed buses multiply, bit-addressed
	// ones divide. Counted in 64 bits, so a whole 32-bit range does not wrap.
	u64 addr2byte(u64 units) const { return (m_addr_shift < 0) ? (units << -m_addr_shift) : (units >> m_addr_shift); }
	// bytes covered by the inclusive range [start, end]
	u64 range_bytes(offs_t start, offs_t end) const { return addr2byte(u64(end) - start + 1); }

	const char *m_name = "unknown";
	endianness_t m_endianness = ENDIANNESS_LITTLE;
	u8 m_data_width = 0;
	u8 m_addr_width = 0;
	s8 m_addr_shift = 0;
	u8 m_logaddr_width = 0;
	u8 m_page_shift = 0;
	bool m_is_octal = false;
	address_map_constructor m_internal_map;
};


template <int Width, int AddrShift, endianness_t Endian> class memory_units_descriptor;
template <int Width, int AddrShift, endianness_t Endian> class handler_entry_read_passthrough;
template <int Width, int AddrShift, endianness_t Endian> class handler_entry_write_passthrough;
template <int Width, int AddrShift, endianness_t Endian> class memory_access_cache;
class handler_entry;

// One row of a space's handler map.
struct memory_entry
{
	offs_t start;
	offs_t end;
	class handler_entry *entry;
};


// Every memory handler: what answers an access in one address range, a node
// of a space's read or write decoding tree. Handlers are shared and counted:
// every holder of a pointer owns one reference.
class handler_entry
{
public:
	static constexpr u32 FLAG_DISPATCH = 1;
	static constexpr u32 FLAG_UNITS = 2;
	static constexpr u32 FLAG_PASSTHROUGH = 4;

	// the address range over which a handler is known to serve
	struct range
	{
		offs_t start;
		offs_t end;

		void set(offs_t s, offs_t e) { start = s; end = e; }
		void intersect(offs_t s, offs_t e)
		{
			if (s > start)
				start = s;
			if (e < end)
				end = e;
		}
	};

	// Recounts the references reachable from a set of roots and reports every
	// handler whose stored count differs.
	class reflist
	{
	public:
		void add(const handler_entry *entry);
		void propagate();
		void check();

	private:
		std::unordered_map<const handler_entry *, u32> m_refcounts;
		std::unordered_set<const handler_entry *> m_seen;
		std::unordered_set<const handler_entry *> m_todo;
	};

	handler_entry(address_space *space, u32 flags) : m_space(space), m_refcount(1), m_flags(flags) { }
	handler_entry(const handler_entry &) = delete;
	handler_entry &operator=(const handler_entry &) = delete;

	// per access for sub-unit handlers, which hold themselves while they run
	void ref(int count = 1) const
	{
		VEXO_HOT_ASSERT((count >= 0) && m_refcount, "a reference is taken on a live handler");
		m_refcount += count;
	}
	void unref() const
	{
		VEXO_HOT_ASSERT(m_refcount, "a handler is released no more often than it is referenced");
		if (!--m_refcount)
			delete this;
	}
	u32 flags() const { return m_flags; }
	u32 get_refcount() const { return m_refcount; }
	address_space *space() const { return m_space; }
	bool is_dispatch() const { return m_flags & FLAG_DISPATCH; }
	bool is_units() const { return m_flags & FLAG_UNITS; }
	bool is_passthrough() const { return m_flags & FLAG_PASSTHROUGH; }

	virtual void dump_map(std::vector<memory_entry> &map) const;
	virtual std::string name() const = 0;
	virtual void enumerate_references(reflist &refs) const;

protected:
	// only unref destroys a handler
	virtual ~handler_entry() = default;

	address_space *m_space;
	mutable u32 m_refcount;
	u32 m_flags;
};


// The read side of one bus shape: every read handler of the shape derives
// from it. Only dispatch tables answer the tree operations.
template <int Width, int AddrShift, endianness_t Endian>
class handler_entry_read : public handler_entry
{
public:
	using uX = emu::detail::handler_entry_size_t<Width>;

	// one patch of a sub-unit or passthrough population; holds no references
	struct mapping
	{
		handler_entry_read *old_handler;
		handler_entry_read *new_handler;
		u8 unit_key;
	};

	handler_entry_read(address_space *space, u32 flags) : handler_entry(space, flags) { }

	virtual uX read(offs_t offset, uX mem_mask) const = 0;
	virtual void *get_ptr(offs_t offset) const;
	virtual void lookup(offs_t address, offs_t &start, offs_t &end, handler_entry_read *&handler) const;

	virtual void populate_nomirror(offs_t start, offs_t end, offs_t ostart, offs_t oend, handler_entry_read *handler);
	virtual void populate_mirror(offs_t start, offs_t end, offs_t ostart, offs_t oend, offs_t mirror, handler_entry_read *handler);
	virtual void populate_mismatched_nomirror(offs_t start, offs_t end, offs_t ostart, offs_t oend,
			const memory_units_descriptor<Width, AddrShift, Endian> &descriptor, u8 rkey, std::vector<mapping> &mappings);
	virtual void populate_mismatched_mirror(offs_t start, offs_t end, offs_t ostart, offs_t oend, offs_t mirror,
			const memory_units_descriptor<Width, AddrShift, Endian> &descriptor, std::vector<mapping> &mappings);
	virtual void populate_passthrough_nomirror(offs_t start, offs_t end, offs_t ostart, offs_t oend,
			handler_entry_read_passthrough<Width, AddrShift, Endian> *handler, std::vector<mapping> &mappings);
	virtual void populate_passthrough_mirror(offs_t start, offs_t end, offs_t ostart, offs_t oend, offs_t mirror,
			handler_entry_read_passthrough<Width, AddrShift, Endian> *handler, std::vector<mapping> &mappings);
	virtual void detach(const std::unordered_set<handler_entry *> &handlers);

	// A plain population over whole bus words; the caller's reference to the
	// handler goes with the call.
	void populate(offs_t start, offs_t end, offs_t mirror, handler_entry_read *handler)
	{
		start &= ~emu::detail::memory_access_shape<Width, AddrShift, Endian, Width>::native_mask;
		end |= emu::detail::memory_access_shape<Width, AddrShift, Endian, Width>::native_mask;
		if (mirror)
			populate_mirror(start, end, start, end, mirror, handler);
		else
			populate_nomirror(start, end, start, end, handler);
	}
};

// The write side, the same with write in the place of read.
template <int Width, int AddrShift, endianness_t Endian>
class handler_entry_write : public handler_entry
{
public:
	using uX = emu::detail::handler_entry_size_t<Width>;

	struct mapping
	{
		handler_entry_write *old_handler;
		handler_entry_write *new_handler;
		u8 unit_key;
	};

	handler_entry_write(address_space *space, u32 flags) : handler_entry(space, flags) { }

	virtual void write(offs_t offset, uX data, uX mem_mask) const = 0;
	virtual void *get_ptr(offs_t offset) const;
	virtual void lookup(offs_t address, offs_t &start, offs_t &end, handler_entry_write *&handler) const;

	virtual void populate_nomirror(offs_t start, offs_t end, offs_t ostart, offs_t oend, handler_entry_write *handler);
	virtual void populate_mirror(offs_t start, offs_t end, offs_t ostart, offs_t oend, offs_t mirror, handler_entry_write *handler);
	virtual void populate_mismatched_nomirror(offs_t start, offs_t end, offs_t ostart, offs_t oend,
			const memory_units_descriptor<Width, AddrShift, Endian> &descriptor, u8 rkey, std::vector<mapping> &mappings);
	virtual void populate_mismatched_mirror(offs_t start, offs_t end, offs_t ostart, offs_t oend, offs_t mirror,
			const memory_units_descriptor<Width, AddrShift, Endian> &descriptor, std::vector<mapping> &mappings);
	virtual void populate_passthrough_nomirror(offs_t start, offs_t end, offs_t ostart, offs_t oend,
			handler_entry_write_passthrough<Width, AddrShift, Endian> *handler, std::vector<mapping> &mappings);
	virtual void populate_passthrough_mirror(offs_t start, offs_t end, offs_t ostart, offs_t oend, offs_t mirror,
			handler_entry_write_passthrough<Width, AddrShift, Endian> *handler, std::vector<mapping> &mappings);
	virtual void detach(const std::unordered_set<handler_entry *> &handlers);

	void populate(offs_t start, offs_t end, offs_t mirror, handler_entry_write *handler)
	{
		start &= ~emu::detail::memory_access_shape<Width, AddrShift, Endian, Width>::native_mask;
		end |= emu::detail::memory_access_shape<Width, AddrShift, Endian, Width>::native_mask;
		if (mirror)
			populate_mirror(start, end, start, end, mirror, handler);
		else
			populate_nomirror(start, end, start, end, handler);
	}
};

// What a non-dispatching handler answers to the tree operations: these mark a
// broken caller. Defined out of line, once per shape.
[[noreturn]] void handler_entry_not_dispatching(const char *text);

template <int Width, int AddrShift, endianness_t Endian>
void *handler_entry_read<Width, AddrShift, Endian>::get_ptr(offs_t) const { return nullptr; }
template <int Width, int AddrShift, endianness_t Endian>
void handler_entry_read<Width, AddrShift, Endian>::lookup(offs_t, offs_t &, offs_t &, handler_entry_read *&) const { handler_entry_not_dispatching("lookup called on non-dispatching class\n"); }
template <int Width, int AddrShift, endianness_t Endian>
void handler_entry_read<Width, AddrShift, Endian>::populate_nomirror(offs_t, offs_t, offs_t, offs_t, handler_entry_read *) { handler_entry_not_dispatching("populate called on non-dispatching class\n"); }
template <int Width, int AddrShift, endianness_t Endian>
void handler_entry_read<Width, AddrShift, Endian>::populate_mirror(offs_t, offs_t, offs_t, offs_t, offs_t, handler_entry_read *) { handler_entry_not_dispatching("populate called on non-dispatching class\n"); }
template <int Width, int AddrShift, endianness_t Endian>
void handler_entry_read<Width, AddrShift, Endian>::populate_mismatched_nomirror(offs_t, offs_t, offs_t, offs_t, const memory_units_descriptor<Width, AddrShift, Endian> &, u8, std::vector<mapping> &) { handler_entry_not_dispatching("populate_mismatched called on non-dispatching class\n"); }
template <int Width, int AddrShift, endianness_t Endian>
void handler_entry_read<Width, AddrShift, Endian>::populate_mismatched_mirror(offs_t, offs_t, offs_t, offs_t, offs_t, const memory_units_descriptor<Width, AddrShift, Endian> &, std::vector<mapping> &) { handler_entry_not_dispatching("populate_mismatched called on non-dispatching class\n"); }
template <int Width, int AddrShift, endianness_t Endian>
void handler_entry_read<Width, AddrShift, Endian>::populate_passthrough_nomirror(offs_t, offs_t, offs_t, offs_t, handler_entry_read_passthrough<Width, AddrShift, Endian> *, std::vector<mapping> &) { handler_entry_not_dispatching("populate_passthrough called on non-dispatching class\n"); }
template <int Width, int AddrShift, endianness_t Endian>
void handler_entry_read<Width, AddrShift, Endian>::populate_passthrough_mirror(offs_t, offs_t, offs_t, offs_t, offs_t, handler_entry_read_passthrough<Width, AddrShift, Endian> *, std::vector<mapping> &) { handler_entry_not_dispatching("populate_passthrough called on non-dispatching class\n"); }
template <int Width, int AddrShift, endianness_t Endian>
void handler_entry_read<Width, AddrShift, Endian>::detach(const std::unordered_set<handler_entry *> &) { handler_entry_not_dispatching("detach called on non-dispatching class\n"); }

template <int Width, int AddrShift, endianness_t Endian>
void *handler_entry_write<Width, AddrShift, Endian>::get_ptr(offs_t) const { return nullptr; }
template <int Width, int AddrShift, endianness_t Endian>
void handler_entry_write<Width, AddrShift, Endian>::lookup(offs_t, offs_t &, offs_t &, handler_entry_write *&) const { handler_entry_not_dispatching("lookup called on non-dispatching class\n"); }
template <int Width, int AddrShift, endianness_t Endian>
void handler_entry_write<Width, AddrShift, Endian>::populate_nomirror(offs_t, offs_t, offs_t, offs_t, handler_entry_write *) { handler_entry_not_dispatching("populate called on non-dispatching class\n"); }
template <int Width, int AddrShift, endianness_t Endian>
void handler_entry_write<Width, AddrShift, Endian>::populate_mirror(offs_t, offs_t, offs_t, offs_t, offs_t, handler_entry_write *) { handler_entry_not_dispatching("populate called on non-dispatching class\n"); }
template <int Width, int AddrShift, endianness_t Endian>
void handler_entry_write<Width, AddrShift, Endian>::populate_mismatched_nomirror(offs_t, offs_t, offs_t, offs_t, const memory_units_descriptor<Width, AddrShift, Endian> &, u8, std::vector<mapping> &) { handler_entry_not_dispatching("populate_mismatched called on non-dispatching class\n"); }
template <int Width, int AddrShift, endianness_t Endian>
void handler_entry_write<Width, AddrShift, Endian>::populate_mismatched_mirror(offs_t, offs_t, offs_t, offs_t, offs_t, const memory_units_descriptor<Width, AddrShift, Endian> &, std::vector<mapping> &) { handler_entry_not_dispatching("populate_mismatched called on non-dispatching class\n"); }
template <int Width, int AddrShift, endianness_t Endian>
void handler_entry_write<Width, AddrShift, Endian>::populate_passthrough_nomirror(offs_t, offs_t, offs_t, offs_t, handler_entry_write_passthrough<Width, AddrShift, Endian> *, std::vector<mapping> &) { handler_entry_not_dispatching("populate_passthrough called on non-dispatching class\n"); }
template <int Width, int AddrShift, endianness_t Endian>
void handler_entry_write<Width, AddrShift, Endian>::populate_passthrough_mirror(offs_t, offs_t, offs_t, offs_t, offs_t, handler_entry_write_passthrough<Width, AddrShift, Endian> *, std::vector<mapping> &) { handler_entry_not_dispatching("populate_passthrough called on non-dispatching class\n"); }
template <int Width, int AddrShift, endianness_t Endian>
void handler_entry_write<Width, AddrShift, Endian>::detach(const std::unordered_set<handler_entry *> &) { handler_entry_not_dispatching("detach called on non-dispatching class\n"); }


// Every bus shape: X(Width, AddrShift, Endian) for the twelve pairs, in both
// byte orders. Handler templates are instantiated once, in their own files,
// from this list; other files see them as extern.
#define VEXO_MEMORY_SHAPES_ENDIAN(X, E) \
	X(0, 0, E) X(0, 1, E) \
	X(1, -1, E) X(1, 0, E) X(1, 3, E) \
	X(2, -2, E) X(2, -1, E) X(2, 0, E) \
	X(3, -3, E) X(3, -2, E) X(3, -1, E) X(3, 0, E)
#define VEXO_MEMORY_SHAPES(X) \
	VEXO_MEMORY_SHAPES_ENDIAN(X, ENDIANNESS_LITTLE) \
	VEXO_MEMORY_SHAPES_ENDIAN(X, ENDIANNESS_BIG)

#define VEXO_EXTERN_HANDLER_ENTRY(W, S, E) \
	extern template class handler_entry_read<W, S, E>; \
	extern template class handler_entry_write<W, S, E>;
VEXO_MEMORY_SHAPES(VEXO_EXTERN_HANDLER_ENTRY)
#undef VEXO_EXTERN_HANDLER_ENTRY


// The fourteen plain accessors a CPU core calls without a virtual call on the
// space. The qword writes split unaligned while the qword reads split aligned
// (as the space members do), so a qword written and read back through this
// table at an address that is not bus-aligned loses its top bits.
struct data_accessors
{
	u8 (*read_byte)(address_space &space, offs_t address);
	u16 (*read_word)(address_space &space, offs_t address);
	u16 (*read_word_masked)(address_space &space, offs_t address, u16 mask);
	u32 (*read_dword)(address_space &space, offs_t address);
	u32 (*read_dword_masked)(address_space &space, offs_t address, u32 mask);
	u64 (*read_qword)(address_space &space, offs_t address);
	u64 (*read_qword_masked)(address_space &space, offs_t address, u64 mask);
	void (*write_byte)(address_space &space, offs_t address, u8 data);
	void (*write_word)(address_space &space, offs_t address, u16 data);
	void (*write_word_masked)(address_space &space, offs_t address, u16 data, u16 mask);
	void (*write_dword)(address_space &space, offs_t address, u32 data);
	void (*write_dword_masked)(address_space &space, offs_t address, u32 data, u32 mask);
	void (*write_qword)(address_space &space, offs_t address, u64 data);
	void (*write_qword_masked)(address_space &space, offs_t address, u64 data, u64 mask);
};

// The owner of a group of taps, so that they can be removed together. The
// tap instances enter and leave its set themselves.
class memory_passthrough_handler
{
public:
	explicit memory_passthrough_handler(address_space &space) : m_space(space) { }
	memory_passthrough_handler(const memory_passthrough_handler &) = delete;
	memory_passthrough_handler &operator=(const memory_passthrough_handler &) = delete;
	// a tap leaves its group when it goes: the group must see its taps go first
	~memory_passthrough_handler();

	address_space &space() const { return m_space; }
	const std::unordered_set<handler_entry *> &handlers() const { return m_handlers; }
	void add_handler(handler_entry *handler) { m_handlers.insert(handler); }
	void remove_handler(handler_entry *handler) { m_handlers.erase(handler); }

	// takes every tap of the group out of the space
	void remove();

private:
	address_space &m_space;
	std::unordered_set<handler_entry *> m_handlers;
};

template <typename T> using memory_tap_function = std::function<void (offs_t offset, T &data, T mem_mask)>;


// What every bus of every device shares, whatever its shape: identity,
// masks, the change notifiers, the range checks of the installers, and the
// filling of the space from its address map at machine start.
class address_space
{
	friend class memory_manager;

public:
	using change_notifier = std::function<void (read_or_write)>;

	address_space(const address_space &) = delete;
	address_space &operator=(const address_space &) = delete;
	virtual ~address_space();

	// identity and shape
	memory_manager &manager() const { return m_manager; }
	running_machine &machine() const;
	device_t &device() const { return m_device; }
	device_memory_interface &memory() const;
	const char *name() const { return m_name; }
	int spacenum() const { return m_spacenum; }
	const address_space_config &space_config() const { return m_config; }
	int data_width() const { return m_config.data_width(); }
	int addr_width() const { return m_config.addr_width(); }
	int logaddr_width() const { return m_config.logaddr_width(); }
	int addr_shift() const { return m_config.addr_shift(); }
	endianness_t endianness() const { return m_config.endianness(); }
	bool is_octal() const { return m_config.is_octal(); }
	offs_t addrmask() const { return m_addrmask; }
	offs_t logaddrmask() const { return m_logaddrmask; }
	u8 addrchars() const { return m_addrchars; }
	u8 logaddrchars() const { return m_logaddrchars; }
	u64 unmap() const { return m_unmap; }
	bool log_unmap() const { return m_log_unmap; }
	void set_log_unmap(bool log) { m_log_unmap = log; }
	address_map *map() const { return m_map.get(); }

	// the shared default handlers of the bus shape
	template <int Width, int AddrShift, endianness_t Endian> handler_entry_read<Width, AddrShift, Endian> *get_unmap_r() const { return static_cast<handler_entry_read<Width, AddrShift, Endian> *>(m_unmap_r); }
	template <int Width, int AddrShift, endianness_t Endian> handler_entry_write<Width, AddrShift, Endian> *get_unmap_w() const { return static_cast<handler_entry_write<Width, AddrShift, Endian> *>(m_unmap_w); }
	template <int Width, int AddrShift, endianness_t Endian> handler_entry_read<Width, AddrShift, Endian> *get_nop_r() const { return static_cast<handler_entry_read<Width, AddrShift, Endian> *>(m_nop_r); }
	template <int Width, int AddrShift, endianness_t Endian> handler_entry_write<Width, AddrShift, Endian> *get_nop_w() const { return static_cast<handler_entry_write<Width, AddrShift, Endian> *>(m_nop_w); }

	// inspection
	virtual void validate_reference_counts() const = 0;
	virtual void remove_passthrough(std::unordered_set<handler_entry *> &handlers) = 0;
	virtual std::string get_handler_string(read_or_write readorwrite, offs_t address) const = 0;
	virtual void dump_maps(std::vector<memory_entry> &read_map, std::vector<memory_entry> &write_map) const = 0;
	virtual void accessors(data_accessors &accessors) const = 0;
	virtual void *get_read_ptr(offs_t address) const = 0;
	// the read range [start, end] around the address served by one handler,
	// and, where that handler is plain memory whose words lie in order across
	// the range, its first word (host order); null for any other handler
	virtual const void *read_memory_window(offs_t address, offs_t &start, offs_t &end) const = 0;
	virtual void *get_write_ptr(offs_t address) const = 0;

	// accesses: the address is folded by the global mask first
	virtual u8 read_byte(offs_t address) = 0;
	virtual u16 read_word(offs_t address) = 0;
	virtual u16 read_word(offs_t address, u16 mask) = 0;
	virtual u16 read_word_unaligned(offs_t address) = 0;
	virtual u16 read_word_unaligned(offs_t address, u16 mask) = 0;
	virtual u32 read_dword(offs_t address) = 0;
	virtual u32 read_dword(offs_t address, u32 mask) = 0;
	virtual u32 read_dword_unaligned(offs_t address) = 0;
	virtual u32 read_dword_unaligned(offs_t address, u32 mask) = 0;
	virtual u64 read_qword(offs_t address) = 0;
	virtual u64 read_qword(offs_t address, u64 mask) = 0;
	virtual u64 read_qword_unaligned(offs_t address) = 0;
	virtual u64 read_qword_unaligned(offs_t address, u64 mask) = 0;
	virtual void write_byte(offs_t address, u8 data) = 0;
	virtual void write_word(offs_t address, u16 data) = 0;
	virtual void write_word(offs_t address, u16 data, u16 mask) = 0;
	virtual void write_word_unaligned(offs_t address, u16 data) = 0;
	virtual void write_word_unaligned(offs_t address, u16 data, u16 mask) = 0;
	virtual void write_dword(offs_t address, u32 data) = 0;
	virtual void write_dword(offs_t address, u32 data, u32 mask) = 0;
	virtual void write_dword_unaligned(offs_t address, u32 data) = 0;
	virtual void write_dword_unaligned(offs_t address, u32 data, u32 mask) = 0;
	virtual void write_qword(offs_t address, u64 data) = 0;
	virtual void write_qword(offs_t address, u64 data, u64 mask) = 0;
	virtual void write_qword_unaligned(offs_t address, u64 data) = 0;
	virtual void write_qword_unaligned(offs_t address, u64 data, u64 mask) = 0;

	// the address bits below one bus word
	offs_t low_bits_mask() const;
	u64 addr2byte(u64 units) const { return m_config.addr2byte(units); }
	u64 range_bytes(offs_t start, offs_t end) const { return m_config.range_bytes(start, end); }

	// change notifiers: every installer ends by telling them what changed
	int add_change_notifier(change_notifier n);
	void remove_change_notifier(int id);
	void invalidate_caches(read_or_write mode);

	// installers the map population uses; the bus shape implements them
	virtual void unmap_generic(offs_t addrstart, offs_t addrend, offs_t addrmirror, read_or_write readorwrite, bool quiet) = 0;
	virtual void install_ram_generic(offs_t addrstart, offs_t addrend, offs_t addrmirror, read_or_write readorwrite, void *baseptr) = 0;
	virtual void install_bank_generic(offs_t addrstart, offs_t addrend, offs_t addrmirror, std::string rtag, std::string wtag) = 0;
	virtual void install_bank_generic(offs_t addrstart, offs_t addrend, offs_t addrmirror, memory_bank *rbank, memory_bank *wbank) = 0;
	virtual void install_readwrite_port(offs_t addrstart, offs_t addrend, offs_t addrmirror, std::string rtag, std::string wtag) = 0;
	virtual void install_device_delegate(offs_t addrstart, offs_t addrend, device_t &device, address_map_constructor &map, u64 unitmask = 0, int cswidth = 0) = 0;

	// Taps: a bus shape serves the width of its own data bus; every other
	// width is refused here.
	virtual memory_passthrough_handler *install_read_tap(offs_t addrstart, offs_t addrend, offs_t addrmirror, std::string name, memory_tap_function<u8> tap, memory_passthrough_handler *mph = nullptr);
	virtual memory_passthrough_handler *install_read_tap(offs_t addrstart, offs_t addrend, offs_t addrmirror, std::string name, memory_tap_function<u16> tap, memory_passthrough_handler *mph = nullptr);
	virtual memory_passthrough_handler *install_read_tap(offs_t addrstart, offs_t addrend, offs_t addrmirror, std::string name, memory_tap_function<u32> tap, memory_passthrough_handler *mph = nullptr);
	virtual memory_passthrough_handler *install_read_tap(offs_t addrstart, offs_t addrend, offs_t addrmirror, std::string name, memory_tap_function<u64> tap, memory_passthrough_handler *mph = nullptr);
	virtual memory_passthrough_handler *install_write_tap(offs_t addrstart, offs_t addrend, offs_t addrmirror, std::string name, memory_tap_function<u8> tap, memory_passthrough_handler *mph = nullptr);
	virtual memory_passthrough_handler *install_write_tap(offs_t addrstart, offs_t addrend, offs_t addrmirror, std::string name, memory_tap_function<u16> tap, memory_passthrough_handler *mph = nullptr);
	virtual memory_passthrough_handler *install_write_tap(offs_t addrstart, offs_t addrend, offs_t addrmirror, std::string name, memory_tap_function<u32> tap, memory_passthrough_handler *mph = nullptr);
	virtual memory_passthrough_handler *install_write_tap(offs_t addrstart, offs_t addrend, offs_t addrmirror, std::string name, memory_tap_function<u64> tap, memory_passthrough_handler *mph = nullptr);
	virtual memory_passthrough_handler *install_readwrite_tap(offs_t addrstart, offs_t addrend, offs_t addrmirror, std::string name, memory_tap_function<u8> tapr, memory_tap_function<u8> tapw, memory_passthrough_handler *mph = nullptr);
	virtual memory_passthrough_handler *install_readwrite_tap(offs_t addrstart, offs_t addrend, offs_t addrmirror, std::string name, memory_tap_function<u16> tapr, memory_tap_function<u16> tapw, memory_passthrough_handler *mph = nullptr);
	virtual memory_passthrough_handler *install_readwrite_tap(offs_t addrstart, offs_t addrend, offs_t addrmirror, std::string name, memory_tap_function<u32> tapr, memory_tap_function<u32> tapw, memory_passthrough_handler *mph = nullptr);
	virtual memory_passthrough_handler *install_readwrite_tap(offs_t addrstart, offs_t addrend, offs_t addrmirror, std::string name, memory_tap_function<u64> tapr, memory_tap_function<u64> tapw, memory_passthrough_handler *mph = nullptr);

	// Delegate handlers, one family per delegate shape and width; the
	// read/write form pairs a read and a write delegate of the same shape.
#define VEXO_DECLARE_HANDLER_INSTALLERS(Bits, Shape) \
	virtual void install_read_handler(offs_t addrstart, offs_t addrend, offs_t addrmask, offs_t addrmirror, offs_t addrselect, \
			read##Bits##_##Shape##_delegate rhandler, u64 unitmask = 0, int cswidth = 0) = 0; \
	virtual void install_write_handler(offs_t addrstart, offs_t addrend, offs_t addrmask, offs_t addrmirror, offs_t addrselect, \
			write##Bits##_##Shape##_delegate whandler, u64 unitmask = 0, int cswidth = 0) = 0; \
	virtual void install_readwrite_handler(offs_t addrstart, offs_t addrend, offs_t addrmask, offs_t addrmirror, offs_t addrselect, \
			read##Bits##_##Shape##_delegate rhandler, write##Bits##_##Shape##_delegate whandler, u64 unitmask = 0, int cswidth = 0) = 0;
#define VEXO_DECLARE_HANDLER_INSTALLER_WIDTHS(Shape) \
	VEXO_DECLARE_HANDLER_INSTALLERS(8, Shape) \
	VEXO_DECLARE_HANDLER_INSTALLERS(16, Shape) \
	VEXO_DECLARE_HANDLER_INSTALLERS(32, Shape) \
	VEXO_DECLARE_HANDLER_INSTALLERS(64, Shape)
	VEXO_DECLARE_HANDLER_INSTALLER_WIDTHS(space_offset_mask)
	VEXO_DECLARE_HANDLER_INSTALLER_WIDTHS(space_offset)
	VEXO_DECLARE_HANDLER_INSTALLER_WIDTHS(offset_mask)
	VEXO_DECLARE_HANDLER_INSTALLER_WIDTHS(offset)
	VEXO_DECLARE_HANDLER_INSTALLER_WIDTHS(space)
	VEXO_DECLARE_HANDLER_INSTALLER_WIDTHS(plain)
#undef VEXO_DECLARE_HANDLER_INSTALLER_WIDTHS
#undef VEXO_DECLARE_HANDLER_INSTALLERS

	// the short read/write form, without mask, mirror and select
	void install_readwrite_handler(offs_t addrstart, offs_t addrend, read32_space_offset_mask_delegate rhandler, write32_space_offset_mask_delegate whandler,
			u64 unitmask = 0, int cswidth = 0)
	{
		install_readwrite_handler(addrstart, addrend, 0, 0, 0, std::move(rhandler), std::move(whandler), unitmask, cswidth);
	}

	// A new access cache on this space, to be taken by cache<>(), which
	// checks the shape first; the caller owns it.
	virtual void *create_cache() = 0;
	template <int Width, int AddrShift, endianness_t Endian> memory_access_cache<Width, AddrShift, Endian> *cache();
	// refuses a cache shape other than the configuration's
	void check_cache_shape(int addrshift, int datawidth, endianness_t endian) const;

	// Range checks of the installers, named by the calling installer; each
	// refuses an inconsistent range with a fatal error and folds mirror bits
	// next to the range into it.
	void check_address(const char *function, offs_t addrstart, offs_t addrend) const;
	void check_optimize_mirror(const char *function, offs_t addrstart, offs_t addrend, offs_t addrmirror,
			offs_t &nstart, offs_t &nend, offs_t &nmask, offs_t &nmirror) const;
	void check_optimize_all(const char *function, int width, offs_t addrstart, offs_t addrend, offs_t addrmask, offs_t addrmirror,
			offs_t addrselect, u64 unitmask, int cswidth, offs_t &nstart, offs_t &nend, offs_t &nmask, offs_t &nmirror,
			u64 &nunitmask, int &ncswidth) const;

	// population from the address map, phase by phase (the manager runs them)
	void prepare_map();
	void populate_map_entry(const address_map_entry &entry, read_or_write readorwrite);
	void populate_from_map(address_map *map = nullptr);
	void allocate_memory();
	void locate_memory();
	address_map_entry *block_assign_intersecting(offs_t addrstart, offs_t addrend, u8 *base);
	bool needs_backing_store(const address_map_entry &entry) const;
	void *find_backing_memory(offs_t addrstart, offs_t addrend);
	memory_bank &bank_find_or_allocate(const char *tag, offs_t addrstart, offs_t addrend, offs_t addrmirror, read_or_write readorwrite);

protected:
	address_space(memory_manager &manager, device_memory_interface &memory, int spacenum);

	// the block list of the manager, for installers that allocate memory late
	std::vector<std::unique_ptr<memory_block> > &manager_blocks() const;
	// a tap group owned by this space
	memory_passthrough_handler *new_passthrough();

private:
	struct notifier_record
	{
		change_notifier callback;
		int id;
	};

	// the length of the region named after the space's device, for space 0
	u32 device_region_length() const;
	std::string entry_tag(const address_map_entry &entry, const char *tag) const;

	const address_space_config &m_config;
	device_t &m_device;
	std::unique_ptr<address_map> m_map;
	offs_t m_addrmask;
	offs_t m_logaddrmask;
	u64 m_unmap;
	int m_spacenum;
	bool m_log_unmap;
	const char *m_name;
	u8 m_addrchars;
	u8 m_logaddrchars;
protected:
	// the shared default handlers, one reference each held by the space
	handler_entry *m_unmap_r = nullptr;
	handler_entry *m_unmap_w = nullptr;
	handler_entry *m_nop_r = nullptr;
	handler_entry *m_nop_w = nullptr;

private:
	std::vector<std::unique_ptr<memory_passthrough_handler> > m_mphs;
	std::vector<notifier_record> m_notifiers;
	int m_notifier_id;
	u32 m_in_notification;
	memory_manager &m_manager;
};


// The names of the byte orders, for messages.
extern const char *const endianness_names[2];


// Remembers, for reads and for writes separately, the leaf handler of the last
// access and the whole address range it serves, and sends the accesses that
// fall inside that window straight to it; the window before it is kept too,
// so going back to it needs no lookup. Any change of the space's handlers
// empties the windows, so a remembered handler is never used after a change;
// the cache holds no reference on it. It must not outlive its space.
namespace emu::detail {

// For a cache window served by a plain memory leaf whose words lie in order
// across the whole window: the word of the window's first address; null for
// every other handler (banks switch without telling the caches, devices and
// taps must be called).
template <int Width, int AddrShift, endianness_t Endian>
handler_entry_size_t<Width> *memory_window_words(const handler_entry_read<Width, AddrShift, Endian> *handler, offs_t start, offs_t end);
template <int Width, int AddrShift, endianness_t Endian>
handler_entry_size_t<Width> *memory_window_words(const handler_entry_write<Width, AddrShift, Endian> *handler, offs_t start, offs_t end);

} // namespace emu::detail

template <int Width, int AddrShift, endianness_t Endian>
class memory_access_cache
{
public:
	using uX = emu::detail::handler_entry_size_t<Width>;
	using read_handler = handler_entry_read<Width, AddrShift, Endian>;
	using write_handler = handler_entry_write<Width, AddrShift, Endian>;

	// address bits inside one bus word
	static constexpr int NATIVE_SHIFT = Width + AddrShift;

	memory_access_cache(address_space &space, read_handler *root_read, write_handler *root_write)
		: m_space(space)
		, m_notifier_id(0)
		, m_global_mask(space.addrmask())
		, m_root_read(root_read)
		, m_root_write(root_write)
	{
		m_notifier_id = space.add_change_notifier([this] (read_or_write mode)
		{
			if (has_direction(mode, read_or_write::READ))
				invalidate_read();
			if (has_direction(mode, read_or_write::WRITE))
				invalidate_write();
		});
	}
	memory_access_cache(const memory_access_cache &) = delete;
	memory_access_cache &operator=(const memory_access_cache &) = delete;
	~memory_access_cache() { m_space.remove_change_notifier(m_notifier_id); }

	address_space &space() const { return m_space; }
	// how often each window was refilled from the tree, for tests and profiling
	u64 read_lookups() const { return m_read_lookups; }
	u64 write_lookups() const { return m_write_lookups; }

	void check_address_r(offs_t address)
	{
		if ((address < m_read_start) || (address > m_read_end))
			refill_r(address);
	}
	void check_address_w(offs_t address)
	{
		if ((address < m_write_start) || (address > m_write_end))
			refill_w(address);
	}

	// these three take the address as given, without the global mask
	void *read_ptr(offs_t address)
	{
		check_address_r(address);
		return m_read_handler->get_ptr(address);
	}
	// A window on plain memory is read and written in place, as its leaf
	// would: reads whole words, writes merged under the mask.
	uX read_native(offs_t address, uX mask = ~uX(0))
	{
		if ((address < m_read_start) || (address > m_read_end))
			return read_refilled(address, mask);
		return read_window(address, mask);
	}
	void write_native(offs_t address, uX data, uX mask = ~uX(0))
	{
		if ((address < m_write_start) || (address > m_write_end))
			return write_refilled(address, data, mask);
		write_window(address, data, mask);
	}

	u8 read_byte(offs_t address) { return read<0, true>(address, 0xff); }
	u16 read_word(offs_t address) { return read<1, true>(address, 0xffff); }
	u16 read_word(offs_t address, u16 mask) { return read<1, true>(address, mask); }
	u16 read_word_unaligned(offs_t address) { return read<1, false>(address, 0xffff); }
	u16 read_word_unaligned(offs_t address, u16 mask) { return read<1, false>(address, mask); }
	u32 read_dword(offs_t address) { return read<2, true>(address, 0xffffffff); }
	u32 read_dword(offs_t address, u32 mask) { return read<2, true>(address, mask); }
	u32 read_dword_unaligned(offs_t address) { return read<2, false>(address, 0xffffffff); }
	u32 read_dword_unaligned(offs_t address, u32 mask) { return read<2, false>(address, mask); }
	u64 read_qword(offs_t address) { return read<3, true>(address, ~u64(0)); }
	u64 read_qword(offs_t address, u64 mask) { return read<3, true>(address, mask); }
	u64 read_qword_unaligned(offs_t address) { return read<3, false>(address, ~u64(0)); }
	u64 read_qword_unaligned(offs_t address, u64 mask) { return read<3, false>(address, mask); }

	void write_byte(offs_t address, u8 data) { write<0, true>(address, data, 0xff); }
	void write_word(offs_t address, u16 data) { write<1, true>(address, data, 0xffff); }
	void write_word(offs_t address, u16 data, u16 mask) { write<1, true>(address, data, mask); }
	void write_word_unaligned(offs_t address, u16 data) { write<1, false>(address, data, 0xffff); }
	void write_word_unaligned(offs_t address, u16 data, u16 mask) { write<1, false>(address, data, mask); }
	void write_dword(offs_t address, u32 data) { write<2, true>(address, data, 0xffffffff); }
	void write_dword(offs_t address, u32 data, u32 mask) { write<2, true>(address, data, mask); }
	void write_dword_unaligned(offs_t address, u32 data) { write<2, false>(address, data, 0xffffffff); }
	void write_dword_unaligned(offs_t address, u32 data, u32 mask) { write<2, false>(address, data, mask); }
	void write_qword(offs_t address, u64 data) { write<3, true>(address, data, ~u64(0)); }
	void write_qword(offs_t address, u64 data, u64 mask) { write<3, true>(address, data, mask); }
	void write_qword_unaligned(offs_t address, u64 data) { write<3, false>(address, data, ~u64(0)); }
	void write_qword_unaligned(offs_t address, u64 data, u64 mask) { write<3, false>(address, data, mask); }

private:
	uX read_window(offs_t address, uX mask)
	{
		if (m_read_words)
			return m_read_words[(address - m_read_start) >> NATIVE_SHIFT];
		return m_read_handler->read(address, mask);
	}
	void write_window(offs_t address, uX data, uX mask)
	{
		if (m_write_words)
		{
			uX &word = m_write_words[(address - m_write_start) >> NATIVE_SHIFT];
			word = (word & ~mask) | (data & mask);
			return;
		}
		m_write_handler->write(address, data, mask);
	}
	// a miss, out of line and reached by a tail call, so that a hit needs no
	// saved registers
	[[gnu::noinline]] uX read_refilled(offs_t address, uX mask)
	{
		refill_r(address);
		return read_window(address, mask);
	}
	[[gnu::noinline]] void write_refilled(offs_t address, uX data, uX mask)
	{
		refill_w(address);
		write_window(address, data, mask);
	}
	void refill_r(offs_t address)
	{
		// the window before the last one: code and its stack, or a loop and
		// its data, take turns in two windows when taps or devices split RAM
		if ((address >= m_read_prev.start) && (address <= m_read_prev.end))
		{
			swap_previous(m_read_start, m_read_end, m_read_handler, m_read_words, m_read_prev);
			return;
		}
		m_read_prev = { m_read_start, m_read_end, m_read_handler, m_read_words };
		m_root_read->lookup(address, m_read_start, m_read_end, m_read_handler);
		// a window beside its address would index its words out of bounds
		VEXO_HOT_ASSERT((m_read_start <= address) && (address <= m_read_end), "a read lookup's window holds its address");
		m_read_words = emu::detail::memory_window_words(m_read_handler, m_read_start, m_read_end);
		++m_read_lookups;
	}
	void refill_w(offs_t address)
	{
		if ((address >= m_write_prev.start) && (address <= m_write_prev.end))
		{
			swap_previous(m_write_start, m_write_end, m_write_handler, m_write_words, m_write_prev);
			return;
		}
		m_write_prev = { m_write_start, m_write_end, m_write_handler, m_write_words };
		m_root_write->lookup(address, m_write_start, m_write_end, m_write_handler);
		VEXO_HOT_ASSERT((m_write_start <= address) && (address <= m_write_end), "a write lookup's window holds its address");
		m_write_words = emu::detail::memory_window_words(m_write_handler, m_write_start, m_write_end);
		++m_write_lookups;
	}

	// a value split over units wraps at the top of the space, as the space's
	// own accesses do: the window lookup would find the unit at the bottom and
	// index its words from the wrong end
	template <int TargetWidth, bool Aligned>
	emu::detail::handler_entry_size_t<TargetWidth> read(offs_t address, emu::detail::handler_entry_size_t<TargetWidth> mask)
	{
		return memory_read_generic<Width, AddrShift, Endian, TargetWidth, Aligned>(
				[this] (offs_t offset, uX m) -> uX { return read_native(offset & m_global_mask, m); }, address & m_global_mask, mask);
	}

	template <int TargetWidth, bool Aligned>
	void write(offs_t address, emu::detail::handler_entry_size_t<TargetWidth> data, emu::detail::handler_entry_size_t<TargetWidth> mask)
	{
		memory_write_generic<Width, AddrShift, Endian, TargetWidth, Aligned>(
				[this] (offs_t offset, uX d, uX m) { write_native(offset & m_global_mask, d, m); }, address & m_global_mask, data, mask);
	}

	template <typename Handler>
	struct window
	{
		offs_t start = 1;
		offs_t end = 0;
		Handler *handler = nullptr;
		uX *words = nullptr;
	};
	template <typename Handler>
	static void swap_previous(offs_t &start, offs_t &end, Handler *&handler, uX *&words, window<Handler> &prev)
	{
		window<Handler> const current{ start, end, handler, words };
		start = prev.start;
		end = prev.end;
		handler = prev.handler;
		words = prev.words;
		prev = current;
	}

	void invalidate_read()
	{
		m_read_start = 1;
		m_read_end = 0;
		m_read_handler = nullptr;
		m_read_words = nullptr;
		m_read_prev = {};
	}
	void invalidate_write()
	{
		m_write_start = 1;
		m_write_end = 0;
		m_write_handler = nullptr;
		m_write_words = nullptr;
		m_write_prev = {};
	}

	address_space &m_space;
	int m_notifier_id;
	offs_t m_global_mask;
	offs_t m_read_start = 1;
	offs_t m_read_end = 0;
	offs_t m_write_start = 1;
	offs_t m_write_end = 0;
	read_handler *m_read_handler = nullptr;
	write_handler *m_write_handler = nullptr;
	uX *m_read_words = nullptr;
	uX *m_write_words = nullptr;
	window<read_handler> m_read_prev;
	window<write_handler> m_write_prev;
	read_handler *m_root_read;
	write_handler *m_root_write;
	u64 m_read_lookups = 0;
	u64 m_write_lookups = 0;
};

template <int Width, int AddrShift, endianness_t Endian>
memory_access_cache<Width, AddrShift, Endian> *address_space::cache()
{
	check_cache_shape(AddrShift, 8 << Width, Endian);
	return static_cast<memory_access_cache<Width, AddrShift, Endian> *>(create_cache());
}


// Backing storage for an address range of one space. Memory outside every
// region is registered for saving.
class memory_block
{
public:
	memory_block(address_space &space, offs_t addrstart, offs_t addrend, void *memory = nullptr);
	memory_block(const memory_block &) = delete;
	memory_block &operator=(const memory_block &) = delete;

	running_machine &machine() const { return m_machine; }
	address_space &space() const { return m_space; }
	offs_t addrstart() const { return m_addrstart; }
	offs_t addrend() const { return m_addrend; }
	u8 *data() const { return m_data; }
	u64 bytes() const { return m_bytes; }
	// bytes allocated for the block, alignment slack included; 0 for wrapped memory
	u64 allocated_bytes() const { return m_allocated_bytes; }
	bool contains(const address_space &space, offs_t addrstart, offs_t addrend) const
	{
		return (&space == &m_space) && (m_addrstart <= addrstart) && (addrend <= m_addrend);
	}

private:
	struct free_deleter { void operator()(u8 *p) const noexcept; };

	void register_for_saving();

	running_machine &m_machine;
	address_space &m_space;
	offs_t m_addrstart;
	offs_t m_addrend;
	u8 *m_data;
	std::unique_ptr<u8, free_deleter> m_allocated;
	u64 m_bytes;
	u64 m_allocated_bytes;
};


// A switchable window onto memory: numbered entries and the current one.
class memory_bank
{
	friend class memory_manager;

public:
	// records that a space installed the bank for reading, writing or both
	class bank_reference
	{
	public:
		bank_reference(address_space &space, read_or_write readorwrite) : m_space(&space), m_readorwrite(readorwrite) { }

		address_space &space() const { return *m_space; }
		read_or_write readorwrite() const { return m_readorwrite; }
		bool matches(const address_space &space, read_or_write readorwrite) const
		{
			return (&space == m_space) && ((readorwrite == read_or_write::READWRITE) || (readorwrite == m_readorwrite));
		}

	private:
		address_space *m_space;
		read_or_write m_readorwrite;
	};

	// a null tag makes an anonymous bank
	memory_bank(address_space &space, int index, offs_t addrstart, offs_t addrend, const char *tag);
	memory_bank(const memory_bank &) = delete;
	memory_bank &operator=(const memory_bank &) = delete;
	~memory_bank();

	running_machine &machine() const { return m_machine; }
	void *base() const { return m_entries.empty() ? nullptr : m_entries[m_curentry]; }
	int entry() const { return m_curentry; }
	int entry_count() const { return int(m_entries.size()); }
	// an entry's pointer; null when not configured or out of range
	void *entry_base(int entrynum) const { return ((entrynum >= 0) && (entrynum < entry_count())) ? m_entries[entrynum] : nullptr; }
	const std::string &tag() const { return m_tag; }
	const std::string &name() const { return m_name; }
	bool anonymous() const { return m_anonymous; }
	offs_t addrstart() const { return m_addrstart; }
	offs_t addrend() const { return m_addrend; }

	void set_entry(int entrynum);
	void configure_entry(int entrynum, void *base);
	void configure_entries(int startentry, int numentries, void *base, offs_t stride);
	void set_base(void *base);
	void add_notifier(std::function<void (void *)> n) { m_alloc_notifier.push_back(std::move(n)); }

	void add_reference(address_space &space, read_or_write readorwrite);
	bool references_space(const address_space &space, read_or_write readorwrite) const;

	// A loaded state brings the entry number from outside: take it only when
	// it names a configured entry, else keep the current one and log.
	void postload();
	// the saved copy of the current entry number
	s32 saved_entry() const { return m_saved_entry; }
	void set_saved_entry(s32 entrynum) { m_saved_entry = entrynum; }

private:
	// a named bank outside any space, for the manager's bank_alloc
	memory_bank(memory_manager &manager, const char *tag);

	void register_entry(device_t *device);
	void set_current(int entrynum) { m_curentry = entrynum; m_saved_entry = entrynum; }

	running_machine &m_machine;
	std::vector<u8 *> m_entries;
	bool m_anonymous;
	offs_t m_addrstart;
	offs_t m_addrend;
	int m_curentry;
	std::string m_name;
	std::string m_tag;
	std::vector<std::unique_ptr<bank_reference> > m_reflist;
	std::vector<std::function<void (void *)> > m_alloc_notifier;
	// what a state file saves and restores in place of m_curentry
	s32 m_saved_entry;
};


// Memory that a map entry and device code use together, by tag.
class memory_share
{
public:
	memory_share(u8 width, u64 bytes, endianness_t endian, void *ptr);

	void *ptr() const { return m_ptr; }
	u64 bytes() const { return m_bytes; }
	endianness_t endianness() const { return m_endianness; }
	u8 bitwidth() const { return m_bitwidth; }
	u8 bytewidth() const { return m_bytewidth; }

	void set_ptr(void *ptr) { m_ptr = ptr; }

private:
	void *m_ptr;
	u64 m_bytes;
	endianness_t m_endianness;
	u8 m_bitwidth;
	u8 m_bytewidth;
};


// A named, zero-initialised block of bytes, such as ROM data loaded for a device.
class memory_region
{
public:
	memory_region(running_machine &machine, const char *name, u32 length, u8 width, endianness_t endian);

	running_machine &machine() const { return m_machine; }
	const std::string &name() const { return m_name; }
	u8 *base() { return m_buffer.empty() ? nullptr : m_buffer.data(); }
	const u8 *base() const { return m_buffer.empty() ? nullptr : m_buffer.data(); }
	u8 *end() { return base() + m_buffer.size(); }
	const u8 *end() const { return base() + m_buffer.size(); }
	u32 bytes() const { return u32(m_buffer.size()); }
	endianness_t endianness() const { return m_endianness; }
	u8 bitwidth() const { return m_bitwidth; }
	u8 bytewidth() const { return m_bytewidth; }

private:
	running_machine &m_machine;
	std::string m_name;
	std::vector<u8> m_buffer;
	endianness_t m_endianness;
	u8 m_bitwidth;
	u8 m_bytewidth;
};


// Everything the memory system allocates for one machine: spaces (held by
// their devices), backing blocks, banks, shares and regions.
class memory_manager
{
	friend class address_space;

public:
	template <typename T> using table = std::unordered_map<std::string, std::unique_ptr<T> >;

	explicit memory_manager(running_machine &machine);
	memory_manager(const memory_manager &) = delete;
	memory_manager &operator=(const memory_manager &) = delete;
	~memory_manager();

	running_machine &machine() const { return m_machine; }
	bool initialized() const { return m_initialized; }

	// builds every address space of the machine, phase by phase
	void initialize();
	// builds the space of every configured number of the interface
	void allocate(device_memory_interface &memory);

	// banks: create one for a key not yet in the table, or find one
	memory_bank *allocate(address_space &space, offs_t addrstart, offs_t addrend, const char *tag);
	memory_bank *find(const char *tag) const;
	memory_bank *find(address_space &space, offs_t addrstart, offs_t addrend) const;

	// regions, created by the ROM loader
	memory_region *region_alloc(const char *name, u32 length, u8 width, endianness_t endian);
	void region_free(const char *name);
	memory_region *region_containing(const void *memory, u64 bytes) const;

	const table<memory_bank> &banks() const { return m_banklist; }
	const table<memory_share> &shares() const { return m_sharelist; }
	const table<memory_region> &regions() const { return m_regionlist; }
	const std::vector<std::unique_ptr<memory_block> > &blocks() const { return m_blocklist; }

	// lookups by full tag
	memory_region *region_find(const std::string &name) const;
	memory_share *share_find(const std::string &name) const;
	memory_bank *bank_find(const std::string &tag) const;

	// For code that wires memory by hand: a share of the given width in bits
	// (one already there is returned unchanged), and a named bank outside any
	// space (an existing one is returned).
	memory_share *share_alloc(const std::string &name, u8 width, u64 bytes, endianness_t endian, void *ptr);
	memory_bank *bank_alloc(const std::string &tag);

private:
	using bank_range = std::pair<offs_t, offs_t>;

	running_machine &m_machine;
	bool m_initialized;
	std::vector<std::unique_ptr<memory_block> > m_blocklist;
	table<memory_bank> m_banklist;
	// anonymous banks by range, so RAM installs do not scan every bank
	std::map<bank_range, std::vector<memory_bank *> > m_anonymous_banks;
	table<memory_share> m_sharelist;
	table<memory_region> m_regionlist;
};

#endif // VEXO_EMU_EMUMEM_H
