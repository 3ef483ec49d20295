// Devices: type records and their registrar, the device tree with tags and
// clocks, the life-cycle steps with their interface hooks, and state
// registration.
#ifndef VEXO_EMU_DEVICE_H
#define VEXO_EMU_DEVICE_H

#include "attotime.h"
#include "emucore.h"
#include "machine/save.h"
#include "media/romentry.h"

#include "coretypes.h"
#include "delegate.h"
#include "strformat.h"

#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <vector>


class device_t;
class device_interface;
class device_execute_interface;
class device_memory_interface;
class device_state_interface;
class device_debug;
class devcb_base;
class emu_timer;
class finder_base;
class ioport_list;
class ioport_port;
class machine_config;
class memory_bank;
class memory_region;
class memory_share;
class running_machine;
class save_manager;
class validity_checker;
struct input_device_default;

using ioport_constructor = void (*)(device_t &owner, ioport_list &portlist, std::string &errorbuf);


// a tag naming the device itself, and one naming its owner
constexpr const char *DEVICE_SELF = "";
constexpr const char *DEVICE_SELF_OWNER = "^";

// Derived clocks: the top byte all ones, a multiplier in bits 12-23 and a
// divisor in bits 0-11; the device runs at its owner's clock x m / d.
constexpr u32 DERIVED_CLOCK(u32 multiplier, u32 divisor)
{
	return 0xff000000U | ((multiplier & 0xfffU) << 12) | (divisor & 0xfffU);
}

constexpr bool is_derived_clock(u32 clock) { return (clock & 0xff000000U) == 0xff000000U; }


namespace emu::detail {

struct device_feature
{
	enum type : u32
	{
		NONE = 0,
		PROTECTION = 1U << 0,
		TIMING = 1U << 1,
		GRAPHICS = 1U << 2,
		PALETTE = 1U << 3,
		SOUND = 1U << 4,
		CAPTURE = 1U << 5,
		CAMERA = 1U << 6,
		MICROPHONE = 1U << 7,
		CONTROLS = 1U << 8,
		KEYBOARD = 1U << 9,
		MOUSE = 1U << 10,
		MEDIA = 1U << 11,
		DISK = 1U << 12,
		PRINTER = 1U << 13,
		TAPE = 1U << 14,
		PUNCH = 1U << 15,
		DRUM = 1U << 16,
		ROM = 1U << 17,
		COMMS = 1U << 18,
		LAN = 1U << 19,
		WAN = 1U << 20,
		ALL = (1U << 21) - 1U
	};
};

constexpr device_feature::type operator|(device_feature::type a, device_feature::type b)
{
	return device_feature::type(u32(a) | u32(b));
}

constexpr device_feature::type operator&(device_feature::type a, device_feature::type b)
{
	return device_feature::type(u32(a) & u32(b));
}

class device_type_impl_base;

// The creators clear the whole object before its constructor runs, so that a
// member no constructor sets reads zero. Every target instantiating them is
// built with -fno-lifetime-dse: otherwise GCC may treat the clearing as a
// store to an object whose life has not begun, and drop it.
template <class DeviceClass>
std::unique_ptr<device_t> create_device(const device_type_impl_base &type, const machine_config &config, const char *tag, device_t *owner, u32 clock);

template <class DriverClass>
std::unique_ptr<device_t> create_driver(const device_type_impl_base &type, const machine_config &config, const char *tag, device_t *owner, u32 clock);

template <class DeviceClass> struct device_tag_struct { };
template <class DriverClass> struct driver_tag_struct { };

class device_registrar;

// One record per kind of device. Records are statics that are never freed;
// two types are the same exactly when they are the same record.
class device_type_impl_base
{
	friend class device_registrar;

public:
	using create_func = std::unique_ptr<device_t> (*)(const device_type_impl_base &type, const machine_config &config, const char *tag, device_t *owner, u32 clock);

