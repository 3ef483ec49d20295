// The motion decoder in a mini machine: its registers, table loads, stream
// parsing and delivery, checked against the full 64x64 product and against
// libjpeg's own coefficients and decode of a JPEG made here.
#include "cpu/psx/mdec.h"

#include "emu_test_support.h"
#include "mdec_reference.h"
#include "psx_state_test_support.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

using emu_test::mini_machine;
using mdec_reference::ZIGZAG;
using mdec_reference::cosine_table;

// 64 KiB. The helpers take every address modulo this size, so test data may run over the end and
// go on at word 0.
constexpr u32 RAM_BYTES = 0x10000;
constexpr u32 STATUS_DATA = 0x20000000;
// Ends a block, and also serves as the filler that pads a stream to whole words.
constexpr u16 EOB = 0xfe00;

// A macroblock is 16x16 pixels: 768 bytes or 192 words in 24-bit form, 512 bytes or 128 words in
// 15-bit form. The word counts in the tests follow from this.
constexpr u32 DECODE24 = 0x30000000;
constexpr u32 DECODE15 = 0x38000000;
constexpr u32 STP = 0x02000000;
constexpr u32 LOAD_QUANT = 0x40000000;
constexpr u32 LOAD_COS = 0x60000000;

// Six bits of scale above a ten-bit two's complement value: dc(8, -200) is 0x2000 | 0x338 =
// 0x2338.
constexpr u16 dc(int scale, int value) { return u16((scale << 10) | (value & 0x3ff)); }
// The same layout with the number of skipped zeros on top. A run of 63 with the value -512 gives
// 0xfe00, the end code itself, so that pair can't be sent as a coefficient.
constexpr u16 ac(int run, int value) { return u16((run << 10) | (value & 0x3ff)); }

// The transform as the full 64x64 product, wrapping at 32 bits.
std::array<int, 64> idct_full_product(const std::array<int, 64> &cosines, const std::array<int, 64> &coefficients)
{
	std::array<int, 64> output{};
	for (int r = 0; r < 8; r++)
	{
		for (int c = 0; c < 8; c++)
		{
			// Unsigned, because the sum may pass 32 bits and signed overflow would be undefined.
			u32 sum = 0;
			for (int i = 0; i < 8; i++)
				for (int j = 0; j < 8; j++)
					sum += u32(coefficients[8 * i + j]) * u32((cosines[8 * j + c] * cosines[8 * i + r]) >> 9);
			// The cosines carry 15 fraction bits each, so a product shifted by 9 keeps 21, and the
			// shift by 23 adds the transform's factor of 1/4. It rounds down: a lone DC of 400
			// gives 400 * 1048533 >> 23 = 49, not 50. The cast brings the sign back before the
			// shift.
			output[8 * r + c] = s32(sum) >> 23;
		}
	}
	return output;
}

// Moves the signed sample to the middle of the byte range, so 0 becomes 128, and saturates at both
// ends.
int clamp8(int value) { return std::clamp(value + 128, 0, 255); }

// 24-bit pixels of six transformed blocks, Cr, Cb, Y1-Y4
std::vector<u8> colour_convert24(const std::array<std::array<int, 64>, 6> &blocks)
{
	std::vector<u8> pixels;
	for (int y = 0; y < 16; y++)
	{
		for (int x = 0; x < 16; x++)
		{
			// Picks one of the four luminance blocks, then the sample in it: x = 9, y = 3 reads
			// block 3, entry 25. The chroma blocks cover all 16x16 pixels, so the same pixel reads
			// their entry 12, shared by a 2x2 square.
			const int yv = blocks[2 + (y / 8) * 2 + x / 8][(y % 8) * 8 + x % 8];
			const int cr = blocks[0][(y / 2) * 8 + x / 2];
			const int cb = blocks[1][(y / 2) * 8 + x / 2];
			pixels.push_back(u8(clamp8(yv + ((cr * 1435) >> 10))));
			// Each chroma term is rounded down on its own before the sum. With cb = 1 and cr = -1
			// the terms are -1 and 0, while one shift of the joined product would give 0.
			pixels.push_back(u8(clamp8(yv + ((cb * -351) >> 10) + ((cr * -731) >> 10))));
			pixels.push_back(u8(clamp8(yv + ((cb * 1814) >> 10))));
		}
	}
	return pixels;
}

