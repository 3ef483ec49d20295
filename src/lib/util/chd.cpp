// Compressed hunk images: the header of versions 3, 4 and 5.
#include "chd.h"

#include <cstring>

namespace {

constexpr char HEADER_MAGIC[8] = { 'V', 'C', 'o', 'm', 'p', 'r', 'H', 'D' };

// header lengths of versions 3, 4 and 5
constexpr u32 V3_HEADER_BYTES = 120;
constexpr u32 V4_HEADER_BYTES = 108;
constexpr u32 V5_HEADER_BYTES = 124;

// versions 3 and 4: bit 0 of the flags word says the parent digest is valid
constexpr u32 V34_FLAG_HAS_PARENT = 0x00000001;

u32 be32(const u8 *p) { return (u32(p[0]) << 24) | (u32(p[1]) << 16) | (u32(p[2]) << 8) | u32(p[3]); }
u64 be64(const u8 *p) { return (u64(be32(p)) << 32) | be32(p + 4); }

util::sha1_t digest_at(const u8 *p)
{
	util::sha1_t result;
	std::memcpy(result.m_raw, p, sizeof(result.m_raw));
	return result;
}

const char *const s_error_strings[] =
{
	"no error",
	"no drive interface",
	"out of memory",
	"file not open",
	"file already open",
	"invalid file",
	"invalid parameter",
	"invalid data",
	"file not found",
	"requires parent",
	"file not writeable",
	"read error",
	"write error",
	"codec error",
	"invalid parent",
	"hunk out of range",
	"decompression error",
	"compression error",
	"can't create file",
	"can't verify file",
	"operation not supported",
	"can't find metadata",
	"invalid metadata size",
	"mismatched DIFF and CHD or unsupported CHD version",
	"incomplete verify",
	"invalid metadata",
	"invalid state",
	"operation pending",
	"unsupported format",
	"unknown compression type",
	"currently examining parent",
	"currently compressing"
};

} // anonymous namespace


chd_file::chd_file()
{
	close();
}

chd_file::~chd_file()
{
	close();
}

void chd_file::close()
{
	m_owned_file.reset();
	m_file = nullptr;
	m_allow_writes = false;
	m_version = 5;
	m_logicalbytes = 0;
	m_hunkbytes = 0;
	m_hunkcount = 0;
	m_compression.fill(CHD_CODEC_NONE);
	m_parent = nullptr;
	m_parent_missing = false;
	m_sha1 = util::sha1_t::null;
	m_parent_sha1 = util::sha1_t::null;
}

chd_error chd_file::open(const char *path, bool writeable, chd_file *parent)
{
	if (m_file)
		return CHDERR_ALREADY_OPEN;
	util::core_file::ptr file;
	if (!path || (util::core_file::open(path, writeable ? (OPEN_FLAG_READ | OPEN_FLAG_WRITE) : OPEN_FLAG_READ, file) != osd_file::error::NONE))
		return CHDERR_FILE_NOT_FOUND;
	m_owned_file = std::move(file);
	m_file = m_owned_file.get();
	return open_common(writeable, parent);
}

chd_error chd_file::open(util::core_file &file, bool writeable, chd_file *parent)
{
	if (m_file)
		return CHDERR_ALREADY_OPEN;
	m_file = &file;
	return open_common(writeable, parent);
}

chd_error chd_file::open_common(bool writeable, chd_file *parent)
{
	u8 header[MAX_HEADER_BYTES];
	chd_error err = CHDERR_READ_ERROR;
	if ((m_file->seek(0, SEEK_SET) == 0) && (m_file->read(header, sizeof(header)) == sizeof(header)))
		err = parse_header(header);
	if ((err == CHDERR_NONE) && writeable && !m_allow_writes)
		err = CHDERR_FILE_NOT_WRITEABLE;
	if (err == CHDERR_NONE)
	{
		if (m_parent_sha1 != util::sha1_t::null)
		{
			if (parent && (parent->sha1() != m_parent_sha1))
				err = CHDERR_INVALID_PARENT;
			m_parent_missing = !parent;
		}
		else if (parent)
		{
			err = CHDERR_INVALID_PARAMETER;
		}
	}
	if (err != CHDERR_NONE)
	{
		close();
		return err;
	}
	m_parent = parent;
	return CHDERR_NONE;
}

