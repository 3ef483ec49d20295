// Input ports as constructors build them: the port list, the configurer,
// the built-in strings, and the merging of a port's fields by bit position.
#include "ioport_field.h"

#include "device/device.h"
#include "machine/machine.h"

#include "strformat.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <new>
#include <string>

namespace {

struct input_port_default_string
{
	u32 id;
	const char *string;
};

// looked up by position: row n holds token n + 1
constexpr input_port_default_string input_port_default_strings[] = {
	{ 1, "Off" }, { 2, "On" }, { 3, "No" }, { 4, "Yes" }, { 5, "Lives" }, { 6, "Bonus Life" }, { 7, "Difficulty" },
	{ 8, "Demo Sounds" }, { 9, "Coinage" }, { 10, "Coin A" }, { 11, "Coin B" }, { 12, "9 Coins/1 Credit" },
	{ 13, "8 Coins/1 Credit" }, { 14, "7 Coins/1 Credit" }, { 15, "6 Coins/1 Credit" }, { 16, "5 Coins/1 Credit" },
	{ 17, "4 Coins/1 Credit" }, { 18, "3 Coins/1 Credit" }, { 19, "8 Coins/3 Credits" }, { 20, "4 Coins/2 Credits" },
	{ 21, "2 Coins/1 Credit" }, { 22, "5 Coins/3 Credits" }, { 23, "3 Coins/2 Credits" }, { 24, "4 Coins/3 Credits" },
	{ 25, "4 Coins/4 Credits" }, { 26, "3 Coins/3 Credits" }, { 27, "2 Coins/2 Credits" }, { 28, "1 Coin/1 Credit" },
	{ 29, "4 Coins/5 Credits" }, { 30, "3 Coins/4 Credits" }, { 31, "2 Coins/3 Credits" }, { 32, "4 Coins/7 Credits" },
	{ 33, "2 Coins/4 Credits" }, { 34, "1 Coin/2 Credits" }, { 35, "2 Coins/5 Credits" }, { 36, "2 Coins/6 Credits" },
	{ 37, "1 Coin/3 Credits" }, { 38, "2 Coins/7 Credits" }, { 39, "2 Coins/8 Credits" }, { 40, "1 Coin/4 Credits" },
	{ 41, "1 Coin/5 Credits" }, { 42, "1 Coin/6 Credits" }, { 43, "1 Coin/7 Credits" }, { 44, "1 Coin/8 Credits" },
	{ 45, "1 Coin/9 Credits" }, { 46, "Free Play" }, { 47, "Cabinet" }, { 48, "Upright" }, { 49, "Cocktail" },
	{ 50, "Flip Screen" }, { 51, "Service Mode" }, { 52, "Pause" }, { 53, "Test" }, { 54, "Tilt" }, { 55, "Version" },
	{ 56, "Region" }, { 57, "International" }, { 58, "Japan" }, { 59, "USA" }, { 60, "Europe" }, { 61, "Asia" },
	{ 62, "China" }, { 63, "Hong Kong" }, { 64, "Korea" }, { 65, "Southeast Asia" }, { 66, "Taiwan" }, { 67, "World" },
	{ 68, "Language" }, { 69, "English" }, { 70, "Japanese" }, { 71, "Chinese" }, { 72, "French" }, { 73, "German" },
	{ 74, "Italian" }, { 75, "Korean" }, { 76, "Spanish" }, { 77, "Very Easy" }, { 78, "Easiest" }, { 79, "Easier" },
	{ 80, "Easy" }, { 81, "Medium Easy" }, { 82, "Normal" }, { 83, "Medium" }, { 84, "Medium Hard" }, { 85, "Hard" },
	{ 86, "Harder" }, { 87, "Hardest" }, { 88, "Very Hard" }, { 89, "Medium Difficult" }, { 90, "Difficult" },
	{ 91, "Very Difficult" }, { 92, "Very Low" }, { 93, "Low" }, { 94, "High" }, { 95, "Higher" }, { 96, "Highest" },
	{ 97, "Very High" }, { 98, "Players" }, { 99, "Controls" }, { 100, "Dual" }, { 101, "Single" }, { 102, "Game Time" },
	{ 103, "Continue Price" }, { 104, "Controller" }, { 105, "Light Gun" }, { 106, "Joystick" }, { 107, "Trackball" },
	{ 108, "Continues" }, { 109, "Allow Continue" }, { 110, "Level Select" }, { 111, "Infinite" }, { 112, "Stereo" },
	{ 113, "Mono" }, { 114, "Unused" }, { 115, "Unknown" }, { 116, "Standard" }, { 117, "Reverse" }, { 118, "Alternate" },
	{ 119, "None" },
};
static_assert(std::size(input_port_default_strings) == 119);

constexpr uintptr_t INPUT_STRING_COUNT = std::size(input_port_default_strings);


// A freed block goes into the list of its size class on the thread that
// freed it, and the next block of that class the thread asks for is taken
// from there: a push and a pop in place of the heap's work. Each list holds
// at most BLOCKS_KEPT blocks (the four or five classes the port objects
// fall in keep some hundred kilobytes a thread), and all are handed back to
// the heap when the thread ends (or, for the main thread, at exit). Under
// AddressSanitizer every block goes to the heap, so that a use after free
// is still caught.
#if defined(__SANITIZE_ADDRESS__)
#define IOPORT_KEEP_FREED_BLOCKS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define IOPORT_KEEP_FREED_BLOCKS 0
#endif
#endif
#ifndef IOPORT_KEEP_FREED_BLOCKS
#define IOPORT_KEEP_FREED_BLOCKS 1
#endif

constexpr std::size_t BLOCK_GRAIN = 16;
constexpr std::size_t BLOCK_CLASSES = 48; // blocks up to 768 bytes
constexpr unsigned BLOCKS_KEPT = 256;

struct freed_block
{
	freed_block *next;
};

// constant-initialised and trivially destroyed, so that the hot paths reach
// it without a thread-local guard; the drain below empties it
struct freed_block_lists
{
	freed_block *head[BLOCK_CLASSES];
	unsigned count[BLOCK_CLASSES];
	bool closed;
};

thread_local freed_block_lists t_freed_blocks = { };

// made on a thread when it first takes a block from the heap; its end
// empties the lists, and later frees go straight to the heap
struct freed_block_drain
{
	~freed_block_drain()
	{
		freed_block_lists &lists = t_freed_blocks;
		lists.closed = true;
		for (std::size_t index = 0; index < BLOCK_CLASSES; ++index)
		{
			while (lists.head[index])
			{
				freed_block *const block = lists.head[index];
				lists.head[index] = block->next;
				::operator delete(block);
			}
			lists.count[index] = 0;
		}
	}
	void arm() noexcept { }
};

thread_local freed_block_drain t_freed_block_drain;

// the class of a size, BLOCK_CLASSES for one too large to keep
constexpr std::size_t block_class(std::size_t size) noexcept
{
	return size ? std::min((size - 1) / BLOCK_GRAIN, BLOCK_CLASSES) : 0;
}

// A port's full tag. Nearly every port is named by a plain tag below its
// device, which needs only the device's tag and a colon before it; a tag from
// the root, one climbing with '^' or one ending in ':' takes the general path.
std::string port_full_tag(const device_t &owner, const char *tag)
{
	std::size_t length = 0;
	while (tag[length] && (tag[length] != '^'))
		++length;
	if (!length || tag[length] || (tag[0] == ':') || (tag[length - 1] == ':'))
		return owner.subtag(tag);

	const char *const base = owner.tag();
	std::size_t const baselength = std::strlen(base);
	// the root's tag is the colon itself
	std::size_t const prefix = ((baselength == 1) && (base[0] == ':')) ? 0 : baselength;
	std::string result(prefix + 1 + length, ':');
	std::memcpy(result.data(), base, prefix);
	std::memcpy(result.data() + prefix + 1, tag, length);
	return result;
}

} // anonymous namespace