// Runs one decoder on a block of RAM owned by the fixture. A test loads the tables, sends a
// command with a stream, then fetches pixels; the stream is decoded only while words are fetched.
// Internal state is checked through the items the decoder registers for saving.
class MdecFixture : public ::testing::Test
{
protected:
	mini_machine m{ [] (machine_config &config, device_t &) { config.device_add("mdec", PSX_MDEC, 0); } };
	psxmdec_device *mdec = nullptr;
	std::vector<u32> ram = std::vector<u32>(RAM_BYTES / 4, 0);
	// Points into the vector above, so ram has to be declared first and must not be resized.
	psxdma_ram view{ ram.data(), RAM_BYTES };

	void SetUp() override
	{
		m.start();
		mdec = &m.device<psxmdec_device>("mdec");
	}

	address_space &space() { return m.machine().dummy_space(); }
	void command(u32 value) { mdec->write(space(), 0, value); }
	u32 status() { return mdec->read(space(), 1); }

	// a saved item of the decoder, by its name
	template <typename T = u32>
	T *item(const char *name)
	{
		// The leading slash makes the whole last part of the name match, not just its tail.
		const std::string suffix = std::string("/") + name;
		save_manager &save = m.machine().save();
		for (int i = 0; i < save.registration_count(); i++)
		{
			void *base;
			u32 size, count, blocks, stride;
			const std::string full = save.indexed_item(i, base, size, count, blocks, stride);
			// The pointer leads to the decoder's live storage and is cast unchecked, so T has to
			// be the item's real type, such as int for the tables.
			if (full.size() >= suffix.size() && full.compare(full.size() - suffix.size(), suffix.size(), suffix) == 0)
				return static_cast<T *>(base);
		}
		ADD_FAILURE() << "no saved item " << name;
		return nullptr;
	}

	void put_words(u32 address, const std::vector<u32> &words)
	{
		for (size_t k = 0; k < words.size(); k++)
			ram[((address + 4 * k) % RAM_BYTES) / 4] = words[k];
	}

	// halfwords from address on, padded with filler to whole words; the
	// word count to send
	int put_halfwords(u32 address, std::vector<u16> halfwords)
	{
		// Transfers count whole words, so five halfwords go out as six, in three words.
		if (halfwords.size() % 2)
			halfwords.push_back(EOB);
		for (size_t k = 0; k < halfwords.size(); k++)
		{
			const u32 at = u32((address + 2 * k) % RAM_BYTES);
			// The halfword at the lower address sits in the low half: address 0x1002 shifts by 16.
			// The start need only be even, not word aligned, and the other half of the word is
			// kept.
			const int shift = (at & 2) * 8;
			u32 &word = ram[at / 4];
			word = (word & ~(0xffffU << shift)) | (u32(halfwords[k]) << shift);
		}
		return int(halfwords.size() / 2);
	}

	void send(u32 value, u32 address, int words)
	{
		// The command goes first, since it decides whether the transfer fills a table or notes a
		// stream.
		command(value);
		mdec->dma_write(view, address, u32(words));
	}

	void load_tables(const std::array<u8, 64> &y, const std::array<u8, 64> &uv)
	{
		std::vector<u32> words(32);
		// Four entries to a word, lowest byte first, luminance in words 0 to 15 and chroma in 16
		// to 31. Entry 70 is uv[6] and goes to bits 16 to 23 of word 17.
		for (int k = 0; k < 128; k++)
			words[k / 4] |= u32(k < 64 ? y[k] : uv[k - 64]) << (8 * (k % 4));
		put_words(0x8000, words);
		send(LOAD_QUANT, 0x8000, 32);

		// The first transfer has already copied its table, so the same place in RAM can be used
		// again.
		put_words(0x8000, mdec_reference::cosine_words());
		send(LOAD_COS, 0x8000, 32);
	}

	void load_unit_tables()
	{
		// With entries of 1 a DC value reaches the transform unchanged, and so does an AC level at
		// scale 8.
		std::array<u8, 64> ones;
		ones.fill(1);
		load_tables(ones, ones);
	}

