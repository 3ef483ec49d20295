// Save-state registration.
#include "save.h"

#include "device/gamedrv.h"
#include "emucore.h"
#include "emuinfo.h"
#include "fileio.h"
#include "machine.h"
#include "rewind.h"

#include "corestr.h"
#include "osdcore.h"
#include "strformat.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <istream>
#include <limits>
#include <ostream>
#include <set>
#include <utility>

// Keeps a machine's savable memory as a list of named entries and moves their bytes to and from a
// file, a stream or a memory block. Items, hooks, checks and notes are registered first;
// allow_registration(false) then sorts the entries and fixes their offsets, which the loads,
// signature() and save_state_view rely on. A save builds the header, runs the presave hooks and
// packs the entries into one gapless body. A load tests the header, then ranges, then registered
// checks against the incoming bytes, and after that copies them in and runs the postload hooks.
// File and stream forms share the m_scratch buffer, while memory blocks are read and written in
// place.
save_manager::state_entry::state_entry(void *data, std::string &&name, device_t *device, const char *module, const char *tag, int index,
		u8 typesize, u32 typecount, u32 blockcount, u32 stride)
	: m_data(data)
	, m_name(std::move(name))
	, m_device(device)
	, m_module(module)
	, m_tag(tag ? tag : "")
	, m_index(index)
	, m_typesize(typesize)
	, m_typecount(typecount)
	, m_blockcount(blockcount)
	, m_stride(stride)
{
}

// Works on the live memory after copy_body_in has filled it, so it walks the blocks by stride
// rather than as packed bytes.
void save_manager::state_entry::flip_data()
{
	// Single bytes have no order to reverse, and other sizes are taken as raw data and left as
	// stored.
	if ((m_typesize != 2) && (m_typesize != 4) && (m_typesize != 8))
		return;
	u8 *block = static_cast<u8 *>(m_data);
	for (u32 b = 0; b < m_blockcount; ++b, block += std::size_t(m_typesize) * m_stride)
	{
		u8 *value = block;
		for (u32 v = 0; v < m_typecount; ++v, value += m_typesize)
			std::reverse(value, value + m_typesize);
	}
}


namespace {

// one value of an entry as the state holds it, in the state's byte order
template <typename T>
T load_value(const u8 *src, bool flip)
{
	// The body is packed without alignment, so the value is built by memcpy instead of through a
	// cast pointer. With flip, the bytes 00 00 01 02 become 02 01 00 00, which a host that stores
	// the low byte first reads as 258.
	T value;
	if (flip)
	{
		u8 bytes[sizeof(T)];
		std::reverse_copy(src, src + sizeof(T), bytes);
		std::memcpy(&value, bytes, sizeof(T));
	}
	else
	{
		std::memcpy(&value, src, sizeof(T));
	}
	return value;
}

// Widens with the sign kept: the single byte FF gives -1 here and 255 from unsigned_value.
s64 signed_value(const u8 *src, u8 size, bool flip)
{
	switch (size)
	{
	case 1: return s8(src[0]);
	case 2: return load_value<s16>(src, flip);
	case 4: return load_value<s32>(src, flip);
	default: return load_value<s64>(src, flip);
	}
}

u64 unsigned_value(const u8 *src, u8 size, bool flip)
{
	switch (size)
	{
	case 1: return src[0];
	case 2: return load_value<u16>(src, flip);
	case 4: return load_value<u32>(src, flip);
	default: return load_value<u64>(src, flip);
	}
}

} // anonymous namespace

// Tests a state's bytes before they reach the entry, so a refusal costs nothing. The values lie
// one after another in src, block after block, without the stride gaps of the live memory; two
// blocks of three values are six steps of m_typesize.
bool save_manager::state_entry::values_in_range(const u8 *src, bool flip) const
{
	std::size_t const count = std::size_t(m_typecount) * m_blockcount;
	switch (m_kind)
	{
	case save_value_kind::SIGNED:
		for (std::size_t i = 0; i < count; ++i, src += m_typesize)
		{
			s64 const value = signed_value(src, m_typesize, flip);
			if ((value < m_min) || (value > m_max))
				return false;
		}
		return true;

	case save_value_kind::FLOAT:
		for (std::size_t i = 0; i < count; ++i, src += m_typesize)
		{
			// A float widens to double without loss, so both sizes can share one comparison.
			double const value = (m_typesize == 4) ? double(load_value<float>(src, flip)) : load_value<double>(src, flip);
			// written so that NaN fails
			if (!((value >= double(m_min)) && (value <= double(m_max))))
				return false;
		}
		return true;

	case save_value_kind::UNSIGNED:
		break;
	}
	// a negative maximum admits nothing; a negative minimum is no bound
	if (m_max < 0)
		return count == 0;
	// With a range of -5 to 10 the lower bound becomes 0 and a stored 3 passes; converting -5
	// straight to u64 would give a huge minimum that refuses it. As the maximum is an s64, a u64
	// value of 2^63 or more fails any range.
	u64 const min = u64(std::max<s64>(m_min, 0));
	u64 const max = u64(m_max);
	for (std::size_t i = 0; i < count; ++i, src += m_typesize)
	{
		u64 const value = unsigned_value(src, m_typesize, flip);
		if ((value < min) || (value > max))
			return false;
	}
	return true;
}