	constexpr device_type_impl_base(create_func creator, const std::type_info &type, const char *shortname, const char *fullname, const char *source,
			device_feature::type unemulated, device_feature::type imperfect) noexcept
		: m_creator(creator)
		, m_type(type)
		, m_shortname(shortname)
		, m_fullname(fullname)
		, m_source(source)
		, m_unemulated_features(unemulated)
		, m_imperfect_features(imperfect)
	{
	}

	template <class DeviceClass>
	constexpr device_type_impl_base(device_tag_struct<DeviceClass>, const char *shortname, const char *fullname, const char *source) noexcept
		: device_type_impl_base(&create_device<DeviceClass>, typeid(DeviceClass), shortname, fullname, source,
				DeviceClass::unemulated_features(), DeviceClass::imperfect_features())
	{
	}

	template <class DriverClass>
	constexpr device_type_impl_base(driver_tag_struct<DriverClass>, const char *shortname, const char *fullname, const char *source) noexcept
		: device_type_impl_base(&create_driver<DriverClass>, typeid(DriverClass), shortname, fullname, source,
				DriverClass::unemulated_features(), DriverClass::imperfect_features())
	{
	}

	device_type_impl_base(const device_type_impl_base &) = delete;
	device_type_impl_base &operator=(const device_type_impl_base &) = delete;

	const std::type_info &type() const noexcept { return m_type; }
	const char *shortname() const noexcept { return m_shortname; }
	const char *fullname() const noexcept { return m_fullname; }
	const char *source() const noexcept { return m_source; }
	device_feature::type unemulated_features() const noexcept { return m_unemulated_features; }
	device_feature::type imperfect_features() const noexcept { return m_imperfect_features; }
	const device_type_impl_base *next() const noexcept { return m_next; }

	std::unique_ptr<device_t> create(const machine_config &config, const char *tag, device_t *owner, u32 clock) const
	{
		return m_creator(*this, config, tag, owner, clock);
	}

	bool operator==(const device_type_impl_base &that) const noexcept { return this == &that; }

private:
	create_func m_creator;
	const std::type_info &m_type;
	const char *m_shortname;
	const char *m_fullname;
	const char *m_source;
	device_feature::type m_unemulated_features;
	device_feature::type m_imperfect_features;
	device_type_impl_base *m_next = nullptr;
};

// Every device type of the program, in registration order. The final program
// registers its types from one central list (devtypes.lst), so the order does
// not depend on the order of static initialisation across files.
class device_registrar
{
public:
	class const_iterator
	{
	public:
		using iterator_category = std::forward_iterator_tag;
		using value_type = device_type_impl_base;
		using difference_type = std::ptrdiff_t;
		using pointer = const device_type_impl_base *;
		using reference = const device_type_impl_base &;

		constexpr const_iterator() noexcept = default;
		constexpr explicit const_iterator(const device_type_impl_base *type) noexcept : m_type(type) { }

		reference operator*() const noexcept { return *m_type; }
		pointer operator->() const noexcept { return m_type; }
		const_iterator &operator++() noexcept { m_type = m_type->m_next; return *this; }
		const_iterator operator++(int) noexcept { const_iterator const result(*this); ++*this; return result; }
		bool operator==(const const_iterator &that) const noexcept { return m_type == that.m_type; }

	private:
		const device_type_impl_base *m_type = nullptr;
	};

	using iterator = const_iterator;

	const_iterator begin() const noexcept { return cbegin(); }
	const_iterator end() const noexcept { return cend(); }
	const_iterator cbegin() const noexcept;
	const_iterator cend() const noexcept { return const_iterator(); }

	// Appends the record and returns null, the value for the record's own
	// link. A record already in the list is left where it is.
	static device_type_impl_base *register_device(device_type_impl_base &type);
};

} // namespace emu::detail

inline constexpr emu::detail::device_registrar registered_device_types;

using device_type = const emu::detail::device_type_impl_base &;
using device_feature = emu::detail::device_feature;

// In a header: declares the type constant Type for the class Class.
#define DECLARE_DEVICE_TYPE(Type, Class) \
		class Class; \
		extern emu::detail::device_type_impl_base Type##_device_type_record; \
		inline constexpr device_type Type = Type##_device_type_record;

