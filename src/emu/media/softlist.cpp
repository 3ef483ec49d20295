// Software list records, item names and the list file parser.
#include "softlist.h"

#include "strformat.h"
#include "xmlfile.h"

#include <expat.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// Reads a software list from XML into software_info records and answers questions about them:
// which part fits an interface, and how an identifier splits into list, item and part. The
// softlist_parser constructor does the whole parse; expat calls its handlers, and the nesting
// depth in m_position selects the function that judges a tag. m_current_item and m_current_part
// carry the open record from one callback to the next. The areas and files of a part become one
// flat run of ROM entries: a region, its pieces, the next region, then an end entry. Problems in
// the content are written to the error stream with their position, and reading goes on.
constexpr u32 REGION_FLAGS = ROMENTRYTYPE_REGION;
constexpr u32 DISK_REGION_FLAGS = ROMENTRYTYPE_REGION | REGION_DISK_DATA;
// the load flags of a "rom" by its "loadflag", beyond the pieces
constexpr u32 LOAD16_WORD_SWAP_FLAGS = rom_group_flags(2) | FILE_REVERSE;
constexpr u32 LOAD16_BYTE_FLAGS = rom_skip_flags(1);
// The group and skip counts add up to the four bytes of a 32-bit unit: 2 + 2 here and in the
// unswapped form.
constexpr u32 LOAD32_WORD_SWAP_FLAGS = rom_group_flags(2) | FILE_REVERSE | rom_skip_flags(2);
constexpr u32 LOAD32_WORD_FLAGS = rom_group_flags(2) | rom_skip_flags(2);
constexpr u32 LOAD32_BYTE_FLAGS = rom_skip_flags(3);


bool is_word_char(char c)
{
	// Spelled out as ASCII ranges, so the answer does not change with the locale and a negative
	// char is simply no match, where isalnum would need a cast.
	return ((c >= 'a') && (c <= 'z')) || ((c >= 'A') && (c <= 'Z')) || ((c >= '0') && (c <= '9')) || (c == '_');
}

bool is_blank(char c)
{
	return (c == ' ') || (c == '\t') || (c == '\n') || (c == '\v') || (c == '\f') || (c == '\r');
}

// An area's name becomes a region tag below the mounting device: one rooted
// elsewhere, or reaching up, would name (and free) another device's region.
bool is_area_name(std::string_view name)
{
	// front() needs a name that is not empty; both callers turn an empty one away first.
	return (name.front() != ':') && (name.find('^') == std::string_view::npos);
}

// strtol in base 0; a negative or out-of-range value is as good as no number
u32 parse_number(std::string_view text)
{
	if (text.empty())
		return 0;
	// strtoll needs a terminating null, which a view does not promise.
	std::string const copy(text);
	// strtoll sets errno on overflow but does not reset it on success, so a stale ERANGE would
	// turn a good number into 0.
	errno = 0;
	// Base 0 goes by the prefix: "0x20" is 32, "010" is 8 and "10" is 10. Reading stops at the
	// first character that does not fit, so "16k" gives 16. The 64-bit type lets a value such as
	// 0x100000000 be seen as too large instead of being cut to 32 bits.
	long long const value = std::strtoll(copy.c_str(), nullptr, 0);
	if ((errno == ERANGE) || (value < 0) || (value > 0xffffffffLL))
		return 0;
	return u32(value);
}

u32 load_flags(std::string_view loadflag)
{
	if (loadflag == "load16_word_swap")
		return LOAD16_WORD_SWAP_FLAGS;
	if (loadflag == "load16_byte")
		return LOAD16_BYTE_FLAGS;
	if (loadflag == "load32_word_swap")
		return LOAD32_WORD_SWAP_FLAGS;
	if (loadflag == "load32_word")
		return LOAD32_WORD_FLAGS;
	if (loadflag == "load32_byte")
		return LOAD32_BYTE_FLAGS;
	// An empty or unknown loadflag adds nothing to the plain load, and no error is reported for
	// it.
	return 0;
}

} // anonymous namespace