// A default-constructed reference has no manager and skips the call, so a chained range() after a
// refused registration is harmless. Returning the reference lets calls be chained, the last range
// replacing earlier ones.
save_entry_ref &save_entry_ref::range(s64 min, s64 max)
{
	if (m_manager)
		m_manager->set_entry_range(m_entry, min, max);
	return *this;
}


// m_rewind is declared ahead of the entry and hook lists, so the rewinder is constructed before
// those lists exist and its constructor must not use them.
save_manager::save_manager(running_machine &machine)
	: m_machine(machine)
	, m_rewind(std::make_unique<rewinder>(*this))
{
}

// Defined here because the header only forward-declares rewinder, and destroying the unique_ptr
// needs the complete type.
save_manager::~save_manager() = default;

// Appends an entry that points at the caller's memory; nothing is copied until a save, so val must
// stay valid as long as states are saved or loaded. The returned reference holds the entry's
// position in the list, which is good until closing sorts it.
save_entry_ref save_manager::save_memory(device_t *device, const char *module, const char *tag, u32 index, const char *name,
		void *val, u32 valsize, u32 valcount, u32 blockcount, u32 stride, save_value_kind kind)
{
	VEXO_ASSERT(module && name, "a save state entry has a module and a name");
	// A late entry would change the layout after the offsets were fixed. For a system flagged as
	// supporting saves this throws; for others it is counted, and the count makes later saves and
	// loads return STATERR_ILLEGAL_REGISTRATIONS.
	if (!m_reg_allowed)
	{
		char const *const format = "Attempt to register save state entry after state registration is closed!\nModule %s tag %s name %s\n";
		if (m_machine.allow_logging())
			m_machine.strlog(util::string_format(format, module, tag ? tag : "", name).c_str());
		if (m_machine.system().flags & machine_flags::SUPPORTS_SAVE)
			throw emu_fatalerror(format, module, tag ? tag : "", name);
		++m_illegal_regs;
		return save_entry_ref();
	}

	// The index is written in hexadecimal: module "a", tag "b", index 26 and name "c" give
	// "a/b/1A/c", and without a tag "a/1A/c". This text is the sort key and part of the signature,
	// so changing its form makes existing states incompatible.
	std::string fullname = tag
			? util::string_format("%s/%s/%X/%s", module, tag, index, name)
			: util::string_format("%s/%X/%s", module, index, name);
	m_entry_list.push_back(std::make_unique<state_entry>(val, std::move(fullname), device, module, tag, int(index),
			u8(valsize), valcount, blockcount, stride));
	// only whole numbers of the sizes the checks read can be narrowed
	VEXO_ASSERT((kind != save_value_kind::FLOAT) || (valsize == 4) || (valsize == 8), "floating-point entries have 4 or 8 bytes");
	m_entry_list.back()->m_kind = kind;
	return save_entry_ref(*this, m_entry_list.size() - 1);
}

save_entry_ref save_manager::save_bool(device_t *device, const char *module, const char *tag, u32 index, const char *name, bool &value)
{
	static_assert(sizeof(bool) == 1, "bools are saved as one byte");
	return save_memory(device, module, tag, index, name, &value, sizeof(value)).range(0, 1);
}

// Registers the array as two entries, each with one value per block and a stride that steps over
// the rest of the attotime. The stride counts values, not bytes: if an attotime took 16 bytes with
// 8-byte attoseconds and 4-byte seconds, the strides would be 2 and 4.
void save_manager::save_times(device_t *device, const char *module, const char *tag, int index, attotime *values, u32 count, const char *name)
{
	static_assert(sizeof(attotime) % sizeof(attoseconds_t) == 0, "a time is a whole number of attosecond fields");
	std::string const attos = std::string(name) + ".attoseconds";
	std::string const secs = std::string(name) + ".seconds";
	u32 const stride_attos = u32(sizeof(attotime) / sizeof(attoseconds_t));
	u32 const stride_secs = u32(sizeof(attotime) / sizeof(seconds_t));
	save_memory(device, module, tag, u32(index), attos.c_str(), &values[0].m_attoseconds, sizeof(attoseconds_t), 1, count, stride_attos, save_value_kind::SIGNED)
			.range(0, ATTOSECONDS_PER_SECOND - 1);
	save_memory(device, module, tag, u32(index), secs.c_str(), &values[0].m_seconds, sizeof(seconds_t), 1, count, stride_secs, save_value_kind::SIGNED)
			.range(-ATTOTIME_MAX_SECONDS, ATTOTIME_MAX_SECONDS);
}

// The entry number is a position in registration order, which the sort at closing ends; hence the
// demand that registration is still open.
void save_manager::set_entry_range(std::size_t entry, s64 min, s64 max)
{
	VEXO_ASSERT(m_reg_allowed && (entry < m_entry_list.size()), "an entry is narrowed while registration is open");
	VEXO_ASSERT(min <= max, "an entry's range is not empty");
	if (!m_reg_allowed || (entry >= m_entry_list.size()))
		return;
	state_entry &target = *m_entry_list[entry];
	// Without this mark the entry stays out of m_checked_entries and its default range of 0 to 0
	// is not applied.
	target.m_checked = true;
	target.m_min = min;
	target.m_max = max;
}

