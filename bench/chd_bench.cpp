// Compressed hunk images: hunk decodes against the bare libraries on the same
// streams, sector reads through the hard disk view against decoding each hunk
// once, random sector reads, the compressor at 1, 4 and 15 workers and over a
// parent, and the Huffman decoder's symbols per second.
//
// Closing note, measured on this code (Release, one run, a shared host at a
// load average of about 24), ours against the bare library per hunk:
//   deflate  4,096 B: 12.5 us vs 12.2 us;  19,584 B: 40.2 us vs 40.2 us
//   LZMA     4,096 B: 39.2 us vs 40.9 us;  19,584 B: 160.2 us vs 159.4 us
//   FLAC     4,096 B: 18.7 us vs 17.8 us;  19,584 B: 89.1 us vs 84.7 us (1.05x)
//   Huffman  4,096 B: 24.0 us;  19,584 B: 89.9 us
// 4 MiB of 512-byte sectors read in order 27.3 ms, each hunk decoded once
// 27.8 ms; a random sector 26.6 us; compression (deflate, 8 MiB) 33.6 MB/s on
// 1 worker, 58.5 MB/s on 4, 48.5 MB/s on 15; Huffman decoding 238 M symbols/s.
// Over an 8 MiB parent (Release, three runs, load average about 3.7): the walk
// 302 ms on 1 worker and 91 ms on 4 while each of a parent hunk's 8 windows
// took its own CRC-16 pass, 147 ms and 42 ms with the windows' CRC-16s folded
// from one pass over the units (the whole image 361 -> 204 ms, 124 -> 67 ms).
#include "chd.h"
#include "chdcodec.h"
#include "harddisk.h"
#include "huffman.h"

#include "osdsync.h"

#include <FLAC/stream_decoder.h>
#include <lzma/LzmaDec.h>
#include <zlib.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// compressible bytes: words with some noise, and for FLAC a stereo tone
std::vector<u8> sample_hunk(u32 bytes, unsigned seed)
{
	std::mt19937 rng(seed);
	std::string const words = "hunks of data compress when they repeat themselves, mostly ";
	std::vector<u8> hunk(bytes);
	for (u32 i = 0; i < bytes; i++)
		hunk[i] = (rng() % 16 == 0) ? u8(rng()) : u8(words[(i * 7 / 5 + seed) % words.size()]);
	return hunk;
}

std::vector<u8> tone_hunk(u32 bytes, unsigned seed)
{
	std::vector<u8> hunk(bytes);
	for (u32 i = 0; i < bytes / 2; i++)
	{
		s16 const value = s16(8000 * std::sin(0.013 * (i / 2) * ((i & 1) + 2) + seed) + ((i * 31) % 7));
		hunk[2 * i] = u8(value);
		hunk[2 * i + 1] = u8(u16(value) >> 8);
	}
	return hunk;
}

std::string temp_path(const char *name)
{
	return std::string(P_tmpdir) + "/vexo_chd_bench_" + std::to_string(getpid()) + "_" + name;
}

// an image whose hunk size the codecs take
struct codec_image
{
	explicit codec_image(u32 hunkbytes) : path(temp_path(("codec" + std::to_string(hunkbytes)).c_str()))
	{
		if (chd.create(path.c_str(), hunkbytes, hunkbytes, 4, {}) != CHDERR_NONE)
			std::abort();
	}
	~codec_image() { chd.close(); std::remove(path.c_str()); }
	std::string path;
	chd_file chd;
};