// In the class's source file: defines the record. Nothing runs at static
// initialisation; the central list registers it.
#define DEFINE_DEVICE_TYPE(Type, Class, ShortName, FullName) \
		constinit emu::detail::device_type_impl_base Type##_device_type_record{ \
				emu::detail::device_tag_struct<Class>{}, ShortName, FullName, __FILE__ };

// A system driver's record: the same layout, never registered.
#define DEFINE_DRIVER_TYPE(Type, Class, ShortName, FullName) \
		constinit emu::detail::device_type_impl_base Type##_device_type_record{ \
				emu::detail::driver_tag_struct<Class>{}, ShortName, FullName, __FILE__ };


//**************************************************************************
//  DEVICE INTERFACES
//**************************************************************************

// Base of every mix-in a device class can have besides device_t. The device
// visits its mix-ins in the order their constructors ran.
class device_interface
{
	friend class device_t;

public:
	virtual ~device_interface();

	const char *interface_type() const noexcept { return m_interface_type; }
	device_interface *interface_next() const noexcept { return m_next_interface; }
	device_t &device() noexcept { return m_device; }
	const device_t &device() const noexcept { return m_device; }

protected:
	device_interface(device_t &device, const char *type);

	virtual void interface_config_complete();
	virtual void interface_validity_check(validity_checker &valid) const;
	virtual void interface_pre_start();
	virtual void interface_post_start();
	virtual void interface_pre_reset();
	virtual void interface_post_reset();
	virtual void interface_pre_stop();
	virtual void interface_post_stop();
	virtual void interface_pre_save();
	virtual void interface_post_load();
	virtual void interface_clock_changed();
	virtual void interface_debug_setup();

	// resets another device as a machine reset would (a processor's
	// interrupt chain resets its peripherals with it)
	static void reset_device(device_t &target);

private:
	device_interface *m_next_interface;
	device_t &m_device;
	const char *m_interface_type;
};


//**************************************************************************
//  DEVICE
//**************************************************************************

class device_t : public delegate_late_bind
{
	friend class device_interface;
	friend class device_execute_interface;
	friend class device_memory_interface;
	friend class device_state_interface;
	friend class device_scheduler;
	friend class emu_timer;
	friend class info_xml_creator;
	friend class machine_config;
	friend class running_machine;
	friend class validity_checker;

	// Owned subdevices in the order they were added, linked through m_next.
	class subdevice_list
	{
	public:
		class iterator
		{
		public:
			using iterator_category = std::forward_iterator_tag;
			using value_type = device_t;
			using difference_type = std::ptrdiff_t;
			using pointer = device_t *;
			using reference = device_t &;

			iterator() noexcept = default;
			explicit iterator(device_t *device) noexcept : m_device(device) { }
			reference operator*() const noexcept { return *m_device; }
			pointer operator->() const noexcept { return m_device; }
			iterator &operator++() noexcept { m_device = m_device->m_next; return *this; }
			iterator operator++(int) noexcept { iterator const result(*this); ++*this; return result; }
			bool operator==(const iterator &that) const noexcept { return m_device == that.m_device; }

		private:
			device_t *m_device = nullptr;
		};

		subdevice_list() noexcept = default;
		subdevice_list(const subdevice_list &) = delete;
		subdevice_list &operator=(const subdevice_list &) = delete;
		~subdevice_list() { clear(); }

		device_t *first() const noexcept { return m_first; }
		device_t *last() const noexcept { return m_last; }
		int count() const noexcept { return m_count; }
		iterator begin() const noexcept { return iterator(m_first); }
		iterator end() const noexcept { return iterator(); }

		// the child whose own tag is exactly this text, or null
		device_t *find(std::string_view basetag) const noexcept;

		device_t &append(std::unique_ptr<device_t> &&device) noexcept;
		std::unique_ptr<device_t> detach(device_t &device) noexcept;
		void clear() noexcept;

	private:
		device_t *m_first = nullptr;
		device_t *m_last = nullptr;
		s32 m_count = 0;
	};

