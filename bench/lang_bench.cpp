// Translation lookups in a catalogue of 2,000 pairs, against the least a
// lookup can cost: one DJB2 hash of the text and one comparison with it.
#include "language.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr std::size_t PAIRS = 2000;

std::string text_of(const char *format, std::size_t i)
{
	char buffer[64];
	std::snprintf(buffer, sizeof(buffer), format, unsigned(i));
	return buffer;
}

// A catalogue in the compiled layout, built in memory: the header, both
// tables, then the strings; entry 0 is the empty header text.
std::vector<std::uint32_t> make_catalogue()
{
	std::vector<std::string> originals{ "" }, translations{ "" };
	for (std::size_t i = 0; i < PAIRS; ++i)
	{
		originals.push_back(text_of("Menu item %04u of the settings", i));
		translations.push_back(text_of("Eintrag %04u der Einstellungen", i));
	}
	const std::size_t count = originals.size();
	const std::size_t original_table = 28;
	const std::size_t translated_table = original_table + 8 * count;
	std::string bytes(translated_table + 8 * count, '\0');
	const auto put = [&bytes] (std::size_t at, std::uint32_t value) { std::memcpy(&bytes[at], &value, 4); };
	put(0, 0x950412de);
	put(8, std::uint32_t(count));
	put(12, std::uint32_t(original_table));
	put(16, std::uint32_t(translated_table));
	const auto add = [&] (std::size_t table, std::size_t i, const std::string &text) {
		put(table + 8 * i, std::uint32_t(text.size()));
		put(table + 8 * i + 4, std::uint32_t(bytes.size()));
		bytes += text;
		bytes += '\0';
	};
	for (std::size_t i = 0; i < count; ++i)
	{
		add(original_table, i, originals[i]);
		add(translated_table, i, translations[i]);
	}
	std::vector<std::uint32_t> words((bytes.size() + 3) / 4);
	std::memcpy(words.data(), bytes.data(), bytes.size());
	return words;
}

struct loaded_catalogue
{
	loaded_catalogue()
	{
		const std::vector<std::uint32_t> words = make_catalogue();
		lang_detail::load_catalogue(words.data(), words.size() * 4, "bench");
		for (std::size_t i = 0; i < PAIRS; ++i)
		{
			hits.push_back(text_of("Menu item %04u of the settings", i));
			misses.push_back(text_of("Menu item %04u of the sellings", i));
		}
		copies = hits;
	}

	std::vector<std::string> hits, misses, copies;
};

const loaded_catalogue &catalogue()
{
	static const loaded_catalogue s_catalogue;
	return s_catalogue;
}

void BM_lang_translate_hit(benchmark::State &state)
{
	const auto &texts = catalogue().hits;
	std::size_t i = 0;
	for (auto _ : state)
	{
		benchmark::DoNotOptimize(lang_translate(texts[i].c_str()));
		i = (i + 1 == PAIRS) ? 0 : i + 1;
	}
}
BENCHMARK(BM_lang_translate_hit);

void BM_lang_translate_miss(benchmark::State &state)
{
	const auto &texts = catalogue().misses;
	std::size_t i = 0;
	for (auto _ : state)
	{
		benchmark::DoNotOptimize(lang_translate(texts[i].c_str()));
		i = (i + 1 == PAIRS) ? 0 : i + 1;
	}
}
BENCHMARK(BM_lang_translate_miss);

// the floor: one hash of the text and one comparison against an equal text
void BM_lang_hash_and_strcmp(benchmark::State &state)
{
	const auto &texts = catalogue().hits;
	const auto &copies = catalogue().copies;
	std::size_t i = 0;
	for (auto _ : state)
	{
		benchmark::DoNotOptimize(lang_detail::cstr_hash(texts[i].c_str()));
		benchmark::DoNotOptimize(std::strcmp(texts[i].c_str(), copies[i].c_str()));
		i = (i + 1 == PAIRS) ? 0 : i + 1;
	}
}
BENCHMARK(BM_lang_hash_and_strcmp);

} // anonymous namespace
