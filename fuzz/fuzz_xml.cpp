// XML documents: parsed from a core file and from a string, queried the way
// readers of settings and lists query them, copied, written out and read
// back. Deep documents are walked without recursion here.
#include "fuzz_support.h"

#include "xmlfile.h"

#include <cstring>
#include <string>

namespace {

using util::xml::data_node;

constexpr u64 MAX_REREAD_BYTES = u64(4) << 20;

// Visits every node below root in document order, with no recursion.
template <typename Visit>
void walk(data_node &root, Visit &&visit)
{
	data_node *node = root.get_first_child();
	while (node)
	{
		visit(*node);
		if (node->get_first_child())
		{
			node = node->get_first_child();
			continue;
		}
		while (node && (node != &root) && !node->get_next())
			node = node->get_parent();
		node = (node && (node != &root)) ? node->get_next() : nullptr;
	}
}

std::size_t node_count(data_node &root)
{
	std::size_t count = 0;
	walk(root, [&count] (data_node &) { count++; });
	return count;
}

void query(data_node &node)
{
	const char *const name = node.get_name();
	(void)node.count_children();
	(void)util::xml::normalize_string(node.get_value());
	(void)node.get_child(name);
	(void)node.get_next_sibling(name);
	for (const char *attribute : { "name", "value", "type" })
	{
		(void)node.get_attribute_int(attribute, -1);
		(void)node.get_attribute_int_format(attribute);
		(void)node.get_attribute_float(attribute, 0.0f);
		(void)node.get_attribute_string(attribute, "");
		(void)node.find_first_matching_child(nullptr, attribute, node.get_value());
	}
}

util::xml::file::ptr parse_file(const std::string &path, const util::xml::parse_options &options)
{
	util::core_file::ptr file;
	VEXO_FUZZ_CHECK(util::core_file::open(path, OPEN_FLAG_READ, file) == osd_file::error::NONE);
	return util::xml::file::read(*file, &options);
}

} // anonymous namespace


extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
	vexo_fuzz::silence_diagnostics();

	util::xml::parse_error error;
	util::xml::parse_options options;
	options.error = &error;
	options.flags = (size & 1) ? util::xml::PARSE_FLAG_KEEP_WHITESPACE : 0;

	util::core_file::ptr input;
	if (util::core_file::open_ram(data, size, OPEN_FLAG_READ, input) != osd_file::error::NONE)
		return 0;
	util::xml::file::ptr document = util::xml::file::read(*input, &options);
	input.reset();

	const std::string text(reinterpret_cast<const char *>(data), size);
	if (text.find('\0') == std::string::npos)
	{
		util::xml::file::ptr from_string = util::xml::file::string_read(text.c_str(), &options);
		VEXO_FUZZ_CHECK(bool(from_string) == bool(document));
	}
	if (!document)
		return 0;

	walk(*document, query);

	util::xml::file::ptr copy = util::xml::file::create();
	for (const data_node *child = document->get_first_child(); child; child = child->get_next())
		child->copy_into(*copy);
	const std::size_t count = node_count(*document);
	VEXO_FUZZ_CHECK(node_count(*copy) == count);

	// what the writer produces must read back as the same tree
	const std::string path = vexo_fuzz::scratch_directory() + "/output.xml";
	util::core_file::ptr output;
	VEXO_FUZZ_CHECK(util::core_file::open(path, OPEN_FLAG_WRITE | OPEN_FLAG_CREATE, output) == osd_file::error::NONE);
	copy->write(*output);
	const u64 written = output->tell();
	output.reset();
	// indentation grows with depth, so deep trees write text quadratic in
	// their depth; reading that back would only slow the fuzzer down
	if (written > MAX_REREAD_BYTES)
		return 0;
	util::xml::parse_options reread_options;
	util::xml::file::ptr reread = parse_file(path, reread_options);
	VEXO_FUZZ_CHECK(reread && (node_count(*reread) == count));
	return 0;
}