	// The mix-ins in construction order, with shortcuts to three of them.
	class interface_list
	{
		friend class device_t;
		friend class device_interface;
		friend class device_execute_interface;
		friend class device_memory_interface;
		friend class device_state_interface;

	public:
		device_interface *first() const noexcept { return m_head; }
		int count() const noexcept;
		device_execute_interface *execute() const noexcept { return m_execute; }
		device_memory_interface *memory() const noexcept { return m_memory; }
		device_state_interface *state() const noexcept { return m_state; }

	private:
		device_interface *m_head = nullptr;
		device_execute_interface *m_execute = nullptr;
		device_memory_interface *m_memory = nullptr;
		device_state_interface *m_state = nullptr;
	};

public:
	using feature = emu::detail::device_feature;
	using feature_type = emu::detail::device_feature::type;

	// what a device class emulates badly or not at all; classes hide these
	static constexpr feature_type unemulated_features() { return feature::NONE; }
	static constexpr feature_type imperfect_features() { return feature::NONE; }

	device_t(const device_t &) = delete;
	device_t &operator=(const device_t &) = delete;
	virtual ~device_t();

	// the names under which the device's ROM files are sought
	virtual std::vector<std::string> searchpath() const;

	// identity and configuration
	const char *tag() const noexcept { return m_tag.c_str(); }
	const char *basetag() const noexcept { return m_base_tag.c_str(); }
	device_type type() const noexcept { return m_type; }
	const char *name() const noexcept { return m_type.fullname(); }
	const char *shortname() const noexcept { return m_type.shortname(); }
	const char *source() const noexcept { return m_type.source(); }
	device_t *owner() const noexcept { return m_owner; }
	device_t *next() const noexcept { return m_next; }
	const machine_config &mconfig() const noexcept { return m_config; }
	bool configured() const noexcept { return m_configured; }
	bool started() const noexcept { return m_started; }
	const subdevice_list &subdevices() const noexcept { return m_subdevices; }
	const interface_list &interfaces() const noexcept { return m_interfaces; }

	template <class InterfaceClass> bool interface(InterfaceClass *&result) noexcept
	{
		result = dynamic_cast<InterfaceClass *>(this);
		return result != nullptr;
	}

	template <class InterfaceClass> bool interface(const InterfaceClass *&result) const noexcept
	{
		result = dynamic_cast<const InterfaceClass *>(this);
		return result != nullptr;
	}

	// the machine, once bound
	bool has_running_machine() const noexcept { return m_machine != nullptr; }
	running_machine &machine() const noexcept { return *m_machine; }
	device_debug *debug() const noexcept { return m_debug_state.get(); }

	// tags: a tag relative to this device made full, or relative to its owner
	std::string subtag(std::string tag) const;
	std::string siblingtag(std::string tag) const;

	// lookups: null, or an empty string, when there is no such object
	device_t *subdevice(const char *tag) const;
	device_t *subdevice_slow(const char *tag) const;
	device_t *siblingdevice(const char *tag) const;
	template <class DeviceClass> DeviceClass *subdevice(const char *tag) const { return dynamic_cast<DeviceClass *>(subdevice(tag)); }
	template <class DeviceClass> DeviceClass *siblingdevice(const char *tag) const { return dynamic_cast<DeviceClass *>(siblingdevice(tag)); }
	memory_region *memregion(std::string tag) const;
	memory_share *memshare(std::string tag) const;
	memory_bank *membank(std::string tag) const;
	ioport_port *ioport(std::string tag) const;
	std::string parameter(const char *tag) const;

	// Forgets the lookups cached by this device and its owners, for when a
	// device is removed from or replaced in the tree.
	void clear_owner_tag_caches() const noexcept;

	// ROM description and system BIOS
	const std::vector<rom_entry> &rom_region_vector() const;
	const tiny_rom_entry *rom_region() const { return device_rom_region(); }
	u8 default_bios() const noexcept { return m_bios_default; }
	u8 system_bios() const noexcept { return m_bios_selected; }
	const std::string &default_bios_tag() const noexcept { return m_bios_default_tag; }
	void set_default_bios_tag(std::string tag) { m_bios_default_tag = std::move(tag); }
	void set_system_bios(u8 bios) noexcept { m_bios_selected = bios; }

