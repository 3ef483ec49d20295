// Motion decoder: macroblocks per second in 15 and 24 bits on typical
// streams, a whole 320x240 frame against the full 64x64 product of the same
// blocks and against libjpeg-turbo decoding that frame as a 4:2:0 JPEG.
#include "cpu/psx/mdec.h"

#include "device/driver.h"
#include "device/gamedrv.h"
#include "device/mconfig.h"
#include "machine/emuopts.h"
#include "machine/machine.h"
#include "machine/main.h"

#include "../tests/devices/cpu/psx/mdec_reference.h"
#include "../tests/emu/machine_access.h"

#include <benchmark/benchmark.h>

#include <array>
#include <random>
#include <vector>

namespace {

using mdec_reference::ZIGZAG;
using mdec_reference::cosine_table;

// All three are in bytes, while the ram vector holds words, so indices into it divide by 4. The
// stream stays far below the output area: at most 21 halfwords for each of 1800 blocks is 75600
// bytes.
constexpr u32 RAM_BYTES = 0x200000;
constexpr u32 STREAM_ADDRESS = 0x10000;
constexpr u32 OUTPUT_ADDRESS = 0x100000;
constexpr int FRAME_MACROBLOCKS = 300;   // 320x240
constexpr u16 EOB = 0xfe00;

// the usual luminance and chrominance tables, in scan order
constexpr u8 QUANT_Y[64] = {
	 2, 16, 19, 22, 26, 27, 29, 34, 16, 16, 22, 24, 27, 29, 34, 37,
	19, 22, 26, 27, 29, 34, 34, 38, 22, 22, 26, 27, 29, 34, 37, 40,
	22, 26, 27, 29, 32, 35, 40, 48, 26, 27, 29, 32, 35, 40, 48, 58,
	26, 27, 29, 34, 38, 46, 56, 69, 27, 29, 35, 38, 46, 56, 69, 83 };

class bench_driver : public driver_device
{
public:
	using driver_device::driver_device;

protected:
	// The constructor of mdec_system looks the device up by this tag.
	void device_add_mconfig(machine_config &config) override { config.device_add("mdec", PSX_MDEC, 0); }
};

DEFINE_DRIVER_TYPE(MDEC_BENCH_DRIVER, bench_driver, "mdecbench", "MDEC Benchmark System")

// one frame of macroblocks, 10-20 coefficients a block
std::vector<u16> frame_stream()
{
	// The fixed seed gives the same stream on each call, so the decoder and the bare transforms
	// work on identical blocks.
	std::mt19937 random(33);
	std::vector<u16> stream;
	for (int macroblock = 0; macroblock < FRAME_MACROBLOCKS; macroblock++)
	{
		for (int block = 0; block < 6; block++)
		{
			const int coefficients = 10 + int(random() % 11);
			// A block opens with its scale, 8, in the top six bits and a signed 10-bit value from
			// -128 to 127 below. A value of -1 gives 0x23ff.
			stream.push_back(u16((8 << 10) | ((int(random() % 256) - 128) & 0x3ff)));
			int index = 0;
			for (int k = 1; k < coefficients && index < 60; k++)
			{
				const int run = int(random() % 3);
				if (index + run + 1 > 63)
					break;
				index += run + 1;
				const int level = int(random() % 13) - 6;
				// The run of skipped zeros sits above the level. A level of 0 is replaced by 1, so
				// each code adds a non-zero coefficient.
				stream.push_back(u16((run << 10) | ((level ? level : 1) & 0x3ff)));
			}
			stream.push_back(EOB);
		}
	}
	return stream;
}

struct mdec_system
{
	// Declared in order of dependence: options, manager, configuration, machine. The view takes
	// the address of ram, so ram has to come before it and must not be resized.
	game_driver driver{ MDEC_BENCH_DRIVER_device_type_record, "0", "", "", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, machine_flags::NONE, "mdecbench" };
	emu_options options;
	emu_test::null_osd osd;
	machine_manager manager{ options, osd };
	machine_config config{ driver, options };
	running_machine machine{ config, manager };
	psxmdec_device &mdec;
	std::vector<u32> ram = std::vector<u32>(RAM_BYTES / 4, 0);
	psxdma_ram view{ ram.data(), RAM_BYTES };
	u32 stream_words = 0;