void save_manager::register_presave(save_prepost_delegate func)
{
	register_callback(m_presave_list, std::move(func));
}

void save_manager::register_postload(save_prepost_delegate func)
{
	register_callback(m_postload_list, std::move(func));
}

void save_manager::register_check(save_check_func check)
{
	if (!m_reg_allowed)
		throw emu_fatalerror("Attempt to register a save state check after state registration is closed!\n");
	m_check_list.push_back(std::move(check));
}

// The name ties a saved text to its reader in deliver_notes, so a second note of the same name
// would be ambiguous and throws.
void save_manager::register_note(std::string name, save_note_write_func write, save_note_read_func read)
{
	if (!m_reg_allowed)
		throw emu_fatalerror("Attempt to register a save state note after state registration is closed!\n");
	for (const state_note &note : m_note_list)
	{
		if (note.m_name == name)
			throw emu_fatalerror("Duplicate save state note (%s)\n", name);
	}
	m_note_list.push_back(state_note{ std::move(name), std::move(write), std::move(read) });
}

// Presave and postload hooks are kept in separate lists, so one function may be in both, but twice
// in the same list throws. Hooks later run in the order they were added.
void save_manager::register_callback(std::vector<std::unique_ptr<state_callback> > &list, save_prepost_delegate &&func)
{
	if (!m_reg_allowed)
		throw emu_fatalerror("Attempt to register callback function after state registration is closed!\n");

	// the names only label messages: the same target under another name is the same hook
	for (const std::unique_ptr<state_callback> &callback : list)
	{
		if (callback->m_func == func)
			throw emu_fatalerror("Duplicate save state function (%s/%s)\n", callback->m_func.name(), func.name());
	}
	list.push_back(std::make_unique<state_callback>(std::move(func)));
}

// Opening just sets the flag. Closing sorts the list, refuses duplicate names, and then computes
// offsets, in that order, because offsets follow from the sorted positions.
void save_manager::allow_registration(bool allowed)
{
	m_reg_allowed = allowed;
	if (allowed)
		return;

	// byte-wise, so that the layout does not depend on the host's collation
	std::sort(m_entry_list.begin(), m_entry_list.end(),
			[] (const std::unique_ptr<state_entry> &a, const std::unique_ptr<state_entry> &b) { return a->m_name < b->m_name; });

	// After the sort equal names are neighbours, so comparing each entry with the one before finds
	// them all. Each is printed before the throw; a name registered three times counts as two
	// duplicates.
	int dupes = 0;
	for (std::size_t i = 1; i < m_entry_list.size(); ++i)
	{
		if (m_entry_list[i - 1]->m_name == m_entry_list[i]->m_name)
		{
			osd_printf_error("Duplicate save state registration entry (%s)\n", m_entry_list[i]->m_name);
			++dupes;
		}
	}
	if (dupes)
		throw emu_fatalerror("%d duplicate save state entries found.\n", dupes);

	// where each entry lies in the body, and the entries a load checks
	std::size_t offset = 0;
	// Cleared so that closing a second time does not list entries twice. The raw pointers stay
	// good across sorting, since that moves the unique_ptrs and not the entries.
	m_checked_entries.clear();
	for (const std::unique_ptr<state_entry> &entry : m_entry_list)
	{
		// Offsets are running sums of packed sizes: a first entry of two blocks of three 4-byte
		// values takes 24 bytes, so the next begins at 24.
		entry->m_offset = offset;
		offset += entry->block_bytes() * entry->m_blockcount;
		if (entry->m_checked)
			m_checked_entries.push_back(entry.get());
	}

	// Left until the end, when the entry list and therefore state_size() are settled.
	if (m_rewind->enabled())
		m_rewind->clamp_capacity();
}

const char *save_manager::indexed_item(int item, void *&base, u32 &valsize, u32 &valcount, u32 &blockcount, u32 &stride) const
{
	// The sign is tested before the cast, which would turn -1 into a huge index. On null the
	// output arguments are left as they were.
	if ((item < 0) || (std::size_t(item) >= m_entry_list.size()))
		return nullptr;
	const state_entry &entry = *m_entry_list[std::size_t(item)];
	base = entry.m_data;
	valsize = entry.m_typesize;
	valcount = entry.m_typecount;
	blockcount = entry.m_blockcount;
	stride = entry.m_stride;
	return entry.m_name.c_str();
}

void save_manager::dispatch_presave()
{
	for (const std::unique_ptr<state_callback> &callback : m_presave_list)
		callback->m_func();
}

void save_manager::dispatch_postload()
{
	for (const std::unique_ptr<state_callback> &callback : m_postload_list)
		callback->m_func();
}


//**************************************************************************
//  STATE FORMS
//**************************************************************************

