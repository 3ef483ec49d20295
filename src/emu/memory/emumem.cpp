// The memory manager; the address space base with its range checks and its
// population from address maps; backing blocks, banks, shares and regions.
#include "emumem.h"

#include "device/dimemory.h"
#include "emucore.h"
#include "machine/emuopts.h"
#include "machine/machine.h"
#include "machine/save.h"

#include "osdcore.h"
#include "strformat.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <type_traits>
#include <utility>
#include <variant>

namespace {

// backing memory comes in runs of whole chunks of this many address units
constexpr offs_t MEMORY_BLOCK_CHUNK = 65536;
// blocks of at least this many bytes start on a multiple of it
constexpr u64 MEMORY_BLOCK_ALIGNMENT = 4096;

// The low n bits set, for any n from 0 to 64; a shift by the full width of
// the type is never made.
constexpr u64 low_bits(int n)
{
	// The first two tests settle n of 0 and of 64, so the shift below only sees 1 to 63.
	// low_bits(12) gives 0xfff and low_bits(64) gives all ones.
	return (n <= 0) ? 0 : (n >= 64) ? ~u64(0) : ((u64(1) << n) - 1);
}

// Every bit of the range's start and end that differs, and every bit below
// the highest of them.
constexpr offs_t changing_bits(offs_t start, offs_t end)
{
	// Each step doubles the distance the highest set bit has been copied down, so five steps fill
	// a 32-bit value. For 0x1000-0x17ff the difference 0x7ff is already full; for 0x1000-0x2000
	// the difference 0x3000 fills to 0x3fff. Equal start and end give 0.
	offs_t bits = start ^ end;
	bits |= bits >> 1;
	bits |= bits >> 2;
	bits |= bits >> 4;
	bits |= bits >> 8;
	bits |= bits >> 16;
	return bits;
}

// Mirror bits directly above an aligned power-of-two range widen the range
// instead of repeating it.
void fold_mirror(offs_t nstart, offs_t &nend, offs_t &nmirror)
{
	// Folding is right only when the start has every changing bit clear and the end has them all
	// set. A range such as 0x100-0x2ff fails that test, and its mirror is left as it is.
	offs_t changing = changing_bits(nstart, nend);
	if (!nmirror || (nstart & changing) || ((nend & changing) != changing))
		return;
	// The value changing + 1 is the single bit above the range, and each fold moves it up by one.
	// Range 0x0000-0x07ff with mirror 0x1800 first takes 0x0800, giving end 0x0fff, then 0x1000,
	// giving end 0x1fff and mirror 0. A gap in the mirror bits stops the walk, and so does a full
	// 32-bit range, where the sum wraps to 0.
	for (offs_t bit = nmirror & (changing + 1); bit; bit = nmirror & (changing + 1))
	{
		nmirror &= ~bit;
		nend |= bit;
		changing |= bit;
	}
}

// Looks up without inserting. The table keeps ownership of what it returns, and an absent key
// gives nullptr.
template <typename T> T *find_in(const memory_manager::table<T> &table, const std::string &key)
{
	auto const found = table.find(key);
	return (found != table.end()) ? found->second.get() : nullptr;
}

// Unwraps the function signature from a device delegate. The general template has no type member,
// so using it with any other class fails to compile.
template <typename Delegate> struct delegate_signature { };
template <typename Signature> struct delegate_signature<emu::device_delegate<Signature> > { using type = Signature; };

} // anonymous namespace


// The order of the names matters, since check_cache_shape indexes them with the low bit of an
// endianness value.
const char *const endianness_names[2] = { "little", "big" };


//**************************************************************************
//  ADDRESS SPACE CONFIGURATION
//**************************************************************************

address_space_config::address_space_config(const char *name, endianness_t endian, u8 datawidth, u8 addrwidth, s8 addrshift, address_map_constructor internal)
	: m_name(name)
	, m_endianness(endian)
	, m_data_width(datawidth)
	, m_addr_width(addrwidth)
	, m_addr_shift(addrshift)
	, m_logaddr_width(addrwidth)
	, m_internal_map(std::move(internal))
{
}

// Takes a logical address width and a page shift of their own. The shorter constructor makes the
// logical width equal to the address width.
address_space_config::address_space_config(const char *name, endianness_t endian, u8 datawidth, u8 addrwidth, s8 addrshift, u8 logwidth, u8 pageshift, address_map_constructor internal)
	: m_name(name)
	, m_endianness(endian)
	, m_data_width(datawidth)
	, m_addr_width(addrwidth)
	, m_addr_shift(addrshift)
	, m_logaddr_width(logwidth)
	, m_page_shift(pageshift)
	, m_internal_map(std::move(internal))
{
}


//**************************************************************************
//  HANDLER ENTRIES
//**************************************************************************

void handler_entry_not_dispatching(const char *text)
{
	// The text goes in as an argument and not as the format, so a percent sign in it is printed as
	// it stands.
	fatalerror("%s", text);
}

// An entry that does not dispatch has no map to list. Reaching this version is a fatal error, so a
// dispatching class has to supply its own.
void handler_entry::dump_map(std::vector<memory_entry> &) const
{
	handler_entry_not_dispatching("dump_map called on non-dispatching class\n");
}

// The default is for entries that hold no reference to another entry. A class that does hold some
// must report each one through reflist::add, or check() will find the counts unequal.
void handler_entry::enumerate_references(reflist &) const
{
}

// Counts one reference to the entry. It is queued for enumeration only the first time it is seen,
// so an entry referenced three times has a count of 3 but reports its own references once.
void handler_entry::reflist::add(const handler_entry *entry)
{
	++m_refcounts[entry];
	if (m_seen.insert(entry).second)
		m_todo.insert(entry);
}

void handler_entry::reflist::propagate()
{
	// Enumerating an entry calls add(), which may put more entries in m_todo. The entry is
	// therefore taken out first and the set is read afresh on each turn, with no iterator kept
	// across the call. The seen set makes the loop end even if entries refer to each other in a
	// circle.
	while (!m_todo.empty())
	{
		const handler_entry *const entry = *m_todo.begin();
		m_todo.erase(m_todo.begin());
		entry->enumerate_references(*this);
	}
}

// Meaningful only after the roots were added and propagate() has run, since the counts gathered
// until then are partial.
void handler_entry::reflist::check()
{
	bool failed = false;
	for (auto const &[entry, count] : m_refcounts)
	{
		// A mismatch is printed and the walk goes on, so one run lists every wrong entry before
		// the assertion stops it.
		if (entry->get_refcount() != count)
		{
			std::fprintf(stderr, "Reference count error on handler \"%s\" stored %u real %u.\n", entry->name().c_str(), entry->get_refcount(), count);
			failed = true;
		}
	}
	VEXO_ASSERT(!failed, "every stored reference count matches the references reachable from the roots");
}

// Explicit instantiation generates the members of both templates here, once for each width, shift
// and byte order that VEXO_MEMORY_SHAPES lists.
#define VEXO_INSTANTIATE_HANDLER_ENTRY(W, S, E) \
	template class handler_entry_read<W, S, E>; \
	template class handler_entry_write<W, S, E>;
VEXO_MEMORY_SHAPES(VEXO_INSTANTIATE_HANDLER_ENTRY)
#undef VEXO_INSTANTIATE_HANDLER_ENTRY

memory_passthrough_handler::~memory_passthrough_handler()
{
	// Clearing the space's list of tap groups runs this destructor, so the taps of a group must
	// have left it by then.
	VEXO_ASSERT(m_handlers.empty(), "a tap group outlives its taps");
}

void memory_passthrough_handler::remove()
{
	m_space.remove_passthrough(m_handlers);
}


//**************************************************************************
//  ADDRESS SPACE BASE
//**************************************************************************

