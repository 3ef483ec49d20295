// The cell-stream and flux formats: HFE and HxC MFM saves of an 84 x 2 disk
// in PLL windows/s, IPF track generation, DFI load per track and the
// description language's Amiga track; the HFE load is also measured against
// reading the same file and expanding its bits into cell positions alone.
#include "dfi_dsk.h"
#include "hxchfe.h"
#include "hxcmfm_dsk.h"
#include "ipf_dsk.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

// named, as benchmark sources are compiled in batches
namespace floppy_flux_formats_bench {
namespace {

// Measures savers, loaders and track generators on images built in memory, with files kept on
// temporary streams. plain_format fills in the abstract format interface with stubs, so that the
// base class's track builders can be called without a real file format. dd_disk uses it to make
// the disks for the save benchmarks and the HFE comparison, while the IPF and DFI benchmarks lay
// out their input byte by byte. Input is prepared before the timed loop, and the rates multiply
// the iterations by the work in each one.
class plain_format : public floppy_image_format_t
{
public:
	int identify(io_generic *, u32) override { return 0; }
	bool load(io_generic *, u32, floppy_image *) override { return false; }
	const char *name() const override { return "plain"; }
	const char *description() const override { return "Plain tracks"; }
	const char *extensions() const override { return "trk"; }
	bool supports_save() const override { return false; }
};

constexpr int DD_CELLS = 100'000;
constexpr int DD_SECTORS = 9;

// a file on a temporary stream behind the image handle
struct temp_file
{
	// Must stay ahead of io, whose initialiser takes this handle.
	std::FILE *file = std::tmpfile();
	io_generic io{ &stdio_ioprocs_noclose, file, 0xff };

