// Floppy tracks: the PC MFM builder and the level conversion in tracks/s,
// the PLL in bits/s, on its own and over a disk whose tracks end in long
// empty tails, the MFM sector extractor, and MFI load and save of a
// 1,440 KiB disk; the load is also measured against reading the same file
// and inflating its tracks alone.
#include "mfi_dsk.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

// named, as benchmark sources are compiled in batches
namespace floppy_track_bench {
namespace {

using bench_fmt = floppy_image_format_t;

class bench_format : public floppy_image_format_t
{
public:
	int identify(io_generic *, u32) override { return 0; }
	bool load(io_generic *, u32, floppy_image *) override { return false; }
	const char *name() const override { return "bench"; }
	const char *description() const override { return "Benchmark"; }
	const char *extensions() const override { return "bch"; }
	bool supports_save() const override { return false; }
};

constexpr int HD_SECTORS = 18;
constexpr int HD_CELLS = 200'000;

// the sector records of one 18 x 512 track over bytes that change per track
struct hd_track
{
	std::vector<u8> bytes = std::vector<u8>(HD_SECTORS * 512);
	bench_fmt::desc_pc_sector sectors[HD_SECTORS];

	explicit hd_track(int track = 0, int head = 0)
	{
		for (std::size_t i = 0; i < bytes.size(); ++i)
			bytes[i] = u8((i * 29) ^ (i >> 7) ^ std::size_t(track * 3 + head));
		for (int s = 0; s < HD_SECTORS; ++s)
			sectors[s] = { u8(track), u8(head), u8(s + 1), 2, 512, bytes.data() + (s * 512), false, false };
	}
};

// a file in memory behind the image handle
using memory_file = io_memory_file;

// a whole 1,440 KiB disk, 80 x 2 tracks, and its MFI file
struct hd_disk
{
	std::unique_ptr<floppy_image> image = std::make_unique<floppy_image>(80, 2, floppy_image::FORM_35);
	memory_file mfi;
	u64 cell_bytes = 0;