// the same compressed hunks for ours and the bare library
struct streams
{
	streams(chd_codec_type type, u32 hunkbytes) : image(hunkbytes), hunkbytes(hunkbytes)
	{
		std::unique_ptr<chd_compressor> const compressor(chd_codec_list::new_compressor(type, image.chd));
		for (unsigned i = 0; i < 16; i++)
		{
			std::vector<u8> const hunk = (type == CHD_CODEC_FLAC) ? tone_hunk(hunkbytes, i) : sample_hunk(hunkbytes, i);
			std::vector<u8> packed(hunkbytes);
			packed.resize(compressor->compress(hunk.data(), hunkbytes, packed.data()));
			compressed.push_back(packed);
		}
		decompressor.reset(chd_codec_list::new_decompressor(type, image.chd));
	}
	codec_image image;
	u32 hunkbytes;
	std::vector<std::vector<u8>> compressed;
	std::unique_ptr<chd_decompressor> decompressor;
};

void ours(benchmark::State &state, chd_codec_type type)
{
	streams s(type, u32(state.range(0)));
	std::vector<u8> out(s.hunkbytes);
	std::size_t i = 0;
	for (auto _ : state)
	{
		const std::vector<u8> &packed = s.compressed[i++ % s.compressed.size()];
		s.decompressor->decompress(packed.data(), u32(packed.size()), out.data(), s.hunkbytes);
		benchmark::DoNotOptimize(out.data());
	}
	state.SetBytesProcessed(s64(state.iterations()) * s.hunkbytes);
}

void BM_chd_zlib_ours(benchmark::State &state) { ours(state, CHD_CODEC_ZLIB); }
void BM_chd_lzma_ours(benchmark::State &state) { ours(state, CHD_CODEC_LZMA); }
void BM_chd_flac_ours(benchmark::State &state) { ours(state, CHD_CODEC_FLAC); }
void BM_chd_huff_ours(benchmark::State &state) { ours(state, CHD_CODEC_HUFFMAN); }

void BM_chd_zlib_bare(benchmark::State &state)
{
	streams s(CHD_CODEC_ZLIB, u32(state.range(0)));
	z_stream stream{};
	inflateInit2(&stream, -MAX_WBITS);
	std::vector<u8> out(s.hunkbytes);
	std::size_t i = 0;
	for (auto _ : state)
	{
		const std::vector<u8> &packed = s.compressed[i++ % s.compressed.size()];
		inflateReset(&stream);
		stream.next_in = const_cast<Bytef *>(packed.data());
		stream.avail_in = uInt(packed.size());
		stream.next_out = out.data();
		stream.avail_out = s.hunkbytes;
		if (inflate(&stream, Z_FINISH) != Z_STREAM_END)
			state.SkipWithError("inflate failed");
		benchmark::DoNotOptimize(out.data());
	}
	inflateEnd(&stream);
	state.SetBytesProcessed(s64(state.iterations()) * s.hunkbytes);
}

void *lzma_alloc(void *, size_t size) { return std::malloc(size); }
void lzma_free(void *, void *address) { std::free(address); }

void BM_chd_lzma_bare(benchmark::State &state)
{
	streams s(CHD_CODEC_LZMA, u32(state.range(0)));
	// the property block: lc 3, lp 0, pb 2, and the dictionary of the hunk size's rule
	u32 dictionary = 0;
	for (int i = 11; i <= 30 && !dictionary; i++)
	{
		if (s.hunkbytes <= (u32(2) << i)) dictionary = u32(2) << i;
		else if (s.hunkbytes <= (u32(3) << i)) dictionary = u32(3) << i;
	}
	Byte const props[LZMA_PROPS_SIZE] = { 0x5d, Byte(dictionary), Byte(dictionary >> 8), Byte(dictionary >> 16), Byte(dictionary >> 24) };
	ISzAlloc alloc = { lzma_alloc, lzma_free };
	std::vector<u8> out(s.hunkbytes);
	std::size_t i = 0;
	for (auto _ : state)
	{
		const std::vector<u8> &packed = s.compressed[i++ % s.compressed.size()];
		SizeT outlen = s.hunkbytes, inlen = packed.size();
		ELzmaStatus status;
		if (LzmaDecode(out.data(), &outlen, packed.data(), &inlen, props, LZMA_PROPS_SIZE, LZMA_FINISH_END, &status, &alloc) != SZ_OK)
			state.SkipWithError("LzmaDecode failed");
		benchmark::DoNotOptimize(out.data());
	}
	state.SetBytesProcessed(s64(state.iterations()) * s.hunkbytes);
}

