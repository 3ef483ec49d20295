// SVG screen artwork from outside: the document's keys from its shapes, and
// one small picture of every key lit. A document that parses names each of
// its keys once, and renders without failing into a picture that is opaque
// everywhere.
#include "fuzz_support.h"

#include "video/screen_svg.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

// Text in a document brings up the font libraries, whose process-wide caches
// live until exit by design.
extern "C" const char *__lsan_default_suppressions()
{
	return "leak:libfontconfig.so\nleak:libpango\nleak:libharfbuzz.so\nleak:libgobject-2.0.so\nleak:libglib-2.0.so\n";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
	vexo_fuzz::silence_diagnostics();
	std::string error;
	auto doc = svg_document::parse(reinterpret_cast<const char *>(data), size, error);
	if (!doc)
	{
		VEXO_FUZZ_CHECK(!error.empty());
		return 0;
	}
	for (int key = 0; key < doc->key_count(); key++)
	{
		VEXO_FUZZ_CHECK(doc->find_key(doc->key_name(key)) == key);
		VEXO_FUZZ_CHECK(doc->shape_count(key) > 0);
	}
	VEXO_FUZZ_CHECK(doc->width() >= 0 && doc->height() >= 0);

	constexpr int SIDE = 16;
	double const scale = (doc->width() > 0 && doc->height() > 0) ? std::min(SIDE / doc->width(), SIDE / doc->height()) : 0.0;
	std::vector<u32> pixels(SIDE * SIDE);
	std::vector<bool> const lit(doc->key_count(), true);
	if (doc->render(lit, scale, SIDE, SIDE, pixels.data()))
		for (u32 const pixel : pixels)
			VEXO_FUZZ_CHECK((pixel >> 24) == 0xff);
	return 0;
}