namespace {

// The 32 header bytes are the magic at 0 to 7, the version at 8, the flags at 9, the system name
// at 10 to 27 and the signature at 28 to 31.
constexpr char STATE_MAGIC[8] = { 'V', 'E', 'X', 'O', 'S', 'A', 'V', 'E' };
constexpr std::size_t HEADER_NAME_OFFSET = 10;
constexpr std::size_t HEADER_NAME_LENGTH = 18;
constexpr std::size_t HEADER_SIGNATURE_OFFSET = 28;
constexpr int STATE_FILE_LEVEL = 6;
// deflated bytes read from a state file at a time
constexpr u32 STATE_FILE_CHUNK = 64 * 1024;
// larger writes go to the file layer in pieces it can count
constexpr std::size_t STATE_WRITE_CHUNK = std::size_t(1) << 30;
// the notes after the body: this magic, their count, and each note's name
// (u16 length) and text (u32 length), little-endian
constexpr char NOTES_MAGIC[8] = { 'V', 'E', 'X', 'O', 'N', 'O', 'T', 'E' };

// Stores the low byte first whatever the host's order: 0x12345678 becomes 78 56 34 12.
void put_u32le(u8 *dest, u32 value)
{
	dest[0] = u8(value);
	dest[1] = u8(value >> 8);
	dest[2] = u8(value >> 16);
	dest[3] = u8(value >> 24);
}

u32 get_u32le(const u8 *src)
{
	// Each byte is widened before its shift; a plain src[3] << 24 would be done in int and could
	// run into the sign bit.
	return u32(src[0]) | (u32(src[1]) << 8) | (u32(src[2]) << 16) | (u32(src[3]) << 24);
}

} // anonymous namespace

// Adds up the values themselves and not the gaps between blocks: two blocks of three 2-byte values
// count 12 bytes whatever their stride.
std::size_t save_manager::body_size() const
{
	std::size_t total = 0;
	for (const std::unique_ptr<state_entry> &entry : m_entry_list)
		total += entry->block_bytes() * entry->m_blockcount;
	return total;
}

// Depends on the order of the list, so results compare only once closing has sorted it. The shape
// goes in as little-endian bytes to give the same CRC on any host. Kind and range are left out, so
// narrowing an entry does not by itself turn away older states.
u32 save_manager::signature() const
{
	u32 crc = 0;
	for (const std::unique_ptr<state_entry> &entry : m_entry_list)
	{
		crc = core_crc32(crc, reinterpret_cast<const u8 *>(entry->m_name.data()), u32(entry->m_name.size()));
		u8 shape[16];
		put_u32le(&shape[0], entry->m_typesize);
		put_u32le(&shape[4], entry->m_typecount);
		put_u32le(&shape[8], entry->m_blockcount);
		put_u32le(&shape[12], entry->m_stride);
		crc = core_crc32(crc, shape, sizeof(shape));
	}
	return crc;
}

void save_manager::make_header(u8 *header) const
{
	std::memset(header, 0, HEADER_SIZE);
	std::memcpy(header, STATE_MAGIC, sizeof(STATE_MAGIC));
	header[8] = SAVE_VERSION;
	// With the flags zero, check_own_header sets flip to false for states written here.
	header[9] = 0;
	// A shorter name is padded with zeros, while one of 18 or more characters fills the field
	// without a terminator. Readers must therefore bound their access by HEADER_NAME_LENGTH.
	std::strncpy(reinterpret_cast<char *>(&header[HEADER_NAME_OFFSET]), m_machine.system().name, HEADER_NAME_LENGTH);
	put_u32le(&header[HEADER_SIGNATURE_OFFSET], signature());
}

// Passes an empty error function to validate_header, so the explanation goes to m_last_error
// instead. Callers clear m_last_error first, because a wrong magic or a mismatch of the signature
// alone sets no text.
save_error save_manager::check_own_header(const u8 *header, bool &flip)
{
	flip = (header[9] & SS_MSB_FIRST) != 0;
	const char *const system = m_machine.system().name;
	save_error const result = validate_header(header, system, signature(), error_func(), "");
	if ((result == STATERR_NONE) || (std::memcmp(header, STATE_MAGIC, sizeof(STATE_MAGIC)) != 0))
		return result;

	// a file of ours for another format or another system says which
	if (header[8] != SAVE_VERSION)
	{
		m_last_error = util::string_format("a state of format version %d, where this program reads version %d", header[8], SAVE_VERSION);
		return result;
	}
	const char *const stored = reinterpret_cast<const char *>(&header[HEADER_NAME_OFFSET]);
	std::string_view const name(stored, strnlen(stored, HEADER_NAME_LENGTH));
	// The name comes from the file, so it is quoted only if it consists of printable characters
	// without spaces.
	bool const readable = !name.empty() && std::all_of(name.begin(), name.end(), [] (char c) { return (c > ' ') && (c <= '~'); });
	// The machine's own name is cut to 18 characters as well, otherwise a longer one would seem to
	// differ from its stored form.
	if (readable && (name != std::string_view(system).substr(0, HEADER_NAME_LENGTH)))
		m_last_error = util::string_format("a state of system %s, not of %s", std::string(name), system);
	return result;
}