	mdec_system()
		: mdec(dynamic_cast<psxmdec_device &>(*config.root_device().subdevice("mdec")))
	{
		emu_test::machine_access::start(machine);

		// 128 table bytes are packed four to a word, lowest byte first. The index modulo 64 sends
		// the same table twice, for luminance and for chrominance.
		std::vector<u32> tables(32);
		for (int k = 0; k < 128; k++)
			tables[k / 4] |= u32(QUANT_Y[k % 64]) << (8 * (k % 4));
		// Both tables must be sent before the stream is stored, because send() uses the same RAM
		// area and would overwrite it.
		send(0x40000000, tables);
		send(0x60000000, mdec_reference::cosine_words());

		std::vector<u16> stream = frame_stream();
		// Transfers count whole words, so an odd stream is padded with one more end code.
		if (stream.size() % 2)
			stream.push_back(EOB);
		// The earlier halfword goes into the low half of each word.
		for (size_t k = 0; k < stream.size(); k += 2)
			ram[(STREAM_ADDRESS / 4) + k / 2] = stream[k] | (u32(stream[k + 1]) << 16);
		stream_words = u32(stream.size() / 2);
	}

	void send(u32 command, const std::vector<u32> &words)
	{
		// The command word has to come before the data that belongs to it.
		mdec.write(machine.dummy_space(), 0, command);
		std::copy(words.begin(), words.end(), ram.begin() + STREAM_ADDRESS / 4);
		mdec.dma_write(view, STREAM_ADDRESS, u32(words.size()));
	}