	// input ports
	ioport_constructor input_ports() const { return device_input_ports(); }
	const input_device_default *input_defaults() const noexcept { return m_default_inputs; }
	void set_input_defaults(const input_device_default *defaults) noexcept { m_default_inputs = defaults; }

	// configuration checks and object finders
	void validity_check(validity_checker &valid) const;
	bool findit(bool isvalidation) const;
	finder_base *register_auto_finder(finder_base &finder) noexcept;
	void register_callback(devcb_base &callback);

	// clock
	u32 configured_clock() const noexcept { return m_config_clock; }
	u32 unscaled_clock() const noexcept { return m_unscaled_clock; }
	u32 clock() const noexcept { return m_clock; }
	double clock_scale() const noexcept { return m_clock_scale; }
	attoseconds_t clock_period() const noexcept { return m_clock_period; }
	void set_unscaled_clock(u32 clock);
	void set_clock(u32 clock);
	void set_clock_scale(double scale);
	void calculate_derived_clock();
	attotime clocks_to_attotime(u64 clocks) const noexcept;
	u64 attotime_to_clocks(const attotime &duration) const noexcept;

	// timers
	emu_timer *timer_alloc(u32 id = 0, void *ptr = nullptr);
	void timer_set(const attotime &duration, u32 id = 0, int param = 0, void *ptr = nullptr);

	// State registration: every form ends in save_manager::save_memory with
	// the element size, count, block count and stride of the item (a stride
	// is counted in elements of the member, not in bytes). Each gives back a
	// reference that narrows what a loaded state may hold (range, index);
	// bools are held to 0 and 1 and times to their range without asking.
	template <typename ItemType>
	save_entry_ref save_item(ItemType &value, const char *valname, int index = 0)
	{
		if constexpr (std::is_same_v<std::remove_cv_t<ItemType>, attotime>)
		{
			save_attotime(&value, 1, valname, index);
			return save_entry_ref();
		}
		else if constexpr (std::is_array_v<ItemType> && std::is_same_v<std::remove_cv_t<std::remove_all_extents_t<ItemType> >, attotime>)
		{
			save_attotime(&value[0], u32(sizeof(ItemType) / sizeof(attotime)), valname, index);
			return save_entry_ref();
		}
		else if constexpr (is_vector<ItemType>::value)
		{
			using element = typename ItemType::value_type;
			static_assert(is_savable_element<element>(), "vector elements must be plain numbers");
			return save_block(valname, index, value.data(), sizeof(element), u32(value.size()), 1, 0, kind_of<element>());
		}
		else if constexpr (std::is_array_v<ItemType>)
		{
			using element = std::remove_all_extents_t<ItemType>;
			static_assert(is_savable_element<element>(), "array elements must be plain numbers");
			return save_block(valname, index, &value, sizeof(element), u32(sizeof(ItemType) / sizeof(element)), 1, 0, kind_of<element>());
		}
		else
		{
			static_assert(is_savable_element<ItemType>(), "only plain numbers, enums, unions, arrays, vectors and attotime can be saved");
			return save_block(valname, index, &value, sizeof(ItemType), 1, 1, 0, kind_of<ItemType>());
		}
	}

	// one member (a number or an array of numbers) of every element of an array of structures
	template <typename StructType, std::size_t N, typename MemberType>
	save_entry_ref save_item(StructType (&array)[N], MemberType StructType::*member, const char *valname, int index = 0)
	{
		using element = std::remove_all_extents_t<MemberType>;
		static_assert(is_savable_element<element>(), "members must be plain numbers or arrays of them");
		static_assert(sizeof(StructType) % sizeof(element) == 0, "the structure must be a whole number of member elements");
		return save_block(valname, index, &(array[0].*member), sizeof(element), u32(sizeof(MemberType) / sizeof(element)), u32(N), u32(sizeof(StructType) / sizeof(element)), kind_of<element>());
	}

