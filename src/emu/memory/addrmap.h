// Address maps: the declarative description of one address space of a device,
// an ordered list of entries that say what reads and writes of each range
// reach.
#ifndef VEXO_EMU_ADDRMAP_H
#define VEXO_EMU_ADDRMAP_H

#include "coretypes.h"
#include "device/devdelegate.h"

#include <cstddef>
#include <iterator>
#include <memory>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

class address_map;
class address_space;
class device_t;
class running_machine;
class validity_checker;

enum endianness_t : int;
using offs_t = u32;
using address_map_constructor = emu::named_delegate<void (address_map &)>;

// A member function and its name, for the delegate setters: r(FUNC(cls::read)).
#ifndef FUNC
#define FUNC(x) &x, #x
#endif


// Handler targets, named after the access shape they take.
using read8_space_offset_mask_delegate = emu::device_delegate<u8 (address_space &, offs_t, u8)>;
using read16_space_offset_mask_delegate = emu::device_delegate<u16 (address_space &, offs_t, u16)>;
using read32_space_offset_mask_delegate = emu::device_delegate<u32 (address_space &, offs_t, u32)>;
using read64_space_offset_mask_delegate = emu::device_delegate<u64 (address_space &, offs_t, u64)>;
using write8_space_offset_mask_delegate = emu::device_delegate<void (address_space &, offs_t, u8, u8)>;
using write16_space_offset_mask_delegate = emu::device_delegate<void (address_space &, offs_t, u16, u16)>;
using write32_space_offset_mask_delegate = emu::device_delegate<void (address_space &, offs_t, u32, u32)>;
using write64_space_offset_mask_delegate = emu::device_delegate<void (address_space &, offs_t, u64, u64)>;

using read8_space_offset_delegate = emu::device_delegate<u8 (address_space &, offs_t)>;
using read16_space_offset_delegate = emu::device_delegate<u16 (address_space &, offs_t)>;
using read32_space_offset_delegate = emu::device_delegate<u32 (address_space &, offs_t)>;
using read64_space_offset_delegate = emu::device_delegate<u64 (address_space &, offs_t)>;
using write8_space_offset_delegate = emu::device_delegate<void (address_space &, offs_t, u8)>;
using write16_space_offset_delegate = emu::device_delegate<void (address_space &, offs_t, u16)>;
using write32_space_offset_delegate = emu::device_delegate<void (address_space &, offs_t, u32)>;
using write64_space_offset_delegate = emu::device_delegate<void (address_space &, offs_t, u64)>;

using read8_offset_mask_delegate = emu::device_delegate<u8 (offs_t, u8)>;
using read16_offset_mask_delegate = emu::device_delegate<u16 (offs_t, u16)>;
using read32_offset_mask_delegate = emu::device_delegate<u32 (offs_t, u32)>;
using read64_offset_mask_delegate = emu::device_delegate<u64 (offs_t, u64)>;
using write8_offset_mask_delegate = emu::device_delegate<void (offs_t, u8, u8)>;
using write16_offset_mask_delegate = emu::device_delegate<void (offs_t, u16, u16)>;
using write32_offset_mask_delegate = emu::device_delegate<void (offs_t, u32, u32)>;
using write64_offset_mask_delegate = emu::device_delegate<void (offs_t, u64, u64)>;

using read8_offset_delegate = emu::device_delegate<u8 (offs_t)>;
using read16_offset_delegate = emu::device_delegate<u16 (offs_t)>;
using read32_offset_delegate = emu::device_delegate<u32 (offs_t)>;
using read64_offset_delegate = emu::device_delegate<u64 (offs_t)>;
using write8_offset_delegate = emu::device_delegate<void (offs_t, u8)>;
using write16_offset_delegate = emu::device_delegate<void (offs_t, u16)>;
using write32_offset_delegate = emu::device_delegate<void (offs_t, u32)>;
using write64_offset_delegate = emu::device_delegate<void (offs_t, u64)>;

