// Loading a machine's ROM regions and disks: BIOS choice, the walk over every
// device's definition, interleaved placement, verification and the report.
#include "romload.h"

#include "device/device.h"
#include "device/dimemory.h"
#include "device/dislot.h"
#include "device/driver.h"
#include "device/gamedrv.h"
#include "emucore.h"
#include "machine/drivenum.h"
#include "machine/emuopts.h"
#include "machine/fileio.h"
#include "machine/machine.h"
#include "machine/parameters.h"
#include "memory/emumem.h"
#include "softlist_dev.h"
#include "standin.h"
#include "ui/uimain.h"

#include "corestr.h"
#include "strformat.h"

#include "osdcore.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <list>
#include <map>
#include <optional>
#include <set>

namespace {

// Handed to the fatal error that ends a load whose required files are missing; a load with mere
// warnings does not use it.
constexpr int EXIT_CODE_MISSING_FILES = 2;

// regions up to this size are cleared here, larger ones come cleared from the memory system
constexpr u32 REGION_CLEAR_BYTES = 0x400000;

// interleaved pieces pass through a buffer of this size, cut to whole groups
constexpr u32 SCRATCH_BYTES = 0x40000;

// A region's entries run up to the next region, the first parameter or the end entry. Loops over
// them test nothing else, so they rely on the list having its end entry.
bool ends_walk(const rom_entry &entry)
{
	u32 const type = entry.type();
	return (type == ROMENTRYTYPE_REGION) || (type == ROMENTRYTYPE_END) || (type == ROMENTRYTYPE_PARAMETER);
}

bool is_piece_continuation(const rom_entry &entry)
{
	return (entry.type() == ROMENTRYTYPE_CONTINUE) || (entry.type() == ROMENTRYTYPE_IGNORE);
}

// Entry number 0 fits whichever BIOS is chosen. With 0 as the chosen BIOS, as for software items,
// entries tied to a numbered BIOS are left out.
bool bios_matches(u32 flags, u8 bios)
{
	u8 const entry_bios = rom_file_bios(flags);
	return !entry_bios || (entry_bios == bios);
}

// a fill value or copy offset: C notation, "0x" honoured; a negative or
// unreadable text comes out too large to pass any bounds check
u64 entry_number(const rom_entry &entry)
{
	// strtoull accepts a minus sign and negates in unsigned arithmetic, so "-18446744073709551615"
	// would come out as 1 and could pass as an offset. The sign is therefore caught before the
	// conversion.
	const char *const text = entry.hashdata().c_str();
	if (*text == '-')
		return ~u64(0);
	return std::strtoull(text, nullptr, 0);
}

// The one value every byte of the file holds, from its start: a file
// that is nothing but that is a placeholder someone made, not a dump.
std::optional<u8> blank_fill(emu_file &file)
{
	// The read position is left wherever the search stopped, so a caller that goes on reading must
	// seek first. An empty file gives no value, the same as a file with two different bytes.
	file.seek(0, SEEK_SET);
	std::vector<u8> chunk(0x10000);
	std::optional<u8> fill;
	for (u32 got; (got = file.read(chunk.data(), u32(chunk.size()))) != 0; )
	{
		if (!fill)
			fill = chunk[0];
		// The last read may fill just part of the chunk, with bytes of the read before it still
		// behind, so the comparison stops at the count read.
		if (std::any_of(chunk.begin(), chunk.begin() + got, [value = *fill] (u8 byte) { return byte != value; }))
			return std::nullopt;
	}
	return fill;
}

// a file byte's selected bits into a target byte; a full mask stores the byte
inline u8 merge_bits(u8 target, u8 value, u8 mask, unsigned shift)
{
	// Bits outside the mask keep what an earlier file put there: target 0x0f, value 0x0a, shift 4
	// and mask 0xf0 give 0x0f | 0xa0 = 0xaf.
	return (mask == 0xff) ? value : u8((target & ~mask) | ((value << shift) & mask));
}

// Places whole groups from a pass buffer, the group size, order, bit merge
// and packing fixed at compile time where they matter, so that the common
// layouts run as tight loops. Group 0: a size known only at run time.
using byte_placement = void (*)(u8 *dest, const u8 *src, u32 groups, u32 groupsize, u32 stride, u8 mask, unsigned shift);

// The caller has checked the bounds; none are checked here. The two buffers must not overlap, as
// __restrict promises. With groups of 2, a stride of 4 and reversed order, source bytes 1 2 3 4
// land at offsets 1, 0, 5 and 4, and offsets 2 and 3 stay untouched for another file. The stride
// is not read in the packed forms, nor the mask and shift in the unmasked ones.
template <unsigned Group, bool Reversed, bool Masked, bool Packed>
void place_groups(u8 *__restrict dest, const u8 *__restrict src, u32 groups, u32 groupsize, u32 stride, u8 mask, unsigned shift)
{
	if constexpr ((Group == 1) && Masked && Packed)
	{
		// eight bytes at a time: bits a shift carries into the next byte fall outside its mask
		u64 const wide_mask = u64(mask) * 0x0101010101010101U;
		// With shift 4 and mask 0xf0, source bytes 0xab 0xcd load as 0xcdab on a little-endian
		// host; shifted and masked they give 0xd0b0, stored as 0xb0 0xd0, the same as two single
		// steps. The copies through memcpy allow addresses that are not aligned to eight bytes.
		u32 i = 0;
		for (; (i + 8) <= groups; i += 8)
		{
			u64 value, target;
			std::memcpy(&value, src + i, 8);
			std::memcpy(&target, dest + i, 8);
			target = (target & ~wide_mask) | ((value << shift) & wide_mask);
			std::memcpy(dest + i, &target, 8);
		}
		// The up to seven bytes left over go one at a time, so nothing past the last group is read
		// or written.
		for (; i < groups; ++i)
			dest[i] = u8((dest[i] & ~mask) | ((src[i] << shift) & mask));
		return;
	}
	u32 const size = Group ? Group : groupsize;
	u32 const step = Packed ? size : stride;
	for (u32 g = 0; g < groups; ++g, src += size, dest += step)
	{
		for (u32 i = 0; i < size; ++i)
		{
			u8 &target = dest[Reversed ? (size - 1 - i) : i];
			target = Masked ? u8((target & ~mask) | ((src[i] << shift) & mask)) : src[i];
		}
	}
}

template <unsigned Group, bool Reversed>
byte_placement choose_merge(bool masked, bool packed)
{
	if (masked)
		return packed ? &place_groups<Group, Reversed, true, true> : &place_groups<Group, Reversed, true, false>;
	return packed ? &place_groups<Group, Reversed, false, true> : &place_groups<Group, Reversed, false, false>;
}

template <unsigned Group>
byte_placement choose_order(bool reversed, bool masked, bool packed)
{
	return reversed ? choose_merge<Group, true>(masked, packed) : choose_merge<Group, false>(masked, packed);
}

// Turns the run-time layout into one of the compiled variants. Group sizes 1, 2 and 4 have their
// own; the others share the variant that reads the size from its argument.
byte_placement choose_placement(u32 groupsize, bool reversed, bool masked, bool packed)
{
	switch (groupsize)
	{
	// A group of one byte has no order to reverse, so the flag is dropped and no reversed variant
	// is built for it.
	case 1: return choose_order<1>(false, masked, packed);
	case 2: return choose_order<2>(reversed, masked, packed);
	case 4: return choose_order<4>(reversed, masked, packed);
	default: return choose_order<0>(reversed, masked, packed);
	}
}

// the remaining LOAD entries of disk-data regions, over one definition and then the next
class disk_candidate_walk
{
public:
	explicit disk_candidate_walk(const open_disk_parent_iterator &next_parent) : m_next_parent(next_parent) { }

