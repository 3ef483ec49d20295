/*
 * Writes the machine list as an XML document: a header, one element per system, then one per
 * device type. The calling thread picks the systems, shares the preparation of their entries with
 * a pool of workers, and writes the finished texts in list order. A preparation builds the
 * system's configuration, walks its devices once into a survey and a set of ports, and hands both
 * to the element writers, which run in the order the DTD lists the elements. With a filter, the
 * device types met on the way are collected and described after the systems, each plugged in turn
 * into one configuration of the empty system.
 */
#include "infoxml.h"

#include "clifront.h"

#include "device/device.h"
#include "device/disound.h"
#include "device/driver.h"
#include "device/gamedrv.h"
#include "device/mconfig.h"
#include "emucore.h"
#include "emuinfo.h"
#include "input/inputtype.h"
#include "input/ioport.h"
#include "input/ioport_field.h"
#include "invariant.h"
#include "machine/drivenum.h"

#include "device/diexec.h"
#include "device/diimage.h"
#include "device/dislot.h"
#include "video/screen.h"
#include "media/softlist_dev.h"
#include "sound/speaker.h"
#include "media/romentry.h"

#include "machine/ram.h"
#include "sound/samples.h"

#include "hash.h"
#include "strformat.h"

#include "corestr.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <charconv>
#include <concepts>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <ios>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <set>
#include <system_error>
#include <string>
#include <string_view>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

// These two names are put into the DTD's placeholders and into the tags of the document, so both
// change together from here.
constexpr const char *XML_ROOT = "vexo";
constexpr const char *XML_TOP = "machine";

// the configuration file version the description belongs to
constexpr int CONFIG_VERSION = 10;

// An array and not a pointer, because dtd_text takes the length from sizeof. The placeholders are
// replaced by output_header. The sequence of children in the top element is binding for a
// validating reader, so a new element needs its place both here and in the calls of
// prepare_system.
const char s_dtd_text[] =
		"<!DOCTYPE __XML_ROOT__ [\n"
		"<!ELEMENT __XML_ROOT__ (__XML_TOP__+)>\n"
		"\t<!ATTLIST __XML_ROOT__ build CDATA #IMPLIED>\n"
		"\t<!ATTLIST __XML_ROOT__ debug (yes|no) \"no\">\n"
		"\t<!ATTLIST __XML_ROOT__ vexoconfig CDATA #REQUIRED>\n"
		"\t<!ELEMENT __XML_TOP__ (description, year?, manufacturer?, biosset*, rom*, disk*, device_ref*, sample*, chip*, display*, sound?, input?, dipswitch*, configuration*, port*, adjuster*, driver?, feature*, device*, slot*, softwarelist*, ramoption*)>\n"
		"\t\t<!ATTLIST __XML_TOP__ name CDATA #REQUIRED>\n"
		"\t\t<!ATTLIST __XML_TOP__ sourcefile CDATA #IMPLIED>\n"
		"\t\t<!ATTLIST __XML_TOP__ isbios (yes|no) \"no\">\n"
		"\t\t<!ATTLIST __XML_TOP__ isdevice (yes|no) \"no\">\n"
		"\t\t<!ATTLIST __XML_TOP__ ismechanical (yes|no) \"no\">\n"
		"\t\t<!ATTLIST __XML_TOP__ runnable (yes|no) \"yes\">\n"
		"\t\t<!ATTLIST __XML_TOP__ cloneof CDATA #IMPLIED>\n"
		"\t\t<!ATTLIST __XML_TOP__ romof CDATA #IMPLIED>\n"
		"\t\t<!ATTLIST __XML_TOP__ sampleof CDATA #IMPLIED>\n"
		"\t\t<!ELEMENT description (#PCDATA)>\n"
		"\t\t<!ELEMENT year (#PCDATA)>\n"
		"\t\t<!ELEMENT manufacturer (#PCDATA)>\n"
		"\t\t<!ELEMENT biosset EMPTY>\n"
		"\t\t\t<!ATTLIST biosset name CDATA #REQUIRED>\n"
		"\t\t\t<!ATTLIST biosset description CDATA #REQUIRED>\n"
		"\t\t\t<!ATTLIST biosset default (yes|no) \"no\">\n"
		"\t\t<!ELEMENT rom EMPTY>\n"
		"\t\t\t<!ATTLIST rom name CDATA #REQUIRED>\n"
		"\t\t\t<!ATTLIST rom bios CDATA #IMPLIED>\n"
		"\t\t\t<!ATTLIST rom size CDATA #REQUIRED>\n"
		"\t\t\t<!ATTLIST rom crc CDATA #IMPLIED>\n"
		"\t\t\t<!ATTLIST rom sha1 CDATA #IMPLIED>\n"
		"\t\t\t<!ATTLIST rom merge CDATA #IMPLIED>\n"
		"\t\t\t<!ATTLIST rom region CDATA #IMPLIED>\n"
		"\t\t\t<!ATTLIST rom offset CDATA #IMPLIED>\n"
		"\t\t\t<!ATTLIST rom status (baddump|nodump|good) \"good\">\n"
		"\t\t\t<!ATTLIST rom optional (yes|no) \"no\">\n"
		"\t\t<!ELEMENT disk EMPTY>\n"
		"\t\t\t<!ATTLIST disk name CDATA #REQUIRED>\n"
		"\t\t\t<!ATTLIST disk sha1 CDATA #IMPLIED>\n"
		"\t\t\t<!ATTLIST disk merge CDATA #IMPLIED>\n"
		"\t\t\t<!ATTLIST disk region CDATA #IMPLIED>\n"
		"\t\t\t<!ATTLIST disk index CDATA #IMPLIED>\n"
		"\t\t\t<!ATTLIST disk writable (yes|no) \"no\">\n"
		"\t\t\t<!ATTLIST disk status (baddump|nodump|good) \"good\">\n"
		"\t\t\t<!ATTLIST disk optional (yes|no) \"no\">\n"
		"\t\t<!ELEMENT device_ref EMPTY>\n"
		"\t\t\t<!ATTLIST device_ref name CDATA #REQUIRED>\n"
		"\t\t<!ELEMENT sample EMPTY>\n"
		"\t\t\t<!ATTLIST sample name CDATA #REQUIRED>\n"
		"\t\t<!ELEMENT chip EMPTY>\n"
		"\t\t\t<!ATTLIST chip name CDATA #REQUIRED>\n"
		"\t\t\t<!ATTLIST chip tag CDATA #IMPLIED>\n"
		"\t\t\t<!ATTLIST chip type (cpu|audio) #REQUIRED>\n"
		"\t\t\t<!ATTLIST chip clock CDATA #IMPLIED>\n"
		"\t\t<!ELEMENT display EMPTY>\n"
		"\t\t\t<!ATTLIST display tag CDATA #IMPLIED>\n"
		"\t\t\t<!ATTLIST display type (raster|vector|lcd|svg|unknown) #REQUIRED>\n"
		"\t\t\t<!ATTLIST display rotate (0|90|180|270) #IMPLIED>\n"
		"\t\t\t<!ATTLIST display flipx (yes|no) \"no\">\n"
		"\t\t\t<!ATTLIST display width CDATA #IMPLIED>\n"
		"\t\t\t<!ATTLIST display height CDATA #IMPLIED>\n"
		"\t\t\t<!ATTLIST display refresh CDATA #REQUIRED>\n"
		"\t\t\t<!ATTLIST display pixclock CDATA #IMPLIED>\n"
		"\t\t\t<!ATTLIST display htotal CDATA #IMPLIED>\n"
		"\t\t\t<!ATTLIST display hbend CDATA #IMPLIED>\n"
		"\t\t\t<!ATTLIST display hbstart CDATA #IMPLIED>\n"
		"\t\t\t<!ATTLIST display vtotal CDATA #IMPLIED>\n"
		"\t\t\t<!ATTLIST display vbend CDATA #IMPLIED>\n"
		"\t\t\t<!ATTLIST display vbstart CDATA #IMPLIED>\n"
		"\t\t<!ELEMENT sound EMPTY>\n"
		"\t\t\t<!ATTLIST sound channels CDATA #REQUIRED>\n"
		"\t\t<!ELEMENT condition EMPTY>\n"
		"\t\t\t<!ATTLIST condition tag CDATA #REQUIRED>\n"
		"\t\t\t<!ATTLIST condition mask CDATA #REQUIRED>\n"
		"\t\t\t<!ATTLIST condition relation (eq|ne|gt|le|lt|ge) #REQUIRED>\n"
		"\t\t\t<!ATTLIST condition value CDATA #REQUIRED>\n"
		"\t\t<!ELEMENT input (control*)>\n"
		"\t\t\t<!ATTLIST input service (yes|no) \"no\">\n"
		"\t\t\t<!ATTLIST input tilt (yes|no) \"no\">\n"
		"\t\t\t<!ATTLIST input players CDATA #REQUIRED>\n"
		"\t\t\t<!ATTLIST input coins CDATA #IMPLIED>\n"
		"\t\t\t<!ELEMENT control EMPTY>\n"
		"\t\t\t\t<!ATTLIST control type CDATA #REQUIRED>\n"
		"\t\t\t\t<!ATTLIST control player CDATA #IMPLIED>\n"
		"\t\t\t\t<!ATTLIST control buttons CDATA #IMPLIED>\n"
		"\t\t\t\t<!ATTLIST control reqbuttons CDATA #IMPLIED>\n"
		"\t\t\t\t<!ATTLIST control minimum CDATA #IMPLIED>\n"
		"\t\t\t\t<!ATTLIST control maximum CDATA #IMPLIED>\n"
		"\t\t\t\t<!ATTLIST control sensitivity CDATA #IMPLIED>\n"
		"\t\t\t\t<!ATTLIST control keydelta CDATA #IMPLIED>\n"
		"\t\t\t\t<!ATTLIST control reverse (yes|no) \"no\">\n"
		"\t\t\t\t<!ATTLIST control ways CDATA #IMPLIED>\n"
		"\t\t\t\t<!ATTLIST control ways2 CDATA #IMPLIED>\n"
		"\t\t\t\t<!ATTLIST control ways3 CDATA #IMPLIED>\n"
		"\t\t<!ELEMENT dipswitch (condition?, diplocation*, dipvalue*)>\n"
		"\t\t\t<!ATTLIST dipswitch name CDATA #REQUIRED>\n"
		"\t\t\t<!ATTLIST dipswitch tag CDATA #REQUIRED>\n"
		"\t\t\t<!ATTLIST dipswitch mask CDATA #REQUIRED>\n"
		"\t\t\t<!ELEMENT diplocation EMPTY>\n"
		"\t\t\t\t<!ATTLIST diplocation name CDATA #REQUIRED>\n"
		"\t\t\t\t<!ATTLIST diplocation number CDATA #REQUIRED>\n"
		"\t\t\t\t<!ATTLIST diplocation inverted (yes|no) \"no\">\n"
		"\t\t\t<!ELEMENT dipvalue (condition?)>\n"
		"\t\t\t\t<!ATTLIST dipvalue name CDATA #REQUIRED>\n"
		"\t\t\t\t<!ATTLIST dipvalue value CDATA #REQUIRED>\n"
		"\t\t\t\t<!ATTLIST dipvalue default (yes|no) \"no\">\n"
		"\t\t<!ELEMENT configuration (condition?, conflocation*, confsetting*)>\n"
		"\t\t\t<!ATTLIST configuration name CDATA #REQUIRED>\n"
		"\t\t\t<!ATTLIST configuration tag CDATA #REQUIRED>\n"
		"\t\t\t<!ATTLIST configuration mask CDATA #REQUIRED>\n"
		"\t\t\t<!ELEMENT conflocation EMPTY>\n"
		"\t\t\t\t<!ATTLIST conflocation name CDATA #REQUIRED>\n"
		"\t\t\t\t<!ATTLIST conflocation number CDATA #REQUIRED>\n"
		"\t\t\t\t<!ATTLIST conflocation inverted (yes|no) \"no\">\n"
		"\t\t\t<!ELEMENT confsetting (condition?)>\n"
		"\t\t\t\t<!ATTLIST confsetting name CDATA #REQUIRED>\n"
		"\t\t\t\t<!ATTLIST confsetting value CDATA #REQUIRED>\n"
		"\t\t\t\t<!ATTLIST confsetting default (yes|no) \"no\">\n"
		"\t\t<!ELEMENT port (analog*)>\n"
		"\t\t\t<!ATTLIST port tag CDATA #REQUIRED>\n"
		"\t\t\t<!ELEMENT analog EMPTY>\n"
		"\t\t\t\t<!ATTLIST analog mask CDATA #REQUIRED>\n"
		"\t\t<!ELEMENT adjuster (condition?)>\n"
		"\t\t\t<!ATTLIST adjuster name CDATA #REQUIRED>\n"
		"\t\t\t<!ATTLIST adjuster default CDATA #REQUIRED>\n"
		"\t\t<!ELEMENT driver EMPTY>\n"
		"\t\t\t<!ATTLIST driver status (good|imperfect|preliminary) #REQUIRED>\n"
		"\t\t\t<!ATTLIST driver emulation (good|imperfect|preliminary) #REQUIRED>\n"
		"\t\t\t<!ATTLIST driver cocktail (good|imperfect|preliminary) #IMPLIED>\n"
		"\t\t\t<!ATTLIST driver savestate (supported|unsupported) #REQUIRED>\n"
		"\t\t<!ELEMENT feature EMPTY>\n"
		"\t\t\t<!ATTLIST feature type (protection|timing|graphics|palette|sound|capture|camera|microphone|controls|keyboard|mouse|media|disk|printer|tape|punch|drum|rom|comms|lan|wan) #REQUIRED>\n"
		"\t\t\t<!ATTLIST feature status (unemulated|imperfect) #IMPLIED>\n"
		"\t\t\t<!ATTLIST feature overall (unemulated|imperfect) #IMPLIED>\n"
		"\t\t<!ELEMENT device (instance?, extension*)>\n"
		"\t\t\t<!ATTLIST device type CDATA #REQUIRED>\n"
		"\t\t\t<!ATTLIST device tag CDATA #IMPLIED>\n"
		"\t\t\t<!ATTLIST device fixed_image CDATA #IMPLIED>\n"
		"\t\t\t<!ATTLIST device mandatory CDATA #IMPLIED>\n"
		"\t\t\t<!ATTLIST device interface CDATA #IMPLIED>\n"
		"\t\t\t<!ELEMENT instance EMPTY>\n"
		"\t\t\t\t<!ATTLIST instance name CDATA #REQUIRED>\n"
		"\t\t\t\t<!ATTLIST instance briefname CDATA #REQUIRED>\n"
		"\t\t\t<!ELEMENT extension EMPTY>\n"
		"\t\t\t\t<!ATTLIST extension name CDATA #REQUIRED>\n"
		"\t\t<!ELEMENT slot (slotoption*)>\n"
		"\t\t\t<!ATTLIST slot name CDATA #REQUIRED>\n"
		"\t\t\t<!ELEMENT slotoption EMPTY>\n"
		"\t\t\t\t<!ATTLIST slotoption name CDATA #REQUIRED>\n"
		"\t\t\t\t<!ATTLIST slotoption devname CDATA #REQUIRED>\n"
		"\t\t\t\t<!ATTLIST slotoption default (yes|no) \"no\">\n"
		"\t\t<!ELEMENT softwarelist EMPTY>\n"
		"\t\t\t<!ATTLIST softwarelist tag CDATA #REQUIRED>\n"
		"\t\t\t<!ATTLIST softwarelist name CDATA #REQUIRED>\n"
		"\t\t\t<!ATTLIST softwarelist status (original|compatible) #REQUIRED>\n"
		"\t\t\t<!ATTLIST softwarelist filter CDATA #IMPLIED>\n"
		"\t\t<!ELEMENT ramoption (#PCDATA)>\n"
		"\t\t\t<!ATTLIST ramoption name CDATA #REQUIRED>\n"
		"\t\t\t<!ATTLIST ramoption default CDATA #IMPLIED>\n"
		"]>";