using read8_space_delegate = emu::device_delegate<u8 (address_space &)>;
using read16_space_delegate = emu::device_delegate<u16 (address_space &)>;
using read32_space_delegate = emu::device_delegate<u32 (address_space &)>;
using read64_space_delegate = emu::device_delegate<u64 (address_space &)>;
using write8_space_delegate = emu::device_delegate<void (address_space &, u8)>;
using write16_space_delegate = emu::device_delegate<void (address_space &, u16)>;
using write32_space_delegate = emu::device_delegate<void (address_space &, u32)>;
using write64_space_delegate = emu::device_delegate<void (address_space &, u64)>;

using read8_plain_delegate = emu::device_delegate<u8 ()>;
using read16_plain_delegate = emu::device_delegate<u16 ()>;
using read32_plain_delegate = emu::device_delegate<u32 ()>;
using read64_plain_delegate = emu::device_delegate<u64 ()>;
using write8_plain_delegate = emu::device_delegate<void (u8)>;
using write16_plain_delegate = emu::device_delegate<void (u16)>;
using write32_plain_delegate = emu::device_delegate<void (u32)>;
using write64_plain_delegate = emu::device_delegate<void (u64)>;

// The read target of an entry: nothing, or one delegate of its shape and width.
using map_read_delegate = std::variant<std::monostate,
		read8_space_offset_mask_delegate, read16_space_offset_mask_delegate, read32_space_offset_mask_delegate, read64_space_offset_mask_delegate,
		read8_space_offset_delegate, read16_space_offset_delegate, read32_space_offset_delegate, read64_space_offset_delegate,
		read8_offset_mask_delegate, read16_offset_mask_delegate, read32_offset_mask_delegate, read64_offset_mask_delegate,
		read8_offset_delegate, read16_offset_delegate, read32_offset_delegate, read64_offset_delegate,
		read8_space_delegate, read16_space_delegate, read32_space_delegate, read64_space_delegate,
		read8_plain_delegate, read16_plain_delegate, read32_plain_delegate, read64_plain_delegate>;

using map_write_delegate = std::variant<std::monostate,
		write8_space_offset_mask_delegate, write16_space_offset_mask_delegate, write32_space_offset_mask_delegate, write64_space_offset_mask_delegate,
		write8_space_offset_delegate, write16_space_offset_delegate, write32_space_offset_delegate, write64_space_offset_delegate,
		write8_offset_mask_delegate, write16_offset_mask_delegate, write32_offset_mask_delegate, write64_offset_mask_delegate,
		write8_offset_delegate, write16_offset_delegate, write32_offset_delegate, write64_offset_delegate,
		write8_space_delegate, write16_space_delegate, write32_space_delegate, write64_space_delegate,
		write8_plain_delegate, write16_plain_delegate, write32_plain_delegate, write64_plain_delegate>;


// What one side of an entry does. The order is fixed: the delegate kinds are
// 5 to 10, and range tests rely on it.
enum class map_handler_kind : u32
{
	none = 0,
	ram,
	rom,
	nop,
	unmap,
	delegate_space_offset_mask,
	delegate_space_offset,
	delegate_offset_mask,
	delegate_offset,
	delegate_space,
	delegate_plain,
	port,
	bank,
	submap
};

constexpr bool map_handler_is_delegate(map_handler_kind kind)
{
	return (kind >= map_handler_kind::delegate_space_offset_mask) && (kind <= map_handler_kind::delegate_plain);
}

// the kind as the scripting interface names it
const char *map_handler_kind_name(map_handler_kind kind);


