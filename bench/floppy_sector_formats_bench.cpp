// The sector image formats: the load of an 80 x 2 disk of 9 x 512-byte
// sectors per format in tracks/s, LZHUF decoding in bytes/s, and the DSK
// load against reading the same file and building its tracks from the raw
// sectors alone.
#include "cqm_dsk.h"
#include "d88_dsk.h"
#include "dsk_dsk.h"
#include "imd_dsk.h"
#include "td0_dsk.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

// named, as benchmark sources are compiled in batches
namespace floppy_sector_formats_bench {
namespace {

// Lays out the same disk contents in five sector image formats and times how fast each handler
// turns them into tracks. The builders share these dimensions and data_byte, so the sector data is
// the same in each format and the track rates can be compared. load_bench takes a finished image,
// wraps it in a memory file and loads it repeatedly into one floppy_image. The LZHUF benchmark
// bypasses the images and feeds a decoder directly, and the last benchmark sets the DSK load
// against a plain rebuild from the same bytes.
constexpr int TRACKS = 80;
constexpr int HEADS = 2;
constexpr int SECTORS = 9;
constexpr int SECTOR_BYTES = 512;
// A 256-byte track header and nine sectors make 4,864 bytes. It has to stay a multiple of 256,
// because the disk header stores only its high byte, here 19.
constexpr int TRACK_BLOCK = 256 + SECTORS * SECTOR_BYTES;

// Mixes the position into the byte so that neighbouring sectors differ: track 1, head 1, sector 1,
// byte 0 gives 7 ^ 3 ^ 11 = 15. The pattern repeats every 256 bytes of a sector.
u8 data_byte(int track, int head, int sector, int i) { return u8((track * 7) ^ (head * 3) ^ (sector * 11) ^ i); }

std::vector<u8> edsk_image()
{
	std::vector<u8> file(256, 0);
	// The 34 bytes are the text without its terminating zero.
	std::memcpy(file.data(), "EXTENDED CPC DSK File\r\nDisk-Info\r\n", 34);
	file[0x30] = TRACKS;
	file[0x31] = HEADS;
	// One size byte a track in file order, cylinder first and then head. The 160 entries from 0x34
	// end at 0xD3, inside the 256-byte header.
	for (int k = 0; k < TRACKS * HEADS; ++k)
		file[0x34 + k] = TRACK_BLOCK >> 8;
	for (int t = 0; t < TRACKS; ++t)
		for (int h = 0; h < HEADS; ++h)
		{
			const std::size_t at = file.size();
			// Growing the vector may move its storage, so pointers into this track are taken only
			// afterwards.
			file.resize(at + TRACK_BLOCK, 0);
			std::memcpy(&file[at], "Track-Info\r\n", 12);
			file[at + 0x14] = 2;
			file[at + 0x15] = SECTORS;
			file[at + 0x16] = 0x52;
			for (int s = 0; s < SECTORS; ++s)
			{
				// Sector records of 8 bytes start at 0x18 of the track header, and nine of them
				// end before 0x60. The data begins at 256, in the same order as the records.
				u8 *const r = &file[at + 0x18 + 8 * s];
				r[0] = u8(t); r[1] = u8(h); r[2] = u8(s + 1); r[3] = 2;
				r[6] = SECTOR_BYTES & 0xff; r[7] = SECTOR_BYTES >> 8;
				for (int i = 0; i < SECTOR_BYTES; ++i)
					file[at + 256 + s * SECTOR_BYTES + i] = data_byte(t, h, s, i);
			}
		}
	return file;
}

std::vector<u8> d88_image()
{
	// The header is 0x20 bytes followed by 164 four-byte track offsets, 688 bytes in all. The 160
	// tracks used here leave the last four offsets at zero.
	std::vector<u8> file(0x2b0, 0);
	for (int t = 0; t < TRACKS; ++t)
		for (int h = 0; h < HEADS; ++h)
		{
			const u32 at = u32(file.size());
			// Copies the offset in the host's byte order, which gives the file's low-byte-first
			// order on a little-endian host. The first track is at 688.
			std::memcpy(&file[0x20 + 4 * (t * HEADS + h)], &at, 4);
			for (int s = 0; s < SECTORS; ++s)
			{
				const std::size_t r = file.size();
				file.resize(r + 16 + SECTOR_BYTES, 0);
				file[r] = u8(t); file[r + 1] = u8(h); file[r + 2] = u8(s + 1); file[r + 3] = 2;
				file[r + 4] = SECTORS;
				file[r + 14] = SECTOR_BYTES & 0xff; file[r + 15] = SECTOR_BYTES >> 8;
				for (int i = 0; i < SECTOR_BYTES; ++i)
					file[r + 16 + i] = data_byte(t, h, s, i);
			}
		}
	file[0x1b] = 0x10;
	// The total is known only once the last sector is in: 688 + 1,440 * 528 = 761,008 bytes.
	const u32 size = u32(file.size());
	std::memcpy(&file[0x1c], &size, 4);
	return file;
}

std::vector<u8> imd_image()
{
	const char comment[] = "IMD 1.18: bench\r\n\x1a";
	// The 0x1A byte ends the comment, and the -1 drops the string's terminating zero, which would
	// otherwise be read as the start of the first track.
	std::vector<u8> file(comment, comment + sizeof(comment) - 1);
	for (int t = 0; t < TRACKS; ++t)
		for (int h = 0; h < HEADS; ++h)
		{
			// Mode, cylinder, head, sector count and size code, followed by the map of sector
			// numbers. The sector data must come in the order of that map.
			const u8 header[5] = { 5, u8(t), u8(h), SECTORS, 2 };
			file.insert(file.end(), header, header + 5);
			for (int s = 0; s < SECTORS; ++s)
				file.push_back(u8(s + 1));
			for (int s = 0; s < SECTORS; ++s)
			{
				// Type 1 announces a full sector of plain data; a compressed sector would carry a
				// single fill byte.
				file.push_back(1);
				for (int i = 0; i < SECTOR_BYTES; ++i)
					file.push_back(data_byte(t, h, s, i));
			}
		}
	return file;
}

std::vector<u8> td0_image()
{
	std::vector<u8> file = { 'T', 'D', 0, 0, 0x15, 2, 4, 0, 0, HEADS, 0, 0 };
	for (int t = 0; t < TRACKS; ++t)
		for (int h = 0; h < HEADS; ++h)
		{
			const u8 header[4] = { SECTORS, u8(t), u8(h), 0 };
			file.insert(file.end(), header, header + 4);
			for (int s = 0; s < SECTORS; ++s)
			{
				// The stored length is 513, written as 01 02, because it also counts the encoding
				// byte that closes this array. Encoding 0 means that the 512 bytes follow as they
				// are.
				const u8 id[9] = { u8(t), u8(h), u8(s + 1), 2, 0, 0, (SECTOR_BYTES + 1) & 0xff, (SECTOR_BYTES + 1) >> 8, 0 };
				file.insert(file.end(), id, id + 9);
				for (int i = 0; i < SECTOR_BYTES; ++i)
					file.push_back(data_byte(t, h, s, i));
			}
		}
	// A sector count of 255 in place of a track header marks the end of the disk.
	file.insert(file.end(), { 255, 0, 0, 0 });
	return file;
}

std::vector<u8> cqm_image()
{
	std::vector<u8> file(133, 0);
	file[0] = 'C'; file[1] = 'Q'; file[2] = 0x14;
	file[3] = SECTOR_BYTES & 0xff; file[4] = SECTOR_BYTES >> 8;
	file[0x10] = SECTORS;
	file[0x12] = HEADS;
	file[0x59] = 1;
	file[0x5b] = TRACKS;
	for (int t = 0; t < TRACKS; ++t)
		for (int h = 0; h < HEADS; ++h)
			for (int s = 0; s < SECTORS; ++s)
			{
				// A positive length, low byte first, introduces that many literal bytes, so each
				// sector is stored as one uncompressed run of 512.
				file.insert(file.end(), { SECTOR_BYTES & 0xff, SECTOR_BYTES >> 8 });
				for (int i = 0; i < SECTOR_BYTES; ++i)
					file.push_back(data_byte(t, h, s, i));
			}
	return file;
}

template <class Format>
void load_bench(benchmark::State &state, std::vector<u8> bytes)
{
	Format format;
	// Takes over the bytes without a copy. The io handle points to this object, so it has to stay
	// in place while loads run.
	io_memory_file in{ std::move(bytes) };
	io_generic io{ &memory_ioprocs, &in, 0xff };
	floppy_image image(84, 2, floppy_image::FORM_35);
	for (auto _ : state)
		benchmark::DoNotOptimize(format.load(&io, floppy_image::FORM_35, &image));
	state.counters["tracks"] = benchmark::Counter(double(state.iterations()) * TRACKS * HEADS, benchmark::Counter::kIsRate);
}

void BM_DskLoad(benchmark::State &state) { load_bench<dsk_format>(state, edsk_image()); }
void BM_D88Load(benchmark::State &state) { load_bench<d88_format>(state, d88_image()); }
void BM_ImdLoad(benchmark::State &state) { load_bench<imd_format>(state, imd_image()); }
BENCHMARK(BM_DskLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_D88Load)->Unit(benchmark::kMillisecond);
void BM_Td0Load(benchmark::State &state) { load_bench<td0_format>(state, td0_image()); }
void BM_CqmLoad(benchmark::State &state) { load_bench<cqm_format>(state, cqm_image()); }
BENCHMARK(BM_ImdLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Td0Load)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CqmLoad)->Unit(benchmark::kMillisecond);

// LZHUF over 64 KiB of arbitrary input, which decodes like any other: the
// figure is decoded bytes per second
void BM_Lzhuf(benchmark::State &state)
{
	io_memory_file in{ std::vector<u8>(12 + 65'536) };
	u32 x = 0x12345678;
	for (std::size_t i = 12; i < in.bytes.size(); ++i)
	{
		// A linear congruential step that wraps at 32 bits. The top byte is used because the low
		// bits of such a generator repeat after short periods. The fixed seed gives the same input
		// on each run.
		x = x * 1103515245 + 12345;
		in.bytes[i] = u8(x >> 24);
	}
	io_generic io{ &memory_ioprocs, &in, 0xff };
	std::vector<u8> out(4 << 20);
	auto decoder = std::make_unique<td0dsk_t>(&io);
	s64 bytes = 0;
	for (auto _ : state)
	{
		// The decoder is set up again before each pass, and the bytes counted are those Decode
		// reports, not the size of the 4 MiB buffer.
		decoder->init_Decode();
		bytes += decoder->Decode(out.data(), int(out.size()));
	}
	state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_Lzhuf)->Unit(benchmark::kMillisecond);

// The bar of the DSK handler: reading the file through the handle and
// building the same tracks from its raw sectors, over the time of the load.
void BM_DskLoadVsRead(benchmark::State &state)
{
	dsk_format format;
	io_memory_file in{ edsk_image() };
	io_generic io{ &memory_ioprocs, &in, 0xff };
	floppy_image image(84, 2, floppy_image::FORM_35);
	// The baseline builds into an image of its own, so neither side works on tracks left by the
	// other.
	floppy_image built(84, 2, floppy_image::FORM_35);
	std::vector<u8> file(in.bytes.size());
	floppy_image_format_t::desc_pc_sector sectors[SECTORS];
	double load_seconds = 0, read_seconds = 0;
	using clock = std::chrono::steady_clock;
	for (auto _ : state)
	{
		const auto start = clock::now();
		benchmark::DoNotOptimize(format.load(&io, floppy_image::FORM_35, &image));
		const auto loaded = clock::now();

		io_generic_read(&io, file.data(), 0, file.size());
		for (int t = 0; t < TRACKS; ++t)
			for (int h = 0; h < HEADS; ++h)
			{
				// Finds a track by arithmetic alone, as all blocks have the same size: cylinder 1,
				// head 0 is at 256 + 2 * 4,864 = 9,984.
				const u8 *const block = &file[256 + std::size_t(t * HEADS + h) * TRACK_BLOCK];
				for (int s = 0; s < SECTORS; ++s)
				{
					const u8 *const r = block + 0x18 + 8 * s;
					// The ids come from the file's sector records, while the data is only pointed
					// to inside file, which keeps its size throughout the loop.
					sectors[s] = { r[0], r[1], r[2], r[3], SECTOR_BYTES, block + 256 + s * SECTOR_BYTES, false, false };
				}
				format.build_pc_track_mfm(t, h, &built, 105'000, SECTORS, sectors, 0x52, 80, 50, 22);
			}
		const auto read = clock::now();
		load_seconds += std::chrono::duration<double>(loaded - start).count();
		read_seconds += std::chrono::duration<double>(read - loaded).count();
	}
	// The baseline's time over the loader's, both summed over all iterations, so 1 means that
	// parsing the format adds nothing measurable.
	state.counters["ratio"] = read_seconds / load_seconds;
}
BENCHMARK(BM_DskLoadVsRead)->Unit(benchmark::kMillisecond);

} // anonymous namespace
} // namespace floppy_sector_formats_bench