	// decodes the halfwords at 0x1000 and fetches words from 0x4000
	std::vector<u32> decode(u32 value, const std::vector<u16> &stream, int words)
	{
		send(value, 0x1000, put_halfwords(0x1000, stream));
		return fetch(0x4000, words);
	}

	// marked words show what the transfer left alone
	std::vector<u32> fetch(u32 address, int words, bool mark = true)
	{
		// Callers pass mark as false when the output overlaps a stream still to be decoded, as the
		// marks would overwrite it.
		for (int k = 0; mark && k < words; k++)
			ram[((address + 4 * k) % RAM_BYTES) / 4] = 0xcccccccc;
		mdec->dma_read(view, address, u32(words));
		std::vector<u32> result(static_cast<size_t>(words), 0);
		for (int k = 0; k < words; k++)
			result[k] = ram[((address + 4 * k) % RAM_BYTES) / 4];
		return result;
	}
};

// Lowest byte first whatever the host's byte order, so that 24-bit pixels crossing word borders
// come out in sequence.
std::vector<u8> bytes_of(const std::vector<u32> &words)
{
	std::vector<u8> bytes;
	for (u32 word : words)
		for (int b = 0; b < 4; b++)
			bytes.push_back(u8(word >> (8 * b)));
	return bytes;
}

// six blocks of DC halfwords only (scale 0), each ended
std::vector<u16> dc_macroblock(const std::array<int, 6> &values)
{
	std::vector<u16> stream;
	for (int value : values)
	{
		// The scale can be 0 because the DC value is multiplied by its table entry alone.
		stream.push_back(dc(0, value));
		stream.push_back(EOB);
	}
	return stream;
}


//**************************************************************************
//  REGISTERS AND TABLES
//**************************************************************************

TEST_F(MdecFixture, DecodeCommandNotesTheDataAndRaisesTheStatus)
{
	m.reset();
	EXPECT_EQ(0U, status());
	EXPECT_EQ(0U, mdec->read(space(), 0));

	// The transfer only notes where the stream lies: 64 words become a size of 256 bytes, and
	// status stays raised until they are used.
	send(DECODE24, 0x1234, 64);
	EXPECT_EQ(STATUS_DATA, status());
	EXPECT_EQ(0U, mdec->read(space(), 0));
	EXPECT_EQ(0U, mdec->read(space(), 2));
	EXPECT_EQ(256U, *item("n_0_size"));
	EXPECT_EQ(0x1234U, *item("n_0_address"));
	EXPECT_EQ(DECODE24, *item("n_0_command"));

	// the control register is only stored
	mdec->write(space(), 1, 0x80000000);
	EXPECT_EQ(0x80000000U, *item("n_1_command"));
	EXPECT_EQ(STATUS_DATA, status());
	EXPECT_EQ(256U, *item("n_0_size"));

	m.reset();
	EXPECT_EQ(0U, status());
	EXPECT_EQ(0U, *item("n_0_size"));
}

TEST_F(MdecFixture, ChannelOneWithoutADecodeCommandWritesNothing)
{
	send(DECODE24, 0x1000, 64);
	// Replaces the command without a transfer, so the noted stream remains but the read finds no
	// decode command. The log shows that command and the 0x100 bytes still waiting.
	command(LOAD_QUANT);
	osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_DEBUG));
	const std::vector<u32> words = fetch(0x4000, 16);
	EXPECT_EQ("mdec1_read no conversion :40000000:00000100:\n", capture.text(OSD_OUTPUT_CHANNEL_DEBUG));
	for (u32 word : words)
		EXPECT_EQ(0xccccccccU, word);
	EXPECT_EQ(STATUS_DATA, status()) << "data remains";
}