namespace emu::detail {

template <typename T>
concept map_handler_data = std::is_same_v<T, u8> || std::is_same_v<T, u16> || std::is_same_v<T, u32> || std::is_same_v<T, u64>;

// The kind and width a handler signature stands for; no member for any other.
template <typename Signature> struct map_handler_shape { };

template <bool IsRead, map_handler_kind Kind, typename T>
struct map_handler_shape_of
{
	static constexpr bool is_read = IsRead;
	static constexpr map_handler_kind kind = Kind;
	static constexpr u8 bits = u8(8 * sizeof(T));
};

template <map_handler_data T> struct map_handler_shape<T (address_space &, offs_t, T)>
	: map_handler_shape_of<true, map_handler_kind::delegate_space_offset_mask, T> { };
template <map_handler_data T> struct map_handler_shape<T (address_space &, offs_t)>
	: map_handler_shape_of<true, map_handler_kind::delegate_space_offset, T> { };
template <map_handler_data T> struct map_handler_shape<T (offs_t, T)>
	: map_handler_shape_of<true, map_handler_kind::delegate_offset_mask, T> { };
template <map_handler_data T> struct map_handler_shape<T (offs_t)>
	: map_handler_shape_of<true, map_handler_kind::delegate_offset, T> { };
template <map_handler_data T> struct map_handler_shape<T (address_space &)>
	: map_handler_shape_of<true, map_handler_kind::delegate_space, T> { };
template <map_handler_data T> struct map_handler_shape<T ()>
	: map_handler_shape_of<true, map_handler_kind::delegate_plain, T> { };

template <map_handler_data T> struct map_handler_shape<void (address_space &, offs_t, T, T)>
	: map_handler_shape_of<false, map_handler_kind::delegate_space_offset_mask, T> { };
template <map_handler_data T> struct map_handler_shape<void (address_space &, offs_t, T)>
	: map_handler_shape_of<false, map_handler_kind::delegate_space_offset, T> { };
template <map_handler_data T> struct map_handler_shape<void (offs_t, T, T)>
	: map_handler_shape_of<false, map_handler_kind::delegate_offset_mask, T> { };
template <map_handler_data T> struct map_handler_shape<void (offs_t, T)>
	: map_handler_shape_of<false, map_handler_kind::delegate_offset, T> { };
template <map_handler_data T> struct map_handler_shape<void (address_space &, T)>
	: map_handler_shape_of<false, map_handler_kind::delegate_space, T> { };
template <map_handler_data T> struct map_handler_shape<void (T)>
	: map_handler_shape_of<false, map_handler_kind::delegate_plain, T> { };

template <typename Signature>
concept map_read_signature = requires { requires map_handler_shape<Signature>::is_read; };

template <typename Signature>
concept map_write_signature = requires { requires !map_handler_shape<Signature>::is_read; };

} // namespace emu::detail


// One side of an entry.
struct map_handler_spec
{
	map_handler_kind m_kind = map_handler_kind::none;
	u8 m_bits = 0;                      // width of a delegate handler; 0 for the other kinds
	const char *m_name = nullptr;       // the delegate's name
	const char *m_tag = nullptr;        // port, bank or submap device
};


// One range of a map. The population of a space reads and adjusts the fields
// directly; configuration code uses the chained setters.
class address_map_entry
{
	friend class address_map;
	friend class address_map_entry_list;

public:
	address_map_entry(device_t &device, address_map &map, offs_t start, offs_t end);
	address_map_entry(const address_map_entry &) = delete;
	address_map_entry &operator=(const address_map_entry &) = delete;
	~address_map_entry();

	// Maps are built and dropped by the thousand while configurations are
	// checked: each thread keeps the storage of entries it freed for its next.
	static void *operator new(std::size_t size);
	static void operator delete(void *pointer, std::size_t size) noexcept;

	address_map_entry *next() const { return m_next.get(); }
	address_map &map() const { return *m_map; }

	// plain kinds
	address_map_entry &rom() { m_read.m_kind = map_handler_kind::rom; return *this; }
	address_map_entry &ram() { m_read.m_kind = map_handler_kind::ram; m_write.m_kind = map_handler_kind::ram; return *this; }
	address_map_entry &nopr() { m_read.m_kind = map_handler_kind::nop; return *this; }
	address_map_entry &nopw() { m_write.m_kind = map_handler_kind::nop; return *this; }
	address_map_entry &noprw() { nopr(); return nopw(); }
	address_map_entry &unmapr() { m_read.m_kind = map_handler_kind::unmap; return *this; }
	address_map_entry &unmapw() { m_write.m_kind = map_handler_kind::unmap; return *this; }
	address_map_entry &unmaprw() { unmapr(); return unmapw(); }