software_part::software_part(software_info &info, std::string &&name, std::string &&interface)
	: m_item(info)
	, m_name(std::move(name))
	, m_interface(std::move(interface))
{
}

// The first feature of that name wins. parse_soft_end appends the item's shared features after the
// part's own, so the part's value takes precedence. Null means there is no such feature, as
// opposed to an empty value.
const char *software_part::feature(const std::string &feature_name) const
{
	for (const feature_list_item &feature : m_features)
	{
		if (feature.name() == feature_name)
			return feature.value().c_str();
	}
	return nullptr;
}

// A part without an interface fits every list. Otherwise one of the comma-separated names must be
// equal to it in full: "cart" matches "cass,cart" but not "cass, cart", since blanks are not
// trimmed. The list must not be null when the part has an interface.
bool software_part::matches_interface(const char *interface_list) const
{
	if (m_interface.empty())
		return true;
	std::string_view list(interface_list);
	for (;;)
	{
		std::string_view::size_type const comma = list.find(',');
		// With no comma left, the length is npos and substr takes the whole rest, so the last name
		// is compared before the loop gives up.
		if (list.substr(0, comma) == m_interface)
			return true;
		if (comma == std::string_view::npos)
			return false;
		list.remove_prefix(comma + 1);
	}
}


// Only the exact words "partial" and "no" lower the support level; a missing or unknown value
// counts as supported.
software_info::software_info(std::string &&name, std::string &&parent, std::string_view supported)
	: m_supported((supported == "partial") ? SUPPORT_PARTIAL : (supported == "no") ? SUPPORT_NO : SUPPORT_YES)
	, m_short_name(std::move(name))
	, m_parent(std::move(parent))
{
}

// An empty part_name and a null interface each switch off their own test, so an empty name with a
// null interface yields the first part. Null when nothing fits.
const software_part *software_info::find_part(const std::string &part_name, const char *interface) const
{
	for (const software_part &part : m_parts)
	{
		if ((part_name.empty() || (part.name() == part_name)) && (!interface || part.matches_interface(interface)))
			return &part;
	}
	return nullptr;
}

// Counts the parts that fit and stops at the second. Unlike in find_part, a null interface does
// not mean any interface here.
bool software_info::has_multiple_parts(const char *interface) const
{
	int count = 0;
	for (const software_part &part : m_parts)
	{
		if (part.matches_interface(interface) && (++count > 1))
			return true;
	}
	return false;
}


// The whole identifier must read \w+(:\w+)*, matched by hand: a regular
// expression engine recursing per character would overflow on long input.
bool software_name_parse(const std::string &identifier, std::string *list_name, std::string *software_name, std::string *part_name)
{
	if (identifier.empty())
		return false;
	// True while the last character read belongs to a word. A colon needs it true, which refuses
	// ":a" and "a::b"; the test after the loop refuses a trailing colon, as in "a:".
	bool word = false;
	for (char const c : identifier)
	{
		if (is_word_char(c))
			word = true;
		else if ((c == ':') && word)
			word = false;
		else
			return false;
	}
	if (!word)
		return false;

	// From here on the identifier is valid, and outputs that get no piece are left empty. A
	// refused identifier leaves the caller's strings untouched.
	if (list_name)
		list_name->clear();
	if (software_name)
		software_name->clear();
	if (part_name)
		part_name->clear();

	// The number of colons decides what the pieces mean: "game" is an item, "game:cart" an item
	// and its part, "list:game:cart" adds the list in front. A list therefore cannot be given
	// without a part.
	std::string::size_type const first = identifier.find(':');
	if (first == std::string::npos)
	{
		if (software_name)
			*software_name = identifier;
		return true;
	}
	std::string::size_type const second = identifier.find(':', first + 1);
	if (second == std::string::npos)
	{
		if (software_name)
			*software_name = identifier.substr(0, first);
		if (part_name)
			*part_name = identifier.substr(first + 1);
		return true;
	}
	if (list_name)
		*list_name = identifier.substr(0, first);
	// For "ab:cde:f" the colons are at 2 and 6, so this takes 6 - 2 - 1 = 3 characters from
	// position 3: "cde".
	if (software_name)
		*software_name = identifier.substr(first + 1, second - first - 1);
	if (part_name)
		*part_name = identifier.substr(second + 1);
	return true;
}

