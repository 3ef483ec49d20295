/*
 * Turns XML text into a tree of nodes through expat, lets callers search and edit the tree, and
 * writes it back as indented text. Reading runs from the read functions through parse_info::setup,
 * which creates the root and the parser, then through the feeding code, whose expat callbacks hang
 * nodes under the innermost open element. The root has no name and stands for the document;
 * parse_info owns it until a successful read hands it over. Children form a singly linked list
 * with a pointer to the last one, and code that changes the list must keep both ends right. Walks
 * over whole trees follow these links instead of recursing.
 */
#include "xmlfile.h"

#include "osdcore.h"
#include "strformat.h"
#include "unicode.h"

#include <expat.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <locale>
#include <new>
#include <sstream>
#include <string_view>
#include <utility>
#include <vector>


namespace util::xml {

namespace {

// Numbers in XML never follow the host's locale.
const std::locale f_portable_locale("C");


//-------------------------------------------------
//  memory functions handed to expat: each block
//  carries its size in a 16-byte header
//-------------------------------------------------

constexpr std::size_t EXPAT_HEADER = 16;

// Returns the address 16 bytes into the block, so a request for 100 bytes allocates 116 and stores
// the 100 in front. expat_realloc and expat_free step back by the same 16 bytes, so a pointer from
// plain malloc must not reach them.
void *expat_malloc(std::size_t size)
{
	// Without this test a size near SIZE_MAX would wrap to a tiny allocation that the caller then
	// overruns.
	if (size > SIZE_MAX - EXPAT_HEADER)
		return nullptr;
	void *const block = std::malloc(size + EXPAT_HEADER);
	if (!block)
		return nullptr;
	*static_cast<std::size_t *>(block) = size;
	return static_cast<u8 *>(block) + EXPAT_HEADER;
}

void expat_free(void *ptr)
{
	if (ptr)
		std::free(static_cast<u8 *>(ptr) - EXPAT_HEADER);
}

// Takes a new block even when shrinking. On failure the old block stays valid and allocated, as
// the contract of realloc demands; a null ptr makes this a plain allocation.
void *expat_realloc(void *ptr, std::size_t size)
{
	void *const result = expat_malloc(size);
	if (!result)
		return nullptr;
	if (ptr)
	{
		const std::size_t oldsize = *reinterpret_cast<const std::size_t *>(static_cast<const u8 *>(ptr) - EXPAT_HEADER);
		// Growing from 100 to 200 bytes copies 100, shrinking from 200 to 50 copies 50, so neither
		// block is overrun.
		std::memcpy(result, ptr, std::min(oldsize, size));
		expat_free(ptr);
	}
	return result;
}

const XML_Memory_Handling_Suite s_expat_memory = { &expat_malloc, &expat_realloc, &expat_free };


//-------------------------------------------------
//  character helpers, independent of the locale
//-------------------------------------------------

constexpr bool is_space(char c)
{
	return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Changes ASCII letters only; the bytes of multi-byte UTF-8 characters lie outside A to Z and pass
// through.
void make_lower(std::string &text)
{
	for (char &c : text)
	{
		if (c >= 'A' && c <= 'Z')
			c = char(c - 'A' + 'a');
	}
}

// The tree holds plain text; this gives its XML form. Line breaks and tabs
// in attribute values would be folded to spaces by a reader, and a bare CR
// in text would become LF, so those travel as character references. Other
// C0 controls cannot appear in XML 1.0 at all.
void append_escaped(std::string &dst, std::string_view src, bool attribute)
{
	for (const char c : src)
	{
		switch (c)
		{
		case '&':   dst += "&amp;";     break;
		case '<':   dst += "&lt;";      break;
		case '>':   dst += "&gt;";      break;
		case '"':   dst += "&quot;";    break;
		case '\r':  dst += "&#xD;";     break;
		case '\t':
			if (attribute)
				dst += "&#x9;";
			else
				dst += c;
			break;
		case '\n':
			if (attribute)
				dst += "&#xA;";
			else
				dst += c;
			break;
		default:
			// The cast matters where char is signed: UTF-8 bytes from 0x80 up would compare as
			// negative and be dropped with the controls.
			if (u8(c) >= 0x20)
				dst += c;
			break;
		}
	}
}

// A null name accepts a node of any name, while a null attribute or matchval matches nothing. Both
// comparisons are case-sensitive.
bool attribute_matches(const data_node &node, const char *name, const char *attribute, const char *matchval)
{
	if (name && (!node.get_name() || std::strcmp(node.get_name(), name)))
		return false;
	const data_node::attribute_node *const attr = node.get_attribute(attribute);
	return attr && matchval && attr->value == matchval;
}

} // anonymous namespace


//**************************************************************************
//  DATA NODES
//**************************************************************************

data_node::data_node()
	: m_line_number(0)
	, m_next_sibling(nullptr)
	, m_first_child(nullptr)
	, m_last_child(nullptr)
	, m_parent(nullptr)
{
}


// Sets the parent but does not link the node into the parent's list; append_child does that. The
// name must not be null, since it initializes a std::string.
data_node::data_node(data_node *parent, const char *name, const char *value)
	: m_line_number(0)
	, m_next_sibling(nullptr)
	, m_first_child(nullptr)
	, m_last_child(nullptr)
	, m_name(name)
	, m_value(value ? value : "")
	, m_parent(parent)
{
	make_lower(m_name);
}


// Does not unlink the node from its parent, so a node inside a tree has to go through delete_node.
data_node::~data_node()
{
	free_children();
}


// Iterative, so that a deeply nested tree cannot exhaust the stack: each
// node's children are spliced into the work list before it is deleted.
void data_node::free_children()
{
	data_node *pending = m_first_child;
	m_first_child = nullptr;
	m_last_child = nullptr;
	while (pending)
	{
		// With children A and B, where A holds C and D, the nodes go in the order A, C, D, B: D is
		// linked to B, and C becomes the head of the list.
		data_node *const node = pending;
		pending = node->m_next_sibling;
		if (node->m_first_child)
		{
			node->m_last_child->m_next_sibling = pending;
			pending = node->m_first_child;
			// The links are cleared before the delete because the destructor calls free_children
			// again and would otherwise delete nodes that are now on the pending list.
			node->m_first_child = nullptr;
			node->m_last_child = nullptr;
		}
		delete node;
	}
}


// A node with a parent is unlinked and deleted, so pointers to it and its subtree are invalid
// afterwards. A node without a parent only loses its children and remains allocated.
void data_node::delete_node()
{
	if (!m_parent)
	{
		free_children();
		return;
	}

	// link is the address of the pointer that leads to the node, so removing the first child and
	// removing a later one are the same assignment.
	data_node **link = &m_parent->m_first_child;
	data_node *previous = nullptr;
	while (*link && *link != this)
	{
		previous = *link;
		link = &(*link)->m_next_sibling;
	}
	if (*link)
	{
		*link = m_next_sibling;
		// add_child appends after m_last_child, so it must not keep pointing at the deleted node.
		// When an only child goes, previous is null and the list is empty at both ends.
		if (m_parent->m_last_child == this)
			m_parent->m_last_child = previous;
	}
	delete this;
}


int data_node::count_children() const
{
	int count = 0;
	for (const data_node *child = m_first_child; child; child = child->m_next_sibling)
		count++;
	return count;
}


// The search starts with this node itself, which is what lets get_child begin at the first child;
// get_next_sibling starts one node later. Stored names are lower-case, so name must be too.
const data_node *data_node::get_sibling(const char *name) const
{
	if (!name)
		return nullptr;
	for (const data_node *node = this; node; node = node->m_next_sibling)
	{
		if (node->m_name == name)
			return node;
	}
	return nullptr;
}

data_node *data_node::get_sibling(const char *name)
{
	// as_const selects the const overload; without it this function would call itself without end.
	return const_cast<data_node *>(std::as_const(*this).get_sibling(name));
}

const data_node *data_node::get_child(const char *name) const
{
	return m_first_child ? m_first_child->get_sibling(name) : nullptr;
}

data_node *data_node::get_child(const char *name)
{
	return const_cast<data_node *>(std::as_const(*this).get_child(name));
}

const data_node *data_node::get_next_sibling(const char *name) const
{
	return m_next_sibling ? m_next_sibling->get_sibling(name) : nullptr;
}

data_node *data_node::get_next_sibling(const char *name)
{
	return const_cast<data_node *>(std::as_const(*this).get_next_sibling(name));
}


// Like get_sibling, this tests the current node first, so a loop over matches has to continue with
// find_next_matching_sibling or it finds the same node again.
const data_node *data_node::find_matching_sibling(const char *name, const char *attribute, const char *matchval) const
{
	for (const data_node *node = this; node; node = node->m_next_sibling)
	{
		if (attribute_matches(*node, name, attribute, matchval))
			return node;
	}
	return nullptr;
}

data_node *data_node::find_matching_sibling(const char *name, const char *attribute, const char *matchval)
{
	return const_cast<data_node *>(std::as_const(*this).find_matching_sibling(name, attribute, matchval));
}

const data_node *data_node::find_first_matching_child(const char *name, const char *attribute, const char *matchval) const
{
	return m_first_child ? m_first_child->find_matching_sibling(name, attribute, matchval) : nullptr;
}

data_node *data_node::find_first_matching_child(const char *name, const char *attribute, const char *matchval)
{
	return const_cast<data_node *>(std::as_const(*this).find_first_matching_child(name, attribute, matchval));
}

const data_node *data_node::find_next_matching_sibling(const char *name, const char *attribute, const char *matchval) const
{
	return m_next_sibling ? m_next_sibling->find_matching_sibling(name, attribute, matchval) : nullptr;
}

data_node *data_node::find_next_matching_sibling(const char *name, const char *attribute, const char *matchval)
{
	return const_cast<data_node *>(std::as_const(*this).find_next_matching_sibling(name, attribute, matchval));
}


// last must be the current last child of this node, or null when there are none; any other value
// would cut siblings out of the list. An empty name or exhausted memory gives null and leaves the
// list unchanged.
data_node *data_node::append_child(data_node *last, const char *name, const char *value)
{
	if (!name || !*name)
		return nullptr;

	data_node *node;
	try
	{
		node = new data_node(this, name, value);
	}
	catch (const std::bad_alloc &)
	{
		// Caught here because start_handler calls this from inside expat, through whose frames no
		// exception may pass.
		return nullptr;
	}

	if (last)
		last->m_next_sibling = node;
	else
		m_first_child = node;
	m_last_child = node;
	return node;
}


data_node *data_node::add_child(const char *name, const char *value)
{
	return append_child(m_last_child, name, value);
}


// The value is used only for a child made here; one that already exists keeps its own.
data_node *data_node::get_or_add_child(const char *name, const char *value)
{
	data_node *const child = get_child(name);
	return child ? child : add_child(name, value);
}


// Appends a deep copy as the last child of parent and returns it, or null with parent's children
// as they were. A node without a name, such as a document root, cannot be copied because add_child
// refuses it. Line numbers are not carried over; the copies have 0.
data_node *data_node::copy_into(data_node &parent) const
{
	data_node *const copy = parent.add_child(get_name(), get_value());
	if (!copy)
		return nullptr;

	try
	{
		copy->m_attributes = m_attributes;

		// walk the subtree in document order; dst is the copy of src's parent
		// and last the most recent child copied into dst
		const data_node *src = m_first_child;
		data_node *dst = copy;
		data_node *last = nullptr;
		while (src)
		{
			data_node *const node = dst->append_child(last, src->get_name(), src->get_value());
			if (!node)
				throw std::bad_alloc();
			node->m_attributes = src->m_attributes;

			// Going down a level: the new node becomes the destination, and last is null because
			// it has no children yet.
			if (src->m_first_child)
			{
				dst = node;
				last = nullptr;
				src = src->m_first_child;
				continue;
			}

			last = node;
			// Climbs from a last child to the nearest ancestor with a next sibling, moving src and
			// dst up together so that last is the copy of the node src has reached. Stopping at
			// this keeps the walk inside the subtree, since this may have siblings of its own.
			while (src != this && !src->m_next_sibling)
			{
				src = src->m_parent;
				last = dst;
				dst = dst->m_parent;
			}
			src = (src == this) ? nullptr : src->m_next_sibling;
		}
	}
	catch (const std::bad_alloc &)
	{
		// Unlinks the partial copy from parent as well as freeing it.
		copy->delete_node();
		return nullptr;
	}
	return copy;
}


void data_node::set_value(const char *value)
{
	if (value)
		m_value.assign(value);
	else
		m_value.clear();
}


// length counts bytes, and value needs no terminator, which suits the text pieces expat delivers.
void data_node::append_value(const char *value, int length)
{
	if (value && length > 0)
		m_value.append(value, std::size_t(length));
}


void data_node::trim_whitespace()
{
	std::size_t end = m_value.size();
	while (end && is_space(m_value[end - 1]))
		end--;
	std::size_t start = 0;
	while (start < end && is_space(m_value[start]))
		start++;
	// The tail goes first, while end is still a valid index. For two spaces, \"ab\" and one space,
	// end is 4 and start is 2; a value of nothing but whitespace ends with both at 0 and becomes
	// empty.
	m_value.erase(end);
	m_value.erase(0, start);
}


//-------------------------------------------------
//  attributes
//-------------------------------------------------

const data_node::attribute_node *data_node::get_attribute(const char *name) const
{
	if (!name)
		return nullptr;
	// The first attribute of a name wins, so later ones with the same name are hidden from
	// lookups. Stored names are lower-case and the comparison is exact.
	for (const attribute_node &attr : m_attributes)
	{
		if (attr.name == name)
			return &attr;
	}
	return nullptr;
}

data_node::attribute_node *data_node::get_attribute(const char *name)
{
	return const_cast<attribute_node *>(std::as_const(*this).get_attribute(name));
}


bool data_node::has_attribute(const char *name) const
{
	return get_attribute(name) != nullptr;
}


// The pointer refers to the string held in the node, so it is good only until that attribute
// changes or the node is deleted.
const char *data_node::get_attribute_string(const char *name, const char *defvalue) const
{
	const attribute_node *const attr = get_attribute(name);
	return attr ? attr->value.c_str() : defvalue;
}


// Reads $1F and 0x1F as 31 and #12 or 12 as 12; a leading zero does not mean octal, so 010 is 10.
// Text after the digits is ignored. A value without a number, or one too large for 32 bits, gives
// defvalue.
int data_node::get_attribute_int(const char *name, int defvalue) const
{
	const attribute_node *const attr = get_attribute(name);
	if (!attr)
		return defvalue;

	const std::string &text = attr->value;
	std::istringstream stream;
	stream.imbue(f_portable_locale);
	// Indexing an empty string at 0 yields the terminator, so an empty value falls through to the
	// decimal path and fails there. text[1] is looked at only once text[0] is known to be 0.
	if (text[0] == '$' || (text[0] == '0' && (text[1] == 'x' || text[1] == 'X')))
	{
		// hexadecimal is read unsigned, so $FFFFFFFF gives -1
		stream.str(text.substr(text[0] == '$' ? 1 : 2));
		u32 value;
		stream >> std::hex >> value;
		return stream.fail() ? defvalue : int(value);
	}

	stream.str(text[0] == '#' ? text.substr(1) : text);
	int value;
	stream >> value;
	return stream.fail() ? defvalue : value;
}


// Returns a message for the user, or an empty string when the attribute is absent or sound. It is
// stricter than get_attribute_int: 12px is reported although it reads as 12, and $FFFFFFFF is
// reported although it reads as -1.
std::string data_node::attribute_int_problem(const char *name) const
{
	const attribute_node *const attr = get_attribute(name);
	if (!attr)
		return std::string();

	// the prefixes and the leading space get_attribute_int takes
	const std::string &text = attr->value;
	bool const hex = text[0] == '$' || (text[0] == '0' && (text[1] == 'x' || text[1] == 'X'));
	std::string_view rest(text);
	rest.remove_prefix(hex ? (text[0] == '$' ? 1 : 2) : (text[0] == '#' ? 1 : 0));
	while (!rest.empty() && std::isspace(static_cast<unsigned char>(rest.front())))
		rest.remove_prefix(1);
	// The stream in get_attribute_int accepts a plus sign but from_chars does not, so it is
	// removed first.
	if (!hex && !rest.empty() && (rest.front() == '+'))
		rest.remove_prefix(1);

	std::from_chars_result parsed;
	bool fits;
	if (hex)
	{
		// Parsed in 64 bits so that a value such as $80000000 is read whole and then fails the
		// comparison with INT_MAX; a still longer one makes from_chars report out of range.
		std::uint64_t value = 0;
		parsed = std::from_chars(rest.data(), rest.data() + rest.size(), value, 16);
		fits = (parsed.ec == std::errc()) && (value <= std::uint64_t(INT_MAX));
	}
	else
	{
		int value = 0;
		parsed = std::from_chars(rest.data(), rest.data() + rest.size(), value, 10);
		fits = parsed.ec == std::errc();
	}
	// Tested before fits, which is false here too; otherwise a word would be reported as a number
	// that is too large.
	if (parsed.ec == std::errc::invalid_argument)
		return util::string_format("%s=\"%s\" is not a number", name, text);
	if (!fits)
		return util::string_format("%s=\"%s\" does not fit a signed 32-bit number", name, text);
	// parsed.ptr is the first character the number did not use. Whitespace after it is accepted,
	// anything else is reported.
	std::string_view trailing(parsed.ptr, rest.data() + rest.size() - parsed.ptr);
	while (!trailing.empty() && std::isspace(static_cast<unsigned char>(trailing.front())))
		trailing.remove_prefix(1);
	if (!trailing.empty())
		return util::string_format("%s=\"%s\" has text after its number", name, text);
	return std::string();
}


// Judges by the prefix alone, whether or not a valid number follows; an absent attribute counts as
// plain decimal.
data_node::int_format data_node::get_attribute_int_format(const char *name) const
{
	const attribute_node *const attr = get_attribute(name);
	if (!attr)
		return int_format::PLAIN_DECIMAL;

	const std::string &text = attr->value;
	if (text[0] == '$')
		return int_format::DOLLAR_HEX;
	if (text[0] == '0' && text[1] == 'x')
		return int_format::PREFIXED_HEX;
	if (text[0] == '#')
		return int_format::HASH_DECIMAL;
	return int_format::PLAIN_DECIMAL;
}


float data_node::get_attribute_float(const char *name, float defvalue) const
{
	const attribute_node *const attr = get_attribute(name);
	if (!attr)
		return defvalue;

	std::istringstream stream(attr->value);
	// Keeps the point as the decimal separator where the host's locale uses a comma.
	stream.imbue(f_portable_locale);
	float value;
	stream >> value;
	return stream.fail() ? defvalue : value;
}


// Does not look for an existing attribute of that name; set_attribute does. A null value is stored
// as empty text.
void data_node::add_attribute(const char *name, const char *value)
{
	if (!name || !*name)
		return;
	try
	{
		attribute_node &attr = m_attributes.emplace_back(name, value ? value : "");
		make_lower(attr.name);
	}
	catch (const std::bad_alloc &)
	{
		// Running out of memory costs this one attribute and a warning. The exception must not
		// leave, since start_handler calls this from inside expat.
		osd_printf_warning("error adding attribute to XML data node\n");
	}
}


void data_node::set_attribute(const char *name, const char *value)
{
	attribute_node *const attr = get_attribute(name);
	if (attr)
		attr->value.assign(value ? value : "");
	else
		add_attribute(name, value);
}


void data_node::set_attribute_int(const char *name, int value)
{
	// The fixed locale keeps digit grouping out of the text, which get_attribute_int could not
	// read back.
	set_attribute(name, util::string_format(f_portable_locale, "%d", value).c_str());
}


void data_node::set_attribute_float(const char *name, float value)
{
	// Six decimals are written: 0.5 becomes 0.500000, and 0.0000001 becomes 0.000000.
	set_attribute(name, util::string_format(f_portable_locale, "%f", double(value)).c_str());
}


//-------------------------------------------------
//  writing
//-------------------------------------------------

// Walks the tree through its links, so that depth costs no stack. A node
// without a name stands for its children, at its own indent.
void data_node::write_tree(util::core_file &file) const
{
	std::string line;
	auto write_start = [&file, &line] (const data_node &node, int indent)
	{
		line.assign(std::size_t(indent), ' ');
		line += '<';
		line += node.m_name;
		for (auto attr_it = node.m_attributes.begin(); attr_it != node.m_attributes.end(); ++attr_it)
		{
			// a repeated name makes the document unreadable, and only the first
			// attribute of a name is ever looked up
			const attribute_node &attr = *attr_it;
			if (std::find_if(node.m_attributes.begin(), attr_it, [&attr] (const attribute_node &a) { return a.name == attr.name; }) != attr_it)
				continue;
			line += ' ';
			line += attr.name;
			line += "=\"";
			append_escaped(line, attr.value, true);
			line += '"';
		}
		// A node with neither children nor text is closed here. write_end makes the same test and
		// writes nothing for it, so the two conditions must stay alike.
		if (!node.m_first_child && node.m_value.empty())
		{
			line += " />\n";
		}
		else
		{
			line += ">\n";
			if (!node.m_value.empty())
			{
				// The value goes on a line of its own, ahead of the children. The added line
				// breaks and indent disappear on reading through trim_whitespace, unless
				// PARSE_FLAG_KEEP_WHITESPACE is set.
				line.append(std::size_t(indent) + 4, ' ');
				append_escaped(line, node.m_value, false);
				line += '\n';
			}
		}
		file.puts(line.c_str());
	};
	auto write_end = [&file, &line] (const data_node &node, int indent)
	{
		if (!node.m_first_child && node.m_value.empty())
			return;
		line.assign(std::size_t(indent), ' ');
		line += "</";
		line += node.m_name;
		line += ">\n";
		file.puts(line.c_str());
	};

	const data_node *node = this;
	int indent = 0;
	for (;;)
	{
		if (!node->m_name.empty())
			write_start(*node, indent);
		if (node->m_first_child)
		{
			if (!node->m_name.empty())
				indent += 4;
			node = node->m_first_child;
			continue;
		}

		// close the node, and every ancestor whose last child it ends
		for (;;)
		{
			if (!node->m_name.empty())
				write_end(*node, indent);
			// Tested before the siblings, so writing a subtree does not run on into the nodes
			// after it.
			if (node == this)
				return;
			if (node->m_next_sibling)
			{
				node = node->m_next_sibling;
				break;
			}
			// The parent has no more children, so it is closed on the next pass. The indent drops
			// first, by the same 4 that were added on the way down, and its end tag lines up with
			// its start tag.
			node = node->m_parent;
			if (!node->m_name.empty())
				indent -= 4;
		}
	}
}


//**************************************************************************
//  READING
//**************************************************************************

struct parse_info
{
	parse_info() = default;
	// A copy would free the same parser twice, and the parser holds the address of this object as
	// its user data.
	parse_info(const parse_info &) = delete;
	parse_info &operator=(const parse_info &) = delete;