// Packs the blocks in list order by advancing the source by the stride and the destination by the
// block's bytes. The result has the offsets computed at closing and takes body_size() bytes.
void save_manager::copy_body_out(u8 *dest) const
{
	for (const std::unique_ptr<state_entry> &entry : m_entry_list)
	{
		std::size_t const bytes = entry->block_bytes();
		std::size_t const step = entry->block_step();
		const u8 *block = static_cast<const u8 *>(entry->m_data);
		for (u32 b = 0; b < entry->m_blockcount; ++b, block += step, dest += bytes)
			std::memcpy(dest, block, bytes);
	}
}

// The reverse of copy_body_out. It overwrites live memory and has no way to fail, so callers must
// have passed check_body first.
void save_manager::copy_body_in(const u8 *src, bool flip)
{
	for (const std::unique_ptr<state_entry> &entry : m_entry_list)
	{
		std::size_t const bytes = entry->block_bytes();
		std::size_t const step = entry->block_step();
		u8 *block = static_cast<u8 *>(entry->m_data);
		for (u32 b = 0; b < entry->m_blockcount; ++b, block += step, src += bytes)
			std::memcpy(block, src, bytes);
		if (flip)
			entry->flip_data();
	}
}

// Ranges come before the registered checks, so a check may rely on ranged values being within
// their bounds. The first failure ends the run and leaves its reason in m_last_error.
bool save_manager::check_body(const u8 *src, bool flip)
{
	m_last_error.clear();
	for (const state_entry *entry : m_checked_entries)
	{
		if (!entry->values_in_range(src + entry->m_offset, flip))
		{
			m_last_error = util::string_format("Save state entry %s holds a value outside %d to %d", entry->m_name, entry->m_min, entry->m_max);
			return false;
		}
	}
	save_state_view const view(*this, src, flip);
	for (const save_check_func &check : m_check_list)
	{
		m_last_error = check(view);
		if (!m_last_error.empty())
			return false;
	}
	return true;
}

// The binary search and m_offset need the sorted, closed list. Floating-point entries come back as
// their bits, not converted: a 4-byte 1.0 reads as 0x3F800000, which is 1065353216.
bool save_state_view::value(std::string_view name, s64 &result, std::size_t element) const
{
	using entry_ptr = std::unique_ptr<save_manager::state_entry>;
	auto const &entries = m_manager.m_entry_list;
	auto const found = std::lower_bound(entries.begin(), entries.end(), name,
			[] (const entry_ptr &entry, std::string_view key) { return std::string_view(entry->m_name) < key; });
	if ((found == entries.end()) || ((*found)->m_name != name))
		return false;
	const save_manager::state_entry &entry = **found;
	if (element >= std::size_t(entry.m_typecount) * entry.m_blockcount)
		return false;
	// Elements count across blocks without gaps: with four values to a block, element 5 is the
	// second value of the second block.
	const u8 *const src = m_body + entry.m_offset + element * entry.m_typesize;
	if ((entry.m_kind == save_value_kind::SIGNED) && (entry.m_typesize <= 8))
		result = signed_value(src, entry.m_typesize, m_flip);
	else
		result = s64(unsigned_value(src, entry.m_typesize, m_flip));
	return true;
}

void save_state_view::for_each_name(std::string_view prefix, const std::function<bool (std::string_view name)> &func) const
{
	using entry_ptr = std::unique_ptr<save_manager::state_entry>;
	auto const &entries = m_manager.m_entry_list;
	// Names with a common prefix are neighbours in the sorted list, so the walk starts at the
	// first one and stops at the first that differs. An empty prefix visits the whole list.
	auto it = std::lower_bound(entries.begin(), entries.end(), prefix,
			[] (const entry_ptr &entry, std::string_view key) { return std::string_view(entry->m_name) < key; });
	for ( ; (it != entries.end()) && std::string_view((*it)->m_name).starts_with(prefix); ++it)
	{
		if (!func((*it)->m_name))
			return;
	}
}

// Leaves result unchanged unless both entries exist.
bool save_state_view::time(std::string_view name, attotime &result) const
{
	s64 attos, secs;
	if (!value(std::string(name) + ".attoseconds", attos) || !value(std::string(name) + ".seconds", secs))
		return false;
	result = attotime(seconds_t(secs), attoseconds_t(attos));
	return true;
}

// Growing may move the buffer and invalidate pointers from an earlier call, so callers ask once
// for all the room they need and split it themselves.
u8 *save_manager::scratch(std::size_t size)
{
	if (m_scratch.size() < size)
		m_scratch.resize(size);
	return m_scratch.data();
}