// Tells whether a name can stand as a single path component. The empty name is refused first,
// which the calls to front() below depend on.
bool is_plain_path_name(std::string_view name)
{
	if (name.empty() || (name == ".") || (name == ".."))
		return false;
	if ((name.front() == '~') || (name.front() == '$'))
		return false;
	// The explicit length of 4 keeps the null character in the set; built from the literal alone,
	// the view would end before it.
	if (name.find_first_of(std::string_view("/\\:\0", 4)) != std::string_view::npos)
		return false;
	return !name.starts_with("socket.") && !name.starts_with("domain.");
}


// The parse is complete when the constructor returns, with the items in infolist and the messages
// in errors. Items read before an XML error stay in the list.
softlist_parser::softlist_parser(util::core_file &file, const std::string &filename, std::string &description, std::list<software_info> &infolist, std::ostringstream &errors)
	: m_file(file)
	, m_file_name(filename)
	, m_items(infolist)
	, m_errors(errors)
	, m_reader(nullptr)
	, m_done(false)
	, m_description(description)
	, m_collect_text(false)
	, m_current_item(nullptr)
	, m_current_part(nullptr)
	, m_position(POS_ROOT)
{
	m_reader = XML_ParserCreate_MM(nullptr, nullptr, nullptr);
	if (!m_reader)
		throw std::bad_alloc();
	// The destructor of an object whose constructor throws does not run, so a local owner frees
	// the reader on each way out. It holds its own copy of the pointer and is not affected when
	// m_reader is cleared.
	struct reader_owner
	{
		~reader_owner() { XML_ParserFree(reader); }
		XML_Parser reader;
	} const owner{ m_reader };

	// The handlers are plain functions to expat; this pointer is how they get back to the object.
	XML_SetUserData(m_reader, this);
	XML_SetElementHandler(m_reader, &softlist_parser::start_handler, &softlist_parser::end_handler);
	XML_SetCharacterDataHandler(m_reader, &softlist_parser::data_handler);

	m_file.seek(0, SEEK_SET);
	util::xml::feed_result const result = util::xml::feed_parser(m_reader, m_file);
	m_done = true;
	if (result == util::xml::feed_result::PARSE_ERROR)
	{
		// Must come while m_reader is still set, since the message text and its line and column
		// are read from it.
		parse_error("%s", parser_error());
		// the part the reader stopped in still gets its end, so walking its entries stops there
		if (m_current_part && !m_current_part->rom_entries().empty()
				&& (m_current_part->rom_entries().back().type() != ROMENTRYTYPE_END))
			m_current_part->rom_entries().emplace_back(std::string(), std::string(), 0, 0, ROMENTRYTYPE_END);
	}
	else if (result != util::xml::feed_result::PARSED)
		parse_error("%s", (result == util::xml::feed_result::READ_FAILED) ? "the file cannot be read to its end" : "out of memory");
	// The reader is freed as the constructor ends; with null here, line() and column() answer 0
	// and parser_error() an empty text instead of using it.
	m_reader = nullptr;
}

int softlist_parser::line() const
{
	if (!m_reader)
		return 0;
	return int(XML_GetCurrentLineNumber(m_reader));
}

int softlist_parser::column() const
{
	if (!m_reader)
		return 0;
	return int(XML_GetCurrentColumnNumber(m_reader));
}

const char *softlist_parser::parser_error() const
{
	if (!m_reader)
		return "";
	const XML_LChar *const text = XML_ErrorString(XML_GetErrorCode(m_reader));
	return text ? text : "";
}