TEST_F(MdecFixture, QuantisationLoadsFillOneOrBothTables)
{
	std::vector<u32> words(40);
	// The bytes count up from 1 through all words: word k holds 4k + 1 to 4k + 4. The last byte is
	// 160, so no addition carries into its neighbour.
	for (int k = 0; k < 40; k++)
		words[k] = 0x04030201U + 0x04040404U * u32(k);
	put_words(0x2000, words);

	// Sixteen words are 64 bytes, enough for the luminance table only; the chroma table keeps its
	// zeros.
	send(LOAD_QUANT, 0x2000, 16);
	const int *const y = item<int>("p_n_quantize_y");
	const int *const uv = item<int>("p_n_quantize_uv");
	for (int k = 0; k < 64; k++)
	{
		EXPECT_EQ(k + 1, y[k]) << k;
		EXPECT_EQ(0, uv[k]) << k;
	}

	// Only the first 32 words count. Bytes 65 to 128 fill the chroma table and the eight words
	// behind them are ignored.
	send(LOAD_QUANT, 0x2000, 40);
	for (int k = 0; k < 64; k++)
		EXPECT_EQ(65 + k, uv[k]) << k;
	EXPECT_EQ(0U, status()) << "a table load raises no status";
}

TEST_F(MdecFixture, CosineLoadKeepsSixtyFourEntries)
{
	const std::array<int, 64> cosines = cosine_table();
	EXPECT_EQ(0x5a82, cosines[0]);
	std::vector<u32> words = mdec_reference::cosine_words();
	// Sixteen words too many, of a value that no real entry has (the largest is 32138), so an
	// overrun into the table would show.
	words.resize(48, 0x7fff7fff);
	put_words(0x2000, words);
	send(LOAD_COS, 0x2000, 48);
	// The negative entries also have to match, so the load must extend the sign of each 16-bit
	// half.
	const int *const table = item<int>("p_n_cos");
	for (int k = 0; k < 64; k++)
		EXPECT_EQ(cosines[k], table[k]) << k;
}

TEST_F(MdecFixture, UnknownCommandIsLoggedAfterTheContext)
{
	m.enable_logging();
	send(0x10000000, 0x1000, 16);
	ASSERT_EQ(1U, m.log().size());
	EXPECT_EQ("[:mdec] (no context): mdec unknown command 10000000 00001000 00000010\n", m.log()[0]);
	EXPECT_EQ(0U, status());
}


//**************************************************************************
//  STREAMS
//**************************************************************************

TEST_F(MdecFixture, AllZeroCoefficientsGiveMidGrey)
{
	load_unit_tables();
	const std::vector<u16> zero = dc_macroblock({ 0, 0, 0, 0, 0, 0 });
	// A zero sample becomes 128. In 15-bit form each channel keeps its upper five bits, 16, which
	// makes 0x4210 per pixel and two pixels per word.
	for (u8 byte : bytes_of(decode(DECODE24, zero, 192)))
		ASSERT_EQ(128, byte);
	for (u32 word : decode(DECODE15, zero, 128))
		ASSERT_EQ(0x42104210U, word);
}

TEST_F(MdecFixture, Bit25SetsBit15Of15BitPixelsOnly)
{
	load_unit_tables();
	const std::vector<u16> stream = dc_macroblock({ 100, -200, 300, -400, 50, 0 });
	const std::vector<u32> plain = decode(DECODE15, stream, 128);
	const std::vector<u32> marked = decode(DECODE15 | STP, stream, 128);
	for (int k = 0; k < 128; k++)
	{
		EXPECT_EQ(0U, plain[k] & 0x80008000) << k;
		EXPECT_EQ(plain[k] | 0x80008000, marked[k]) << k;
	}
	EXPECT_EQ(decode(DECODE24, stream, 192), decode(DECODE24 | STP, stream, 192));
}

// sparse blocks through the device against the full product
TEST_F(MdecFixture, TransformMatchesTheFullProduct)
{
	// A fixed seed gives the same streams on each run, so a failing round can be repeated.
	std::mt19937 random(7);
	std::array<u8, 64> qy, quv;
	for (int k = 0; k < 64; k++)
	{
		qy[k] = u8(1 + random() % 40);
		quv[k] = u8(1 + random() % 40);
	}
	load_tables(qy, quv);
	const std::array<int, 64> cosines = cosine_table();

	for (int round = 0; round < 20; round++)
	{
		std::vector<u16> stream;
		std::array<std::array<int, 64>, 6> blocks{};
		for (int block = 0; block < 6; block++)
		{
			// The first two blocks are Cr and Cb and use the chroma table.
			const std::array<u8, 64> &q = (block < 2) ? quv : qy;
			std::array<int, 64> coefficients{};
			const int scale = int(random() % 64);
			const int value = int(random() % 1024) - 512;
			stream.push_back(dc(scale, value));
			coefficients[0] = value * q[0];
			int index = 0;
			for (;;)
			{
				const int run = int(random() % 12);
				// Stops before a run would pass index 63, and at random in one of 16 cases, so
				// blocks of many lengths occur.
				if (index + run + 1 > 63 || random() % 16 == 0)
					break;
				index += run + 1;
				const int level = int(random() % 1024) - 512;
				stream.push_back(ac(run, level));
				// The table is indexed in scan order and the result stored at its natural
				// position: index 2 goes to entry 8. The division truncates towards zero, so level
				// -3 with entry 5 at scale 7 gives -105 / 8 = -13.
				coefficients[ZIGZAG[index]] = level * q[index] * scale / 8;
			}
			stream.push_back(EOB);
			blocks[block] = idct_full_product(cosines, coefficients);
		}
		SCOPED_TRACE(round);
		EXPECT_EQ(colour_convert24(blocks), bytes_of(decode(DECODE24, stream, 192)));
	}
}

