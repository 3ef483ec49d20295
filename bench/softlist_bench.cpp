// Software lists: a generated list of 5,000 items parsed into records
// against expat alone over the same bytes with empty callbacks, in the same
// 1024-byte chunks; the paired benchmark times both in each iteration and
// reports how much slower the records make it. Then the list device's
// look-ups per call, over the same list read from a hash folder.
#include "device/mconfig.h"
#include "machine/drivenum.h"
#include "machine/emuopts.h"
#include "media/softlist.h"
#include "media/softlist_dev.h"

#include "corefile.h"
#include "strformat.h"

#include <benchmark/benchmark.h>

#include <expat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <list>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

// One text, built by list_text, feeds every measurement: parse_records turns it into software_info
// records, parse_expat_alone only pushes it through expat, and bench_list writes it to disk for a
// list device to read back. The look-up benchmarks build a bench_list and compare its item count
// with ITEM_COUNT before their loops, so the list is already loaded when timing starts. The
// separate parse benchmarks and the look-ups report a failure with SkipWithError in place of a
// figure.
constexpr int ITEM_COUNT = 5000;
constexpr std::size_t CHUNK_BYTES = 1024;

const std::string &list_text()
{
	// Built on the first call and kept until the program ends, so callers may hold references and
	// pointers into it.
	static const std::string s_text = []
	{
		std::string text = "<?xml version=\"1.0\"?>\n<softwarelist name=\"benchlist\" description=\"Bench list\">\n";
		for (int i = 0; i < ITEM_COUNT; ++i)
		{
			// Items come in groups of four: item4 is a parent, and item5 to item7 name it in
			// cloneof. Every seventh item, from item0 on, is marked partial. The CRC products wrap
			// at 32 bits, so item2's first ROM gets 3c6ef362, and each SHA-1 is the item number in
			// hexadecimal padded to 40 digits.
			text += util::string_format(
					"\t<software name=\"item%d\"%s supported=\"%s\">\n"
					"\t\t<description>Item number %d (Europe)</description>\n"
					"\t\t<year>19%02d</year>\n"
					"\t\t<publisher>Publisher %d</publisher>\n"
					"\t\t<info name=\"serial\" value=\"S-%05d\"/>\n"
					"\t\t<sharedfeat name=\"compatibility\" value=\"NTSC,PAL\"/>\n"
					"\t\t<part name=\"cart\" interface=\"benchcart\">\n"
					"\t\t\t<feature name=\"slot\" value=\"rom\"/>\n"
					"\t\t\t<dataarea name=\"rom\" size=\"0x40000\" width=\"16\" endianness=\"big\">\n"
					"\t\t\t\t<rom name=\"item%d_a.bin\" size=\"0x20000\" crc=\"%08x\" sha1=\"%040x\" loadflag=\"load16_byte\"/>\n"
					"\t\t\t\t<rom name=\"item%d_b.bin\" size=\"0x20000\" crc=\"%08x\" sha1=\"%040x\" offset=\"1\" loadflag=\"load16_byte\"/>\n"
					"\t\t\t</dataarea>\n"
					"\t\t</part>\n"
					"\t</software>\n",
					i, (i % 4) ? util::string_format(" cloneof=\"item%d\"", i - (i % 4)) : std::string(), (i % 7) ? "yes" : "partial",
					i, i % 100, i % 37, i,
					i, u32(i) * 2654435761U, i, i, u32(i) * 40503U, i);
		}
		text += "</softwarelist>\n";
		return text;
	}();
	return s_text;
}

// Constructing the parser does the whole parse and fills items; the description and the error text
// are dropped on return. If the text can't be opened, items stays as it was, which
// bm_parse_records notices from the count.
void parse_records(std::list<software_info> &items)
{
	const std::string &text = list_text();
	util::core_file::ptr file;
	if (util::core_file::open_ram(text.data(), text.size(), OPEN_FLAG_READ, file) != osd_file::error::NONE)
		return;
	std::string description;
	std::ostringstream errors;
	softlist_parser parser(*file, "benchlist.xml", description, items, errors);
}

void XMLCALL empty_start(void *, const char *, const char **) { }
void XMLCALL empty_end(void *, const char *) { }
void XMLCALL empty_data(void *, const char *, int) { }

// Returns false once expat rejects a chunk; the loop then ends and the reader is still freed.
bool parse_expat_alone()
{
	const std::string &text = list_text();
	XML_Parser const reader = XML_ParserCreate_MM(nullptr, nullptr, nullptr);
	XML_SetElementHandler(reader, &empty_start, &empty_end);
	XML_SetCharacterDataHandler(reader, &empty_data);
	bool ok = true;
	for (std::size_t offset = 0; ok && (offset < text.size()); offset += CHUNK_BYTES)
	{
		std::size_t const length = std::min(CHUNK_BYTES, text.size() - offset);
		// The last argument marks the final chunk, without which expat would not report a document
		// cut short. A text of 2,500 bytes would go in as 1024, 1024 and 452 bytes, the third one
		// final.
		ok = XML_Parse(reader, text.data() + offset, int(length), (offset + length) >= text.size()) != XML_STATUS_ERROR;
	}
	XML_ParserFree(reader);
	return ok;
}