	// Goes through the files left in the current region, then the later regions of the definition,
	// then the next definition. A parent system's entries live in the iterator and are replaced
	// when it moves on, so a returned entry must be used before the next call.
	const rom_entry *next()
	{
		for (;;)
		{
			if (m_file && (m_file = rom_next_file(m_file)))
				return m_file;
			if (m_region)
				m_region = rom_next_region(m_region);
			else if (!start_next_definition())
				return nullptr;
			// A disk region without a load entry leaves m_file null, and the loop goes on to the
			// next region.
			if (m_region && (m_region->flags() & REGION_DISK_DATA) && (m_file = rom_first_file(m_region)))
				return m_file;
		}
	}

private:
	open_disk_parent_iterator m_next_parent;
	const rom_entry *m_region = nullptr;
	const rom_entry *m_file = nullptr;
	bool m_exhausted = false;

	// false once the iterator has nothing more; an empty definition leaves no region
	bool start_next_definition()
	{
		// Once the iterator has given null it is not called again; m_exhausted remembers this for
		// later calls.
		const rom_entry *start = (m_exhausted || !m_next_parent) ? nullptr : m_next_parent();
		if (!start)
		{
			m_exhausted = true;
			return false;
		}
		// A definition may open with BIOS and parameter entries, while the region walk needs a
		// region header to start from.
		while ((start->type() == ROMENTRYTYPE_SYSTEM_BIOS) || (start->type() == ROMENTRYTYPE_DEFAULT_BIOS) || (start->type() == ROMENTRYTYPE_PARAMETER))
			++start;
		// True is returned even without a region: the caller then finds m_region null and asks for
		// the next definition, so one empty definition does not end the search.
		if (start->type() == ROMENTRYTYPE_END)
			m_region = nullptr;
		else
			m_region = (start->type() == ROMENTRYTYPE_REGION) ? start : rom_next_region(start);
		return true;
	}
};

// the parents of a system in turn, each definition expanded while it is searched
class parent_system_iterator
{
public:
	explicit parent_system_iterator(const game_driver &system) : m_current(&system) { }

	const rom_entry *operator()()
	{
		if (!m_current)
			return nullptr;
		// Starts from the system itself but gives its parent first, as the system's own entries
		// have been tried by then. When no parent is found, m_current becomes null and later calls
		// end at once.
		int const parent = driver_list::find(m_current->parent);
		if (parent < 0)
		{
			m_current = nullptr;
			return nullptr;
		}
		m_current = &driver_list::driver(std::size_t(parent));
		// This replaces the entries of the system given before, so pointers into them are dead
		// after this call.
		m_entries = rom_build_entries(m_current->rom);
		return &m_entries.front();
	}

private:
	const game_driver *m_current;
	std::vector<rom_entry> m_entries;
};

open_disk_parent_iterator parent_iterator_for(const device_t &device)
{
	// Just a driver device has parent systems to search; for other devices the iterator gives null
	// at its first call.
	const driver_device *const system = dynamic_cast<const driver_device *>(&device);
	if (system)
		return parent_system_iterator(system->system());
	return [] () -> const rom_entry * { return nullptr; };
}

// failure, when given, takes the failing file's path and what was wrong with it
chd_error do_open_disk(const emu_options &options, rom_search_paths searchpath, const rom_entry *romp, chd_file &chd, const open_disk_parent_iterator &next_parent,
		std::string *failure = nullptr)
{
	// Taken before the loop, because romp moves on to entries of the parents and these are
	// compared with the disk first asked for.
	util::hash_collection const hashes(romp->hashdata().c_str());
	chd_error result = CHDERR_FILE_NOT_FOUND;
	std::set<std::string> tried;
	disk_candidate_walk candidates(next_parent);
	while (romp && (result != CHDERR_NONE))
	{
		std::string const filename = romp->name() + ".chd";
		// A parent's entry often has the same name, which was already sought in all the paths; the
		// set keeps it from being opened again. The name becomes part of a path, so one that is
		// not plain is passed by.
		if (is_plain_path_name(romp->name()) && tried.insert(filename).second)
		{
			for (const std::vector<std::string> &paths : searchpath)
			{
				emu_file image_file(options.media_path(), paths, OPEN_FLAG_READ);
				image_file.set_restrict_to_mediapath(1);
				osd_file::error const filerr = image_file.open(filename);
				// The result is left as it was, so a fault met under an earlier name is still
				// reported when the later names are not found.
				if (filerr == osd_file::error::NOT_FOUND)
					continue;
				if (filerr != osd_file::error::NONE)
				{
					// found, but nothing that can be read: a FIFO, a link loop
					if (failure)
						*failure = open_failure_text(image_file);
					result = CHDERR_INVALID_FILE;
					break;
				}
				std::string const fullpath = image_file.fullpath();
				// The emu_file serves to find the image along the media path; the CHD code then
				// opens it by its full path.
				image_file.close();
				result = chd.open(fullpath.c_str());
				std::string const kind = (result != CHDERR_NONE) ? special_file_kind(fullpath) : std::string();
				// a damaged metadata chain is this image's fault, said now
				// rather than when a difference file or a device reads it
				if ((result == CHDERR_NONE) && failure)
				{
					// Checked just for callers that ask for a failure text, as the loader does. On
					// a fault the image is closed again, so an error never comes with an open
					// image.
					result = chd.check_metadata();
					if (result != CHDERR_NONE)
						chd.close();
				}
				if ((result != CHDERR_NONE) && failure)
				{
					if (!kind.empty())
						*failure = fullpath + ": " + kind + ", not a file";
					else
						*failure = chd.error_detail().empty() ? fullpath : util::string_format("%s: %s", fullpath, chd.error_detail());
				}
				// The first path list that has the file decides, even when the image cannot be
				// used: later lists are not tried under this name. The names the parents use still
				// are.
				break;
			}
		}
		if (result == CHDERR_NONE)
			break;

		// a parent may hold the same disk under another name
		romp = candidates.next();
		// Entries with other checksums are different disks, so the walk goes on until the
		// checksums are equal or the candidates run out.
		while (romp && (util::hash_collection(romp->hashdata().c_str()) != hashes))
			romp = candidates.next();
	}
	return result;
}

// The item comes first, then its parents, and folders under the list's name before bare ones. For
// item "b" with parent "a" in list "cart" the order is "cart/b", "cart/a", "b", "a". The vector
// parents must come in empty, as it doubles as the record of items already seen; it is left
// holding the item and its parents.
std::vector<std::string> make_software_searchpath(software_list_device &swlist, const software_info &swinfo, std::vector<const software_info *> &parents)
{
	std::vector<std::string> searchpath;
	bool const list_plain = is_plain_path_name(swlist.list_name());
	for (const software_info *current = &swinfo; current; )
	{
		// a loop in the parent chain ends at the repeated item
		if (std::find(parents.begin(), parents.end(), current) != parents.end())
			break;
		parents.push_back(current);
		// An item whose name cannot serve as a path gives no folder, yet it stays in parents, so
		// its definitions can still be searched and the chain goes on behind it.
		if (list_plain && is_plain_path_name(current->short_name()))
			searchpath.emplace_back(swlist.list_name() + '/' + current->short_name());
		if (current->parent().empty())
			break;
		current = swlist.find(current->parent());
	}
	for (const software_info *parent : parents)
	{
		if (is_plain_path_name(parent->short_name()))
			searchpath.emplace_back(parent->short_name());
	}
	return searchpath;
}

// The ROM definitions of every part of every item of the list, the item
// first; parts without entries have no definition to give.
open_disk_parent_iterator next_parent_software(std::vector<const software_info *> parents)
{
	struct walk
	{
		std::vector<const software_info *> items;
		std::size_t item = 0;
		std::list<software_part>::const_iterator part;
		bool started = false;
	};
	auto state = std::make_shared<walk>();
	state->items = std::move(parents);
	return [state] () -> const rom_entry *
	{
		for (;;)
		{
			if (!state->started)
			{
				if (state->items.empty())
					return nullptr;
				state->started = true;
				state->part = state->items[0]->parts().begin();
			}
			while (state->part == state->items[state->item]->parts().end())
			{
				if (++state->item >= state->items.size())
				{
					// Stepping back to the last item, whose parts are used up, keeps the index
					// within the list: a further call gets to this point again and gives null once
					// more.
					state->item = state->items.size() - 1;
					return nullptr;
				}
				state->part = state->items[state->item]->parts().begin();
			}
			const software_part &part = *state->part++;
			// The part pointer has already moved on, so the next call resumes behind this part,
			// and one without entries is just passed over.
			if (!part.rom_entries().empty())
				return &part.rom_entries().front();
		}
	};
}

} // anonymous namespace


