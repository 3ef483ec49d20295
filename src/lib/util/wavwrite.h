// Recording of 16-bit PCM sound into WAV files through core files.
#ifndef VEXO_LIB_UTIL_WAVWRITE_H
#define VEXO_LIB_UTIL_WAVWRITE_H

#include <cstdint>

namespace util { class core_file; }

// Every call accepts a null file and then does nothing. The size fields are
// 32 bits wide: recordings of 4 GiB or more are outside the format.
struct wav_file;

// Creates (truncates) the file and writes the 44-byte header with both size
// fields 0; null, errno at the reason, when the file cannot be opened (a
// folder, FIFO or socket is refused, a device taken).
wav_file *wav_open(const char *filename, int sample_rate, int channels);
// The same into a file the caller opened for writing and keeps: it must
// outlive the recording, and wav_close leaves it open.
wav_file *wav_open(util::core_file &file, int sample_rate, int channels);

// Fixes the two size fields, closes a file wav_open opened and frees the
// object. False when any write, seek, flush or close on the file failed
// since it was opened, so the recording is incomplete or has wrong sizes;
// errno is then the host's reason for the first failure.
bool wav_close(wav_file *wav);

// Each add writes its block and flushes, so a recording cut off by a crash
// keeps everything written so far. The 32-bit forms shift each value right
// arithmetically by shift (0 to 31) and clamp it to 16 bits.
void wav_add_data_16(wav_file *wav, std::int16_t *data, int samples);
void wav_add_data_32(wav_file *wav, std::int32_t *data, int samples, int shift);
void wav_add_data_16lr(wav_file *wav, std::int16_t *left, std::int16_t *right, int samples);
void wav_add_data_32lr(wav_file *wav, std::int32_t *left, std::int32_t *right, int samples, int shift);

#endif // VEXO_LIB_UTIL_WAVWRITE_H
