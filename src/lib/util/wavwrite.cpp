#include "wavwrite.h"

#include "corefile.h"
#include "coretypes.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <limits>
#include <new>
#include <vector>

struct wav_file
{
	util::core_file *file = nullptr;
	util::core_file::ptr owned;     // the file when wav_open opened it
	u32 total_offs = 0;
	u32 data_offs = 0;
	bool failed = false;            // the first failure sticks until the close reports it
	int failure_errno = 0;          // the host's reason for that first failure
	std::vector<u8> buffer;         // the block being converted, kept between calls
};

namespace {

void fail(wav_file &wav, int reason)
{
	if (!wav.failed)
		wav.failure_errno = reason ? reason : EIO;
	wav.failed = true;
}

void put_u16(u8 *dest, u32 value)
{
	dest[0] = u8(value);
	dest[1] = u8(value >> 8);
}

void put_u32(u8 *dest, u32 value)
{
	dest[0] = u8(value);
	dest[1] = u8(value >> 8);
	dest[2] = u8(value >> 16);
	dest[3] = u8(value >> 24);
}

// a core file keeps the host's reason for a short write until its flush
void check_flush(wav_file &wav)
{
	errno = 0;
	if (wav.file->flush() != osd_file::error::NONE)
		fail(wav, errno);
}

void write_bytes(wav_file &wav, const void *data, std::size_t length)
{
	if (wav.file->write(data, u32(length)) != length)
	{
		check_flush(wav);
		fail(wav, EIO);
	}
}

// The current position as a 32-bit field value; positions the field cannot
// hold make the recording unusable and count as a failure.
u32 tell32(wav_file &wav)
{
	const u64 pos = wav.file->tell();
	if (pos > std::numeric_limits<u32>::max())
	{
		fail(wav, EFBIG);
		return 0;
	}
	return u32(pos);
}

void write_u32(wav_file &wav, u32 value)
{
	u8 bytes[4];
	put_u32(bytes, value);
	write_bytes(wav, bytes, sizeof(bytes));
}

void seek_and_write(wav_file &wav, u32 offset, u32 value)
{
	if (wav.file->seek(s64(offset), SEEK_SET) != 0)
	{
		fail(wav, ESPIPE);
		return;
	}
	write_u32(wav, value);
}

s16 shift_and_clamp(s32 value, int shift)
{
	const s32 shifted = value >> shift;
	return s16(std::clamp<s32>(shifted, -32768, 32767));
}

int valid_shift(int shift)
{
	return std::clamp(shift, 0, 31);
}

// Room for count 16-bit values in the conversion buffer; null when it
// cannot grow, which counts as a failed write.
u8 *block(wav_file &wav, std::size_t count)
{
	try
	{
		if (wav.buffer.size() < count * 2)
			wav.buffer.resize(count * 2);
	}
	catch (const std::bad_alloc &)
	{
		fail(wav, ENOMEM);
		return nullptr;
	}
	return wav.buffer.data();
}

void write_block(wav_file &wav, std::size_t count)
{
	write_bytes(wav, wav.buffer.data(), count * 2);
	check_flush(wav);
}

} // anonymous namespace


wav_file *wav_open(util::core_file &file, int sample_rate, int channels)
{
	wav_file *const wav = new (std::nothrow) wav_file;
	if (!wav)
		return nullptr;
	wav->file = &file;

	const u32 rate = u32(sample_rate);
	const u32 chans = u32(channels);
	u8 header[4];

	write_bytes(*wav, "RIFF", 4);
	wav->total_offs = tell32(*wav);
	write_u32(*wav, 0);
	write_bytes(*wav, "WAVEfmt ", 8);
	write_u32(*wav, 16);
	put_u16(header, 1);
	put_u16(header + 2, chans);
	write_bytes(*wav, header, 4);
	write_u32(*wav, rate);
	write_u32(*wav, rate * chans * 2);
	put_u16(header, chans * 2);
	put_u16(header + 2, 16);
	write_bytes(*wav, header, 4);
	write_bytes(*wav, "data", 4);
	wav->data_offs = tell32(*wav);
	write_u32(*wav, 0);
	return wav;
}


// A FIFO at the name would hold the open until something reads it, and the
// header could never be written back into one; a device takes what it is given.
wav_file *wav_open(const char *filename, int sample_rate, int channels)
{
	if (!filename)
		return nullptr;
	util::core_file::ptr file;
	errno = 0;
	if (util::core_file::open(filename, OPEN_FLAG_WRITE | OPEN_FLAG_CREATE | OPEN_FLAG_DEVICE, file) != osd_file::error::NONE)
		return nullptr;
	wav_file *const wav = wav_open(*file, sample_rate, channels);
	if (wav)
		wav->owned = std::move(file);
	else
		(void)file->remove_if_created();
	return wav;
}


bool wav_close(wav_file *wav)
{
	if (!wav)
		return true;

	const u32 end = tell32(*wav);
	seek_and_write(*wav, wav->total_offs, end - wav->total_offs - 4);
	seek_and_write(*wav, wav->data_offs, end - wav->data_offs - 4);
	check_flush(*wav);

	if (wav->owned)
	{
		// a file without a whole header is no WAV: nothing of the recording
		// is lost with it, and only one this open made goes
		if (wav->failed && (wav->owned->size() < u64(wav->data_offs) + 4))
			(void)wav->owned->remove_if_created();
		errno = 0;
		if (wav->owned->close() != osd_file::error::NONE)
			fail(*wav, errno);
	}

	const bool ok = !wav->failed;
	const int reason = wav->failure_errno;
	delete wav;
	if (!ok)
		errno = reason;
	return ok;
}


void wav_add_data_16(wav_file *wav, std::int16_t *data, int samples)
{
	if (!wav || !data || (samples <= 0))
		return;
	u8 *const dest = block(*wav, std::size_t(samples));
	if (!dest)
		return;
	for (int i = 0; i < samples; i++)
		put_u16(dest + 2 * i, u16(data[i]));
	write_block(*wav, std::size_t(samples));
}


void wav_add_data_32(wav_file *wav, std::int32_t *data, int samples, int shift)
{
	if (!wav || !data || (samples <= 0))
		return;
	u8 *const dest = block(*wav, std::size_t(samples));
	if (!dest)
		return;
	shift = valid_shift(shift);
	for (int i = 0; i < samples; i++)
		put_u16(dest + 2 * i, u16(shift_and_clamp(data[i], shift)));
	write_block(*wav, std::size_t(samples));
}


void wav_add_data_16lr(wav_file *wav, std::int16_t *left, std::int16_t *right, int samples)
{
	if (!wav || !left || !right || (samples <= 0))
		return;
	u8 *const dest = block(*wav, std::size_t(samples) * 2);
	if (!dest)
		return;
	for (int i = 0; i < samples; i++)
	{
		put_u16(dest + 4 * i, u16(left[i]));
		put_u16(dest + 4 * i + 2, u16(right[i]));
	}
	write_block(*wav, std::size_t(samples) * 2);
}


void wav_add_data_32lr(wav_file *wav, std::int32_t *left, std::int32_t *right, int samples, int shift)
{
	if (!wav || !left || !right || (samples <= 0))
		return;
	u8 *const dest = block(*wav, std::size_t(samples) * 2);
	if (!dest)
		return;
	shift = valid_shift(shift);
	for (int i = 0; i < samples; i++)
	{
		put_u16(dest + 4 * i, u16(shift_and_clamp(left[i], shift)));
		put_u16(dest + 4 * i + 2, u16(shift_and_clamp(right[i], shift)));
	}
	write_block(*wav, std::size_t(samples) * 2);
}