rom_load_manager::rom_load_manager(running_machine &machine)
	: m_machine(machine)
{
	emu::standin::note("rom_load_manager");

	// BIOS choices of slot cards, by card tag; the first word for a tag wins
	std::map<std::string, std::string> card_bios;
	// One walk both collects the cards' choices and uses them, so a slot has to be visited before
	// the card in it for the choice to take effect.
	for (device_t &device : device_iterator(machine.root_device()))
	{
		device_slot_interface *slot;
		if (device.interface(slot))
		{
			device_t *const card = slot->get_card_device();
			// Slot options are looked up by the tag without its first character.
			const ::slot_option *const option = machine.options().find_slot_option(std::string_view(device.tag()).substr(1));
			if (card && option && !option->specified_bios().empty())
				card_bios.emplace(card->tag(), option->specified_bios());
		}

		if (!device.rom_region())
			continue;
		std::string request;
		if (!device.owner())
		{
			// The device without an owner is the root, which takes the general BIOS option; other
			// devices get a choice through their slot or none.
			request = machine.options().value(OPTION_BIOS);
		}
		else
		{
			auto const found = card_bios.find(device.tag());
			if (found != card_bios.end())
			{
				request = std::move(found->second);
				// A choice is used up once its card has been reached; the text was moved out of it
				// just before.
				card_bios.erase(found);
			}
		}
		determine_bios_rom(device, request.c_str());
	}

	// The order matters: the BIOS choices made above decide which files count, and the total must
	// stand before loading starts, as the progress shown is a share of it. The results come last
	// and may throw, which ends the construction.
	count_roms();
	m_disk_list.clear();
	process_region_list();
	display_rom_load_results(false);
	// only once constructed: a loader that threw is gone before the exit
	if (machine.phase() == machine_phase::INIT)
	{
		machine.add_notifier(MACHINE_NOTIFY_RESET, machine_notify_delegate(&rom_load_manager::machine_reset, this));
		machine.add_notifier(MACHINE_NOTIFY_EXIT, machine_notify_delegate(&rom_load_manager::machine_exit, this));
	}
}

rom_load_manager::~rom_load_manager() = default;

void rom_load_manager::machine_exit()
{
	// With m_started still unset, the difference files this load made are taken away again; after
	// that they are kept.
	if (!m_started)
		remove_created_diffs();
}

void rom_load_manager::remove_created_diffs()
{
	for (const std::unique_ptr<open_chd> &chd : m_disk_list)
	{
		// The record is filled just for difference files made by this load, so those that were
		// there before are not touched.
		if (chd->m_created_diff.file.empty())
			continue;
		// The file is closed before it is deleted. The record is emptied afterwards, so a second
		// call does not delete anything that has since taken the same name.
		chd->m_diffchd.close();
		remove_made_diff(chd->m_created_diff);
		chd->m_created_diff = made_diff();
	}
}

void rom_load_manager::determine_bios_rom(device_t &device, const char *specbios)
{
	// No request, or "default", leaves the device with the BIOS it already has.
	if (!specbios || !*specbios || !core_stricmp(specbios, "default"))
		return;

	for (const rom_entry &entry : device.rom_region_vector())
	{
		if (entry.type() != ROMENTRYTYPE_SYSTEM_BIOS)
			continue;
		u8 const bios = rom_entry_bios(entry.flags());
		// Users count from 0 while entries count from 1, as 0 in a file's flags means no
		// particular BIOS: the request "0" picks the entry numbered 1. A BIOS can also be asked
		// for by its name, in either case.
		std::string const number = std::to_string(int(bios) - 1);
		if (!core_stricmp(number.c_str(), specbios) || !core_stricmp(entry.name().c_str(), specbios))
		{
			device.set_system_bios(bios);
			return;
		}
	}
	// An unknown name is a warning and not an error, so the machine still starts, with the
	// device's BIOS unchanged.
	m_error_text += util::string_format("%s: invalid BIOS \"%s\", reverting to default\n", device.tag(), specbios);
	++m_warning_count;
}

void rom_load_manager::count_roms()
{
	m_bytes_total = 0;
	for (device_t &device : device_iterator(machine().root_device()))
	{
		for (const rom_entry *region = rom_first_region(device); region; region = rom_next_region(region))
		{
			for (const rom_entry *file = rom_first_file(region); file; file = rom_next_file(file))
			{
				// Files of a BIOS not chosen are not opened later, so counting them would keep the
				// progress short of its end. A reload adds nothing, as rom_file_size takes the
				// longest run.
				if (bios_matches(file->flags(), device.system_bios()))
					m_bytes_total += rom_file_size(file);
			}
		}
	}
}

void rom_load_manager::process_region_list()
{
	// Loading, post-processing and parameters are separate passes over the devices. Within this
	// first pass a copy entry finds its source just when that region was allocated earlier, so the
	// order of devices and regions matters.
	for (device_t &device : device_iterator(machine().root_device()))
	{
		std::vector<std::string> searchpath;
		open_disk_parent_iterator next_parent;
		bool parent_set = false;
		for (const rom_entry *region = rom_first_region(device); region; region = rom_next_region(region))
		{
			std::string const regiontag = device.subtag(region->name());
			u32 const regionflags = region->flags();
			// Worked out at the first region and then kept, so devices without regions skip the
			// work.
			if (searchpath.empty())
				searchpath = device.searchpath();

			if (regionflags & REGION_DISK_DATA)
			{
				if (!parent_set)
				{
					// Made once for the device, at its first disk region; ROM regions have no use
					// for it.
					next_parent = parent_iterator_for(device);
					parent_set = true;
				}
				open_disk_parent_iterator const parent_copy = next_parent;
				// The entries start right behind the region header; passing the header itself
				// would end the walk before its first file.
				process_disk_entries({ searchpath }, regiontag.c_str(), region + 1, parent_copy);
				continue;
			}

			u8 width = u8(rom_region_width(regionflags) / 8);
			endianness_t endian = rom_region_big_endian(regionflags) ? ENDIANNESS_BIG : ENDIANNESS_LITTLE;
			// A region that bears the tag of a device with an address space takes that bus's width
			// and byte order in place of its own flags, so this comes before the allocation.
			normalize_flags_for_device(regiontag.c_str(), width, endian);
			allocate_region(regiontag, *region, width, endian);
			process_rom_entries({ searchpath }, device.system_bios(), region, region + 1, false);
		}
	}

	// This waits until all regions are loaded because copy entries read other regions. Were a
	// big-endian region swapped right after its own load, a copy from it into another big-endian
	// region would be swapped a second time.
	for (device_t &device : device_iterator(machine().root_device()))
	{
		for (const rom_entry *region = rom_first_region(device); region; region = rom_next_region(region))
		{
			if (!(region->flags() & REGION_DISK_DATA))
				region_post_process(device.memregion(region->name()), (region->flags() & REGION_INVERT) != 0);
		}
	}

	for (device_t &device : device_iterator(machine().root_device()))
	{
		for (const rom_entry *param = rom_first_parameter(device); param; param = rom_next_parameter(param))
			machine().parameters().add(device.subtag(param->name()), param->hashdata());
	}
}