TEST_F(MdecFixture, RunPastTheLastIndexEndsTheBlock)
{
	load_unit_tables();
	// Cr ends on a run of 63 whose value is dropped; Cb's DC comes next
	std::vector<u16> stream = { dc(8, 0), ac(63, 0x1ff), dc(8, 400), EOB };
	for (int block = 2; block < 6; block++)
	{
		stream.push_back(dc(8, 0));
		stream.push_back(EOB);
	}
	const std::vector<u8> got = bytes_of(decode(DECODE24, stream, 192));

	std::array<int, 64> cb{};
	cb[0] = 400;
	std::array<std::array<int, 64>, 6> blocks{};
	blocks[1] = idct_full_product(cosine_table(), cb);
	EXPECT_EQ(colour_convert24(blocks), got);
	// The DC of 400 becomes a sample of 49, which adds 49 * 1814 >> 10 = 86 to blue and makes it
	// 214.
	EXPECT_NE(128, got[2]) << "Cb reached blue";
}

TEST_F(MdecFixture, EndInPlaceOfY1KeepsTheLuminanceBlocks)
{
	load_unit_tables();
	// Leaves four distinct luminance blocks in the decoder, with both chroma blocks at zero.
	const std::vector<u8> first = bytes_of(decode(DECODE24, dc_macroblock({ 0, 0, 300, -300, 150, -150 }), 192));
	// Both chroma blocks are sent as zero again, then the end code stands where Y1's DC is due.
	// The luminance blocks of the previous macroblock are therefore converted once more.
	const std::vector<u16> short_stream = { dc(0, 0), EOB, dc(0, 0), EOB, EOB };
	EXPECT_EQ(first, bytes_of(decode(DECODE24, short_stream, 192)));
	// Five halfwords and one of filler make 12 bytes.
	EXPECT_EQ(0x1000U + 12, *item("n_0_address")) << "past the end halfword and the filler";
	EXPECT_EQ(0U, *item("n_0_size"));
}

TEST_F(MdecFixture, FillerIsSkippedOnlyWhileDataRemains)
{
	load_unit_tables();
	const std::vector<u16> one = dc_macroblock({ 0, 0, 0, 0, 0, 0 });   // 12 halfwords
	const int words = put_halfwords(0x1000, one);
	// Written straight behind the stream, at byte 24, so only the size sent decides whether it is
	// passed over.
	put_words(0x1000 + 4 * words, { 0xfe00fe00, 0xfe00fe00 });

	// the size ends with the macroblock: the filler behind it stays
	send(DECODE24, 0x1000, words);
	fetch(0x4000, 192);
	EXPECT_EQ(0x1000U + 24, *item("n_0_address"));
	EXPECT_EQ(0U, *item("n_0_size"));

	// with filler inside the size it is passed over
	send(DECODE24, 0x1000, words + 2);
	fetch(0x4000, 192);
	EXPECT_EQ(0x1000U + 32, *item("n_0_address"));
	EXPECT_EQ(0U, *item("n_0_size"));
}