// Writes one line per problem in the form "file(line.column): message" and returns, leaving it to
// the caller to skip the element or carry on.
template <typename Format, typename... Params>
void softlist_parser::parse_error(Format &&fmt, Params &&... args)
{
	util::stream_format(m_errors, "%s(%d.%d): ", m_file_name, line(), column());
	util::stream_format(m_errors, std::forward<Format>(fmt), std::forward<Params>(args)...);
	m_errors << '\n';
}

// Returns the values in the order of names, whatever their order in the tag. A missing attribute
// gives an empty view, the same as one written empty. The views point into expat's attribute
// strings, which last only for the handler call, so whatever is kept must be copied.
template <std::size_t N>
std::array<std::string_view, N> softlist_parser::parse_attributes(attributes attr, const std::array<std::string_view, N> &names)
{
	std::array<std::string_view, N> result;
	for (; attr[0]; attr += 2)
	{
		std::string_view const name(attr[0]);
		std::size_t i = 0;
		while ((i < N) && (names[i] != name))
			++i;
		if (i < N)
			result[i] = attr[1];
		else
			parse_error("Unknown attribute: %s", attr[0]);
	}
	return result;
}

// The name must have text, but the value need only be present: value="" is accepted, while a tag
// without a value attribute is incomplete.
bool softlist_parser::parse_name_and_value(attributes attr, std::string &name, std::string &value)
{
	bool found_value = false;
	for (; attr[0]; attr += 2)
	{
		if (!std::strcmp(attr[0], "name"))
		{
			name = attr[1];
		}
		else if (!std::strcmp(attr[0], "value"))
		{
			value = attr[1];
			found_value = true;
		}
		else
		{
			parse_error("Unknown attribute: %s", attr[0]);
		}
	}
	return !name.empty() && found_value;
}

// A file piece before any area would stand where every reader of the part
// expects its first region.
void softlist_parser::add_rom_entry(std::string &&name, std::string &&hashdata, u32 offset, u32 length, u32 flags)
{
	if (!m_current_part)
	{
		parse_error("ROM entry added in invalid context");
		return;
	}
	std::vector<rom_entry> &entries = m_current_part->rom_entries();
	bool const region = rom_entry_type(flags) == ROMENTRYTYPE_REGION;
	if (!region && entries.empty())
	{
		parse_error("ROM entry added in invalid context");
		return;
	}
	if (region && !name.empty())
	{
		// A repeated area name is reported, yet the entry is still added.
		for (const rom_entry &entry : entries)
		{
			if (entry.name() == name)
				parse_error("Duplicated dataarea %s in software %s", name, m_current_item ? m_current_item->short_name().c_str() : "???");
		}
	}
	// Stays last, as it moves from the name that the checks and messages above use.
	entries.emplace_back(std::move(name), std::move(hashdata), offset, length, flags);
}

// m_position is the level of the enclosing element at this point, so a tag is judged by where it
// stands: at POS_MAIN a "software" is expected, at POS_SOFT a "part".
void softlist_parser::start_handler(void *data, const char *tagname, const char **attributes)
{
	softlist_parser &state = *reinterpret_cast<softlist_parser *>(data);
	switch (state.m_position)
	{
	case POS_ROOT: state.parse_root_start(tagname, attributes); break;
	case POS_MAIN: state.parse_main_start(tagname, attributes); break;
	case POS_SOFT: state.parse_soft_start(tagname, attributes); break;
	case POS_PART: state.parse_part_start(tagname, attributes); break;
	case POS_DATA: state.parse_data_start(tagname, attributes); break;
	default: break;
	}
	// Counts refused and too deeply nested tags as well, since the end handler counts down for
	// each closing tag. Skipping one would shift the level of everything after it.
	++state.m_position;
}

void softlist_parser::end_handler(void *data, const char *name)
{
	softlist_parser &state = *reinterpret_cast<softlist_parser *>(data);
	// Counting down first gives the level the closed element stood in: the end of a "software"
	// arrives at POS_MAIN, the end of a "part" or "year" at POS_SOFT.
	switch (--state.m_position)
	{
	case POS_MAIN:
		state.m_current_item = nullptr;
		break;
	case POS_SOFT:
		// Must run before m_current_part is cleared, because it finishes that part's entries and
		// features.
		state.parse_soft_end(name);
		state.m_current_part = nullptr;
		break;
	default:
		break;
	}
	state.m_collect_text = false;
	state.m_text.clear();
}