// the region becomes the current one, erased or cleared as its flags ask
void rom_load_manager::allocate_region(const std::string &tag, const rom_entry &region, u8 width, endianness_t endian)
{
	u32 const regionflags = region.flags();
	m_current_region = machine().memory().region_alloc(tag.c_str(), region.length(), width, endian);
	// A region without memory has nothing to erase or clear.
	if (!m_current_region->base())
		return;
	if (regionflags & REGION_ERASE)
		std::memset(m_current_region->base(), rom_region_erase_value(regionflags), m_current_region->bytes());
	else if (m_current_region->bytes() <= REGION_CLEAR_BYTES)
		std::memset(m_current_region->base(), 0, m_current_region->bytes());
}

void rom_load_manager::normalize_flags_for_device(const char *rgntag, u8 &width, endianness_t &endian)
{
	device_t *const device = machine().root_device().subdevice(rgntag);
	device_memory_interface *memory;
	// No device of that tag, or one without address spaces, leaves the values from the region's
	// flags as they are.
	if (!device || !device->interface(memory) || !memory->max_space_count())
		return;
	const address_space_config *const spaceconfig = memory->space_config(0);
	if (!spaceconfig)
		return;
	int const buswidth = spaceconfig->data_width();
	endian = spaceconfig->endianness();
	// The bus width in bits is rounded up to a unit of 1, 2, 4 or 8 bytes: 16 bits give 2 and 24
	// bits give 4.
	width = (buswidth <= 8) ? 1 : (buswidth <= 16) ? 2 : (buswidth <= 32) ? 4 : 8;
}

void rom_load_manager::region_post_process(memory_region *region, bool invert)
{
	if (!region || !region->base())
		return;
	u8 *const base = region->base();
	// Both steps work in place, so a second call would undo the first: this must run once for each
	// load of a region.
	u32 const length = region->bytes();
	if (invert)
	{
		for (u32 i = 0; i < length; ++i)
			base[i] = ~base[i];
	}

	// the host is little-endian: big-endian units are turned to host order
	u32 const width = region->bytewidth();
	if ((width > 1) && (region->endianness() == ENDIANNESS_BIG))
	{
		// A 16-bit unit stored as 0x12 0x34 becomes 0x34 0x12, which a little-endian host reads as
		// 0x1234. Bytes at the end that do not fill a unit stay as they are.
		for (u32 i = 0; i + width <= length; i += width)
			std::reverse(base + i, base + i + width);
	}
}

void rom_load_manager::process_rom_entries(rom_search_paths searchpath, u8 bios, const rom_entry *parent_region, const rom_entry *romp, bool from_list)
{
	// Lives as long as this call, thus for one region, so an inheriting entry cannot take flags
	// from the region before.
	u32 remembered = 0;
	while (!ends_walk(*romp))
	{
		switch (romp->type())
		{
		case ROMENTRYTYPE_FILL:
			if (bios_matches(romp->flags(), bios))
				fill_rom_data(romp);
			++romp;
			break;

		case ROMENTRYTYPE_COPY:
			copy_rom_data(romp);
			++romp;
			break;

		case ROMENTRYTYPE_RELOAD:
			// The load case below consumes the reload, continue and ignore entries that belong to
			// it, so one that shows up here has no load to belong to.
			throw emu_fatalerror("Error in RomModule definition: ROM_RELOAD not preceded by ROM_LOAD\n");
		case ROMENTRYTYPE_CONTINUE:
			throw emu_fatalerror("Error in RomModule definition: ROM_CONTINUE not preceded by ROM_LOAD\n");
		case ROMENTRYTYPE_IGNORE:
			throw emu_fatalerror("Error in RomModule definition: ROM_IGNORE not preceded by ROM_LOAD\n");

		case ROMENTRYTYPE_LOAD:
		{
			// Entries of another BIOS are still walked, without opening or reading anything, so
			// that romp gets past their pieces and the remembered flags stay right.
			bool const relevant = bios_matches(romp->flags(), bios);
			std::vector<std::string> tried;
			std::unique_ptr<emu_file> file;
			if (relevant)
			{
				// Cleared for each file, so that a fault reported for one does not silence the
				// "not found" line of the next.
				m_unreadable_said = false;
				file = open_rom_file(searchpath, romp, tried, from_list);
				if (!file)
					handle_missing_file(romp, tried, CHDERR_NONE);
			}

			const rom_entry *const load = romp;
			do
			{
				const rom_entry *const base = romp;
				// Adds up all pieces, ignored ones too: a load of 0x4000 followed by an ignore of
				// 0x4000 expects a file of 0x8000 bytes.
				u32 explength = 0;
				do
				{
					// Worked out for ignored pieces as well, because a later piece may inherit
					// from this one.
					u32 const flags = rom_effective_flags(romp->flags(), remembered);
					explength += romp->length();
					// A missing file is passed on as null; read_rom_data then places filler and
					// still checks the definition's bounds.
					if (relevant && (romp->type() != ROMENTRYTYPE_IGNORE))
						read_rom_data(file.get(), parent_region, romp, flags);
					++romp;
				}
				while (is_piece_continuation(*romp));

				// Checked after the first run alone: a reload reads the same file, often for
				// another length, and would bring false length warnings.
				if (base == load)
					verify_length_and_hash(file.get(), load->name(), explength, util::hash_collection(load->hashdata().c_str()));
				// Back to the start for a reload. The check before it may also have moved the
				// position, as blank_fill reads the file through.
				if (file)
					file->seek(0, SEEK_SET);
			}
			while (romp->type() == ROMENTRYTYPE_RELOAD);
			break;
		}

		default:
			++romp;
			break;
		}
	}
}

std::unique_ptr<emu_file> rom_load_manager::open_rom_file(rom_search_paths searchpath, const rom_entry *romp, std::vector<std::string> &tried_file_names, bool from_list)
{
	u32 const romsize = rom_file_size(romp);
	tried_file_names.clear();
	display_loading_rom_message(romp->name().c_str(), from_list);

	util::hash_collection const hashes(romp->hashdata().c_str());
	u32 crc = 0;
	bool const has_crc = hashes.crc(crc);

	// a list's file name that is no plain file name is never opened
	std::unique_ptr<emu_file> result;
	// The path lists are tried in order and the first one that yields a file wins. For a software
	// item its own folders come before those of the list's owner.
	for (const std::vector<std::string> &paths : searchpath)
	{
		if (from_list && !is_plain_path_name(romp->name()))
			break;
		result = open_rom_file(paths, tried_file_names, has_crc, crc, romp->name());
		if (result)
			break;
	}
	// Added whether or not the file was found, so the progress moves on past missing files too.
	m_bytes_loaded += romsize;
	return result;
}