void *ioport_take_block(std::size_t size)
{
	if (!IOPORT_KEEP_FREED_BLOCKS)
		return ::operator new(size);
	std::size_t const index = block_class(size);
	if (index == BLOCK_CLASSES)
		return ::operator new(size);
	freed_block_lists &lists = t_freed_blocks;
	if (freed_block *const block = lists.head[index])
	{
		lists.head[index] = block->next;
		--lists.count[index];
		return block;
	}
	if (!lists.closed)
		t_freed_block_drain.arm();
	// the whole class, so that the block can serve any size of it later
	return ::operator new((index + 1) * BLOCK_GRAIN);
}

void ioport_give_block(void *block, std::size_t size) noexcept
{
	if (!block)
		return;
	std::size_t const index = block_class(size);
	freed_block_lists &lists = t_freed_blocks;
	if (!IOPORT_KEEP_FREED_BLOCKS || (index == BLOCK_CLASSES) || lists.closed || (lists.count[index] >= BLOCKS_KEPT))
	{
		::operator delete(block);
		return;
	}
	// a thread may free blocks it never took: its drain must run all the same
	t_freed_block_drain.arm();
	freed_block *const freed = static_cast<freed_block *>(block);
	freed->next = lists.head[index];
	lists.head[index] = freed;
	++lists.count[index];
}