// The body is deflated here rather than through the file's compression,
// which keeps no count of the bytes it wrote: the notes follow the stream.
save_error save_manager::write_file(emu_file &file)
{
	if (m_illegal_regs > 0)
		return STATERR_ILLEGAL_REGISTRATIONS;

	u8 header[HEADER_SIZE];
	make_header(header);
	util::core_file &out = file;
	if ((out.compress(0) != osd_file::error::NONE) || (out.seek(0, SEEK_SET) != 0) || (out.write(header, HEADER_SIZE) != HEADER_SIZE))
		return STATERR_WRITE_ERROR;

	// The hooks may update registered memory, so they must run before the body is copied. The
	// header can be written earlier because it depends on names and shapes, not on values.
	dispatch_presave();
	std::size_t const size = body_size();
	// One allocation holds the packed body followed by the area for deflated output.
	u8 *const body = scratch(size + STATE_FILE_CHUNK);
	u8 *const staging = body + size;
	copy_body_out(body);
	z_stream stream{};
	if (deflateInit(&stream, STATE_FILE_LEVEL) != Z_OK)
		return STATERR_WRITE_ERROR;
	std::size_t fed = 0;
	int zerr = Z_OK;
	while (zerr != Z_STREAM_END)
	{
		// zlib counts its input in a uInt, so a large body is fed in pieces of at most 1 GiB.
		if ((stream.avail_in == 0) && (fed < size))
		{
			std::size_t const chunk = std::min(size - fed, STATE_WRITE_CHUNK);
			stream.next_in = body + fed;
			stream.avail_in = uInt(chunk);
			fed += chunk;
		}
		stream.next_out = staging;
		stream.avail_out = STATE_FILE_CHUNK;
		// Z_FINISH is given once all input is consumed, and repeated until zlib reports the
		// stream's end. An empty body gets it on the first pass and still yields a complete
		// stream.
		zerr = deflate(&stream, ((fed == size) && (stream.avail_in == 0)) ? Z_FINISH : Z_NO_FLUSH);
		u32 const produced = STATE_FILE_CHUNK - stream.avail_out;
		if (((zerr != Z_OK) && (zerr != Z_STREAM_END)) || (produced && (out.write(staging, produced) != produced)))
		{
			deflateEnd(&stream);
			return STATERR_WRITE_ERROR;
		}
	}
	deflateEnd(&stream);

	// Written after the stream has ended, in plain bytes; without registered notes nothing is
	// added.
	std::vector<u8> const notes = collect_notes();
	if (!notes.empty() && (out.write(notes.data(), u32(notes.size())) != notes.size()))
		return STATERR_WRITE_ERROR;
	if (out.flush() != osd_file::error::NONE)
		return STATERR_WRITE_ERROR;
	return STATERR_NONE;
}

save_error save_manager::read_file(emu_file &file, bool apply)
{
	m_last_error.clear();
	m_notes_fault.clear();
	if (m_illegal_regs > 0)
		return STATERR_ILLEGAL_REGISTRATIONS;

	u8 header[HEADER_SIZE];
	util::core_file &in = file;
	if ((in.compress(0) != osd_file::error::NONE) || (in.seek(0, SEEK_SET) != 0) || (in.read(header, HEADER_SIZE) != HEADER_SIZE))
		return STATERR_READ_ERROR;
	bool flip;
	if (check_own_header(header, flip) != STATERR_NONE)
		return STATERR_INVALID_HEADER;

	// The whole body is inflated first, and must come out at exactly its
	// size with the stream's end and check: one byte of room past the end
	// tells a longer body from a complete one.
	std::size_t const size = body_size();
	// Holds the body, the one extra byte and the input area. For a body of 100 bytes, staging
	// starts at 101.
	u8 *const body = scratch(size + 1 + STATE_FILE_CHUNK);
	u8 *const staging = body + size + 1;
	z_stream stream{};
	if (inflateInit(&stream) != Z_OK)
		return STATERR_READ_ERROR;
	stream.next_out = body;
	std::size_t produced = 0;
	int zerr = Z_OK;
	while (zerr == Z_OK)
	{
		if (stream.avail_in == 0)
		{
			u32 const got = in.read(staging, STATE_FILE_CHUNK);
			// The file ended before the stream did. zerr is still Z_OK here, so the test after the
			// loop reports a read error.
			if (got == 0)
				break;
			stream.next_in = staging;
			stream.avail_in = got;
		}
		// Once a 100-byte body is complete there is room for 1 more byte; a longer one fills it,
		// produced becomes 101 and the load is refused.
		std::size_t const room = size + 1 - produced;
		stream.avail_out = uInt(std::min<std::size_t>(room, std::numeric_limits<uInt>::max()));
		uInt const before = stream.avail_out;
		zerr = inflate(&stream, Z_NO_FLUSH);
		produced += before - stream.avail_out;
		// Running out of input just means the next chunk must be read. The same code with input
		// left over means there is no room, and that ends the loop as a failure.
		if ((zerr == Z_BUF_ERROR) && (stream.avail_in == 0))
			zerr = Z_OK;
	}
	inflateEnd(&stream);
	if ((zerr != Z_STREAM_END) || (produced != size))
		return STATERR_READ_ERROR;
	if (!check_body(body, flip))
		return STATERR_READ_ERROR;
	// A check without applying stops here, before the notes, so notes_fault() stays empty for it.
	if (!apply)
		return STATERR_NONE;

	// what follows the stream, the notes, up to one byte past the most there may be
	std::vector<u8> tail(stream.next_in, stream.next_in + stream.avail_in);
	// The input chunk that held the stream's end may already contain the start of the notes; it
	// was copied to tail before staging is overwritten here. Using <= makes a tail of exactly
	// NOTES_LIMIT bytes try one more read, which shows whether there is more.
	while (tail.size() <= NOTES_LIMIT)
	{
		u32 const got = in.read(staging, STATE_FILE_CHUNK);
		if (got == 0)
			break;
		tail.insert(tail.end(), staging, staging + got);
	}

	// The first step that changes the machine. Hooks follow so that they see the loaded values,
	// and notes come last; a fault in them is recorded but does not fail the load.
	copy_body_in(body, flip);
	dispatch_postload();
	deliver_notes(tail);
	return STATERR_NONE;
}