	// one frame in one channel-1 transfer
	void decode_frame(u32 command, int words_per_macroblock)
	{
		// The order is fixed: command, compressed data in, pixels out. The tables sent by the
		// constructor stay in use from frame to frame.
		mdec.write(machine.dummy_space(), 0, command);
		mdec.dma_write(view, STREAM_ADDRESS, stream_words);
		mdec.dma_read(view, OUTPUT_ADDRESS, u32(words_per_macroblock * FRAME_MACROBLOCKS));
	}
};

// macroblocks and frames per second, and with words the channel-1 bytes
void report_frames(benchmark::State &state, int words_per_macroblock = 0)
{
	state.SetItemsProcessed(state.iterations() * FRAME_MACROBLOCKS);
	if (words_per_macroblock)
		state.SetBytesProcessed(state.iterations() * FRAME_MACROBLOCKS * words_per_macroblock * 4);
	state.counters["frames"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void run_frames(benchmark::State &state, u32 command, int words_per_macroblock)
{
	// The machine, tables and stream are set up once, outside the timed loop.
	mdec_system system;
	for (auto _ : state)
	{
		system.decode_frame(command, words_per_macroblock);
		benchmark::ClobberMemory();
	}
	report_frames(state, words_per_macroblock);
}

// 16x16 pixels of 3 bytes are 768 bytes or 192 words a macroblock; in 15 bits, at 2 bytes a pixel,
// they are 128 words.
void BM_MdecFrame24(benchmark::State &state) { run_frames(state, 0x30000000, 192); }
void BM_MdecFrame15(benchmark::State &state) { run_frames(state, 0x38000000, 128); }
BENCHMARK(BM_MdecFrame24)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MdecFrame15)->Unit(benchmark::kMicrosecond);

// channel 1 in the DMA's blocks of 32 words, as games fetch a macroblock
void BM_MdecChannel1Blocks(benchmark::State &state)
{
	mdec_system system;
	for (auto _ : state)
	{
		system.mdec.write(system.machine.dummy_space(), 0, 0x38000000);
		system.mdec.dma_write(system.view, STREAM_ADDRESS, system.stream_words);
		// Four blocks make up one macroblock, and they go to four slots of 128 bytes in turn:
		// block 5 lands at offset 128. Each macroblock overwrites the last one, so the output
		// stays within 512 bytes.
		for (int block = 0; block < FRAME_MACROBLOCKS * 128 / 32; block++)
			system.mdec.dma_read(system.view, OUTPUT_ADDRESS + u32(block % 4) * 128, 32);
		benchmark::ClobberMemory();
	}
	report_frames(state, 128);
}
BENCHMARK(BM_MdecChannel1Blocks)->Unit(benchmark::kMicrosecond);

// the frame's blocks dequantised, with every coefficient in natural order
std::vector<std::array<int, 64>> frame_blocks()
{
	const std::vector<u16> stream = frame_stream();
	std::vector<std::array<int, 64>> blocks;
	for (size_t at = 0; at < stream.size();)
	{
		std::array<int, 64> block{};
		const int scale = stream[at] >> 10;
		// Shifting up by 6 and back down extends the sign of the 10-bit value: 0x23ff becomes
		// 0xffc0 and then -1. This first coefficient is multiplied by its table entry alone,
		// without the scale.
		block[0] = (int(s16(u16(stream[at] << 6))) >> 6) * QUANT_Y[0];
		at++;
		for (int index = 0; stream[at] != EOB; at++)
		{
			// The run is skipped and one more position taken, so a first code with run 2 lands on
			// index 3. The quantiser is indexed in scan order, and ZIGZAG turns the same index
			// into the natural position.
			index += (stream[at] >> 10) + 1;
			block[ZIGZAG[index]] = (int(s16(u16(stream[at] << 6))) >> 6) * QUANT_Y[index] * scale / 8;
		}
		// Steps over the end code. The stream here has no padding, so the next halfword starts a
		// new block or the loop ends.
		at++;
		blocks.push_back(block);
	}
	return blocks;
}

// The transforms alone, without parsing or colour conversion: the full
// 64x64 product, and the decoder's sum over the columns of the non-zero
// coefficients, on the same blocks.
void BM_FullProductFrame(benchmark::State &state)
{
	const std::array<int, 64> cosines = cosine_table();
	// Row 8 * r + c holds the weights of one output sample, and column 8 * i + j belongs to one
	// coefficient. Each entry is the product of two cosines, computed once outside the timing.
	std::vector<int> table(4096);
	for (int r = 0; r < 8; r++)
		for (int c = 0; c < 8; c++)
			for (int i = 0; i < 8; i++)
				for (int j = 0; j < 8; j++)
					table[((8 * r + c) * 8 + i) * 8 + j] = (cosines[8 * j + c] * cosines[8 * i + r]) >> 9;
	const std::vector<std::array<int, 64>> blocks = frame_blocks();

	std::array<int, 64> output{};
	for (auto _ : state)
	{
		for (const std::array<int, 64> &block : blocks)
		{
			for (int o = 0; o < 64; o++)
			{
				// Unsigned arithmetic lets the sum wrap without undefined behaviour. The cast back
				// to signed restores the sign before the shift.
				u32 sum = 0;
				for (int k = 0; k < 64; k++)
					sum += u32(block[k]) * u32(table[o * 64 + k]);
				output[o] = s32(sum) >> 23;
			}
			benchmark::DoNotOptimize(output);
		}
	}
	report_frames(state);
}
BENCHMARK(BM_FullProductFrame)->Unit(benchmark::kMicrosecond);

void BM_ColumnSumFrame(benchmark::State &state)
{
	const std::array<int, 64> cosines = cosine_table();
	std::vector<int> columns(4096);
	// The column form of the table is also prepared before timing starts, so both transform
	// benchmarks measure the sums alone.
	psxmdec_product_columns(cosines.data(), columns.data());

	struct sparse_block
	{
		psxmdec_coefficient coefficients[64];
		int count = 0;
	};
	std::vector<sparse_block> blocks;
	for (const std::array<int, 64> &dense : frame_blocks())
	{
		sparse_block &block = blocks.emplace_back();
		// Zero coefficients are dropped here, outside the timing, and only the first count entries
		// of the array are meaningful.
		for (int k = 0; k < 64; k++)
			if (dense[k] != 0)
				block.coefficients[block.count++] = psxmdec_coefficient{ k, dense[k] };
	}

	std::array<int, 64> output{};
	for (auto _ : state)
	{
		for (const sparse_block &block : blocks)
		{
			psxmdec_idct_columns(columns.data(), block.coefficients, block.count, output.data());
			benchmark::DoNotOptimize(output);
		}
	}
	report_frames(state);
}
BENCHMARK(BM_ColumnSumFrame)->Unit(benchmark::kMicrosecond);

// the decoder's own frame, as a 4:2:0 JPEG at quality 75
std::vector<u8> frame_jpeg()
{
	mdec_system system;
	system.decode_frame(0x30000000, 192);
	std::vector<u8> rgb(320 * 240 * 3);
	const u8 *const output = reinterpret_cast<const u8 *>(&system.ram[OUTPUT_ADDRESS / 4]);
	for (int macroblock = 0; macroblock < FRAME_MACROBLOCKS; macroblock++)
	{
		// A row holds 20 macroblocks, so number 21 starts at x = 16, y = 16. Its 768 bytes are 16
		// lines of 48, and each line is copied to its place in the 320-pixel picture.
		const int x0 = (macroblock % 20) * 16;
		const int y0 = (macroblock / 20) * 16;
		for (int y = 0; y < 16; y++)
			std::copy_n(&output[macroblock * 768 + y * 48], 48, &rgb[((y0 + y) * 320 + x0) * 3]);
	}

	return mdec_reference::jpeg_encode(rgb, 320, 240);
}

void BM_LibjpegFrame(benchmark::State &state)
{
	// Decoding the source frame and encoding it as a JPEG happen before the loop, so only the JPEG
	// decoding is timed.
	const std::vector<u8> jpeg = frame_jpeg();
	std::vector<u8> rgb(320 * 240 * 3);
	for (auto _ : state)
	{
		mdec_reference::jpeg_decode(jpeg, false, rgb);
		benchmark::DoNotOptimize(rgb.data());
	}
	report_frames(state);
}
BENCHMARK(BM_LibjpegFrame)->Unit(benchmark::kMicrosecond);

} // anonymous namespace