using device_type_record = emu::detail::device_type_impl_base;

struct device_type_compare
{
	// Orders by short name and not by address, so the device entries come out in the same order on
	// each run. Two records with one short name count as the same type in such a set.
	bool operator()(const device_type_record *a, const device_type_record *b) const noexcept
	{
		return std::strcmp(a->shortname(), b->shortname()) < 0;
	}
};

using device_type_set = std::set<const device_type_record *, device_type_compare>;

// The name each mix-in gives itself: only the class's own constructor gives
// it, so the mix-in carrying the name is the class's part of the device and
// no device needs a dynamic cast.
template <class InterfaceClass> constexpr const char *interface_name();
// Each word has to equal the name the mix-in's constructor passes on. With a different spelling
// the filter would find nothing and the elements would vanish without an error. The general
// template has no body, so a mix-in without a word here does not compile.
template <> constexpr const char *interface_name<device_sound_interface>() { return "sound"; }
template <> constexpr const char *interface_name<device_image_interface>() { return "image"; }
template <> constexpr const char *interface_name<device_slot_interface>() { return "slot"; }

template <class InterfaceClass>
struct named_interface_filter
{
	using value_type = InterfaceClass;
	static InterfaceClass *match(device_t &device) noexcept
	{
		// the device keeps its execution mix-in at hand
		if constexpr (std::is_same_v<InterfaceClass, device_execute_interface>)
		{
			return device.interfaces().execute();
		}
		else
		{
			constexpr const char *name = interface_name<InterfaceClass>();
			// Walks the device's chain of mix-ins. The first character is compared before the call
			// to strcmp because most names differ there, and the static cast holds because the
			// name identifies the class.
			for (device_interface *each = device.interfaces().first(); each; each = each->interface_next())
			{
				const char *const type = each->interface_type();
				if ((type[0] == name[0]) && !std::strcmp(type, name))
					return static_cast<InterfaceClass *>(each);
			}
			return nullptr;
		}
	}
};

// the characters that end a run of plain text: the four that become entities, and the end
constexpr std::array<bool, 256> ESCAPE_STOPS = [] ()
{
	std::array<bool, 256> result{};
	// The terminator is among the stops so that a scan over the table ends at the end of a text
	// whose length was not measured.
	for (const unsigned char stop : { '\0', '"', '&', '<', '>' })
		result[stop] = true;
	return result;
}();

// the entity of one of the four
std::string_view entity_of(char c) noexcept
{
	// Callers pass one of the four characters only, so the default stands for '>' and not for
	// anything unknown.
	switch (c)
	{
	case '"': return "&quot;";
	case '&': return "&amp;";
	case '<': return "&lt;";
	default: return "&gt;";
	}
}

// The length of the plain text the first length characters begin with.
// Eight characters are tested at a time: a byte is '"' or '&' when with
// bit 2 set it is 0x26, and '<' or '>' when with bit 1 set it is 0x3e.
// The lowest byte flagged by the zero-byte test is always a true one.
std::size_t plain_run(const char *text, std::size_t length) noexcept
{
	std::size_t at = 0;
	if constexpr (std::endian::native == std::endian::little)
	{
		constexpr u64 ONES = 0x0101010101010101ULL;
		constexpr u64 HIGHS = 0x8080808080808080ULL;
		// Gives the top bit of each zero byte. The subtraction borrows across bytes, so a 0x01
		// directly above a zero byte is flagged as well; for that reason only the lowest flag of
		// the result is used below.
		const auto zero_bytes = [] (u64 value) { return (value - ONES) & ~value & HIGHS; };
		// The bound keeps each load of eight inside the text. What is left, at most seven
		// characters, falls to the loop at the end.
		for (; (at + 8) <= length; at += 8)
		{
			u64 word;
			std::memcpy(&word, text + at, 8);
			const u64 found = zero_bytes((word | (ONES * 0x04)) ^ (ONES * 0x26)) | zero_bytes((word | (ONES * 0x02)) ^ (ONES * 0x3e));
			// On a little-endian host the lowest byte is the first character. In "ab<cdefg" the
			// '<' sets bit 23, and 23 >> 3 gives 2, the number of plain characters before it.
			if (found)
				return at + std::size_t(std::countr_zero(found) >> 3);
		}
	}
	// Takes the tail, and the whole text on a host that is not little-endian. The cast matters: a
	// byte of 0x80 or more in a signed char would index before the table.
	while ((at < length) && !ESCAPE_STOPS[static_cast<unsigned char>(text[at])])
		++at;
	return at;
}

// Calls sink(pointer, length) for the runs of plain text and for each
// entity, so that a writer escapes without building a string of its own.
template <typename Sink>
void escape_pieces(const char *text, Sink &&sink)
{
	if (!text)
		return;
	// The length is measured once and then reduced along with the pointer. For "a<b" it is 3: the
	// run "a" is passed on, then the entity, which leaves "b" with length 1; that run fills the
	// rest and ends the loop. An empty text ends at once without a call to the sink.
	for (std::size_t length = std::strlen(text); ; )
	{
		const std::size_t plain = plain_run(text, length);
		if (plain)
			sink(text, plain);
		if (plain == length)
			return;
		const std::string_view entity = entity_of(text[plain]);
		sink(entity.data(), entity.size());
		text += plain + 1;
		length -= plain + 1;
	}
}

// Marks a text to be escaped where it is streamed. It holds the bare pointer, so the string behind
// it has to live to the end of the statement; a null pointer writes nothing.
struct escaped
{
	const char *text;
};

std::ostream &operator<<(std::ostream &out, escaped value)
{
	escape_pieces(value.text, [&out] (const char *data, std::size_t length) { out.write(data, std::streamsize(length)); });
	return out;
}

// An entry's text: the bytes written and the room behind them.
struct text_block
{
	std::unique_ptr<char[]> data;
	// Kept with the block because the writer that takes it over from the storage has to know where
	// its room ends.
	std::size_t capacity = 0;
	std::size_t length = 0;

	std::string_view text() const noexcept { return std::string_view(data.get(), length); }
};

// The storage of entry texts already written out, for the entries prepared
// next: a text keeps its room from one system to the next, and no system
// pays for a large block of its own.
class text_storage
{
public:
	static constexpr std::size_t FIRST_CAPACITY = 16 * 1024;

	// Hands out the block given back last, or a new one. The lock covers the list alone, so a
	// thread that has to allocate does not hold up the others.
	static text_block take()
	{
		{
			std::lock_guard<std::mutex> lock(s_mutex);
			if (!s_free.empty())
			{
				text_block result = std::move(s_free.back());
				s_free.pop_back();
				return result;
			}
		}
		text_block result;
		// Left uninitialised on purpose, as the text is written before it is read and clearing 16
		// KB for each new block would be wasted work.
		result.data = std::make_unique_for_overwrite<char[]>(FIRST_CAPACITY);
		result.capacity = FIRST_CAPACITY;
		return result;
	}

	static void give(text_block &&text) noexcept
	{
		// a text already taken away leaves no room
		if (!text.data)
			return;
		text.length = 0;
		std::lock_guard<std::mutex> lock(s_mutex);
		// A block is kept only while the reserved places last. The vector therefore never grows,
		// so the push cannot fail for want of memory inside this noexcept function; a block
		// without a place is freed by its owner.
		if (s_free.size() < s_free.capacity())
			s_free.push_back(std::move(text));
	}

private:
	static inline std::mutex s_mutex;
	// room for one text per pending preparation and the writer's
	static inline std::vector<text_block> s_free = [] () { std::vector<text_block> result; result.reserve(24); return result; }();
};

// An entry's text, formatted straight into one block: numbers through
// std::to_chars, decimal unless std::hex is streamed in, as a stream would
// write them. Room is made before each piece, so that a literal's bytes
// are copied where they are written instead of through a library call.
// Only the types written here are accepted, each exactly, so that nothing
// converts on its way in.
class entry_text
{
public:
	// The pointers are computed from the block, so the order in which the members are declared
	// below is part of this constructor: m_block first, then m_pos, then m_end.
	entry_text() : m_block(text_storage::take()), m_pos(m_block.data.get()), m_end(m_pos + m_block.capacity) { }
	entry_text(const entry_text &) = delete;
	entry_text &operator=(const entry_text &) = delete;
	// After take the block holds no data, and give passes over such a block, so the room is not
	// handed back twice.
	~entry_text() { text_storage::give(std::move(m_block)); }