	hd_disk()
	{
		bench_format builder;
		for (int track = 0; track < 80; ++track)
			for (int head = 0; head < 2; ++head)
			{
				hd_track t(track, head);
				builder.build_pc_track_mfm(track, head, image.get(), HD_CELLS, HD_SECTORS, t.sectors, 84, 80, 50, 22);
				cell_bytes += 4 * image->get_track_cells(track, head).size();
			}
		io_generic io{ &memory_ioprocs, &mfi, 0xff };
		mfi_format().save(&io, image.get());
	}
};

const hd_disk &disk()
{
	static const hd_disk d;
	return d;
}

void BM_BuildPcTrackMfm(benchmark::State &state)
{
	bench_format format;
	floppy_image image(80, 2, floppy_image::FORM_35);
	const hd_track t;
	for (auto _ : state)
	{
		format.build_pc_track_mfm(0, 0, &image, HD_CELLS, HD_SECTORS, t.sectors, 84, 80, 50, 22);
		benchmark::DoNotOptimize(image.get_track_cells(0, 0).data());
	}
	state.counters["tracks"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BuildPcTrackMfm);

void BM_GenerateTrackFromLevels(benchmark::State &state)
{
	std::vector<u32> levels;
	const hd_track t;
	for (int i = 0; i < HD_CELLS / 16; ++i)
		bench_fmt::mfm_w(levels, 8, t.bytes[std::size_t(i) % t.bytes.size()], 1000);
	floppy_image image(1, 1, floppy_image::FORM_35);
	for (auto _ : state)
	{
		bench_fmt::generate_track_from_levels(0, 0, levels, 0, &image);
		benchmark::DoNotOptimize(image.get_track_cells(0, 0).data());
	}
	state.counters["tracks"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GenerateTrackFromLevels);

void BM_PllBitstream(benchmark::State &state)
{
	floppy_image &image = *disk().image;
	std::vector<u8> stream(62'500);
	int track_size = 0;
	u64 bits = 0;
	for (auto _ : state)
	{
		bench_fmt::generate_bitstream_from_track(0, 0, 1'000, stream.data(), stream.size(), track_size, &image);
		bits += u64(track_size);
		benchmark::DoNotOptimize(stream.data());
	}
	state.counters["bits"] = benchmark::Counter(double(bits), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PllBitstream);

// Every track of the disk read back, beside the same cells squeezed into the
// first half of each turn so that every track ends in half a turn without a
// transition: the empty tails cost their bits and nothing more. The ratio is
// the tailed disk's time over the plain one's.
void BM_PllEveryTrackWithEmptyTails(benchmark::State &state)
{
	floppy_image &plain = *disk().image;
	static const std::unique_ptr<floppy_image> tailed = [&plain] ()
	{
		auto image = std::make_unique<floppy_image>(80, 2, floppy_image::FORM_35);
		for (int track = 0; track < 80; ++track)
			for (int head = 0; head < 2; ++head)
				for (const u32 cell : plain.get_track_cells(track, head))
					image->get_track_cells(track, head).push_back((cell & floppy_image::MG_MASK) | ((cell & floppy_image::TIME_MASK) / 2));
		return image;
	}();
	std::vector<u8> stream(62'500);
	u64 bits = 0;
	double seconds[2] = { 0, 0 };
	using clock = std::chrono::steady_clock;
	for (auto _ : state)
	{
		floppy_image *const images[2] = { &plain, tailed.get() };
		for (int kind = 0; kind < 2; ++kind)
		{
			const auto start = clock::now();
			for (int track = 0; track < 80; ++track)
				for (int head = 0; head < 2; ++head)
				{
					int track_size = 0;
					bench_fmt::generate_bitstream_from_track(track, head, 1'000, stream.data(), stream.size(), track_size, images[kind]);
					bits += u64(track_size);
					benchmark::DoNotOptimize(stream.data());
				}
			seconds[kind] += std::chrono::duration<double>(clock::now() - start).count();
		}
	}
	state.counters["bits"] = benchmark::Counter(double(bits), benchmark::Counter::kIsRate);
	state.counters["ratio"] = seconds[1] / seconds[0];
}
BENCHMARK(BM_PllEveryTrackWithEmptyTails)->Unit(benchmark::kMillisecond);

void BM_ExtractSectorsMfm(benchmark::State &state)
{
	floppy_image &image = *disk().image;
	std::vector<u8> stream(62'500);
	int track_size = 0;
	bench_fmt::generate_bitstream_from_track(0, 0, 1'000, stream.data(), stream.size(), track_size, &image);
	std::vector<u8> area(50'000);
	bench_fmt::desc_xs sectors[256];
	for (auto _ : state)
	{
		bench_fmt::extract_sectors_from_bitstream_mfm_pc(stream.data(), track_size, sectors, area.data(), int(area.size()));
		benchmark::DoNotOptimize(sectors[1].data);
	}
	state.counters["tracks"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
	state.SetBytesProcessed(s64(state.iterations()) * (track_size / 8));
}
BENCHMARK(BM_ExtractSectorsMfm);

void BM_MfiSave(benchmark::State &state)
{
	const hd_disk &d = disk();
	mfi_format format;
	memory_file out;
	out.bytes.reserve(d.mfi.bytes.size());
	io_generic io{ &memory_ioprocs, &out, 0xff };
	for (auto _ : state)
	{
		out.bytes.clear();
		out.position = 0;
		format.save(&io, d.image.get());
	}
	state.SetBytesProcessed(s64(state.iterations()) * s64(d.cell_bytes));
	state.SetLabel("uncompressed cell bytes");
}
BENCHMARK(BM_MfiSave)->Unit(benchmark::kMillisecond);

void BM_MfiLoad(benchmark::State &state)
{
	const hd_disk &d = disk();
	mfi_format format;
	memory_file in = d.mfi;
	io_generic io{ &memory_ioprocs, &in, 0xff };
	floppy_image image(80, 2, floppy_image::FORM_35);
	for (auto _ : state)
		benchmark::DoNotOptimize(format.load(&io, floppy_image::FORM_35, &image));
	state.SetBytesProcessed(s64(state.iterations()) * s64(d.cell_bytes));
	state.SetLabel("uncompressed cell bytes");
}
BENCHMARK(BM_MfiLoad)->Unit(benchmark::kMillisecond);

// The bar of the loader: reading the same file through the handle and
// inflating every track into one buffer, over the time of the load.
void BM_MfiLoadVsRead(benchmark::State &state)
{
	const hd_disk &d = disk();
	mfi_format format;
	memory_file in = d.mfi;
	io_generic io{ &memory_ioprocs, &in, 0xff };
	floppy_image image(80, 2, floppy_image::FORM_35);
	std::vector<u8> table(32 + 16 * 160);
	std::vector<u8> compressed;
	std::vector<u8> cells;
	double load_seconds = 0, read_seconds = 0;
	using clock = std::chrono::steady_clock;
	for (auto _ : state)
	{
		const auto start = clock::now();
		benchmark::DoNotOptimize(format.load(&io, floppy_image::FORM_35, &image));
		const auto loaded = clock::now();

		io_generic_read(&io, table.data(), 0, table.size());
		for (std::size_t e = 0; e < 160; ++e)
		{
			const u8 *const entry = table.data() + 32 + (16 * e);
			u32 words[4];
			std::memcpy(words, entry, sizeof(words));
			compressed.resize(words[1]);
			io_generic_read(&io, compressed.data(), words[0], words[1]);
			cells.resize(words[2]);
			uLongf size = words[2];
			uncompress(cells.data(), &size, compressed.data(), words[1]);
		}
		benchmark::DoNotOptimize(cells.data());
		const auto read = clock::now();
		load_seconds += std::chrono::duration<double>(loaded - start).count();
		read_seconds += std::chrono::duration<double>(read - loaded).count();
	}
	state.counters["ratio"] = read_seconds / load_seconds;
}
BENCHMARK(BM_MfiLoadVsRead)->Unit(benchmark::kMillisecond);

} // anonymous namespace
} // namespace floppy_track_bench