std::unique_ptr<emu_file> rom_load_manager::open_rom_file(const std::vector<std::string> &paths, std::vector<std::string> &tried, bool has_crc, u32 crc, const std::string &name)
{
	// Kept for the "tried in" part of the message, should no list have the file.
	tried.insert(tried.end(), paths.begin(), paths.end());
	auto result = std::make_unique<emu_file>(machine().options().media_path(), paths, OPEN_FLAG_READ);
	result->set_restrict_to_mediapath(1);
	osd_file::error filerr = has_crc ? result->open(name, crc) : result->open(name);
	// A folder of the file's name, or an empty file, holds no ROM: said as
	// what it is, and the search goes on past it, into the set's archive
	// first, then the parents' sets, as for a file not there.
	std::string passed_over;
	std::string kind;
	// Each round looks at the file found, leaves with it when it is a real one, or notes why it
	// was passed over and asks for the next. Running out of places ends the loop as well, with an
	// error in filerr.
	while (filerr == osd_file::error::NONE)
	{
		if (!result->in_archive() && !(kind = special_file_kind(result->fullpath())).empty())
			passed_over += util::string_format("%s: %s, not a file\n", result->fullpath(), kind);
		else if (result->size() != 0)
			break;
		else if (result->in_archive())
			passed_over += util::string_format("%s in %s: an empty file\n", name, result->fullpath());
		else
			passed_over += util::string_format("%s: an empty file\n", result->fullpath());
		// Continues the same search rather than starting anew, which would find the same file
		// again.
		filerr = result->open_past_plain();
	}
	// With a good file found further on, the notes are just printed as a warning. Without one they
	// join the error text, next to the line that says what is missing.
	if ((filerr == osd_file::error::NONE) && !passed_over.empty())
		osd_printf_warning("%s", passed_over);
	else
		m_error_text += passed_over;
	if (filerr == osd_file::error::NONE)
		return result;
	// A plain "not found" is left to the caller, which words it with the folders tried; another
	// fault is described here, while the file object still knows it.
	if (filerr != osd_file::error::NOT_FOUND)
		m_error_text += util::string_format("%s\n", open_failure_text(*result));
	// a member that is there is not said to be missing as well
	m_unreadable_said = !result->member_fault().empty();
	result.reset();
	return result;
}

void rom_load_manager::read_rom_data(emu_file *file, const rom_entry *parent_region, const rom_entry *romp, u32 flags)
{
	unsigned const shift = rom_file_bit_shift(flags);
	// The width says how many bits are taken and the shift where they go: width 4 and shift 4 give
	// 0x0f << 4 = 0xf0. A width field of 0 decodes to 8, so with no shift the mask is 0xff.
	u8 const mask = u8(((1U << rom_file_bit_width(flags)) - 1) << shift);
	u32 const groupsize = rom_file_group(flags);
	u32 const skip = rom_file_skip(flags);
	bool const reversed = (flags & FILE_REVERSE) != 0;
	u32 const length = romp->length();
	const char *const name = romp->name().c_str();

	if (length % groupsize)
		osd_printf_warning("Warning in RomModule definition: %s length not an even multiple of group size\n", name);

	// in 64 bits, so that no definition or list file can wrap the sum past the check
	u64 const groups = (u64(length) + groupsize - 1) / groupsize;
	u64 const span = u64(romp->offset()) + groups * groupsize + (groups ? groups - 1 : 0) * skip;
	if (span > m_current_region->bytes())
		throw emu_fatalerror("Error in RomModule definition: %s out of memory region space\n", name);
	if (!length)
		throw emu_fatalerror("Error in RomModule definition: %s has an invalid length\n", name);

	u8 *base = m_current_region->base() + romp->offset();
	// Without a mask, gaps or a reversed order the file's bytes already lie as the region wants
	// them, so they are read straight into it.
	if ((mask == 0xff) && !skip && ((groupsize == 1) || !reversed))
	{
		rom_fread(file, base, length, parent_region);
		return;
	}

	// Made at the first interleaved piece and kept for later ones; its contents are whatever the
	// last pass left.
	if (!m_scratch)
		m_scratch = std::make_unique<u8 []>(SCRATCH_BYTES);
	// Cut so that no group is split between two passes: groups of 3 bytes use 262143 of the 262144
	// bytes.
	u32 const pass_bytes = SCRATCH_BYTES - SCRATCH_BYTES % groupsize;
	u32 const stride = groupsize + skip;
	byte_placement const place = choose_placement(groupsize, reversed && (groupsize > 1), mask != 0xff, !skip);
	u8 *const buffer = m_scratch.get();
	u32 left = length;
	while (left)
	{
		// Passes before the last are whole groups; a remainder can thus arise in the last one or
		// after a short read.
		u32 const want = std::min(left, pass_bytes);
		// an erased region's missing file places zeros, as a fresh buffer would
		if (!file && (parent_region->flags() & REGION_ERASE))
			std::memset(buffer, 0, want);
		// For a missing file this gives the full length, so filler goes through the same placement
		// and touches no bytes or bits that belong to other files.
		u32 const got = rom_fread(file, buffer, want, parent_region);
		left -= want;

		u32 const groups = got / groupsize;
		place(base, buffer, groups, groupsize, stride, mask, shift);
		base += u64(groups) * stride;

		// the group the data cuts short is filled as far as it goes
		u32 const rest = got % groupsize;
		// Reversed order counts from the end of the full group: one left-over byte of a group of 4
		// goes to offset 3.
		for (u32 i = 0; i < rest; ++i)
		{
			u8 &target = base[reversed ? (groupsize - 1 - i) : i];
			target = merge_bits(target, buffer[groups * groupsize + i], mask, shift);
		}
		// The file ended early. The rest of the piece keeps what the region held, and the length
		// check reports the difference.
		if (got < want)
			break;
	}
}

u32 rom_load_manager::rom_fread(emu_file *file, u8 *buffer, u32 length, const rom_entry *parent_region)
{
	// A file may give fewer bytes than asked for; the count says how many are valid.
	if (file)
		return file->read(buffer, length);
	// A region to be erased keeps its erase value where a file is missing, so its buffer is left
	// alone. In other regions random bytes stand in for the missing data.
	if (!(parent_region->flags() & REGION_ERASE))
		fill_random(buffer, length);
	return length;
}

void rom_load_manager::fill_random(u8 *base, u32 length)
{
	for (u32 i = 0; i < length; ++i)
		base[i] = u8(machine().rand());
}

void rom_load_manager::fill_rom_data(const rom_entry *romp)
{
	u32 const length = romp->length();
	// Added in 64 bits, as offset and length are both 32 bits wide and their sum could wrap round
	// to a small value.
	if ((u64(romp->offset()) + length) > m_current_region->bytes())
		throw emu_fatalerror("Error in RomModule definition: FILL out of memory region space\n");
	if (!length)
		throw emu_fatalerror("Error in RomModule definition: FILL has an invalid length\n");

	u8 *const base = m_current_region->base() + romp->offset();
	u8 const value = u8(entry_number(*romp));
	u32 const skip = rom_file_skip(romp->flags());
	if (!skip)
	{
		std::memset(base, value, length);
		return;
	}
	// With a skip of 1 and a length of 8 the bytes 0, 2, 4 and 6 are set. The length counts the
	// gaps too, unlike that of a load, where gaps come on top. The 64-bit counter cannot wrap near
	// the largest length.
	for (u64 k = 0; k < length; k += skip + 1)
		base[k] = value;
}

