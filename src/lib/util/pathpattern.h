// Route patterns ('/api/:id', '/files/*') turned into regular expressions that
// capture one group per parameter, in parameter order.
#ifndef VEXO_LIB_UTIL_PATHPATTERN_H
#define VEXO_LIB_UTIL_PATHPATTERN_H

#include <map>
#include <regex>
#include <string>
#include <vector>

namespace path2regex {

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
