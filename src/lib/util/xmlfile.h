// A small in-memory XML tree, read with expat and written back in a fixed
// indented layout. The tree always holds plain text: the reader decodes
// entities and the writer escapes whatever XML needs escaped.
#ifndef VEXO_LIB_UTIL_XMLFILE_H
#define VEXO_LIB_UTIL_XMLFILE_H

#include "corefile.h"
#include "coretypes.h"

#include <functional>
#include <list>
#include <memory>
#include <string>
#include <string_view>

struct XML_ParserStruct;

namespace util::xml {

// keep element text untrimmed
constexpr u32 PARSE_FLAG_KEEP_WHITESPACE = 0x0001;

struct parse_error
{
	const char *error_message = nullptr;
	int error_line = 0;
	int error_column = 0;
};

struct parse_options
{
	parse_error *error = nullptr;
	// sees the new parser before any text is parsed
	std::function<void (XML_ParserStruct *)> init_parser;
	u32 flags = 0;
};


class data_node
{
public:
	enum class int_format
	{
		PLAIN_DECIMAL = 0,
		HASH_DECIMAL = 1,
		DOLLAR_HEX = 2,
		PREFIXED_HEX = 3
	};

	struct attribute_node
	{
		attribute_node(const char *n, const char *v) : name(n), value(v) { }

		std::string name;
		std::string value;
	};

	data_node(const data_node &) = delete;
	data_node &operator=(const data_node &) = delete;

	const char *get_name() const { return m_name.empty() ? nullptr : m_name.c_str(); }
	const char *get_value() const { return m_value.c_str(); }
	int get_line() const { return m_line_number; }

	data_node *get_parent() { return m_parent; }
	const data_node *get_parent() const { return m_parent; }
	data_node *get_first_child() { return m_first_child; }
	const data_node *get_first_child() const { return m_first_child; }
	data_node *get_next() { return m_next_sibling; }
	const data_node *get_next() const { return m_next_sibling; }

	int count_children() const;

	data_node *get_child(const char *name);
	const data_node *get_child(const char *name) const;
	data_node *get_next_sibling(const char *name);
	const data_node *get_next_sibling(const char *name) const;
	data_node *get_sibling(const char *name);
	const data_node *get_sibling(const char *name) const;

	// name nullptr accepts any element; only the first attribute called
	// attribute is compared
	data_node *find_first_matching_child(const char *name, const char *attribute, const char *matchval);
	const data_node *find_first_matching_child(const char *name, const char *attribute, const char *matchval) const;
	data_node *find_next_matching_sibling(const char *name, const char *attribute, const char *matchval);
	const data_node *find_next_matching_sibling(const char *name, const char *attribute, const char *matchval) const;
	data_node *find_matching_sibling(const char *name, const char *attribute, const char *matchval);
	const data_node *find_matching_sibling(const char *name, const char *attribute, const char *matchval) const;

	data_node *add_child(const char *name, const char *value);
	data_node *get_or_add_child(const char *name, const char *value);

	void set_value(const char *value);
	void append_value(const char *value, int length);
	void trim_whitespace();

	void free_children();
	// a document root only loses its children
	void delete_node();
	data_node *copy_into(data_node &parent) const;

	bool has_attribute(const char *name) const;
	attribute_node *get_attribute(const char *name);
	const attribute_node *get_attribute(const char *name) const;
	const std::list<attribute_node> &attributes() const { return m_attributes; }
	const char *get_attribute_string(const char *name, const char *defvalue) const;
	int get_attribute_int(const char *name, int defvalue) const;
	// Empty when the attribute is absent or its whole text is a number that
	// fits an int as written; otherwise what get_attribute_int makes of it
	// differs from the text, and this says how: "version=\"1junk\" has text
	// after its number".
	std::string attribute_int_problem(const char *name) const;
	int_format get_attribute_int_format(const char *name) const;
	float get_attribute_float(const char *name, float defvalue) const;

	void add_attribute(const char *name, const char *value);
	void set_attribute(const char *name, const char *value);
	void set_attribute_int(const char *name, int value);
	void set_attribute_float(const char *name, float value);

protected:
	data_node();
	~data_node();

	void write_tree(util::core_file &file) const;

private:
	friend struct parse_info;

	data_node(data_node *parent, const char *name, const char *value);

	// links a new child after last (the current last child, or nullptr when
	// there are none); nullptr when memory runs out
	data_node *append_child(data_node *last, const char *name, const char *value);

	int m_line_number;
	data_node *m_next_sibling;
	data_node *m_first_child;
	// so that adding a child costs the same however many there are
	data_node *m_last_child;
	std::string m_name;
	std::string m_value;
	data_node *m_parent;
	std::list<attribute_node> m_attributes;
};


class file : public data_node
{
public:
	using ptr = std::unique_ptr<file>;

	~file();

	static ptr create();
	static ptr read(util::core_file &file, const parse_options *opts);
	static ptr string_read(const char *string, const parse_options *opts);

	void write(util::core_file &file) const;

private:
	file();
};


// Gives a file, from where it stands, to an expat parser made by the caller,
// in pieces that double in size so that a long token costs linear time. A
// text of UTF-32 with its mark goes to it as UTF-8, as the line reader gives
// it: the parser itself knows UTF-8 and UTF-16 only.
enum class feed_result { PARSED, PARSE_ERROR, READ_FAILED, NO_MEMORY };
feed_result feed_parser(XML_ParserStruct *parser, util::core_file &input);


// The text as it is written in an attribute value (where it may also stand
// as element content): the four reserved characters as entities, a CR, tab
// or line break as a character reference, other C0 controls, which XML 1.0
// cannot hold, left out. A reader gives back the text as it was.
std::string escape_attribute(std::string_view text);

// Escapes '"', '&', '<' and '>' for code that writes XML text itself. The
// result lives in a static 1024-byte buffer that the next call reuses; text
// whose escaped form does not fit is cut before the first character that
// does not fit whole.
const char *normalize_string(const char *string);

} // namespace util::xml

#endif // VEXO_LIB_UTIL_XMLFILE_H