chd_error chd_file::parse_header(const u8 *header)
{
	if (std::memcmp(header, HEADER_MAGIC, sizeof(HEADER_MAGIC)) != 0)
		return CHDERR_INVALID_FILE;
	u32 const headerbytes = be32(&header[8]);
	m_version = be32(&header[12]);

	if (m_version == 5)
	{
		if (headerbytes != V5_HEADER_BYTES)
			return CHDERR_INVALID_FILE;
		for (std::size_t slot = 0; slot < CODEC_SLOTS; ++slot)
			m_compression[slot] = be32(&header[16 + 4 * slot]);
		m_logicalbytes = be64(&header[32]);
		m_hunkbytes = be32(&header[56]);
		u32 const unitbytes = be32(&header[60]);
		m_sha1 = digest_at(&header[84]);
		m_parent_sha1 = digest_at(&header[104]);
		if (!m_hunkbytes || !unitbytes)
			return CHDERR_INVALID_FILE;
		// a count that does not fit 32 bits cannot be mapped
		u64 const hunks = m_logicalbytes / m_hunkbytes + ((m_logicalbytes % m_hunkbytes) ? 1 : 0);
		if (hunks > 0xffffffffU)
			return CHDERR_INVALID_FILE;
		m_hunkcount = u32(hunks);
		m_allow_writes = !is_compressed();
		return CHDERR_NONE;
	}
	if ((m_version != 3) && (m_version != 4))
		return CHDERR_UNSUPPORTED_VERSION;

	if (headerbytes != ((m_version == 3) ? V3_HEADER_BYTES : V4_HEADER_BYTES))
		return CHDERR_INVALID_FILE;
	u32 const flags = be32(&header[16]);
	switch (be32(&header[20]))
	{
	case 0: m_compression[0] = CHD_CODEC_NONE; break;
	case 1:
	case 2: m_compression[0] = CHD_CODEC_ZLIB; break;
	case 3: m_compression[0] = CHD_CODEC_AVHUFF; break;
	default: return CHDERR_UNKNOWN_COMPRESSION;
	}
	m_hunkcount = be32(&header[24]);
	m_logicalbytes = be64(&header[28]);
	std::size_t const hunkfield = (m_version == 3) ? 76 : 44;
	std::size_t const sha1field = (m_version == 3) ? 80 : 48;
	std::size_t const parentfield = (m_version == 3) ? 100 : 68;
	m_hunkbytes = be32(&header[hunkfield]);
	m_sha1 = digest_at(&header[sha1field]);
	if (flags & V34_FLAG_HAS_PARENT)
		m_parent_sha1 = digest_at(&header[parentfield]);
	if (!m_hunkbytes)
		return CHDERR_INVALID_FILE;
	m_allow_writes = false;
	return CHDERR_NONE;
}

chd_error chd_file::create(const char *path, u64 logical_bytes, u32 hunk_bytes, const std::array<chd_codec_type, CODEC_SLOTS> &compression, chd_file &parent)
{
	(void)path;
	(void)logical_bytes;
	(void)hunk_bytes;
	(void)compression;
	(void)parent;
	return CHDERR_NOT_SUPPORTED;
}

chd_error chd_file::clone_all_metadata(chd_file &source)
{
	(void)source;
	return CHDERR_NOT_SUPPORTED;
}

const char *chd_file::error_string(chd_error err)
{
	auto const index = std::size_t(err);
	if (index < std::size(s_error_strings))
		return s_error_strings[index];
	return "undocumented error";
}