TEST_F(MdecFixture, PartialTransfersResumeWhereTheyStopped)
{
	load_unit_tables();
	const std::vector<u16> a = dc_macroblock({ 10, -20, 300, -100, 50, 200 });
	const std::vector<u16> b = dc_macroblock({ -30, 40, -300, 100, -50, 0 });
	// Each macroblock decoded alone gives the words that the split transfers must reproduce.
	const std::vector<u32> whole_a = decode(DECODE15, a, 128);
	const std::vector<u32> whole_b = decode(DECODE15, b, 128);

	std::vector<u16> both = a;
	both.insert(both.end(), b.begin(), b.end());
	send(DECODE15, 0x1000, put_halfwords(0x1000, both));
	// Stops 80 words before the end of the first macroblock. The next fetch of 100 takes those 80
	// and the first 20 of the second, leaving 108.
	const std::vector<u32> first = fetch(0x4000, 48);
	EXPECT_EQ(std::vector<u32>(whole_a.begin(), whole_a.begin() + 48), first);
	const std::vector<u32> rest = fetch(0x4000, 100);
	EXPECT_EQ(std::vector<u32>(whole_a.begin() + 48, whole_a.end()), std::vector<u32>(rest.begin(), rest.begin() + 80));
	EXPECT_EQ(std::vector<u32>(whole_b.begin(), whole_b.begin() + 20), std::vector<u32>(rest.begin() + 80, rest.end()));

	// a new decode command does not drop what is left to deliver
	send(DECODE15, 0x1000, put_halfwords(0x1000, a));
	const std::vector<u32> after = fetch(0x4000, 108);
	EXPECT_EQ(std::vector<u32>(whole_b.begin() + 20, whole_b.end()), after);
}

TEST_F(MdecFixture, RunningOutOfDataClearsTheStatus)
{
	load_unit_tables();
	const std::vector<u16> a = dc_macroblock({ 0, 0, 0, 0, 0, 0 });
	put_halfwords(0x1000, a);
	// The whole macroblock lies in RAM, but the size covers only part of it. Decoding still runs
	// to its end, so 192 words are delivered and the ones after that keep their marks.
	send(DECODE24, 0x1000, 4);   // 16 bytes, fewer than the macroblock's 24
	osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_DEBUG));
	const std::vector<u32> words = fetch(0x4000, 200);
	EXPECT_EQ("ran out of data 00000008\n", capture.text(OSD_OUTPUT_CHANNEL_DEBUG));
	EXPECT_EQ(0x80808080U, words[191]);
	EXPECT_EQ(0xccccccccU, words[192]);
	EXPECT_EQ(0U, status());
	EXPECT_EQ(0U, *item("n_0_size"));

	// stopping with the size overrun reports it as a number
	send(DECODE24, 0x1000, 4);
	capture.clear();
	fetch(0x4000, 192);
	// The size as a signed number: 16 bytes sent less 24 read.
	EXPECT_EQ("ran out of data -8\n", capture.text(OSD_OUTPUT_CHANNEL_DEBUG));
	EXPECT_EQ(0U, status());
}

// Transfers near the end of RAM wrap round to its start, as the bus does.
TEST_F(MdecFixture, EveryAccessStaysInsideRam)
{
	const std::vector<u16> stream = dc_macroblock({ 10, -20, 300, -100, 50, 200 });
	load_unit_tables();
	const std::vector<u32> straight = decode(DECODE24, stream, 192);

	// tables from the last words of RAM onward
	std::vector<u32> quant(32, 0x01010101);
	// All ones, like the tables already loaded, so the picture decoded before stays the right
	// answer. Two words lie before the end of RAM and the rest from its start.
	put_words(RAM_BYTES - 8, quant);
	send(LOAD_QUANT, RAM_BYTES - 8, 200);

	// Three halfwords fit before the end and the other nine continue at address 0. The start is
	// also in the middle of a word.
	const u32 at = RAM_BYTES - 6;
	send(DECODE24, at, put_halfwords(at, stream));
	// Starts four words before the end, so word 4 lands in ram[0]. Marking is off because the
	// marks would destroy the stream.
	const std::vector<u32> wrapped = fetch(RAM_BYTES - 16, 192, false);
	EXPECT_EQ(straight, wrapped);
	EXPECT_EQ(straight[4], ram[0]) << "the output wrapped to word 0";

	// a count far past the end reads round and round without leaving RAM
	send(DECODE24, RAM_BYTES - 4, 0x100000);
	fetch(RAM_BYTES - 4, 4096);
	EXPECT_EQ(STATUS_DATA, status());
}