	address_map_entry &portr(const char *tag) { m_read.m_kind = map_handler_kind::port; m_read.m_tag = tag; return *this; }
	address_map_entry &portw(const char *tag) { m_write.m_kind = map_handler_kind::port; m_write.m_tag = tag; return *this; }
	address_map_entry &portrw(const char *tag) { portr(tag); return portw(tag); }
	address_map_entry &bankr(const char *tag) { m_read.m_kind = map_handler_kind::bank; m_read.m_tag = tag; return *this; }
	address_map_entry &bankw(const char *tag) { m_write.m_kind = map_handler_kind::bank; m_write.m_tag = tag; return *this; }
	address_map_entry &bankrw(const char *tag) { bankr(tag); return bankw(tag); }

	address_map_entry &share(const char *tag) { m_share = tag; return *this; }
	address_map_entry &region(const char *tag, offs_t offset) { m_region = tag; m_region_offset = offset; return *this; }

	address_map_entry &mirror(offs_t bits) { m_mirror = bits; return *this; }
	address_map_entry &select(offs_t bits) { m_select = bits; return *this; }
	address_map_entry &cswidth(int bits) { m_cswidth = bits; return *this; }
	// taken with the map's global mask when one was set before
	address_map_entry &mask(offs_t mask);

	// a lane pattern repeated across the whole 64-bit unit mask
	address_map_entry &umask16(u16 mask) { m_unitmask = u64(mask) * 0x0001000100010001U; return *this; }
	address_map_entry &umask32(u32 mask) { m_unitmask = u64(mask) * 0x0000000100000001U; return *this; }
	address_map_entry &umask64(u64 mask) { m_unitmask = mask; return *this; }

	// the whole map of another device, found by tag under the importing owner
	address_map_entry &m(const char *tag, address_map_constructor func);
	address_map_entry &m(device_t *device, address_map_constructor func);

	// A delegate of any of the 24 read or write shapes.
	template <typename Signature>
		requires emu::detail::map_read_signature<Signature>
	address_map_entry &r(const emu::device_delegate<Signature> &func)
	{
		set_read_spec<Signature>(func.name());
		m_read_delegate.emplace<emu::device_delegate<Signature> >(func);
		return *this;
	}

	template <typename Signature>
		requires emu::detail::map_write_signature<Signature>
	address_map_entry &w(const emu::device_delegate<Signature> &func)
	{
		set_write_spec<Signature>(func.name());
		m_write_delegate.emplace<emu::device_delegate<Signature> >(func);
		return *this;
	}

	// A member function of the base device, or of the device the tag names
	// relative to it; the shape follows from its signature.
	template <class C, typename Ret, typename... Params>
		requires emu::detail::map_read_signature<Ret (Params...)>
	address_map_entry &r(Ret (C::*func)(Params...), const char *name) { return bind_read<Ret (Params...)>(nullptr, func, name); }
	template <class C, typename Ret, typename... Params>
		requires emu::detail::map_read_signature<Ret (Params...)>
	address_map_entry &r(Ret (C::*func)(Params...) const, const char *name) { return bind_read<Ret (Params...)>(nullptr, func, name); }
	template <class C, typename Ret, typename... Params>
		requires emu::detail::map_read_signature<Ret (Params...)>
	address_map_entry &r(const char *tag, Ret (C::*func)(Params...), const char *name) { return bind_read<Ret (Params...)>(tag, func, name); }
	template <class C, typename Ret, typename... Params>
		requires emu::detail::map_read_signature<Ret (Params...)>
	address_map_entry &r(const char *tag, Ret (C::*func)(Params...) const, const char *name) { return bind_read<Ret (Params...)>(tag, func, name); }

