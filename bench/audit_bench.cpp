// The ROM audit of every system in the list over synthetic zipped sets (one
// member a file, one byte long, so every file is found with the wrong
// length), beside the same member look-ups made directly on the cached
// archives. The enumerator's cache holds fewer configurations than the list
// has systems, so every pass builds each configuration again, as one
// verifyroms run builds each once.
#include "audit.h"

#include "device/device.h"
#include "device/gamedrv.h"
#include "device/mconfig.h"
#include "machine/drivenum.h"
#include "machine/emuopts.h"
#include "media/romentry.h"

#include "archive.h"
#include "vecstream.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

struct rom_lookup
{
	std::vector<std::string> archives;   // the set archives searched, in order
	std::string name;
	u32 crc;
	bool has_crc;
};

// The sets, made once: a folder of zips, and every look-up the audit makes.
struct audit_sets
{
	std::string folder;
	std::vector<rom_lookup> lookups;
	bool made = false;

	~audit_sets()
	{
		if (!folder.empty())
			std::filesystem::remove_all(folder);
	}

	static audit_sets &instance()
	{
		static audit_sets sets;
		if (!sets.made)
			sets.make();
		return sets;
	}

	void make()
	{
		made = true;
		folder = (std::filesystem::temp_directory_path() / ("vexo_audit_bench_" + std::to_string(::getpid()))).string();
		std::filesystem::create_directories(folder + "/staging");
		emu_options options;
		driver_enumerator drivlist(options);
		while (drivlist.next())
		{
			const std::string set = drivlist.driver().name;
			const std::string staging = folder + "/staging/" + set;
			std::filesystem::create_directories(staging);
			bool any = false;
			for (device_t &device : device_iterator(drivlist.config()->root_device(), 255))
			{
				std::vector<std::string> archives;
				for (const std::string &name : device.searchpath())
					archives.push_back(folder + "/" + name + ".zip");
				for (const rom_entry *region = rom_first_region(device); region; region = rom_next_region(region))
				{
					if (region->flags() & REGION_DISK_DATA)
						continue;
					for (const rom_entry *rom = rom_first_file(region); rom; rom = rom_next_file(rom))
					{
						std::ofstream(staging + "/" + rom->name()) << 'x';
						any = true;
						rom_lookup lookup{ archives, rom->name(), 0, false };
						lookup.has_crc = util::hash_collection(rom->hashdata().c_str()).crc(lookup.crc);
						lookups.push_back(std::move(lookup));
					}
				}
			}
			if (any)
			{
				const std::string command = "cd '" + staging + "' && zip -q -j '" + folder + "/" + set + ".zip' *";
				if (std::system(command.c_str()) != 0)
					lookups.clear();
			}
		}
		std::filesystem::remove_all(folder + "/staging");
	}
};

void BM_AuditEveryZnSet(benchmark::State &state)
{
	audit_sets &sets = audit_sets::instance();
	if (sets.lookups.empty())
	{
		state.SkipWithError("no sets (zip missing?)");
		return;
	}
	emu_options options;
	options.set_value(OPTION_MEDIAPATH, sets.folder, 151);
	driver_enumerator drivlist(options);
	media_auditor auditor(drivlist);
	util::ovectorstream buffer;
	std::size_t records = 0;
	for (auto _ : state)
	{
		drivlist.reset();
		while (drivlist.next())
		{
			auditor.audit_media(util::hash_collection::HASH_TYPES_CRC);
			buffer.clear();
			buffer.vec(std::vector<char>());
			auditor.summarize(drivlist.driver().name, &buffer);
			records += auditor.records().size();
		}
	}
	util::archive_file::cache_clear();
	benchmark::DoNotOptimize(records);
	state.counters["files"] = double(sets.lookups.size());
}
BENCHMARK(BM_AuditEveryZnSet)->Unit(benchmark::kMillisecond);

// the same files looked for in the same archives, opened through the cache
void BM_AuditLookupsDirect(benchmark::State &state)
{
	audit_sets &sets = audit_sets::instance();
	if (sets.lookups.empty())
	{
		state.SkipWithError("no sets (zip missing?)");
		return;
	}
	std::size_t found = 0;
	for (auto _ : state)
	{
		for (const rom_lookup &lookup : sets.lookups)
		{
			for (const std::string &path : lookup.archives)
			{
				util::archive_file::ptr archive;
				if (util::archive_file::open_zip(path, archive) != util::archive_file::error::NONE)
					continue;
				const int index = lookup.has_crc ? archive->search(lookup.crc, lookup.name, false) : archive->search(lookup.name, false);
				if (index >= 0)
				{
					found += archive->current_uncompressed_length();
					break;
				}
			}
		}
	}
	util::archive_file::cache_clear();
	benchmark::DoNotOptimize(found);
}
BENCHMARK(BM_AuditLookupsDirect)->Unit(benchmark::kMillisecond);

} // anonymous namespace
