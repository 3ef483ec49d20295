// The bx services: projections, the file reader, the counter.
#include "bx/bx.h"

#include <ctime>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace bx {

// Supplies an orthographic matrix builder, a nanosecond counter and a reader over a C stream. Both
// counter functions share one pointer, which replaces the monotonic clock while it is set. A
// reader holds at most one stream: opening closes the previous one first, and with none open
// seeking gives -1 and reading gives 0.
void mtxOrtho(float *result, float left, float right, float bottom, float top, float near_z, float far_z,
		float offset, bool homogeneous_ndc, Handedness::Enum handedness)
{
	const float width = right - left;
	const float height = top - bottom;
	const float depth = far_z - near_z;
	const float z_scale = (homogeneous_ndc ? 2.0f : 1.0f) / depth;
	// Left-handed with near 0 and far 100, homogeneous depth gets scale 0.02 and offset -1, so 0
	// maps to -1 and 100 to 1; otherwise 0.01 and 0 give 0 to 1.
	const float z_offset = homogeneous_ndc ? (near_z + far_z) / (near_z - far_z) : near_z / (near_z - far_z);
	for (int i = 0; i < 16; ++i)
		result[i] = 0.0f;
	result[0] = 2.0f / width;
	result[5] = 2.0f / height;
	result[10] = handedness == Handedness::Left ? z_scale : -z_scale;
	result[12] = (left + right) / (left - right) + offset;
	result[13] = (top + bottom) / (bottom - top);
	result[14] = z_offset;
	result[15] = 1.0f;
}

namespace {
std::int64_t (*s_counter)() = nullptr;
}

void setHPCounter(std::int64_t (*counter)()) { s_counter = counter; }

std::int64_t getHPCounter()
{
	if (s_counter)
		return s_counter();
	timespec now;
	clock_gettime(CLOCK_MONOTONIC, &now);
	return std::int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}

std::int64_t getHPFrequency() { return 1000000000; }

bool FileReader::open(const char *path)
{
	close();
	// a FIFO would hold the renderer until a writer came, and a folder or
	// device is no shader: only a regular file is read
	const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
	if (fd < 0)
		return false;
	struct stat info;
	// Clearing the flags drops O_NONBLOCK, needed only while opening. fdopen comes last: until it
	// succeeds the descriptor is still ours to close, afterwards fclose releases it.
	if ((::fstat(fd, &info) != 0) || !S_ISREG(info.st_mode) || (::fcntl(fd, F_SETFL, 0) != 0) || !(m_file = ::fdopen(fd, "rb")))
	{
		::close(fd);
		return false;
	}
	return true;
}

void FileReader::close()
{
	if (m_file)
		std::fclose(m_file);
	m_file = nullptr;
}

std::int64_t FileReader::seek(std::int64_t offset, Whence::Enum whence)
{
	if (!m_file)
		return -1;
	const int origin = whence == Whence::Begin ? SEEK_SET : whence == Whence::End ? SEEK_END : SEEK_CUR;
	if (fseeko(m_file, offset, origin) != 0)
		return -1;
	return ftello(m_file);
}

std::int32_t FileReader::read(void *data, std::int32_t size)
{
	// A negative size would become a huge std::size_t in fread.
	if (!m_file || size <= 0)
		return 0;
	return std::int32_t(std::fread(data, 1, std::size_t(size), m_file));
}

} // namespace bx