	template <class C, typename... Params>
		requires emu::detail::map_write_signature<void (Params...)>
	address_map_entry &w(void (C::*func)(Params...), const char *name) { return bind_write<void (Params...)>(nullptr, func, name); }
	template <class C, typename... Params>
		requires emu::detail::map_write_signature<void (Params...)>
	address_map_entry &w(void (C::*func)(Params...) const, const char *name) { return bind_write<void (Params...)>(nullptr, func, name); }
	template <class C, typename... Params>
		requires emu::detail::map_write_signature<void (Params...)>
	address_map_entry &w(const char *tag, void (C::*func)(Params...), const char *name) { return bind_write<void (Params...)>(tag, func, name); }
	template <class C, typename... Params>
		requires emu::detail::map_write_signature<void (Params...)>
	address_map_entry &w(const char *tag, void (C::*func)(Params...) const, const char *name) { return bind_write<void (Params...)>(tag, func, name); }

	// the delegate of a side when it is of this type, else null
	template <typename Delegate> const Delegate *read_delegate() const { return std::get_if<Delegate>(&m_read_delegate); }
	template <typename Delegate> const Delegate *write_delegate() const { return std::get_if<Delegate>(&m_write_delegate); }

	// unit masks are checked when the handlers are installed
	bool unitmask_is_appropriate(u8 width, u64 unitmask, const char *string) const;

	// fields
	address_map *m_map;
	device_t &m_device;                 // base of every tag of the entry
	offs_t m_start;
	offs_t m_end;                       // inclusive
	offs_t m_mirror = 0;
	offs_t m_addrmask = 0;
	offs_t m_select = 0;
	u64 m_unitmask = 0;                 // 0: the whole bus
	int m_cswidth = 0;
	map_handler_spec m_read;
	map_handler_spec m_write;
	const char *m_share = nullptr;
	const char *m_region = nullptr;
	offs_t m_region_offset = 0;         // bytes
	map_read_delegate m_read_delegate;
	map_write_delegate m_write_delegate;
	device_t *m_submap_device = nullptr;
	address_map_constructor m_submap_delegate;
	u8 *m_memory = nullptr;             // set while the space is populated

private:
	template <typename Signature>
	void set_read_spec(const char *name)
	{
		m_read.m_kind = emu::detail::map_handler_shape<Signature>::kind;
		m_read.m_bits = emu::detail::map_handler_shape<Signature>::bits;
		m_read.m_name = name;
	}

	template <typename Signature>
	void set_write_spec(const char *name)
	{
		m_write.m_kind = emu::detail::map_handler_shape<Signature>::kind;
		m_write.m_bits = emu::detail::map_handler_shape<Signature>::bits;
		m_write.m_name = name;
	}

	// the delegate made in place in its side: maps are built at every start,
	// and a copy of each delegate would cost as much as making it
	template <typename Signature, typename Function>
	address_map_entry &bind_read(const char *tag, Function func, const char *name)
	{
		set_read_spec<Signature>(name);
		bind_delegate(m_read_delegate.template emplace<emu::device_delegate<Signature> >(m_device), tag, func, name);
		return *this;
	}

	template <typename Signature, typename Function>
	address_map_entry &bind_write(const char *tag, Function func, const char *name)
	{
		set_write_spec<Signature>(name);
		bind_delegate(m_write_delegate.template emplace<emu::device_delegate<Signature> >(m_device), tag, func, name);
		return *this;
	}

	template <typename Signature, typename Function>
	void bind_delegate(emu::device_delegate<Signature> &result, const char *tag, Function func, const char *name) const
	{
		result.set_tag(m_device, tag ? tag : "");
		result.set(func, name);
	}

	std::unique_ptr<address_map_entry> m_next;
};


// The entries of one map, in order; the map owns them through the chain.
class address_map_entry_list
{
public:
	class iterator
	{
	public:
		using iterator_category = std::forward_iterator_tag;
		using value_type = address_map_entry;
		using difference_type = std::ptrdiff_t;
		using pointer = address_map_entry *;
		using reference = address_map_entry &;

