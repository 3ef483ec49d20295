// Message catalogues compiled by msgfmt in both byte orders, checked
// against msgunfmt's listing, and the loader's answer to damaged files.
#include "frontend_fixture.h"

#include "language.h"

#include "machine/emuopts.h"

#include "osd_output_capture.h"
#include "test_command.h"
#include "test_tempdir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

using vexo_test::quote;

namespace {

const char *const s_catalogue_po =
		"msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
		"msgid \"Start\"\nmsgstr \"Beginnen\"\n\n"
		"msgid \"Quit\"\nmsgstr \"Beenden\"\n\n"
		"msgid \"Keep\"\nmsgstr \"Behalten\"\n";

std::string read_bytes(const std::string &path)
{
	std::ifstream stream(path, std::ios::binary);
	return std::string((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
}

void write_bytes(const std::string &path, const std::string &bytes)
{
	std::ofstream(path, std::ios::binary) << bytes;
}

// msgunfmt's pairs, header left out
std::vector<std::pair<std::string, std::string> > msgunfmt_pairs(const std::string &mo)
{
	const std::string text = vexo_test::run_command("msgunfmt " + quote(mo));
	std::vector<std::pair<std::string, std::string> > pairs;
	std::string::size_type pos = 0;
	const auto quoted = [&text] (std::string::size_type at) { const auto open = text.find('"', at); return text.substr(open + 1, text.find('"', open + 1) - open - 1); };
	while ((pos = text.find("msgid \"", pos)) != std::string::npos)
	{
		const std::string id = quoted(pos);
		const std::string str = quoted(text.find("msgstr", pos));
		if (!id.empty())
			pairs.emplace_back(id, str);
		++pos;
	}
	return pairs;
}

class Catalogue : public ::testing::Test
{
protected:
	Catalogue() : m_folder("lang")
	{
		frontend_test::point_options_at(m_options, m_folder.path());
		m_folder.write("strings.po", s_catalogue_po);
	}

	~Catalogue() override
	{
		m_options.set_value(OPTION_LANGUAGE, "", 200);
		load_translation(m_options);
	}

	// compiles the catalogue into language/strings.mo and gives its path
	std::string compile(const std::string &language, const char *endianness)
	{
		const std::string dir = m_folder / language;
		std::filesystem::create_directories(dir);
		const std::string mo = dir + "/strings.mo";
		EXPECT_EQ(0, vexo_test::run(std::string("msgfmt --endianness=") + endianness + " -o " + quote(mo) + " " + quote(m_folder / "strings.po")).status);
		return mo;
	}

	std::string load(const std::string &language)
	{
		m_options.set_value(OPTION_LANGUAGE, language, 200);
		osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_ERROR) | osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_WARNING));
		load_translation(m_options);
		return capture.text(OSD_OUTPUT_CHANNEL_ERROR) + capture.text(OSD_OUTPUT_CHANNEL_WARNING);
	}

	vexo_test::temp_dir m_folder;
	emu_options m_options;
};

TEST_F(Catalogue, both_byte_orders_load_the_pairs_msgunfmt_lists)
{
	for (const char *endianness : { "little", "big" })
	{
		SCOPED_TRACE(endianness);
		const auto pairs = msgunfmt_pairs(compile("Chinese_Simplified", endianness));
		ASSERT_EQ(3U, pairs.size());
		EXPECT_EQ("", load("Chinese (Simplified)"));
		for (const auto &[id, str] : pairs)
			EXPECT_STREQ(str.c_str(), lang_translate(id.c_str()));
	}
	const char *const untranslated = "Not in the catalogue";
	EXPECT_EQ(untranslated, lang_translate(untranslated));
}

TEST_F(Catalogue, a_missing_catalogue_and_an_empty_language_leave_the_texts_alone)
{
	compile("English", "little");
	EXPECT_EQ("", load("English"));
	EXPECT_STREQ("Beenden", lang_translate("Quit"));
	// the folder it was sought in is named, made absolute
	EXPECT_EQ(0U, load("Klingon").find("Error opening translation file Klingon (looked in /"));
	EXPECT_STREQ("Quit", lang_translate("Quit"));
	EXPECT_EQ("", load(""));
}