// libFLAC over the same frames, behind a stream header, from memory
struct bare_flac
{
	std::vector<u8> input;
	std::size_t position = 0;
	s16 *out = nullptr;
	u32 written = 0;

	static FLAC__StreamDecoderReadStatus read(const FLAC__StreamDecoder *, FLAC__byte buffer[], size_t *bytes, void *data)
	{
		bare_flac &self = *static_cast<bare_flac *>(data);
		std::size_t const now = std::min(*bytes, self.input.size() - self.position);
		std::memcpy(buffer, &self.input[self.position], now);
		self.position += now;
		*bytes = now;
		return now ? FLAC__STREAM_DECODER_READ_STATUS_CONTINUE : FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM;
	}
	static FLAC__StreamDecoderWriteStatus write(const FLAC__StreamDecoder *, const FLAC__Frame *frame, const FLAC__int32 *const buffer[], void *data)
	{
		bare_flac &self = *static_cast<bare_flac *>(data);
		for (u32 i = 0; i < frame->header.blocksize; i++)
		{
			self.out[2 * (self.written + i)] = s16(buffer[0][i]);
			self.out[2 * (self.written + i) + 1] = s16(buffer[1][i]);
		}
		self.written += frame->header.blocksize;
		return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
	}
	static void metadata(const FLAC__StreamDecoder *, const FLAC__StreamMetadata *, void *) { }
	static void error(const FLAC__StreamDecoder *, FLAC__StreamDecoderErrorStatus, void *) { }
};

void BM_chd_flac_bare(benchmark::State &state)
{
	streams s(CHD_CODEC_FLAC, u32(state.range(0)));
	u32 block = s.hunkbytes / 4;
	while (block > 2048)
		block /= 2;
	u8 header[42] = { 'f', 'L', 'a', 'C', 0x80, 0, 0, 0x22, u8(block >> 8), u8(block), u8(block >> 8), u8(block), 0, 0, 0, 0, 0, 0,
			u8(44100 >> 12), u8(44100 >> 4), u8(((44100 << 4) & 0xff) | 2), 0xf0 };
	std::vector<std::vector<u8>> inputs;
	for (const std::vector<u8> &packed : s.compressed)
	{
		std::vector<u8> input(header, header + sizeof(header));
		input.insert(input.end(), packed.begin() + 1, packed.end());
		inputs.push_back(input);
	}
	FLAC__StreamDecoder *const decoder = FLAC__stream_decoder_new();
	std::vector<s16> out(s.hunkbytes / 2);
	bare_flac client;
	client.out = out.data();
	std::size_t i = 0;
	for (auto _ : state)
	{
		client.input = inputs[i++ % inputs.size()];
		client.position = 0;
		client.written = 0;
		FLAC__stream_decoder_init_stream(decoder, bare_flac::read, nullptr, nullptr, nullptr, nullptr, bare_flac::write, bare_flac::metadata, bare_flac::error, &client);
		FLAC__stream_decoder_process_until_end_of_metadata(decoder);
		while (client.written < s.hunkbytes / 4)
			if (!FLAC__stream_decoder_process_single(decoder))
				break;
		FLAC__stream_decoder_finish(decoder);
		benchmark::DoNotOptimize(out.data());
	}
	FLAC__stream_decoder_delete(decoder);
	state.SetBytesProcessed(s64(state.iterations()) * s.hunkbytes);
}

BENCHMARK(BM_chd_zlib_ours)->Arg(4096)->Arg(19584);
BENCHMARK(BM_chd_zlib_bare)->Arg(4096)->Arg(19584);
BENCHMARK(BM_chd_lzma_ours)->Arg(4096)->Arg(19584);
BENCHMARK(BM_chd_lzma_bare)->Arg(4096)->Arg(19584);
BENCHMARK(BM_chd_flac_ours)->Arg(4096)->Arg(19584);
BENCHMARK(BM_chd_flac_bare)->Arg(4096)->Arg(19584);
BENCHMARK(BM_chd_huff_ours)->Arg(4096)->Arg(19584);

