// Route patterns and request paths. Input: the route pattern, a newline, the
// request path, and optionally a newline and option letters (s strict,
// c case-sensitive, o open-ended). Patterns too long, or whose custom groups
// are not valid expressions, are refused with std::regex_error.
#include "fuzz_support.h"

#include "pathpattern.h"

#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
	vexo_fuzz::input_cursor input(data, size);
	const std::string pattern(input.take_line());
	const std::string path(input.take_line());
	const std::string_view letters = input.rest();

	path2regex::options_map options;
	options["strict"] = letters.find('s') != std::string_view::npos;
	options["sensitive"] = letters.find('c') != std::string_view::npos;
	options["end"] = letters.find('o') == std::string_view::npos;

	try
	{
		const std::vector<path2regex::Token> tokens = path2regex::parse(pattern);
		std::vector<path2regex::Token> keys;
		path2regex::tokens_to_keys(tokens, keys);
		(void)path2regex::tokens_to_pattern(tokens, options);

		std::vector<path2regex::Token> route_keys;
		const std::regex route = path2regex::path_to_regex(pattern, route_keys, options);
		std::smatch match;
		(void)std::regex_match(path, match, route);
		(void)std::regex_search(path, match, route);
	}
	catch (const std::regex_error &)
	{
	}
	return 0;
}