TEST_F(MdecFixture, StateLoadRebuildsTheProductTable)
{
	load_unit_tables();
	const std::vector<u16> stream = dc_macroblock({ 10, -20, 300, -100, 50, 200 });
	const std::vector<u32> expected = decode(DECODE24, stream, 192);

	int *const cosines = item<int>("p_n_cos");
	const std::vector<int> loaded(cosines, cosines + 64);
	// The transform works from products of the cosines, which the postload recomputes. With zero
	// cosines each sample is 0 and each byte 128, which proves the products were rebuilt.
	std::fill(cosines, cosines + 64, 0);
	m.machine().save().dispatch_postload();
	for (u8 byte : bytes_of(decode(DECODE24, stream, 192)))
		ASSERT_EQ(128, byte);

	std::copy(loaded.begin(), loaded.end(), cosines);
	m.machine().save().dispatch_postload();
	EXPECT_EQ(expected, decode(DECODE24, stream, 192));
}

// A macroblock half delivered, and then one that ends at its first DC
// halfword and so converts the blocks of the one before: both come out of a
// state as they would have without it, loaded back or into a new decoder.
TEST_F(MdecFixture, AStateKeepsTheMacroblockBeingDeliveredAndItsBlocks)
{
	psx_test::close_registration(m.machine());
	load_unit_tables();
	send(DECODE24, 0x1000, put_halfwords(0x1000, dc_macroblock({ 10, -20, 300, -100, 50, 200 })));
	// Takes 48 of 192 words, so the state is saved in the middle of a delivery.
	const std::vector<u32> first = fetch(0x4000, 48);
	const std::vector<u8> state = psx_test::take_state(m.machine());

	// Fetches the 144 words left, then sends a macroblock that ends at once and so repeats the
	// kept blocks. Its stream lies at 0x2000 and has to be written again on each run, as the
	// decoder's state does not carry it. It works on whichever decoder mdec points to.
	auto run_on = [this] {
		std::vector<u32> words = fetch(0x4000, 144);
		send(DECODE24, 0x2000, put_halfwords(0x2000, { EOB, EOB }));
		const std::vector<u32> repeated = fetch(0x5000, 192);
		words.insert(words.end(), repeated.begin(), repeated.end());
		return words;
	};
	const std::vector<u32> straight = run_on();
	// The repeated macroblock begins at word 144 of the result, and its first 48 words are the
	// ones fetched before the state was taken.
	EXPECT_EQ(first, std::vector<u32>(straight.begin() + 144, straight.begin() + 192)) << "the short macroblock repeats the blocks";
	ASSERT_EQ(STATERR_NONE, psx_test::load_state(m.machine(), state));
	EXPECT_EQ(straight, run_on());

	mini_machine other{ [] (machine_config &config, device_t &) { config.device_add("mdec", PSX_MDEC, 0); } };
	other.start();
	psx_test::close_registration(other.machine());
	ASSERT_EQ(STATERR_NONE, psx_test::load_state(other.machine(), state));
	// Redirects the helpers, so run_on now drives the new decoder with the fixture's RAM.
	mdec = &other.device<psxmdec_device>("mdec");
	EXPECT_EQ(straight, run_on()) << "a new decoder";
}