	template <typename PointerType>
	save_entry_ref save_pointer(PointerType &ptr, const char *valname, u32 count, int index = 0)
	{
		using element = std::remove_pointer_t<decltype(pointer_of(ptr))>;
		static_assert(is_savable_element<element>(), "pointed-to elements must be plain numbers");
		return save_block(valname, index, pointer_of(ptr), sizeof(element), count, 1, 0, kind_of<element>());
	}

	// The device's log: "[tag] " and the message, to the machine's error-log
	// callbacks. With logging off nothing is formatted.
	template <typename Format, typename... Params>
	void logerror(Format &&fmt, Params &&...args) const
	{
		if (logging_allowed())
			vlogerror(util::make_format_argument_pack(std::forward<Format>(fmt), std::forward<Params>(args)...));
	}

protected:
	device_t(const machine_config &config, device_type type, const char *tag, device_t *owner, u32 clock);

	virtual const tiny_rom_entry *device_rom_region() const;
	virtual void device_add_mconfig(machine_config &config);
	virtual ioport_constructor device_input_ports() const;
	virtual void device_config_complete();
	virtual void device_validity_check(validity_checker &valid) const;
	virtual void device_resolve_objects();
	virtual void device_start() = 0;
	virtual void device_stop();
	virtual void device_reset();
	virtual void device_reset_after_children();
	virtual void device_pre_save();
	virtual void device_post_load();
	virtual void device_clock_changed();
	virtual void device_debug_setup();
	virtual void device_timer(emu_timer &timer, u32 id, int param, void *ptr);

private:
	// looks tags up without making a string of them
	struct tag_hash
	{
		using is_transparent = void;
		std::size_t operator()(std::string_view tag) const noexcept { return std::hash<std::string_view>()(tag); }
	};

	template <typename T> struct is_vector : std::false_type { };
	template <typename T, typename A> struct is_vector<std::vector<T, A> > : std::true_type { };

	template <typename T> static constexpr bool is_savable_element()
	{
		return std::is_arithmetic_v<T> || std::is_enum_v<T> || std::is_union_v<T>;
	}

	// bools are kept apart so that a load can hold them to 0 and 1
	enum class save_kind : u8 { UNSIGNED, SIGNED, FLOAT, BOOL };
	template <typename T> static constexpr save_kind kind_of()
	{
		using plain = std::remove_cv_t<T>;
		if constexpr (std::is_same_v<plain, bool>)
			return save_kind::BOOL;
		else if constexpr (std::is_floating_point_v<plain>)
			return save_kind::FLOAT;
		else if constexpr (std::is_enum_v<plain>)
			return std::is_signed_v<std::underlying_type_t<plain> > ? save_kind::SIGNED : save_kind::UNSIGNED;
		else if constexpr (std::is_integral_v<plain>)
			return std::is_signed_v<plain> ? save_kind::SIGNED : save_kind::UNSIGNED;
		else
			return save_kind::UNSIGNED;
	}

	template <typename T> static T *pointer_of(T *ptr) noexcept { return ptr; }
	template <typename T, typename D> static T *pointer_of(const std::unique_ptr<T[], D> &ptr) noexcept { return ptr.get(); }

	// the life-cycle steps the machine drives
	void set_machine(running_machine &machine);
	void resolve_pre_map();
	void resolve_post_map();
	void start();
	void stop();
	void reset();
	void pre_save();
	void post_load();
	void debug_setup();
	void notify_clock_changed();

	// configuration steps the machine configuration drives
	void add_machine_configuration(machine_config &config);
	void config_complete();
	device_t &add_subdevice(device_type type, const std::string &tag, u32 clock);
	void select_bios();

	bool logging_allowed() const noexcept;
	void vlogerror(const util::detail::format_argument_pack<std::ostream> &args) const;
	void reserve_log_buffer() const;
	util::basic_ovectorstream<char, std::char_traits<char>, std::allocator<char> > &log_buffer() const;
	save_entry_ref save_block(const char *valname, int index, void *base, u32 size, u32 count, u32 blockcount, u32 stride, save_kind kind);
	void save_attotime(attotime *values, u32 count, const char *valname, int index);
	u32 derived_clock(u32 code, u32 owner_clock) const;
	void apply_unscaled_clock(u32 clock);