void bm_parse_records(benchmark::State &state)
{
	for (auto _ : state)
	{
		std::list<software_info> items;
		parse_records(items);
		if (items.size() != ITEM_COUNT)
			return state.SkipWithError("the list did not parse");
		benchmark::DoNotOptimize(items);
	}
	state.SetBytesProcessed(s64(state.iterations()) * s64(list_text().size()));
}

void bm_expat_alone(benchmark::State &state)
{
	for (auto _ : state)
	{
		if (!parse_expat_alone())
			return state.SkipWithError("expat refused the list");
	}
	state.SetBytesProcessed(s64(state.iterations()) * s64(list_text().size()));
}

// alternating, so that both see the same machine state
void bm_parse_over_expat(benchmark::State &state)
{
	using clock = std::chrono::steady_clock;
	clock::duration records_time{};
	clock::duration expat_time{};
	for (auto _ : state)
	{
		clock::time_point const start = clock::now();
		{
			// The inner scope frees the records before middle is read, so their destruction counts
			// towards the parser's time and not expat's.
			std::list<software_info> items;
			parse_records(items);
			benchmark::DoNotOptimize(items);
		}
		clock::time_point const middle = clock::now();
		benchmark::DoNotOptimize(parse_expat_alone());
		records_time += middle - start;
		expat_time += clock::now() - middle;
	}
	state.counters["ratio"] = double(records_time.count()) / double(expat_time.count());
}

// The list in a hash folder of its own, behind a list device of the empty
// system's configuration.
class bench_list
{
public:
	// Without the empty system the constructor stops early and list() stays null, which the
	// benchmarks check before using it.
	bench_list()
	{
		m_dir = std::filesystem::temp_directory_path() / ("vexo_softlist_bench." + std::to_string(::getpid()));
		std::filesystem::create_directories(m_dir);
		std::ofstream(m_dir / "benchlist.xml", std::ios::binary) << list_text();
		m_options.set_value(OPTION_HASHPATH, m_dir.string(), 151);
		int const index = driver_list::find("___empty");
		if (index < 0)
			return;
		m_config = std::make_unique<machine_config>(driver_list::driver(index), m_options);
		machine_config::token const tok = m_config->begin_configuration(m_config->root_device());
		m_list = &dynamic_cast<software_list_device &>(m_config->device_add("benchlist", SOFTWARE_LIST, 0));
		m_list->set_list_name("benchlist");
	}

	~bench_list()
	{
		std::error_code ignored;
		// The error_code overload reports a failed removal without throwing, as an exception must
		// not leave a destructor.
		std::filesystem::remove_all(m_dir, ignored);
	}

	software_list_device *list() { return m_list; }

private:
	std::filesystem::path m_dir;
	// Declared before m_config, so the options are destroyed after the configuration built from
	// them.
	emu_options m_options;
	std::unique_ptr<machine_config> m_config;
	software_list_device *m_list = nullptr;
};

void bm_find(benchmark::State &state, const char *name)
{
	bench_list fixture;
	software_list_device *const list = fixture.list();
	if (!list || (list->items().size() != ITEM_COUNT))
		return state.SkipWithError("the list device found no list");
	std::string const look_for(name);
	for (auto _ : state)
		benchmark::DoNotOptimize(list->find(look_for));
}

void bm_find_approx_matches(benchmark::State &state)
{
	bench_list fixture;
	software_list_device *const list = fixture.list();
	if (!list || (list->items().size() != ITEM_COUNT))
		return state.SkipWithError("the list device found no list");
	std::string const look_for("Item number 4321");
	// The count passed to the look-up must not exceed this array's size.
	const software_info *matches[16];
	for (auto _ : state)
	{
		list->find_approx_matches(look_for, 16, matches, "benchcart");
		benchmark::DoNotOptimize(matches);
	}
}

} // anonymous namespace

BENCHMARK(bm_parse_records)->Name("softlist_parse_5000_items")->Unit(benchmark::kMillisecond);
BENCHMARK(bm_expat_alone)->Name("softlist_expat_alone_5000_items")->Unit(benchmark::kMillisecond);
BENCHMARK(bm_parse_over_expat)->Name("softlist_parse_over_expat_5000_items")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(bm_find, last_item, "ITEM4999")->Name("softlist_find_last_of_5000")->Unit(benchmark::kMicrosecond);
// The names item49, item490 to item499 and item4900 to item4999 begin this way, 111 in all, with
// item49 first in list order.
BENCHMARK_CAPTURE(bm_find, wildcard, "item49*")->Name("softlist_find_wildcard_of_5000")->Unit(benchmark::kMicrosecond);
BENCHMARK(bm_find_approx_matches)->Name("softlist_find_approx_matches_5000")->Unit(benchmark::kMillisecond);
