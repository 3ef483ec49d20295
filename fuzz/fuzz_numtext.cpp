// The one reader of the numbers a user writes, over any text: a number it
// reads is one its kind holds and reads back the same from its own decimal
// form; the refusal says nothing exactly when the number is read and lies
// within the bounds; a boolean is only ever "0" or "1".
#include "fuzz_support.h"

#include "numtext.h"
#include "strformat.h"

#include <cctype>
#include <cmath>
#include <locale>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

namespace {

template <typename T>
void check_kind(std::string_view text, const char *format)
{
	std::optional<T> const value = util::whole_number<T>(text);
	std::string const refused = util::number_refusal<T>(text, "-100", "100");
	VEXO_FUZZ_CHECK(refused.empty() == (value && (*value >= T(-100)) && (*value <= T(100))));
	if (!value)
		return;
	if constexpr (std::is_floating_point_v<T>)
		VEXO_FUZZ_CHECK(std::isfinite(*value));
	// its own text, with every digit it needs, is the same number
	std::string const written = util::string_format(std::locale::classic(), format, *value);
	std::optional<T> const again = util::whole_number<T>(written);
	VEXO_FUZZ_CHECK(again && (*again == *value));
}

} // anonymous namespace


extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
	std::string_view const text(reinterpret_cast<const char *>(data), size);
	check_kind<int>(text, "%d");
	check_kind<long long>(text, "%d");
	check_kind<float>(text, "%.9g");
	check_kind<double>(text, "%.17g");
	std::optional<bool> const flag = util::whole_boolean(text);
	if (flag)
	{
		std::string_view trimmed = text;
		while (!trimmed.empty() && std::isspace(static_cast<unsigned char>(trimmed.front())))
			trimmed.remove_prefix(1);
		VEXO_FUZZ_CHECK(!trimmed.empty() && (trimmed.front() == (*flag ? '1' : '0')));
	}
	return 0;
}