	// the fields, in the order of the device's own description
	device_type m_type;
	device_t *m_owner;
	device_t *m_next = nullptr;
	subdevice_list m_subdevices;
	mutable std::unordered_map<std::string, device_t *, tag_hash, std::equal_to<> > m_tag_cache;
	interface_list m_interfaces;
	u32 m_config_clock;
	u32 m_unscaled_clock;
	u32 m_clock;
	double m_clock_scale = 1.0;
	attoseconds_t m_clock_period = 0;
	std::unique_ptr<device_debug> m_debug_state;
	const machine_config &m_config;
	const input_device_default *m_default_inputs = nullptr;
	u8 m_bios_selected = 0;
	u8 m_bios_default = 0;
	std::string m_bios_default_tag;
	running_machine *m_machine = nullptr;
	save_manager *m_save_manager = nullptr;
	std::string m_tag;
	std::string m_base_tag;
	bool m_configured = false;
	bool m_started = false;
	finder_base *m_finders = nullptr;
	mutable std::vector<rom_entry> m_rom_list;
	std::vector<devcb_base *> m_callbacks;
	// where log lines are formed, made on first use; held by pointer to keep
	// the stream header out of here
	mutable std::unique_ptr<util::basic_ovectorstream<char, std::char_traits<char>, std::allocator<char> > > m_log_buffer;
};


namespace emu::detail {

template <class DeviceClass>
std::unique_ptr<device_t> create_device(const device_type_impl_base &type, const machine_config &config, const char *tag, device_t *owner, u32 clock)
{
	static_assert(std::is_base_of_v<device_t, DeviceClass>, "device classes derive from device_t");
	static_assert(alignof(DeviceClass) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__, "over-aligned device classes are not supported");
	(void)type;
	void *const storage = ::operator new(sizeof(DeviceClass));
	std::memset(storage, 0, sizeof(DeviceClass));
	try
	{
		return std::unique_ptr<device_t>(new (storage) DeviceClass(config, tag, owner, clock));
	}
	catch (...)
	{
		::operator delete(storage);
		throw;
	}
}

template <class DriverClass>
std::unique_ptr<device_t> create_driver(const device_type_impl_base &type, const machine_config &config, const char *tag, device_t *owner, u32 clock)
{
	static_assert(std::is_base_of_v<device_t, DriverClass>, "driver classes derive from device_t");
	static_assert(alignof(DriverClass) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__, "over-aligned driver classes are not supported");
	(void)owner;
	(void)clock;
	void *const storage = ::operator new(sizeof(DriverClass));
	std::memset(storage, 0, sizeof(DriverClass));
	try
	{
		return std::unique_ptr<device_t>(new (storage) DriverClass(config, type, tag));
	}
	catch (...)
	{
		::operator delete(storage);
		throw;
	}
}

} // namespace emu::detail


//**************************************************************************
//  TREE WALKS
//**************************************************************************

// Pre-order over a device and its descendants: a device before its children,
// children in the order they were added, never deeper than maxdepth below the
// root and never outside the root's subtree.
class device_iterator
{
public:
	class iterator
	{
	public:
		using iterator_category = std::forward_iterator_tag;
		using value_type = device_t;
		using difference_type = std::ptrdiff_t;
		using pointer = device_t *;
		using reference = device_t &;

		iterator() noexcept = default;
		iterator(device_t *root, int maxdepth) noexcept : m_root(root), m_current(root), m_maxdepth(maxdepth) { }

		reference operator*() const noexcept { return *m_current; }
		pointer operator->() const noexcept { return m_current; }
		iterator &operator++() noexcept { advance(); return *this; }
		iterator operator++(int) noexcept { iterator const result(*this); advance(); return result; }
		bool operator==(const iterator &that) const noexcept { return m_current == that.m_current; }
		int depth() const noexcept { return m_depth; }

