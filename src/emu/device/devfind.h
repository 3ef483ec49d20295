// Object finders: members of a device that name another object by tag while
// the machine is configured, and point to it once the machine runs.
#ifndef VEXO_EMU_DEVFIND_H
#define VEXO_EMU_DEVFIND_H

#include "device.h"
#include "input/ioport.h"

#include "coretypes.h"

#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class address_space;

// The device a tag names relative to the base, as device_t::subdevice finds
// it but without adding to the base's cache of look-ups: the validity checks
// ask for the tags of a configuration that is dropped soon after, mostly
// once each.
device_t *uncached_subdevice(const device_t &base, const char *tag);

// A finder sits in a singly linked list that device_t walks from m_finders through next().
// Configuration gives it a base and a tag, and device_t::findit later calls findit() along the
// list: with true to check the configuration, with false to look up the real object. The typed
// subclasses below keep the pointer; this class keeps the tag, the base and the look-ups that need
// no template parameter.
class finder_base
{
public:
	// the tag of a finder built without a real one; compared by text
	static constexpr char DUMMY_TAG[] = "finder_dummy_tag";

	// A copy would be wrong twice: m_tag can point into this object's own m_tag_text, and the
	// device's list holds the finder by address.
	finder_base(const finder_base &) = delete;
	finder_base &operator=(const finder_base &) = delete;
	virtual ~finder_base();

	// A false result fails the device: device_t::findit combines the results, and resolve_post_map
	// throws when the outcome is false. With isvalidation true, the memory, port and address space
	// finders below leave their target alone.
	virtual bool findit(bool isvalidation) = 0;
	virtual void end_configuration() = 0;

	finder_base *next() const noexcept { return m_next; }
	const char *finder_tag() const noexcept { return m_tag; }
	std::pair<device_t &, const char *> finder_target() const noexcept { return { m_base, m_tag }; }
	// The finders below set this in findit(false) whether or not the look-up succeeds; found()
	// tells if there is an object.
	bool resolved() const noexcept { return m_resolved; }
	bool has_dummy_tag() const noexcept;

	// For configuration code: the tag is relative to the device being
	// configured. The finder keeps its own copy of the text.
	void set_tag(const char *tag);
	// Moves the look-up to another base, but not the finder to another list: m_next is fixed at
	// construction, so the device whose list holds the finder still resolves it.
	void set_tag(device_t &base, const char *tag) { m_base = base; assign_tag(tag); }
	void set_tag(const finder_base &finder) { m_base = finder.m_base; assign_tag(finder.m_tag); }

protected:
	finder_base(device_t &base, const char *tag);

	// the result of a resolution, saying what was missing
	bool report_missing(bool found, const char *objname, bool required) const;

	void printf_warning(const char *format, ...) const __attribute__((format(printf, 2, 3)));

	// the region's data in elements of width bytes; length in elements, in and out
	void *find_memregion(u8 width, std::size_t &length, bool required) const;
	// checks a region against the ROM descriptions of the configuration
	bool validate_memregion(std::size_t bytes, bool required) const;
	// the share's data, width in bits; bytes is set when found
	void *find_memshare(u8 width, std::size_t &bytes, bool required) const;
	bool validate_addrspace(int spacenum, u8 width, bool required) const;
	address_space *find_addrspace(int spacenum, u8 width, bool required) const;

	// device_t::register_auto_finder puts a new finder at the head and returns the former head, so
	// the links lead from newer to older finders.
	finder_base *const m_next;
	// A wrapper instead of a plain reference, because set_tag has to rebind it.
	std::reference_wrapper<device_t> m_base;
	const char *m_tag = nullptr;  // into m_tag_text, DUMMY_TAG or null
	bool m_resolved = false;

private:
	void assign_tag(const char *tag);

	std::string m_tag_text;
};


// Adds the typed target. The pointer is null before resolution, after a failed one and after
// end_configuration(). Neither operator-> nor the conversion checks it, so code using an optional
// finder must test found() first.
template <class ObjectClass, bool Required>
class object_finder_base : public finder_base
{
public:
	ObjectClass *target() const noexcept { return m_target; }
	bool found() const noexcept { return m_target != nullptr; }
	operator ObjectClass *() const noexcept { return m_target; }
	virtual ObjectClass *operator->() const { return m_target; }

	// Whatever the finder pointed to during configuration is dropped here;
	// device_t::add_machine_configuration calls it once device_add_mconfig() has returned.
	void end_configuration() override { m_target = nullptr; }

protected:
	object_finder_base(device_t &base, const char *tag) : finder_base(base, tag) { }

	ObjectClass *m_target = nullptr;
};