	// A one-byte integer is written as a character, as a stream would do. A number held in a u8
	// has to be widened by the caller, as output_switches does with the location's number.
	template <typename T> requires std::same_as<T, char> || std::same_as<T, signed char> || std::same_as<T, unsigned char>
	[[gnu::always_inline]] entry_text &operator<<(T value)
	{
		*room(1) = char(value);
		++m_pos;
		return *this;
	}
	// inlined, so that a literal's length is known where it is written
	[[gnu::always_inline]] entry_text &operator<<(const char *text) { append(text, std::strlen(text)); return *this; }
	[[gnu::always_inline]] entry_text &operator<<(const std::string &text) { append(text.data(), text.size()); return *this; }
	[[gnu::always_inline]] entry_text &operator<<(std::string_view text) { append(text.data(), text.size()); return *this; }
	// Most texts are short: their first characters are copied as they are
	// scanned, with no measuring first; the rest of a long one goes by runs.
	entry_text &operator<<(escaped value)
	{
		// Sixteen bytes of room are made for each round, but the position moves only past those
		// copied. "A&B" copies 'A', stops at '&', writes the entity and starts a new round at 'B'.
		// Sixteen characters without a stop show a longer text, whose rest goes through
		// escape_pieces.
		constexpr std::size_t SHORT_TEXT = 16;
		for (const char *text = value.text; text; )
		{
			char *const target = room(SHORT_TEXT);
			std::size_t at = 0;
			for (; (at < SHORT_TEXT) && !ESCAPE_STOPS[static_cast<unsigned char>(text[at])]; ++at)
				target[at] = text[at];
			m_pos = target + at;
			if (at == SHORT_TEXT)
			{
				escape_pieces(text + at, [this] (const char *data, std::size_t length) { append(data, length); });
				break;
			}
			if (!text[at])
				break;
			*this << entity_of(text[at]);
			text += at + 1;
		}
		return *this;
	}
	// Takes the integers wider than a byte. A bool fits neither this overload nor the character
	// one, so streaming one does not compile.
	template <typename T> requires std::integral<T> && (!std::same_as<T, bool>) && (sizeof(T) > 1)
	entry_text &operator<<(T value)
	{
		// Enough for 64 bits in either base: the decimal form needs at most 20 characters with its
		// sign and the hexadecimal form 17. The error code of to_chars is therefore not looked at.
		constexpr std::size_t MAX_DIGITS = 24;
		char *const start = room(MAX_DIGITS);
		// the decimal form without a base argument takes the library's quicker path
		m_pos = (m_hex ? std::to_chars(start, start + MAX_DIGITS, value, 16) : std::to_chars(start, start + MAX_DIGITS, value)).ptr;
		return *this;
	}
	entry_text &operator<<(std::ios_base &(*manipulator)(std::ios_base &))
	{
		// Hexadecimal stays on until std::dec arrives, so each writer that switches to it has to
		// switch back, or the following sizes and counts would change base. Other manipulators
		// have no effect.
		if (manipulator == static_cast<std::ios_base &(*)(std::ios_base &)>(std::hex))
			m_hex = true;
		else if (manipulator == static_cast<std::ios_base &(*)(std::ios_base &)>(std::dec))
			m_hex = false;
		return *this;
	}

	text_block take() &&
	{
		// The length has to be taken before the pointers are reset, since it is their distance
		// from the start of the block. Nothing may be streamed into this object afterwards.
		m_block.length = length();
		m_pos = m_end = nullptr;
		return std::move(m_block);
	}
	std::string_view text() const noexcept { return std::string_view(m_block.data.get(), length()); }

private:
	std::size_t length() const noexcept { return std::size_t(m_pos - m_block.data.get()); }

	// Makes sure that count bytes fit and gives the place to write them, without moving the
	// position; the caller does that once it knows how much it wrote. Growing moves the text, so
	// the pointer holds only until the next call.
	[[gnu::always_inline]] char *room(std::size_t count)
	{
		if (std::size_t(m_end - m_pos) < count) [[unlikely]]
			grow(count);
		return m_pos;
	}

	// Short texts of a length known only here are copied in two overlapping
	// pieces instead of through a library call.
	[[gnu::always_inline]] void append(const char *data, std::size_t count)
	{
		char *const target = room(count);
		if (count >= 16)
		{
			std::memcpy(target, data, count);
		}
		else if (count >= 8)
		{
			// The two copies meet or overlap: for 11 bytes the first covers 0 to 7 and the second
			// 3 to 10, with bytes 3 to 7 written twice with the same values. No loop over the odd
			// length is needed. The branch for 4 to 7 bytes works alike.
			std::memcpy(target, data, 8);
			std::memcpy(target + count - 8, data + count - 8, 8);
		}
		else if (count >= 4)
		{
			std::memcpy(target, data, 4);
			std::memcpy(target + count - 4, data + count - 4, 4);
		}
		else if (count)
		{
			// one to three: the first, the middle and the last
			target[0] = data[0];
			// For three bytes the places are 0, 1 and 2, for two bytes 0, 1 and 1, and for a
			// single byte all three are 0, so no branch on the exact count is needed.
			target[count / 2] = data[count / 2];
			target[count - 1] = data[count - 1];
		}
		m_pos += count;
	}

	[[gnu::noinline]] void grow(std::size_t count)
	{
		const std::size_t used = length();
		// Doubling keeps the number of copies low, while the second value covers a piece larger
		// than that: with 16384 bytes of room, 16000 used and a piece of 40000, the new room is
		// 56000 and not 32768.
		const std::size_t capacity = std::max(m_block.capacity * 2, used + count);
		std::unique_ptr<char[]> data = std::make_unique_for_overwrite<char[]>(capacity);
		std::memcpy(data.get(), m_block.data.get(), used);
		m_block.data = std::move(data);
		m_block.capacity = capacity;
		// The old block was freed by the move above, so both pointers are rebuilt from the new
		// one, the position by its offset.
		m_pos = m_block.data.get() + used;
		m_end = m_block.data.get() + capacity;
	}

	text_block m_block;
	char *m_pos;
	char *m_end;
	bool m_hex = false;
};



// the file name of a source path, for either kind of separator
const char *source_file_name(const char *path)
{
	// A backslash is looked for only when the path has no slash, so a path that mixes both is cut
	// at its last slash.
	if (const char *const slash = std::strrchr(path, '/'))
		return slash + 1;
	if (const char *const backslash = std::strrchr(path, '\\'))
		return backslash + 1;
	return path;
}

// Accepts digits, '?' and '+' in any order, so "198?" and "1990+" pass while "1990s" does not, and
// the entry is then written without a year.
bool year_is_plain(const char *year)
{
	return std::strspn(year, "0123456789?+") == std::strlen(year);
}

const game_driver &empty_system()
{
	const int index = driver_list::find("___empty");
	if (index < 0)
		throw emu_fatalerror("The empty system is not in this build\n");
	return driver_list::driver(std::size_t(index));
}


//**************************************************************************
//  ELEMENT WRITERS
//**************************************************************************


// The tag of a component as the entry names it: past the first ":" + root
// tag, or, where that is not found (a device type's ":_tmp"), past the
// root tag's own length, so that the leading ':' of the rest stays. The
// result is the tail of the full tag.
const char *relative_tag(const char *fulltag, const char *root_tag)
{
	// a system's root: past the first ':'
	if (!*root_tag)
	{
		const char *const colon = std::strchr(fulltag, ':');
		return colon ? (colon + 1) : fulltag;
	}
	const std::string_view tag(fulltag);
	const std::string_view root(root_tag);
	// The value for the case where the root tag is not found. With the root ":_tmp" and the tag
	// ":_tmp:cpu", no colon is followed by another ":_tmp", so the first 5 characters are dropped
	// and ":cpu" remains.
	std::size_t start = root.size();
	for (std::size_t colon = tag.find(':'); colon != std::string_view::npos; colon = tag.find(':', colon + 1))
	{
		if (tag.substr(colon + 1, root.size()) == root)
		{
			start = colon + 1 + root.size();
			break;
		}
	}
	// The limit covers a tag shorter than the root tag: the result then points at the terminator
	// and reads as an empty text.
	return fulltag + std::min(start, tag.size());
}

// a configuration's full tags are unique, so the device itself tells
bool is_root(const device_t &device, const device_t &root)
{
	return &device == &root;
}

// The devices of an entry its element writers look at, gathered in the one
// walk that also builds the entry's ports, each list in walk order and the
// root in them too. One survey per thread keeps its room from one entry to
// the next.
struct device_survey
{
	std::vector<device_t *> all;
	std::vector<samples_device *> samples;
	std::vector<device_execute_interface *> processors;
	// every device with the sound mix-in, sound chip or not
	std::vector<device_sound_interface *> sound;
	std::vector<screen_device *> screens;
	std::vector<device_image_interface *> images;
	std::vector<device_slot_interface *> slots;
	std::vector<software_list_device *> software_lists;
	// the root's and its own devices', not deeper
	std::vector<ram_device *> rams;
	int speakers = 0;

	static device_survey &for_this_thread()
	{
		// Hands out the thread's one survey, emptied. A second call on the same thread clears what
		// the first returned, so an entry has to be finished before the next begins. The pointers
		// in it belong to the entry's configuration and mean nothing once that is gone.
		thread_local device_survey s_survey;
		s_survey.clear();
		return s_survey;
	}

	void clear() noexcept
	{
		all.clear();
		samples.clear();
		processors.clear();
		sound.clear();
		screens.clear();
		images.clear();
		slots.clear();
		software_lists.clear();
		rams.clear();
		speakers = 0;
	}

	void add(device_t &device, const device_t &root)
	{
		// The mix-in tests are independent of each other, so one device can stand in several
		// lists, for example as a processor and as a sound device. The class tests further down
		// exclude each other.
		all.push_back(&device);
		if (device_execute_interface *const exec = named_interface_filter<device_execute_interface>::match(device))
			processors.push_back(exec);
		if (device_sound_interface *const mixin = named_interface_filter<device_sound_interface>::match(device))
			sound.push_back(mixin);
		if (device_image_interface *const image = named_interface_filter<device_image_interface>::match(device))
			images.push_back(image);
		if (device_slot_interface *const slot = named_interface_filter<device_slot_interface>::match(device))
			slots.push_back(slot);
		// a device is of one class exactly, so the first match ends the tests
		if (samples_device *const each = emu::detail::device_type_filter<samples_device>::match(device))
			samples.push_back(each);
		else if (screen_device *const screen = emu::detail::device_type_filter<screen_device>::match(device))
			screens.push_back(screen);
		else if (emu::detail::device_type_filter<speaker_device>::match(device))
			++speakers;
		else if (software_list_device *const list = emu::detail::device_type_filter<software_list_device>::match(device))
			software_lists.push_back(list);
		else if (ram_device *const ram = emu::detail::device_type_filter<ram_device>::match(device); ram && ((&device == &root) || (device.owner() == &root)))
			rams.push_back(ram);
	}
};

void output_sampleof(entry_text &out, const device_survey &devices)
{
	for (const samples_device *const samples : devices.samples)
	{
		const char *const *const names = samples->sample_names();
		// A first sample name that starts with '*' names the set the samples are shared with:
		// "*foo" gives sampleof="foo". The function returns at the first such device because an
		// attribute may appear once in an element.
		if (names && names[0] && (names[0][0] == '*'))
		{
			out << " sampleof=\"" << escaped{ names[0] + 1 } << '"';
			return;
		}
	}
}

void output_bios(entry_text &out, const device_t &device)
{
	const tiny_rom_entry *const entries = device.rom_region();
	if (!entries)
		return;
	// The default is named by an entry of its own that can stand after the BIOS sets it chooses
	// from, hence a first pass just to find it. With several such entries the last one counts.
	const char *default_name = nullptr;
	for (const tiny_rom_entry *entry = entries; entry->type() != ROMENTRYTYPE_END; ++entry)
	{
		if (entry->type() == ROMENTRYTYPE_DEFAULT_BIOS)
			default_name = entry->name;
	}
	for (const tiny_rom_entry *entry = entries; entry->type() != ROMENTRYTYPE_END; ++entry)
	{
		if (entry->type() != ROMENTRYTYPE_SYSTEM_BIOS)
			continue;
		out << "\t\t<biosset name=\"" << escaped{ entry->name } << "\" description=\"" << escaped{ entry->hashdata } << '"';
		if (default_name && !std::strcmp(default_name, entry->name))
			out << " default=\"yes\"";
		out << "/>\n";
	}
}

// the longest load of the file, each load with its continue and ignore pieces
u32 static_file_size(const tiny_rom_entry *file)
{
	// For a file of 100 bytes with a continue of 50, loaded again with 120, the loads add up to
	// 150 and 120 and the result is 150. Only a reload entry carries on the search; any other type
	// ends the file.
	u32 largest = 0;
	for (const tiny_rom_entry *load = file; ; )
	{
		u32 total = load->length;
		const tiny_rom_entry *piece = load + 1;
		for (; (piece->type() == ROMENTRYTYPE_CONTINUE) || (piece->type() == ROMENTRYTYPE_IGNORE); ++piece)
			total += piece->length;
		largest = std::max(largest, total);
		if (piece->type() != ROMENTRYTYPE_RELOAD)
			return largest;
		load = piece;
	}
}

