// Format strings from outside (translations, layout and script files) applied
// to a fixed set of arguments of every kind the formatter takes, through
// both format text kinds and both stream kinds.
#include "fuzz_support.h"

#include "strformat.h"
#include "vecstream.h"

#include <cstring>
#include <limits>
#include <sstream>
#include <string>
#include <string_view>

namespace {

struct point
{
	int x, y;
};

std::ostream &operator<<(std::ostream &stream, const point &p)
{
	return stream << '(' << p.x << ',' << p.y << ')';
}

enum class colour { red = 3 };

std::ostream &operator<<(std::ostream &stream, colour c)
{
	return stream << "colour " << int(c);
}

template <typename Format>
void format_all(const Format &format)
{
	static const char s_array[6] = { 'a', 'r', 'r', 'a', 'y', '!' };
	const std::string text("string");
	const std::string_view view("view");
	char buffer[] = "buffer";
	const point p{ -4, 9 };
	const int value = 42;

	(void)util::string_format(format,
			-12345, 4000000000U, -9000000000000000000LL, 18000000000000000000ULL, short(-7), u8(200), 's', true,
			3.14159, -0.0f, 1e300L, std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN(),
			"literal", text, view, buffer, s_array, &value, p, colour::red, 7, 3, -3);

	util::ovectorstream stream;
	util::stream_format(stream, format, 255, "x", 2.5, text, 'c', -1, 1U << 31, p);

	std::ostringstream plain;
	util::stream_format(plain, format, 1, 2, 3, 4.0, "five", text);
}

} // anonymous namespace


extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
	const std::string_view format(reinterpret_cast<const char *>(data), size);
	format_all(format);

	const std::string terminated(format.substr(0, format.find('\0')));
	format_all(terminated.c_str());
	return 0;
}