// Searches the device tree, which already exists while a configuration is checked. Unlike the
// finders below, it therefore sets m_target during validation as well.
template <class DeviceClass, bool Required>
class device_finder : public object_finder_base<DeviceClass, Required>
{
public:
	explicit device_finder(device_t &base, const char *tag = finder_base::DUMMY_TAG)
		: object_finder_base<DeviceClass, Required>(base, tag)
	{
	}

	bool findit(bool isvalidation) override
	{
		// Only a real resolution sets the flag; a validation pass may fill in the target but
		// leaves the flag as it was.
		if (!isvalidation)
			this->m_resolved = true;
		this->m_target = nullptr;
		// a finder left at the placeholder (every callback's space finder) names no device
		device_t *device = nullptr;
		// Comparing addresses is enough, since a placeholder tag is DUMMY_TAG itself and not a
		// copy of its text. An empty tag is no placeholder: both look-ups return the base for it,
		// so a finder can name its own base.
		if (this->m_tag != finder_base::DUMMY_TAG)
			device = isvalidation ? uncached_subdevice(this->m_base, this->m_tag) : this->m_base.get().subdevice(this->m_tag);
		if (device)
		{
			// The cast gives null when a device exists under the tag but is not a DeviceClass.
			// That earns a warning of its own and then counts as not found.
			this->m_target = dynamic_cast<DeviceClass *>(device);
			if (!this->m_target)
				this->printf_warning("Device '%s' found but is of incorrect type (actual type is %s)\n", device->tag(), device->name());
		}
		return this->report_missing(this->m_target != nullptr, "device", Required);
	}
};

// The two names differ only in the Required flag, which findit() hands to report_missing().
template <class DeviceClass> using optional_device = device_finder<DeviceClass, false>;
template <class DeviceClass> using required_device = device_finder<DeviceClass, true>;


template <bool Required>
class memory_region_finder : public object_finder_base<memory_region, Required>
{
public:
	explicit memory_region_finder(device_t &base, const char *tag = finder_base::DUMMY_TAG)
		: object_finder_base<memory_region, Required>(base, tag)
	{
	}

	bool findit(bool isvalidation) override
	{
		// Regions are reached through a running machine, so validation looks at the ROM
		// descriptions instead. This finder asks for no particular size, hence the 0 bytes.
		if (isvalidation)
			return this->validate_memregion(0, Required);
		this->m_resolved = true;
		// memregion() completes the tag relative to the base and returns null while the base has
		// no machine.
		this->m_target = this->m_base.get().memregion(this->m_tag);
		return this->report_missing(this->m_target != nullptr, "memory region", Required);
	}
};

using optional_memory_region = memory_region_finder<false>;
using required_memory_region = memory_region_finder<true>;


template <bool Required>
class memory_bank_finder : public object_finder_base<memory_bank, Required>
{
public:
	explicit memory_bank_finder(device_t &base, const char *tag = finder_base::DUMMY_TAG)
		: object_finder_base<memory_bank, Required>(base, tag)
	{
	}

	bool findit(bool isvalidation) override
	{
		// Passes without a look-up, as membank() needs a machine. A wrong bank tag therefore shows
		// only in the real resolution.
		if (isvalidation)
			return true;
		this->m_resolved = true;
		this->m_target = this->m_base.get().membank(this->m_tag);
		return this->report_missing(this->m_target != nullptr, "memory bank", Required);
	}
};

using optional_memory_bank = memory_bank_finder<false>;
using required_memory_bank = memory_bank_finder<true>;


template <bool Required>
class ioport_finder : public object_finder_base<ioport_port, Required>
{
public:
	explicit ioport_finder(device_t &base, const char *tag = finder_base::DUMMY_TAG)
		: object_finder_base<ioport_port, Required>(base, tag)
	{
	}

	// the port's value, or defval when there is no port
	ioport_value read_safe(ioport_value defval) const { return this->m_target ? this->m_target->read() : defval; }

	bool findit(bool isvalidation) override
	{
		// Ports, too, are reached through the machine, so a wrong tag is not noticed during
		// validation.
		if (isvalidation)
			return true;
		this->m_resolved = true;
		this->m_target = this->m_base.get().ioport(this->m_tag);
		return this->report_missing(this->m_target != nullptr, "I/O port", Required);
	}
};

using optional_ioport = ioport_finder<false>;
using required_ioport = ioport_finder<true>;


// A space is identified by tag and space number together; the expected data width goes along with
// them to both the validation and the look-up.
template <bool Required>
class address_space_finder : public object_finder_base<address_space, Required>
{
public:
	address_space_finder(device_t &base, const char *tag, int spacenum, u8 width = 0)
		: object_finder_base<address_space, Required>(base, tag)
		, m_spacenum(spacenum)
		, m_data_width(width)
	{
	}