// The list index of each listed system's parent, or -1, looked up once for
// the program: the list is constant, and every entry and its merge search
// would otherwise search it by name for each ancestor.
int parent_index(std::size_t index)
{
	// The initialisation of a local static is done once even when several workers arrive together,
	// and the vector is only read afterwards, so the lookups need no lock.
	static const std::vector<int> s_parents = []
	{
		std::vector<int> result(driver_list::total());
		for (std::size_t each = 0; each < result.size(); ++each)
			result[each] = driver_list::find(driver_list::driver(each).parent);
		return result;
	}();
	return s_parents[index];
}

// whether a file's hash text holds anything, a hash or a flag
bool has_hash_text(const tiny_rom_entry *file)
{
	return file->hashdata && *file->hashdata;
}

// whether the collection holds a hash another can equal
bool has_hash(const util::hash_collection &hashes)
{
	u32 crc;
	util::sha1_t sha1;
	return hashes.crc(crc) || hashes.sha1(sha1);
}

// The hashes of every file of a system's ancestors, parsed once for the
// system, so that each file's merge search compares collections only. A
// file without a hash equals none and is left out.
class merge_candidates
{
public:
	// parent: the list index of the system's parent, or -1
	explicit merge_candidates(int parent)
	{
		// Goes from the parent outwards and keeps that order in the list, so find meets the files
		// of the nearest ancestor first.
		for (int index = parent; index >= 0; )
		{
			const game_driver &ancestor = driver_list::driver(std::size_t(index));
			if (const tiny_rom_entry *entries = ancestor.rom)
			{
				for (const tiny_rom_entry *entry = entries; entry->type() != ROMENTRYTYPE_END; ++entry)
				{
					if ((entry->type() != ROMENTRYTYPE_LOAD) || !has_hash_text(entry))
						continue;
					util::hash_collection hashes(entry->hashdata);
					// A file marked as having no dump cannot vouch for another one, so it is no
					// candidate even if its text carries a hash.
					if (!hashes.flag(util::hash_collection::FLAG_NO_DUMP) && has_hash(hashes))
						m_files.emplace_back(entry->name, std::move(hashes));
				}
			}
			index = parent_index(std::size_t(index));
			// a loop of parents ends at the list's size
			if (++m_steps > driver_list::total())
				break;
		}
	}

	const char *find(const util::hash_collection &hashes) const
	{
		// The first equal collection wins. The name returned points into the ancestor's constant
		// ROM table, so it stays valid after this object is gone.
		for (const auto &file : m_files)
		{
			if (file.second == hashes)
				return file.first;
		}
		return nullptr;
	}

private:
	std::vector<std::pair<const char *, util::hash_collection> > m_files;
	std::size_t m_steps = 0;
};

// parent: the list index of the system's parent, or -1; driver is null for a device entry
void output_rom(entry_text &out, const game_driver *driver, int parent, device_t &device)
{
	const tiny_rom_entry *const entries = device.rom_region();
	if (!entries)
		return;
	// a system entry's device is its root, a driver device
	std::optional<merge_candidates> merges;
	// A device entry has no ancestors to merge with, so the candidates are built for systems
	// alone.
	if (driver)
		merges.emplace(parent);

	enum class pass { bios, plain, disk };
	std::vector<std::pair<u8, const char *> > bioses;
	// The table is walked three times to sort the output without storing it: first the files tied
	// to a BIOS, then the other ROMs, then the disks, as the DTD wants the disks after the ROMs.
	for (const pass current : { pass::bios, pass::plain, pass::disk })
	{
		bioses.clear();
		bool scanned_ahead = false;
		const tiny_rom_entry *region = nullptr;
		for (const tiny_rom_entry *entry = entries; entry->type() != ROMENTRYTYPE_END; ++entry)
		{
			if (entry->type() == ROMENTRYTYPE_REGION)
				region = entry;
			if (entry->type() == ROMENTRYTYPE_SYSTEM_BIOS)
				bioses.emplace_back(rom_entry_bios(entry->flags), entry->name);
			if (entry->type() != ROMENTRYTYPE_LOAD)
				continue;
			// The region around a file makes it a disk, not the file's own entry. A file that
			// comes before any region counts as a ROM.
			const bool is_disk = region && (region->flags & REGION_DISK_DATA);
			const u8 bios = rom_file_bios(entry->flags);
			// Keeps a file to one pass at most. A ROM with BIOS number 2 is written in the first
			// pass and one with number 0 in the second; in the other passes one of the two
			// comparisons fails and the file is skipped.
			if ((current == pass::disk) != is_disk || (current == pass::bios) != (bios != 0))
				continue;

			const char *bios_name = nullptr;
			if (current == pass::bios)
			{
				const auto named = [&bioses, bios] () -> const char *
				{
					for (const auto &each : bioses)
					{
						if (each.first == bios)
							return each.second;
					}
					return nullptr;
				};
				bios_name = named();
				// The BIOS entry may stand behind the file that refers to it, so the rest of the
				// table is read ahead, once per pass. The walk later adds the same entries again,
				// which changes nothing because the first with a given number is used.
				if (!bios_name && !scanned_ahead)
				{
					scanned_ahead = true;
					for (const tiny_rom_entry *ahead = entry + 1; ahead->type() != ROMENTRYTYPE_END; ++ahead)
					{
						if (ahead->type() == ROMENTRYTYPE_SYSTEM_BIOS)
							bioses.emplace_back(rom_entry_bios(ahead->flags), ahead->name);
					}
					bios_name = named();
				}
			}

			// most files carry neither hash nor flag, which needs no parsing
			bool nodump = false;
			const char *merge = nullptr;
			std::string hash_attributes;
			if (has_hash_text(entry))
			{
				const util::hash_collection hashes(entry->hashdata);
				nodump = hashes.flag(util::hash_collection::FLAG_NO_DUMP);
				if (merges && !nodump && has_hash(hashes))
					merge = merges->find(hashes);
				// For a file without a dump the status attribute below takes the place of the
				// hashes, so they are not formatted.
				if (!nodump)
					hash_attributes = hashes.attribute_string();
			}

			out << (is_disk ? std::string_view("\t\t<disk") : std::string_view("\t\t<rom"));
			if (entry->name && *entry->name)
				out << " name=\"" << escaped{ entry->name } << '"';
			if (merge)
				out << " merge=\"" << escaped{ merge } << '"';
			if (bios_name && !is_disk)
				out << " bios=\"" << escaped{ bios_name } << '"';
			// A disk entry has no size attribute. For a ROM the size is that of the whole file,
			// with its continue and ignore pieces, and not just the length in this entry.
			if (!is_disk)
				out << " size=\"" << static_file_size(entry) << '"';
			if (nodump)
				out << " status=\"nodump\"";
			else
				out << ' ' << hash_attributes;
			out << " region=\"";
			if (region)
				out << region->name;
			out << '"';
			// The index or offset is hexadecimal without a prefix. Switching back to decimal in
			// the same statement is needed because the mode would otherwise last into the size of
			// the next file.
			if (is_disk)
				out << " index=\"" << std::hex << entry->offset << std::dec << "\" writable=\"" << ((entry->flags & DISK_READONLY) ? std::string_view("no") : std::string_view("yes")) << '"';
			else
				out << " offset=\"" << std::hex << entry->offset << std::dec << '"';
			if (entry->flags & FILE_OPTIONAL)
				out << " optional=\"yes\"";
			out << "/>\n";
		}
	}
}

void output_device_refs(entry_text &out, const device_survey &devices, const device_t &root)
{
	// One element per device and not per type, so a system with two equal chips names that type
	// twice. The root is the entry itself and is left out.
	for (const device_t *const device : devices.all)
	{
		if (device != &root)
			out << "\t\t<device_ref name=\"" << escaped{ device->shortname() } << "\"/>\n";
	}
}

void output_sample(entry_text &out, const device_survey &devices)
{
	for (const samples_device *const samples : devices.samples)
	{
		const char *const *names = samples->sample_names();
		if (!names)
			continue;
		// The name with the '*' is the shared set, written by output_sampleof, and not a sample to
		// look for.
		if (names[0] && (names[0][0] == '*'))
			++names;
		// A sample listed twice by one device is written once. The set belongs to the device, so a
		// second samples device starts afresh.
		std::set<std::string_view> written;
		for (; *names; ++names)
		{
			if (written.insert(*names).second)
				out << "\t\t<sample name=\"" << escaped{ *names } << "\"/>\n";
		}
	}
}

void output_chips(entry_text &out, const device_survey &devices, const device_t &device, const char *root_tag)
{
	for (device_execute_interface *const exec : devices.processors)
	{
		// Both loops leave out the root, as the entry stands for that device itself. A device that
		// has the execution and the sound mix-in gets an element from each loop, the processors
		// coming first.
		if (is_root(exec->device(), device))
			continue;
		out << "\t\t<chip type=\"cpu\" tag=\"" << escaped{ relative_tag(exec->device().tag(), root_tag) } << "\" name=\""
				<< escaped{ exec->device().name() } << "\" clock=\"" << int(exec->device().clock()) << "\"/>\n";
	}
	for (device_sound_interface *const sound : devices.sound)
	{
		if (is_root(sound->device(), device) || !sound->issound())
			continue;
		out << "\t\t<chip type=\"audio\" tag=\"" << escaped{ relative_tag(sound->device().tag(), root_tag) } << "\" name=\""
				<< escaped{ sound->device().name() } << '"';
		// An audio chip without a clock leaves the attribute out, while the processors above write
		// theirs even when it is zero.
		if (sound->device().clock())
			out << " clock=\"" << int(sound->device().clock()) << '"';
		out << "/>\n";
	}
}

void output_display(entry_text &out, const device_survey &devices, const device_t &device, const char *root_tag)
{
	// Indexed by the low three bits of the screen's orientation, each text giving a rotation and,
	// where needed, a mirroring: 0 is upright, 3 a plain half turn, 5 a plain turn by 90 degrees
	// and 1 upright but mirrored.
	static constexpr std::string_view s_orientations[8] =
	{
		" rotate=\"0\"", " rotate=\"0\" flipx=\"yes\"", " rotate=\"180\" flipx=\"yes\"", " rotate=\"180\"",
		" rotate=\"90\" flipx=\"yes\"", " rotate=\"90\"", " rotate=\"270\"", " rotate=\"270\" flipx=\"yes\""
	};
	for (const screen_device *const each : devices.screens)
	{
		if (is_root(*each, device))
			continue;
		const screen_device &screen = *each;
		out << "\t\t<display tag=\"" << escaped{ relative_tag(screen.tag(), root_tag) } << '"';
		switch (screen.screen_type())
		{
		case SCREEN_TYPE_RASTER: out << " type=\"raster\""; break;
		case SCREEN_TYPE_VECTOR: out << " type=\"vector\""; break;
		case SCREEN_TYPE_LCD: out << " type=\"lcd\""; break;
		case SCREEN_TYPE_SVG: out << " type=\"svg\""; break;
		default: out << " type=\"unknown\""; break;
		}
		out << s_orientations[screen.orientation() & 7];
		const bool vector = screen.screen_type() == SCREEN_TYPE_VECTOR;
		const rectangle &visarea = screen.visible_area();
		// A vector screen has no pixels to count, so its size is left out here and its timing
		// further down.
		if (!vector)
			out << " width=\"" << visarea.width() << "\" height=\"" << visarea.height() << '"';
		const attoseconds_t period = screen.refresh_attoseconds();
		// The period is in attoseconds, so 20000000000000000 gives 10^18 / (2 * 10^16) = 50. A
		// screen without a period is written with 0.000000 and not divided by zero.
		const double refresh = period ? (double(ATTOSECONDS_PER_SECOND) / double(period)) : 0.0;
		char refresh_text[64];
		// Fixed notation with six decimals, formatted without the locale, so the decimal point
		// stays a point on each host. The largest value, from a period of 1, needs 26 characters
		// and fits the buffer.
		const std::to_chars_result refresh_end = std::to_chars(refresh_text, refresh_text + sizeof(refresh_text), refresh, std::chars_format::fixed, 6);
		out << " refresh=\"" << std::string_view(refresh_text, std::size_t(refresh_end.ptr - refresh_text)) << '"';
		if (!vector && !screen.oldstyle_vblank_supplied())
		{
			// Widened before the multiplication. A total of 384 by 264 at exactly 60 frames gives
			// 101376 pixels and a pixel clock of 6082560. The start of blanking is one past the
			// last visible position: columns 0 to 255 give hbend 0 and hbstart 256.
			const long long pixels = (long long)screen.width() * screen.height();
			out << " pixclock=\"" << int(double(pixels) * refresh) << '"'
					<< " htotal=\"" << screen.width() << "\" hbend=\"" << visarea.min_x << "\" hbstart=\"" << (visarea.max_x + 1) << '"'
					<< " vtotal=\"" << screen.height() << "\" vbend=\"" << visarea.min_y << "\" vbstart=\"" << (visarea.max_y + 1) << '"';
		}
		out << " />\n";
	}
}