address_space::address_space(memory_manager &manager, device_memory_interface &memory, int spacenum)
	: m_config(*memory.space_config(spacenum))
	, m_device(memory.device())
	, m_addrmask(offs_t(low_bits(std::min(m_config.addr_width(), 32))))
	, m_logaddrmask(offs_t(low_bits(std::min(m_config.logaddr_width(), 32))))
	, m_unmap(0)
	, m_spacenum(spacenum)
	, m_log_unmap(true)
	, m_name(m_config.name())
	, m_addrchars(u8((m_config.addr_width() + 3) / 4))
	, m_logaddrchars(u8((m_config.logaddr_width() + 3) / 4))
	, m_notifier_id(0)
	, m_in_notification(0)
	, m_manager(manager)
{
}

address_space::~address_space()
{
	// The space holds one reference on each of these shared handlers and gives it back here. A
	// pointer may still be null, hence the test. The tap groups and the map go afterwards.
	for (handler_entry *handler : { m_unmap_r, m_unmap_w, m_nop_r, m_nop_w })
	{
		if (handler)
			handler->unref();
	}
	m_notifiers.clear();
	m_mphs.clear();
	m_map.reset();
}

running_machine &address_space::machine() const
{
	return m_manager.machine();
}

device_memory_interface &address_space::memory() const
{
	// The interface is dereferenced without a test because the constructor took the device from a
	// device_memory_interface, so the device has one.
	return *m_device.interfaces().memory();
}

offs_t address_space::low_bits_mask() const
{
	// One address unit is 1 << shift bits wide, so the bus width shifted by it is the number of
	// units in a bus word. A 16-bit bus with shift 0 has 16 >> 3 = 2 units and a mask of 1; with
	// shift 3 it has 16 units and a mask of 0xf; a 32-bit bus with shift -2 has 1 unit and a mask
	// of 0.
	int const shift = 3 - addr_shift();
	if ((shift < 0) || (shift > 31))
		return 0;
	// When an address unit is wider than the bus the count comes out as 0, and subtracting 1 from
	// it would give a mask of all ones.
	int const units = data_width() >> shift;
	return units ? offs_t(units - 1) : 0;
}

std::vector<std::unique_ptr<memory_block> > &address_space::manager_blocks() const
{
	return m_manager.m_blocklist;
}

memory_passthrough_handler *address_space::new_passthrough()
{
	// The space owns the group and the caller gets a plain pointer. It stays valid as the list
	// grows, because the list moves the owning pointers and not the groups.
	m_mphs.push_back(std::make_unique<memory_passthrough_handler>(*this));
	return m_mphs.back().get();
}

int address_space::add_change_notifier(change_notifier n)
{
	// Identifiers only count up and are not handed out again after a removal. A stale one
	// therefore ends in the fatal error of remove_change_notifier instead of removing somebody
	// else's notifier.
	int const id = m_notifier_id++;
	m_notifiers.push_back(notifier_record{ std::move(n), id });
	return id;
}

void address_space::remove_change_notifier(int id)
{
	auto const found = std::find_if(m_notifiers.begin(), m_notifiers.end(), [id] (const notifier_record &n) { return n.id == id; });
	if (found == m_notifiers.end())
		fatalerror("Unknown notifier id %d, double remove?\n", id);
	m_notifiers.erase(found);
}

// Tells the notifiers that the mapping changed in the given directions. A nested call goes through
// if it brings at least one direction not yet being notified, and the callbacks then get its whole
// mode, not just the new part.
void address_space::invalidate_caches(read_or_write mode)
{
	// a notifier that installs in the direction being notified is not called again for it
	if (!(u32(mode) & ~m_in_notification))
		return;

	// Puts back the former bits when the call is left by any path. It restores the old value and
	// does not clear the bits, so a nested call leaves the directions of the outer one marked.
	struct restore
	{
		u32 &bits;
		u32 old;
		~restore() { bits = old; }
	} const guard{ m_in_notification, m_in_notification };
	m_in_notification |= u32(mode);

	// notifiers may come and go while the list is walked
	for (std::size_t i = 0; i < m_notifiers.size(); ++i)
	{
		// The callback is copied because it may add or remove notifiers, which can move or destroy
		// the stored one while it runs. The loop uses an index and reads the size each time for
		// the same reason, so a notifier added during the walk is called in that walk too.
		change_notifier const callback = m_notifiers[i].callback;
		callback(mode);
	}
}


// The shape a cache was asked for has to equal the configured one in address shift, data width and
// byte order. The first difference is fatal.
void address_space::check_cache_shape(int addrshift, int datawidth, endianness_t endian) const
{
	if (addrshift != addr_shift())
		fatalerror("Requesting cache() with address shift %d while the config says %d\n", addrshift, addr_shift());
	if (datawidth != data_width())
		fatalerror("Requesting cache() with data width %d while the config says %d\n", datawidth, data_width());
	if (endian != endianness())
		fatalerror("Requesting cache() with endianness %s while the config says %s\n", endianness_names[endian & 1], endianness_names[endianness() & 1]);
}


//-------------------------------------------------
//  taps of a width other than the bus width
//-------------------------------------------------

namespace {

// Being marked as not returning lets the tap functions below, which have a pointer result, end in
// this call without a return statement.
[[noreturn]] void wrong_tap_width(const char *trying, int bits, const char *kind, int bus_bits)
{
	fatalerror("%s to install a %d-bits wide bus %s tap in a %d-bits wide bus\n", trying, bits, kind, bus_bits);
}

} // anonymous namespace