void rom_load_manager::copy_rom_data(const rom_entry *romp)
{
	u32 const length = romp->length();
	u64 const srcoffs = entry_number(*romp);
	if ((u64(romp->offset()) + length) > m_current_region->bytes())
		throw emu_fatalerror("Error in RomModule definition: COPY out of target memory region space\n");
	if (!length)
		throw emu_fatalerror("Error in RomModule definition: COPY has an invalid length\n");
	// The name field of a copy holds the source region's tag, looked up from the root device, so
	// it is not relative to the device that owns the target.
	memory_region *const source = machine().root_device().memregion(romp->name());
	if (!source)
		throw emu_fatalerror("Error in RomModule definition: COPY from an invalid region\n");
	// The offset is tested alone first: a huge one could wrap the sum in the second test and pass
	// it.
	if ((srcoffs > source->bytes()) || ((srcoffs + length) > source->bytes()))
		throw emu_fatalerror("Error in RomModule definition: COPY out of source memory region space\n");
	// Source and target may be the same region with ranges that overlap, which memmove allows and
	// memcpy does not.
	std::memmove(m_current_region->base() + romp->offset(), source->base() + srcoffs, length);
}

void rom_load_manager::handle_missing_file(const rom_entry *romp, const std::vector<std::string> &tried_file_names, chd_error chderr, const std::string &detail)
{
	std::string tried;
	if (!tried_file_names.empty())
	{
		tried = " (tried in";
		for (const std::string &path : tried_file_names)
			tried.append(" ").append(path);
		tried.append(")");
	}

	std::string name = romp->name();
	// The error code also tells the two kinds apart: callers pass CHDERR_NONE for a ROM and the
	// real error for a disk.
	bool const is_disk = chderr != CHDERR_NONE;
	if (is_disk)
		name.append(".chd");
	if (is_disk && (chderr != CHDERR_FILE_NOT_FOUND))
		m_error_text += util::string_format("%s CHD ERROR: %s%s\n", name, chd_file::error_string(chderr), detail.empty() ? std::string() : " (" + detail + ")");

	// The cause has already been reported, so a "not found" line would be wrong. Just the line is
	// left out; the counters below still go up, and a required file still stops the machine.
	bool const quiet = (is_disk && (chderr != CHDERR_FILE_NOT_FOUND)) || (!is_disk && m_unreadable_said);
	// The optional flag is looked at first, so an optional file without a known dump counts as a
	// warning. Neither of the first two cases stops the load; the last one does.
	if (romp->flags() & FILE_OPTIONAL)
	{
		if (!quiet)
			m_error_text += util::string_format("OPTIONAL %s NOT FOUND%s\n", name, tried);
		++m_warning_count;
	}
	else if (util::hash_collection(romp->hashdata().c_str()).flag(util::hash_collection::FLAG_NO_DUMP))
	{
		if (!quiet)
			m_error_text += util::string_format("%s NOT FOUND (NO GOOD DUMP KNOWN)%s\n", name, tried);
		++m_known_bad_count;
	}
	else
	{
		if (!quiet)
			m_error_text += util::string_format("%s NOT FOUND%s\n", name, tried);
		++m_error_count;
	}
}

void rom_load_manager::verify_length_and_hash(emu_file *file, const std::string &name, u32 explength, const util::hash_collection &hashes)
{
	// A missing file has been reported by handle_missing_file already.
	if (!file)
		return;

	u64 const actlength = file->size();
	// A wrong length is a warning and does not end the check, so the same file may count a second
	// time for its checksums.
	if (explength != actlength)
	{
		m_error_text += util::string_format("%s WRONG LENGTH (expected: %08x found: %08x)\n", name, explength, actlength);
		++m_warning_count;
	}

	// Where no good dump is known there is nothing worth comparing with, so the check ends here
	// and the file counts as known bad.
	if (hashes.flag(util::hash_collection::FLAG_NO_DUMP))
	{
		m_error_text += util::string_format("%s NO GOOD DUMP KNOWN\n", name);
		++m_known_bad_count;
		return;
	}

	// a definition without a checksum has nothing to compare the file with
	std::string const types = hashes.hash_types();
	if (types.empty())
		return;

	// Just the kinds of checksum the definition names are worked out; the full set is left for a
	// mismatch, where the report shows it.
	util::hash_collection acthashes = file->hashes(types);
	if (hashes != acthashes)
	{
		if (types != util::hash_collection::HASH_TYPES_ALL)
			acthashes = file->hashes(util::hash_collection::HASH_TYPES_ALL);
		m_error_text += util::string_format("%s WRONG CHECKSUMS:\n", name);
		dump_wrong_and_correct_checksums(hashes, acthashes);
		// Done after a mismatch alone, so that a good ROM which happens to hold one value
		// throughout is not reported.
		if (std::optional<u8> const fill = blank_fill(*file))
			m_error_text += util::string_format("%s is a blank stand-in (every byte 0x%02x), not a dump of the ROM\n", name, *fill);
		++m_warning_count;
	}
	else if (hashes.flag(util::hash_collection::FLAG_BAD_DUMP))
	{
		m_error_text += util::string_format("%s ROM NEEDS REDUMP\n", name);
		++m_known_bad_count;
	}
}

void rom_load_manager::dump_wrong_and_correct_checksums(const util::hash_collection &hashes, const util::hash_collection &acthashes)
{
	m_error_text += util::string_format("    EXPECTED: %s\n", hashes.macro_string());
	m_error_text += util::string_format("       FOUND: %s\n", acthashes.macro_string());
}

void rom_load_manager::display_loading_rom_message(const char *name, bool from_list)
{
	std::string text;
	// A null name means that loading is over. Otherwise the share is worked out in 64 bits: 300 of
	// 1200 bytes give 30000 / 1200 = 25.
	if (name)
	{
		// nothing to load at all counts as done
		u64 const percent = m_bytes_total ? (m_bytes_loaded * 100 / m_bytes_total) : 100;
		text = util::string_format("%s (%d%%)", from_list ? "Loading Software" : "Loading Machine", int(percent));
	}
	else
	{
		text = "Loading Complete";
	}

	// The text is left out when there is no user interface yet or a menu is open.
	ui_manager *const ui = machine().ui();
	if (ui && !ui->is_menu_active())
		ui->set_startup_text(text.c_str(), false);
}

void rom_load_manager::display_rom_load_results(bool from_list)
{
	display_loading_rom_message(nullptr, from_list);

	if (m_error_count)
	{
		// a software item's disks stay with the machine that runs on
		if (!from_list)
			remove_created_diffs();
		// The text goes out before the throw, as the exception itself says no more than that files
		// are missing. It holds the warnings gathered so far too.
		osd_printf_error("%s", m_error_text);
		// the sets named above were sought in these folders and their archives
		if (!from_list)
			osd_printf_error("Folders searched (rompath): %s\n", describe_search_folders(machine().options().media_path()));
		throw emu_fatalerror(EXIT_CODE_MISSING_FILES, util::make_format_argument_pack("Required files are missing, the machine cannot be run."));
	}
	// Reached when nothing required is missing: the machine runs on, and the collected text is
	// printed as a warning.
	if (m_warning_count || m_known_bad_count)
	{
		m_error_text.append("WARNING: the machine might not run correctly.");
		osd_printf_warning("%s\n", m_error_text);
	}
}