// a compressed hard disk image of 4 MiB, 4 KiB hunks of 512-byte sectors
class source_compressor : public chd_file_compressor
{
public:
	explicit source_compressor(const std::vector<u8> &data) : m_data(data) { }

protected:
	u32 read_source_data(void *dest, u64 offset, u32 length) override
	{
		u32 const now = u32(std::min<u64>(length, m_data.size() - offset));
		std::memcpy(dest, &m_data[offset], now);
		return now;
	}

private:
	const std::vector<u8> &m_data;
};

std::vector<u8> disk_source(u32 bytes)
{
	std::vector<u8> data;
	for (unsigned i = 0; data.size() < bytes; i++)
	{
		std::vector<u8> const hunk = sample_hunk(4096, i);
		data.insert(data.end(), hunk.begin(), hunk.end());
	}
	data.resize(bytes);
	return data;
}

chd_error compress_disk(const std::string &path, const std::vector<u8> &data, chd_codec_type codec)
{
	source_compressor compressor(data);
	chd_error err = compressor.create(path.c_str(), data.size(), 4096, 512, { codec, 0, 0, 0 });
	if (err != CHDERR_NONE)
		return err;
	err = compressor.write_metadata(HARD_DISK_METADATA_TAG, 0, util::string_format(HARD_DISK_METADATA_FORMAT, 128, 4, 16, 512));
	if (err != CHDERR_NONE)
		return err;
	compressor.compress_begin();
	double progress, ratio;
	do
		err = compressor.compress_continue(progress, ratio);
	while ((err == CHDERR_COMPRESSING) || (err == CHDERR_WALKING_PARENT));
	return err;
}

struct disk_image
{
	disk_image() : path(temp_path("disk.chd")), data(disk_source(4 << 20))
	{
		if (compress_disk(path, data, CHD_CODEC_ZLIB) != CHDERR_NONE || chd.open(path.c_str()) != CHDERR_NONE)
			std::abort();
		disk = hard_disk_open(&chd);
	}
	~disk_image()
	{
		hard_disk_close(disk);
		chd.close();
		std::remove(path.c_str());
	}
	std::string path;
	std::vector<u8> data;
	chd_file chd;
	hard_disk_file *disk;
};

void BM_chd_harddisk_sequential_sectors(benchmark::State &state)
{
	disk_image image;
	u32 const sectors = u32(image.data.size() / 512);
	u8 sector[512];
	for (auto _ : state)
	{
		for (u32 lba = 0; lba < sectors; lba++)
			if (!hard_disk_read(image.disk, lba, sector))
				state.SkipWithError("sector read failed");
		benchmark::DoNotOptimize(sector);
	}
	state.SetBytesProcessed(s64(state.iterations()) * s64(image.data.size()));
}

void BM_chd_each_hunk_once(benchmark::State &state)
{
	disk_image image;
	std::vector<u8> hunk(4096);
	for (auto _ : state)
	{
		for (u32 hunknum = 0; hunknum < image.chd.hunk_total(); hunknum++)
			if (image.chd.read_hunk(hunknum, hunk.data()) != CHDERR_NONE)
				state.SkipWithError("hunk read failed");
		benchmark::DoNotOptimize(hunk.data());
	}
	state.SetBytesProcessed(s64(state.iterations()) * s64(image.data.size()));
}

void BM_chd_harddisk_random_sectors(benchmark::State &state)
{
	disk_image image;
	u32 const sectors = u32(image.data.size() / 512);
	std::mt19937 rng(5);
	u8 sector[512];
	for (auto _ : state)
	{
		hard_disk_read(image.disk, rng() % sectors, sector);
		benchmark::DoNotOptimize(sector);
	}
	state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_chd_harddisk_sequential_sectors)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_chd_each_hunk_once)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_chd_harddisk_random_sectors);

