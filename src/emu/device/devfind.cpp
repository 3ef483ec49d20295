// Object finders: resolution, validation and the reports of what is missing.
#include "devfind.h"

#include "dimemory.h"
#include "machine/validity.h"
#include "mconfig.h"
#include "media/romentry.h"
#include "memory/emumem.h"
#include "subtagmatch.h"

#include "osdcore.h"
#include "strformat.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

finder_base::finder_base(device_t &base, const char *tag)
	: m_next(base.register_auto_finder(*this))
	, m_base(base)
{
	assign_tag(tag);
}

finder_base::~finder_base() = default;

void finder_base::set_tag(const char *tag)
{
	device_t *const current = m_base.get().mconfig().current_device();
	if (current)
		m_base = *current;
	assign_tag(tag);
}

// A tag built at run time may go before the finder does, so it is copied;
// the placeholder every callback's space finder starts with is constant and
// too long to copy without allocating.
void finder_base::assign_tag(const char *tag)
{
	if (!tag || !std::strcmp(tag, DUMMY_TAG))
	{
		m_tag_text.clear();
		m_tag = tag ? DUMMY_TAG : nullptr;
		return;
	}
	m_tag_text.assign(tag);
	m_tag = m_tag_text.c_str();
}

// a tag with the placeholder's text is always kept as the placeholder itself
bool finder_base::has_dummy_tag() const noexcept
{
	return m_tag == DUMMY_TAG;
}

void finder_base::printf_warning(const char *format, ...) const
{
	char buffer[1024];
	va_list args;
	va_start(args, format);
	std::vsnprintf(buffer, sizeof(buffer), format, args);
	va_end(args);
	osd_printf_warning("%s", buffer);
}

bool finder_base::report_missing(bool found, const char *objname, bool required) const
{
	bool const dummy = has_dummy_tag();
	if (required && dummy)
	{
		osd_printf_error("Tag not defined for required %s\n", objname);
		return false;
	}
	// an optional object left untagged has nothing to report (every
	// callback carries such a finder)
	if (found || (!required && dummy))
		return true;

	std::string const fulltag = m_base.get().subtag(m_tag);
	if (required)
	{
		osd_printf_error("Required %s '%s' not found\n", objname, fulltag);
		return false;
	}
	osd_printf_verbose("Optional %s '%s' not found\n", objname, fulltag);
	return true;
}

void *finder_base::find_memregion(u8 width, std::size_t &length, bool required) const
{
	memory_region *const region = m_base.get().memregion(m_tag);
	if (!region)
	{
		length = 0;
		return nullptr;
	}

	if (region->bytewidth() != width)
	{
		if (required)
			printf_warning("Region '%s' found but is width %d, not %d as requested\n", m_tag, region->bitwidth(), width * 8);
		length = 0;
		return nullptr;
	}

	std::size_t const entries = region->bytes() / width;
	if (length && (length != entries))
	{
		if (required)
			printf_warning("Region '%s' found but has %d bytes, not %ld as requested\n", m_tag, int(region->bytes()), long(length * width));
		length = 0;
		return nullptr;
	}

	length = entries;
	return region->base();
}

namespace {

// The length of the first region of the configuration with this full tag and
// a length: a device's first region of the tag stands for the device, and a
// later device's is tried when it has none. 0 when there is none.
u32 declared_region_length(const machine_config &config, const std::string &fulltag)
{
	// the validity checks have the configuration's regions at hand
	if (const auto *const regions = validity_checker::checked_rom_regions(config))
	{
		const device_t *matched = nullptr;
		for (const validity_checker::rom_region_record &region : *regions)
		{
			if ((region.device == matched) || (region.fulltag != fulltag))
				continue;
			if (region.entry->length)
				return region.entry->length;
			matched = region.device;
		}
		return 0;
	}

	u32 found_length = 0;
	for (device_t &device : device_iterator(config.root_device()))
	{
		const tiny_rom_entry *const entries = device.rom_region();
		if (!entries)
			continue;
		for (const tiny_rom_entry *entry = entries; entry->type() != ROMENTRYTYPE_END; ++entry)
		{
			if ((entry->type() != ROMENTRYTYPE_REGION) || !entry->name || !subtag_is(device, entry->name, fulltag))
				continue;
			found_length = entry->length;
			break;
		}
		if (found_length)
			break;
	}
	return found_length;
}

} // anonymous namespace

bool finder_base::validate_memregion(std::size_t bytes, bool required) const
{
	std::string const fulltag = m_base.get().subtag(m_tag);
	u32 const found_length = declared_region_length(m_base.get().mconfig(), fulltag);
	if (found_length)
	{
		if (!bytes || (bytes == found_length))
			return true;
		printf_warning("Region '%s' found but has %ld bytes, not %ld as requested\n", fulltag.c_str(), long(found_length), long(bytes));
	}
	return report_missing(false, "memory region", required);
}

void *finder_base::find_memshare(u8 width, std::size_t &bytes, bool required) const
{
	memory_share *const share = m_base.get().memshare(m_tag);
	if (!share)
		return nullptr;

	if (width && (share->bitwidth() != width))
	{
		if (required)
			printf_warning("Shared ptr '%s' found but is width %d, not %d as requested\n", m_tag, share->bitwidth(), width);
		return nullptr;
	}

	bytes = share->bytes();
	return share->ptr();
}

bool finder_base::validate_addrspace(int spacenum, u8 width, bool required) const
{
	bool found = false;
	device_t *const device = uncached_subdevice(m_base, m_tag);
	device_memory_interface *const memory = device ? device->interfaces().memory() : nullptr;
	if (device && !memory)
	{
		if (required)
			printf_warning("Device '%s' found but lacks memory interface\n", m_tag);
	}
	else if (memory)
	{
		const address_space_config *const config = memory->space_config(spacenum);
		if (!config)
		{
			if (required)
				printf_warning("Device '%s' found but lacks address space #%d\n", m_tag, spacenum);
		}
		else if (width && (width != config->data_width()))
		{
			if (required)
				printf_warning("Device '%s' found but space #%d has the wrong data width (expected %d, found %d)\n", m_tag, spacenum, width, config->data_width());
		}
		else
		{
			found = true;
		}
	}
	return report_missing(found, "address space", required);
}

address_space *finder_base::find_addrspace(int spacenum, u8 width, bool required) const
{
	device_t *const device = m_base.get().subdevice(m_tag);
	if (!device)
		return nullptr;

	device_memory_interface *const memory = device->interfaces().memory();
	if (!memory)
	{
		if (required)
			printf_warning("Device '%s' found but lacks memory interface\n", m_tag);
		return nullptr;
	}

	if (!memory->has_space(spacenum))
	{
		if (required)
			printf_warning("Device '%s' found but lacks address space #%d\n", m_tag, spacenum);
		return nullptr;
	}

	address_space &space = memory->space(spacenum);
	if (width && (width != space.data_width()))
	{
		if (required)
			printf_warning("Device '%s' found but address space #%d has the wrong data width (expected %d, found %d)\n", m_tag, spacenum, width, space.data_width());
		return nullptr;
	}
	return &space;
}

std::string finder_array_tag(const char *format, unsigned index)
{
	return util::string_format(format, index);
}