	using finder_base::set_tag;
	// These forms change tag and space number together. They would hide the base class's forms
	// without the using declaration; those leave m_spacenum as it is.
	void set_tag(const char *tag, int spacenum) { finder_base::set_tag(tag); m_spacenum = spacenum; }
	void set_tag(device_t &base, const char *tag, int spacenum) { finder_base::set_tag(base, tag); m_spacenum = spacenum; }
	void set_tag(const finder_base &finder, int spacenum) { finder_base::set_tag(finder); m_spacenum = spacenum; }
	// Takes effect at the next findit(); a target already found is not checked against the new
	// width.
	void set_data_width(u8 width) noexcept { m_data_width = width; }
	int spacenum() const noexcept { return m_spacenum; }

	bool findit(bool isvalidation) override
	{
		if (isvalidation)
			return this->validate_addrspace(m_spacenum, m_data_width, Required);
		this->m_resolved = true;
		this->m_target = this->find_addrspace(m_spacenum, m_data_width, Required);
		return this->report_missing(this->m_target != nullptr, "address space", Required);
	}

private:
	s32 m_spacenum;
	u8 m_data_width;
};

using optional_address_space = address_space_finder<false>;
using required_address_space = address_space_finder<true>;


// Points straight at a region's data, seen as an array of PointerType. Lengths are counted in
// elements, except in bytes().
template <typename PointerType, bool Required>
class region_ptr_finder : public object_finder_base<PointerType, Required>
{
public:
	explicit region_ptr_finder(device_t &base, const char *tag = finder_base::DUMMY_TAG, std::size_t length = 0)
		: object_finder_base<PointerType, Required>(base, tag)
		, m_desired_length(length)
	{
	}

	// Neither the pointer nor the index is checked: the region must have been found and the index
	// must lie within length().
	PointerType &operator[](int index) const { return this->m_target[index]; }
	std::size_t length() const noexcept { return m_length; }
	u32 bytes() const noexcept { return u32(m_length * sizeof(PointerType)); }
	// Works as an index mask when the length is a power of two: 0x4000 elements give 0x3fff. With
	// a length of 0 the subtraction wraps to 0xffffffff, which masks nothing.
	u32 mask() const noexcept { return u32(m_length) - 1; }

	bool findit(bool isvalidation) override
	{
		// Descriptions are measured in bytes, so the element count is converted: 0x100 elements of
		// a 32-bit type ask for 0x400 bytes.
		if (isvalidation)
			return this->validate_memregion(m_desired_length * sizeof(PointerType), Required);
		this->m_resolved = true;
		// find_memregion() reads the wanted length from this variable and writes the actual one
		// back. Starting from m_desired_length keeps a second resolution from asking for the
		// length the first one found.
		m_length = m_desired_length;
		this->m_target = static_cast<PointerType *>(this->find_memregion(sizeof(PointerType), m_length, Required));
		return this->report_missing(this->m_target != nullptr, "memory region", Required);
	}

private:
	std::size_t m_desired_length;
	std::size_t m_length = 0;
};

template <typename PointerType> using optional_region_ptr = region_ptr_finder<PointerType, false>;
template <typename PointerType> using required_region_ptr = region_ptr_finder<PointerType, true>;


// The target has three possible sources: findit() looks up a memory share, set_target() takes
// memory from outside and allocate() creates its own. The latest call decides.
template <typename PointerType, bool Required>
class shared_ptr_finder : public object_finder_base<PointerType, Required>
{
public:
	// The default width is the element size in bits, 16 for a u16, because find_memshare() counts
	// in bits where find_memregion() counts in bytes.
	explicit shared_ptr_finder(device_t &base, const char *tag = finder_base::DUMMY_TAG, u8 width = sizeof(PointerType) * 8)
		: object_finder_base<PointerType, Required>(base, tag)
		, m_width(width)
	{
	}

	PointerType &operator[](int index) const { return this->m_target[index]; }
	std::size_t bytes() const noexcept { return m_bytes; }
	u32 mask() const noexcept { return u32(m_bytes) - 1; }

	// The finder does not take ownership: the memory must outlive its use through the finder.
	void set_target(PointerType *target, std::size_t bytes) noexcept { this->m_target = target; m_bytes = bytes; }

