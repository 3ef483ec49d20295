// Compressed hunk images: opening an image and reading what its header says
// of it (identity digest, sizes, codecs, parent). Hunk data, metadata and
// creating images are not read or written here.
#ifndef VEXO_LIB_UTIL_CHD_H
#define VEXO_LIB_UTIL_CHD_H

#include "corefile.h"
#include "coretypes.h"
#include "hashing.h"

#include <array>
#include <cstddef>

enum [[nodiscard]] chd_error
{
	CHDERR_NONE = 0,
	CHDERR_NO_INTERFACE,
	CHDERR_OUT_OF_MEMORY,
	CHDERR_NOT_OPEN,
	CHDERR_ALREADY_OPEN,
	CHDERR_INVALID_FILE,
	CHDERR_INVALID_PARAMETER,
	CHDERR_INVALID_DATA,
	CHDERR_FILE_NOT_FOUND,
	CHDERR_REQUIRES_PARENT,
	CHDERR_FILE_NOT_WRITEABLE,
	CHDERR_READ_ERROR,
	CHDERR_WRITE_ERROR,
	CHDERR_CODEC_ERROR,
	CHDERR_INVALID_PARENT,
	CHDERR_HUNK_OUT_OF_RANGE,
	CHDERR_DECOMPRESSION_ERROR,
	CHDERR_COMPRESSION_ERROR,
	CHDERR_CANT_CREATE_FILE,
	CHDERR_CANT_VERIFY,
	CHDERR_NOT_SUPPORTED,
	CHDERR_METADATA_NOT_FOUND,
	CHDERR_INVALID_METADATA_SIZE,
	CHDERR_UNSUPPORTED_VERSION,
	CHDERR_VERIFY_INCOMPLETE,
	CHDERR_INVALID_METADATA,
	CHDERR_INVALID_STATE,
	CHDERR_OPERATION_PENDING,
	CHDERR_UNSUPPORTED_FORMAT,
	CHDERR_UNKNOWN_COMPRESSION,
	CHDERR_WALKING_PARENT,
	CHDERR_COMPRESSING
};

// a four-character code stored big-endian; 0 is no codec
using chd_codec_type = u32;
constexpr chd_codec_type CHD_CODEC_NONE = 0;
constexpr chd_codec_type chd_make_codec(char a, char b, char c, char d)
{
	return (u32(u8(a)) << 24) | (u32(u8(b)) << 16) | (u32(u8(c)) << 8) | u32(u8(d));
}
constexpr chd_codec_type CHD_CODEC_ZLIB = chd_make_codec('z', 'l', 'i', 'b');
constexpr chd_codec_type CHD_CODEC_AVHUFF = chd_make_codec('a', 'v', 'h', 'u');

class chd_file
{
public:
	static constexpr std::size_t MAX_HEADER_BYTES = 124;
	static constexpr std::size_t CODEC_SLOTS = 4;

	chd_file();
	chd_file(const chd_file &) = delete;
	chd_file &operator=(const chd_file &) = delete;
	virtual ~chd_file();

	// A parent, when given, must stay open while this image is.
	chd_error open(const char *path, bool writeable = false, chd_file *parent = nullptr);
	// over a file the caller keeps owning
	chd_error open(util::core_file &file, bool writeable = false, chd_file *parent = nullptr);
	void close();

	// images cannot be made here: both answer CHDERR_NOT_SUPPORTED
	chd_error create(const char *path, u64 logical_bytes, u32 hunk_bytes, const std::array<chd_codec_type, CODEC_SLOTS> &compression, chd_file &parent);
	chd_error clone_all_metadata(chd_file &source);

	bool is_open() const { return m_file != nullptr; }
	u32 header_version() const { return m_version; }
	u64 logical_size() const { return m_logicalbytes; }
	u32 hunk_size() const { return m_hunkbytes; }
	u32 hunk_total() const { return m_hunkcount; }
	chd_codec_type codec_at(std::size_t slot) const { return slot < CODEC_SLOTS ? m_compression[slot] : CHD_CODEC_NONE; }
	bool is_compressed() const { return m_compression[0] != CHD_CODEC_NONE; }
	bool is_writeable() const { return m_allow_writes; }
	chd_file *parent_file() const { return m_parent; }
	bool is_parent_missing() const { return m_parent_missing; }

	// the image's identity, data and checksummed metadata; all zero when closed
	util::sha1_t sha1() const { return m_sha1; }
	util::sha1_t parent_sha1() const { return m_parent_sha1; }

	static const char *error_string(chd_error err);

private:
	chd_error open_common(bool writeable, chd_file *parent);
	chd_error parse_header(const u8 *header);

	util::core_file::ptr m_owned_file;
	util::core_file *m_file;
	bool m_allow_writes;
	u32 m_version;
	u64 m_logicalbytes;
	u32 m_hunkbytes;
	u32 m_hunkcount;
	std::array<chd_codec_type, CODEC_SLOTS> m_compression;
	chd_file *m_parent;
	bool m_parent_missing;
	util::sha1_t m_sha1;
	util::sha1_t m_parent_sha1;
};

#endif // VEXO_LIB_UTIL_CHD_H
