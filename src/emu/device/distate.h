// The state interface: a device's registers and other internal values,
// exposed by index and by symbol for the debugger and the scripting engine,
// with their own small display-format language.
#ifndef VEXO_EMU_DISTATE_H
#define VEXO_EMU_DISTATE_H

#include "device.h"
#include "memory/emumem.h"

#include "coretypes.h"

#include <array>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>


// generic indices shared by every device that has such a value
enum : int
{
	STATE_GENERIC_PC = -1,
	STATE_GENERIC_PCBASE = -2,
	STATE_GENERIC_SP = -3,
	STATE_GENERIC_FLAGS = -4
};

// entry flags
constexpr u8 STATE_FLAG_HIDDEN = 0x01;
constexpr u8 STATE_FLAG_IMPORT = 0x02;
constexpr u8 STATE_FLAG_IMPORT_SEXT = 0x04;
constexpr u8 STATE_FLAG_EXPORT = 0x08;
constexpr u8 STATE_FLAG_CUSTOM_STRING = 0x10;
constexpr u8 STATE_FLAG_DIVIDER = 0x20;
constexpr u8 STATE_FLAG_FLOAT = 0x80;


// One exposed value: index, symbol, mask, display format and flags. Derived
// classes say where the value lives.
class device_state_entry
{
	friend class device_state_interface;

public:
	device_state_entry(int index, const char *symbol, u8 size, u64 sizemask, u8 flags, device_state_interface *dev);
	// a divider line between groups of registers
	device_state_entry(int index, device_state_interface *dev);
	virtual ~device_state_entry();

	device_state_entry(const device_state_entry &) = delete;
	device_state_entry &operator=(const device_state_entry &) = delete;

	// configuration
	device_state_entry &formatstr(const char *format);
	device_state_entry &set_mask(u64 mask) { m_datamask = mask; format_from_mask(); return *this; }
	device_state_entry &set_hidden() { m_flags |= STATE_FLAG_HIDDEN; return *this; }
	device_state_entry &set_import() { m_flags |= STATE_FLAG_IMPORT; return *this; }
	device_state_entry &set_import_sign_extend() { m_flags |= STATE_FLAG_IMPORT_SEXT; return *this; }
	device_state_entry &set_export() { m_flags |= STATE_FLAG_EXPORT; return *this; }

	// derives the format from the mask, unless a format was set explicitly
	void format_from_mask();

	// queries
	int index() const noexcept { return m_index; }
	const char *symbol() const noexcept { return m_symbol.c_str(); }
	bool visible() const noexcept { return !(m_flags & STATE_FLAG_HIDDEN); }
	bool divider() const noexcept { return m_flags & STATE_FLAG_DIVIDER; }
	u64 datamask() const noexcept { return m_datamask; }
	u8 datasize() const noexcept { return m_datasize; }
	void *dataptr() const { return entry_baseptr(); }
	device_state_interface *parent_state() const noexcept { return m_device_state; }

	// value access
	u64 value() const { return entry_value() & m_datamask; }
	void set_value(u64 value) const;
	void set_dvalue(double value) const { entry_set_dvalue(value); }

	// The value as the format shows it; string is the text of an 's'
	// conversion. maxout pads every field to its full width, which gives the
	// longest text the entry can show. A null string stops at the first 's'
	// conversion.
	std::string format(const char *string, bool maxout = false) const;

protected:
	virtual void *entry_baseptr() const;
	virtual u64 entry_value() const;
	virtual void entry_set_value(u64 value) const;
	virtual double entry_dvalue() const;
	virtual void entry_set_dvalue(double value) const;

private:
	// the bit the divider constructor sets beside STATE_FLAG_DIVIDER
	static constexpr u8 DIVIDER_EXTRA = 0x40;

	static const u64 k_decimal_divisor[20];

	std::string render(const char *string, bool maxout, bool *needs_string) const;

	device_state_interface *m_device_state;
	int m_index;
	u64 m_datamask;
	u8 m_datasize;
	u8 m_flags;
	std::string m_symbol;
	std::string m_format;
	bool m_default_format;
	// the mask the entry was made with, whatever mask() sets later; nothing reads it yet
	[[maybe_unused]] u64 m_sizemask;
};