//  disks

void rom_load_manager::process_disk_entries(rom_search_paths searchpath, const char *regiontag, const rom_entry *romp, const open_disk_parent_iterator &next_parent)
{
	// Disks from an earlier load of the same region are closed and dropped first, so a remount
	// does not leave the old image to be found ahead of the new one.
	std::erase_if(m_disk_list, [regiontag] (const std::unique_ptr<open_chd> &chd) { return chd->m_region == regiontag; });

	for (; !ends_walk(*romp); ++romp)
	{
		if (romp->type() != ROMENTRYTYPE_LOAD)
			continue;

		auto chd = std::make_unique<open_chd>(regiontag);
		std::string const filename = romp->name() + ".chd";
		std::string failure;
		chd_error const err = do_open_disk(machine().options(), searchpath, romp, chd->m_origchd, next_parent, &failure);
		if (err != CHDERR_NONE)
		{
			// There is no list of folders to name for a disk, so an empty one is passed. The walk
			// goes on, so one run reports all the faulty disks.
			handle_missing_file(romp, std::vector<std::string>(), err, failure);
			continue;
		}

		// The SHA-1 comes from the image's own header data through sha1(); the disk is not read
		// through to check it, and a mismatch is a warning that leaves the disk in use.
		util::hash_collection acthashes;
		acthashes.add_sha1(chd->m_origchd.sha1());
		util::hash_collection const hashes(romp->hashdata().c_str());
		// a definition without a checksum takes the image as it is
		bool const known = !hashes.hash_types().empty();
		if (known && (hashes != acthashes))
		{
			m_error_text += util::string_format("%s WRONG CHECKSUMS:\n", filename);
			dump_wrong_and_correct_checksums(hashes, acthashes);
			++m_warning_count;
		}
		else if (known && hashes.flag(util::hash_collection::FLAG_BAD_DUMP))
		{
			m_error_text += util::string_format("%s CHD NEEDS REDUMP\n", filename);
			++m_known_bad_count;
		}

		// A writable disk gets a difference file that takes the writes, so the original image
		// stays unchanged. Read-only disks do without one.
		if (!(romp->flags() & DISK_READONLY))
		{
			std::string failure;
			chd_error const differr = open_disk_diff(machine().options(), romp, chd->m_origchd, chd->m_diffchd, &chd->m_created_diff, &failure);
			if (differr != CHDERR_NONE)
			{
				// the difference file is named, as it is the one at fault
				std::string const &detail = failure.empty() ? chd->m_diffchd.error_detail() : failure;
				m_error_text += util::string_format("%s DIFF CHD ERROR: %s (%s.dif%s%s)\n", filename, chd_file::error_string(differr), romp->name(),
						detail.empty() ? "" : ": ", detail);
				// Counted as an error, so the load fails as it does for a missing file; the disk
				// does not join the list and is closed with its object.
				++m_error_count;
				continue;
			}
		}
		// From here the list owns both files, until the region is loaded again or the manager
		// goes.
		m_disk_list.push_back(std::move(chd));
	}
}

chd_error rom_load_manager::open_disk_image(const emu_options &options, const device_t &device, const rom_entry *romp, chd_file &image_chd)
{
	std::vector<std::string> const searchpath = device.searchpath();
	// No failure text is asked for, so this path leaves out the metadata check made for the
	// loader's own disks.
	return do_open_disk(options, { searchpath }, romp, image_chd, parent_iterator_for(device));
}

chd_error rom_load_manager::open_disk_image(const emu_options &options, rom_search_paths searchpath, const rom_entry *romp, chd_file &image_chd, const open_disk_parent_iterator &next_parent)
{
	return do_open_disk(options, searchpath, romp, image_chd, next_parent);
}

namespace {

std::string parent_folder(const std::string &path)
{
	std::string::size_type const sep = path.find_last_of(PATHSEPCH);
	// A path without a separator, or with just the leading one, gives an empty string, which is
	// what ends the loops that climb: "/a/b" gives "/a", then "".
	return ((sep == std::string::npos) || !sep) ? std::string() : path.substr(0, sep);
}

// the outermost of the folder and its parents that is not there; empty when it is
std::string outermost_missing_folder(std::string folder)
{
	std::string missing;
	// Climbs as long as folders are missing: for "a/b/c" with "a" there, it notes "a/b/c", then
	// "a/b", stops at "a" and returns "a/b".
	while (!folder.empty() && !osd_stat(folder))
	{
		missing = folder;
		folder = parent_folder(folder);
	}
	return missing;
}

} // anonymous namespace

std::string rom_load_manager::diff_creation_failure(const emu_file &file)
{
	// Climbs to the nearest path that exists. If that is not a folder, it is what blocks the
	// creation and gets named; a folder there means another cause, left to the general text.
	for (std::string folder = parent_folder(file.fullpath()); !folder.empty(); folder = parent_folder(folder))
	{
		std::unique_ptr<osd::directory::entry> const entry = osd_stat(folder);
		if (entry && (entry->type != osd::directory::entry::entry_type::DIR))
			return util::string_format("%s is a file, not a folder", folder);
		if (entry)
			break;
	}
	return open_failure_text(file);
}

std::string rom_load_manager::diff_folder_to_make(const char *diff_directory)
{
	// a new file is made in the first folder of the path
	std::string first_folder;
	// This must be asked before the file is opened for creation: that open makes the folders, and
	// afterwards none would be missing.
	path_iterator(diff_directory).next(first_folder);
	return outermost_missing_folder(first_folder);
}

void rom_load_manager::remove_made_diff(const made_diff &made)
{
	if (made.file.empty())
		return;
	static_cast<void>(osd_file::remove(made.file));
	// An empty folder name means that the folders were there before, so they stay.
	if (made.folder.empty())
		return;
	// only folders at or below the outermost one made, as the open named them
	for (std::string folder = parent_folder(made.file); folder.starts_with(made.folder); folder = parent_folder(folder))
	{
		// A folder is removed just when it is empty, so one that got other files in the meantime
		// stays and ends the climb. For "a/b/c/x.dif" with "a/b" as the outermost one made,
		// "a/b/c" goes first, then "a/b", and "a" is left.
		std::error_code err;
		if (!std::filesystem::remove(folder, err) || (folder == made.folder))
			break;
	}
}

