// The CD-ROM view: frames read in order through cdrom_read_data from images
// compressed with cdlz, cdzl and cdfl against decoding each of their hunks
// once with read_hunk, frames of a BIN/CUE disc against reading its file in
// frames, the sector parity's generation and verification, and A/V frames of
// 720 x 480 decoded against a bare read_symbol loop over as many symbols.
//
// Closing note, measured on this code (Release, three repetitions, load
// average about 2.2), 2,400 frames in hunks of 8:
//   cdlz  31.60 k frames/s through cdrom_read_data, 31.60 k through read_hunk (1.00x)
//   cdzl  42.32 k vs 42.25 k (1.00x);  cdfl  53.83 k vs 54.32 k (1.01x)
//   BIN/CUE  850 k frames/s against 967 k reading the file in frames (1.14x)
//   A/V 720 x 480, video only: 386 frames/s (2,593 us), a bare read_symbol
//   loop over the same 518,905 symbols 1,942 us (1.34x); with two channels
//   of 1,601 samples 385 frames/s
//   parity: 76.1 k sectors/s generated, 183.7 k verified
#include "avhuff.h"
#include "cdrom.h"
#include "chd.h"
#include "corefile.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// At 8 frames to a hunk these fill exactly 300 hunks, with no partly used one at the end.
constexpr u32 FRAMES = 2400;
constexpr u32 HUNK_FRAMES = 8;

// The process id keeps the files of two simultaneous runs apart.
std::string temp_path(const std::string &name)
{
	return std::string(P_tmpdir) + "/vexo_cdrom_bench_" + std::to_string(getpid()) + "_" + name;
}

// mode 1 sectors of compressible text with intact parity, or a stereo tone
std::vector<u8> disc_frames(bool audio)
{
	// The fixed seed makes every call with the same argument return the same bytes, so separate
	// benchmarks work on equal data.
	std::mt19937 rng(5);
	std::string const words = "frames of a disc compress when their sectors repeat themselves ";
	// Zero-filled, so the part of each frame beyond the sector data needs no further writing.
	std::vector<u8> frames(std::size_t(FRAMES) * CD_FRAME_SIZE, 0);
	for (u32 f = 0; f < FRAMES; f++)
	{
		u8 *const frame = &frames[std::size_t(f) * CD_FRAME_SIZE];
		if (audio)
		{
			for (u32 i = 0; i < CD_MAX_SECTOR_DATA / 2; i++)
			{
				// i / 2 numbers the stereo pair and a sector holds 588 of them, so the phase runs
				// on across sector borders. Even i, the first channel, has twice the base
				// frequency and odd i three times; the 0 to 4 of noise keeps the tone from being
				// perfectly predictable.
				s16 const value = s16(9000 * std::sin(0.021 * ((f * 588 + i / 2) * ((i & 1) + 2))) + (rng() % 5));
				// Samples are stored high byte first.
				frame[2 * i] = u8(u16(value) >> 8);
				frame[2 * i + 1] = u8(value);
			}
			continue;
		}
		static const u8 sync[12] = { 0x00, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x00 };
		std::memcpy(frame, sync, 12);
		// The position is split at 75 frames to the second and 4,500 to the minute: frame 2,399
		// gives 0, 31 and 74.
		frame[12] = u8(f / 4500);
		frame[13] = u8((f / 75) % 60);
		frame[14] = u8(f % 75);
		frame[15] = 1;
		// About one byte in 32 is random. The others step through the 63-character text by 3, so
		// the pattern repeats every 21 bytes, and adding f shifts it from one sector to the next.
		for (u32 i = 0; i < 2048; i++)
			frame[16 + i] = (rng() % 32 == 0) ? u8(rng()) : u8(words[(i * 3 + f) % words.size()]);
		// Has to follow the header and data writes, since the parity is computed from them.
		ecc_generate(frame);
	}
	return frames;
}

// Feeds the compressor from memory through read_source_data. It keeps a reference and no copy, so
// the frames must outlive it.
class memory_compressor : public chd_file_compressor
{
public:
	explicit memory_compressor(const std::vector<u8> &frames) : m_frames(frames) { }

protected:
	u32 read_source_data(void *dest, u64 offset, u32 length) override
	{
		// Without this test an offset past the end would make the unsigned subtraction below wrap
		// to a huge count.
		if (offset >= m_frames.size())
			return 0;
		u32 const count = u32(std::min<u64>(length, m_frames.size() - offset));
		std::memcpy(dest, &m_frames[offset], count);
		return count;
	}

private:
	const std::vector<u8> &m_frames;
};