//**************************************************************************
//  PORTS
//**************************************************************************

ioport_port::ioport_port(device_t &owner, const char *tag)
	: m_device(owner)
	, m_tag(tag)
{
}

// the live state's lists point at fields: free it first
ioport_port::~ioport_port()
{
	m_live.reset();
	m_fieldlist.reset();
}

running_machine &ioport_port::machine() const
{
	return m_device.machine();
}

ioport_manager &ioport_port::manager() const
{
	return machine().ioport();
}

ioport_field *ioport_port::field(ioport_value mask) const
{
	for (ioport_field &field : m_fieldlist)
		if ((field.mask() & mask) && field.enabled())
			return &field;
	return nullptr;
}

void ioport_port::insert_field(std::unique_ptr<ioport_field> newfield, ioport_value &disallowedbits, std::string &errorbuf)
{
	ioport_field &added = *newfield;
	if (added.condition().none())
	{
		if (added.mask() & disallowedbits)
			errorbuf.append(util::string_format("INPUT_TOKEN_FIELD specifies duplicate port bits (port=%s mask=%X)\n", tag(), added.mask()));
		disallowedbits |= added.mask();
	}

	// a later definition of the same bits replaces an earlier one, unless both carry different conditions
	for (ioport_field *field = m_fieldlist.first(); field; )
	{
		ioport_field *const next = field->next();
		if ((field->mask() & added.mask()) && (added.condition().none() || field->condition().none() || (added.condition() == field->condition())))
			m_fieldlist.remove(*field);
		field = next;
	}

	ioport_value const lowbit = added.mask() & (~added.mask() + 1);
	ioport_field *before = m_fieldlist.first();
	while (before && (before->mask() <= lowbit))
		before = before->next();
	m_fieldlist.insert_before(std::move(newfield), before);
}

void ioport_port::collapse_fields(std::string &errorbuf)
{
	ioport_field *field = m_fieldlist.detach_all();
	ioport_value maskbits = 0;
	int lastmodcount = -1;
	while (field)
	{
		ioport_field *const next = field->m_next;
		field->m_next = nullptr;
		if (field->modcount() != lastmodcount)
			maskbits = 0;
		lastmodcount = field->modcount();
		insert_field(std::unique_ptr<ioport_field>(field), maskbits, errorbuf);
		field = next;
	}
}


//**************************************************************************
//  THE PORT LIST
//**************************************************************************

void ioport_list::append(device_t &device, std::string &errorbuf)
{
	ioport_constructor const constructor = device.input_ports();
	if (!constructor)
		return;

	errorbuf.clear();
	constructor(device, *this, errorbuf);
	for (auto &entry : *this)
		entry.second->collapse_fields(errorbuf);
}


//**************************************************************************
//  THE CONFIGURER
//**************************************************************************

ioport_configurer::ioport_configurer(device_t &owner, ioport_list &portlist, std::string &errorbuf)
	: m_owner(owner)
	, m_portlist(portlist)
	, m_errorbuf(errorbuf)
{
}

const char *ioport_configurer::string_from_token(const char *string)
{
	// small numbers in place of a pointer name the built-in strings
	uintptr_t const token = reinterpret_cast<uintptr_t>(string);
	if ((token >= 1) && (token <= INPUT_STRING_COUNT))
		return input_port_default_strings[token - 1].string;
	return string;
}