void softlist_parser::data_handler(void *data, const char *s, int len)
{
	softlist_parser &state = *reinterpret_cast<softlist_parser *>(data);
	if (state.m_collect_text)
	{
		// expat may hand over one run of text in several calls, so the pieces are appended. They
		// are not null-terminated, hence the length.
		state.m_text.append(s, len);
		return;
	}
	for (int i = 0; i < len; ++i)
	{
		// Blanks between tags are ordinary layout. Other text where none is collected is reported
		// once per call.
		if (!is_blank(s[i]))
		{
			state.parse_error("Unexpected content");
			return;
		}
	}
}

void softlist_parser::parse_root_start(const char *tagname, attributes attr)
{
	if (std::strcmp(tagname, "softwarelist"))
	{
		parse_error("Unknown tag: %s", tagname);
		return;
	}
	// "name" is listed so that it is not reported as an unknown attribute.
	static constexpr std::array<std::string_view, 2> names = { "name", "description" };
	auto const values = parse_attributes(attr, names);
	// Without a description the caller's string keeps what it had.
	if (!values[1].empty())
		m_description = values[1];
}

void softlist_parser::parse_main_start(const char *tagname, attributes attr)
{
	if (std::strcmp(tagname, "software"))
	{
		parse_error("Unknown tag: %s", tagname);
		return;
	}
	static constexpr std::array<std::string_view, 3> names = { "name", "cloneof", "supported" };
	auto const values = parse_attributes(attr, names);
	// A refused item leaves m_current_item null, so the tags directly inside it are reported as
	// outside a software context instead of being added to the previous item.
	if (values[0].empty())
	{
		parse_error("No name defined for item");
		return;
	}
	// List elements keep their address as more are added, so this pointer stays good until the
	// item's closing tag clears it.
	m_current_item = &m_items.emplace_back(std::string(values[0]), std::string(values[1]), values[2]);
}

void softlist_parser::parse_soft_start(const char *tagname, attributes attr)
{
	if (!m_current_item)
	{
		parse_error("Tag %s found outside of software context", tagname);
		return;
	}
	if (!std::strcmp(tagname, "description") || !std::strcmp(tagname, "year") || !std::strcmp(tagname, "publisher"))
	{
		m_collect_text = true;
	}
	else if (!std::strcmp(tagname, "info") || !std::strcmp(tagname, "sharedfeat"))
	{
		// Only two tags reach this branch, so the first letter is enough to tell "info" from
		// "sharedfeat".
		bool const info = tagname[0] == 'i';
		std::string name, value;
		if (parse_name_and_value(attr, name, value))
			(info ? m_current_item->m_info : m_current_item->m_shared_features).emplace_back(std::move(name), std::move(value));
		else
			parse_error(info ? "Incomplete other_info definition" : "Incomplete sharedfeat definition");
	}
	else if (!std::strcmp(tagname, "part"))
	{
		static constexpr std::array<std::string_view, 2> names = { "name", "interface" };
		auto const values = parse_attributes(attr, names);
		// The pointer is held only while the part is open, and parts are added one level up, so
		// the container does not grow under it. With either attribute missing it stays null and
		// the part's contents are refused.
		if (!values[0].empty() && !values[1].empty())
			m_current_part = &m_current_item->m_parts.emplace_back(*m_current_item, std::string(values[0]), std::string(values[1]));
		else
			parse_error("Incomplete part definition");
	}
	else
	{
		parse_error("Unknown tag: %s", tagname);
	}
}