void output_sound(entry_text &out, const device_survey &devices)
{
	// Speakers count only when some device has the sound mix-in; otherwise the element states 0
	// channels although speakers may be present.
	const int speakers = devices.sound.empty() ? 0 : devices.speakers;
	out << "\t\t<sound channels=\"" << speakers << "\"/>\n";
}

void output_driver(entry_text &out, const game_driver &driver, device_feature::type unemulated, device_feature::type imperfect)
{
	const u32 flags = u32(driver.flags);
	const u32 unemulated_bits = u32(unemulated);
	const u32 imperfect_bits = u32(imperfect);
	// Lacking one of these features altogether makes the whole system preliminary. Another
	// unemulated feature does not lower the status by itself, apart from protection, which counts
	// here even when it is merely imperfect.
	constexpr u32 CRITICAL_FEATURES = device_feature::GRAPHICS | device_feature::PALETTE | device_feature::SOUND | device_feature::KEYBOARD;
	out << "\t\t<driver";
	if ((unemulated_bits & CRITICAL_FEATURES) || (flags & (machine_flags::NOT_WORKING | machine_flags::MECHANICAL))
			|| ((unemulated_bits | imperfect_bits) & device_feature::PROTECTION))
		out << " status=\"preliminary\"";
	else if (imperfect_bits)
		out << " status=\"imperfect\"";
	else
		out << " status=\"good\"";
	// Follows the one flag alone, so a mechanical system that works has the status "preliminary"
	// beside the emulation "good".
	out << ((flags & machine_flags::NOT_WORKING) ? std::string_view(" emulation=\"preliminary\"") : std::string_view(" emulation=\"good\""));
	if (flags & machine_flags::NO_COCKTAIL)
		out << " cocktail=\"preliminary\"";
	out << ((flags & machine_flags::SUPPORTS_SAVE) ? std::string_view(" savestate=\"supported\"") : std::string_view(" savestate=\"unsupported\""));
	out << "/>\n";
}

void output_features(entry_text &out, device_type type, device_feature::type overall_unemulated, device_feature::type overall_imperfect)
{
	// A word's place in this table is the number of its feature's bit, so the order has to follow
	// the bits of device_feature and the words those of the DTD.
	static constexpr std::string_view s_feature_words[21] =
	{
		"protection", "timing", "graphics", "palette", "sound", "capture", "camera", "microphone", "controls", "keyboard", "mouse",
		"media", "disk", "printer", "tape", "punch", "drum", "rom", "comms", "lan", "wan"
	};
	const u32 own_unemulated = u32(type.unemulated_features());
	const u32 own_imperfect = u32(type.imperfect_features());
	const u32 all_unemulated = u32(overall_unemulated);
	const u32 all_imperfect = u32(overall_imperfect);
	for (unsigned bit = 0; bit < std::size(s_feature_words); ++bit)
	{
		const u32 flag = 1U << bit;
		if (!(flag & (own_unemulated | own_imperfect | all_unemulated | all_imperfect)))
			continue;
		out << "\t\t<feature type=\"" << s_feature_words[bit] << '"';
		// status tells of the type's own declaration, overall of all devices in the entry. An
		// unemulated feature of its own settles the matter. One that is imperfect here and
		// unemulated in another device gets both attributes, while one that is imperfect in both
		// places gets the status alone, as overall would add nothing.
		if (flag & own_unemulated)
		{
			out << " status=\"unemulated\"";
		}
		else
		{
			if (flag & own_imperfect)
				out << " status=\"imperfect\"";
			if (flag & all_unemulated)
				out << " overall=\"unemulated\"";
			else if ((flag & all_imperfect) && !(flag & own_imperfect))
				out << " overall=\"imperfect\"";
		}
		out << "/>\n";
	}
}

void output_images(entry_text &out, const device_survey &devices, const device_t &device, const char *root_tag)
{
	for (device_image_interface *const each : devices.images)
	{
		if (is_root(each->device(), device))
			continue;
		device_image_interface &image = *each;
		out << "\t\t<device type=\"" << escaped{ image.image_type_name() } << "\" tag=\""
				<< escaped{ relative_tag(image.device().tag(), root_tag) } << '"';
		if (!image.user_loadable())
			out << " fixed_image=\"1\"";
		if (image.must_be_loaded())
			out << " mandatory=\"1\"";
		if (image.image_interface() && *image.image_interface())
			out << " interface=\"" << escaped{ image.image_interface() } << '"';
		out << ">\n";
		// A fixed image cannot be chosen by the user, so it has no option names and no extensions
		// to list.
		if (image.user_loadable())
		{
			out << "\t\t\t<instance name=\"" << escaped{ image.instance_name().c_str() } << "\" briefname=\""
					<< escaped{ image.brief_instance_name().c_str() } << "\"/>\n";
			if (const char *const extensions = image.file_extensions())
			{
				// every piece between commas counts, an empty one too
				std::string_view rest(extensions);
				for (;;)
				{
					const std::size_t comma = rest.find(',');
					// Copied because the escaping wants a terminated text and the piece is not
					// one. "bin,rom" gives two elements, and "bin," gives "bin" and an empty one.
					const std::string piece(rest.substr(0, comma));
					out << "\t\t\t<extension name=\"" << escaped{ piece.c_str() } << "\"/>\n";
					if (comma == std::string_view::npos)
						break;
					rest.remove_prefix(comma + 1);
				}
			}
		}
		out << "\t\t</device>\n";
	}
}

// The cards are plugged into the entry's configuration one at a time and
// taken out again, so the survey's lists stay those of the configuration.
void output_slots(entry_text &out, machine_config &config, const device_survey &devices, const device_t &device, const char *root_tag, device_type_set *devtypes)
{
	for (device_slot_interface *const each : devices.slots)
	{
		device_slot_interface &slot = *each;
		// A fixed slot offers no choice and is not written. Its cards are still plugged in when
		// types are collected, because they can bring device types that appear nowhere else in the
		// system.
		const bool listed = !slot.fixed() && !is_root(slot.device(), device);
		if (!listed && !devtypes)
			continue;
		// Configures from the slot's own device, so that "_dummy" becomes a child of the slot. The
		// token lasts for all cards of this slot.
		const machine_config::token tok(config.begin_configuration(slot.device()));
		const std::string tag = relative_tag(slot.device().tag(), root_tag);
		if (listed)
			out << "\t\t<slot name=\"" << escaped{ tag.c_str() } << "\">\n";
		for (const auto &entry : slot.option_list())
		{
			const device_slot_interface::slot_option &option = *entry.second;
			const bool written = listed && option.selectable();
			// Plugging in a card is the costly part, so an option that will neither be written nor
			// searched for types is skipped before it.
			if (!devtypes && !written)
				continue;
			device_t &dummy = config.device_add("_dummy", option.devtype(), option.clock());
			// A card added this way is completed here and not by the configuration's own
			// construction, and it has to be complete before its devices are walked.
			info_xml_creator::complete_configuration(dummy);
			if (devtypes)
			{
				for (device_t &each : device_iterator(dummy))
					devtypes->insert(&each.type());
			}
			if (written)
			{
				out << "\t\t\t<slotoption name=\"" << escaped{ option.name() } << "\" devname=\"" << escaped{ dummy.shortname() } << '"';
				if (slot.default_option() && !std::strcmp(slot.default_option(), option.name()))
					out << " default=\"yes\"";
				out << "/>\n";
			}
			// Everything read from the card, its short name included, has to be used before this
			// line. Removing it also frees the tag for the next option.
			config.device_remove("_dummy");
		}
		if (listed)
			out << "\t\t</slot>\n";
	}
}

void output_software_lists(entry_text &out, const device_survey &devices, const device_t &device, const char *root_tag)
{
	for (const software_list_device *const each : devices.software_lists)
	{
		if (each == &device)
			continue;
		const software_list_device &list = *each;
		out << "\t\t<softwarelist tag=\"" << escaped{ relative_tag(list.tag(), root_tag) } << "\" name=\""
				<< escaped{ list.list_name().c_str() } << "\" status=\"" << ((list.list_type() == LIST_COMPATIBLE) ? std::string_view("compatible") : std::string_view("original")) << '"';
		if (list.filter())
			out << " filter=\"" << escaped{ list.filter() } << '"';
		out << "/>\n";
	}
}

void output_ramoptions(entry_text &out, const device_survey &devices)
{
	for (const ram_device *const each : devices.rams)
	{
		// Only the RAM device with exactly this tag offers the user a choice of size; others stay
		// silent, and the function returns after the first.
		if (std::strcmp(each->tag(), ":ram"))
			continue;
		const ram_device &ram = *each;
		const u32 default_size = ram.default_size();
		// With a default of 65536 and extra options of 32768 and 131072, none equals the default,
		// so a third element for it is added at the end. If the default is among the options it is
		// marked there and nothing is added.
		bool default_written = false;
		for (const ram_device::extra_option &option : ram.extra_options())
		{
			const bool is_default = option.second == default_size;
			default_written = default_written || is_default;
			out << "\t\t<ramoption name=\"" << escaped{ option.first.c_str() } << '"' << (is_default ? std::string_view(" default=\"yes\"") : std::string_view()) << '>'
					<< option.second << "</ramoption>\n";
		}
		if (!default_written)
			out << "\t\t<ramoption name=\"" << ram.default_size_text() << "\" default=\"yes\">" << default_size << "</ramoption>\n";
		return;
	}
}

// Players 1 to 10: a field numbered past them counts in the players
// attribute and has no control element.
constexpr int CONTROL_PLAYERS = 10;
// Has to equal the number of enumerators and of words below, as it is also the width of one
// player's row in the control table.
constexpr int CONTROL_KINDS = 15;

// The value is the index of the word and the column in the control table. The order thus decides
// how a player's controls are sorted in the document, and which of them takes over buttons from a
// port of their own.
enum control_kind
{
	CTRL_DIGITAL_BUTTONS = 0, CTRL_DIGITAL_JOYSTICK, CTRL_ANALOG_JOYSTICK, CTRL_ANALOG_LIGHTGUN, CTRL_ANALOG_DIAL,
	CTRL_ANALOG_POSITIONAL, CTRL_ANALOG_TRACKBALL, CTRL_ANALOG_MOUSE, CTRL_ANALOG_PADDLE, CTRL_ANALOG_PEDAL,
	CTRL_DIGITAL_KEYPAD, CTRL_DIGITAL_KEYBOARD, CTRL_DIGITAL_MAHJONG, CTRL_DIGITAL_HANAFUDA, CTRL_DIGITAL_GAMBLING
};

const char *const s_control_words[CONTROL_KINDS] =
{
	"only_buttons", "joy", "stick", "lightgun", "dial", "positional", "trackball", "mouse", "paddle", "pedal",
	"keypad", "keyboard", "mahjong", "hanafuda", "gambling"
};

struct control_info
{
	// Null marks a place that is not in use; output_input writes only the places that have a type.
	const char *type = nullptr;
	int player = 0;
	int nbuttons = 0;
	int reqbuttons = 0;
	// The highest button number seen, while nbuttons counts the fields. With buttons 1 and 3 alone
	// the values are 3 and 2.
	int maxbuttons = 0;
	int ways = 0;
	bool analog = false;
	// One mask of four directions per stick: the main one, the left and the right. A mask of zero
	// means that the stick is not there.
	u8 helper[3] = { 0, 0, 0 };
	int min = 0;
	int max = 0;
	int sensitivity = 0;
	int keydelta = 0;
	bool reverse = false;
};

// the kind an analog type selects, or -1 for none
int analog_kind(ioport_type type)
{
	switch (type)
	{
	case IPT_AD_STICK_X: case IPT_AD_STICK_Y: case IPT_AD_STICK_Z: return CTRL_ANALOG_JOYSTICK;
	case IPT_LIGHTGUN_X: case IPT_LIGHTGUN_Y: return CTRL_ANALOG_LIGHTGUN;
	case IPT_DIAL: case IPT_DIAL_V: return CTRL_ANALOG_DIAL;
	case IPT_POSITIONAL: case IPT_POSITIONAL_V: return CTRL_ANALOG_POSITIONAL;
	case IPT_TRACKBALL_X: case IPT_TRACKBALL_Y: return CTRL_ANALOG_TRACKBALL;
	case IPT_MOUSE_X: case IPT_MOUSE_Y: return CTRL_ANALOG_MOUSE;
	case IPT_PADDLE: case IPT_PADDLE_V: return CTRL_ANALOG_PADDLE;
	case IPT_PEDAL: case IPT_PEDAL2: case IPT_PEDAL3: return CTRL_ANALOG_PEDAL;
	default: return -1;
	}
}

