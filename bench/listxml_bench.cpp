// The XML description of every system and device type in the list: wall
// time and peak resident memory with one preparation pending and with
// twenty, beside the same configurations and port lists built alone in a
// loop, which dominate the description's cost; and the one-task listing
// and those configurations timed in turns within one run.
#include "infoxml.h"

#include "device/device.h"
#include "device/dislot.h"
#include "device/gamedrv.h"
#include "device/mconfig.h"
#include "input/ioport.h"
#include "machine/drivenum.h"
#include "machine/emuopts.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <fstream>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

namespace {

// the resident set's high-water mark; zero where the kernel does not say
double peak_rss_mib()
{
	std::ifstream status("/proc/self/status");
	for (std::string line; std::getline(status, line); )
	{
		if (line.compare(0, 6, "VmHWM:") == 0)
			return std::stod(line.substr(6)) / 1024.0;
	}
	return 0.0;
}

// the CPU time of every thread of the program
double process_cpu_ms()
{
	timespec now{};
	clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
	return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// starts the high-water mark again from the current resident set
void reset_peak_rss()
{
	std::ofstream("/proc/self/clear_refs") << "5";
}

// Where the document goes: a string that keeps its room from one listing
// to the next, as the program's output buffer does, so that each listing
// writes the whole document without the allocator's growing and returning
// half a megabyte (page faults by the hundred) falling on it.
class document_sink : public std::streambuf
{
public:
	void clear() noexcept { m_text.clear(); }
	std::size_t size() const noexcept { return m_text.size(); }

protected:
	std::streamsize xsputn(const char *data, std::streamsize count) override
	{
		m_text.append(data, std::size_t(count));
		return count;
	}
	int_type overflow(int_type c) override
	{
		if (!traits_type::eq_int_type(c, traits_type::eof()))
			m_text.push_back(traits_type::to_char_type(c));
		return traits_type::not_eof(c);
	}

private:
	std::string m_text;
};

// the whole document, written as the verb writes it; returns its size
std::size_t list_every_system(info_xml_creator &creator, document_sink &sink)
{
	sink.clear();
	std::ostream out(&sink);
	creator.output(out, std::vector<std::string>());
	return sink.size();
}

void BM_ListXmlEverySystem(benchmark::State &state)
{
	emu_options options;
	info_xml_creator creator(options, true);
	creator.set_max_pending(std::size_t(state.range(0)));
	reset_peak_rss();
	document_sink sink;
	std::size_t written = 0;
	const double cpu_before = process_cpu_ms();
	for (auto _ : state)
	{
		written = list_every_system(creator, sink);
		benchmark::DoNotOptimize(written);
	}
	state.counters["all_threads_cpu_ms"] = (process_cpu_ms() - cpu_before) / double(state.iterations());
	state.counters["peak_rss_MiB"] = peak_rss_mib();
	state.counters["bytes"] = double(written);
	state.counters["systems"] = double(driver_list::total());
}
BENCHMARK(BM_ListXmlEverySystem)->Arg(1)->Arg(20)->Unit(benchmark::kMillisecond)->UseRealTime();

// the ports of every device from the given one down
std::size_t build_ports(device_t &root)
{
	ioport_list ports;
	std::string errors;
	for (device_t &device : device_iterator(root))
		ports.append(device, errors);
	return ports.size();
}

// What the description builds and nothing of the writing: each system's
// configuration and ports, each selectable card of its slots plugged in
// alone as the slot element plugs it, and then, as the device entries do,
// every registered device type added to one configuration of the empty
// system with its ports. Returns the number of device types.
std::size_t build_configurations(emu_options &options, const game_driver &empty)
{
	for (std::size_t index = 0; index < driver_list::total(); ++index)
	{
		const game_driver &driver = driver_list::driver(index);
		if (&driver == &empty)
			continue;
		machine_config config(driver, options);
		benchmark::DoNotOptimize(build_ports(config.root_device()));
		for (device_slot_interface &slot : device_interface_iterator<device_slot_interface>(config.root_device()))
		{
			if (slot.fixed() || (&slot.device() == &config.root_device()))
				continue;
			const machine_config::token tok(config.begin_configuration(slot.device()));
			for (const auto &entry : slot.option_list())
			{
				if (!entry.second->selectable())
					continue;
				device_t &dummy = config.device_add("_dummy", entry.second->devtype(), entry.second->clock());
				info_xml_creator::complete_configuration(dummy);
				config.device_remove("_dummy");
			}
		}
	}

	std::size_t types = 0;
	machine_config config(empty, options);
	for (const emu::detail::device_type_impl_base &type : registered_device_types)
	{
		device_t *device;
		{
			const machine_config::token tok(config.begin_configuration(config.root_device()));
			device = &config.device_add("_tmp", type, 0);
		}
		for (device_t &each : device_iterator(*device))
			info_xml_creator::complete_configuration(each);
		benchmark::DoNotOptimize(build_ports(*device));
		const machine_config::token tok(config.begin_configuration(config.root_device()));
		config.device_remove("_tmp");
		++types;
	}
	return types;
}

// the empty system; null, the benchmark skipped, where the list holds none
const game_driver *empty_system_or_skip(benchmark::State &state)
{
	const int empty = driver_list::find("___empty");
	if (empty < 0)
	{
		state.SkipWithError("this list holds no empty system");
		return nullptr;
	}
	return &driver_list::driver(std::size_t(empty));
}

void BM_ListXmlConfigurationsAlone(benchmark::State &state)
{
	emu_options options;
	const game_driver *const empty = empty_system_or_skip(state);
	if (!empty)
		return;
	reset_peak_rss();
	std::size_t types = 0;
	for (auto _ : state)
		types = build_configurations(options, *empty);
	state.counters["peak_rss_MiB"] = peak_rss_mib();
	state.counters["device_types"] = double(types);
}
BENCHMARK(BM_ListXmlConfigurationsAlone)->Unit(benchmark::kMillisecond)->UseRealTime();

// The one-task listing and its configurations alone in turns, each timed on
// its own and the one that goes first changing every round, so that a
// shared host's varying load falls on both sides alike: the listing's time
// over the configurations' is the ratio counter.
void BM_ListXmlAgainstConfigurations(benchmark::State &state)
{
	emu_options options;
	const game_driver *const empty = empty_system_or_skip(state);
	if (!empty)
		return;
	info_xml_creator creator(options, true);
	creator.set_max_pending(1);
	document_sink sink;
	using clock = std::chrono::steady_clock;
	clock::duration listing{}, alone{};
	const auto timed = [] (clock::duration &total, auto &&work)
	{
		const clock::time_point start = clock::now();
		benchmark::DoNotOptimize(work());
		total += clock::now() - start;
	};
	const auto list = [&creator, &sink] { return list_every_system(creator, sink); };
	const auto build = [&options, empty] { return build_configurations(options, *empty); };
	bool listing_first = true;
	for (auto _ : state)
	{
		if (listing_first)
		{
			timed(listing, list);
			timed(alone, build);
		}
		else
		{
			timed(alone, build);
			timed(listing, list);
		}
		listing_first = !listing_first;
	}
	const double rounds = double(state.iterations());
	state.counters["listing_ms"] = std::chrono::duration<double, std::milli>(listing).count() / rounds;
	state.counters["alone_ms"] = std::chrono::duration<double, std::milli>(alone).count() / rounds;
	state.counters["ratio"] = std::chrono::duration<double>(listing).count() / std::chrono::duration<double>(alone).count();
}
BENCHMARK(BM_ListXmlAgainstConfigurations)->Unit(benchmark::kMillisecond)->UseRealTime();

} // anonymous namespace