chd_error rom_load_manager::open_disk_diff(const emu_options &options, const rom_entry *romp, chd_file &source, chd_file &diff_chd, made_diff *made,
		std::string *failure)
{
	// the name makes a file and its folders: only a plain one may
	if (!is_plain_path_name(romp->name()))
		return CHDERR_FILE_NOT_FOUND;
	std::string const filename = romp->name() + ".dif";
	emu_file diff_file(options.value(OPTION_DIFF_DIRECTORY), OPEN_FLAG_READ | OPEN_FLAG_WRITE);
	// First opened without the create flag, so a difference file from an earlier run is used again
	// with its changes; made stays untouched then, and the file outlives a failed start.
	if (diff_file.open(filename) == osd_file::error::NONE)
	{
		std::string const fullpath = diff_file.fullpath();
		// an empty file is what a failed creation leaves: make it anew
		bool const empty = diff_file.size() == 0;
		// Closed first, as the CHD code opens the file by its path, or the creation below writes
		// it anew.
		diff_file.close();
		if (!empty)
			return diff_chd.open(fullpath.c_str(), true, &source);
	}

	// Noted while the missing folders are still missing, so that a clean-up can tell them from
	// those that were there before.
	std::string const missing = diff_folder_to_make(options.value(OPTION_DIFF_DIRECTORY));
	diff_file.set_openflags(OPEN_FLAG_READ | OPEN_FLAG_WRITE | OPEN_FLAG_CREATE | OPEN_FLAG_CREATE_PATHS);
	if (diff_file.open(filename) != osd_file::error::NONE)
	{
		if (failure)
			*failure = diff_creation_failure(diff_file);
		return CHDERR_FILE_NOT_FOUND;
	}
	std::string const fullpath = diff_file.fullpath();
	diff_file.close();

	// No codec in any slot means the hunks are stored uncompressed. Size and hunk size are the
	// source's, which serves as the parent for whatever has not been written yet.
	std::array<chd_codec_type, chd_file::CODEC_SLOTS> const none{};
	chd_error err = diff_chd.create(fullpath.c_str(), source.logical_size(), source.hunk_size(), none, source);
	if (err == CHDERR_NONE)
		err = diff_chd.clone_all_metadata(source);
	// Built for both outcomes: a failure cleans up with it, while success hands it to the caller,
	// who may have to undo the creation if the load fails later.
	made_diff const making{ fullpath, missing };
	if (err != CHDERR_NONE)
	{
		// half made, it would be taken for a difference file on the next run
		diff_chd.close();
		remove_made_diff(making);
	}
	else if (made)
	{
		*made = making;
	}
	return err;
}

// The region is the full tag the disk was loaded under; with several disks in one region the first
// is given. The pointer belongs to the list and dies when that entry is dropped.
chd_file *rom_load_manager::get_disk_handle(const char *region)
{
	for (const std::unique_ptr<open_chd> &chd : m_disk_list)
	{
		if (chd->m_region == region)
			return &chd->chd();
	}
	return nullptr;
}

chd_error rom_load_manager::set_disk_handle(const char *region, const char *fullpath)
{
	auto chd = std::make_unique<open_chd>(region);
	chd_error const err = chd->m_origchd.open(fullpath);
	// On failure the new entry goes out of scope, and the list is as it was.
	if (err == CHDERR_NONE)
		m_disk_list.push_back(std::move(chd));
	return err;
}


//  software items

std::vector<std::string> rom_load_manager::get_software_searchpath(software_list_device &swlist, const software_info &swinfo)
{
	std::vector<const software_info *> parents;
	return make_software_searchpath(swlist, swinfo, parents);
}

chd_error rom_load_manager::open_disk_image(const emu_options &options, software_list_device &swlist, const software_info &swinfo, const rom_entry *romp, chd_file &image_chd)
{
	std::vector<const software_info *> parents;
	std::vector<std::string> searchpath = make_software_searchpath(swlist, swinfo, parents);
	// Disks may also lie directly in the list's own folder, which is searched last. ROM files are
	// not sought there.
	if (is_plain_path_name(swlist.list_name()))
		searchpath.emplace_back(swlist.list_name());
	// The item itself heads the list of parents, so its other parts are searched for the same disk
	// before the parents' parts.
	return do_open_disk(options, { searchpath }, romp, image_chd, next_parent_software(std::move(parents)));
}

void rom_load_manager::load_software_part_region(device_t &device, software_list_device &swlist, const char *swname, const rom_entry *start_region)
{
	// The manager is used again for each item, so the texts and progress of the machine's load or
	// of an earlier item must not carry over.
	m_error_text.clear();
	m_software_warning_text.clear();
	m_bytes_total = 0;
	m_bytes_loaded = 0;

	std::vector<const software_info *> parents;
	std::vector<std::string> swsearch;
	// An item unknown to the list has no parents and no support level; its name alone then makes
	// the folders, as long as it is a plain one.
	if (const software_info *const swinfo = swlist.find(swname))
	{
		// The warning is kept in two texts: one is printed with the load's own messages, the other
		// holds nothing but the support level.
		const char *const level = (swinfo->supported() == SUPPORT_PARTIAL) ? "partial" : (swinfo->supported() == SUPPORT_NO) ? "preliminary" : nullptr;
		if (level)
		{
			m_error_text += util::string_format("WARNING: support for software %s (in list %s) is only %s\n", swname, swlist.list_name(), level);
			m_software_warning_text += util::string_format("Support for software %s (in list %s) is only %s\n", swname, swlist.list_name(), level);
		}
		swsearch = make_software_searchpath(swlist, *swinfo, parents);
	}
	else if (is_plain_path_name(swname))
	{
		if (is_plain_path_name(swlist.list_name()))
			swsearch.emplace_back(swlist.list_name() + '/' + swname);
		swsearch.emplace_back(swname);
	}

	std::vector<std::string> disksearch;
	if (is_plain_path_name(swlist.list_name()))
		disksearch.emplace_back(swlist.list_name());
	// The folders of the device that owns the list come last, behind those of the item and its
	// parents.
	std::vector<std::string> const devsearch = swlist.owner() ? swlist.owner()->searchpath() : std::vector<std::string>();

	open_disk_parent_iterator next_parent;
	bool parent_set = false;
	for (const rom_entry *region = start_region; region; region = rom_next_region(region))
	{
		std::string const regiontag = device.subtag(region->name());
		u32 const regionflags = region->flags();
		u8 width = u8(rom_region_width(regionflags) / 8);
		endianness_t endian = rom_region_big_endian(regionflags) ? ENDIANNESS_BIG : ENDIANNESS_LITTLE;

		// a remount frees what the last mount made under the same tag
		if (machine().memory().region_find(regiontag))
		{
			normalize_flags_for_device(regiontag.c_str(), width, endian);
			machine().memory().region_free(regiontag.c_str());
		}
		allocate_region(regiontag, *region, width, endian);
		// The total grows region by region, so the progress shown is a share of the regions
		// reached so far.
		for (const rom_entry *rom = rom_first_file(region); rom; rom = rom_next_file(rom))
			m_bytes_total += rom_file_size(rom);

		if (regionflags & REGION_DISK_DATA)
		{
			if (!parent_set)
			{
				// An unknown item has no definitions to search, so its iterator gives null at
				// once.
				next_parent = parents.empty() ? open_disk_parent_iterator([] () -> const rom_entry * { return nullptr; }) : next_parent_software(parents);
				parent_set = true;
			}
			open_disk_parent_iterator const parent_copy = next_parent;
			// The lists are tried in this order: the item's folders, the list's folder, then the
			// owner's folders if there are any.
			if (devsearch.empty())
				process_disk_entries({ swsearch, disksearch }, regiontag.c_str(), region + 1, parent_copy);
			else
				process_disk_entries({ swsearch, disksearch, devsearch }, regiontag.c_str(), region + 1, parent_copy);
		}
		else if (devsearch.empty())
		{
			// Software parts have no BIOS choice, so 0 is passed and entries tied to a numbered
			// BIOS are not loaded. The last argument has file names checked before they are
			// opened.
			process_rom_entries({ swsearch }, 0, region, region + 1, true);
		}
		else
		{
			process_rom_entries({ swsearch, devsearch }, 0, region, region + 1, true);
		}
	}

	// As with the machine's own regions, this waits for all of them, so copies between regions see
	// the bytes as they were loaded.
	for (const rom_entry *region = start_region; region; region = rom_next_region(region))
		region_post_process(device.memregion(region->name()), (region->flags() & REGION_INVERT) != 0);

	// Throws if a required file is missing; disks of the item that were opened by then stay in the
	// list.
	display_rom_load_results(true);
}