// the kind of a key of a digital panel, or -1 for none
int panel_kind(ioport_type type)
{
	if (type == IPT_KEYPAD)
		return CTRL_DIGITAL_KEYPAD;
	if (type == IPT_KEYBOARD)
		return CTRL_DIGITAL_KEYBOARD;
	// This range and the two below rely on the order of the types in ioport_type; a type inserted
	// between the bounds would change its kind without notice.
	if ((type >= IPT_MAHJONG_A) && (type <= IPT_MAHJONG_SMALL))
		return CTRL_DIGITAL_MAHJONG;
	if ((type >= IPT_HANAFUDA_A) && (type <= IPT_HANAFUDA_NO))
		return CTRL_DIGITAL_HANAFUDA;
	if ((type >= IPT_GAMBLE_KEYIN) && (type <= IPT_SLOT_STOP_ALL))
		return CTRL_DIGITAL_GAMBLING;
	return -1;
}

const char *way_word(u8 mask, int ways)
{
	static const char *const s_digits[] = { "0", "1", "2", "3", "4", "5", "6", "7", "8", "9" };
	// The bits are the directions in the order of the joystick types. All four give the field's
	// number of ways, or "8" where it states none. Three of them are half of a 4-way or 8-way
	// stick. A pair such as 0x5, which is neither 0x3 nor 0xc, is "strange2".
	switch (mask)
	{
	case 0x1: case 0x2: case 0x4: case 0x8: return "1";
	case 0x3: return "vertical2";
	case 0xc: return "2";
	// Ten ways or more have no word in the table. The null result tells output_input to write the
	// number itself.
	case 0xf: return ways ? ((ways < 10) ? s_digits[ways] : nullptr) : "8";
	case 0x7: case 0xb: case 0xd: case 0xe: return (ways == 4) ? "3 (half4)" : "5 (half8)";
	default: return "strange2";
	}
}

// The controls of the ten players by player and kind, each made when first
// met: a system uses a handful of the table's places, and the table is not
// cleared whole for each.
class control_table
{
public:
	static constexpr int SIZE = CONTROL_PLAYERS * CONTROL_KINDS;

	// The 150 places are set to "none" here, and the larger control records are built only when
	// one is asked for.
	control_table() { m_place.fill(-1); m_used.reserve(8); }

	control_info *find(int index) noexcept { return (m_place[index] < 0) ? nullptr : &m_used[std::size_t(m_place[index])]; }

	// the pointer holds until the next place is made
	control_info &make(int index)
	{
		if (m_place[index] < 0)
		{
			// The place is noted before the record is added, so it is the index the new record is
			// about to get. At most 150 records are made, well within an s16.
			m_place[index] = s16(m_used.size());
			m_used.emplace_back();
		}
		return m_used[std::size_t(m_place[index])];
	}

private:
	std::array<s16, SIZE> m_place;
	std::vector<control_info> m_used;
};

void output_input(entry_text &out, const ioport_list &portlist)
{
	control_table controls;
	int nplayer = 0;
	int ncoin = 0;
	bool service = false;
	bool tilt = false;

	for (const auto &port : portlist)
	{
		// Kind and analog carry over from field to field within a port and start anew with the
		// next port. A button is thereby credited to the control that came before it in its port,
		// or to plain buttons if there was none.
		int kind = CTRL_DIGITAL_BUTTONS;
		bool analog = false;
		for (const ioport_field &field : port.second->fields())
		{
			const int player = field.player();
			// Any field counts, whatever its type, so a system with a single coin field already
			// has one player.
			nplayer = std::max(nplayer, player + 1);
			const ioport_type type = field.type();
			const auto record = [&controls, player] (int which) { return (player < CONTROL_PLAYERS) ? &controls.make(player * CONTROL_KINDS + which) : nullptr; };

			if ((type >= IPT_COIN1) && (type <= IPT_COIN12))
			{
				// The highest coin number is what counts and not how many fields there are: a
				// system with COIN3 alone states 3 coins.
				ncoin = std::max(ncoin, int(type) - int(IPT_COIN1) + 1);
			}
			else if (type == IPT_SERVICE)
			{
				service = true;
			}
			else if (type == IPT_TILT)
			{
				tilt = true;
			}
			else if (panel_kind(type) >= 0)
			{
				kind = panel_kind(type);
				if (control_info *const info = record(kind))
				{
					info->type = s_control_words[kind];
					info->player = player + 1;
					++info->nbuttons;
					if (!field.optional())
						++info->reqbuttons;
				}
			}
			else if ((type >= IPT_JOYSTICK_UP) && (type <= IPT_JOYSTICKLEFT_RIGHT))
			{
				kind = CTRL_DIGITAL_JOYSTICK;
				if (control_info *const info = record(kind))
				{
					info->type = s_control_words[kind];
					info->player = player + 1;
					// The last direction field of the control decides the number of ways, as each
					// one overwrites it.
					info->ways = field.way();
					const int offset = int(type) - int(IPT_JOYSTICK_UP);
					// main stick, then the right stick (third mask), then the left (second)
					const int stick = (offset < 4) ? 0 : (offset < 8) ? 2 : 1;
					// The types of one stick come in groups of four, so the low two bits pick the
					// direction: an offset of 9 is the stick at index 1 with bit 1, a mask of 0x2.
					info->helper[stick] |= u8(1U << (offset & 3));
				}
			}
			else if ((type >= IPT_BUTTON1) && (type <= IPT_BUTTON16))
			{
				analog = false;
				if (control_info *const info = record(kind))
				{
					// A place that has no type yet becomes plain buttons for now. If a field of
					// the real kind follows for this player, it overwrites the type and the button
					// counts stay.
					if (!info->type)
					{
						info->type = s_control_words[CTRL_DIGITAL_BUTTONS];
						info->player = player + 1;
						info->analog = false;
					}
					info->maxbuttons = std::max(info->maxbuttons, int(type) - int(IPT_BUTTON1) + 1);
					++info->nbuttons;
					if (!field.optional())
						++info->reqbuttons;
				}
				// Leaves before the analog part, so a button's own limits do not end up as the
				// range of the control it belongs to.
				continue;
			}
			else if (analog_kind(type) >= 0)
			{
				kind = analog_kind(type);
				if (control_info *const info = record(kind))
				{
					info->type = s_control_words[kind];
					info->player = player + 1;
					info->analog = true;
				}
				analog = true;
			}

			if (analog)
			{
				if (control_info *const info = record(kind))
				{
					// A zero leaves the earlier value in place, so a control with two axes keeps
					// the last value other than zero that either of them gave.
					if (field.minval())
						info->min = int(field.minval());
					if (field.maxval())
						info->max = int(field.maxval());
					if (field.sensitivity())
						info->sensitivity = field.sensitivity();
					if (field.delta())
						info->keydelta = field.delta();
					if (field.analog_reverse())
						info->reverse = true;
				}
			}
		}
	}

	// buttons in a port of their own join the player's first control
	for (int player = 0; player < CONTROL_PLAYERS; ++player)
	{
		control_info *const buttons = controls.find(player * CONTROL_KINDS + CTRL_DIGITAL_BUTTONS);
		if (!buttons || !buttons->type)
			continue;
		// With a joystick in one port and two buttons in another, the joystick takes over the
		// count of 2. Clearing the buttons' record also removes its type, so no separate element
		// is written for them. Both pointers stay valid here because find adds no records. A
		// player without another control keeps the plain buttons.
		for (int kind = CTRL_DIGITAL_BUTTONS + 1; kind < CONTROL_KINDS; ++kind)
		{
			control_info *const first = controls.find(player * CONTROL_KINDS + kind);
			if (!first || !first->type)
				continue;
			first->nbuttons += buttons->nbuttons;
			first->reqbuttons += buttons->reqbuttons;
			first->maxbuttons = std::max(first->maxbuttons, buttons->maxbuttons);
			*buttons = control_info();
			break;
		}
	}

	out << "\t\t<input players=\"" << nplayer << '"';
	if (ncoin)
		out << " coins=\"" << ncoin << '"';
	if (service)
		out << " service=\"yes\"";
	if (tilt)
		out << " tilt=\"yes\"";
	out << ">\n";

	for (int index = 0; index < control_table::SIZE; ++index)
	{
		const control_info *const found = controls.find(index);
		if (!found || !found->type)
			continue;
		const control_info &info = *found;
		const bool joystick = !info.analog && !std::strcmp(info.type, "joy");
		const bool stick = info.analog && !std::strcmp(info.type, "stick");
		u8 packed[3];
		int sticks = 0;
		if (!info.analog)
		{
			// Empty masks are squeezed out, so ways, ways2 and ways3 are filled without a gap even
			// if the main stick is missing. The number left also picks the prefix below: two
			// sticks turn "joy" into "doublejoy".
			for (const u8 helper : info.helper)
			{
				if (helper)
					packed[sticks++] = helper;
			}
		}
		out << "\t\t\t<control type=\"" << ((sticks == 2) ? std::string_view("double") : (sticks == 3) ? std::string_view("triple") : std::string_view())
				<< escaped{ info.type } << '"';
		// With a single player the number would say nothing, so it is left out.
		if (nplayer > 1)
			out << " player=\"" << info.player << '"';
		if (info.nbuttons > 0)
		{
			// Sticks state the highest button number and other controls the number of fields. The
			// required count is added only when some of the fields are optional.
			out << " buttons=\"" << ((stick || joystick) ? info.maxbuttons : info.nbuttons) << '"';
			if (info.reqbuttons < info.nbuttons)
				out << " reqbuttons=\"" << info.reqbuttons << '"';
		}
		if (info.analog)
		{
			if (info.min || info.max)
				out << " minimum=\"" << info.min << "\" maximum=\"" << info.max << '"';
			if (info.sensitivity)
				out << " sensitivity=\"" << info.sensitivity << '"';
			if (info.keydelta)
				out << " keydelta=\"" << info.keydelta << '"';
			if (info.reverse)
				out << " reverse=\"yes\"";
		}
		else
		{
			static constexpr std::string_view s_suffixes[3] = { "", "2", "3" };
			for (int index = 0; index < sticks; ++index)
			{
				out << " ways" << s_suffixes[index] << "=\"";
				if (const char *const word = way_word(packed[index], info.ways))
					out << word;
				else
					out << info.ways;
				out << '"';
			}
		}
		out << "/>\n";
	}
	out << "\t\t</input>\n";
}

const char *relation_word(ioport_condition::condition_t condition)
{
	switch (condition)
	{
	case ioport_condition::EQUALS: return "eq";
	case ioport_condition::NOTEQUALS: return "ne";
	case ioport_condition::GREATERTHAN: return "gt";
	case ioport_condition::NOTGREATERTHAN: return "le";
	case ioport_condition::LESSTHAN: return "lt";
	case ioport_condition::NOTLESSTHAN: return "ge";
	// Reached for a condition that is not a comparison. The callers test none() first and write no
	// condition element in that case.
	default: return "";
	}
}

void output_condition(entry_text &out, const ioport_condition &condition)
{
	out << "<condition tag=\"" << escaped{ condition.tag() } << "\" mask=\"" << condition.mask() << "\" relation=\""
			<< relation_word(condition.condition()) << "\" value=\"" << condition.value() << "\"/>\n";
}

// Serves DIP switches and configurations alike, which differ in the field type looked for and in
// three element names. Writing order is fixed by the DTD: the condition, then the locations, then
// the settings.
void output_switches(entry_text &out, const ioport_list &portlist, const char *root_tag, int type, std::string_view outertag, std::string_view loctag, std::string_view innertag)
{
	for (const auto &port : portlist)
	{
		for (const ioport_field &field : port.second->fields())
		{
			if (int(field.type()) != type)
				continue;
			out << "\t\t<" << outertag << " name=\"" << escaped{ field.name() } << "\" tag=\""
					<< escaped{ relative_tag(port.second->tag(), root_tag) } << "\" mask=\"" << field.mask() << "\">\n";
			if (!field.condition().none())
			{
				out << "\t\t\t";
				// output_condition ends its line but writes no indentation, since its callers
				// stand at different depths; hence the tabs before each call.
				output_condition(out, field.condition());
			}
			for (const ioport_diplocation &location : field.diplocations())
			{
				out << "\t\t\t<" << loctag << " name=\"" << escaped{ location.name() } << "\" number=\"" << unsigned(location.number()) << '"';
				if (location.inverted())
					out << " inverted=\"yes\"";
				out << "/>\n";
			}
			for (const ioport_setting &setting : field.settings())
			{
				out << "\t\t\t<" << innertag << " name=\"" << escaped{ setting.name() } << "\" value=\"" << setting.value() << '"';
				// The default is found by comparing values, so two settings that share the default
				// value, told apart by their conditions, are both marked.
				if (setting.value() == field.defvalue())
					out << " default=\"yes\"";
				if (setting.condition().none())
				{
					out << "/>\n";
				}
				else
				{
					out << ">\n\t\t\t\t";
					output_condition(out, setting.condition());
					out << "\t\t\t</" << innertag << ">\n";
				}
			}
			out << "\t\t</" << outertag << ">\n";
		}
	}
}