ioport_field &ioport_configurer::current_field()
{
	if (!m_curfield)
		throw emu_fatalerror("Input port attribute set with no active field\n");
	return *m_curfield;
}

ioport_configurer &ioport_configurer::port_alloc(const char *tag)
{
	// the key takes the built tag, the port a copy of it
	auto const inserted = m_portlist.try_emplace(port_full_tag(m_owner, tag));
	if (!inserted.second)
		throw tag_add_exception(inserted.first->first.c_str());
	inserted.first->second = std::make_unique<ioport_port>(m_owner, inserted.first->first.c_str());
	m_curport = inserted.first->second.get();
	m_curfield = nullptr;
	m_cursetting = nullptr;
	return *this;
}

ioport_configurer &ioport_configurer::port_modify(const char *tag)
{
	std::string const fulltag = port_full_tag(m_owner, tag);
	auto const found = m_portlist.find(fulltag);
	if (found == m_portlist.end())
		throw emu_fatalerror("Requested to modify nonexistent port '%s'", fulltag);
	m_curport = found->second.get();
	++m_curport->m_modcount;
	m_curfield = nullptr;
	m_cursetting = nullptr;
	return *this;
}

ioport_configurer &ioport_configurer::field_alloc(ioport_type type, ioport_value defval, ioport_value mask, const char *name)
{
	if (!m_curport)
		throw emu_fatalerror("alloc_field called with no active port (mask=%X defval=%X)\n", mask, defval);

	if ((type != IPT_UNUSED) && (type != IPT_UNKNOWN))
		m_curport->m_active |= mask;
	m_curfield = &m_curport->m_fieldlist.append(std::make_unique<ioport_field>(*m_curport, type, defval, mask, string_from_token(name)));
	m_cursetting = nullptr;
	return *this;
}

ioport_configurer &ioport_configurer::field_add_char(std::initializer_list<char32_t> charlist)
{
	ioport_field &field = current_field();
	for (auto &slot : field.m_chars)
	{
		if (slot[0] != 0)
			continue;
		auto chars = charlist.begin();
		slot[0] = (charlist.size() >= 1) ? chars[0] : 0;
		slot[1] = (charlist.size() >= 2) ? chars[1] : 0;
		return *this;
	}

	std::string listed;
	for (char32_t const ch : charlist)
	{
		if (!listed.empty())
			listed.push_back(',');
		listed.append(std::to_string(u32(ch)));
	}
	throw emu_fatalerror("PORT_CHAR(%s) could not be added - maximum amount exceeded\n", listed);
}

ioport_configurer &ioport_configurer::field_add_code(input_seq_type which, input_code code)
{
	if ((which < SEQ_TYPE_STANDARD) || (which >= SEQ_TYPE_TOTAL))
		throw emu_fatalerror("Input port code added with an invalid sequence kind %d\n", int(which));
	current_field().m_seq[which] |= code;
	return *this;
}

ioport_configurer &ioport_configurer::setting_alloc(ioport_value value, const char *name)
{
	if (!m_curfield)
	{
		const char *const text = string_from_token(name);
		throw emu_fatalerror("alloc_setting called with no active field (value=%X name=%s)\n", value, text ? text : "");
	}
	m_cursetting = &m_curfield->m_settinglist.append(std::make_unique<ioport_setting>(*m_curfield, value & m_curfield->mask(), string_from_token(name)));
	return *this;
}

ioport_configurer &ioport_configurer::onoff_alloc(const char *name, ioport_value defval, ioport_value mask, const char *diplocation)
{
	field_alloc(IPT_DIPSWITCH, defval, mask, name);
	if (diplocation)
		m_curfield->expand_diplocation(diplocation, m_errorbuf);
	setting_alloc(defval & mask, string_from_token(reinterpret_cast<const char *>(uintptr_t(1))));
	setting_alloc(~defval & mask, string_from_token(reinterpret_cast<const char *>(uintptr_t(2))));
	m_cursetting = nullptr;
	return *this;
}

ioport_configurer &ioport_configurer::set_condition(ioport_condition::condition_t condition, const char *tag, ioport_value mask, ioport_value value)
{
	ioport_condition &target = m_cursetting ? m_cursetting->condition() : current_field().condition();
	target.set(condition, tag, mask, value);
	return *this;
}