// An entry over an integer variable of the device.
template <typename ItemType>
class device_state_register : public device_state_entry
{
	static_assert(std::is_integral_v<ItemType> && !std::is_same_v<ItemType, bool>, "state registers are integers");

public:
	device_state_register(int index, const char *symbol, ItemType &data, device_state_interface *dev)
		: device_state_entry(index, symbol, sizeof(ItemType), std::numeric_limits<std::make_unsigned_t<ItemType> >::max(), 0, dev)
		, m_data(data)
	{
	}

protected:
	void *entry_baseptr() const override { return &m_data; }

	u64 entry_value() const override
	{
		if constexpr (std::is_signed_v<ItemType>)
			return u64(s64(m_data));
		else
			return u64(m_data);
	}

	void entry_set_value(u64 value) const override { m_data = ItemType(value); }

private:
	ItemType &m_data;
};


// An entry read through a getter and written through a setter.
template <typename ItemType>
class device_pseudo_state_register : public device_state_entry
{
	static_assert(std::is_integral_v<ItemType> && !std::is_same_v<ItemType, bool>, "state registers are integers");

public:
	using getter_func = std::function<ItemType ()>;
	using setter_func = std::function<void (ItemType)>;

	device_pseudo_state_register(int index, const char *symbol, getter_func &&getter, setter_func &&setter, device_state_interface *dev)
		: device_state_entry(index, symbol, sizeof(ItemType), std::numeric_limits<std::make_unsigned_t<ItemType> >::max(), 0, dev)
		, m_getter(std::move(getter))
		, m_setter(std::move(setter))
	{
	}

protected:
	u64 entry_value() const override { return u64(std::make_unsigned_t<ItemType>(m_getter())); }
	void entry_set_value(u64 value) const override { m_setter(ItemType(value)); }

private:
	getter_func m_getter;
	setter_func m_setter;
};


// The mix-in: the entries of one device in registration order, with a direct
// table for the indices the debugger reads on every instruction.
class device_state_interface : public device_interface
{
public:
	static constexpr int FAST_STATE_MIN = -4;
	static constexpr int FAST_STATE_MAX = 256;

	device_state_interface(const machine_config &mconfig, device_t &device);
	virtual ~device_state_interface();

	// registration, from the device's start
	device_state_entry &state_add(std::unique_ptr<device_state_entry> &&entry);

	template <typename ItemType>
	device_state_entry &state_add(int index, const char *symbol, ItemType &data)
	{
		return state_add(std::make_unique<device_state_register<ItemType> >(index, symbol, data, this));
	}

	template <typename ItemType>
	device_state_entry &state_add(int index, const char *symbol,
			typename device_pseudo_state_register<ItemType>::getter_func getter,
			typename device_pseudo_state_register<ItemType>::setter_func setter)
	{
		return state_add(std::make_unique<device_pseudo_state_register<ItemType> >(index, symbol, std::move(getter), std::move(setter), this));
	}

	// lookup and access by index
	const std::vector<std::unique_ptr<device_state_entry> > &state_entries() const noexcept { return m_state_list; }
	const device_state_entry *state_find_entry(int index) const noexcept
	{
		if ((index >= FAST_STATE_MIN) && (index <= FAST_STATE_MAX))
			return m_fast_state ? m_fast_state[index - FAST_STATE_MIN] : nullptr;
		return find_in_list(index);
	}

	u64 state_int(int index)
	{
		const device_state_entry *const entry = state_find_entry(index);
		if (!entry)
			return 0;
		if (entry->m_flags & STATE_FLAG_EXPORT)
			state_export(*entry);
		return entry->value();
	}

	void set_state_int(int index, u64 value);
	std::string state_string(int index) const;
	int state_string_max_length(int index) const;
	offs_t pcbase() { return offs_t(state_int(STATE_GENERIC_PCBASE)); }

protected:
	// device hooks
	virtual void state_import(const device_state_entry &entry);
	virtual void state_export(const device_state_entry &entry);
	virtual void state_string_import(const device_state_entry &entry, std::string &str);
	virtual void state_string_export(const device_state_entry &entry, std::string &str) const;

	void interface_post_start() override;

private:
	const device_state_entry *find_in_list(int index) const noexcept;

	std::vector<std::unique_ptr<device_state_entry> > m_state_list;
	// made with the first entry, at start: a configuration, which registers
	// no state, does not carry the table's 2 KB
	std::unique_ptr<device_state_entry *[]> m_fast_state;
};

#endif // VEXO_EMU_DISTATE_H
