// Custom filter files of any bytes, for both families: whatever a file
// gives is written out, and that file reads back to a filter that writes
// the same bytes again.
#include "fuzz_support.h"

#include "ui/filter.h"
#include "vexomain.h"

#include "machine/fileio.h"

#include <string>

// no machine manager runs here, so the category filters see no index
vexo_machine_manager *vexo_machine_manager::m_manager = nullptr;

namespace {

// the bytes of a file the filter wrote, through the same file layer
std::string contents(const std::string &path)
{
	emu_file file(OPEN_FLAG_READ);
	VEXO_FUZZ_CHECK(file.open(path) == osd_file::error::NONE);
	std::string bytes(std::size_t(file.size()), '\0');
	VEXO_FUZZ_CHECK(file.read(bytes.data(), u32(bytes.size())) == bytes.size());
	return bytes;
}

template <class Family>
typename Family::ptr read(const std::string &path, const typename Family::data_type &data)
{
	emu_file file(OPEN_FLAG_READ);
	if (file.open(path) != osd_file::error::NONE)
		return nullptr;
	return Family::create(file, data, 0);
}

template <class Family>
std::string write(const typename Family::ptr &filter, const char *name)
{
	std::string const path = vexo_fuzz::scratch_directory() + '/' + name;
	emu_file file(OPEN_FLAG_WRITE | OPEN_FLAG_CREATE);
	VEXO_FUZZ_CHECK(file.open(path) == osd_file::error::NONE);
	filter->save_ini(file, 0);
	file.close();
	return contents(path);
}

template <class Family>
void round_trip(const std::string &path, const typename Family::data_type &data)
{
	typename Family::ptr const first = read<Family>(path, data);
	if (!first)
		return;
	std::string const written = write<Family>(first, "out1.ini");
	typename Family::ptr const second = read<Family>(vexo_fuzz::scratch_directory() + "/out1.ini", data);
	VEXO_FUZZ_CHECK(second && (second->get_type() == first->get_type()));
	VEXO_FUZZ_CHECK(write<Family>(second, "out2.ini") == written);
}

} // anonymous namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
	vexo_fuzz::silence_diagnostics();
	static ui::machine_filter_data const machines = []
			{
				ui::machine_filter_data result;
				for (const char *maker : { "Acclaim", "Capcom (licensed)", "Namco" })
					result.add_manufacturer(maker);
				for (const char *year : { "1995", "1996", "199?" })
					result.add_year(year);
				result.finalise();
				return result;
			}();
	static ui::software_filter_data const software = []
			{
				ui::software_filter_data result;
				result.add_region("X (USA)");
				result.add_region("X (Euro)");
				result.add_publisher("(none)");
				result.add_publisher("Sega");
				result.add_year("1990");
				result.add_device_type("cartridge");
				result.add_list("list_a", "Cartridges");
				result.add_list("list_b", "Cartridges");
				result.finalise();
				return result;
			}();
	std::string const path = vexo_fuzz::write_scratch_file("custom_fuzz_filter.ini", data, size);
	round_trip<ui::machine_filter>(path, machines);
	round_trip<ui::software_filter>(path, software);
	return 0;
}