	private:
		void advance() noexcept
		{
			if ((m_depth < m_maxdepth) && m_current->subdevices().first())
			{
				m_current = m_current->subdevices().first();
				++m_depth;
				return;
			}
			while ((m_current != m_root) && !m_current->next())
			{
				m_current = m_current->owner();
				--m_depth;
			}
			m_current = (m_current == m_root) ? nullptr : m_current->next();
		}

		device_t *m_root = nullptr;
		device_t *m_current = nullptr;
		int m_maxdepth = 0;
		int m_depth = 0;
	};

	explicit device_iterator(device_t &root, int maxdepth = 255) noexcept : m_root(root), m_maxdepth(maxdepth) { }

	iterator begin() const noexcept { return iterator(&m_root, m_maxdepth); }
	iterator end() const noexcept { return iterator(); }

	int count() const noexcept { return int(std::distance(begin(), end())); }

	device_t *first() const noexcept { return &m_root; }

private:
	device_t &m_root;
	int m_maxdepth;
};

namespace emu::detail {

// The same walk, over the devices Filter::match takes, yielding what it
// returns for each (null for a device it passes over).
template <class Filter>
class filtered_device_walk
{
public:
	using value_type = typename Filter::value_type;

	class iterator
	{
	public:
		using iterator_category = std::forward_iterator_tag;
		using value_type = typename Filter::value_type;
		using difference_type = std::ptrdiff_t;
		using pointer = value_type *;
		using reference = value_type &;

		iterator() noexcept = default;
		explicit iterator(device_iterator::iterator it) noexcept : m_it(it) { skip(); }

		reference operator*() const noexcept { return *m_match; }
		pointer operator->() const noexcept { return m_match; }
		iterator &operator++() noexcept { ++m_it; skip(); return *this; }
		iterator operator++(int) noexcept { iterator const result(*this); ++*this; return result; }
		bool operator==(const iterator &that) const noexcept { return m_it == that.m_it; }

	private:
		void skip() noexcept
		{
			m_match = nullptr;
			while ((m_it != device_iterator::iterator()) && !(m_match = Filter::match(*m_it)))
				++m_it;
		}

		device_iterator::iterator m_it;
		value_type *m_match = nullptr;
	};

	explicit filtered_device_walk(device_t &root, int maxdepth = 255) noexcept : m_walk(root, maxdepth) { }

	iterator begin() const noexcept { return iterator(m_walk.begin()); }
	iterator end() const noexcept { return iterator(m_walk.end()); }

	int count() const noexcept { return int(std::distance(begin(), end())); }

	value_type *first() const noexcept
	{
		iterator const it = begin();
		return (it != end()) ? &*it : nullptr;
	}

private:
	device_iterator m_walk;
};

template <class DeviceClass>
struct device_type_filter
{
	using value_type = DeviceClass;
	static DeviceClass *match(device_t &device) noexcept
	{
		return (device.type().type() == typeid(DeviceClass)) ? static_cast<DeviceClass *>(&device) : nullptr;
	}
};

template <class InterfaceClass>
struct device_interface_filter
{
	using value_type = InterfaceClass;
	static InterfaceClass *match(device_t &device) noexcept
	{
		return dynamic_cast<InterfaceClass *>(&device);
	}
};

} // namespace emu::detail

// The walk over the devices whose run-time type is exactly DeviceClass.
template <class DeviceClass>
class device_type_iterator : public emu::detail::filtered_device_walk<emu::detail::device_type_filter<DeviceClass> >
{
public:
	using emu::detail::filtered_device_walk<emu::detail::device_type_filter<DeviceClass> >::filtered_device_walk;
};

// The walk over the devices that have the mix-in InterfaceClass, yielding the mix-in.
template <class InterfaceClass>
class device_interface_iterator : public emu::detail::filtered_device_walk<emu::detail::device_interface_filter<InterfaceClass> >
{
public:
	using emu::detail::filtered_device_walk<emu::detail::device_interface_filter<InterfaceClass> >::filtered_device_walk;
};

#endif // VEXO_EMU_DEVICE_H