std::vector<u8> save_manager::collect_notes() const
{
	if (m_note_list.empty())
		return std::vector<u8>();
	note_list notes;
	for (const state_note &note : m_note_list)
		notes.emplace_back(note.m_name, note.m_write());
	return notes_bytes(notes);
}

void save_manager::deliver_notes(const std::vector<u8> &tail)
{
	note_list notes;
	m_notes_fault = parse_notes(tail.data(), tail.size(), notes);
	if (!m_notes_fault.empty())
		return;
	// Goes by the registered notes: a saved text without a registered reader is passed over, and a
	// reader whose note is missing from the file is not called.
	for (const state_note &note : m_note_list)
	{
		auto const found = std::find_if(notes.begin(), notes.end(), [&note] (const auto &saved) { return saved.first == note.m_name; });
		if (found != notes.end())
			note.m_read(found->second);
	}
}

std::vector<u8> save_manager::notes_bytes(const note_list &notes)
{
	std::vector<u8> bytes(NOTES_MAGIC, NOTES_MAGIC + sizeof(NOTES_MAGIC));
	u8 count[4];
	put_u32le(count, u32(notes.size()));
	bytes.insert(bytes.end(), count, count + 4);
	for (const auto &[name, text] : notes)
	{
		VEXO_ASSERT(name.size() <= 0xffff, "a save state note's name fits its length");
		// The length goes low byte first: a name of 300 characters, 0x012C, is written as 2C 01.
		bytes.push_back(u8(name.size()));
		bytes.push_back(u8(name.size() >> 8));
		bytes.insert(bytes.end(), name.begin(), name.end());
		u8 length[4];
		put_u32le(length, u32(text.size()));
		bytes.insert(bytes.end(), length, length + 4);
		bytes.insert(bytes.end(), text.begin(), text.end());
	}
	VEXO_ASSERT(bytes.size() <= NOTES_LIMIT, "a state's notes fit their limit");
	return bytes;
}

// Returns at the first fault, when notes may already hold those read before it; use them only if
// the returned text is empty. Offset stays at or below size throughout, so size - offset cannot
// wrap.
std::string save_manager::parse_notes(const u8 *data, std::size_t size, note_list &notes)
{
	notes.clear();
	if (size == 0)
		return std::string();
	if (size > NOTES_LIMIT)
		return util::string_format("more than %u bytes after the body", NOTES_LIMIT);
	auto const bytes = [] (std::size_t count) { return util::string_format((count == 1) ? "%u byte" : "%u bytes", count); };
	// The shortest valid block is 12 bytes, the magic and a count of zero.
	if ((size < sizeof(NOTES_MAGIC) + 4) || (std::memcmp(data, NOTES_MAGIC, sizeof(NOTES_MAGIC)) != 0))
		return util::string_format("%s after the body, not notes", bytes(size));

	std::size_t offset = sizeof(NOTES_MAGIC);
	u32 const count = get_u32le(data + offset);
	offset += 4;
	std::set<std::string> names;
	for (u32 n = 0; n < count; ++n)
	{
		auto const cut = [n, count] () { return util::string_format("note %u of %u is cut short", n + 1, count); };
		if (size - offset < 2)
			return cut();
		std::size_t const name_length = data[offset] | (std::size_t(data[offset + 1]) << 8);
		offset += 2;
		// The extra 4 covers the text length that follows the name, so it can be read below
		// without another test.
		if (size - offset < name_length + 4)
			return cut();
		std::string name(reinterpret_cast<const char *>(data + offset), name_length);
		offset += name_length;
		std::size_t const text_length = get_u32le(data + offset);
		offset += 4;
		// Comparing with the remaining bytes avoids adding a length taken from the file to offset,
		// a sum that could overflow where size_t has 32 bits.
		if (size - offset < text_length)
			return cut();
		if (!names.insert(name).second)
			return std::string("two notes of one name");
		notes.emplace_back(std::move(name), std::string(reinterpret_cast<const char *>(data + offset), text_length));
		offset += text_length;
	}
	// The count must account for the bytes exactly; anything left over is a fault.
	if (offset != size)
		return util::string_format("%s after the notes", bytes(size - offset));
	return std::string();
}

save_error save_manager::write_stream(std::ostream &str)
{
	if (m_illegal_regs > 0)
		return STATERR_ILLEGAL_REGISTRATIONS;

	u8 header[HEADER_SIZE];
	make_header(header);
	str.write(reinterpret_cast<const char *>(header), HEADER_SIZE);
	if (!str)
		return STATERR_WRITE_ERROR;

	dispatch_presave();
	std::size_t const size = body_size();
	u8 *const body = scratch(size);
	copy_body_out(body);
	str.write(reinterpret_cast<const char *>(body), std::streamsize(size));
	return str ? STATERR_NONE : STATERR_WRITE_ERROR;
}