void output_ports(entry_text &out, const ioport_list &portlist)
{
	for (const auto &port : portlist)
	{
		// The full tag is written here, unlike in the switches, where it is shortened against the
		// root. A port without analog fields still gets its element, left empty.
		out << "\t\t<port tag=\"" << escaped{ port.second->tag() } << "\">\n";
		for (const ioport_field &field : port.second->fields())
		{
			if ((field.type() >= IPT_ANALOG_ABSOLUTE_FIRST) && (field.type() <= IPT_MOUSE_Y))
				out << "\t\t\t<analog mask=\"" << field.mask() << "\"/>\n";
		}
		out << "\t\t</port>\n";
	}
}

void output_adjusters(entry_text &out, const ioport_list &portlist)
{
	for (const auto &port : portlist)
	{
		for (const ioport_field &field : port.second->fields())
		{
			if (field.type() == IPT_ADJUSTER)
				out << "\t\t<adjuster name=\"" << escaped{ field.name() } << "\" default=\"" << int(field.defvalue()) << "\"/>\n";
		}
	}
}

// Each device's players follow the players of the devices before it; each
// device with a keyboard takes the next keyboard number. Only devices with
// ports move the numbers, so the walk ends at the last of them.
void renumber_players(device_t &root, ioport_list &portlist)
{
	std::vector<ioport_port *> ports;
	ports.reserve(portlist.size());
	std::size_t owners = 0;
	for (auto &port : portlist)
	{
		const device_t &owner = port.second->device();
		// Asked before the port is added to the list, so each device is counted at its first port
		// and not again at the later ones.
		if (std::none_of(ports.begin(), ports.end(), [&owner] (const ioport_port *each) { return &each->device() == &owner; }))
			++owners;
		ports.push_back(port.second.get());
	}

	u8 player_offset = 0;
	u8 keyboard_offset = 0;
	for (device_t &device : device_iterator(root))
	{
		if (!owners)
			break;
		int players = 0;
		bool keyboard = false;
		bool owner = false;
		for (ioport_port *const port : ports)
		{
			if (&port->device() != &device)
				continue;
			owner = true;
			for (ioport_field &field : port->fields())
			{
				// Fields outside this range, such as coins or switches, belong to no player and
				// keep their number.
				if ((field.type() < IPT_START) || (field.type() > IPT_MOUSE_Y))
					continue;
				if (field.type() == IPT_KEYBOARD)
				{
					keyboard = true;
					field.set_player(u8(field.player() + keyboard_offset));
				}
				else
				{
					// The device's own count has to be read before the field is changed, or the
					// offset would be counted twice. If the first device has players 0 and 1 and
					// the second has player 0, the offset is 2 by then and the second device's
					// player becomes number 2.
					players = std::max(players, field.player() + 1);
					field.set_player(u8(field.player() + player_offset));
				}
			}
		}
		if (owner)
			--owners;
		// Raised after all ports of the device are done, so that they share one offset. A device
		// without players adds zero.
		player_offset = u8(player_offset + players);
		if (keyboard)
			++keyboard_offset;
	}
}

void output_switch_groups(entry_text &out, const ioport_list &portlist, const char *root_tag)
{
	output_switches(out, portlist, root_tag, IPT_DIPSWITCH, "dipswitch", "diplocation", "dipvalue");
	output_switches(out, portlist, root_tag, IPT_CONFIG, "configuration", "conflocation", "confsetting");
}


//**************************************************************************
//  PREPARATION
//**************************************************************************

// the ports of every device below and including the root, and the features
// of all their types
struct entry_inputs
{
	// The port list owns the ports that were built, so it has to stay alive as long as the writers
	// read fields from it.
	ioport_list ports;
	device_feature::type unemulated;
	device_feature::type imperfect;
};

// the devices go into the survey on the way
entry_inputs gather_inputs(device_t &root, device_survey &devices)
{
	// Starts from the features of the root's own type; the walk then adds those of each device.
	// The messages that building the ports produces are gathered in a string and dropped, as the
	// listing has no place for them.
	entry_inputs result{ ioport_list(), root.type().unemulated_features(), root.type().imperfect_features() };
	std::string errors;
	for (device_t &device : device_iterator(root))
	{
		result.ports.append(device, errors);
		result.unemulated = result.unemulated | device.type().unemulated_features();
		result.imperfect = result.imperfect | device.type().imperfect_features();
		devices.add(device, root);
	}
	return result;
}

struct prepared_info
{
	text_block xml;
	// Stays empty unless the caller asked for types to be collected.
	device_type_set types;
};

// index: the system's place in the driver list
prepared_info prepare_system(std::size_t index, emu_options &options, bool collect_types)
{
	// Builds one entry from nothing and keeps all but the options in local or per-thread storage,
	// so several of these can run at once. The survey points into the configuration, and the
	// writers therefore have to finish before this function returns; the text and the set of types
	// alone are carried out.
	const game_driver &driver = driver_list::driver(index);
	prepared_info result;
	machine_config config(driver, options);
	device_t &root = config.root_device();
	device_survey &devices = device_survey::for_this_thread();
	entry_inputs inputs = gather_inputs(root, devices);
	if (collect_types)
	{
		// The root has no owner and is the system itself, so it is not collected as a device type.
		// Types found on slot cards are added later by output_slots.
		for (const device_t *const device : devices.all)
		{
			if (device->owner())
				result.types.insert(&device->type());
		}
	}
	// Has to come after all ports are gathered, as the numbers run across devices, and before
	// output_input, which sorts controls by player.
	renumber_players(root, inputs.ports);

	entry_text out;
	out << '\t' << '<' << XML_TOP << " name=\"" << escaped{ driver.name } << '"';
	out << " sourcefile=\"" << escaped{ source_file_name(driver.type.source()) } << '"';
	if (driver.flags & machine_flags::IS_BIOS_ROOT)
		out << " isbios=\"yes\"";
	if (driver.flags & machine_flags::MECHANICAL)
		out << " ismechanical=\"yes\"";
	const int parent = parent_index(index);
	if (parent >= 0)
	{
		const game_driver &parent_driver = driver_list::driver(std::size_t(parent));
		// A system whose parent is a BIOS root is no clone of it but still takes ROMs from it, so
		// it gets romof without cloneof. With an ordinary parent both attributes are written.
		if (!(parent_driver.flags & machine_flags::IS_BIOS_ROOT))
			out << " cloneof=\"" << escaped{ parent_driver.name } << '"';
		out << " romof=\"" << escaped{ parent_driver.name } << '"';
	}
	output_sampleof(out, devices);
	out << ">\n";

	if (driver.type.fullname())
		out << "\t\t<description>" << escaped{ driver.type.fullname() } << "</description>\n";
	if (driver.year && year_is_plain(driver.year))
		out << "\t\t<year>" << escaped{ driver.year } << "</year>\n";
	if (driver.manufacturer)
		out << "\t\t<manufacturer>" << escaped{ driver.manufacturer } << "</manufacturer>\n";

	output_bios(out, root);
	output_rom(out, &driver, parent, root);
	output_device_refs(out, devices, root);
	output_sample(out, devices);
	output_chips(out, devices, root, "");
	output_display(out, devices, root, "");
	output_sound(out, devices);
	output_input(out, inputs.ports);
	output_switch_groups(out, inputs.ports, "");
	output_ports(out, inputs.ports);
	output_adjusters(out, inputs.ports);
	output_driver(out, driver, inputs.unemulated, inputs.imperfect);
	output_features(out, driver.type, inputs.unemulated, inputs.imperfect);
	output_images(out, devices, root, "");
	output_slots(out, config, devices, root, "", collect_types ? &result.types : nullptr);
	output_software_lists(out, devices, root, "");
	output_ramoptions(out, devices);
	out << "\t</" << XML_TOP << ">\n";

	result.xml = std::move(out).take();
	return result;
}


//**************************************************************************
//  WORKERS
//**************************************************************************

// One system's preparation: run by whichever of a worker and the writer
// claims it first, so that the writer never waits on work nobody started.
// Finishing wakes only a waiter there is, so a preparation the writer ran
// itself costs no call into the system.
class preparation
{
public:
	preparation(std::size_t index, emu_options &options, bool collect_types) noexcept
		: m_index(index), m_options(options), m_collect_types(collect_types)
	{
	}

	// The exchange gives back the old value, so exactly one caller is told true and has to call
	// run; the others either wait or leave the item alone.
	bool claim() noexcept { return !m_claimed.exchange(true, std::memory_order_acq_rel); }

	void run() noexcept
	{
		try
		{
			m_result = prepare_system(m_index, m_options, m_collect_types);
		}
		catch (...)
		{
			// An exception must not leave a worker's thread, so it is kept here and raised again
			// by take in the thread that writes.
			m_error = std::current_exception();
		}
		// The flag is set under the mutex, so it cannot change between a waiter's test and its
		// sleep, where the wake-up would be lost. The release store also makes the result written
		// above visible to whoever sees the flag through ready.
		std::lock_guard<std::mutex> lock(m_mutex);
		m_done.store(true, std::memory_order_release);
		m_finished.notify_all();
	}

	void wait()
	{
		if (ready())
			return;
		std::unique_lock<std::mutex> lock(m_mutex);
		m_finished.wait(lock, [this] { return ready(); });
	}

	bool ready() const noexcept { return m_done.load(std::memory_order_acquire); }

	// the preparation's exception is raised here
	prepared_info take()
	{
		// Works in either state: an item nobody has started is run right here, and one already
		// claimed, by a worker or earlier by this thread, is waited for. The result is moved out,
		// so an item can be taken once.
		if (claim())
			run();
		else
			wait();
		if (m_error)
			std::rethrow_exception(m_error);
		return std::move(m_result);
	}

private:
	const std::size_t m_index;
	// A reference to the set that all preparations of a listing share; it has to outlive them,
	// which is what pending_preparations sees to.
	emu_options &m_options;
	const bool m_collect_types;
	std::atomic<bool> m_claimed{ false };
	std::atomic<bool> m_done{ false };
	std::mutex m_mutex;
	std::condition_variable m_finished;
	prepared_info m_result;
	std::exception_ptr m_error;
};

// The preparations of one listing: when it ends early those still queued
// are dropped and those running waited for, so that none outlives it.
class pending_preparations : public std::deque<std::shared_ptr<preparation> >
{
public:
	pending_preparations() = default;
	pending_preparations(const pending_preparations &) = delete;
	pending_preparations &operator=(const pending_preparations &) = delete;

	~pending_preparations()
	{
		for (const std::shared_ptr<preparation> &item : *this)
		{
			// Claiming an item that waits in a worker's queue is enough to drop it, because the
			// worker's own claim then fails and the item is not run. If the claim fails here,
			// someone is running it and has to be waited for.
			if (!item->claim())
				item->wait();
		}
	}
};

} // anonymous namespace


//**************************************************************************
//  THE DOCUMENT
//**************************************************************************

// A fixed set of workers over a queue of preparations. When the host
// refuses more threads the ones started serve, and with none at all the
// writer prepares each system as it takes it.
class info_xml_creator::preparation_pool
{
public:
	explicit preparation_pool(std::size_t workers) : m_requested(workers)
	{
		try
		{
			for (std::size_t count = 0; count < workers; ++count)
				m_workers.emplace_back([this] { work(); });
		}
		catch (const std::system_error &err)
		{
			// A refusal for want of resources keeps the workers started so far. After any other
			// error they are joined before the exception goes on: the destructor does not run for
			// an object whose constructor failed, and destroying a thread that can still be joined
			// would end the program.
			if (err.code() != std::errc::resource_unavailable_try_again)
			{
				stop();
				throw;
			}
		}
	}

	preparation_pool(const preparation_pool &) = delete;
	preparation_pool &operator=(const preparation_pool &) = delete;

	~preparation_pool() { stop(); }

	// The number asked for and not the number started. output_document compares it, so a host that
	// refused some threads does not have its pool rebuilt on each call.
	std::size_t requested() const noexcept { return m_requested; }