	~parse_info()
	{
		// setup can fail before the parser exists.
		if (parser)
			XML_ParserFree(parser);
	}

	bool setup(const parse_options *opts);
	void report_error(const parse_options *opts) const;

	static void XMLCALL start_handler(void *data, const XML_Char *name, const XML_Char **attributes);
	static void XMLCALL end_handler(void *data, const XML_Char *name);
	static void XMLCALL data_handler(void *data, const XML_Char *s, int len);

	XML_Parser parser = nullptr;
	// Owns all nodes built so far, so a failed parse frees them with this object.
	file::ptr rootnode;
	// The innermost open element; the root while none is open.
	data_node *curnode = nullptr;
	data_node *lastchild = nullptr;     // the last child of curnode, so appending needs no walk
	int skipdepth = 0;                  // open elements inside one that could not be allocated
	u32 flags = 0;
};


// Returns false when the root or the parser cannot be allocated. The caller's error is cleared
// before that, so a failure without a parse error does not leave an old message behind.
bool parse_info::setup(const parse_options *opts)
{
	if (opts && opts->error)
		*opts->error = parse_error();
	flags = opts ? opts->flags : 0;

	rootnode = file::create();
	if (!rootnode)
		return false;
	curnode = rootnode.get();

	parser = XML_ParserCreate_MM(nullptr, &s_expat_memory, nullptr);
	if (!parser)
		return false;
	XML_SetUserData(parser, this);
	XML_SetElementHandler(parser, &start_handler, &end_handler);
	XML_SetCharacterDataHandler(parser, &data_handler);
	// Runs after the handlers are installed, so whatever it sets on the parser takes precedence.
	if (opts && opts->init_parser)
		opts->init_parser(parser);
	return true;
}


// Must run while the parser still exists, since the position comes from it. Expat counts columns
// from 0.
void parse_info::report_error(const parse_options *opts) const
{
	if (!opts || !opts->error)
		return;
	opts->error->error_message = XML_ErrorString(XML_GetErrorCode(parser));
	opts->error->error_line = int(XML_GetCurrentLineNumber(parser));
	opts->error->error_column = int(XML_GetCurrentColumnNumber(parser));
}


void XMLCALL parse_info::start_handler(void *data, const XML_Char *name, const XML_Char **attributes)
{
	parse_info &info = *static_cast<parse_info *>(data);
	if (info.skipdepth)
	{
		// Nested elements are counted so that the matching end tag is recognized: when a fails in
		// <a><b/></a>, the depth goes 1, 2, 1, 0 and building resumes after a.
		info.skipdepth++;
		return;
	}

	data_node *const child = info.curnode->append_child(info.lastchild, name, nullptr);
	if (!child)
	{
		info.skipdepth = 1;
		return;
	}
	child->m_line_number = int(XML_GetCurrentLineNumber(info.parser));
	// Expat passes names and values alternately, ended by a null pointer.
	for (int i = 0; attributes[i] && attributes[i + 1]; i += 2)
		child->add_attribute(attributes[i], attributes[i + 1]);

	info.curnode = child;
	info.lastchild = nullptr;
}


void XMLCALL parse_info::end_handler(void *data, const XML_Char *)
{
	parse_info &info = *static_cast<parse_info *>(data);
	if (info.skipdepth)
	{
		info.skipdepth--;
		return;
	}

	// Trimming waits for the end tag because text arrives in pieces; trimming each piece would
	// lose spaces between words.
	if (!(info.flags & PARSE_FLAG_KEEP_WHITESPACE))
		info.curnode->trim_whitespace();
	// The closed element is now the last child of its parent, so it has to be remembered before
	// curnode moves up.
	info.lastchild = info.curnode;
	info.curnode = info.curnode->m_parent;
}


void XMLCALL parse_info::data_handler(void *data, const XML_Char *s, int len)
{
	parse_info &info = *static_cast<parse_info *>(data);
	// curnode is still the parent of the skipped element, which would otherwise collect the
	// skipped text.
	if (info.skipdepth)
		return;

	// nothing may unwind through the parser's own frames
	try
	{
		info.curnode->append_value(s, len);
	}
	catch (const std::bad_alloc &)
	{
		// The parse call then returns an error, so the read fails instead of giving a tree with
		// text missing.
		XML_StopParser(info.parser, XML_FALSE);
	}
}


//**************************************************************************
//  DOCUMENTS
//**************************************************************************

file::file() = default;

file::~file() = default;


file::ptr file::create()
{
	return ptr(new (std::nothrow) file());
}


namespace {

// The parser scans a token that a piece leaves unfinished again from its
// start with every piece that follows: pieces that double in size keep the
// whole read linear in the file however long one token is.
constexpr int FIRST_PIECE = 4096;
// Pieces run 4096, 8192 and so on, reaching 16 MiB with the thirteenth. The cap bounds each
// request and keeps piece * 2 within an int.
constexpr int LARGEST_PIECE = 16 << 20;

// the mark of UTF-32, little or big end first; the parser knows UTF-8 and
// UTF-16 only, so such a text is given to it as UTF-8
bool utf32_mark(const u8 *head, u32 length, bool &big)
{
	if (length < 4)
		return false;
	// All four bytes count: the little-endian mark starts with FF FE, which alone is the mark of
	// UTF-16. big is set only when there are four bytes to look at.
	big = !std::memcmp(head, "\0\0\xfe\xff", 4);
	return big || !std::memcmp(head, "\xff\xfe\0\0", 4);
}

// Units that are no character come back as U+FFFD, as the line reader gives them.
void utf8_from_utf32(const u8 *units, std::size_t count, bool big, std::string &text)
{
	for (std::size_t i = 0; i < count; ++i, units += 4)
	{
		// The little-endian bytes 41 00 00 00 give 0x41. The casts come before the shifts because
		// a byte of 0x80 or more shifted by 24 would overflow an int.
		char32_t uchar = big ? ((char32_t(units[0]) << 24) | (char32_t(units[1]) << 16) | (char32_t(units[2]) << 8) | units[3])
				: ((char32_t(units[3]) << 24) | (char32_t(units[2]) << 16) | (char32_t(units[1]) << 8) | units[0]);
		if ((uchar > 0x10ffff) || ((uchar >= 0xd800) && (uchar <= 0xdfff)))
			uchar = 0xfffd;
		char utf8[4];
		int const length = utf8_from_uchar(utf8, sizeof(utf8), uchar);
		// A negative length adds nothing; converted directly to std::size_t it would become a huge
		// count.
		text.append(utf8, std::size_t(std::max(length, 0)));
	}
}

// The rest of a text of UTF-32 after its first piece, given to the parser as UTF-8.
feed_result feed_utf32(XML_Parser parser, util::core_file &input, const u8 *first, u32 length, bool done, bool big)
{
	// Overrides the encoding named in the XML declaration, which no longer describes the converted
	// text. It has to be set before the first parse call.
	if (XML_SetEncoding(parser, "UTF-8") != XML_STATUS_OK)
		return feed_result::NO_MEMORY;
	// first points into the parser's own buffer, which the XML_Parse calls below may reuse, so the
	// bytes are copied out.
	std::vector<u8> units(first, first + length);
	std::string text;
	for (int piece = FIRST_PIECE * 2; ; piece = std::min(piece * 2, LARGEST_PIECE))
	{
		// whole units at a time, the last one cut short as U+FFFD
		std::size_t const whole = units.size() / 4;
		text.clear();
		utf8_from_utf32(units.data(), whole, big, text);
		// Up to three bytes of a split unit stay at the front for the next piece: 4098 bytes give
		// 1024 units and leave 2.
		units.erase(units.begin(), units.begin() + whole * 4);
		if (done && !units.empty())
			text.append("\xef\xbf\xbd");
		if (XML_Parse(parser, text.data(), int(text.size()), done) == XML_STATUS_ERROR)
			return feed_result::PARSE_ERROR;
		if (done)
			return feed_result::PARSED;

		// New bytes go behind the kept ones, and the vector is then cut back to what was really
		// read.
		std::size_t const kept = units.size();
		units.resize(kept + std::size_t(piece));
		u32 const got = input.read(units.data() + kept, u32(piece));
		units.resize(kept + got);
		done = input.eof();
		if (!got && !done)
			return feed_result::READ_FAILED;
	}
}

} // anonymous namespace


// Reads straight into expat's buffer until the end of the input. The caller keeps the parser and,
// on PARSE_ERROR, can still ask it for the message and position.
feed_result feed_parser(XML_Parser parser, util::core_file &input)
{
	for (int piece = FIRST_PIECE; ; piece = std::min(piece * 2, LARGEST_PIECE))
	{
		void *const buffer = XML_GetBuffer(parser, piece);
		if (!buffer)
			return feed_result::NO_MEMORY;
		const u32 length = input.read(buffer, u32(piece));
		// The last call must carry the final flag even with no bytes, since that is when the
		// parser reports an unclosed element or an empty document.
		const bool done = input.eof();

		// nothing read yet not at the end: the host failed, and retrying
		// would feed empty chunks forever
		if (!length && !done)
			return feed_result::READ_FAILED;

		bool big = false;
		// piece has this value only in the first round, so the mark is looked for just at the
		// start of the input.
		if ((piece == FIRST_PIECE) && utf32_mark(static_cast<const u8 *>(buffer), length, big))
			return feed_utf32(parser, input, static_cast<const u8 *>(buffer), length, done, big);
		if (XML_ParseBuffer(parser, int(length), done) == XML_STATUS_ERROR)
			return feed_result::PARSE_ERROR;
		if (done)
			return feed_result::PARSED;
	}
}


// Gives null for every kind of failure; the caller's error is filled in only for a parse error and
// stays cleared when memory or reading failed.
file::ptr file::read(util::core_file &input, const parse_options *opts)
{
	parse_info info;
	if (!info.setup(opts))
		return nullptr;
	feed_result const result = feed_parser(info.parser, input);
	if (result == feed_result::PARSE_ERROR)
		info.report_error(opts);
	return (result == feed_result::PARSED) ? std::move(info.rootnode) : nullptr;
}


file::ptr file::string_read(const char *string, const parse_options *opts)
{
	parse_info info;
	// setup comes first so that the caller's error is cleared for a null string too.
	if (!info.setup(opts) || !string)
		return nullptr;

	const std::size_t length = std::strlen(string);
	// XML_Parse takes the length as an int.
	if (length > std::size_t(INT_MAX))
		return nullptr;

	if (XML_Parse(info.parser, string, int(length), XML_TRUE) == XML_STATUS_ERROR)
	{
		info.report_error(opts);
		return nullptr;
	}
	// The move is spelled out because returning a member, unlike a local variable, would try to
	// copy it.
	return std::move(info.rootnode);
}


void file::write(util::core_file &file) const
{
	file.printf("<?xml version=\"1.0\"?>\n");
	file.printf("<!-- This file is autogenerated; comments and unknown tags will be stripped -->\n");
	// The root has no name, so its children start at indent 0.
	write_tree(file);
}


//**************************************************************************
//  ESCAPING FOR CALLERS
//**************************************************************************

std::string escape_attribute(std::string_view text)
{
	std::string result;
	result.reserve(text.size());
	append_escaped(result, text, true);
	return result;
}


// The result lives in one static buffer of at most 1023 characters: the next call overwrites it,
// and threads share it. A null string gives an empty result, and text that does not fit is cut.
const char *normalize_string(const char *string)
{
	static char s_buffer[1024];

	char *dst = s_buffer;
	const char *const end = s_buffer + sizeof(s_buffer) - 1;
	const char *src = string;
	for ( ; src && *src; src++)
	{
		char single[2] = { *src, '\0' };
		const char *replacement;
		switch (*src)
		{
		case '"':   replacement = "&quot;"; break;
		case '&':   replacement = "&amp;";  break;
		case '<':   replacement = "&lt;";   break;
		case '>':   replacement = "&gt;";   break;
		default:    replacement = single;   break;
		}
		const std::size_t length = std::strlen(replacement);
		// A replacement goes in whole or ends the copy: with 3 bytes left, an ampersand stops here
		// and leaves no partial entity.
		if (length > std::size_t(end - dst))
			break;
		std::memcpy(dst, replacement, length);
		dst += length;
	}

	// a cut inside a UTF-8 sequence drops the partial character too
	if (src && *src && (u8(*src) & 0xc0) == 0x80)
	{
		// If only C3 of the pair C3 A9 fitted, src stands at A9 and the C3 is removed. When src
		// stands at the start of a character, the last one copied is complete and this step is
		// skipped.
		while (dst > s_buffer && (u8(dst[-1]) & 0xc0) == 0x80)
			dst--;
		if (dst > s_buffer && u8(dst[-1]) >= 0xc0)
			dst--;
	}
	*dst = '\0';
	return s_buffer;
}

} // namespace util::xml
