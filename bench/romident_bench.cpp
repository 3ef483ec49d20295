// Identification of 200 files of 64 KiB against every ROM of every system,
// device type and software list, beside hashing the same files alone (CRC32
// and SHA-1, read in the same 1 KiB pieces).
#include "mediaident.h"

#include "machine/emuopts.h"

#include "osdcore.h"

#include "corefile.h"
#include "hash.h"
#include "openflags.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Both benchmarks work on one folder of generated files, which ident_files writes on first use and
// removes when the program exits. One hands the folder to a new media_identifier per iteration
// while silent_output swallows its messages; the other opens the same paths and only hashes them.
constexpr int FILES = 200;
constexpr std::size_t FILE_BYTES = 64 * 1024;

struct ident_files
{
	std::string folder;
	std::vector<std::string> paths;

	ident_files()
	{
		// The process id keeps runs going on at the same time out of each other's folder.
		folder = (std::filesystem::temp_directory_path() / ("vexo_romident_bench_" + std::to_string(::getpid()))).string();
		std::filesystem::create_directories(folder);
		std::vector<char> bytes(FILE_BYTES);
		for (int file = 0; file < FILES; ++file)
		{
			// Mixing in i >> 9 stops the bytes from repeating every 256: with file 0, byte 0 is 0
			// but byte 512 is 1. The file term makes all 200 files differ, as 7 * file is distinct
			// modulo 256.
			for (std::size_t i = 0; i < bytes.size(); ++i)
				bytes[i] = char((i * 131 + std::size_t(file) * 7) ^ (i >> 9));
			paths.push_back(folder + "/f" + std::to_string(file) + ".bin");
			std::ofstream(paths.back(), std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
		}
	}

	~ident_files() { std::filesystem::remove_all(folder); }

	static ident_files &instance()
	{
		static ident_files files;
		return files;
	}
};

// the identifier's lines go nowhere
class silent_output : public osd_output
{
public:
	// Pushed and popped as a pair, so the object must live in a scope around the calls it
	// silences.
	silent_output() { osd_output::push(this); }
	~silent_output() override { osd_output::pop(this); }
	void output_callback(osd_output_channel, const util::detail::format_argument_pack<std::ostream> &) override { }
};

void BM_RomidentFolder(benchmark::State &state)
{
	ident_files &files = ident_files::instance();
	emu_options options;
	silent_output silent;
	unsigned total = 0;
	for (auto _ : state)
	{
		media_identifier ident(options);
		ident.identify(files.folder);
		total += ident.total();
	}
	benchmark::DoNotOptimize(total);
}
BENCHMARK(BM_RomidentFolder)->Unit(benchmark::kMillisecond);

void BM_HashFilesAlone(benchmark::State &state)
{
	ident_files &files = ident_files::instance();
	u8 piece[1024];
	u32 sum = 0;
	for (auto _ : state)
	{
		for (const std::string &path : files.paths)
		{
			util::core_file::ptr file;
			if (util::core_file::open(path, OPEN_FLAG_READ, file) != osd_file::error::NONE)
				continue;
			util::hash_collection hashes;
			hashes.begin(util::hash_collection::HASH_TYPES_CRC_SHA1);
			for (u64 left = file->size(); left; )
			{
				const u32 want = u32(std::min<u64>(left, sizeof(piece)));
				// A short read leaves the loop, since left would otherwise never reach zero.
				if (file->read(piece, want) != want)
					break;
				hashes.buffer(piece, want);
				left -= want;
			}
			hashes.end();
			u32 crc = 0;
			hashes.crc(crc);
			sum += crc;
		}
	}
	benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_HashFilesAlone)->Unit(benchmark::kMillisecond);

} // anonymous namespace
