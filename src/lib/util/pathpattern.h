// Route patterns ('/api/:id', '/files/*') turned into regular expressions that
// capture one group per parameter, in parameter order. The expressions match
// in time linear in the text, without recursing per character; a custom
// pattern holding a back-reference is refused with std::regex_error.
#ifndef VEXO_LIB_UTIL_PATHPATTERN_H
#define VEXO_LIB_UTIL_PATHPATTERN_H

#include <cstddef>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace path2regex {

// The longest route pattern parse accepts; a longer one is refused with
// std::regex_error. Request paths are held to the same length before they are
// matched: an HTTP server answers a longer target with 414.
constexpr std::size_t MAX_PATH_LENGTH = 8192;

struct Token
{
	std::string name;       // parameter name or number; the text of a literal
	std::string prefix;     // "/" or "." written before the parameter, or empty
	std::string delimiter;  // the prefix, or "/" without one
	std::string pattern;    // what one value of the parameter must match
	bool optional = false;
	bool repeat = false;
	bool partial = false;
	bool asterisk = false;
	bool literal = false;
};

// Keys "strict" (default false), "sensitive" (default false), "end" (default true).
using options_map = std::map<std::string, bool>;

// Splits a route pattern into literals and parameters.
extern const std::regex PATH_REGEXP;

std::vector<Token> parse(const std::string &path);

// The expression text that tokens_to_regex compiles.
std::string tokens_to_pattern(const std::vector<Token> &tokens, const options_map &options = options_map());
std::regex tokens_to_regex(const std::vector<Token> &tokens, const options_map &options = options_map());
void tokens_to_keys(const std::vector<Token> &tokens, std::vector<Token> &keys);

std::regex path_to_regex(const std::string &path, std::vector<Token> &keys, const options_map &options = options_map());
std::regex path_to_regex(const std::string &path, const options_map &options = options_map());

} // namespace path2regex

#endif // VEXO_LIB_UTIL_PATHPATTERN_H