// Damage done to a compiled catalogue, with the one error each gives.
TEST_F(Catalogue, damaged_files_give_their_errors)
{
	const std::string mo = compile("Damaged", "little");
	const std::string good = read_bytes(mo);
	const auto word = [&good] (std::size_t at) { std::uint32_t v; std::memcpy(&v, good.data() + at, 4); return v; };
	const std::uint32_t count = word(8), original = word(12), translated = word(16);
	const auto set_word = [] (std::string &bytes, std::size_t at, std::uint32_t v) { std::memcpy(bytes.data() + at, &v, 4); };
	// entry 1 of the original table: its length and offset
	const std::uint32_t length1 = word(original + 8), offset1 = word(original + 12);

	struct damage { const char *what; std::string bytes; std::string message; };
	std::vector<damage> cases;
	cases.push_back({ "19 bytes", good.substr(0, 19),
			"Error reading translation file Damaged: 19-byte file is too small to contain translation data\n" });
	{
		std::string bytes = good;
		set_word(bytes, 0, 0x12345678);
		cases.push_back({ "magic", bytes, "Error reading translation file Damaged: unrecognized magic number 0x12345678\n" });
	}
	{
		std::string bytes = good;
		set_word(bytes, 12, original + 2);
		cases.push_back({ "odd offsets", bytes, util::string_format(
				"Error reading translation file Damaged: table offsets %u and %u are not word-aligned\n", original + 2, translated) });
	}
	{
		std::string bytes = good;
		const std::uint32_t far = (std::uint32_t(good.size()) & ~3U) - 4;
		set_word(bytes, 16, far);
		cases.push_back({ "table past the end", bytes, util::string_format(
				"Error reading translation file Damaged: %u-entry translated string table at offset %u extends past end of %u-byte file\n",
				count, far, std::uint32_t(good.size())) });
	}
	{
		std::string bytes = good;
		set_word(bytes, original + 12, std::uint32_t(good.size()) - length1);
		cases.push_back({ "F + L = size", bytes, util::string_format(
				"Error reading translation file Damaged: %u-byte original string 1 at offset %u extends past end of %u-byte file\n",
				length1, std::uint32_t(good.size()) - length1, std::uint32_t(good.size())) });
	}
	{
		std::string bytes = good;
		bytes[offset1 + length1] = 'x';
		cases.push_back({ "no NUL", bytes, util::string_format(
				"Error reading translation file Damaged: %u-byte original string 1 at offset %u is not correctly NUL-terminated\n",
				length1, offset1) });
	}

	for (const damage &c : cases)
	{
		SCOPED_TRACE(c.what);
		write_bytes(mo, c.bytes);
		EXPECT_EQ(c.message, load("Damaged"));
	}

	// a file that is no catalogue is refused by its header, never read whole
	write_bytes(mo, std::string("\x78\x56\x34\x12") + good.substr(4, 16));
	std::filesystem::resize_file(mo, std::uintmax_t(5) << 30);
	EXPECT_EQ("Error reading translation file Damaged: unrecognized magic number 0x12345678\n", load("Damaged"));
}

// msgfmt refuses two equal originals, so the second is made equal afterwards.
TEST_F(Catalogue, a_repeated_original_keeps_the_first_translation_with_a_warning)
{
	m_folder.write("strings.po", "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
			"msgid \"Aaaa\"\nmsgstr \"first\"\n\nmsgid \"Bbbb\"\nmsgstr \"second\"\n");
	const std::string mo = compile("Twice", "little");
	std::string bytes = read_bytes(mo);
	const auto pos = bytes.find("Bbbb");
	ASSERT_NE(std::string::npos, pos);
	bytes.replace(pos, 4, "Aaaa");
	write_bytes(mo, bytes);
	EXPECT_EQ("Loading translation file Twice: translation 2 'Aaaa'='second' conflicts with previous translation 'Aaaa'='first'\n", load("Twice"));
	EXPECT_STREQ("first", lang_translate("Aaaa"));
}