// one image per codec, made once
struct cd_image
{
	// Compresses the frames into a temporary file, then reopens that file for reading and lays the
	// CD view over it. The codec's number in the name keeps the three images apart. Any failure
	// aborts, as no benchmark could run without its image.
	cd_image(chd_codec_type codec, bool audio) : path(temp_path(std::to_string(codec) + ".chd"))
	{
		std::vector<u8> const frames = disc_frames(audio);
		cdrom_toc toc{};
		toc.numtrks = 1;
		cdrom_track_info &track = toc.tracks[0];
		track.trktype = audio ? CD_TRACK_AUDIO : CD_TRACK_MODE1_RAW;
		track.datasize = CD_MAX_SECTOR_DATA;
		track.subtype = track.pgsub = CD_SUB_NONE;
		track.frames = FRAMES;
		{
			// The scope destroys the compressor before the same path is opened again through chd.
			memory_compressor compressor(frames);
			// A hunk is 8 frames and a unit is one. The other three codec slots stay empty, so no
			// other codec can compete for a hunk.
			if ((compressor.create(path.c_str(), frames.size(), HUNK_FRAMES * CD_FRAME_SIZE, CD_FRAME_SIZE, { codec, CHD_CODEC_NONE, CHD_CODEC_NONE, CHD_CODEC_NONE }) != CHDERR_NONE)
					|| (cdrom_write_metadata(&compressor, &toc) != CHDERR_NONE))
				std::abort();
			compressor.compress_begin();
			double progress, ratio;
			chd_error err;
			// Each call does part of the work; the two codes in the condition mean it is still
			// under way. CHDERR_NONE ends the loop as success, and anything else as failure.
			do
				err = compressor.compress_continue(progress, ratio);
			while ((err == CHDERR_WALKING_PARENT) || (err == CHDERR_COMPRESSING));
			if (err != CHDERR_NONE)
				std::abort();
		}
		if (chd.open(path.c_str()) != CHDERR_NONE)
			std::abort();
		view = cdrom_open(&chd);
		if (!view)
			std::abort();
	}
	~cd_image()
	{
		// The view reads through chd, so it is closed first; the file goes last.
		cdrom_close(view);
		chd.close();
		std::remove(path.c_str());
	}

	std::string path;
	chd_file chd;
	cdrom_file *view = nullptr;
};

// The first call builds all three images, whichever is asked for. Callers fetch theirs before the
// timed loop, so this cost is not measured, and the destructors delete the files at program exit.
cd_image &image_for(int which)
{
	static cd_image cdlz(CHD_CODEC_CD_LZMA, false);
	static cd_image cdzl(CHD_CODEC_CD_ZLIB, false);
	static cd_image cdfl(CHD_CODEC_CD_FLAC, true);
	return (which == 0) ? cdlz : (which == 1) ? cdzl : cdfl;
}

const char *codec_label(int which) { return (which == 0) ? "cdlz" : (which == 1) ? "cdzl" : "cdfl"; }

void BM_cdrom_read_data(benchmark::State &state)
{
	cd_image &image = image_for(int(state.range(0)));
	// The data track is stored as CD_TRACK_MODE1_RAW but requested as CD_TRACK_MODE1; the audio
	// track is requested as stored. The buffer has room for a full sector in both cases.
	u32 const type = (state.range(0) == 2) ? CD_TRACK_AUDIO : CD_TRACK_MODE1;
	std::vector<u8> buffer(CD_MAX_SECTOR_DATA);
	for (auto _ : state)
	{
		// Ascending order puts eight successive reads in the same hunk: frames 0 to 7 lie in hunk
		// 0, frames 8 to 15 in hunk 1.
		for (u32 f = 0; f < FRAMES; f++)
			if (!cdrom_read_data(image.view, f, buffer.data(), type))
				state.SkipWithError("read failed");
		benchmark::DoNotOptimize(buffer.data());
	}
	state.SetLabel(codec_label(int(state.range(0))));
	state.SetItemsProcessed(s64(state.iterations()) * FRAMES);
}

void BM_cdrom_read_hunk(benchmark::State &state)
{
	cd_image &image = image_for(int(state.range(0)));
	std::vector<u8> hunk(image.chd.hunk_size());
	for (auto _ : state)
	{
		// Each hunk is read once per pass. Together they hold the same 2,400 frames, so the item
		// rate compares directly with that of BM_cdrom_read_data.
		for (u32 h = 0; h < image.chd.hunk_total(); h++)
			if (image.chd.read_hunk(h, hunk.data()) != CHDERR_NONE)
				state.SkipWithError("read failed");
		benchmark::DoNotOptimize(hunk.data());
	}
	state.SetLabel(codec_label(int(state.range(0))));
	state.SetItemsProcessed(s64(state.iterations()) * FRAMES);
}

