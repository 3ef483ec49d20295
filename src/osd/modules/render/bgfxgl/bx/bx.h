// The small services the bgfx renderer and its chains take beside the
// rendering layer: orthographic projections, whole-file reading, the
// high-resolution counter.
#ifndef VEXO_OSD_MODULES_RENDER_BGFXGL_BX_BX_H
#define VEXO_OSD_MODULES_RENDER_BGFXGL_BX_BX_H

#include <cstdint>
#include <cstdio>

namespace bx {

struct AllocatorI;

struct Handedness
{
	enum Enum { Right, Left };
};

// Column-major 4 x 4 matrix as OpenGL takes it; y runs from top to bottom
// when top < bottom. homogeneous_ndc maps depth to -1...1, else 0...1.
void mtxOrtho(float *result, float left, float right, float bottom, float top, float near_z, float far_z,
		float offset, bool homogeneous_ndc, Handedness::Enum handedness = Handedness::Left);

std::int64_t getHPCounter();
// a clock in nanoseconds in place of the monotonic one, for tests; null
// restores the monotonic clock
void setHPCounter(std::int64_t (*counter)());
std::int64_t getHPFrequency();

struct Whence
{
	enum Enum { Begin, Current, End };
};

class FileReader
{
public:
	FileReader() = default;
	FileReader(const FileReader &) = delete;
	FileReader &operator=(const FileReader &) = delete;
	~FileReader() { close(); }

	bool open(const char *path);
	void close();
	// the new position, or -1
	std::int64_t seek(std::int64_t offset = 0, Whence::Enum whence = Whence::Current);
	// bytes read
	std::int32_t read(void *data, std::int32_t size);

private:
	std::FILE *m_file = nullptr;
};

inline bool open(FileReader *reader, const char *path) { return reader->open(path); }
inline void close(FileReader *reader) { reader->close(); }
inline std::int64_t seek(FileReader *reader, std::int64_t offset = 0, Whence::Enum whence = Whence::Current) { return reader->seek(offset, whence); }
inline std::int32_t read(FileReader *reader, void *data, std::int32_t size) { return reader->read(data, size); }

} // namespace bx

#endif // VEXO_OSD_MODULES_RENDER_BGFXGL_BX_BX_H
