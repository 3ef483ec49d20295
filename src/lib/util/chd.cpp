// Compressed hunk images: headers of versions 3 to 5, the hunk map in its
// three forms (the coded one of compressed version 5 images included),
// hunk reads and writes, metadata, digests and creation.
#include "chd.h"

#include "bitstream.h"
#include "chdcodec.h"
#include "huffman.h"

#include "osdexit.h"
#include "osdfile.h"
#include "osdsync.h"
#include "strformat.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <thread>

namespace {

// An image starts with these eight bytes, followed by big-endian fields: the header length at
// offset 8 and the version at offset 12. The rest of the layout depends on the version, so
// open_common compares the magic and the version before it lets a parser at the other fields.
constexpr char HEADER_MAGIC[8] = { 'V', 'C', 'o', 'm', 'p', 'r', 'H', 'D' };

// The length word of a header has to equal the figure for its version exactly. In versions 3 and 4
// the hunk map follows the header directly, so there the length also serves as the map's offset.
constexpr u32 V3_HEADER_BYTES = 120;
constexpr u32 V4_HEADER_BYTES = 108;
constexpr u32 V5_HEADER_BYTES = 124;

// versions 3 and 4: bit 0 of the flags word says the parent digest is valid
constexpr u32 V34_FLAG_HAS_PARENT = 0x00000001;

// entry types of the version 3 and 4 map, and its no-CRC flag
enum : u8
{
	V34_MAP_INVALID = 0,
	V34_MAP_COMPRESSED,
	V34_MAP_UNCOMPRESSED,
	V34_MAP_MINI,
	V34_MAP_SELF_HUNK,
	V34_MAP_PARENT_HUNK
};
constexpr u8 V34_MAP_TYPE_MASK = 0x0f;
constexpr u8 V34_MAP_NO_CRC = 0x10;
// An entry holds eight bytes at 0 (a file offset, a hunk number or a short pattern, by type), a
// CRC-32 at 8, the low 16 bits of the stored length at 12, its high 8 bits at 14, and type and
// flags at 15. A length of 0x012345 is therefore stored as the bytes 23 45 01.
constexpr u32 V34_MAP_ENTRY_BYTES = 16;

// entry types of the compressed version 5 map; 7 and up only in its coded form
enum : u8
{
	// The first four values double as the index into m_compression and m_decompressor, so they
	// have to stay 0 to 3 in slot order.
	COMPRESSION_TYPE_0 = 0,
	COMPRESSION_TYPE_1,
	COMPRESSION_TYPE_2,
	COMPRESSION_TYPE_3,
	COMPRESSION_NONE,
	COMPRESSION_SELF,
	COMPRESSION_PARENT,
	COMPRESSION_RLE_SMALL,
	COMPRESSION_RLE_LARGE,
	// This form and those after it carry no number in the bit stream. The decoder works the target
	// out from the last reference or from the hunk's own position, then puts plain
	// COMPRESSION_SELF or COMPRESSION_PARENT in the map, so the reading code never meets them.
	COMPRESSION_SELF_0,
	COMPRESSION_SELF_1,
	COMPRESSION_PARENT_SELF,
	COMPRESSION_PARENT_0,
	COMPRESSION_PARENT_1
};
// Fills the entries of a compressed image still being built. It equals none of the types above, so
// validate_map passes over such an entry, read_hunk_into ends in its default case, and
// verify_proper_compression_append can tell which hunks are still to come.
constexpr u8 MAP_ENTRY_UNWRITTEN = 0xff;
// In memory an entry is the type at 0, the stored length in three bytes at 1, the offset or
// reference in six bytes at 4 and a CRC-16 at 10. The CRC of the coded map is taken over this
// form, so changing the layout would make existing maps fail their check.
constexpr u32 V5_COMPRESSED_ENTRY_BYTES = 12;
// The entry is a block number counted in hunks from the start of the file. 0 can mean "no block"
// because the header lies there.
constexpr u32 V5_UNCOMPRESSED_ENTRY_BYTES = 4;
// The coded map is preceded by its byte count at 0, the offset of the first stored hunk in six
// bytes at 4, the CRC-16 of the decoded map at 10, and the bit widths of the length, self and
// parent fields at 12, 13 and 14.
constexpr u32 V5_MAP_HEADER_BYTES = 16;

// An entry's tag is at 0, its flags at 4, its length in three bytes at 5 and the file offset of
// the next entry at 8, where 0 ends the chain. The data follow at once.
constexpr u32 METADATA_HEADER_BYTES = 16;
constexpr u32 METADATA_MAX_LENGTH = 0x00ffffff;

// a coded map spends at least three bits on 274 entries
constexpr u64 MAX_HUNKS_PER_CODED_BYTE = 8 * 92;

// the largest hunk taken: the map's stored lengths have 24 bits
constexpr u32 MAX_HUNK_BYTES = 0x1000000;

// nesting of parent reads; a longer chain is a loop
constexpr unsigned MAX_PARENT_DEPTH = 64;

u16 be16(const u8 *p) { return u16((p[0] << 8) | p[1]); }
u32 be24(const u8 *p) { return (u32(p[0]) << 16) | (u32(p[1]) << 8) | u32(p[2]); }
u32 be32(const u8 *p) { return (u32(p[0]) << 24) | (u32(p[1]) << 16) | (u32(p[2]) << 8) | u32(p[3]); }
u64 be48(const u8 *p) { return (u64(be16(p)) << 32) | be32(p + 2); }
u64 be64(const u8 *p) { return (u64(be32(p)) << 32) | be32(p + 4); }

// Writes the low bytes of the value, most significant first; whatever does not fit is dropped
// without notice. With 0x1234 and three bytes the result is 00 12 34.
void put_be(u8 *p, u64 value, int bytes)
{
	for (int i = bytes - 1; i >= 0; i--)
	{
		p[i] = u8(value);
		value >>= 8;
	}
}

util::sha1_t digest_at(const u8 *p)
{
	util::sha1_t result;
	std::memcpy(result.m_raw, p, sizeof(result.m_raw));
	return result;
}

util::crc16_t crc16_of(const void *data, std::size_t length)
{
	util::crc16_creator crc;
	crc.append(data, length);
	return crc.finish();
}

u32 crc32_of(const void *data, std::size_t length)
{
	util::crc32_creator crc;
	crc.append(data, length);
	return crc.finish();
}

util::sha1_t sha1_of(const void *data, std::size_t length)
{
	util::sha1_creator sha;
	sha.append(data, length);
	return sha.finish();
}

// the CRC-16 register after a run of zero bytes
u16 crc16_through_zeros(u16 crc, u32 bytes)
{
	constexpr u16 CRC16_POLYNOMIAL = 0x1021;
	for (u32 bit = 0; bit < bytes * 8; bit++)
		crc = (crc & 0x8000) ? u16((crc << 1) ^ CRC16_POLYNOMIAL) : u16(crc << 1);
	return crc;
}

// bits needed for a value: 0 for 0
u8 bits_for_value(u64 value)
{
	u8 result = 0;
	while (value)
	{
		result++;
		value >>= 1;
	}
	return result;
}

// a codec as its four characters where they can be shown
std::string codec_text(chd_codec_type codec)
{
	char const text[4] = { char(codec >> 24), char(codec >> 16), char(codec >> 8), char(codec) };
	if (std::all_of(std::begin(text), std::end(text), [] (char c) { return (c >= 0x20) && (c < 0x7f); }))
		return util::string_format("\"%s\"", std::string(text, 4));
	return util::string_format("0x%08x", codec);
}

// runs a step that raises its failure, giving the code
template <typename Step>
chd_error status_of(Step &&step)
{
	try
	{
		return step();
	}
	catch (chd_error err)
	{
		return err;
	}
}

// fields of up to 32 bits, in two pieces as the bit streams take 25 at most
u32 read_wide(bitstream_in &bitbuf, int bits)
{
	if (bits <= 24)
		return bitbuf.read_bits(bits);
	// A field of 30 bits comes as 14 high bits and then 16 low ones. write_wide has to split at
	// the same place and in the same order.
	u32 const high = bitbuf.read_bits(bits - 16);
	return (high << 16) | bitbuf.read_bits(16);
}

void write_wide(bitstream_out &bitbuf, u32 value, int bits)
{
	if (bits <= 24)
	{
		bitbuf.write_bits(value, bits);
		return;
	}
	bitbuf.write_bits(value >> 16, bits - 16);
	bitbuf.write_bits(value & 0xffff, 16);
}

// Looked up by the numeric value of a chd_error, so a new string has to go at the position of its
// code, and an entry cannot be dropped without shifting the texts after it.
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
	: m_file(nullptr)
{
	// Gives the remaining fields their closed state, so that a new object and one that has been
	// closed are alike.
	close();
}

chd_file::~chd_file()
{
	close();
}

// Drops the file if the object owns it and forgets it otherwise. The parent is not owned and is
// only let go. m_error_detail is left alone on purpose of use: a failed open closes the object,
// yet its detail can still be asked for afterwards.
void chd_file::close()
{
	m_owned_file.reset();
	m_file = nullptr;
	m_filename.clear();
	m_allow_writes = false;
	m_version = 5;
	m_logicalbytes = 0;
	m_mapoffset = 0;
	m_metaoffset = 0;
	m_hunkbytes = 0;
	m_hunkcount = 0;
	m_unitbytes = 0;
	m_unitcount = 0;
	m_compression.fill(CHD_CODEC_NONE);
	m_parent = nullptr;
	m_parent_missing = false;
	m_mapoffset_offset = 0;
	m_metaoffset_offset = 0;
	m_sha1_offset = 0;
	m_rawsha1_offset = 0;
	m_parentsha1_offset = 0;
	m_mapentrybytes = 0;
	m_rawmap.clear();
	m_rawmap.shrink_to_fit();
	for (auto &decompressor : m_decompressor)
		decompressor.reset();
	m_compressed.clear();
	m_compressed.shrink_to_fit();
	m_cache.clear();
	m_cache.shrink_to_fit();
	// All ones marks an empty cache. A hunk count fits 32 bits, so the highest hunk number is
	// 0xfffffffe and cannot be taken for the mark.
	m_cachehunk = ~u32(0);
}


//-------------------------------------------------
//  opening
//-------------------------------------------------

chd_error chd_file::open(const char *path, bool writeable, chd_file *parent)
{
	if (m_file)
		return CHDERR_ALREADY_OPEN;
	m_error_detail.clear();
	util::core_file::ptr file;
	if (!path || (util::core_file::open(path, writeable ? (OPEN_FLAG_READ | OPEN_FLAG_WRITE) : OPEN_FLAG_READ, file) != osd_file::error::NONE))
		return CHDERR_FILE_NOT_FOUND;
	// Ownership is taken before the header is read, so that a failure in open_common releases the
	// file through close().
	m_owned_file = std::move(file);
	m_file = m_owned_file.get();
	m_filename = path;
	return open_common(writeable, parent);
}

chd_error chd_file::open(util::core_file &file, bool writeable, chd_file *parent)
{
	if (m_file)
		return CHDERR_ALREADY_OPEN;
	// The file stays the caller's and has to outlive the open image; a failed open merely forgets
	// the pointer.
	m_file = &file;
	return open_common(writeable, parent);
}

// open and create close the object on any failure
template <typename Step>
chd_error chd_file::closing_on_failure(Step &&step)
{
	try
	{
		return step();
	}
	catch (chd_error err)
	{
		close();
		return err;
	}
	catch (const std::bad_alloc &)
	{
		close();
		return CHDERR_OUT_OF_MEMORY;
	}
}

chd_error chd_file::open_common(bool writeable, chd_file *parent)
{
	return closing_on_failure([&] () -> chd_error
	{
		m_error_detail.clear();
		u8 rawheader[MAX_HEADER_BYTES];
		// Reads MAX_HEADER_BYTES whatever the version is, so a file shorter than that fails here
		// with a read error before its magic is compared.
		file_read(0, rawheader, sizeof(rawheader));
		if (std::memcmp(rawheader, HEADER_MAGIC, sizeof(HEADER_MAGIC)) != 0)
			fail(CHDERR_INVALID_FILE, "no hunk image header at the start of the file");

		m_version = be32(&rawheader[12]);
		util::sha1_t parentsha1 = util::sha1_t::null;
		switch (m_version)
		{
		case 3: parse_v3_header(rawheader, parentsha1); break;
		case 4: parse_v4_header(rawheader, parentsha1); break;
		case 5: parse_v5_header(rawheader, parentsha1); break;
		default: fail(CHDERR_UNSUPPORTED_VERSION, util::string_format("header version %u, not 3, 4 or 5", m_version));
		}

		// The parsers have set m_allow_writes by now: false for versions 3 and 4 and for
		// compressed images of version 5. Asking to write one of those fails the whole opening.
		if (writeable && !m_allow_writes)
			throw CHDERR_FILE_NOT_WRITEABLE;
		// a compressed image gets its map when its compression ends: without
		// one it was never finished, and none of its hunks can be read
		if ((m_version == 5) && is_compressed() && (m_mapoffset == 0))
			fail(CHDERR_INVALID_FILE, "a compressed image whose hunk map was never written");

		// A null digest means that the image stands alone. One that names a parent may be opened
		// without it: metadata and the hunks stored here still read, and a hunk that needs the
		// parent gives CHDERR_REQUIRES_PARENT. With a parent given, the digests must agree, which
		// for a parent without a recorded digest means reading all of it.
		if (parentsha1 != util::sha1_t::null)
		{
			if (parent && (parent->identity_sha1() != parentsha1))
				fail(CHDERR_INVALID_PARENT, util::string_format("it names the parent %s, not the image under it", parentsha1.as_string()));
			m_parent_missing = !parent;
		}
		else if (parent)
		{
			fail(CHDERR_INVALID_PARAMETER, "it names no parent, yet is opened over one");
		}
		m_parent = parent;

		create_open_common();
		// Versions 3 and 4 have no unit size in the header, so it is derived from the metadata,
		// for which m_metaoffset must already be set.
		if (m_version < 5)
		{
			m_unitbytes = guess_unitbytes();
			if (!m_unitbytes)
				fail(CHDERR_INVALID_FILE, "a unit size of 0 in its geometry");
			m_unitcount = (m_logicalbytes + m_unitbytes - 1) / m_unitbytes;
		}
		return CHDERR_NONE;
	});
}

void chd_file::parse_v3_header(const u8 *rawheader, util::sha1_t &parentsha1)
{
	m_hunkbytes = be32(&rawheader[76]);
	// The four offsets are those of the metadata pointer, the digest, the raw data digest and the
	// parent digest. The 0 says that version 3 has no separate raw digest, which raw_sha1 refuses
	// and set_raw_sha1 handles by writing to the digest field.
	parse_v34_header(rawheader, parentsha1, V3_HEADER_BYTES, { 36, 80, 0, 100 });
}

void chd_file::parse_v4_header(const u8 *rawheader, util::sha1_t &parentsha1)
{
	// The hunk size sits at a different offset than in version 3, and it must be in place before
	// the shared part runs, as that checks it.
	m_hunkbytes = be32(&rawheader[44]);
	parse_v34_header(rawheader, parentsha1, V4_HEADER_BYTES, { 36, 48, 88, 68 });
}

// what versions 3 and 4 share; the hunk size is already taken
void chd_file::parse_v34_header(const u8 *rawheader, util::sha1_t &parentsha1, u32 headerbytes, const std::array<u64, 4> &fields)
{
	if (be32(&rawheader[8]) != headerbytes)
		fail(CHDERR_INVALID_FILE, util::string_format("header length %u, not %u", be32(&rawheader[8]), headerbytes));
	u32 const flags = be32(&rawheader[16]);
	switch (be32(&rawheader[20]))
	{
	case 0: m_compression[0] = CHD_CODEC_NONE; break;
	case 1:
	case 2: m_compression[0] = CHD_CODEC_ZLIB; break;
	case 3: m_compression[0] = CHD_CODEC_AVHUFF; break;
	default: fail(CHDERR_UNKNOWN_COMPRESSION, util::string_format("compression %u", be32(&rawheader[20])));
	}
	// Here the hunk count is a stored field, while version 5 derives it from the logical size;
	// hence the comparison of the two below.
	m_hunkcount = be32(&rawheader[24]);
	m_logicalbytes = be64(&rawheader[28]);
	m_metaoffset = be64(&rawheader[36]);
	if (!m_hunkbytes || (m_hunkbytes > MAX_HUNK_BYTES))
		fail(CHDERR_INVALID_FILE, util::string_format("hunk size %u", m_hunkbytes));
	// the hunks hold the whole logical size, or a difference image made over
	// this one would map hunks this file does not have (and a map of gigabytes)
	if (m_logicalbytes > u64(m_hunkcount) * m_hunkbytes)
		fail(CHDERR_INVALID_FILE, util::string_format("a logical size of %u bytes in %u hunks of %u", m_logicalbytes, m_hunkcount, m_hunkbytes));
	m_mapoffset = headerbytes;
	m_mapoffset_offset = 0;
	m_metaoffset_offset = fields[0];
	m_sha1_offset = fields[1];
	m_rawsha1_offset = fields[2];
	m_parentsha1_offset = fields[3];
	m_mapentrybytes = V34_MAP_ENTRY_BYTES;
	m_allow_writes = false;
	// Without the flag the digest field is not looked at, and the null digest from open_common
	// stands for "no parent".
	if (flags & V34_FLAG_HAS_PARENT)
		parentsha1 = digest_at(&rawheader[m_parentsha1_offset]);
}

void chd_file::parse_v5_header(const u8 *rawheader, util::sha1_t &parentsha1)
{
	if (be32(&rawheader[8]) != V5_HEADER_BYTES)
		fail(CHDERR_INVALID_FILE, util::string_format("header length %u, not %u", be32(&rawheader[8]), V5_HEADER_BYTES));
	for (std::size_t slot = 0; slot < CODEC_SLOTS; ++slot)
		m_compression[slot] = be32(&rawheader[16 + 4 * slot]);
	m_logicalbytes = be64(&rawheader[32]);
	m_mapoffset = be64(&rawheader[40]);
	m_metaoffset = be64(&rawheader[48]);
	m_hunkbytes = be32(&rawheader[56]);
	m_unitbytes = be32(&rawheader[60]);
	if (!m_hunkbytes || !m_unitbytes || (m_hunkbytes > MAX_HUNK_BYTES))
		fail(CHDERR_INVALID_FILE, util::string_format("hunk size %u, unit size %u", m_hunkbytes, m_unitbytes));
	// units are read as pieces of hunks, as every image was made
	if (m_hunkbytes % m_unitbytes)
		fail(CHDERR_INVALID_FILE, util::string_format("a unit size of %u bytes, which does not divide the hunk size %u", m_unitbytes, m_hunkbytes));
	// a count that does not fit 32 bits cannot be mapped
	u64 const hunks = m_logicalbytes / m_hunkbytes + ((m_logicalbytes % m_hunkbytes) ? 1 : 0);
	if (hunks > 0xffffffffU)
		fail(CHDERR_INVALID_FILE, util::string_format("a logical size of %u bytes", m_logicalbytes));
	m_hunkcount = u32(hunks);
	m_unitcount = (m_logicalbytes + m_unitbytes - 1) / m_unitbytes;
	m_mapoffset_offset = 40;
	m_metaoffset_offset = 48;
	m_sha1_offset = 84;
	m_rawsha1_offset = 64;
	m_parentsha1_offset = 104;
	m_mapentrybytes = is_compressed() ? V5_COMPRESSED_ENTRY_BYTES : V5_UNCOMPRESSED_ENTRY_BYTES;
	// Hunks of a compressed image are not rewritten in place. create_common sets the flag again
	// after calling this, since a new compressed image still has to be filled.
	m_allow_writes = !is_compressed();
	parentsha1 = digest_at(&rawheader[104]);
}

// The part that opening and creation share, run once the header fields are set: it makes a decoder
// for each slot in use, brings the map into memory, checks it and sizes the buffers. On creation
// the header and an uncompressed map must already be in the file, because the map is read back
// from there.
void chd_file::create_open_common()
{
	for (std::size_t slot = 0; slot < CODEC_SLOTS; slot++)
	{
		chd_codec_type const codec = m_compression[slot];
		if (codec == CHD_CODEC_NONE)
			continue;
		// a known codec whose coder is not built here opens; its hunks do not read
		if (!chd_codec_list::find_in_list(codec))
			fail(CHDERR_UNKNOWN_COMPRESSION, util::string_format("codec %s in slot %u of the header", codec_text(codec), slot));
		m_decompressor[slot].reset(chd_codec_list::new_decompressor(codec, *this));
	}

	u64 const mapbytes = u64(m_hunkcount) * m_mapentrybytes;
	if (m_version == 5 && is_compressed())
	{
		decompress_v5_map();
	}
	else
	{
		// the map must lie within the file, and past the header it follows
		u64 const filesize = m_file->size();
		// Compared by subtraction, so that an offset near the 64-bit limit cannot wrap round and
		// pass.
		if (m_mapoffset > filesize || mapbytes > filesize - m_mapoffset)
			fail(CHDERR_INVALID_FILE, util::string_format("a hunk map of %u bytes at offset %u passes the end of the file (%u bytes)", mapbytes, m_mapoffset, filesize));
		if ((m_version == 5) && (m_mapoffset < V5_HEADER_BYTES))
			fail(CHDERR_INVALID_FILE, util::string_format("a hunk map at offset %u, inside the header", m_mapoffset));
		m_rawmap.resize(std::size_t(mapbytes));
		if (mapbytes)
			file_read(m_mapoffset, m_rawmap.data(), u32(mapbytes));
	}
	validate_map();

	// Large enough for the stored bytes of a hunk, because validate_map has refused a stored
	// length above the hunk size. Reading relies on that and does not test the length again.
	m_compressed.resize(m_hunkbytes);
	m_cache.resize(m_hunkbytes);
	m_cachehunk = ~u32(0);
}

// Damaged maps are refused here, so that reading never overruns a buffer or
// follows a reference loop. A reference to an earlier hunk that is itself a
// reference is pointed at the hunk that holds the data, so that reading
// follows one reference at most, however long the chain in the file.
void chd_file::validate_map()
{
	u64 const filesize = m_file->size();
	// stored data within the file: a hunk past its end reads as a failure, whatever a later read would find
	auto const require_within = [&] (u32 hunknum, u64 offset, u64 length)
	{
		if ((offset > filesize) || (length > filesize - offset))
			fail(CHDERR_INVALID_FILE, util::string_format("hunk %u: %u bytes at offset %u pass the end of the file (%u bytes)", hunknum, length, offset, filesize));
	};
	// The ascending order matters: by the time a reference is looked at, the earlier entry it
	// names has been resolved. If hunk 1 holds data, 3 copies 1 and 5 copies 3, then entry 3 is
	// kept and entry 5 takes over the target 1.
	for (u32 hunknum = 0; hunknum < m_hunkcount; hunknum++)
	{
		u8 *const entry = map_entry(hunknum);
		if (m_version < 5)
		{
			u8 const type = entry[15] & V34_MAP_TYPE_MASK;
			u32 const length = be16(&entry[12]) | (u32(entry[14]) << 16);
			if ((type == V34_MAP_COMPRESSED) && (length > m_hunkbytes))
				fail(CHDERR_INVALID_FILE, util::string_format("hunk %u: %u stored bytes, more than a hunk", hunknum, length));
			if (type == V34_MAP_COMPRESSED)
				require_within(hunknum, be64(&entry[0]), length);
			else if (type == V34_MAP_UNCOMPRESSED)
				require_within(hunknum, be64(&entry[0]), m_hunkbytes);
			if (type != V34_MAP_SELF_HUNK)
				continue;
			u64 const target = be64(&entry[0]);
			if (target >= hunknum)
				fail(CHDERR_INVALID_FILE, util::string_format("hunk %u: a copy of hunk %u, not an earlier one", hunknum, target));
			// Only the target is taken over; type and the other fields stay. References into the
			// parent are not checked here but when the hunk is read.
			u8 const *const referenced = map_entry(u32(target));
			if ((referenced[15] & V34_MAP_TYPE_MASK) == V34_MAP_SELF_HUNK)
				std::memcpy(&entry[0], &referenced[0], 8);
		}
		else if (is_compressed())
		{
			u8 const type = entry[0];
			if ((type <= COMPRESSION_TYPE_3) && (be24(&entry[1]) > m_hunkbytes))
				fail(CHDERR_INVALID_FILE, util::string_format("hunk %u: %u stored bytes, more than a hunk", hunknum, be24(&entry[1])));
			if (type <= COMPRESSION_TYPE_3)
				require_within(hunknum, be48(&entry[4]), be24(&entry[1]));
			else if (type == COMPRESSION_NONE)
				require_within(hunknum, be48(&entry[4]), m_hunkbytes);
			if (type != COMPRESSION_SELF)
				continue;
			u64 const target = be48(&entry[4]);
			if (target >= hunknum)
				fail(CHDERR_INVALID_FILE, util::string_format("hunk %u: a copy of hunk %u, not an earlier one", hunknum, target));
			u8 const *const referenced = map_entry(u32(target));
			if (referenced[0] == COMPRESSION_SELF)
				std::memcpy(&entry[4], &referenced[4], 6);
		}
		else if (u32 const block = be32(&entry[0]); block != 0)
		{
			require_within(hunknum, u64(block) * m_hunkbytes, m_hunkbytes);
		}
	}
}

// metadata_find reads just the entry headers, so this walk finds data that run past the end of the
// file without loading them. The error detail then names the entry's size and offset.
chd_error chd_file::check_metadata()
{
	m_error_detail.clear();
	if (!m_file)
		return CHDERR_NOT_OPEN;
	return status_of([&] () -> chd_error
	{
		u64 const filesize = m_file->size();
		metadata_entry entry;
		for (bool found = metadata_find(CHDMETATAG_WILDCARD, 0, entry); found; found = metadata_find(CHDMETATAG_WILDCARD, 0, entry, true))
		{
			if (entry.offset + METADATA_HEADER_BYTES + entry.length > filesize)
				fail(CHDERR_INVALID_METADATA, util::string_format("a metadata entry of %u bytes at offset %u passes the end of the file (%u bytes)", entry.length, entry.offset, filesize));
		}
		return CHDERR_NONE;
	});
}

// Tries the sector size in the hard disk geometry, then the presence of a CD or GD-ROM track
// entry, and falls back on the whole hunk. A size of 0 from the geometry is passed on, and the
// caller refuses it.
u32 chd_file::guess_unitbytes()
{
	std::string metadata;
	int cylinders, heads, sectors, sectorbytes;
	if (read_metadata(HARD_DISK_METADATA_TAG, 0, metadata) == CHDERR_NONE
			&& std::sscanf(metadata.c_str(), HARD_DISK_METADATA_FORMAT, &cylinders, &heads, &sectors, &sectorbytes) == 4)
		return u32(sectorbytes);

	u32 const cdtags[] = { CDROM_OLD_METADATA_TAG, CDROM_TRACK_METADATA_TAG, CDROM_TRACK_METADATA2_TAG, GDROM_OLD_METADATA_TAG, GDROM_TRACK_METADATA_TAG };
	for (u32 tag : cdtags)
	{
		metadata_entry entry;
		try
		{
			if (metadata_find(tag, 0, entry))
				return 2448;
		}
		catch (chd_error)
		{
		}
	}
	return m_hunkbytes;
}


//-------------------------------------------------
//  hunks
//-------------------------------------------------

chd_error chd_file::read_hunk(u32 hunknum, void *buffer)
{
	m_error_detail.clear();
	chd_error const err = status_of([&] () -> chd_error
	{
		read_hunk_into(hunknum, static_cast<u8 *>(buffer), 0);
		return CHDERR_NONE;
	});
	if (err != CHDERR_NONE)
		m_error_detail = util::string_format("hunk %u%s%s", hunknum, m_error_detail.empty() ? "" : ": ", m_error_detail);
	return err;
}

// Without a destination only a codec that decodes into targets configured
// beforehand (the A/V codec) has somewhere to put a hunk; every other way of
// storing one is refused before anything is read.
void chd_file::require_destination(const u8 *dest, chd_codec_type codec) const
{
	if (!dest && (codec != CHD_CODEC_AVHUFF))
		throw CHDERR_INVALID_PARAMETER;
}

// Fills dest with the m_hunkbytes of one hunk, or throws. Copies inside the image go round through
// this method with the depth unchanged, since validate_map left them one step long; a step into a
// parent of the same hunk size adds one to the depth.
void chd_file::read_hunk_into(u32 hunknum, u8 *dest, unsigned depth)
{
	if (!m_file)
		throw CHDERR_NOT_OPEN;
	if (hunknum >= m_hunkcount)
		throw CHDERR_HUNK_OUT_OF_RANGE;
	if (depth > MAX_PARENT_DEPTH)
		throw CHDERR_INVALID_PARENT;

	u8 const *const rawmap = map_entry(hunknum);
	// a parent of another hunk size gives the same bytes, as it cannot give its own hunk
	auto const parent_hunk = [&] (u32 parenthunk)
	{
		if (m_parent_missing || !m_parent)
			throw CHDERR_REQUIRES_PARENT;
		// With equal hunk sizes the hunk number is the same in both images and the depth is
		// carried along. Otherwise the bytes are fetched by position: hunk 3 of 4096 bytes starts
		// at 12288, which is the second half of hunk 1 in a parent with hunks of 8192.
		if (m_parent->m_hunkbytes == m_hunkbytes)
		{
			try
			{
				m_parent->m_error_detail.clear();
				return m_parent->read_hunk_into(parenthunk, dest, depth + 1);
			}
			catch (chd_error err)
			{
				// The parent keeps its own detail, so it is copied into this image's, where the
				// caller will look for it.
				fail(err, util::string_format("in its parent, hunk %u%s%s", parenthunk, m_parent->m_error_detail.empty() ? "" : ": ", m_parent->m_error_detail));
			}
		}
		require_destination(dest, CHD_CODEC_NONE);
		chd_error const err = m_parent->read_bytes(u64(parenthunk) * m_hunkbytes, dest, m_hunkbytes);
		if (err != CHDERR_NONE)
			fail(err, "in its parent, " + m_parent->m_error_detail);
	};

	if (m_version < 5)
	{
		u64 const blockoffs = be64(&rawmap[0]);
		u32 const blockcrc = be32(&rawmap[8]);
		u32 const blocklen = be16(&rawmap[12]) | (u32(rawmap[14]) << 16);
		u8 const flags = rawmap[15];
		switch (flags & V34_MAP_TYPE_MASK)
		{
		case V34_MAP_COMPRESSED:
			require_destination(dest, m_compression[0]);
			file_read(blockoffs, m_compressed.data(), blocklen);
			// A slot may be without a decoder although the image opened, so this is found out hunk
			// by hunk.
			if (!m_decompressor[0])
				throw CHDERR_UNKNOWN_COMPRESSION;
			m_decompressor[0]->decompress(m_compressed.data(), blocklen, dest, m_hunkbytes);
			// decoded into the configured targets: no hunk to check
			if (!dest)
				return;
			break;

		case V34_MAP_UNCOMPRESSED:
			require_destination(dest, CHD_CODEC_NONE);
			file_read(blockoffs, dest, m_hunkbytes);
			break;

		case V34_MAP_MINI:
			require_destination(dest, CHD_CODEC_NONE);
			// The eight bytes in the offset field are the data, repeated over the hunk: byte 10 of
			// the hunk is byte 2 of the entry. The CRC below is checked for this form too.
			for (u32 bytenum = 0; bytenum < m_hunkbytes; bytenum++)
				dest[bytenum] = rawmap[bytenum % 8];
			break;

		case V34_MAP_SELF_HUNK:
			// an earlier hunk holding data, as the map was resolved at opening
			read_hunk_into(u32(blockoffs), dest, depth);
			return;

		case V34_MAP_PARENT_HUNK:
			if (blockoffs > 0xffffffffU)
				throw CHDERR_HUNK_OUT_OF_RANGE;
			parent_hunk(u32(blockoffs));
			return;

		default:
			throw CHDERR_READ_ERROR;
		}
		// Reached by the forms that put data in dest here. Copies have returned before this point,
		// as the read of the hunk they name makes its own check.
		if (!(flags & V34_MAP_NO_CRC) && (crc32_of(dest, m_hunkbytes) != blockcrc))
			fail(CHDERR_DECOMPRESSION_ERROR, "its data do not match its CRC");
		return;
	}

	if (!is_compressed())
	{
		u32 const blockoffs = be32(&rawmap[0]);
		// A hunk without a block shows the parent's hunk of the same number, or zeros when the
		// image stands alone. A parent that is named but absent must not read as zeros, so that
		// case goes to parent_hunk, which throws.
		if (blockoffs != 0)
		{
			require_destination(dest, CHD_CODEC_NONE);
			file_read(u64(blockoffs) * m_hunkbytes, dest, m_hunkbytes);
		}
		else if (m_parent_missing || m_parent)
			parent_hunk(hunknum);
		else
		{
			require_destination(dest, CHD_CODEC_NONE);
			std::memset(dest, 0, m_hunkbytes);
		}
		return;
	}

	u32 const blocklen = be24(&rawmap[1]);
	u64 const blockoffs = be48(&rawmap[4]);
	u16 const blockcrc = be16(&rawmap[10]);
	switch (rawmap[0])
	{
	case COMPRESSION_TYPE_0:
	case COMPRESSION_TYPE_1:
	case COMPRESSION_TYPE_2:
	case COMPRESSION_TYPE_3:
	{
		chd_decompressor *const decompressor = m_decompressor[rawmap[0]].get();
		if (!decompressor)
			throw CHDERR_UNKNOWN_COMPRESSION;
		require_destination(dest, m_compression[rawmap[0]]);
		file_read(blockoffs, m_compressed.data(), blocklen);
		decompressor->decompress(m_compressed.data(), blocklen, dest, m_hunkbytes);
		// without a destination the codec decoded into its configured targets: no hunk to check
		if (!dest && !decompressor->lossy())
			return;
		// The output of a lossy codec need not equal the data that went in, so for such a codec
		// the CRC covers the stored bytes instead of the decoded ones.
		util::crc16_t const crc = decompressor->lossy() ? crc16_of(m_compressed.data(), blocklen) : crc16_of(dest, m_hunkbytes);
		if (crc != blockcrc)
			fail(CHDERR_DECOMPRESSION_ERROR, "its data do not match its CRC");
		return;
	}

	case COMPRESSION_NONE:
		require_destination(dest, CHD_CODEC_NONE);
		file_read(blockoffs, dest, m_hunkbytes);
		if (crc16_of(dest, m_hunkbytes) != blockcrc)
			fail(CHDERR_DECOMPRESSION_ERROR, "its data do not match its CRC");
		return;

	case COMPRESSION_SELF:
		// an earlier hunk holding data, as the map was resolved at opening
		read_hunk_into(u32(blockoffs), dest, depth);
		return;

	case COMPRESSION_PARENT:
		if (m_parent_missing || !m_parent)
			throw CHDERR_REQUIRES_PARENT;
		require_destination(dest, CHD_CODEC_NONE);
		{
			// The reference counts units, not hunks, so the data may begin in the middle of a
			// parent hunk and run into the next; read_bytes joins the pieces. With units of 512
			// bytes, reference 9 starts at byte 4608.
			chd_error const err = m_parent->read_bytes(blockoffs * m_parent->unit_size(), dest, m_hunkbytes);
			if (err != CHDERR_NONE)
				fail(err, "in its parent, " + m_parent->m_error_detail);
		}
		return;

	default:
		throw CHDERR_READ_ERROR;
	}
}

bool chd_file::hunk_is_zero(const void *buffer) const
{
	u8 const *const bytes = static_cast<const u8 *>(buffer);
	u32 index = 0;
	// Compares four bytes at a time through memcpy, which needs no alignment of the buffer. The
	// second loop takes what is left when the hunk size is no multiple of four: for 10 bytes it
	// looks at bytes 8 and 9.
	for ( ; index + 4 <= m_hunkbytes; index += 4)
	{
		u32 word;
		std::memcpy(&word, bytes + index, sizeof(word));
		if (word)
			return false;
	}
	for ( ; index < m_hunkbytes; index++)
	{
		if (bytes[index])
			return false;
	}
	return true;
}

// Writes a whole hunk of an uncompressed image. The first write of a hunk gives it a block at the
// end of the file; later ones overwrite that block, so the file does not grow again for it.
chd_error chd_file::write_hunk(u32 hunknum, const void *buffer)
{
	return status_of([&] () -> chd_error
	{
		if (!m_file)
			throw CHDERR_NOT_OPEN;
		if (hunknum >= m_hunkcount)
			throw CHDERR_HUNK_OUT_OF_RANGE;
		if (!m_allow_writes || is_compressed())
			throw CHDERR_FILE_NOT_WRITEABLE;

		u8 *const rawmap = map_entry(hunknum);
		u32 rawentry = be32(rawmap);
		if (rawentry == 0)
		{
			// an all-zero hunk reads as zeros anyway when there is no parent to show through
			if (!m_parent && hunk_is_zero(buffer))
				return CHDERR_NONE;
			// The block is aligned to the hunk size because the map holds its number, not its byte
			// offset. The data go to the file before the map entry does, so an append that fails
			// leaves the entry at 0.
			u64 const offset = file_append(buffer, m_hunkbytes, m_hunkbytes);
			rawentry = u32(offset / m_hunkbytes);
			put_be(rawmap, rawentry, 4);
			file_write(m_mapoffset + u64(hunknum) * 4, rawmap, 4);
		}
		else
		{
			file_write(u64(rawentry) * m_hunkbytes, buffer, m_hunkbytes);
		}

		// Keeps a cached copy in step. write_bytes passes the cache itself as the buffer, and
		// copying it onto itself is left out.
		if ((hunknum == m_cachehunk) && (buffer != m_cache.data()))
			std::memcpy(m_cache.data(), buffer, m_hunkbytes);
		return CHDERR_NONE;
	});
}

chd_error chd_file::read_units(u64 unitnum, void *buffer, u32 count)
{
	if (!m_file)
		return CHDERR_NOT_OPEN;
	if (unitnum + count > m_unitcount)
		return CHDERR_HUNK_OUT_OF_RANGE;
	return read_bytes(unitnum * m_unitbytes, buffer, count * m_unitbytes);
}

chd_error chd_file::write_units(u64 unitnum, const void *buffer, u32 count)
{
	if (!m_file)
		return CHDERR_NOT_OPEN;
	if (unitnum + count > m_unitcount)
		return CHDERR_HUNK_OUT_OF_RANGE;
	return write_bytes(unitnum * m_unitbytes, buffer, count * m_unitbytes);
}

// Splits the range at hunk borders. With hunks of 4096 bytes, 200 bytes from offset 4000 are 96
// bytes at 4000 of hunk 0 and 104 bytes at 0 of hunk 1. If a hunk fails, the pieces before it are
// already in the buffer.
chd_error chd_file::read_bytes(u64 offset, void *buffer, u32 bytes)
{
	if (!bytes)
		return CHDERR_NONE;
	if (!m_file)
		return CHDERR_NOT_OPEN;
	u64 const first = offset / m_hunkbytes;
	u64 const last = (offset + bytes - 1) / m_hunkbytes;
	u8 *dest = static_cast<u8 *>(buffer);
	for (u64 curhunk = first; curhunk <= last; curhunk++)
	{
		if (curhunk >= m_hunkcount)
			return CHDERR_HUNK_OUT_OF_RANGE;
		u32 const hunknum = u32(curhunk);
		u32 const startoffs = (curhunk == first) ? u32(offset % m_hunkbytes) : 0;
		u32 const endoffs = (curhunk == last) ? u32((offset + bytes - 1) % m_hunkbytes) : (m_hunkbytes - 1);
		u32 const length = endoffs + 1 - startoffs;

		// A whole hunk that is not cached goes straight to the caller's buffer and leaves the
		// cache as it was. A part of a hunk goes through the cache, so that a run of small reads
		// decodes the hunk once.
		if ((startoffs == 0) && (endoffs == m_hunkbytes - 1) && (hunknum != m_cachehunk))
		{
			chd_error const err = read_hunk(hunknum, dest);
			if (err != CHDERR_NONE)
				return err;
		}
		else
		{
			if (hunknum != m_cachehunk)
			{
				// The cache is marked empty first, because a read that fails may have overwritten
				// part of it.
				m_cachehunk = ~u32(0);
				chd_error const err = read_hunk(hunknum, m_cache.data());
				if (err != CHDERR_NONE)
					return err;
				m_cachehunk = hunknum;
			}
			std::memcpy(dest, &m_cache[startoffs], length);
		}
		dest += length;
	}
	return CHDERR_NONE;
}

// The counterpart of read_bytes: whole hunks are written directly, and a part of one is merged
// into the cached hunk first. There is no rollback, so an error in a later hunk leaves the earlier
// ones written.
chd_error chd_file::write_bytes(u64 offset, const void *buffer, u32 bytes)
{
	if (!bytes)
		return CHDERR_NONE;
	if (!m_file)
		return CHDERR_NOT_OPEN;
	u64 const first = offset / m_hunkbytes;
	u64 const last = (offset + bytes - 1) / m_hunkbytes;
	u8 const *source = static_cast<const u8 *>(buffer);
	for (u64 curhunk = first; curhunk <= last; curhunk++)
	{
		if (curhunk >= m_hunkcount)
			return CHDERR_HUNK_OUT_OF_RANGE;
		u32 const hunknum = u32(curhunk);
		u32 const startoffs = (curhunk == first) ? u32(offset % m_hunkbytes) : 0;
		u32 const endoffs = (curhunk == last) ? u32((offset + bytes - 1) % m_hunkbytes) : (m_hunkbytes - 1);
		u32 const length = endoffs + 1 - startoffs;

		chd_error err;
		// A whole hunk that happens to be cached takes the other path, which changes the cache and
		// the file together.
		if ((startoffs == 0) && (endoffs == m_hunkbytes - 1) && (hunknum != m_cachehunk))
		{
			err = write_hunk(hunknum, source);
		}
		else
		{
			if (hunknum != m_cachehunk)
			{
				m_cachehunk = ~u32(0);
				err = read_hunk(hunknum, m_cache.data());
				if (err != CHDERR_NONE)
					return err;
				m_cachehunk = hunknum;
			}
			std::memcpy(&m_cache[startoffs], source, length);
			// a hunk that has its block takes only the bytes that changed
			u32 const block = (m_allow_writes && !is_compressed() && (m_version == 5)) ? be32(map_entry(hunknum)) : 0;
			// With hunks of 4096 bytes, block 3 and a start of 512, the bytes go to file offset
			// 12800. A hunk without a block needs the whole merged hunk written, as the bytes
			// around the change may come from the parent.
			if (block != 0)
				err = status_of([&] () -> chd_error { file_write(u64(block) * m_hunkbytes + startoffs, source, length); return CHDERR_NONE; });
			else
				err = write_hunk(hunknum, m_cache.data());
			// a refused write must not show through the cache when the bytes are read back
			if (err != CHDERR_NONE)
				m_cachehunk = ~u32(0);
		}
		if (err != CHDERR_NONE)
			return err;
		source += length;
	}
	return CHDERR_NONE;
}

chd_error chd_file::hunk_info(u32 hunknum, u32 &compressor, u32 &compbytes)
{
	if (!m_file)
		return CHDERR_NOT_OPEN;
	if (hunknum >= m_hunkcount)
		return CHDERR_HUNK_OUT_OF_RANGE;
	u8 const *const rawmap = map_entry(hunknum);

	if (m_version < 5)
	{
		switch (rawmap[15] & V34_MAP_TYPE_MASK)
		{
		case V34_MAP_COMPRESSED:
			compressor = m_compression[0];
			compbytes = be16(&rawmap[12]) | (u32(rawmap[14]) << 16);
			break;
		case V34_MAP_UNCOMPRESSED: compressor = CHD_CODEC_UNCOMPRESSED; compbytes = m_hunkbytes; break;
		case V34_MAP_MINI: compressor = CHD_CODEC_MINI; compbytes = 0; break;
		case V34_MAP_SELF_HUNK: compressor = CHD_CODEC_SELF; compbytes = 0; break;
		case V34_MAP_PARENT_HUNK: compressor = CHD_CODEC_PARENT; compbytes = 0; break;
		// For an entry type outside the list both results keep the caller's values, and the call
		// still succeeds.
		default: break;
		}
		return CHDERR_NONE;
	}

	if (!is_compressed())
	{
		bool const stored = be32(rawmap) != 0;
		// A hunk without a block is reported as CHD_CODEC_PARENT with 0 bytes even when there is
		// no parent. compress_continue uses this to leave hunks that took no room out of its
		// total.
		compressor = stored ? CHD_CODEC_UNCOMPRESSED : CHD_CODEC_PARENT;
		compbytes = stored ? m_hunkbytes : 0;
		return CHDERR_NONE;
	}

	switch (rawmap[0])
	{
	case COMPRESSION_TYPE_0:
	case COMPRESSION_TYPE_1:
	case COMPRESSION_TYPE_2:
	case COMPRESSION_TYPE_3:
		compressor = m_compression[rawmap[0]];
		compbytes = be24(&rawmap[1]);
		return CHDERR_NONE;
	case COMPRESSION_NONE: compressor = CHD_CODEC_UNCOMPRESSED; compbytes = m_hunkbytes; return CHDERR_NONE;
	case COMPRESSION_SELF: compressor = CHD_CODEC_SELF; compbytes = 0; return CHDERR_NONE;
	case COMPRESSION_PARENT: compressor = CHD_CODEC_PARENT; compbytes = 0; return CHDERR_NONE;
	default: return CHDERR_UNKNOWN_COMPRESSION;
	}
}

// Passes the setting to the first slot that has this codec and a decoder for it.
// CHDERR_INVALID_PARAMETER means that no slot matched.
chd_error chd_file::codec_configure(chd_codec_type codec, int param, void *config)
{
	for (std::size_t slot = 0; slot < CODEC_SLOTS; slot++)
	{
		if ((m_compression[slot] != codec) || !m_decompressor[slot])
			continue;
		try
		{
			m_decompressor[slot]->configure(param, config);
			return CHDERR_NONE;
		}
		catch (chd_error err)
		{
			return err;
		}
	}
	return CHDERR_INVALID_PARAMETER;
}


//-------------------------------------------------
//  digests
//-------------------------------------------------

util::sha1_t chd_file::sha1()
{
	try
	{
		u8 rawbuf[20];
		file_read(m_sha1_offset, rawbuf, sizeof(rawbuf));
		return digest_at(rawbuf);
	}
	catch (chd_error)
	{
		return util::sha1_t::null;
	}
}

// An image written in place (an uncompressed one made here and written hunk
// by hunk) has no digest in its header. A child names such a parent by the
// digest of what the parent holds, computed as a compressor would, so that it
// finds the same parent again, and refuses one whose data have changed since.
util::sha1_t chd_file::identity_sha1()
{
	util::sha1_t const recorded = sha1();
	if (recorded != util::sha1_t::null)
		return recorded;
	util::sha1_creator data;
	std::vector<u8> hunk(m_hunkbytes);
	for (u32 hunknum = 0; hunknum < m_hunkcount; hunknum++)
	{
		// a disk of a great many unwritten hunks reads for as long as its size
		if (osd_exit_requested())
			throw CHDERR_CANT_VERIFY;
		chd_error const err = read_hunk(hunknum, hunk.data());
		if (err != CHDERR_NONE)
			throw err;
		// The last hunk counts only as far as the logical size. For 10000 bytes in hunks of 4096,
		// hunk 2 adds 1808 bytes, and the padding after them stays out of the digest.
		u64 const remaining = m_logicalbytes - u64(hunknum) * m_hunkbytes;
		data.append(hunk.data(), u32(std::min<u64>(remaining, m_hunkbytes)));
	}
	return compute_overall_sha1(data.finish());
}

util::sha1_t chd_file::raw_sha1()
{
	if (m_rawsha1_offset == 0)
		throw CHDERR_UNSUPPORTED_VERSION;
	u8 rawbuf[20];
	file_read(m_rawsha1_offset, rawbuf, sizeof(rawbuf));
	return digest_at(rawbuf);
}

util::sha1_t chd_file::parent_sha1()
{
	u8 rawbuf[20];
	file_read(m_parentsha1_offset, rawbuf, sizeof(rawbuf));
	return digest_at(rawbuf);
}

// Records the digest of the data and then brings the overall digest up to date, which includes it.
// The write has to come first, because metadata_update_hash reads the raw digest back from the
// file.
void chd_file::set_raw_sha1(util::sha1_t rawdata)
{
	file_write((m_rawsha1_offset != 0) ? m_rawsha1_offset : m_sha1_offset, rawdata.m_raw, sizeof(rawdata.m_raw));
	if (m_rawsha1_offset != 0)
		metadata_update_hash();
}

void chd_file::set_parent_sha1(util::sha1_t parent)
{
	if (!m_file)
		throw CHDERR_INVALID_FILE;
	file_write(m_parentsha1_offset, parent.m_raw, sizeof(parent.m_raw));
}

// Before version 4 the digest covers the data alone. Later it is the SHA-1 over the raw digest
// followed by the tag and SHA-1 of each metadata entry flagged CHD_MDFLAGS_CHECKSUM.
util::sha1_t chd_file::compute_overall_sha1(util::sha1_t rawsha1)
{
	if (m_version < 4)
		return rawsha1;

	std::vector<metadata_hash> hasharray;
	std::vector<u8> filedata;
	metadata_entry metaentry;
	for (bool found = metadata_find(CHDMETATAG_WILDCARD, 0, metaentry); found; found = metadata_find(CHDMETATAG_WILDCARD, 0, metaentry, true))
	{
		if (!(metaentry.flags & CHD_MDFLAGS_CHECKSUM))
			continue;
		read_metadata_data(metaentry, filedata);
		metadata_hash hash;
		put_be(hash.tag, metaentry.metatag, 4);
		hash.sha1 = sha1_of(filedata.data(), filedata.size());
		hasharray.push_back(hash);
	}
	// Sorted by tag and then by digest, so that the order of the entries in the chain does not
	// change the result.
	std::sort(hasharray.begin(), hasharray.end(), metadata_hash_compare);

	util::sha1_creator overall;
	overall.append(rawsha1.m_raw, sizeof(rawsha1.m_raw));
	for (const metadata_hash &hash : hasharray)
	{
		overall.append(hash.tag, sizeof(hash.tag));
		overall.append(hash.sha1.m_raw, sizeof(hash.sha1.m_raw));
	}
	return overall.finish();
}

bool chd_file::metadata_hash_compare(const metadata_hash &elem1, const metadata_hash &elem2)
{
	int const tagcompare = std::memcmp(elem1.tag, elem2.tag, sizeof(elem1.tag));
	if (tagcompare != 0)
		return tagcompare < 0;
	return std::memcmp(elem1.sha1.m_raw, elem2.sha1.m_raw, sizeof(elem1.sha1.m_raw)) < 0;
}

// Does nothing for uncompressed images, whose data may change at any write and whose header
// therefore carries no digest from here. A raw digest that cannot be read counts as null.
void chd_file::metadata_update_hash()
{
	if ((m_version < 4) || !is_compressed())
		return;
	util::sha1_t rawsha1;
	try
	{
		rawsha1 = raw_sha1();
	}
	catch (chd_error)
	{
		rawsha1 = util::sha1_t::null;
	}
	util::sha1_t const fullsha1 = compute_overall_sha1(rawsha1);
	file_write(m_sha1_offset, fullsha1.m_raw, sizeof(fullsha1.m_raw));
}


//-------------------------------------------------
//  metadata
//-------------------------------------------------

bool chd_file::metadata_find(u32 metatag, s32 metaindex, metadata_entry &metaentry, bool resume)
{
	if (!resume)
	{
		metaentry.offset = m_metaoffset;
		metaentry.prev = 0;
		metaentry.steps = 0;
	}
	else
	{
		// Moving on by the next field read last time lets a caller visit all entries without
		// starting over for each one.
		metaentry.prev = metaentry.offset;
		metaentry.offset = metaentry.next;
	}

	// a chain longer than the file can hold entries loops; the count runs on
	// across resumed searches, so that a walk entry by entry ends too
	u64 const most = m_file->size() / METADATA_HEADER_BYTES + 1;
	while (metaentry.offset != 0)
	{
		if (metaentry.steps++ >= most)
			fail(CHDERR_INVALID_METADATA, "the metadata entries point back into their own chain");
		u8 raw_meta_header[METADATA_HEADER_BYTES];
		file_read(metaentry.offset, raw_meta_header, sizeof(raw_meta_header));
		metaentry.metatag = be32(&raw_meta_header[0]);
		metaentry.flags = raw_meta_header[4];
		metaentry.length = be24(&raw_meta_header[5]);
		metaentry.next = be64(&raw_meta_header[8]);

		if ((metatag == CHDMETATAG_WILDCARD) || (metaentry.metatag == metatag))
		{
			if (metaindex == 0)
				return true;
			metaindex--;
		}
		metaentry.prev = metaentry.offset;
		metaentry.offset = metaentry.next;
	}
	return false;
}

// The length comes from the entry's header, up to 16 MB less one byte, and the buffer is sized by
// it before the read can fail.
void chd_file::read_metadata_data(const metadata_entry &entry, std::vector<u8> &output)
{
	output.resize(entry.length);
	file_read(entry.offset + METADATA_HEADER_BYTES, output.data(), entry.length);
}

chd_error chd_file::read_metadata(u32 searchtag, u32 searchindex, std::string &output)
{
	std::vector<u8> data;
	chd_error const err = read_metadata(searchtag, searchindex, data);
	if (err == CHDERR_NONE)
		output.assign(data.begin(), data.end());
	return err;
}

chd_error chd_file::read_metadata(u32 searchtag, u32 searchindex, std::vector<u8> &output)
{
	u32 tag;
	u8 flags;
	return read_metadata(searchtag, searchindex, output, tag, flags);
}

chd_error chd_file::read_metadata(u32 searchtag, u32 searchindex, void *output, u32 outputlen, u32 &resultlen)
{
	std::vector<u8> data;
	chd_error const err = read_metadata(searchtag, searchindex, data);
	if (err != CHDERR_NONE)
		return err;
	// The full length of the entry, which may be more than outputlen. A caller can compare the two
	// to see that the copy was cut.
	resultlen = u32(data.size());
	// an empty entry has no bytes, and no storage to copy from
	const std::size_t count = std::min<std::size_t>(outputlen, data.size());
	if (count)
		std::memcpy(output, data.data(), count);
	return CHDERR_NONE;
}

chd_error chd_file::read_metadata(u32 searchtag, u32 searchindex, std::vector<u8> &output, u32 &resulttag, u8 &resultflags)
{
	if (!m_file)
		return CHDERR_NOT_OPEN;
	return status_of([&] () -> chd_error
	{
		metadata_entry metaentry;
		if (!metadata_find(searchtag, s32(searchindex), metaentry))
			return CHDERR_METADATA_NOT_FOUND;
		read_metadata_data(metaentry, output);
		resulttag = metaentry.metatag;
		resultflags = metaentry.flags;
		return CHDERR_NONE;
	});
}

chd_error chd_file::read_all_metadata(std::vector<metadata_item> &items)
{
	items.clear();
	if (!m_file)
		return CHDERR_NOT_OPEN;
	return status_of([&] () -> chd_error
	{
		metadata_entry metaentry;
		for (bool found = metadata_find(CHDMETATAG_WILDCARD, 0, metaentry); found; found = metadata_find(CHDMETATAG_WILDCARD, 0, metaentry, true))
		{
			// The item is added before its data are read, so after an error the last item may be
			// without its data.
			metadata_item &item = items.emplace_back();
			item.tag = metaentry.metatag;
			item.flags = metaentry.flags;
			read_metadata_data(metaentry, item.data);
		}
		return CHDERR_NONE;
	});
}

// Replaces the entry with this tag and index, or adds one at the end of the chain if there is
// none. The overall digest is remade afterwards, as it may cover the entry.
chd_error chd_file::write_metadata(u32 metatag, u32 metaindex, const void *inputbuf, u32 inputlen, u8 flags)
{
	if (!m_file)
		return CHDERR_NOT_OPEN;
	if ((inputlen == 0) || (inputlen > METADATA_MAX_LENGTH))
		return CHDERR_INVALID_PARAMETER;
	return status_of([&] () -> chd_error
	{
		metadata_entry metaentry;
		bool finished = false;
		if (metadata_find(metatag, s32(metaindex), metaentry))
		{
			// New data that fit are written over the old. The length shrinks with them, so an
			// entry cut from 40 bytes to 30 cannot take 40 again in place.
			if (inputlen <= metaentry.length)
			{
				file_write(metaentry.offset + METADATA_HEADER_BYTES, inputbuf, inputlen);
				// the flags the caller gave, and the new length
				u8 lengthflags[4];
				lengthflags[0] = flags;
				put_be(&lengthflags[1], inputlen, 3);
				file_write(metaentry.offset + 4, lengthflags, sizeof(lengthflags));
				finished = true;
			}
		}

		// A longer entry is appended to the file and put in the old one's position in the chain by
		// taking over its next offset; the old bytes stay in the file unreferenced. The append is
		// an argument of the linking call and so is done first: the chain never points at an entry
		// that is not there yet.
		if (!finished)
			metadata_set_previous_next(metaentry.prev, metadata_append(metatag, flags, inputbuf, inputlen, (metaentry.offset == 0) ? 0 : metaentry.next));

		metadata_update_hash();
		return CHDERR_NONE;
	});
}

chd_error chd_file::delete_metadata(u32 metatag, u32 metaindex)
{
	if (!m_file)
		return CHDERR_NOT_OPEN;
	return status_of([&] () -> chd_error
	{
		metadata_entry metaentry;
		if (!metadata_find(metatag, s32(metaindex), metaentry))
			return CHDERR_METADATA_NOT_FOUND;
		// Takes the entry out of the chain by joining its neighbours. Its bytes stay in the file.
		metadata_set_previous_next(metaentry.prev, metaentry.next);
		return CHDERR_NONE;
	});
}

chd_error chd_file::clone_all_metadata(chd_file &source)
{
	if (!m_file || !source.m_file)
		return CHDERR_NOT_OPEN;
	return status_of([&] () -> chd_error
	{
		// the copies go behind the last entry, found once, and the digest is
		// made once at the end: appending each by a walk of the whole chain
		// and a digest of it all would cost the square of the entries
		metadata_entry last;
		metadata_find(CHDMETATAG_WILDCARD, s32(CHDMETAINDEX_APPEND), last);
		u64 tail = last.prev;

		std::vector<u8> filedata;
		metadata_entry metaentry;
		chd_error result = CHDERR_NONE;
		for (bool found = source.metadata_find(CHDMETATAG_WILDCARD, 0, metaentry); found; found = source.metadata_find(CHDMETATAG_WILDCARD, 0, metaentry, true))
		{
			// write_metadata refuses entries without data, and so does copying them. The copying
			// stops here, but the entries copied so far stay linked and the digest is still
			// brought up to date.
			if (metaentry.length == 0)
			{
				result = CHDERR_INVALID_PARAMETER;
				break;
			}
			source.read_metadata_data(metaentry, filedata);
			u64 const offset = metadata_append(metaentry.metatag, metaentry.flags, filedata.data(), metaentry.length, 0);
			metadata_set_previous_next(tail, offset);
			tail = offset;
		}
		metadata_update_hash();
		return result;
	});
}

// a new entry at the end of the file, not yet linked into the chain
u64 chd_file::metadata_append(u32 metatag, u8 flags, const void *inputbuf, u32 inputlen, u64 nextoffset)
{
	u8 raw_meta_header[METADATA_HEADER_BYTES];
	put_be(&raw_meta_header[0], metatag, 4);
	raw_meta_header[4] = flags;
	put_be(&raw_meta_header[5], inputlen, 3);
	put_be(&raw_meta_header[8], nextoffset, 8);
	// The two appends have to follow each other directly, because the data are looked for right
	// behind the header.
	u64 const offset = file_append(raw_meta_header, sizeof(raw_meta_header));
	file_append(inputbuf, inputlen);
	return offset;
}

// An offset of 0 for the previous entry means that the chain starts here, so the pointer in the
// file header is changed, along with the copy in memory. Otherwise the next field, at byte 8 of
// the previous entry, is.
void chd_file::metadata_set_previous_next(u64 prevoffset, u64 nextoffset)
{
	if (prevoffset == 0)
	{
		be_write_field(m_metaoffset_offset, nextoffset, 8);
		m_metaoffset = nextoffset;
		return;
	}
	be_write_field(prevoffset + 8, nextoffset, 8);
}

void chd_file::be_write_field(u64 offset, u64 value, int bytes)
{
	u8 raw[8];
	put_be(raw, value, bytes);
	file_write(offset, raw, u32(bytes));
}


//-------------------------------------------------
//  the coded map of compressed version 5 images
//-------------------------------------------------

void chd_file::decompress_v5_map()
{
	u64 const mapbytes = u64(m_hunkcount) * V5_COMPRESSED_ENTRY_BYTES;
	u64 const filesize = m_file->size();
	if (m_mapoffset == 0)
	{
		// being built: nothing written yet
		m_rawmap.assign(std::size_t(mapbytes), MAP_ENTRY_UNWRITTEN);
		return;
	}

	u8 rawbuf[V5_MAP_HEADER_BYTES];
	file_read(m_mapoffset, rawbuf, sizeof(rawbuf));
	u32 const mapbytes_coded = be32(&rawbuf[0]);
	u64 const firstoffs = be48(&rawbuf[4]);
	u16 const mapcrc = be16(&rawbuf[10]);
	u8 const lengthbits = rawbuf[12];
	u8 const selfbits = rawbuf[13];
	u8 const parentbits = rawbuf[14];
	// The widths come from the file. A length has three bytes in the entry, and read_wide takes 32
	// bits at most.
	if ((lengthbits > 24) || (selfbits > 32) || (parentbits > 32))
		fail(CHDERR_DECOMPRESSION_ERROR, util::string_format("a hunk map whose fields are %u, %u and %u bits wide", lengthbits, selfbits, parentbits));
	if ((m_mapoffset + V5_MAP_HEADER_BYTES > filesize) || (mapbytes_coded > filesize - m_mapoffset - V5_MAP_HEADER_BYTES))
		fail(CHDERR_READ_ERROR, util::string_format("a hunk map of %u bytes at offset %u passes the end of the file (%u bytes)", mapbytes_coded, m_mapoffset, filesize));
	// Stops a small damaged file from asking for a huge map before the memory for it is taken.
	if (m_hunkcount > (u64(mapbytes_coded) + 1) * MAX_HUNKS_PER_CODED_BYTE)
		fail(CHDERR_INVALID_FILE, util::string_format("a hunk map of %u bytes for %u hunks", mapbytes_coded, m_hunkcount));

	std::vector<u8> compressed(mapbytes_coded);
	file_read(m_mapoffset + V5_MAP_HEADER_BYTES, compressed.data(), mapbytes_coded);
	bitstream_in bitbuf(compressed.data(), mapbytes_coded);
	m_rawmap.assign(std::size_t(mapbytes), 0);

	huffman_decode_context<16, 8> decoder;
	if (decoder.import_tree_rle(bitbuf) != HUFF_OK)
		fail(CHDERR_DECOMPRESSION_ERROR, util::string_format("the hunk map at offset %u does not decode", m_mapoffset));

	u8 lastcomp = 0;
	u32 repcount = 0;
	for (u32 hunknum = 0; hunknum < m_hunkcount; hunknum++)
	{
		u8 *const rawmap = map_entry(hunknum);
		if (repcount > 0)
		{
			rawmap[0] = lastcomp;
			repcount--;
			continue;
		}
		u8 const val = u8(decoder.read_symbol(bitbuf));
		if (val == COMPRESSION_RLE_SMALL)
		{
			rawmap[0] = lastcomp;
			// The symbol after the run code is a count. A 4 means this hunk and 2 + 4 more, so 7
			// hunks with the last type.
			repcount = 2 + decoder.read_symbol(bitbuf);
		}
		else if (val == COMPRESSION_RLE_LARGE)
		{
			rawmap[0] = lastcomp;
			// Longer runs have their count in two symbols of four bits. 5 and 1 give 2 + 16 + 80 +
			// 1 = 99 more hunks, 100 with this one. A run past the last hunk simply ends with the
			// loop.
			repcount = 2 + 16 + (decoder.read_symbol(bitbuf) << 4);
			repcount += decoder.read_symbol(bitbuf);
		}
		else
		{
			rawmap[0] = lastcomp = val;
		}
	}

	// Stored hunks must lie one behind the other in hunk order from firstoffs on. Nothing else may
	// be appended to the file between the first and the last of them, or the offsets found here
	// would differ from those the map was made with.
	u64 curoffset = firstoffs;
	u32 last_self = 0;
	u64 last_parent = 0;
	u64 const units_per_hunk = m_hunkbytes / m_unitbytes;
	for (u32 hunknum = 0; hunknum < m_hunkcount; hunknum++)
	{
		u8 *const rawmap = map_entry(hunknum);
		u64 offset = curoffset;
		u32 length = 0;
		u16 crc = 0;
		switch (rawmap[0])
		{
		case COMPRESSION_TYPE_0:
		case COMPRESSION_TYPE_1:
		case COMPRESSION_TYPE_2:
		case COMPRESSION_TYPE_3:
			// The order of the reads, length and then CRC, is that of compress_v5_map. A hunk
			// stored as it is has no length in the stream, since it is the hunk size.
			length = bitbuf.read_bits(lengthbits);
			curoffset += length;
			crc = u16(bitbuf.read_bits(16));
			break;

		case COMPRESSION_NONE:
			length = m_hunkbytes;
			curoffset += length;
			crc = u16(bitbuf.read_bits(16));
			break;

		case COMPRESSION_SELF:
			offset = last_self = read_wide(bitbuf, selfbits);
			break;

		case COMPRESSION_PARENT:
			offset = last_parent = read_wide(bitbuf, parentbits);
			break;

		case COMPRESSION_SELF_1:
			// The field moves on before the shared case uses it: a run of copies of hunks 10, 11,
			// 12 needs the number 10 once and then COMPRESSION_SELF_1 twice.
			last_self++;
			[[fallthrough]];
		case COMPRESSION_SELF_0:
			rawmap[0] = COMPRESSION_SELF;
			offset = last_self;
			break;

		case COMPRESSION_PARENT_SELF:
			rawmap[0] = COMPRESSION_PARENT;
			// The same position in the parent: hunk 5 of 4096 bytes with units of 512 is unit 40.
			// It also becomes the base for a COMPRESSION_PARENT_0 or COMPRESSION_PARENT_1 that
			// follows.
			last_parent = u64(hunknum) * m_hunkbytes / m_unitbytes;
			offset = last_parent;
			break;

		case COMPRESSION_PARENT_1:
			last_parent += units_per_hunk;
			[[fallthrough]];
		case COMPRESSION_PARENT_0:
			rawmap[0] = COMPRESSION_PARENT;
			offset = last_parent;
			break;

		default:
			break;
		}
		put_be(&rawmap[1], length, 3);
		put_be(&rawmap[4], offset, 6);
		put_be(&rawmap[10], crc, 2);
	}

	// The CRC covers the rebuilt entries, so it also catches a stream that ended early or a wrong
	// sum of offsets.
	if (crc16_of(m_rawmap.data(), m_rawmap.size()) != mapcrc)
		fail(CHDERR_DECOMPRESSION_ERROR, util::string_format("the hunk map at offset %u does not match its CRC", m_mapoffset));
}

// Codes the finished map and appends it to the file. The first loop reduces each type to its
// shortest form and run-length codes the result while counting symbols; the second goes over the
// same symbols and writes the fields. Both must follow decompress_v5_map step by step.
chd_error chd_file::compress_v5_map()
{
	return status_of([&] () -> chd_error
	{
		util::crc16_t const mapcrc = crc16_of(m_rawmap.data(), m_rawmap.size());

		// One symbol per hunk at most, as a run is coded only when that takes no more symbols than
		// its hunks.
		std::vector<u8> compression_rle(std::size_t(m_hunkcount) + 16);
		std::size_t dest = 0;
		huffman_encode_context<16, 8> encoder;
		u32 max_self = 0;
		u32 last_self = 0;
		u64 max_parent = 0;
		u64 last_parent = 0;
		u32 max_complen = 0;
		u8 lastcomp = 0;
		int count = 0;
		u64 const units_per_hunk = m_hunkbytes / m_unitbytes;
		auto const emit = [&] (u8 symbol)
		{
			compression_rle[dest++] = symbol;
			encoder.count_symbol(symbol);
		};

		for (u32 hunknum = 0; hunknum < m_hunkcount; hunknum++)
		{
			u8 const *const rawmap = map_entry(hunknum);
			u32 const length = be24(&rawmap[1]);
			u64 const offset = be48(&rawmap[4]);
			u8 curcomp = rawmap[0];

			if (curcomp == COMPRESSION_SELF)
			{
				// Compared with the previous reference, which moves on even when a short form was
				// chosen, just as the decoder's does. Only numbers that will be written out count
				// towards the field width.
				u32 const refhunk = u32(offset);
				if (refhunk == last_self)
					curcomp = COMPRESSION_SELF_0;
				else if (refhunk == last_self + 1)
					curcomp = COMPRESSION_SELF_1;
				else
					max_self = std::max(max_self, refhunk);
				last_self = refhunk;
			}
			else if (curcomp == COMPRESSION_PARENT)
			{
				u64 const refunit = u32(offset);
				if (refunit == u64(hunknum) * m_hunkbytes / m_unitbytes)
					curcomp = COMPRESSION_PARENT_SELF;
				else if (refunit == last_parent)
					curcomp = COMPRESSION_PARENT_0;
				else if (refunit == last_parent + units_per_hunk)
					curcomp = COMPRESSION_PARENT_1;
				else
					max_parent = std::max(max_parent, refunit);
				last_parent = refunit;
			}
			else
			{
				max_complen = std::max(max_complen, length);
			}

			// lastcomp starts at 0 as in the decoder, so a first hunk of type 0 already counts as
			// a repeat. The last hunk falls through to write out the run that is still pending.
			if (curcomp == lastcomp)
			{
				count++;
				if (hunknum != m_hunkcount - 1)
					continue;
			}
			else if (count == 0)
			{
				emit(curcomp);
				lastcomp = curcomp;
				continue;
			}

			while (count != 0)
			{
				// Runs of one or two are cheaper as plain symbols. 7 hunks become
				// COMPRESSION_RLE_SMALL and 4; 100 become COMPRESSION_RLE_LARGE, 5 and 1, from 100
				// - 19 = 81. Runs above 274 go round the loop again.
				if (count < 3)
				{
					emit(lastcomp);
					count--;
				}
				else if (count <= 3 + 15)
				{
					emit(COMPRESSION_RLE_SMALL);
					emit(u8(count - 3));
					count = 0;
				}
				else
				{
					int const this_count = std::min(count, 3 + 16 + 255);
					emit(COMPRESSION_RLE_LARGE);
					emit(u8((this_count - 3 - 16) >> 4));
					emit(u8((this_count - 3 - 16) & 15));
					count -= this_count;
				}
			}
			if (curcomp != lastcomp)
			{
				emit(curcomp);
				lastcomp = curcomp;
			}
		}

		if (encoder.compute_tree_from_histo() != HUFF_OK)
			throw CHDERR_COMPRESSION_ERROR;

		// the tree, up to a byte per hunk of symbols and up to 40 bits of fields per hunk
		std::vector<u8> compressed(V5_MAP_HEADER_BYTES + 64 + std::size_t(m_hunkcount) * 7);
		bitstream_out bitbuf(&compressed[V5_MAP_HEADER_BYTES], u32(compressed.size() - V5_MAP_HEADER_BYTES));
		if (encoder.export_tree_rle(bitbuf) != HUFF_OK)
			throw CHDERR_COMPRESSION_ERROR;
		for (std::size_t src = 0; src < dest; src++)
			encoder.write_symbol(bitbuf, compression_rle[src]);

		u8 const lengthbits = bits_for_value(max_complen);
		u8 const selfbits = bits_for_value(max_self);
		u8 const parentbits = bits_for_value(max_parent);

		std::size_t src = 0;
		lastcomp = 0;
		count = 0;
		u64 firstoffs = 0;
		for (u32 hunknum = 0; hunknum < m_hunkcount; hunknum++)
		{
			u8 const *const rawmap = map_entry(hunknum);
			u32 const length = be24(&rawmap[1]);
			u64 const offset = be48(&rawmap[4]);
			u16 const crc = be16(&rawmap[10]);

			// Plays the run codes back as the decoder will, so that lastcomp is the reduced type
			// of this hunk. The short forms end in the default case and write no field.
			if (count > 0)
			{
				count--;
			}
			else
			{
				u8 const val = compression_rle[src++];
				if (val == COMPRESSION_RLE_SMALL)
				{
					count = 2 + compression_rle[src++];
				}
				else if (val == COMPRESSION_RLE_LARGE)
				{
					count = 2 + 16 + (compression_rle[src++] << 4);
					count += compression_rle[src++];
				}
				else
				{
					lastcomp = val;
				}
			}

			switch (lastcomp)
			{
			case COMPRESSION_TYPE_0:
			case COMPRESSION_TYPE_1:
			case COMPRESSION_TYPE_2:
			case COMPRESSION_TYPE_3:
				bitbuf.write_bits(length, lengthbits);
				bitbuf.write_bits(crc, 16);
				// The first stored hunk gives the offset from which the decoder sums the lengths.
				if ((firstoffs == 0) && (offset != 0))
					firstoffs = offset;
				break;

			case COMPRESSION_NONE:
				bitbuf.write_bits(crc, 16);
				if ((firstoffs == 0) && (offset != 0))
					firstoffs = offset;
				break;

			case COMPRESSION_SELF:
				write_wide(bitbuf, u32(offset), selfbits);
				break;

			case COMPRESSION_PARENT:
				write_wide(bitbuf, u32(offset), parentbits);
				break;

			default:
				break;
			}
		}

		u32 const streambytes = bitbuf.flush_to_bytes();
		if (bitbuf.overflowed())
			throw CHDERR_COMPRESSION_ERROR;

		u8 *const header = compressed.data();
		put_be(&header[0], streambytes, 4);
		put_be(&header[4], firstoffs, 6);
		put_be(&header[10], mapcrc, 2);
		header[12] = lengthbits;
		header[13] = selfbits;
		header[14] = parentbits;
		header[15] = 0;

		// The map is written first and the header's pointer to it after that. Opening takes an
		// offset of 0 in a compressed image as "never finished", so this write is what completes
		// the image.
		u64 const mapoffset = file_append(compressed.data(), V5_MAP_HEADER_BYTES + streambytes);
		be_write_field(m_mapoffset_offset, mapoffset, 8);
		m_mapoffset = mapoffset;
		return CHDERR_NONE;
	});
}


//-------------------------------------------------
//  creation
//-------------------------------------------------

chd_error chd_file::create(util::core_file &file, u64 logical_bytes, u32 hunk_bytes, u32 unit_bytes, const codec_list &compression)
{
	if (m_file)
		return CHDERR_ALREADY_OPEN;
	m_file = &file;
	m_logicalbytes = logical_bytes;
	m_hunkbytes = hunk_bytes;
	m_unitbytes = unit_bytes;
	return create_common(compression, nullptr);
}

chd_error chd_file::create(util::core_file &file, u64 logical_bytes, u32 hunk_bytes, const codec_list &compression, chd_file &parent)
{
	if (m_file)
		return CHDERR_ALREADY_OPEN;
	m_file = &file;
	m_logicalbytes = logical_bytes;
	m_hunkbytes = hunk_bytes;
	// Parent references count in units, so the child takes the parent's unit size rather than one
	// of its own.
	m_unitbytes = parent.unit_size();
	return create_common(compression, &parent);
}

namespace {

// the checks that come before any file is touched
chd_error check_create_arguments(u32 hunk_bytes, u32 unit_bytes, const chd_file::codec_list &compression, const chd_file *parent)
{
	if (parent && (parent->header_version() < 3))
		return CHDERR_UNSUPPORTED_VERSION;
	if (!hunk_bytes || !unit_bytes || (hunk_bytes % unit_bytes) != 0 || (hunk_bytes > MAX_HUNK_BYTES))
		return CHDERR_INVALID_PARAMETER;
	if (parent && (unit_bytes != parent->unit_size()))
		return CHDERR_INVALID_PARAMETER;
	for (std::size_t slot = 0; slot < chd_file::CODEC_SLOTS; slot++)
	{
		if ((compression[slot] != CHD_CODEC_NONE) && !chd_codec_list::find_in_list(compression[slot]))
			return CHDERR_UNKNOWN_COMPRESSION;
		// Slots have to be filled from the first on: a codec behind an empty slot is refused.
		if ((slot > 0) && (compression[slot] != CHD_CODEC_NONE) && (compression[slot - 1] == CHD_CODEC_NONE))
			return CHDERR_INVALID_PARAMETER;
	}
	return CHDERR_NONE;
}

} // anonymous namespace

template <typename Make>
chd_error chd_file::create_by_path(const char *path, chd_error checked, Make &&make)
{
	if (m_file)
		return CHDERR_ALREADY_OPEN;
	// refused arguments leave an existing file as it was
	if (checked != CHDERR_NONE)
		return checked;
	util::core_file::ptr file;
	if (!path || util::core_file::open(path, OPEN_FLAG_READ | OPEN_FLAG_WRITE | OPEN_FLAG_CREATE, file) != osd_file::error::NONE)
		return CHDERR_FILE_NOT_FOUND;
	// The step opens the image on a file it does not own. After success the file moves into
	// m_owned_file; the object itself stays where it was in memory, so m_file remains valid.
	chd_error const err = make(*file);
	if (err != CHDERR_NONE)
	{
		// The file is closed before it is removed, as some platforms do not remove a file that is
		// open.
		file.reset();
		(void)osd_file::remove(path);
		return err;
	}
	m_owned_file = std::move(file);
	m_filename = path;
	return CHDERR_NONE;
}

chd_error chd_file::create(const char *path, u64 logical_bytes, u32 hunk_bytes, u32 unit_bytes, const codec_list &compression)
{
	return create_by_path(path, check_create_arguments(hunk_bytes, unit_bytes, compression, nullptr),
			[&] (util::core_file &file) { return create(file, logical_bytes, hunk_bytes, unit_bytes, compression); });
}

chd_error chd_file::create(const char *path, u64 logical_bytes, u32 hunk_bytes, const codec_list &compression, chd_file &parent)
{
	return create_by_path(path, check_create_arguments(hunk_bytes, parent.unit_size(), compression, &parent),
			[&] (util::core_file &file) { return create(file, logical_bytes, hunk_bytes, compression, parent); });
}

chd_error chd_file::create_common(const codec_list &compression, chd_file *parent)
{
	return closing_on_failure([&] () -> chd_error
	{
		chd_error const err = check_create_arguments(m_hunkbytes, m_unitbytes, compression, parent);
		// Thrown rather than returned, since closing_on_failure closes the object on an exception
		// only.
		if (err != CHDERR_NONE)
			throw err;
		u64 const hunks = m_logicalbytes / m_hunkbytes + ((m_logicalbytes % m_hunkbytes) ? 1 : 0);
		if (hunks > 0xffffffffU)
			throw CHDERR_INVALID_PARAMETER;

		m_version = 5;
		m_compression = compression;
		m_parent = parent;
		m_parent_missing = false;
		m_hunkcount = u32(hunks);
		m_unitcount = (m_logicalbytes + m_unitbytes - 1) / m_unitbytes;
		m_metaoffset = 0;
		// A compressed image has no map until compress_v5_map writes one. An uncompressed image
		// has its map right behind the header from the start.
		m_mapoffset = is_compressed() ? 0 : V5_HEADER_BYTES;

		u8 rawheader[V5_HEADER_BYTES] = { 0 };
		std::memcpy(rawheader, HEADER_MAGIC, sizeof(HEADER_MAGIC));
		put_be(&rawheader[8], V5_HEADER_BYTES, 4);
		put_be(&rawheader[12], 5, 4);
		for (std::size_t slot = 0; slot < CODEC_SLOTS; slot++)
			put_be(&rawheader[16 + 4 * slot], m_compression[slot], 4);
		put_be(&rawheader[32], m_logicalbytes, 8);
		put_be(&rawheader[40], m_mapoffset, 8);
		put_be(&rawheader[48], m_metaoffset, 8);
		put_be(&rawheader[56], m_hunkbytes, 4);
		put_be(&rawheader[60], m_unitbytes, 4);
		// For a parent without a recorded digest this reads the whole parent, so creating a child
		// may take long and may fail with the parent's read error.
		util::sha1_t const parentsha1 = parent ? parent->identity_sha1() : util::sha1_t::null;
		std::memcpy(&rawheader[104], parentsha1.m_raw, sizeof(parentsha1.m_raw));
		file_write(0, rawheader, sizeof(rawheader));

		util::sha1_t headerparent;
		// Run on the header just made to set the field offsets and the entry size in one place. It
		// also sets m_allow_writes by the rule for opened images, so the line below has to come
		// after it.
		parse_v5_header(rawheader, headerparent);
		m_allow_writes = true;

		if (!is_compressed())
		{
			// The empty map must be in the file before create_open_common reads it back and checks
			// that it ends within the file.
			u8 const zeros[4096] = { 0 };
			u64 remaining = u64(m_hunkcount) * 4;
			u64 offset = m_mapoffset;
			while (remaining != 0)
			{
				u32 const chunk = u32(std::min<u64>(remaining, sizeof(zeros)));
				file_write(offset, zeros, chunk);
				offset += chunk;
				remaining -= chunk;
			}
		}

		create_open_common();
		return CHDERR_NONE;
	});
}

// Adds data at the end of the file and returns the offset at which they start. With an end at
// 10000 and an alignment of 4096, 2288 zero bytes are written first and the result is 12288. An
// alignment of 0 adds no padding.
u64 chd_file::file_append(const void *source, u32 length, u32 alignment)
{
	if (!m_file)
		throw CHDERR_NOT_OPEN;
	if (m_file->seek(0, SEEK_END) != 0)
		throw CHDERR_WRITE_ERROR;
	u64 offset = m_file->tell();

	if (alignment != 0)
	{
		u64 delta = offset % alignment;
		if (delta != 0)
		{
			u8 const buffer[1024] = { 0 };
			delta = alignment - delta;
			while (delta != 0)
			{
				u32 const bytes_to_write = u32(std::min<u64>(sizeof(buffer), delta));
				if (m_file->write(buffer, bytes_to_write) != bytes_to_write)
					throw CHDERR_WRITE_ERROR;
				delta -= bytes_to_write;
			}
			offset = m_file->tell();
		}
	}

	if (length && (m_file->write(source, length) != length))
		throw CHDERR_WRITE_ERROR;
	return offset;
}

void chd_file::verify_proper_compression_append(u32 hunknum)
{
	if (!m_file)
		throw CHDERR_NOT_OPEN;
	if (hunknum >= m_hunkcount)
		throw CHDERR_HUNK_OUT_OF_RANGE;
	if (!m_allow_writes || !is_compressed())
		throw CHDERR_FILE_NOT_WRITEABLE;
	// hunks are filled strictly in order, each once
	if (map_entry(hunknum)[0] != MAP_ENTRY_UNWRITTEN)
		throw CHDERR_COMPRESSION_ERROR;
	if ((hunknum > 0) && (map_entry(hunknum - 1)[0] == MAP_ENTRY_UNWRITTEN))
		throw CHDERR_COMPRESSION_ERROR;
}

void chd_file::hunk_write_compressed(u32 hunknum, s8 compression, const u8 *compressed, u32 complength, util::crc16_t crc16)
{
	verify_proper_compression_append(hunknum);
	u64 const offset = file_append(compressed, complength);
	u8 *const rawmap = map_entry(hunknum);
	// -1 stands for a hunk stored as it is. complength must then be the hunk size, because the
	// decoder of the map fills in that length and the map's CRC covers it.
	rawmap[0] = (compression == -1) ? u8(COMPRESSION_NONE) : u8(compression);
	put_be(&rawmap[1], complength, 3);
	// The entry is in memory only. A compression that stops before compress_v5_map leaves the
	// stored hunks in the file without a map.
	put_be(&rawmap[4], offset, 6);
	put_be(&rawmap[10], crc16, 2);
}

void chd_file::hunk_copy_from_self(u32 hunknum, u32 otherhunk)
{
	verify_proper_compression_append(hunknum);
	if (otherhunk >= hunknum)
		throw CHDERR_INVALID_PARAMETER;
	u8 *const rawmap = map_entry(hunknum);
	rawmap[0] = COMPRESSION_SELF;
	put_be(&rawmap[1], 0, 3);
	// The length and the CRC stay 0, as the decoder leaves them for references; other values would
	// make the map's CRC fail.
	put_be(&rawmap[4], otherhunk, 6);
	put_be(&rawmap[10], 0, 2);
}

void chd_file::hunk_copy_from_parent(u32 hunknum, u64 parentunit)
{
	verify_proper_compression_append(hunknum);
	u8 *const rawmap = map_entry(hunknum);
	rawmap[0] = COMPRESSION_PARENT;
	put_be(&rawmap[1], 0, 3);
	put_be(&rawmap[4], parentunit, 6);
	put_be(&rawmap[10], 0, 2);
}


//-------------------------------------------------
//  file access
//-------------------------------------------------

void chd_file::file_read(u64 offset, void *dest, u32 length)
{
	if (!m_file)
		throw CHDERR_NOT_OPEN;
	if ((m_file->seek(s64(offset), SEEK_SET) == 0) && (m_file->read(dest, length) == length))
		return;
	// The size is looked up only after a failure, to tell a range outside the file from one that
	// should have been readable.
	u64 const filesize = m_file->size();
	if ((offset > filesize) || (length > filesize - offset))
		fail(CHDERR_READ_ERROR, util::string_format("%u bytes at offset %u pass the end of the file (%u bytes)", length, offset, filesize));
	fail(CHDERR_READ_ERROR, util::string_format("%u bytes at offset %u could not be read: the file was cut short or changed since it was opened", length, offset));
}

void chd_file::fail(chd_error err, std::string detail)
{
	m_error_detail = std::move(detail);
	throw err;
}

// Writes at a given place and throws on a short write, which may leave part of the data in the
// file.
void chd_file::file_write(u64 offset, const void *source, u32 length)
{
	if (!m_file)
		throw CHDERR_NOT_OPEN;
	if (m_file->seek(s64(offset), SEEK_SET) != 0)
		throw CHDERR_WRITE_ERROR;
	if (m_file->write(source, length) != length)
		throw CHDERR_WRITE_ERROR;
}

const char *chd_file::error_string(chd_error err)
{
	auto const index = std::size_t(err);
	if (index < std::size(s_error_strings))
		return s_error_strings[index];
	return "undocumented error";
}


//-------------------------------------------------
//  the compressor
//-------------------------------------------------

chd_file_compressor::hashmap::hashmap()
	: m_map(65536, nullptr)
	, m_block_list(new entry_block)
	, m_block_used(0)
{
	m_block_list->m_next = nullptr;
}

chd_file_compressor::hashmap::~hashmap()
{
	reset();
	delete m_block_list;
}

void chd_file_compressor::hashmap::reset()
{
	std::lock_guard<std::mutex> const lock(m_lock);
	// Keeps one block for the next use. The lists point into the blocks, so they are cleared under
	// the same lock.
	while (m_block_list->m_next)
	{
		entry_block *const block = m_block_list;
		m_block_list = block->m_next;
		delete block;
	}
	m_block_used = 0;
	std::fill(m_map.begin(), m_map.end(), nullptr);
}

u64 chd_file_compressor::hashmap::find(util::crc16_t crc16, const util::sha1_t &sha1)
{
	// Worker threads search while the main thread adds, so both take the lock. The CRC picks the
	// list and the SHA-1 decides.
	std::lock_guard<std::mutex> const lock(m_lock);
	for (entry_t *entry = m_map[crc16]; entry; entry = entry->m_next)
	{
		if (entry->m_sha1 == sha1)
			return entry->m_itemnum;
	}
	return NOT_FOUND;
}

void chd_file_compressor::hashmap::add(u64 itemnum, util::crc16_t crc16, const util::sha1_t &sha1)
{
	std::lock_guard<std::mutex> const lock(m_lock);
	if (m_block_used == entry_block::ENTRIES)
	{
		entry_block *const block = new entry_block;
		block->m_next = m_block_list;
		m_block_list = block;
		m_block_used = 0;
	}
	entry_t &entry = m_block_list->m_array[m_block_used++];
	entry.m_itemnum = itemnum;
	entry.m_sha1 = sha1;
	// New entries go to the front. A repeated digest is not looked for here; where duplicates
	// matter the caller searches first.
	entry.m_next = m_map[crc16];
	m_map[crc16] = &entry;
}

chd_file_compressor::chd_file_compressor()
	: m_walking_parent(false)
	, m_total_in(0)
	, m_total_out(0)
	, m_read_queue(osd_work_queue_alloc(QUEUE_FLAG_IO))
	, m_read_queue_offset(0)
	, m_read_done_offset(0)
	, m_read_error(false)
	, m_work_queue(osd_work_queue_alloc(QUEUE_FLAG_MULTI))
	, m_write_hunk(0)
{
	for (work_item &item : m_work_item)
		item.m_compressor = this;
}

chd_file_compressor::~chd_file_compressor()
{
	// the threads stop before anything they use goes
	osd_work_queue_free(m_read_queue);
	osd_work_queue_free(m_work_queue);
}

chd_file_compressor::hash_pair chd_file_compressor::hash_of(const u8 *data, u32 length)
{
	return hash_pair{ crc16_of(data, length), sha1_of(data, length) };
}

// the units whose hashes a hunk's walk records
u32 chd_file_compressor::units_in_hunk(u32 hunknum) const
{
	if ((hunknum == hunk_total() - 1) || !is_compressed())
		return 1;
	return hunk_size() / unit_size();
}

// Prepares a run after the image has been created. compress_continue is then called until it
// returns something other than CHDERR_WALKING_PARENT or CHDERR_COMPRESSING. With a parent there
// are two passes, the first over the parent's data to hash them.
void chd_file_compressor::compress_begin()
{
	m_walking_parent = parent_file() != nullptr;
	m_total_in = 0;
	m_total_out = 0;
	m_compsha1.reset();
	m_parent_map.reset();
	m_current_map.reset();
	m_read_error = false;
	m_read_queue_offset = 0;
	m_read_done_offset = 0;

	u32 const hunkbytes = hunk_size();
	// The items form a ring of hunks. The extra hunk at the end gives the last item room for the
	// hunk that follows it, into which its hash windows reach while the parent is walked.
	m_work_buffer.assign(std::size_t(hunkbytes) * (WORK_BUFFER_HUNKS + 1), 0);
	m_compressed_buffer.resize(std::size_t(hunkbytes) * WORK_BUFFER_HUNKS);
	for (u32 index = 0; index < WORK_BUFFER_HUNKS; index++)
	{
		work_item &item = m_work_item[index];
		item.m_data = &m_work_buffer[std::size_t(hunkbytes) * index];
		item.m_compressed = &m_compressed_buffer[std::size_t(hunkbytes) * index];
		item.m_hash.resize(std::max<u32>(hunkbytes / unit_size(), 1));
		// A hunk's windows cover up to two hunks less a unit, and each of those units has its CRC
		// kept here.
		item.m_unit_crc.resize(2 * item.m_hash.size());
		item.m_status = WS_READY;
	}
	// from the images of the register's single bits
	std::array<u16, 16> bit_image;
	// Sixteen runs over a unit of zeros are enough; the XOR of their results gives the other
	// registers. The first half of the table is for the register's high byte and the second for
	// its low one, so value 5 in the first half is bit_image[8] ^ bit_image[10].
	for (int bit = 0; bit < 16; bit++)
		bit_image[bit] = crc16_through_zeros(u16(1 << bit), unit_size());
	for (u32 value = 0; value < 256; value++)
	{
		u16 high = 0, low = 0;
		for (int bit = 0; bit < 8; bit++)
		{
			if (value & (1 << bit))
			{
				high ^= bit_image[bit + 8];
				low ^= bit_image[bit];
			}
		}
		m_unit_crc_shift[value] = high;
		m_unit_crc_shift[256 + value] = low;
	}
	codec_list codecs;
	for (std::size_t slot = 0; slot < CODEC_SLOTS; slot++)
		codecs[slot] = codec_at(slot);
	for (auto &group : m_codecs)
		group = std::make_unique<chd_compressor_group>(*this, codecs);
	m_write_hunk = 0;
}

chd_error chd_file_compressor::compress_continue(double &progress, double &ratio)
{
	// The reader cannot return an error from its own thread, so it raises this flag, and the
	// failure comes out at the next call.
	if (m_read_error)
		return CHDERR_READ_ERROR;

	u32 const hunkbytes = hunk_size();
	u32 const half = WORK_BUFFER_HUNKS / 2;
	// Queues a half of the ring at a time, with at most a couple of reads waiting. The read itself
	// takes its start from m_read_done_offset and feeds the digest, so reads have to run one at a
	// time and in order.
	while ((m_read_queue_offset < logical_size()) && (osd_work_queue_items(m_read_queue) <= 1))
	{
		// the half must be free, and while walking the item after it too
		u32 const starthunk = u32(m_read_queue_offset / hunkbytes);
		bool free = true;
		for (u32 hunk = starthunk; hunk < starthunk + half; hunk++)
			free = free && (m_work_item[hunk % WORK_BUFFER_HUNKS].m_status == WS_READY);
		if (m_walking_parent)
			free = free && (m_work_item[(starthunk + half) % WORK_BUFFER_HUNKS].m_status == WS_READY);
		if (!free)
			break;
		// The whole half is marked, even where the image ends inside it. Items past the last hunk
		// are not queued and keep this status, which is why the change of pass below resets all
		// items.
		for (u32 hunk = starthunk; hunk < starthunk + half; hunk++)
			m_work_item[hunk % WORK_BUFFER_HUNKS].m_status = WS_READING;
		osd_work_item_queue_multiple(m_read_queue, async_read_static, 1, this, 0, ITEM_FLAG_AUTO_RELEASE);
		m_read_queue_offset += u64(half) * hunkbytes;
	}

	return status_of([&] () -> chd_error
	{
		// Hunks are finished in whatever order the threads get to them, but leave in hunk order,
		// as the map and the offsets in it require.
		while (m_work_item[m_write_hunk % WORK_BUFFER_HUNKS].m_status == WS_COMPLETE)
		{
			work_item &item = m_work_item[m_write_hunk % WORK_BUFFER_HUNKS];
			// the reader may not yet have stored the handle of an item already done
			osd_work_item *osd;
			// Waiting for the handle also keeps it from being stored into an item that has already
			// been given to another hunk.
			while (!(osd = item.m_osd.exchange(nullptr)))
				std::this_thread::yield();
			osd_work_item_release(osd);

			if (m_walking_parent)
			{
				u32 const units = units_in_hunk(m_write_hunk);
				u64 const units_per_hunk = hunkbytes / unit_size();
				for (u32 unit = 0; unit < units; unit++)
				{
					hash_pair const &pair = item.m_hash[unit];
					// The first place where some content appears is kept. Unit 2 of hunk 3, with 8
					// units to a hunk, is recorded as parent unit 26.
					if (m_parent_map.find(pair.m_crc16, pair.m_sha1) == hashmap::NOT_FOUND)
						m_parent_map.add(u64(m_write_hunk) * units_per_hunk + unit, pair.m_crc16, pair.m_sha1);
				}
			}
			else if (!is_compressed())
			{
				chd_error const err = write_hunk(m_write_hunk, item.m_data);
				if (err != CHDERR_NONE)
					return err;
				u32 codec = ~u32(0), length = 0;
				if ((hunk_info(m_write_hunk, codec, length) == CHDERR_NONE) && (codec == CHD_CODEC_UNCOMPRESSED))
					m_total_out += hunkbytes;
			}
			else
			{
				hash_pair const &pair = item.m_hash[0];
				// Searched again although the worker has done so: two equal hunks in work at the
				// same time both miss, and the second finds the first here. Hunks stored with data
				// are the ones added to this map, so a copy points at data directly.
				u64 const selfhunk = m_current_map.find(pair.m_crc16, pair.m_sha1);
				u64 const parentunit = ((selfhunk == hashmap::NOT_FOUND) && parent_file()) ? m_parent_map.find(pair.m_crc16, pair.m_sha1) : hashmap::NOT_FOUND;
				if (selfhunk != hashmap::NOT_FOUND)
				{
					hunk_copy_from_self(m_write_hunk, u32(selfhunk));
				}
				else if (parentunit != hashmap::NOT_FOUND)
				{
					hunk_copy_from_parent(m_write_hunk, parentunit);
				}
				else
				{
					hunk_write_compressed(m_write_hunk, item.m_compression, item.m_compressed, item.m_complen, pair.m_crc16);
					m_total_out += item.m_complen;
					m_current_map.add(m_write_hunk, pair.m_crc16, pair.m_sha1);
				}
			}

			// Gives the slot back to the reader, so nothing of the item may be used after this.
			item.m_status = WS_READY;
			if (++m_write_hunk < hunk_total())
				continue;

			if (m_walking_parent)
			{
				// The parent's hashes are complete. The same ring and offsets start again from 0,
				// now for the data of the new image.
				m_walking_parent = false;
				m_read_queue_offset = 0;
				m_read_done_offset = 0;
				m_write_hunk = 0;
				for (work_item &each : m_work_item)
					each.m_status = WS_READY;
				continue;
			}
			osd_work_queue_wait(m_read_queue, 30 * osd_ticks_per_second());
			if (!is_compressed())
				return CHDERR_NONE;
			// The reader adds the data to the digest before it hands out the hunks, so with the
			// last hunk written the digest is complete. The map comes last because it describes
			// the hunks as they ended up.
			set_raw_sha1(m_compsha1.finish());
			return compress_v5_map();
		}

		if (m_walking_parent)
			progress = double(m_read_done_offset) / double(logical_size());
		else
			progress = double(m_write_hunk) / double(hunk_total());
		ratio = (m_total_in == 0) ? 1.0 : double(m_total_out) / double(m_total_in);

		// wait a little for the next hunk rather than spin
		work_item &next = m_work_item[m_write_hunk % WORK_BUFFER_HUNKS];
		while ((next.m_status != WS_READY) && (next.m_status != WS_COMPLETE))
		{
			osd_work_item *const osd = next.m_osd.load();
			// The reader has not queued this hunk yet, so there is nothing to wait on; the caller
			// gets the progress and calls again.
			if (!osd)
				break;
			osd_work_item_wait(osd, osd_ticks_per_second());
		}
		return m_walking_parent ? CHDERR_WALKING_PARENT : CHDERR_COMPRESSING;
	});
}

void *chd_file_compressor::async_read_static(void *param, int)
{
	static_cast<chd_file_compressor *>(param)->async_read();
	return nullptr;
}

void *chd_file_compressor::async_walk_parent_static(void *param, int)
{
	work_item &item = *static_cast<work_item *>(param);
	item.m_compressor->async_walk_parent(item);
	return nullptr;
}

void *chd_file_compressor::async_compress_hunk_static(void *param, int threadid)
{
	work_item &item = *static_cast<work_item *>(param);
	item.m_compressor->async_compress_hunk(item, threadid);
	return nullptr;
}

// Fills one half of the ring and hands its hunks to the worker threads. Exceptions end here and
// become m_read_error, after which reads still in the queue return at once.
void chd_file_compressor::async_read()
{
	if (m_read_error)
		return;
	try
	{
		u32 const hunkbytes = hunk_size();
		u64 const startoffs = m_read_done_offset;
		u32 const numbytes = u32(std::min<u64>(u64(WORK_BUFFER_HUNKS / 2) * hunkbytes, logical_size() - startoffs));
		u8 *const dest = &m_work_buffer[std::size_t(startoffs % (u64(WORK_BUFFER_HUNKS) * hunkbytes))];
		u64 const endoffs = startoffs + numbytes - 1;
		u32 const starthunk = u32(startoffs / hunkbytes);
		u32 const endhunk = u32(endoffs / hunkbytes);

		if (m_walking_parent)
		{
			// one hunk beyond, so that unit hashes reach into the next hunk
			chd_file &parent = *parent_file();
			for (u32 curhunk = starthunk; curhunk <= endhunk + 1; curhunk++)
			{
				u8 *const hunkdest = dest + std::size_t(curhunk - starthunk) * hunkbytes;
				chd_error const err = parent.read_hunk(curhunk, hunkdest);
				if (err == CHDERR_NONE)
					continue;
				// only the hunk one past the parent's last may be missing
				if ((curhunk != endhunk + 1) || (curhunk < parent.hunk_total()))
					throw err;
				std::memset(hunkdest, 0, hunkbytes);
			}
		}
		else
		{
			u32 const got = read_source_data(dest, startoffs, numbytes);
			if (got < numbytes)
				throw CHDERR_READ_ERROR;
			// the last hunk's tail beyond the data is zeros
			u32 const tail = u32((u64(endhunk + 1) * hunkbytes) - (endoffs + 1));
			std::memset(dest + numbytes, 0, tail);
			if (is_compressed())
				m_compsha1.append(dest, numbytes);
			m_total_in += numbytes;
		}

		// before the hunks go out: once they are all written, the main thread
		// may reset the offset for the next pass
		m_read_done_offset += numbytes;
		for (u32 curhunk = starthunk; curhunk <= endhunk; curhunk++)
		{
			work_item &item = m_work_item[curhunk % WORK_BUFFER_HUNKS];
			item.m_hunknum = curhunk;
			// Set before the item is queued: a worker may finish it at once, and setting it later
			// would wipe out WS_COMPLETE.
			item.m_status = WS_QUEUED;
			osd_work_item *const osd = osd_work_item_queue_multiple(m_work_queue,
					m_walking_parent ? async_walk_parent_static : async_compress_hunk_static, 1, &item, 0, 0);
			item.m_osd = osd;
		}
	}
	catch (chd_error err)
	{
		std::fprintf(stderr, "CHD error occurred: %s\n", error_string(err));
		m_read_error = true;
	}
	catch (const std::exception &ex)
	{
		std::fprintf(stderr, "exception occurred: %s\n", ex.what());
		m_read_error = true;
	}
}

// Hashes the hunk's worth of data from each unit position, so that a hunk of the new image can
// match the parent at a unit border and not just at a hunk border.
void chd_file_compressor::async_walk_parent(work_item &item)
{
	u32 const units = (hunk_size() < unit_size()) ? 0 : units_in_hunk(item.m_hunknum);
	if (units == 1)
		item.m_hash[0] = hash_of(item.m_data, hunk_size());
	if (units > 1)
	{
		// A window is the hunk's worth from one of its units on: units whole
		// units, so the windows span 2 x units - 1. Each unit's CRC-16 from
		// zero is its CRC-16 less the start carried over it; folding a window's
		// units in from the start gives the window's CRC-16.
		u32 const unitbytes = unit_size();
		u16 const start = util::crc16_creator().finish();
		u16 const start_past_unit = crc16_past_unit(start);
		for (u32 unit = 0; unit < 2 * units - 1; unit++)
			item.m_unit_crc[unit] = crc16_of(item.m_data + std::size_t(unit) * unitbytes, unitbytes) ^ start_past_unit;
		for (u32 unit = 0; unit < units; unit++)
		{
			// With 8 units to a hunk, window 2 folds in units 2 to 9, the last two of which belong
			// to the next hunk. The CRC is put together from the unit CRCs, while the SHA-1 is
			// taken afresh over each window.
			u16 crc = start;
			for (u32 next = unit; next < unit + units; next++)
				crc = crc16_past_unit(crc) ^ item.m_unit_crc[next];
			item.m_hash[unit] = hash_pair{ crc, sha1_of(item.m_data + std::size_t(unit) * unitbytes, hunk_size()) };
		}
	}
	// Set last, because the main thread uses the item's results as soon as it sees this status.
	item.m_status = WS_COMPLETE;
}

void chd_file_compressor::async_compress_hunk(work_item &item, int threadid)
{
	hash_pair const pair = hash_of(item.m_data, hunk_size());
	item.m_hash[0] = pair;
	// What a hunk keeps when its content is already known. The compressed buffer is then left
	// unfilled, which is in order: within a pass the maps only gain entries, so compress_continue
	// finds the match again and writes a reference.
	item.m_compression = -1;
	item.m_complen = hunk_size();
	if ((m_current_map.find(pair.m_crc16, pair.m_sha1) == hashmap::NOT_FOUND) && (m_parent_map.find(pair.m_crc16, pair.m_sha1) == hashmap::NOT_FOUND))
	{
		// Thread numbers may exceed the number of codec groups. Threads that share a group take
		// turns through its lock, as a group works on one hunk at a time.
		u32 const group = u32(threadid) % GROUPS;
		std::lock_guard<std::mutex> const lock(m_codec_locks[group]);
		item.m_compression = s8(m_codecs[group]->find_best_compressor(item.m_data, item.m_compressed, item.m_complen));
	}
	item.m_status = WS_COMPLETE;
}