// a BIN/CUE of the audio frames
struct bin_cue
{
	// Only the sector data of each frame is written, so frame f starts at f * CD_MAX_SECTOR_DATA
	// in the BIN, the offset BM_cdrom_bin_file_frames seeks to.
	bin_cue() : bin(temp_path("disc.bin")), cue(temp_path("disc.cue"))
	{
		std::vector<u8> const frames = disc_frames(true);
		std::ofstream out(bin, std::ios::binary);
		for (u32 f = 0; f < FRAMES; f++)
			out.write(reinterpret_cast<const char *>(&frames[std::size_t(f) * CD_FRAME_SIZE]), CD_MAX_SECTOR_DATA);
		// Closing flushes the buffered data, so the BIN is complete before the disc is opened.
		out.close();
		// named from the sheet's own folder
		std::ofstream(cue) << "FILE \"" << bin.substr(bin.find_last_of('/') + 1) << "\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n";
		// The sheet was written through a temporary stream, which closed at the end of its
		// statement, so it is already on disk here.
		view = cdrom_open(cue.c_str());
		if (!view)
			std::abort();
	}
	~bin_cue()
	{
		cdrom_close(view);
		std::remove(bin.c_str());
		std::remove(cue.c_str());
	}

	std::string bin, cue;
	cdrom_file *view = nullptr;
};

// Made on first use and shared by the view and plain file benchmarks, so both read the same BIN;
// its files are deleted at exit.
bin_cue &the_bin_cue()
{
	static bin_cue disc;
	return disc;
}

void BM_cdrom_read_data_bin_cue(benchmark::State &state)
{
	bin_cue &disc = the_bin_cue();
	std::vector<u8> buffer(CD_MAX_SECTOR_DATA);
	for (auto _ : state)
	{
		for (u32 f = 0; f < FRAMES; f++)
			if (!cdrom_read_data(disc.view, f, buffer.data(), CD_TRACK_AUDIO))
				state.SkipWithError("read failed");
		benchmark::DoNotOptimize(buffer.data());
	}
	state.SetItemsProcessed(s64(state.iterations()) * FRAMES);
}

// the same frames read from the file, without the view
void BM_cdrom_bin_file_frames(benchmark::State &state)
{
	bin_cue &disc = the_bin_cue();
	util::core_file::ptr file;
	if (util::core_file::open(disc.bin, OPEN_FLAG_READ, file) != osd_file::error::NONE)
		return state.SkipWithError("no file");
	std::vector<u8> buffer(CD_MAX_SECTOR_DATA);
	for (auto _ : state)
	{
		for (u32 f = 0; f < FRAMES; f++)
		{
			// One seek and one read per frame give this baseline the same request sizes and order
			// as the reads through the view.
			file->seek(s64(f) * CD_MAX_SECTOR_DATA, SEEK_SET);
			if (file->read(buffer.data(), CD_MAX_SECTOR_DATA) != CD_MAX_SECTOR_DATA)
				state.SkipWithError("read failed");
		}
		benchmark::DoNotOptimize(buffer.data());
	}
	state.SetItemsProcessed(s64(state.iterations()) * FRAMES);
}

void BM_cdrom_ecc_generate(benchmark::State &state)
{
	std::vector<u8> sector = disc_frames(false);
	// Keeps frame 0 alone. Every pass then recomputes the same parity over the same sector.
	sector.resize(CD_FRAME_SIZE);
	for (auto _ : state)
	{
		ecc_generate(sector.data());
		benchmark::DoNotOptimize(sector.data());
	}
	state.SetItemsProcessed(state.iterations());
}

void BM_cdrom_ecc_verify(benchmark::State &state)
{
	// disc_frames has already generated the parity, so what is timed is the check of an intact
	// sector.
	std::vector<u8> sector = disc_frames(false);
	sector.resize(CD_FRAME_SIZE);
	for (auto _ : state)
		benchmark::DoNotOptimize(ecc_verify(sector.data()));
	state.SetItemsProcessed(state.iterations());
}

// a 720 x 480 frame of gradients and noise, with two channels of a tone or none
std::vector<u8> av_frame(bool audio)
{
	constexpr s32 width = 720, height = 480;
	std::mt19937 rng(9);
	bitmap_yuy16 bitmap(width, height);
	// The high byte is brightness, the low byte colour: even columns fall from 128 with x, odd
	// ones rise with y. The brightness sum can pass 255, and the cast to u16 drops the excess: at
	// the last pixel 399 + 2 = 401 becomes 145.
	for (s32 y = 0; y < height; y++)
		for (s32 x = 0; x < width; x++)
			bitmap.pix(y, x) = u16((((x + y) / 3 + (rng() % 3)) << 8) | ((x & 1) ? (128 + y / 8) : (128 - x / 16)));
	std::vector<s16> left(1601), right(1601);
	for (std::size_t i = 0; i < left.size(); i++)
	{
		left[i] = s16(9000 * std::sin(0.05 * double(i)));
		right[i] = s16(7000 * std::sin(0.031 * double(i)));
	}
	const s16 *const channels[2] = { left.data(), right.data() };
	std::vector<u8> frame;
	// Without audio both counts are 0, and the channel pointers are passed all the same.
	avhuff_encoder::assemble_data(frame, bitmap, audio ? 2 : 0, audio ? 1601 : 0, channels);
	return frame;
}