save_error save_manager::read_stream(std::istream &str)
{
	m_last_error.clear();
	if (m_illegal_regs > 0)
		return STATERR_ILLEGAL_REGISTRATIONS;

	u8 header[HEADER_SIZE];
	str.read(reinterpret_cast<char *>(header), HEADER_SIZE);
	if (!str)
		return STATERR_READ_ERROR;
	bool flip;
	if (check_own_header(header, flip) != STATERR_NONE)
		return STATERR_INVALID_HEADER;

	// Reads exactly this machine's body size, leaving whatever follows in the stream unread. The
	// bytes go to scratch first, so a short read or a failed check leaves the entries unchanged.
	std::size_t const size = body_size();
	u8 *const body = scratch(size);
	str.read(reinterpret_cast<char *>(body), std::streamsize(size));
	if (!str)
		return STATERR_READ_ERROR;
	if (!check_body(body, flip))
		return STATERR_READ_ERROR;

	copy_body_in(body, flip);
	dispatch_postload();
	return STATERR_NONE;
}

save_error save_manager::write_buffer(void *buf, std::size_t size)
{
	if (m_illegal_regs > 0)
		return STATERR_ILLEGAL_REGISTRATIONS;
	// Comes before the first write, since the header and body are put straight into the caller's
	// buffer without further bounds tests.
	if (size != state_size())
		return STATERR_WRITE_ERROR;

	u8 *const dest = static_cast<u8 *>(buf);
	make_header(dest);
	dispatch_presave();
	copy_body_out(dest + HEADER_SIZE);
	return STATERR_NONE;
}

save_error save_manager::check_buffer(const void *buf, std::size_t size)
{
	bool flip;
	return check_buffer(buf, size, flip);
}

// Also reports the byte order, which read_buffer needs for the copy after the checks.
save_error save_manager::check_buffer(const void *buf, std::size_t size, bool &flip)
{
	m_last_error.clear();
	if (m_illegal_regs > 0)
		return STATERR_ILLEGAL_REGISTRATIONS;
	if (size != state_size())
		return STATERR_READ_ERROR;

	const u8 *const src = static_cast<const u8 *>(buf);
	if (check_own_header(src, flip) != STATERR_NONE)
		return STATERR_INVALID_HEADER;

	// the size check above already holds every block inside the buffer
	if (!check_body(src + HEADER_SIZE, flip))
		return STATERR_READ_ERROR;
	return STATERR_NONE;
}

save_error save_manager::read_buffer(const void *buf, std::size_t size)
{
	bool flip;
	save_error const error = check_buffer(buf, size, flip);
	if (error != STATERR_NONE)
		return error;
	copy_body_in(static_cast<const u8 *>(buf) + HEADER_SIZE, flip);
	dispatch_postload();
	return STATERR_NONE;
}

// Tests magic, version, system name and signature in turn and reports just the first mismatch. The
// version precedes the fields behind it because their layout is the one of this version.
save_error save_manager::validate_header(const u8 *header, const char *gamename, u32 signature, const error_func &errormsg, const char *error_prefix)
{
	auto const fail = [&errormsg] (std::string &&message)
	{
		if (errormsg)
			errormsg(message);
		return STATERR_INVALID_HEADER;
	};
	const char *const prefix = error_prefix ? error_prefix : "";

	if (std::memcmp(header, STATE_MAGIC, sizeof(STATE_MAGIC)) != 0)
		return fail(util::string_format("%sThis is not a %s save file", prefix, emulator_info::get_appname()));
	if (header[8] != SAVE_VERSION)
		return fail(util::string_format("%sWrong version in save file (version %d, expected %d)", prefix, header[8], SAVE_VERSION));
	if (gamename && std::strncmp(gamename, reinterpret_cast<const char *>(&header[HEADER_NAME_OFFSET]), HEADER_NAME_LENGTH) != 0)
		return fail(util::string_format("%s'File is not a valid savestate file for game '%s'.", prefix, gamename));
	u32 const stored = get_u32le(&header[HEADER_SIGNATURE_OFFSET]);
	// signature() is 0 for a machine without entries, so for such a machine the layout is not
	// compared.
	if ((signature != 0) && (signature != stored))
		return fail(util::string_format("%sIncompatible save file (signature %08x, expected %08x)", prefix, stored, signature));
	return STATERR_NONE;
}

// Reads just the header, so success says nothing about the body; read_file with apply false tests
// that as well.
save_error save_manager::check_file(running_machine &machine, emu_file &file, const char *gamename, const error_func &errormsg)
{
	u32 const signature = machine.save().signature();
	u8 header[HEADER_SIZE];
	util::core_file &in = file;
	if ((in.compress(0) != osd_file::error::NONE) || (in.seek(0, SEEK_SET) != 0) || (in.read(header, HEADER_SIZE) != HEADER_SIZE))
	{
		if (errormsg)
			errormsg(util::string_format("Could not read %s save file header", emulator_info::get_appname()));
		return STATERR_READ_ERROR;
	}
	return validate_header(header, gamename, signature, errormsg, "");
}