	std::shared_ptr<preparation> submit(std::size_t index, emu_options &options, bool collect_types)
	{
		// Shared between the caller and the queue, as either may let go of it first. Without
		// workers it is not queued at all and runs when the writer claims it.
		auto item = std::make_shared<preparation>(index, options, collect_types);
		if (!m_workers.empty())
		{
			{
				std::lock_guard<std::mutex> lock(m_mutex);
				m_waiting.push_back(item);
			}
			m_wake.notify_one();
		}
		return item;
	}

private:
	void work()
	{
		for (;;)
		{
			std::shared_ptr<preparation> item;
			{
				std::unique_lock<std::mutex> lock(m_mutex);
				// Stopping is tested ahead of the queue, so a worker leaves even if items were
				// still waiting.
				m_wake.wait(lock, [this] { return m_stopping || !m_waiting.empty(); });
				if (m_stopping)
					return;
				item = std::move(m_waiting.front());
				m_waiting.pop_front();
			}
			// Done without the lock, so that the other workers can fetch their items meanwhile. An
			// item the writer or the end of the listing has claimed in the meantime is let go.
			if (item->claim())
				item->run();
		}
	}

	void stop()
	{
		{
			// The flag is set under the mutex so that a worker about to sleep cannot miss it.
			// Items already being run are finished, as join waits for their workers.
			std::lock_guard<std::mutex> lock(m_mutex);
			m_stopping = true;
			m_waiting.clear();
		}
		m_wake.notify_all();
		for (std::thread &worker : m_workers)
			worker.join();
		m_workers.clear();
	}

	const std::size_t m_requested;
	std::mutex m_mutex;
	std::condition_variable m_wake;
	std::deque<std::shared_ptr<preparation> > m_waiting;
	bool m_stopping = false;
	std::vector<std::thread> m_workers;
};


// The option set passed in is not read. Lookups and preparations use a set of their own, so the
// settings of the current session do not colour the listing.
info_xml_creator::info_xml_creator(const emu_options &, bool dtd)
	: m_lookup_options(emu_options::option_support::with_system_and_software)
	, m_dtd(dtd)
{
}

// Defined here, after preparation_pool is complete, since destroying the pool needs its full type.
info_xml_creator::~info_xml_creator() = default;

void info_xml_creator::set_max_pending(std::size_t count)
{
	// Zero would keep output_document from ever submitting a system, so its loop would not end,
	// and the number of workers, one less than this, would wrap around.
	VEXO_ASSERT((count >= 1) && (count <= MAX_PENDING), "between one and twenty preparations may be pending");
	m_max_pending = count;
}

std::string_view info_xml_creator::dtd_text() noexcept
{
	// One less than the array's size leaves out the terminator. The placeholders are still in the
	// text.
	return std::string_view(s_dtd_text, sizeof(s_dtd_text) - 1);
}

std::string info_xml_creator::normalize_string(const char *text)
{
	std::string result;
	escape_pieces(text, [&result] (const char *data, std::size_t length) { result.append(data, length); });
	return result;
}

void info_xml_creator::output_header(std::ostream &out, bool dtd)
{
	if (dtd)
	{
		std::string text(dtd_text());
		strreplace(text, "__XML_ROOT__", XML_ROOT);
		strreplace(text, "__XML_TOP__", XML_TOP);
		out << "<?xml version=\"1.0\"?>\n" << text << "\n\n";
	}
	// the version as text, whatever base the caller's stream is set to
	out << '<' << XML_ROOT << " build=\"" << escaped{ emulator_info::get_build_version() } << "\" debug=\"no\" vexoconfig=\""
			<< std::to_string(CONFIG_VERSION) << "\">\n";
}

void info_xml_creator::output(std::ostream &out, const std::vector<std::string> &patterns)
{
	if (patterns.empty())
	{
		// An empty filter stands for no restriction: all systems and all registered device types
		// are written.
		output(out, driver_filter(), true);
		return;
	}

	std::vector<bool> matched(patterns.size(), false);
	std::size_t exact_matches = 0;
	// Accepts a name that fits at least one pattern, and marks the patterns it fits. It sets done
	// once all patterns are plain names and each has been met, so that the rest of the list need
	// not be searched. One wildcard among them keeps exact_matches below the number of patterns,
	// and the search then runs to the end.
	const driver_filter filter = [&patterns, &matched, &exact_matches] (const char *shortname, bool &done)
	{
		bool result = false;
		for (std::size_t index = 0; index < patterns.size(); ++index)
		{
			const char *const pattern = patterns[index].c_str();
			if (core_strwildcmp(pattern, shortname))
				continue;
			result = true;
			if (matched[index])
				continue;
			matched[index] = true;
			if (!cli_pattern_wild(patterns[index]) && (++exact_matches == patterns.size()))
				done = true;
		}
		return result;
	};
	output(out, filter, true);

	// Looked at after the document is written, so the entries of the patterns that did match are
	// in the stream when the error is thrown. The message names the first pattern without a match.
	const auto unmatched = std::find(matched.begin(), matched.end(), false);
	if (unmatched != matched.end())
	{
		throw emu_fatalerror(EMU_ERR_NO_SUCH_SYSTEM, util::make_format_argument_pack(
				"No matching machines found for '%s'", patterns[std::size_t(unmatched - matched.begin())]));
	}
}

void info_xml_creator::output(std::ostream &out, const driver_filter &filter, bool include_devices)
{
	// each entry goes to the caller's stream once it is written, so what came
	// before a failure stays there
	output_document(out, filter, include_devices);
}

void info_xml_creator::output_document(std::ostream &out, const driver_filter &filter, bool include_devices)
{
	driver_enumerator drivlist(m_lookup_options);
	std::optional<device_type_set> collected;
	// Types are gathered only when a filter limits the systems. Without one the whole registered
	// list is written anyway, and collecting would be needless work on each slot card.
	if (include_devices && filter)
		collected.emplace();
	const bool collect_types = collected.has_value();

	bool header_written = false;
	// Put off until there is an entry to write, so that a filter that matches nothing leaves the
	// stream untouched; the closing tag depends on the same flag.
	const auto write_header = [this, &out, &header_written] ()
	{
		if (!header_written)
			output_header(out, m_dtd);
		header_written = true;
	};

	bool done = false;
	bool finished = false;
	{
		// the writer prepares too, so one preparation at a time needs no worker
		const std::size_t cores = std::max<std::size_t>(1, std::thread::hardware_concurrency());
		// With 8 cores and 20 allowed pending this is 7, the calling thread being the eighth. A
		// host that cannot tell its cores reports 0, which is taken as 1 and gives no workers.
		const std::size_t workers = std::min(m_max_pending, cores) - 1;
		if (!m_pool || (m_pool->requested() != workers))
		{
			// The old pool goes first, so its threads are joined before the new ones are started.
			// A pool of the right size is kept for the next call.
			m_pool.reset();
			m_pool = std::make_unique<preparation_pool>(workers);
		}
		preparation_pool &pool = *m_pool;
		pending_preparations pending;
		while (!pending.empty() || (!finished && !done))
		{
			// Keeps the queue filled in list order. The filter may accept a system and set done in
			// the same call; that system is still submitted, and the loop stops before the next
			// one.
			while ((pending.size() < m_max_pending) && !finished && !done)
			{
				if (!drivlist.next())
				{
					finished = true;
					break;
				}
				if (filter && !filter(drivlist.driver().name, done))
					continue;
				pending.push_back(pool.submit(std::size_t(drivlist.current()), m_lookup_options, collect_types));
			}
			if (pending.empty())
				continue;

			// while a worker prepares the head, the writer takes on what nobody started
			const std::shared_ptr<preparation> head = std::move(pending.front());
			pending.pop_front();
			if (head->claim())
				head->run();
			// Ends as soon as the head is ready, so finished entries are not held back for long.
			// Items run here stay in the queue and are written when their turn comes, whoever
			// prepared them.
			for (auto each = pending.begin(); (each != pending.end()) && !head->ready(); ++each)
			{
				if ((*each)->claim())
					(*each)->run();
			}
			// A failed preparation raises its exception here, in its place in the list and not
			// when it happened, so all entries before it have been written by then.
			prepared_info info = head->take();
			write_header();
			const std::string_view text = info.xml.text();
			out.write(text.data(), std::streamsize(text.size()));
			text_storage::give(std::move(info.xml));
			if (collected)
				collected->merge(info.types);
		}
	}

	// A pattern may also name a device type directly, which matters when the systems did not
	// satisfy all patterns. With done set each pattern has been met, and the types already
	// collected are enough.
	if (collected && finished && !done)
	{
		for (const device_type_record &type : registered_device_types)
		{
			if (filter(type.shortname(), done))
				collected->insert(&type);
			if (done)
				break;
		}
	}

	if (include_devices && (!collected || !collected->empty()))
	{
		write_header();
		std::vector<const device_type_record *> types;
		if (collected)
		{
			types.assign(collected->begin(), collected->end());
		}
		else
		{
			for (const device_type_record &type : registered_device_types)
				types.push_back(&type);
		}
		output_device_types(out, types);
	}

	if (header_written)
		out << "</" << XML_ROOT << ">\n";
}

void info_xml_creator::complete_configuration(device_t &device)
{
	// The guard lets callers pass any device of a walk without asking whether it was completed
	// before, for example as part of another one.
	if (!device.configured())
		device.config_complete();
}

// One configuration of the empty system serves every type in turn.
void info_xml_creator::output_device_types(std::ostream &out, const std::vector<const device_type_record *> &types)
{
	machine_config config(empty_system(), m_lookup_options);
	for (const device_type_record *const type : types)
	{
		// The device exists from here to the removal at the end of the round, so its entry is
		// written in between. The first token is confined to its block and is given up before the
		// device is completed and described.
		device_t *device;
		{
			const machine_config::token tok(config.begin_configuration(config.root_device()));
			device = &config.device_add("_tmp", *type, 0);
		}
		for (device_t &each : device_iterator(*device))
			complete_configuration(each);
		// The device's own full tag, ":_tmp", serves as the root tag, which relative_tag then cuts
		// from the tags of the devices below it.
		output_one_device(out, config, *device, device->tag());
		const machine_config::token tok(config.begin_configuration(config.root_device()));
		config.device_remove("_tmp");
	}
}

void info_xml_creator::output_one_device(std::ostream &stream, machine_config &config, device_t &device, const char *devtag)
{
	// The entry of a device type goes through the same writers as a system's, but player numbers
	// stay as the devices give them, and there are no port, driver or RAM option elements. Sound
	// and input are written only if the device has any.
	device_survey &devices = device_survey::for_this_thread();
	entry_inputs inputs = gather_inputs(device, devices);
	const bool has_sound = !devices.sound.empty();

	bool has_input = false;
	for (const auto &port : inputs.ports)
	{
		// The range runs from the first start button to the adjusters. A device whose fields all
		// lie outside it gets no input element.
		for (const ioport_field &field : port.second->fields())
			has_input = has_input || ((field.type() >= IPT_START1) && (field.type() <= IPT_ADJUSTER));
	}

	entry_text out;
	// Keeps the folders of the source path and removes only the steps upwards, whereas a system's
	// entry gives the bare file name.
	std::string source(device.type().source());
	strreplace(source, "../", "");
	out << '\t' << '<' << XML_TOP << " name=\"" << escaped{ device.shortname() } << '"';
	out << " sourcefile=\"" << escaped{ source.c_str() } << "\" isdevice=\"yes\" runnable=\"no\"";
	output_sampleof(out, devices);
	out << ">\n\t\t<description>" << escaped{ device.name() } << "</description>\n";

	output_bios(out, device);
	output_rom(out, nullptr, -1, device);
	output_device_refs(out, devices, device);
	// The samples device is the player of samples and not a user of some set, so its own entry
	// lists none.
	if (device.type() != SAMPLES)
		output_sample(out, devices);
	output_chips(out, devices, device, devtag);
	output_display(out, devices, device, devtag);
	if (has_sound)
		output_sound(out, devices);
	if (has_input)
		output_input(out, inputs.ports);
	output_switch_groups(out, inputs.ports, devtag);
	output_adjusters(out, inputs.ports);
	output_features(out, device.type(), inputs.unemulated, inputs.imperfect);
	output_images(out, devices, device, devtag);
	// No set is passed, so slots that are not written are skipped here: the list of types is
	// already settled when this runs.
	output_slots(out, config, devices, device, devtag, nullptr);
	output_software_lists(out, devices, device, devtag);
	out << "\t</" << XML_TOP << ">\n";
	// Only a view of the text, which is written out at once; the block goes back to the storage
	// when out is destroyed at the end of the function.
	const std::string_view text = out.text();
	stream.write(text.data(), std::streamsize(text.size()));
}