void softlist_parser::parse_part_start(const char *tagname, attributes attr)
{
	if (!m_current_part)
	{
		parse_error("Tag %s found outside of part context", tagname);
		return;
	}
	if (!std::strcmp(tagname, "dataarea"))
	{
		static constexpr std::array<std::string_view, 4> names = { "name", "size", "width", "endianness" };
		auto const values = parse_attributes(attr, names);
		// Name and size are required. Width and endianness may be left out, which adds no flag,
		// just as "8" and "little" do.
		if (values[0].empty() || values[1].empty())
		{
			parse_error("Incomplete dataarea definition");
			return;
		}
		if (!is_area_name(values[0]))
		{
			parse_error("Invalid dataarea name %s", values[0]);
			return;
		}
		u32 flags = REGION_FLAGS;
		std::string_view const width = values[2];
		if (width == "16")
			flags |= REGION_16BIT;
		else if (width == "32")
			flags |= REGION_32BIT;
		else if (width == "64")
			flags |= REGION_64BIT;
		else if (!width.empty() && (width != "8"))
			parse_error("Invalid dataarea width");
		std::string_view const endianness = values[3];
		if (endianness == "big")
			flags |= REGION_BIG_ENDIAN;
		else if (!endianness.empty() && (endianness != "little"))
			parse_error("Invalid dataarea endianness");
		// A wrong width or endianness was only reported; the area is still added without that
		// flag, so the files inside it have a region to follow.
		add_rom_entry(std::string(values[0]), std::string(), 0, parse_number(values[1]), flags);
	}
	else if (!std::strcmp(tagname, "diskarea"))
	{
		static constexpr std::array<std::string_view, 1> names = { "name" };
		auto const values = parse_attributes(attr, names);
		if (values[0].empty())
		{
			parse_error("Incomplete diskarea definition");
			return;
		}
		if (!is_area_name(values[0]))
		{
			parse_error("Invalid dataarea name %s", values[0]);
			return;
		}
		// A disk area has no size attribute; its region gets a fixed length of 1.
		add_rom_entry(std::string(values[0]), std::string(), 0, 1, DISK_REGION_FLAGS);
	}
	else if (!std::strcmp(tagname, "feature"))
	{
		std::string name, value;
		if (parse_name_and_value(attr, name, value))
			m_current_part->features().emplace_back(std::move(name), std::move(value));
		else
			parse_error("Incomplete feature definition");
	}
	else if (std::strcmp(tagname, "dipswitch"))
	{
		// "dipswitch" does not come here: it is accepted without keeping anything, as is
		// "dipvalue" one level down.
		parse_error("Unknown tag: %s", tagname);
	}
}

void softlist_parser::parse_data_start(const char *tagname, attributes attr)
{
	if (!m_current_part)
	{
		parse_error("Tag %s found outside of part context", tagname);
		return;
	}
	if (!std::strcmp(tagname, "rom"))
		parse_rom(attr);
	else if (!std::strcmp(tagname, "disk"))
		parse_disk(attr);
	else if (std::strcmp(tagname, "dipvalue"))
		parse_error("Unknown tag: %s", tagname);
}