// A catalogue in host order whose originals are the texts, each translated
// to itself with "=" in front; entry 0 is the empty header.
std::string catalogue_of(const std::vector<std::string> &texts)
{
	const std::uint32_t count = std::uint32_t(texts.size() + 1);
	const std::uint32_t original = 28, translated = original + 8 * count;
	std::string tables(8 * 2 * count, '\0'), strings(1, '\0');
	const std::uint32_t strings_at = translated + 8 * count;
	const auto entry = [&tables] (std::uint32_t at, std::uint32_t length, std::uint32_t offset)
	{
		std::memcpy(tables.data() + at, &length, 4);
		std::memcpy(tables.data() + at + 4, &offset, 4);
	};
	entry(0, 0, strings_at);
	entry(8 * count, 0, strings_at);
	for (std::uint32_t i = 1; i < count; ++i)
	{
		const std::string &text = texts[i - 1];
		entry(8 * i, std::uint32_t(text.size()), strings_at + std::uint32_t(strings.size()));
		strings.append(text).push_back('\0');
		entry(8 * (count + i), std::uint32_t(text.size() + 1), strings_at + std::uint32_t(strings.size()));
		strings.append("=" + text).push_back('\0');
	}
	const std::uint32_t header[7] = { 0x950412de, 0, count, original, translated, 0, 0 };
	return std::string(reinterpret_cast<const char *>(header), sizeof(header)) + tables + strings;
}

// 1,000 entries pointing past the end and 999 repeats of one original: a few
// errors and warnings, each kind with the count of the rest, and the bytes
// quoted from the file escaped.
TEST_F(Catalogue, a_flood_of_bad_entries_is_counted_and_a_few_shown)
{
	std::string mo = catalogue_of(std::vector<std::string>(2000, "Same\x1b[2J"));
	for (std::uint32_t i = 1; i <= 1000; ++i)
	{
		const std::uint32_t far = 0xfffffff0;
		std::memcpy(mo.data() + 28 + 8 * i + 4, &far, 4);
	}
	osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_ERROR) | osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_WARNING));
	lang_detail::load_catalogue(mo.data(), mo.size(), "Flood");
	const std::string errors = capture.text(OSD_OUTPUT_CHANNEL_ERROR), warnings = capture.text(OSD_OUTPUT_CHANNEL_WARNING);
	EXPECT_EQ(6, std::count(errors.begin(), errors.end(), '\n')) << errors;
	EXPECT_TRUE(errors.ends_with("Error reading translation file Flood: 995 more bad strings not shown\n")) << errors;
	EXPECT_EQ(6, std::count(warnings.begin(), warnings.end(), '\n')) << warnings;
	EXPECT_TRUE(warnings.starts_with("Loading translation file Flood: translation 1002 'Same\\x1B[2J'='=Same\\x1B[2J' conflicts with previous translation 'Same\\x1B[2J'='=Same\\x1B[2J'\n")) << warnings;
	EXPECT_TRUE(warnings.ends_with("Loading translation file Flood: 994 more conflicting translations not shown\n")) << warnings;
	EXPECT_STREQ("=Same\x1b[2J", lang_translate("Same\x1b[2J"));
}

double seconds_to_load(const std::string &mo)
{
	double best = 1e9;
	for (int attempt = 0; attempt < 3; ++attempt)
	{
		const auto start = std::chrono::steady_clock::now();
		lang_detail::load_catalogue(mo.data(), mo.size(), "Timed");
		best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
	}
	return best;
}

// 65,536 texts of 32 bytes built from the pairs "Ez" and "FY", which any
// hash of the form h * 33 + c puts in one bucket, load in about the time of
// as many ordinary texts of that length.
TEST_F(Catalogue, texts_built_to_collide_load_in_linear_time)
{
	std::vector<std::string> colliding, ordinary;
	for (unsigned bits = 0; bits < 0x10000; ++bits)
	{
		std::string text;
		for (int pair = 0; pair < 16; ++pair)
			text += ((bits >> pair) & 1) ? "FY" : "Ez";
		colliding.push_back(text);
		ordinary.push_back(util::string_format("ordinary text number %011u", bits));
	}
	const std::string collide_mo = catalogue_of(colliding), ordinary_mo = catalogue_of(ordinary);
	ASSERT_EQ(collide_mo.size(), ordinary_mo.size());

	const double plain = seconds_to_load(ordinary_mo);
	const double built = seconds_to_load(collide_mo);
	EXPECT_LT(built, 4 * plain + 0.5) << "ordinary " << plain << " s, colliding " << built << " s";
	for (const std::string &text : { colliding.front(), colliding[0x5a5a], colliding.back() })
		EXPECT_EQ("=" + text, lang_translate(text.c_str()));
}

} // anonymous namespace