struct av_coded
{
	// raw is declared before packed, so its size is known when packed is allocated. Twice the raw
	// size is the room given to the encoder, and packed is cut to the real length afterwards.
	explicit av_coded(bool audio) : raw(av_frame(audio)), packed(raw.size() * 2)
	{
		u32 length;
		avhuff_encoder encoder;
		if (encoder.encode_data(raw.data(), packed.data(), u32(packed.size()), length) != AVHUFF_OK)
			std::abort();
		packed.resize(length);
	}

	std::vector<u8> raw, packed;
};

void BM_avhuff_decode_frame(benchmark::State &state)
{
	static av_coded const coded(state.range(0) != 0);
	avhuff_decoder decoder;
	std::vector<u8> out(coded.raw.size());
	for (auto _ : state)
	{
		if (decoder.decode_data(coded.packed.data(), u32(coded.packed.size()), out.data()) != AVHUFF_OK)
			state.SkipWithError("decode failed");
		benchmark::DoNotOptimize(out.data());
	}
	state.SetLabel(state.range(0) ? "video and audio" : "video");
	state.SetItemsProcessed(state.iterations());
}

// the video's symbols of all three planes under one tree, read back bare
void BM_avhuff_bare_read_symbol(benchmark::State &state)
{
	std::vector<u8> const raw = av_frame(false);
	// With no audio in the frame, the video begins at byte 12.
	const u8 *const video = raw.data() + 12;
	avhuff_encoder::deltarle_encoder planes[3];
	// A row is 720 pixels of two bytes, 1,440 in all. Brightness takes every second byte, 720 a
	// row; each colour plane takes every fourth, 360 a row, from offsets 1 and 3.
	planes[0].rle_and_histo_bitmap(video + 0, 720, 2, 480, 1440);
	planes[1].rle_and_histo_bitmap(video + 1, 360, 4, 480, 1440);
	planes[2].rle_and_histo_bitmap(video + 3, 360, 4, 480, 1440);
	huffman_encode_context<avhuff_encoder::deltarle_encoder::CODES, 16> encoder;
	std::size_t count = 0;
	// All three planes must be counted before the tree is computed, because every symbol written
	// later needs a code in it.
	for (const auto &plane : planes)
		for (u16 symbol : plane.symbols())
		{
			encoder.count_symbol(symbol);
			count++;
		}
	encoder.compute_tree_from_histo();
	// Leaves four bytes for each symbol and 4,096 more for the tree.
	std::vector<u8> stream(count * 4 + 4096);
	bitstream_out out(stream.data(), u32(stream.size()));
	encoder.export_tree_rle(out);
	// Padding to a byte here pairs with align_to_byte in the timed loop; without either one, the
	// decoder would start the symbols at the wrong bit.
	out.flush_to_bytes();
	for (const auto &plane : planes)
		for (u16 symbol : plane.symbols())
			encoder.write_symbol(out, symbol);
	// The last flush writes out the final partial byte and returns the length the stream is cut
	// to.
	stream.resize(out.flush_to_bytes());

	huffman_decode_context<avhuff_encoder::deltarle_encoder::CODES, 16> decoder;
	for (auto _ : state)
	{
		// A new reader starts at the first byte, so the tree import is part of every timed pass
		// along with the symbols.
		bitstream_in in(stream.data(), u32(stream.size()));
		decoder.import_tree_rle(in);
		in.align_to_byte();
		// Summing gives every decoded symbol a use, so the compiler cannot drop the loop; unsigned
		// wraparound does no harm.
		u32 sum = 0;
		for (std::size_t i = 0; i < count; i++)
			sum += decoder.read_symbol(in);
		benchmark::DoNotOptimize(sum);
	}
	state.counters["symbols"] = double(count);
	state.SetItemsProcessed(state.iterations());
}

} // anonymous namespace

BENCHMARK(BM_avhuff_decode_frame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_avhuff_bare_read_symbol)->Unit(benchmark::kMicrosecond);
// The arguments are image_for's indexes: 0 for cdlz, 1 for cdzl, 2 for cdfl.
BENCHMARK(BM_cdrom_read_data)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_cdrom_read_hunk)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_cdrom_read_data_bin_cue)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_cdrom_bin_file_frames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_cdrom_ecc_generate);
BENCHMARK(BM_cdrom_ecc_verify);