// These base class versions fail whatever their arguments are, so a space takes taps only of a
// width for which its own class overrides them. The second parameter gives the first word of the
// read/write message alone.
#define VEXO_WRONG_WIDTH_TAPS(Bits, ReadWriteTrying) \
	memory_passthrough_handler *address_space::install_read_tap(offs_t, offs_t, offs_t, std::string, memory_tap_function<u##Bits>, memory_passthrough_handler *) \
	{ \
		wrong_tap_width("Trying", Bits, "read", data_width()); \
	} \
	memory_passthrough_handler *address_space::install_write_tap(offs_t, offs_t, offs_t, std::string, memory_tap_function<u##Bits>, memory_passthrough_handler *) \
	{ \
		wrong_tap_width("Trying", Bits, "write", data_width()); \
	} \
	memory_passthrough_handler *address_space::install_readwrite_tap(offs_t, offs_t, offs_t, std::string, memory_tap_function<u##Bits>, memory_tap_function<u##Bits>, memory_passthrough_handler *) \
	{ \
		wrong_tap_width(ReadWriteTrying, Bits, "read/write", data_width()); \
	}
VEXO_WRONG_WIDTH_TAPS(8, "Trying")
VEXO_WRONG_WIDTH_TAPS(16, "Trying")
VEXO_WRONG_WIDTH_TAPS(32, "Tryingw") // (sic): the text is matched as it stands
VEXO_WRONG_WIDTH_TAPS(64, "Trying")
#undef VEXO_WRONG_WIDTH_TAPS


//-------------------------------------------------
//  range checks
//-------------------------------------------------

void address_space::check_address(const char *function, offs_t addrstart, offs_t addrend) const
{
	// The checks run in a fixed order and the first failure is the one reported. Most messages
	// offer the nearest value that would pass that check.
	if (addrstart > addrend)
		fatalerror("%s: In range %x-%x, start address is after the end address.\n", function, addrstart, addrend);
	if (addrstart & ~m_addrmask)
		fatalerror("%s: In range %x-%x, start address is outside of the global address mask %x, did you mean %x ?\n", function, addrstart, addrend, m_addrmask, addrstart & m_addrmask);
	if (addrend & ~m_addrmask)
		fatalerror("%s: In range %x-%x, end address is outside of the global address mask %x, did you mean %x ?\n", function, addrstart, addrend, m_addrmask, addrend & m_addrmask);

	// A range has to cover whole bus words. On a 16-bit bus with byte addresses the mask is 1, so
	// 0x100-0x1ff passes, a start of 0x101 fails, and an end of 0x1fe fails because its low bit is
	// unset.
	offs_t const lowbits = low_bits_mask();
	if (addrstart & lowbits)
		fatalerror("%s: In range %x-%x, start address has low bits set, did you mean %x ?\n", function, addrstart, addrend, addrstart & ~lowbits);
	if (~addrend & lowbits)
		fatalerror("%s: In range %x-%x, end address has low bits unset, did you mean %x ?\n", function, addrstart, addrend, addrend | lowbits);
}

void address_space::check_optimize_mirror(const char *function, offs_t addrstart, offs_t addrend, offs_t addrmirror,
		offs_t &nstart, offs_t &nend, offs_t &nmask, offs_t &nmirror) const
{
	// The detail text is formatted on its own and then passed as an argument, so each message
	// begins with the complete request whatever the check was.
	auto const fail = [&] (const char *what, auto &&...args)
	{
		fatalerror("%s: In range %x-%x mirror %x, %s", function, addrstart, addrend, addrmirror,
				util::string_format(what, std::forward<decltype(args)>(args)...));
	};

	if (addrstart > addrend)
		fail("start address is after the end address.\n");
	if (addrstart & ~m_addrmask)
		fail("start address is outside of the global address mask %x, did you mean %x ?\n", m_addrmask, addrstart & m_addrmask);
	if (addrend & ~m_addrmask)
		fail("end address is outside of the global address mask %x, did you mean %x ?\n", m_addrmask, addrend & m_addrmask);

	offs_t const lowbits = low_bits_mask();
	if (addrstart & lowbits)
		fail("start address has low bits set, did you mean %x ?\n", addrstart & ~lowbits);
	if (~addrend & lowbits)
		fail("end address has low bits unset, did you mean %x ?\n", addrend | lowbits);

	// Counts as changing every bit below the highest one that differs, even for an uneven range:
	// 0x1000-0x2fff gives 0x3fff.
	offs_t const changing = changing_bits(addrstart, addrend);
	if (addrmirror & ~m_addrmask)
		fail("mirror is outside of the global address mask %x, did you mean %x ?\n", m_addrmask, addrmirror & m_addrmask);
	// Copies made with a bit that changes inside the range would overlap the range itself.
	if (addrmirror & changing)
		fail("mirror touches a changing address bit, did you mean %x ?\n", addrmirror & ~changing);
	// The copies are reached by setting mirror bits, so start and end must have these bits clear.
	if (addrmirror & (addrstart | addrend))
		fail("mirror touches a set address bit, did you mean %x ?\n", addrmirror & ~(addrstart | addrend));

	// The mask is taken before the mirror is folded and so describes the range as requested. For
	// 0x0000-0x07ff with mirror 0x1800 the results are end 0x1fff and mirror 0, yet the mask stays
	// 0x7ff, without the folded bits.
	nstart = addrstart;
	nend = addrend;
	nmask = changing;
	nmirror = addrmirror;
	fold_mirror(nstart, nend, nmirror);
}

void address_space::check_optimize_all(const char *function, int width, offs_t addrstart, offs_t addrend, offs_t addrmask, offs_t addrmirror,
		offs_t addrselect, u64 unitmask, int cswidth, offs_t &nstart, offs_t &nend, offs_t &nmask, offs_t &nmirror,
		u64 &nunitmask, int &ncswidth) const
{
	auto const fail = [&] (const char *what, auto &&...args)
	{
		fatalerror("%s: In range %x-%x mask %x mirror %x select %x, %s", function, addrstart, addrend, addrmask, addrmirror, addrselect,
				util::string_format(what, std::forward<decltype(args)>(args)...));
	};

	// The order of the checks matters further down: the lane walk relies on widths that were
	// already compared with the bus, and the mask and mirror checks rely on a range with its start
	// before its end.
	if (addrstart > addrend)
		fail("start address is after the end address.\n");
	if (addrstart & ~m_addrmask)
		fail("start address is outside of the global address mask %x, did you mean %x ?\n", m_addrmask, addrstart & m_addrmask);
	if (addrend & ~m_addrmask)
		fail("end address is outside of the global address mask %x, did you mean %x ?\n", m_addrmask, addrend & m_addrmask);

	int const dwidth = data_width();
	if (width > dwidth)
		fail("cannot install a %d-bits wide handler in a %d-bits wide address space.\n", width, dwidth);

	// with byte addresses a narrow handler only needs its own alignment
	offs_t const lowbits = (!addr_shift() && (width > 0)) ? offs_t(width / 8 - 1) : low_bits_mask();
	// On a 32-bit bus with byte addresses an 8-bit handler has a mask of 0 and may start anywhere,
	// while a 16-bit one needs an even start and an odd end. With any other address shift, whole
	// bus words are required.
	if (addrstart & lowbits)
		fail("start address has low bits set, did you mean %x ?\n", addrstart & ~lowbits);
	if (~addrend & lowbits)
		fail("end address has low bits unset, did you mean %x ?\n", addrend | lowbits);

	offs_t const changing = changing_bits(addrstart, addrend);
	if (addrmask & ~m_addrmask)
		fail("mask is outside of the global address mask %x, did you mean %x ?\n", m_addrmask, addrmask & m_addrmask);
	if (addrselect & ~m_addrmask)
		fail("select is outside of the global address mask %x, did you mean %x ?\n", m_addrmask, addrselect & m_addrmask);
	// A mask can only keep bits that vary within the range. Zero passes and later stands for all
	// the changing bits.
	if (addrmask & ~changing)
		fail("mask is trying to unmask an unchanging address bit, did you mean %x ?\n", addrmask & changing);
	if (addrmirror & changing)
		fail("mirror touches a changing address bit, did you mean %x ?\n", addrmirror & ~changing);
	// Select bits follow the same rules as mirror bits: outside the changing bits, and clear in
	// both start and end.
	if (addrselect & changing)
		fail("select touches a changing address bit, did you mean %x ?\n", addrselect & ~changing);
	if (addrmirror & (addrstart | addrend))
		fail("mirror touches a set address bit, did you mean %x ?\n", addrmirror & ~(addrstart | addrend));
	if (addrselect & (addrstart | addrend))
		fail("select touches a set address bit, did you mean %x ?\n", addrselect & ~(addrstart | addrend));
	// A mirror bit is left out of the offset mask and a select bit is put into it, so one bit
	// cannot be both.
	if (addrmirror & addrselect)
		fail("mirror touches a select bit, did you mean %x ?\n", addrmirror & ~addrselect);

	// a negative width would step the lane walk below backwards
	if (cswidth < 0)
		fail("the cswidth of %d is negative.\n", cswidth);
	if (cswidth > dwidth)
		fail("the cswidth of %d is too large for a %d-bit space.\n", cswidth, dwidth);

	u64 const busmask = low_bits(dwidth);
	if (width)
	{
		// The walk below moves inside a group in steps of the handler width, so a group must be
		// made of whole lanes.
		if (cswidth % width)
			fail("the cswidth of %d is not a multiple of handler size %d.\n", cswidth, width);
		// With no width given, each lane is its own group. This also keeps the step of the loop
		// below from being 0.
		ncswidth = cswidth ? cswidth : width;

		// each chip-select group holds at most one handler-wide lane, fully set
		u64 const lane = low_bits(width);
		u64 const group = low_bits(ncswidth);
		// Every group is tested up to bit 63, also above the bus width. For an 8-bit handler with
		// cswidth 16, a unit mask of 0x00ff00ff has one lane in each of its two lower groups and
		// passes, while 0xffff has two lanes in one group and fails.
		for (int i = 0; i <= 63; i += ncswidth)
		{
			u64 g = (unitmask >> i) & group;
			// Empty lanes at the bottom are shifted out until the first one in use is lowest:
			// 0xff00 becomes 0xff and matches. For a 64-bit handler any set bit lies in the lane,
			// so a shift by 64 is not reached.
			while (g && !(g & lane))
				g >>= width;
			if (g && (g != lane))
				fail("the unitmask of %s has incorrect granularity for %d-bit chip selection.\n", util::string_format("%016X", unitmask), cswidth);
		}
	}
	else
	{
		// A width of 0 gives no lane size to check against, so the chip-select width is passed on
		// as it came.
		ncswidth = cswidth;
	}

	// a unit mask that selects no lane of the bus leaves nothing to install
	if (unitmask && !(unitmask & busmask))
		fail("the unitmask of %s selects no lane of a %d-bit space.\n", util::string_format("%016X", unitmask), dwidth);

	// Zero selects the whole bus, 0xffff for 16 bits. Bits above the bus are dropped, so
	// 0x00ff00ff becomes 0x00ff there.
	nunitmask = unitmask ? (unitmask & busmask) : busmask;
	nstart = addrstart;
	nend = addrend;
	// Select bits go into both the mask and the mirror: the range answers at each of their
	// combinations like a mirrored one, but the bits stay in the offset mask. With 0x00-0x0f and
	// select 0x300 the mask is 0x30f and the mirror 0x300. As the mask is set before folding, a
	// select bit merged into the range end is still kept in it.
	nmask = (addrmask ? addrmask : changing) | addrselect;
	nmirror = addrselect | (addrmirror & m_addrmask);
	fold_mirror(nstart, nend, nmirror);
}


//-------------------------------------------------
//  population
//-------------------------------------------------

std::string address_space::entry_tag(const address_map_entry &entry, const char *tag) const
{
	// Names are resolved relative to the device of the entry, which need not be the device of the
	// space. A null tag is looked up as an empty one.
	return entry.m_device.subtag(tag ? tag : "");
}

u32 address_space::device_region_length() const
{
	// Only space 0 may read the device's own region by default. Map preparation and
	// needs_backing_store both take the length from here, so they agree on which rom entries the
	// region serves.
	if (m_spacenum != 0)
		return 0;
	memory_region *const region = m_device.memregion(DEVICE_SELF);
	return region ? region->bytes() : 0;
}

// Builds the map and gives every entry its final range, share and region before anything is
// installed. It has to run for all spaces first, since shares live in the manager under their full
// tag and can be named by several spaces.
void address_space::prepare_map()
{
	u32 const devregionsize = device_region_length();

	m_map.reset();
	m_map = std::make_unique<address_map>(m_device, m_spacenum);
	// Must come before the reads below, which expect a map with its submaps already replaced by
	// their entries. A device without an owner stands in for the owner itself.
	m_map->import_submaps(machine(), m_device.owner() ? *m_device.owner() : m_device, data_width(), endianness(), addr_shift());

	// Any nonzero value in the map means all ones across 64 bits, which then fits each bus width.
	m_unmap = m_map->m_unmap_value ? ~u64(0) : 0;

	// A global mask may only narrow the address mask of the bus. It is set before the entries are
	// trimmed, because the loop below uses it.
	if (m_map->m_global_mask)
	{
		if (m_map->m_global_mask & ~m_addrmask)
			fatalerror("Can't set a global address mask of %08x on a %d-bits address width bus.\n", m_map->m_global_mask, addr_width());
		m_addrmask = m_map->m_global_mask;
	}

	for (address_map_entry &entry : m_map->m_entries)
	{
		// Mirror bits are removed so that the entry describes its lowest copy: 0x0800-0x0fff with
		// mirror 0x0800 becomes 0x0000-0x07ff. The byte count is taken after this, and later
		// lookups compare these trimmed addresses.
		entry.m_addrmask &= m_addrmask;
		entry.m_start &= m_addrmask & ~entry.m_mirror;
		entry.m_end &= m_addrmask & ~entry.m_mirror;
		u64 const entrybytes = range_bytes(entry.m_start, entry.m_end);

		// the first entry naming a share sizes it; a longer one would index past it
		if (entry.m_share)
		{
			std::string const fulltag = entry_tag(entry, entry.m_share);
			memory_share *share = find_in(m_manager.m_sharelist, fulltag);
			if (!share)
			{
				// The share is made with its size but no memory. block_assign_intersecting gives
				// it a pointer once the first entry naming it has one.
				auto created = std::make_unique<memory_share>(u8(data_width()), entrybytes, endianness(), nullptr);
				share = created.get();
				m_manager.m_sharelist.emplace(fulltag, std::move(created));
			}
			else if (entrybytes > share->bytes())
			{
				fatalerror("device '%s' %s space memory map entry %X-%X needs %X bytes, more than the %X bytes of share \"%s\"\n",
						m_device.tag(), m_name, entry.m_start, entry.m_end, entrybytes, share->bytes(), entry.m_share);
			}
		}

		// a rom entry of the program space reads the device's own region from
		// where its first byte falls inside it
		if ((m_spacenum == 0) && (entry.m_read.m_kind == map_handler_kind::rom) && !entry.m_region)
		{
			// With byte addresses and a region of 0x8000 bytes, an entry at 0x4000 reads from
			// offset 0x4000, while one at 0x8000 gets no region and will need memory of its own.
			// Only the start is tested here; an entry that begins inside and runs past the end is
			// stopped by the size check below.
			u64 const offset = addr2byte(entry.m_start);
			if (offset < devregionsize)
			{
				entry.m_region = m_device.tag();
				entry.m_region_offset = offs_t(offset);
			}
		}

		if (entry.m_region)
		{
			std::string const fulltag = entry_tag(entry, entry.m_region);
			memory_region *const region = m_manager.region_find(fulltag);
			if (!region)
			{
				fatalerror("device '%s' %s space memory map entry %X-%X references nonexistent region \"%s\"\n",
						m_device.tag(), m_name, entry.m_start, entry.m_end, entry.m_region);
			}
			// The sum is made in 64 bits, so a large offset plus a large entry cannot wrap and
			// pass the test.
			if (u64(entry.m_region_offset) + entrybytes > region->bytes())
			{
				fatalerror("device '%s' %s space memory map entry %X-%X extends beyond region \"%s\" size (%X)\n",
						m_device.tag(), m_name, entry.m_start, entry.m_end, entry.m_region, region->bytes());
			}
			// The entry now points straight into the region. allocate_memory treats an entry with
			// a pointer as served and registers a block for it.
			entry.m_memory = region->base() + entry.m_region_offset;
		}
	}
}

namespace {

// the delegate of a side, when it has the shape and width the side names
template <typename Variant, typename Install>
void with_delegate(const Variant &handler, const map_handler_spec &spec, Install &&install)
{
	// The variant holds at most one delegate, and install is called with its exact type. Nothing
	// is installed if the variant is empty or if the delegate differs from the spec in shape or
	// width.
	std::visit([&spec, &install] (const auto &delegate)
	{
		using delegate_type = std::remove_cvref_t<decltype(delegate)>;
		// The empty alternative has no signature to unwrap, so the body must not even be compiled
		// for it.
		if constexpr (!std::is_same_v<delegate_type, std::monostate>)
		{
			using shape = emu::detail::map_handler_shape<typename delegate_signature<delegate_type>::type>;
			if ((shape::kind == spec.m_kind) && (shape::bits == spec.m_bits))
				install(delegate);
		}
	}, handler);
}

} // anonymous namespace

// Installs one direction of an entry; populate_from_map calls it once for each. The two sides are
// independent, so an entry may read from a region and write to a handler.
void address_space::populate_map_entry(const address_map_entry &entry, read_or_write readorwrite)
{
	bool const read = (readorwrite == read_or_write::READ);
	const map_handler_spec &data = read ? entry.m_read : entry.m_write;

	switch (data.m_kind)
	{
	case map_handler_kind::none:
		break;

	case map_handler_kind::ram:
		// No base is passed because initialize() populates every space before allocate_memory has
		// given the entries their memory.
		install_ram_generic(entry.m_start, entry.m_end, entry.m_mirror, readorwrite, nullptr);
		break;

	case map_handler_kind::rom:
		// nothing is written to rom
		if (read)
			install_ram_generic(entry.m_start, entry.m_end, entry.m_mirror, readorwrite, nullptr);
		break;

	case map_handler_kind::nop:
		unmap_generic(entry.m_start, entry.m_end, entry.m_mirror, readorwrite, true);
		break;

	case map_handler_kind::unmap:
		unmap_generic(entry.m_start, entry.m_end, entry.m_mirror, readorwrite, false);
		break;

	case map_handler_kind::delegate_space_offset_mask:
	case map_handler_kind::delegate_space_offset:
	case map_handler_kind::delegate_offset_mask:
	case map_handler_kind::delegate_offset:
	case map_handler_kind::delegate_space:
	case map_handler_kind::delegate_plain:
		if ((data.m_bits != 8) && (data.m_bits != 16) && (data.m_bits != 32) && (data.m_bits != 64))
			break;
		if (read)
		{
			// The lambda is generic, so the type of the delegate that the variant holds picks the
			// matching overload of the install method.
			with_delegate(entry.m_read_delegate, data, [this, &entry] (const auto &delegate)
			{
				install_read_handler(entry.m_start, entry.m_end, entry.m_addrmask, entry.m_mirror, entry.m_select, delegate, entry.m_unitmask, entry.m_cswidth);
			});
		}
		else
		{
			with_delegate(entry.m_write_delegate, data, [this, &entry] (const auto &delegate)
			{
				install_write_handler(entry.m_start, entry.m_end, entry.m_addrmask, entry.m_mirror, entry.m_select, delegate, entry.m_unitmask, entry.m_cswidth);
			});
		}
		break;

	case map_handler_kind::port:
		if (read)
			install_readwrite_port(entry.m_start, entry.m_end, entry.m_mirror, entry_tag(entry, data.m_tag), "");
		else
			install_readwrite_port(entry.m_start, entry.m_end, entry.m_mirror, "", entry_tag(entry, data.m_tag));
		break;

	case map_handler_kind::bank:
		if (read)
			install_bank_generic(entry.m_start, entry.m_end, entry.m_mirror, entry_tag(entry, data.m_tag), "");
		else
			install_bank_generic(entry.m_start, entry.m_end, entry.m_mirror, "", entry_tag(entry, data.m_tag));
		break;

	case map_handler_kind::submap:
		// import_submaps replaces submap entries while the map is prepared, so one that gets this
		// far means that step was not done for this map.
		fatalerror("Internal mapping error: leftover mapping of '%s'.\n", data.m_tag ? data.m_tag : "");
	}
}

void address_space::populate_from_map(address_map *map)
{
	// Without an argument the space's own map is used. A map passed in is installed as it stands:
	// the trimming and the share and region lookups of prepare_map apply to the space's own map
	// only.
	if (!map)
		map = m_map.get();
	if (!map)
		return;

	for (address_map_entry &entry : map->m_entries)
	{
		populate_map_entry(entry, read_or_write::READ);
		populate_map_entry(entry, read_or_write::WRITE);
	}
}

// Gives memory to each entry that needs it: first from regions, then from shares, then from new
// blocks built until none is left over.
void address_space::allocate_memory()
{
	if (!m_map)
		return;

	auto &blocks = m_manager.m_blocklist;
	// The blocks of other spaces lie before this point. Inserting at it keeps their order and
	// keeps the blocks of this space together behind them.
	std::size_t const tail = blocks.size();

	// region memory first; each insertion lands before the earlier ones, so a
	// later entry's block is found first
	for (address_map_entry &entry : m_map->m_entries)
	{
		if (entry.m_memory)
			blocks.insert(blocks.begin() + tail, std::make_unique<memory_block>(*this, entry.m_start, entry.m_end, entry.m_memory));
	}

	// Each block is offered to all entries, since one entry's region memory can also cover another
	// entry. Each call returns the first entry still in need, so only the last answer counts.
	address_map_entry *unassigned = nullptr;
	for (std::size_t i = tail; i < blocks.size(); ++i)
		unassigned = block_assign_intersecting(blocks[i]->addrstart(), blocks[i]->addrend(), blocks[i]->data());

	// assigns no block memory, but resolves shares and finds the first entry still in need
	if (!unassigned)
		unassigned = block_assign_intersecting(~offs_t(0), 0, nullptr);

	// The loop ends because every new block covers the whole entry it was made for, which
	// therefore has memory on the next pass.
	while (unassigned)
	{
		// Works in chunk numbers: an entry at 0x18000-0x1a7ff starts as the run 1 to 1 and would
		// get the block 0x10000-0x1ffff.
		offs_t curstart = unassigned->m_start / MEMORY_BLOCK_CHUNK;
		offs_t curend = unassigned->m_end / MEMORY_BLOCK_CHUNK;

		// Grow the run over every neighbouring entry in need. At chunk 0 the
		// lower bound wraps and nothing joins: such an entry gets a block of
		// its own later, and the save names of the blocks depend on it.
		bool changed;
		// A wider run can reach entries that were passed over earlier in the list, so the scan
		// repeats until one pass changes nothing.
		do
		{
			changed = false;
			for (address_map_entry &entry : m_map->m_entries)
			{
				if (entry.m_memory || (&entry == unassigned) || !needs_backing_store(entry))
					continue;
				offs_t const blockstart = entry.m_start / MEMORY_BLOCK_CHUNK;
				offs_t const blockend = entry.m_end / MEMORY_BLOCK_CHUNK;
				// Runs that touch are joined as well as those that overlap. With the run at chunk
				// 4, an entry in chunks 5 to 6 extends it to 6, and one in chunk 7 can then join
				// on the next pass.
				if ((blockstart <= curend + 1) && (blockend >= curstart - 1))
				{
					if (blockstart < curstart)
					{
						curstart = blockstart;
						changed = true;
					}
					if (blockend > curend)
					{
						curend = blockend;
						changed = true;
					}
				}
			}
		}
		while (changed);

		// The block covers whole chunks, including gaps between entries, and may reach past the
		// address mask of a small space. For the last chunk the sum wraps to 0 and the subtraction
		// brings it back to 0xffffffff.
		auto block = std::make_unique<memory_block>(*this, curstart * MEMORY_BLOCK_CHUNK, curend * MEMORY_BLOCK_CHUNK + MEMORY_BLOCK_CHUNK - 1);
		unassigned = block_assign_intersecting(block->addrstart(), block->addrend(), block->data());
		blocks.push_back(std::move(block));
	}
}

// Offers the memory at base to the entries that lie entirely inside the given range and returns
// the first entry that still needs some, or nullptr. An entry that only partly overlaps the range
// gets nothing from it. The steps in the loop go in order of precedence: memory already set, the
// share's memory, then the block's.
address_map_entry *address_space::block_assign_intersecting(offs_t addrstart, offs_t addrend, u8 *base)
{
	if (!m_map)
		return nullptr;

	address_map_entry *unassigned = nullptr;
	for (address_map_entry &entry : m_map->m_entries)
	{
		memory_share *const share = entry.m_share ? find_in(m_manager.m_sharelist, entry_tag(entry, entry.m_share)) : nullptr;

		// map preparation refused every entry longer than its share
		VEXO_ASSERT(!share || (range_bytes(entry.m_start, entry.m_end) <= share->bytes()), "a share holds every entry that names it");
		// An entry that names a share starts at the beginning of the share's memory, whatever its
		// own address is.
		if (!entry.m_memory && share && share->ptr())
			entry.m_memory = static_cast<u8 *>(share->ptr());

		// For a block at 0x10000 with byte addresses, an entry at 0x18000 gets base + 0x8000.
		// Without a base this step is skipped.
		if (!entry.m_memory && base && (addrstart <= entry.m_start) && (entry.m_end <= addrend))
			entry.m_memory = base + addr2byte(entry.m_start - addrstart);

		// the first entry to get memory defines the share's memory
		if (entry.m_memory && share && !share->ptr())
			share->set_ptr(entry.m_memory);

		// Tested last, so an entry served by one of the steps above is not reported.
		if (!entry.m_memory && !unassigned && needs_backing_store(entry))
			unassigned = &entry;
	}
	return unassigned;
}

// Callers look at m_memory first, so this tells what an entry without memory requires, not whether
// it has any.
bool address_space::needs_backing_store(const address_map_entry &entry) const
{
	if (entry.m_share)
	{
		const memory_share *const share = find_in(m_manager.m_sharelist, entry_tag(entry, entry.m_share));
		if (share && !share->ptr())
			return true;
	}

	// A bank counts on the write side only; an entry that merely reads through a bank gets no
	// memory for it.
	if ((entry.m_write.m_kind == map_handler_kind::ram) || (entry.m_write.m_kind == map_handler_kind::bank))
		return true;
	if (entry.m_read.m_kind == map_handler_kind::ram)
		return true;

	// exactly the rom entries that map preparation gave no part of the device's region
	if (entry.m_read.m_kind == map_handler_kind::rom)
		return addr2byte(entry.m_start) >= device_region_length();

	return false;
}

void *address_space::find_backing_memory(offs_t addrstart, offs_t addrend)
{
	if (!m_map)
		return nullptr;

	u8 *result = nullptr;
	// The loop does not stop at a match, so the last entry that covers the range wins. The block
	// list below is instead read from the front, where allocate_memory has put the region blocks
	// of later entries first.
	for (address_map_entry &entry : m_map->m_entries)
	{
		if (entry.m_memory && (entry.m_start <= addrstart) && (addrend <= entry.m_end))
			result = entry.m_memory + addr2byte(addrstart - entry.m_start);
	}
	if (result)
		return result;

	for (const std::unique_ptr<memory_block> &block : m_manager.m_blocklist)
	{
		// The list holds the blocks of all spaces, so the space is passed along with the range.
		if (block->contains(*this, addrstart, addrend))
			return block->data() + addr2byte(addrstart - block->addrstart());
	}
	return nullptr;
}

// Points banks that have no base yet at the memory behind their address. It needs the entry
// pointers that allocate_memory fills in, so it runs last.
void address_space::locate_memory()
{
	if (!m_map)
		return;

	for (auto &[key, bank] : m_manager.m_banklist)
	{
		// A bank may be referenced by several spaces. The first one that finds memory sets the
		// base, and the later ones skip it.
		if (bank->base() || !bank->references_space(*this, read_or_write::READWRITE))
			continue;
		for (address_map_entry &entry : m_map->m_entries)
		{
			// Only the start address is compared, and the first entry with memory at that address
			// is taken. set_base then also runs the notifiers that wait on the bank.
			if ((entry.m_start == bank->addrstart()) && entry.m_memory)
			{
				bank->set_base(entry.m_memory);
				break;
			}
		}
	}
}

memory_bank &address_space::bank_find_or_allocate(const char *tag, offs_t addrstart, offs_t addrend, offs_t addrmirror, read_or_write readorwrite)
{
	// Dropping the mirror bits gives every copy of a range the same key. It also makes the start
	// equal to that of the trimmed map entry, which locate_memory compares.
	offs_t const mask = m_addrmask & ~addrmirror;
	addrstart &= mask;
	addrend &= mask;

	// an existing named bank is returned whatever range it was made for
	memory_bank *bank = tag ? m_manager.find(tag) : m_manager.find(*this, addrstart, addrend);
	if (!bank)
		bank = m_manager.allocate(*this, addrstart, addrend, tag);
	// An anonymous bank is found again only through its reference to the space. Without this line
	// the next request for the range would create a second bank, and locate_memory would pass over
	// the first.
	bank->add_reference(*this, readorwrite);
	return *bank;
}


//**************************************************************************
//  BUS SHAPES
//**************************************************************************

// The shape classes live in emumem_aspace.ipp, instantiated a data width and
// byte order per file.
namespace emu::detail {

template <int Width, int AddrShift, endianness_t Endian>
std::unique_ptr<address_space> make_address_space(memory_manager &manager, device_memory_interface &memory, int spacenum, int address_width);

} // namespace emu::detail

namespace {

// Turns the byte order known at run time into a template argument. The address width stays an
// ordinary argument.
template <int Width, int AddrShift>
std::unique_ptr<address_space> make_space(memory_manager &manager, device_memory_interface &memory, int spacenum, const address_space_config &config)
{
	if (config.endianness() == ENDIANNESS_LITTLE)
		return emu::detail::make_address_space<Width, AddrShift, ENDIANNESS_LITTLE>(manager, memory, spacenum, config.addr_width());
	return emu::detail::make_address_space<Width, AddrShift, ENDIANNESS_BIG>(manager, memory, spacenum, config.addr_width());
}

} // anonymous namespace


//**************************************************************************
//  MEMORY BLOCKS
//**************************************************************************

void memory_block::free_deleter::operator()(u8 *p) const noexcept
{
	// Matches the calloc in the constructor. Memory handed in from outside is never put into the
	// owning pointer, so it is not freed here.
	std::free(p);
}

// With a null memory pointer the block allocates zeroed memory and owns it. Otherwise it only
// borrows the memory, which must outlive its use through the block.
memory_block::memory_block(address_space &space, offs_t addrstart, offs_t addrend, void *memory)
	: m_machine(space.machine())
	, m_space(space)
	, m_addrstart(addrstart)
	, m_addrend(addrend)
	, m_data(static_cast<u8 *>(memory))
	, m_bytes(space.range_bytes(addrstart, addrend))
	, m_allocated_bytes(0)
{
	if (addrstart > addrend)
		fatalerror("Memory block range %08x-%08x of %s space of device '%s' ends before it starts\n", addrstart, addrend, space.name(), space.device().tag());

	if (!m_data)
	{
		// Up to 4095 spare bytes leave room to move the start up to a multiple of 4096: a block of
		// 65536 bytes asks for 69631. Smaller blocks are not aligned and need no spare room.
		u64 const length = (m_bytes < MEMORY_BLOCK_ALIGNMENT) ? m_bytes : (m_bytes + MEMORY_BLOCK_ALIGNMENT - 1);
		u8 *const raw = (length <= std::numeric_limits<std::size_t>::max())
				? static_cast<u8 *>(std::calloc(std::size_t(std::max<u64>(length, 1)), 1))
				: nullptr;
		// Covers a failed allocation as well as a length that size_t cannot hold. At least 1 byte
		// is requested, so a null result does mean failure.
		if (!raw)
		{
			fatalerror("Unable to allocate %u bytes of memory for %s space range %08x-%08x of device '%s'\n",
					length, space.name(), addrstart, addrend, space.device().tag());
		}
		// The address from calloc is kept apart from m_data, because free needs the original one
		// and m_data may be moved up.
		m_allocated.reset(raw);
		m_allocated_bytes = length;

		std::uintptr_t const address = reinterpret_cast<std::uintptr_t>(raw);
		// Rounds up to the next multiple: 0x1234010 becomes 0x1235000, so the data starts 0xff0
		// bytes into the allocation. An address already aligned does not move.
		std::uintptr_t const aligned = (address + MEMORY_BLOCK_ALIGNMENT - 1) & ~std::uintptr_t(MEMORY_BLOCK_ALIGNMENT - 1);
		m_data = (m_bytes < MEMORY_BLOCK_ALIGNMENT) ? raw : (raw + (aligned - address));
		VEXO_ASSERT(m_data + m_bytes <= raw + m_allocated_bytes, "the aligned block lies inside its allocation");
	}

	// region contents are not saved with the block
	if (!m_machine.memory().region_containing(m_data, m_bytes))
		register_for_saving();
}

void memory_block::register_for_saving()
{
	// The contents are saved as bus words and not as bytes, so the save code knows the size of
	// each item.
	u32 const unit = u32(m_space.data_width() / 8);
	u64 count = unit ? (m_bytes / unit) : 0;

	// a whole 32-bit range holds 2^32 units, one more than a count can say: save it in two halves
	u32 blockcount = 1;
	u32 stride = 0;
	if (count > std::numeric_limits<u32>::max())
	{
		// For 2^32 units this gives two blocks of 2^31 units, the second one starting 2^31 units
		// after the first.
		count /= 2;
		blockcount = 2;
		stride = u32(count);
	}

	device_t &device = m_space.device();
	// The range is part of the name under which the block is saved, so a change in how ranges are
	// grouped into blocks changes the names in saved states.
	std::string const name = util::string_format("%08x-%08x", m_addrstart, m_addrend);
	m_machine.save().save_memory(&device, "memory", device.tag(), u32(m_space.spacenum()), name.c_str(),
			m_data, unit, u32(count), blockcount, stride);
}


//**************************************************************************
//  MEMORY BANKS
//**************************************************************************

memory_bank::memory_bank(address_space &space, int index, offs_t addrstart, offs_t addrend, const char *tag)
	: m_machine(space.manager().machine())
	, m_anonymous(tag == nullptr)
	, m_addrstart(addrstart)
	, m_addrend(addrend)
	, m_curentry(0)
	, m_saved_entry(0)
{
	// An anonymous bank gets a made-up tag such as ~3~ and leaves before its entry is registered:
	// set_entry refuses such banks, so there is no selection to save.
	if (m_anonymous)
	{
		m_tag = util::string_format("~%d~", index);
		m_name = util::string_format("Internal bank #%d", index);
		return;
	}
	m_tag = tag;
	m_name = util::string_format("Bank '%s'", tag);
	register_entry(&space.device());
}

// Makes a named bank before any space has mapped it, so it has no range and its entry is saved
// without a device. bank_find_or_allocate later finds it by its tag.
memory_bank::memory_bank(memory_manager &manager, const char *tag)
	: m_machine(manager.machine())
	, m_anonymous(false)
	, m_addrstart(0)
	, m_addrend(0)
	, m_curentry(0)
	, m_tag(tag)
	, m_saved_entry(0)
{
	m_name = util::string_format("Bank '%s'", tag);
	register_entry(nullptr);
}

memory_bank::~memory_bank() = default;

void memory_bank::register_entry(device_t *device)
{
	save_manager &save = m_machine.save();
	// A late bank still works, but a loaded state will not restore its selection.
	if (!save.registration_allowed())
	{
		osd_printf_warning("%s created after state registration closed: its current entry is not saved\n", m_name);
		return;
	}
	// The saved copy is registered and not the live entry, although the name says otherwise, so
	// postload can check a loaded value before it takes effect. The address of the member is
	// handed over, so the bank must not move in memory.
	save.save_memory(device, "memory", m_tag.c_str(), 0, "m_curentry", &m_saved_entry, sizeof(m_saved_entry), 1, 1, 0);
	save.register_postload(save_prepost_delegate(&memory_bank::postload, "memory_bank::postload", this));
}

void memory_bank::set_entry(int entrynum)
{
	if (m_anonymous)
		fatalerror("memory_bank::set_entry called for anonymous bank");
	if ((entrynum < 0) || (entrynum >= int(m_entries.size())))
		fatalerror("memory_bank::set_entry called with out-of-range entry %d", entrynum);
	// A null slot is one that was never given a base, for example a gap left when the list grew.
	if (!m_entries[entrynum])
		fatalerror("memory_bank::set_entry called for bank '%s' with invalid bank entry %d", m_tag, entrynum);
	set_current(entrynum);
}

void memory_bank::configure_entry(int entrynum, void *base)
{
	if (entrynum < 0)
		fatalerror("memory_bank::configure_entry called with out-of-range entry %d", entrynum);
	// Slots skipped by the growth are null: configuring entry 3 first makes four slots, of which 0
	// to 2 cannot be selected yet.
	if (entrynum >= int(m_entries.size()))
		m_entries.resize(std::size_t(entrynum) + 1, nullptr);
	m_entries[entrynum] = static_cast<u8 *>(base);
}

void memory_bank::configure_entries(int startentry, int numentries, void *base, offs_t stride)
{
	if (startentry < 0)
		fatalerror("memory_bank::configure_entries called with out-of-range start entry %d", startentry);
	if (numentries < 0)
		fatalerror("memory_bank::configure_entries called with out-of-range entry count %d", numentries);

	// the list ends with one unconfigured entry more
	std::size_t const last = std::size_t(startentry) + std::size_t(numentries);
	// Four entries from 0 make a list of five. Selecting entry 4 then reports an invalid entry
	// instead of an out-of-range one. A list that is already longer keeps its other slots.
	if (last >= m_entries.size())
		m_entries.resize(last + 1, nullptr);

	// The offset is the index times the stride, kept to 32 bits: with a stride of 0x4000, index 3
	// lands at base + 0xc000.
	std::uintptr_t const address = reinterpret_cast<std::uintptr_t>(base);
	for (int i = 0; i < numentries; ++i)
		m_entries[std::size_t(startentry) + i] = reinterpret_cast<u8 *>(address + u32(u32(i) * stride));
}

void memory_bank::set_base(void *base)
{
	if (!base)
		fatalerror("memory_bank::set_base called nullptr base");
	// A bank without entries gets a single one and selects it. Otherwise only the base of the
	// current entry is replaced, and the others keep theirs.
	if (m_entries.empty())
	{
		m_entries.resize(1, nullptr);
		set_current(0);
	}
	m_entries[m_curentry] = static_cast<u8 *>(base);

	// each waiting notifier runs once; one added meanwhile waits for the next base
	std::vector<std::function<void (void *)> > notifiers;
	// The swap empties the member list before any callback runs, so a callback that registers
	// another notifier does not change the list being walked.
	notifiers.swap(m_alloc_notifier);
	for (const auto &notifier : notifiers)
		notifier(base);
}

void memory_bank::add_reference(address_space &space, read_or_write readorwrite)
{
	// A reference the bank already has is not stored twice, so repeated installs do not make the
	// list grow.
	if (!references_space(space, readorwrite))
		m_reflist.push_back(std::make_unique<bank_reference>(space, readorwrite));
}

bool memory_bank::references_space(const address_space &space, read_or_write readorwrite) const
{
	return std::any_of(m_reflist.begin(), m_reflist.end(), [&space, readorwrite] (const std::unique_ptr<bank_reference> &ref) { return ref->matches(space, readorwrite); });
}

void memory_bank::postload()
{
	// Loading a state overwrites m_saved_entry only. The value is adopted if it names a configured
	// slot; with four slots, a saved 6 leaves the current entry in place.
	s32 const saved = m_saved_entry;
	if ((saved >= 0) && (saved < int(m_entries.size())) && m_entries[saved])
	{
		m_curentry = saved;
		return;
	}

	if (m_machine.allow_logging())
	{
		m_machine.strlog(util::string_format("%s: saved state selects entry %d, which is not configured; keeping entry %d\n",
				m_name, saved, m_curentry).c_str());
	}
	// Brings the saved copy back in line with the entry in use, so the next save does not write
	// the rejected value again.
	m_saved_entry = m_curentry;
}


//**************************************************************************
//  SHARES AND REGIONS
//**************************************************************************

memory_share::memory_share(u8 width, u64 bytes, endianness_t endian, void *ptr)
	: m_ptr(ptr)
	, m_bytes(bytes)
	, m_endianness(endian)
	, m_bitwidth(width)
	, m_bytewidth((width <= 8) ? 1 : (width <= 16) ? 2 : (width <= 32) ? 4 : 8)
{
}

// The width is in bytes here, while a share takes bits: a width of 2 gives a bit width of 16. The
// buffer starts out zeroed.
memory_region::memory_region(running_machine &machine, const char *name, u32 length, u8 width, endianness_t endian)
	: m_machine(machine)
	, m_name(name)
	, m_buffer(length, 0)
	, m_endianness(endian)
	, m_bitwidth(u8(width * 8))
	, m_bytewidth(width)
{
}


//**************************************************************************
//  MEMORY MANAGER
//**************************************************************************

memory_manager::memory_manager(running_machine &machine)
	: m_machine(machine)
	, m_initialized(false)
{
}

memory_manager::~memory_manager()
{
	m_regionlist.clear();
	m_sharelist.clear();
	// This index holds plain pointers to banks that m_banklist owns, so it is emptied before them.
	m_anonymous_banks.clear();
	m_banklist.clear();
	m_blocklist.clear();
}

// Builds the spaces of all devices and then takes them through the population in phases. A phase
// finishes for every space before the next one begins, because shares, banks and blocks are common
// to all.
void memory_manager::initialize()
{
	// every memory device of the tree, a device before its subdevices
	std::vector<device_memory_interface *> memories;
	for (device_memory_interface &memory : device_interface_iterator<device_memory_interface>(m_machine.root_device()))
	{
		memories.push_back(&memory);
		allocate(memory);
	}

	// the dummy device's space is built with the others: its map makes every access fatal
	memories.push_back(m_machine.m_dummy_space.get());
	allocate(*m_machine.m_dummy_space);

	auto const each_space = [&memories] (auto &&action)
	{
		for (device_memory_interface *memory : memories)
		{
			// The list can have empty slots, since allocate() skips a space number that has no
			// configuration.
			for (int spacenum = 0; spacenum < int(memory->m_addrspace.size()); ++spacenum)
			{
				if (memory->m_addrspace[spacenum])
					action(*memory->m_addrspace[spacenum]);
			}
		}
	};

	// The order is fixed. Preparing creates the shares and region pointers, allocating fills in
	// the memory of entries and shares, and locating copies that memory to banks still without a
	// base.
	each_space([] (address_space &space) { space.prepare_map(); });
	each_space([] (address_space &space) { space.populate_from_map(); });
	each_space([] (address_space &space) { space.allocate_memory(); });
	each_space([] (address_space &space) { space.locate_memory(); });

	const emu_options &options = m_machine.options();
	// Spaces start with logging of unmapped accesses turned on. It stays on if either log option
	// is set or the debugger is enabled.
	bool const logging = options.int_value("log") || options.int_value("oslog") || (m_machine.debug_flags & DEBUG_FLAG_ENABLED);
	if (!logging)
		each_space([] (address_space &space) { space.set_log_unmap(false); });

	m_initialized = true;
}

void memory_manager::allocate(device_memory_interface &memory)
{
	for (int spacenum = 0; spacenum < memory.max_space_count(); ++spacenum)
	{
		const address_space_config *const config = memory.space_config(spacenum);
		if (!config)
			continue;

		// widths 12, 20 and 36 would otherwise pass the key as 8, 16 and 32
		int const width = config->data_width();
		int const shift = config->addr_shift();
		bool const valid_width = (width == 8) || (width == 16) || (width == 32) || (width == 64);
		std::unique_ptr<address_space> space;
		// The shift plus 4 fills the low three bits and the width the bits above. A 16-bit bus
		// with shift 3 gives 16 | 7 = 23, and with shift -1 gives 16 | 3 = 19. The first template
		// argument is the power of two of the bus width in bytes, so 0 is 8 bits and 3 is 64 bits.
		switch (valid_width ? (width | (shift + 4)) : -1)
		{
		case 13: space = make_space<0, 1>(*this, memory, spacenum, *config); break;
		case 12: space = make_space<0, 0>(*this, memory, spacenum, *config); break;
		case 23: space = make_space<1, 3>(*this, memory, spacenum, *config); break;
		case 20: space = make_space<1, 0>(*this, memory, spacenum, *config); break;
		case 19: space = make_space<1, -1>(*this, memory, spacenum, *config); break;
		case 36: space = make_space<2, 0>(*this, memory, spacenum, *config); break;
		case 35: space = make_space<2, -1>(*this, memory, spacenum, *config); break;
		case 34: space = make_space<2, -2>(*this, memory, spacenum, *config); break;
		case 68: space = make_space<3, 0>(*this, memory, spacenum, *config); break;
		case 67: space = make_space<3, -1>(*this, memory, spacenum, *config); break;
		case 66: space = make_space<3, -2>(*this, memory, spacenum, *config); break;
		case 65: space = make_space<3, -3>(*this, memory, spacenum, *config); break;
		default:
			fatalerror("Invalid width %d/shift %d specified for address_space::allocate", width, shift);
		}

		// The slot is the space number itself, so skipped numbers before it stay as null entries.
		if (int(memory.m_addrspace.size()) <= spacenum)
			memory.m_addrspace.resize(spacenum + 1);
		memory.m_addrspace[spacenum] = std::move(space);
	}
}

memory_bank *memory_manager::allocate(address_space &space, offs_t addrstart, offs_t addrend, const char *tag)
{
	// a key already taken keeps its bank
	if (tag)
	{
		if (memory_bank *const existing = find(tag))
			return existing;
	}

	// Counts named and anonymous banks together, so the numbers in anonymous tags may have gaps.
	int const index = int(m_banklist.size());
	auto bank = std::make_unique<memory_bank>(space, index, addrstart, addrend, tag);
	memory_bank *const result = bank.get();
	// An anonymous bank is keyed by its own address, which no other live bank can have. The plain
	// pointer is taken before the owner moves into the table.
	std::string key = tag ? std::string(tag) : util::string_format("anon_%p", static_cast<const void *>(result));
	m_banklist.emplace(std::move(key), std::move(bank));
	// Lets find() look up an anonymous bank by its range. One range can hold several banks, as
	// each space has its own.
	if (!tag)
		m_anonymous_banks[bank_range(addrstart, addrend)].push_back(result);
	return result;
}

memory_bank *memory_manager::find(const char *tag) const
{
	return tag ? bank_find(tag) : nullptr;
}

memory_bank *memory_manager::find(address_space &space, offs_t addrstart, offs_t addrend) const
{
	auto const found = m_anonymous_banks.find(bank_range(addrstart, addrend));
	if (found == m_anonymous_banks.end())
		return nullptr;
	// The range alone does not identify a bank, so the first one that this space references is
	// taken. A bank of the same range that belongs to another space is passed over.
	for (memory_bank *bank : found->second)
	{
		if (bank->references_space(space, read_or_write::READWRITE))
			return bank;
	}
	return nullptr;
}

memory_region *memory_manager::region_alloc(const char *name, u32 length, u8 width, endianness_t endian)
{
	osd_printf_verbose("Region '%s' created\n", name);
	// A region name may be used once. This differs from share_alloc and bank_alloc, which return
	// what already exists under the name.
	if (m_regionlist.find(name) != m_regionlist.end())
		fatalerror("region_alloc called with duplicate region name \"%s\"\n", name);

	auto region = std::make_unique<memory_region>(m_machine, name, length, width, endian);
	memory_region *const result = region.get();
	m_regionlist.emplace(name, std::move(region));
	return result;
}

void memory_manager::region_free(const char *name)
{
	// Destroys the region with its buffer; an unknown name does nothing. Map entries and memory
	// blocks keep plain pointers into region memory, so they must not be used for it afterwards.
	m_regionlist.erase(name);
}

memory_region *memory_manager::region_containing(const void *memory, u64 bytes) const
{
	// Addresses are compared as integers because the memory may belong to a different allocation
	// from the region.
	std::uintptr_t const start = reinterpret_cast<std::uintptr_t>(memory);
	for (auto const &[name, region] : m_regionlist)
	{
		if (!region->base())
			continue;
		std::uintptr_t const base = reinterpret_cast<std::uintptr_t>(region->base());
		// The second test keeps the subtraction in the third from wrapping, and no end address is
		// computed that could overflow. In a region of 0x100 bytes, memory at offset 0xf0 fits
		// with 0x10 bytes and fails with 0x11.
		if ((start >= base) && (start - base <= region->bytes()) && (bytes <= region->bytes() - (start - base)))
			return region.get();
	}
	return nullptr;
}

memory_region *memory_manager::region_find(const std::string &name) const
{
	return find_in(m_regionlist, name);
}

memory_share *memory_manager::share_find(const std::string &name) const
{
	return find_in(m_sharelist, name);
}

memory_bank *memory_manager::bank_find(const std::string &tag) const
{
	return find_in(m_banklist, tag);
}

memory_share *memory_manager::share_alloc(const std::string &name, u8 width, u64 bytes, endianness_t endian, void *ptr)
{
	// The lookup adds an empty slot for a new name, and it is filled at once. For a name already
	// present the share is returned unchanged and the width, size and pointer arguments are
	// ignored.
	auto &slot = m_sharelist[name];
	if (!slot)
		slot = std::make_unique<memory_share>(width, bytes, endian, ptr);
	return slot.get();
}

memory_bank *memory_manager::bank_alloc(const std::string &tag)
{
	// Asking again for a tag gives the same bank, whether it was first made here or by a space
	// that mapped it.
	if (memory_bank *const existing = bank_find(tag))
		return existing;
	auto bank = std::unique_ptr<memory_bank>(new memory_bank(*this, tag.c_str()));
	memory_bank *const result = bank.get();
	m_banklist.emplace(tag, std::move(bank));
	return result;
}