void softlist_parser::parse_rom(attributes attr)
{
	static constexpr std::array<std::string_view, 8> names = { "name", "size", "crc", "sha1", "offset", "value", "status", "loadflag" };
	auto const values = parse_attributes(attr, names);
	// The bindings go by position and must stay in the order of the names array.
	auto const &[name, sizestr, crc, sha1, offsetstr, value, status, loadflag] = values;
	if (sizestr.empty())
	{
		parse_error("Incomplete rom definition");
		return;
	}
	u32 const length = parse_number(sizestr);
	u32 const offset = parse_number(offsetstr);

	// The forms from here to "ignore" act without a file name of their own, so they are handled
	// before the name is required. Those with FILE_INHERIT are marked to take over load flags;
	// "reload_plain" is not.
	if (loadflag == "reload")
		return add_rom_entry(std::string(), std::string(), offset, length, ROMENTRYTYPE_RELOAD | FILE_INHERIT);
	if (loadflag == "reload_plain")
		return add_rom_entry(std::string(), std::string(), offset, length, ROMENTRYTYPE_RELOAD);
	if (loadflag == "continue")
		return add_rom_entry(std::string(), std::string(), offset, length, ROMENTRYTYPE_CONTINUE | FILE_INHERIT);
	// The fill value travels as text in the field that holds the hashes for a loaded file.
	if (loadflag == "fill")
		return add_rom_entry(std::string(), std::string(value), offset, length, ROMENTRYTYPE_FILL);
	// An offset attribute is disregarded here, as skipped bytes have no place in the region.
	if (loadflag == "ignore")
		return add_rom_entry(std::string(), std::string(), 0, length, ROMENTRYTYPE_IGNORE | FILE_INHERIT);

	if (name.empty())
	{
		parse_error("Rom name missing");
		return;
	}
	std::string hashdata;
	if (status == "nodump")
	{
		// The lone "!" marks a file with no known dump; hashes given along with it are reported
		// and dropped.
		hashdata = "!";
		if (!crc.empty() && !sha1.empty())
			parse_error("No need for hash definition");
	}
	else if (crc.empty() || sha1.empty())
	{
		// The entry is still added below, with an empty hash string.
		parse_error("Incomplete rom hash definition");
	}
	else
	{
		// The 3 covers the "R", the "S" and a possible "^". With 8 digits of CRC and 40 of SHA-1
		// that is 51 characters, of which a good dump uses 50.
		hashdata.reserve(crc.size() + sha1.size() + 3);
		hashdata.append("R").append(crc).append("S").append(sha1);
		if (status == "baddump")
			hashdata.push_back('^');
	}
	add_rom_entry(std::string(name), std::move(hashdata), offset, length, ROMENTRYTYPE_LOAD | load_flags(loadflag));
}

void softlist_parser::parse_disk(attributes attr)
{
	static constexpr std::array<std::string_view, 4> names = { "name", "sha1", "status", "writeable" };
	auto const values = parse_attributes(attr, names);
	auto const &[name, sha1, status, writeable] = values;
	// No entry is made without a name and a hash. For a disk marked "nodump" that is expected and
	// passes silently.
	if (name.empty() || sha1.empty())
	{
		if (status != "nodump")
			parse_error("Incomplete disk definition");
		return;
	}
	std::string hashdata;
	hashdata.reserve(sha1.size() + 2);
	hashdata.append("S").append(sha1);
	// Unlike for a rom, the hash is kept in front of the "!" mark.
	if (status == "nodump")
		hashdata.push_back('!');
	else if (status == "baddump")
		hashdata.push_back('^');
	// A disk is read-only unless writeable is exactly "yes". Offset and length are 0, as a disk
	// has neither attribute.
	add_rom_entry(std::string(name), std::move(hashdata), 0, 0, ROMENTRYTYPE_LOAD | ((writeable == "yes") ? 0 : DISK_READONLY));
}

void softlist_parser::parse_soft_end(const char *name)
{
	// Null when the enclosing "software" was refused; its texts then have nowhere to go.
	if (!m_current_item)
		return;
	if (!std::strcmp(name, "description"))
	{
		m_current_item->m_long_name = std::move(m_text);
	}
	else if (!std::strcmp(name, "year"))
	{
		m_current_item->m_year = std::move(m_text);
	}
	else if (!std::strcmp(name, "publisher"))
	{
		m_current_item->m_publisher = std::move(m_text);
	}
	else if (!std::strcmp(name, "part") && m_current_part)
	{
		std::vector<rom_entry> &entries = m_current_part->rom_entries();
		// A part without areas keeps an empty list instead of a lone end entry, so a reader of the
		// entries must test for empty before looking at the first.
		if (!entries.empty())
			entries.emplace_back(std::string(), std::string(), 0, 0, ROMENTRYTYPE_END);
		// Copies the shared features read so far, so a "sharedfeat" has to stand before a part to
		// reach it.
		for (const feature_list_item &feature : m_current_item->shared_features())
			m_current_part->features().emplace_back(feature.name(), feature.value());
	}
	// Moving from the text leaves its content unspecified, so it is cleared for the next element.
	m_text.clear();
}