// The loaded blocks at the ends of the transform's range convert as the
// reference does, and a delivery position near the output's end gives only
// the words left before the next macroblock.
TEST_F(MdecFixture, LoadedBlocksAndPositionsAtTheEndsOfTheirRanges)
{
	psx_test::close_registration(m.machine());
	load_unit_tables();
	save_manager &save = m.machine().save();
	const std::string name = "psxmdec/:mdec/0/";
	std::array<std::array<int, 64>, 6> blocks;
	std::vector<u8> state = psx_test::take_state(m.machine());
	for (u32 k = 0; k < 6 * 64; k++)
	{
		// The shift by 23 leaves nine bits, so samples range from -256 to 255. Two of three
		// entries sit at those ends, which makes the conversion saturate; the others run from -32
		// to 31.
		const int value = (k % 3) ? ((k & 1) ? -256 : 255) : int(k % 64) - 32;
		blocks[k / 64][k % 64] = value;
		psx_test::set_value(state, save, name + "p_n_unpacked", k, value);
	}
	ASSERT_EQ(STATERR_NONE, psx_test::load_state(m.machine(), state));
	// The stream ends at its first halfword, so the loaded blocks are converted as they are.
	EXPECT_EQ(colour_convert24(blocks), bytes_of(decode(DECODE24, { EOB, EOB }, 192)));

	// Only the first words of this macroblock are needed, to compare with what follows the
	// leftover output below.
	const std::vector<u32> next = decode(DECODE24, dc_macroblock({ 1, 2, 3, 4, 5, 6 }), 4);
	state = psx_test::take_state(m.machine());
	for (u32 k = 0; k < 8; k++)
		psx_test::set_value(state, save, name + "p_n_output", 760 + k, 0x10 + k);
	// The output holds 768 bytes, so position 760 leaves two words even though the count says 192.
	// The fetch of four must take those two and then the first two of the next macroblock.
	psx_test::set_value(state, save, name + "n_offset", 0, 760);
	psx_test::set_value(state, save, name + "n_decoded", 0, 192);
	ASSERT_EQ(STATERR_NONE, psx_test::load_state(m.machine(), state));
	send(DECODE24, 0x1000, put_halfwords(0x1000, dc_macroblock({ 1, 2, 3, 4, 5, 6 })));
	const std::vector<u32> words = fetch(0x4000, 4);
	EXPECT_EQ((std::vector<u32>{ 0x13121110, 0x17161514, next[0], next[1] }), words);
}


//**************************************************************************
//  AGAINST LIBJPEG
//**************************************************************************

// a 16x16 picture with detail in both directions and in every channel
std::vector<u8> test_picture()
{
	std::vector<u8> rgb;
	for (int y = 0; y < 16; y++)
	{
		for (int x = 0; x < 16; x++)
		{
			// The formulas stay inside a byte, red reaching at most 40 + 150 + 45 = 235, so no
			// cast wraps and adds a hard edge.
			rgb.push_back(u8(40 + 10 * x + 3 * y));
			rgb.push_back(u8(200 - 6 * y + int(20 * std::sin(x * 0.7))));
			rgb.push_back(u8(90 + 4 * ((x * y) % 17)));
		}
	}
	return rgb;
}

using mdec_reference::jpeg_to_mdec;
using mdec_reference::mdec_material;

TEST_F(MdecFixture, DecodesAJpegMacroblockAsLibjpegDoes)
{
	// With the chroma halved both ways, 16x16 pixels are exactly one macroblock.
	const std::vector<u8> jpeg = mdec_reference::jpeg_encode(test_picture(), 16, 16);
	const mdec_material material = jpeg_to_mdec(jpeg);
	load_tables(material.quant_y, material.quant_uv);
	const std::vector<u8> ours = bytes_of(decode(DECODE24, material.stream, 192));
	std::vector<u8> theirs;
	// The exact mode repeats each chroma sample over 2x2 pixels, as the decoder does; smoothed
	// chroma would differ for that reason alone.
	mdec_reference::jpeg_decode(jpeg, true, theirs);
	// Fatal on a mismatch, since the loop below indexes both by the same k.
	ASSERT_EQ(theirs.size(), ours.size());

	double squares = 0;
	int worst = 0;
	for (size_t k = 0; k < ours.size(); k++)
	{
		const int difference = int(ours[k]) - int(theirs[k]);
		worst = std::max(worst, std::abs(difference));
		squares += double(difference) * difference;
	}
	const double mse = squares / double(ours.size());
	// Equal pictures would divide by zero, so they count as 99 dB. A mean square of 4 gives about
	// 42.1 dB, and the limit of 40 allows about 6.5.
	const double psnr = (mse == 0) ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
	std::printf("MDEC against libjpeg: worst difference %d, PSNR %.2f dB over %zu AC+DC halfwords\n", worst, psnr, material.stream.size());
	// Some difference is expected, as the decoder rounds integers at several steps where libjpeg
	// works in floating point.
	EXPECT_LE(worst, 4);
	EXPECT_GT(psnr, 40.0);
	EXPECT_EQ(0U, status()) << "the stream was used up exactly";
}

} // anonymous namespace