	// Memory of the finder's own, zero-filled and part of the saved state
	// under the finder's tag.
	void allocate(u32 entries)
	{
		// Call this after resolution, for instance from device_start(), since findit(false)
		// replaces m_target with the result of the share look-up. The target points into the
		// vector, so growing it again would leave earlier copies of the pointer dangling.
		m_allocated.resize(entries);
		this->m_target = m_allocated.data();
		m_bytes = std::size_t(entries) * sizeof(PointerType);
		this->m_base.get().save_item(m_allocated, this->m_tag);
	}

	bool findit(bool isvalidation) override
	{
		// Nothing is checked here; a missing share shows only in the real resolution.
		if (isvalidation)
			return true;
		this->m_resolved = true;
		this->m_target = static_cast<PointerType *>(this->find_memshare(m_width, m_bytes, Required));
		return this->report_missing(this->m_target != nullptr, "shared pointer", Required);
	}

private:
	u8 m_width;
	std::size_t m_bytes = 0;
	std::vector<PointerType> m_allocated;
};

template <typename PointerType> using optional_shared_ptr = shared_ptr_finder<PointerType, false>;
template <typename PointerType> using required_shared_ptr = shared_ptr_finder<PointerType, true>;


// the tag of an array finder's element: format given index, printf-style ("rombank%u")
std::string finder_array_tag(const char *format, unsigned index);

// Count finders of one kind whose tags are made from one format: element i
// takes index i + 1 ("cat702_%u" names "cat702_1" and "cat702_2"). The array
// owns the formatted texts; arguments after the format go to every element.
template <class FinderClass, unsigned Count>
class object_array_finder
{
public:
	// Delegates with the sequence 0 to Count - 1. Finders can be neither copied nor assigned, so
	// the array has to be built in place by one initialiser instead of being filled in a loop.
	template <typename... Params>
	object_array_finder(device_t &base, const char *format, const Params &...args)
		: object_array_finder(std::make_integer_sequence<unsigned, Count>(), base, format, args...)
	{
	}

	static constexpr unsigned size() noexcept { return Count; }
	// Indices start at 0 although the tags start at 1: element 0 of "cat702_%u" is the finder for
	// "cat702_1". The index is not checked.
	FinderClass &operator[](unsigned index) noexcept { return m_array[index]; }
	const FinderClass &operator[](unsigned index) const noexcept { return m_array[index]; }
	auto begin() noexcept { return m_array.begin(); }
	auto end() noexcept { return m_array.end(); }
	auto begin() const noexcept { return m_array.begin(); }
	auto end() const noexcept { return m_array.end(); }
	const char *tag(unsigned index) const noexcept { return m_tag[index].c_str(); }

private:
	// With Count 2 the pack is 0, 1, and the texts are formatted with 1 and 2. Each finder is then
	// built from the text at its own position.
	template <unsigned... Index, typename... Params>
	object_array_finder(std::integer_sequence<unsigned, Index...>, device_t &base, const char *format, const Params &...args)
		: m_tag{ { finder_array_tag(format, Index + 1)... } }
		, m_array{ { FinderClass(base, m_tag[Index].c_str(), args...)... } }
	{
	}

	// Must stay declared before m_array: members are initialised in order of declaration, and the
	// finders are constructed from these texts.
	const std::array<std::string, Count> m_tag;
	std::array<FinderClass, Count> m_array;
};

template <class DeviceClass, unsigned Count> using optional_device_array = object_array_finder<optional_device<DeviceClass>, Count>;
template <class DeviceClass, unsigned Count> using required_device_array = object_array_finder<required_device<DeviceClass>, Count>;
template <unsigned Count> using optional_memory_region_array = object_array_finder<optional_memory_region, Count>;
template <unsigned Count> using required_memory_region_array = object_array_finder<required_memory_region, Count>;
template <unsigned Count> using optional_memory_bank_array = object_array_finder<optional_memory_bank, Count>;
template <unsigned Count> using required_memory_bank_array = object_array_finder<required_memory_bank, Count>;
template <unsigned Count> using optional_ioport_array = object_array_finder<optional_ioport, Count>;
template <unsigned Count> using required_ioport_array = object_array_finder<required_ioport, Count>;
template <typename PointerType, unsigned Count> using optional_region_ptr_array = object_array_finder<optional_region_ptr<PointerType>, Count>;
template <typename PointerType, unsigned Count> using required_region_ptr_array = object_array_finder<required_region_ptr<PointerType>, Count>;
template <typename PointerType, unsigned Count> using optional_shared_ptr_array = object_array_finder<optional_shared_ptr<PointerType>, Count>;
template <typename PointerType, unsigned Count> using required_shared_ptr_array = object_array_finder<required_shared_ptr<PointerType>, Count>;

#endif // VEXO_EMU_DEVFIND_H