void BM_chd_compress_workers(benchmark::State &state)
{
	int const saved = osd_num_processors;
	osd_num_processors = int(state.range(0)) + 1;
	std::vector<u8> const data = disk_source(8 << 20);
	std::string const path = temp_path("compress.chd");
	for (auto _ : state)
	{
		if (compress_disk(path, data, CHD_CODEC_ZLIB) != CHDERR_NONE)
			state.SkipWithError("compression failed");
	}
	std::remove(path.c_str());
	osd_num_processors = saved;
	state.SetBytesProcessed(s64(state.iterations()) * s64(data.size()));
}

BENCHMARK(BM_chd_compress_workers)->Arg(1)->Arg(4)->Arg(15)->Unit(benchmark::kMillisecond)->UseRealTime();

// A compressed image over an uncompressed 8 MiB parent that it equals but for
// one hunk in 16: the parent walk hashes a hunk's worth at every unit of the
// parent, then the image's hunks become parent copies. The walk's share of the
// time is the walk_ms counter.
void BM_chd_compress_over_parent(benchmark::State &state)
{
	int const saved = osd_num_processors;
	osd_num_processors = int(state.range(0)) + 1;
	std::vector<u8> const parentdata = disk_source(8 << 20);
	std::string const parentpath = temp_path("parent.chd");
	std::string const path = temp_path("child.chd");
	chd_file parent;
	if ((parent.create(parentpath.c_str(), parentdata.size(), 4096, 512, {}) != CHDERR_NONE)
			|| (parent.write_bytes(0, parentdata.data(), u32(parentdata.size())) != CHDERR_NONE))
		std::abort();
	std::vector<u8> data = parentdata;
	for (std::size_t offset = 0; offset < data.size(); offset += 16 * 4096)
		data[offset] ^= 0x5a;

	double walk_seconds = 0;
	for (auto _ : state)
	{
		source_compressor compressor(data);
		if (compressor.create(path.c_str(), data.size(), 4096, { CHD_CODEC_ZLIB, 0, 0, 0 }, parent) != CHDERR_NONE)
			state.SkipWithError("creation failed");
		auto const start = std::chrono::steady_clock::now();
		compressor.compress_begin();
		double progress, ratio;
		chd_error err;
		do
			err = compressor.compress_continue(progress, ratio);
		while (err == CHDERR_WALKING_PARENT);
		walk_seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
		while (err == CHDERR_COMPRESSING)
			err = compressor.compress_continue(progress, ratio);
		if (err != CHDERR_NONE)
			state.SkipWithError("compression failed");
	}
	parent.close();
	std::remove(path.c_str());
	std::remove(parentpath.c_str());
	osd_num_processors = saved;
	state.counters["walk_ms"] = benchmark::Counter(walk_seconds * 1000 / double(state.iterations()));
	state.SetBytesProcessed(s64(state.iterations()) * s64(data.size()));
}

BENCHMARK(BM_chd_compress_over_parent)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_chd_huffman_symbols(benchmark::State &state)
{
	std::vector<u8> const source = sample_hunk(65536, 1);
	std::vector<u8> compressed(65536);
	u32 length = 0;
	huffman_8bit_encoder encoder;
	encoder.encode(source.data(), u32(source.size()), compressed.data(), u32(compressed.size()), length);
	huffman_8bit_decoder decoder;
	std::vector<u8> out(source.size());
	for (auto _ : state)
	{
		decoder.decode(compressed.data(), length, out.data(), u32(out.size()));
		benchmark::DoNotOptimize(out.data());
	}
	state.SetItemsProcessed(s64(state.iterations()) * s64(source.size()));
}

BENCHMARK(BM_chd_huffman_symbols);

} // anonymous namespace