		iterator() noexcept = default;
		explicit iterator(address_map_entry *entry) noexcept : m_entry(entry) { }
		reference operator*() const noexcept { return *m_entry; }
		pointer operator->() const noexcept { return m_entry; }
		iterator &operator++() noexcept { m_entry = m_entry->next(); return *this; }
		iterator operator++(int) noexcept { iterator result = *this; ++*this; return result; }
		bool operator==(const iterator &rhs) const noexcept = default;

	private:
		address_map_entry *m_entry = nullptr;
	};

	address_map_entry_list() noexcept = default;
	address_map_entry_list(const address_map_entry_list &) = delete;
	address_map_entry_list &operator=(const address_map_entry_list &) = delete;
	~address_map_entry_list() { clear(); }

	address_map_entry *first() const noexcept { return m_head.get(); }
	address_map_entry *last() const noexcept { return m_tail; }
	u32 count() const noexcept { return m_count; }
	bool empty() const noexcept { return !m_head; }
	iterator begin() const noexcept { return iterator(m_head.get()); }
	iterator end() const noexcept { return iterator(); }

	address_map_entry &append(std::unique_ptr<address_map_entry> &&entry);
	// after prev, or at the head when prev is null
	address_map_entry &insert_after(address_map_entry *prev, std::unique_ptr<address_map_entry> &&entry);
	// unlinks the entry that follows prev (the head when prev is null)
	std::unique_ptr<address_map_entry> detach_after(address_map_entry *prev);
	// from the head, without recursing through the chain
	void clear() noexcept;

private:
	std::unique_ptr<address_map_entry> m_head;
	address_map_entry *m_tail = nullptr;
	u32 m_count = 0;
};


class address_map
{
public:
	struct validity_record
	{
		std::string device_tag;
		int spacenum;
	};

	// the map of a device's space: the configured map with the device's
	// owner as base, then the space's internal map
	address_map(device_t &device, int spacenum);
	// the map a submap entry refers to, filled by the entry's constructor bound to the device
	address_map(device_t &device, address_map_entry *entry);
	// one submap entry over a range of a running space, for installing a device's map
	address_map(const address_space &space, offs_t start, offs_t end, u64 unitmask, int cswidth, device_t &device, address_map_constructor submap);
	address_map(const address_map &) = delete;
	address_map &operator=(const address_map &) = delete;
	~address_map();

	device_t &device() const { return *m_device; }
	int spacenum() const { return m_spacenum; }
	const address_map_entry_list &entries() const { return m_entries; }
	address_map_entry_list &entries() { return m_entries; }

	// a new entry at the tail, with every field but the range at its default
	address_map_entry &operator()(offs_t start, offs_t end);
	void global_mask(offs_t mask) { m_global_mask = mask; }
	void unmap_value_high() { m_unmap_value = 0xff; }

	// replaces every submap entry by the entries of the map it names
	void import_submaps(running_machine &machine, device_t &owner, int data_width, endianness_t endian, int addr_shift);

	// prints one error line per fault; fills in the region of a rom entry that names none
	void map_validity_check(validity_checker &valid, int spacenum) const;

	// every check since the last clear, in the order they ran, for tests of
	// the callers; nothing is recorded before the first clear
	static const std::vector<validity_record> &validity_records();
	static void clear_validity_records();

	// fields
	int m_spacenum;
	device_t *m_device;                 // base device of new entries
	u8 m_unmap_value = 0;               // 0, or 0xff for unmapped reads of all ones
	offs_t m_global_mask = 0;           // 0: none
	address_map_entry_list m_entries;

private:
	struct import_shape;

	// moves the entries of the map a submap entry names in after prev; returns the last one moved, else prev
	address_map_entry *import_entry(running_machine &machine, device_t &owner, const import_shape &shape, address_map_entry *prev, address_map_entry &entry);
};

#endif // VEXO_EMU_ADDRMAP_H