	temp_file() = default;
	// The destructor closes the file, so a copy would close it a second time.
	temp_file(const temp_file &) = delete;
	~temp_file() { if (file) std::fclose(file); }
};

// Formats both heads of the first tracks cylinders and leaves the rest of the 84 untouched. The
// caller owns the image.
std::unique_ptr<floppy_image> dd_disk(int tracks)
{
	auto image = std::make_unique<floppy_image>(84, 2, floppy_image::FORM_35);
	plain_format builder;
	std::vector<u8> bytes(DD_SECTORS * 512);
	floppy_image_format_t::desc_pc_sector sectors[DD_SECTORS];
	for (int track = 0; track < tracks; ++track)
		for (int head = 0; head < 2; ++head)
		{
			for (std::size_t i = 0; i < bytes.size(); ++i)
				bytes[i] = u8((i * 29) ^ (i >> 7) ^ std::size_t(track * 3 + head));
			// The descriptors point into bytes, which is refilled for each track, so they are good
			// only until the next pass of the loop.
			for (int s = 0; s < DD_SECTORS; ++s)
				sectors[s] = { u8(track), u8(head), u8(s + 1), 2, 512, bytes.data() + (s * 512), false, false };
			builder.build_pc_track_mfm(track, head, image.get(), DD_CELLS, DD_SECTORS, sectors, 84, 80, 50, 22);
		}
	return image;
}

template <class Format>
void save_windows(benchmark::State &state)
{
	// All 84 cylinders are formatted because the rate below counts 84 * 2 * 100,000 = 16,800,000
	// windows a save.
	const auto image = dd_disk(84);
	Format format;
	temp_file out;
	for (auto _ : state)
		benchmark::DoNotOptimize(format.save(&out.io, image.get()));
	state.counters["windows"] = benchmark::Counter(double(state.iterations()) * 84 * 2 * DD_CELLS, benchmark::Counter::kIsRate);
}

void BM_HfeSave(benchmark::State &state) { save_windows<hfe_format>(state); }
BENCHMARK(BM_HfeSave)->Unit(benchmark::kMillisecond);

void BM_HxcMfmSave(benchmark::State &state) { save_windows<mfm_format>(state); }
BENCHMARK(BM_HxcMfmSave)->Unit(benchmark::kMillisecond);

// Stores the high byte first: 800 becomes 00 00 03 20 in hex. The vector must already reach at + 4
// bytes, as nothing is appended.
void put32(std::vector<u8> &v, std::size_t at, u32 value)
{
	for (int i = 0; i < 4; ++i)
		v[at + i] = u8(value >> (24 - (8 * i)));
}

// one track of 11 blocks of 512 coded bytes and gaps of 0x4E, density 3
void BM_IpfTrackGeneration(benchmark::State &state)
{
	constexpr u32 BLOCKS = 11;
	// Eleven 32-byte block descriptors and 16 more zero bytes come first, so the data stream
	// starts at offset 368. That offset is taken before the inserts make the area grow.
	std::vector<u8> area(32 * BLOCKS + 16);
	const std::size_t stream = area.size();
	// The bytes 02 00 are the count of the data bytes that follow, 512 with the high byte first,
	// so they must match the loop below. The zero pushed after the loop ends the stream.
	area.insert(area.end(), { 0x42, 0x02, 0x00 });
	for (int i = 0; i < 512; ++i)
		area.push_back(u8(i * 7));
	area.push_back(0x00);
	for (u32 b = 0; b < BLOCKS; ++b)
	{
		// Each coded byte takes 16 cells, so a block has 8,192 data cells and 800 gap cells, and
		// the eleven together 98,912. They all point to the same stream, so its data is stored
		// once.
		put32(area, 32 * b, 512 * 16);
		put32(area, (32 * b) + 4, 800);
		put32(area, (32 * b) + 24, 0x4e);
		put32(area, (32 * b) + 28, u32(stream));
	}
	ipf_format format;
	floppy_image image(84, 2, floppy_image::FORM_35);
	for (auto _ : state)
	{
		// Set up afresh in each iteration, since generate_track gets a pointer through which it
		// may change the record. The record only borrows area, which has to outlive the call.
		ipf_format::track_info t{};
		t.type = 3;
		t.size_cells = 1;
		t.block_count = BLOCKS;
		t.index_pos[1] = 100;
		t.data = area.data();
		t.data_size = u32(area.size());
		benchmark::DoNotOptimize(format.generate_track(&t, &image));
	}
	state.counters["tracks"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_IpfTrackGeneration);

// 20 tracks of 360 rpm at 25 MHz, intervals of 100, 150 and 200 ticks
void BM_DfiLoad(benchmark::State &state)
{
	constexpr int TRACKS = 20;
	temp_file file;
	std::vector<u8> bytes = { 'D', 'F', 'E', '2' };
	for (int t = 0; t < TRACKS; ++t)
	{
		std::vector<u8> flux;
		u32 total = 0;
		// Stops at the first total of 4,166,000 ticks or more, about one turn at 360 rpm and 25
		// MHz. The steps average 150 ticks, so the loop ends after 27,774 of them with a total of
		// 4,166,100.
		for (int i = 0; total < 4'166'000; ++i)
		{
			const u32 ticks = 100 + (50 * (i % 3));
			flux.push_back(0x7f);
			flux.push_back(u8(ticks - 127));
			total += ticks;
		}
		flux.push_back(0x80 | 50);
		const u32 n = u32(flux.size());
		// A ten-byte header precedes each track: the track number in two bytes, four zeros, then
		// the length of the flux data in four, high byte first. The length is taken after the last
		// push so that it covers the whole stream.
		bytes.insert(bytes.end(), { u8(t >> 8), u8(t), 0, 0, 0, 0, u8(n >> 24), u8(n >> 16), u8(n >> 8), u8(n) });
		bytes.insert(bytes.end(), flux.begin(), flux.end());
	}
	io_generic_write(&file.io, bytes.data(), 0, bytes.size());
	dfi_format format;
	floppy_image image(84, 2, floppy_image::FORM_525);
	for (auto _ : state)
		benchmark::DoNotOptimize(format.load(&file.io, floppy_image::FORM_525, &image));
	state.counters["tracks"] = benchmark::Counter(double(state.iterations()) * TRACKS, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DfiLoad)->Unit(benchmark::kMillisecond);

void BM_GenerateTrackAmiga11(benchmark::State &state)
{
	std::vector<u8> bytes(11 * 512);
	for (std::size_t i = 0; i < bytes.size(); ++i)
		bytes[i] = u8(i * 13);
	floppy_image_format_t::desc_s sectors[11];
	// Each descriptor gives the size, the data, the sector number and a last field left at zero.
	// The numbers run from 0 to 10 and the data stays in bytes for the whole run.
	for (int s = 0; s < 11; ++s)
		sectors[s] = { 512, bytes.data() + (512 * s), u8(s), 0 };
	plain_format format;
	floppy_image image(84, 2, floppy_image::FORM_35);
	for (auto _ : state)
	{
		// Generates the same track of the same image each time, so later iterations replace
		// existing cells.
		format.generate_track(floppy_image_format_t::amiga_11, 0, 0, sectors, 11, 100'000, &image);
		benchmark::DoNotOptimize(image.get_track_cells(0, 0).data());
	}
	state.counters["tracks"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GenerateTrackAmiga11);

// The bar of the loader: reading the same file through the handle and
// turning each side's bits into cell positions in one reused vector, over
// the time of the load.
void BM_HfeLoadVsRead(benchmark::State &state)
{
	const auto disk = dd_disk(80);
	temp_file file;
	hfe_format().save(&file.io, disk.get());
	hfe_format format;
	floppy_image image(80, 2, floppy_image::FORM_35);
	// The track list sits at byte 512 of the file with four bytes a cylinder, so 80 cylinders use
	// its first 320 bytes.
	u8 list[512];
	std::vector<u8> area;
	std::vector<u32> positions;
	double load_seconds = 0, read_seconds = 0;
	using clock = std::chrono::steady_clock;
	for (auto _ : state)
	{
		const auto start = clock::now();
		benchmark::DoNotOptimize(format.load(&file.io, floppy_image::FORM_35, &image));
		const auto loaded = clock::now();

		io_generic_read(&file.io, list, 512, sizeof(list));
		for (int c = 0; c < 80; ++c)
		{
			// The offset is stored in units of 512 bytes, low byte first: a value of 2 means byte
			// 1024. The length next to it is in bytes and covers both sides.
			const u32 offset = u32(list[4 * c] | (list[(4 * c) + 1] << 8)) * 512;
			const u32 length = u32(list[(4 * c) + 2] | (list[(4 * c) + 3] << 8));
			area.resize(length);
			io_generic_read(&file.io, area.data(), offset, length);
			for (int head = 0; head < 2; ++head)
			{
				// Clearing keeps the vector's capacity, so after the first tracks the baseline
				// spends little on allocation.
				positions.clear();
				u32 t = 0;
				// The sides alternate in runs of 256 bytes. Head 0 reads bytes 0 to 255, then
				// jumps by 257 from 255 to 512; head 1 starts at 256 and goes from 511 to 768.
				// Each byte is eight cells of 2000, lowest bit first, hence the step of 16,000.
				for (u32 k = 256 * head; k < length; k = ((k % 256) == 255) ? (k + 257) : (k + 1), t += 16'000)
					for (int bit = 0; bit < 8; ++bit)
						if (area[k] & (1 << bit))
							positions.push_back(t + (bit * 2000));
				benchmark::DoNotOptimize(positions.data());
			}
		}
		const auto read = clock::now();
		load_seconds += std::chrono::duration<double>(loaded - start).count();
		read_seconds += std::chrono::duration<double>(read - loaded).count();
	}
	// Above 1, the load took less time than the bare read and expansion.
	state.counters["ratio"] = read_seconds / load_seconds;
}
BENCHMARK(BM_HfeLoadVsRead)->Unit(benchmark::kMillisecond);

} // anonymous namespace
} // namespace floppy_flux_formats_bench
