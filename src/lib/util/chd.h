// Compressed hunk images ("VComprHD", header versions 3 to 5): opening,
// reading and writing hunks through a one-hunk cache, metadata, the parent
// link and digests, and creating version 5 images.
#ifndef VEXO_LIB_UTIL_CHD_H
#define VEXO_LIB_UTIL_CHD_H

#include "corefile.h"
#include "coretypes.h"
#include "hashing.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

enum [[nodiscard]] chd_error : int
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

constexpr chd_codec_type CHD_CODEC_LZMA = chd_make_codec('l', 'z', 'm', 'a');
constexpr chd_codec_type CHD_CODEC_HUFFMAN = chd_make_codec('h', 'u', 'f', 'f');
constexpr chd_codec_type CHD_CODEC_FLAC = chd_make_codec('f', 'l', 'a', 'c');
constexpr chd_codec_type CHD_CODEC_CD_ZLIB = chd_make_codec('c', 'd', 'z', 'l');
constexpr chd_codec_type CHD_CODEC_CD_LZMA = chd_make_codec('c', 'd', 'l', 'z');
constexpr chd_codec_type CHD_CODEC_CD_FLAC = chd_make_codec('c', 'd', 'f', 'l');

// what hunk_info reports besides real codecs
constexpr u32 CHD_CODEC_UNCOMPRESSED = 0;
constexpr u32 CHD_CODEC_SELF = 1;
constexpr u32 CHD_CODEC_PARENT = 2;
constexpr u32 CHD_CODEC_MINI = 3;

// metadata tags
constexpr u32 CHD_MAKE_TAG(char a, char b, char c, char d) { return chd_make_codec(a, b, c, d); }
constexpr u32 CHDMETATAG_WILDCARD = 0;
constexpr u32 HARD_DISK_METADATA_TAG = CHD_MAKE_TAG('G', 'D', 'D', 'D');
constexpr const char *HARD_DISK_METADATA_FORMAT = "CYLS:%d,HEADS:%d,SECS:%d,BPS:%d";
constexpr u32 HARD_DISK_IDENT_METADATA_TAG = CHD_MAKE_TAG('I', 'D', 'N', 'T');
constexpr u32 CDROM_OLD_METADATA_TAG = CHD_MAKE_TAG('C', 'H', 'C', 'D');
constexpr u32 CDROM_TRACK_METADATA_TAG = CHD_MAKE_TAG('C', 'H', 'T', 'R');
constexpr u32 CDROM_TRACK_METADATA2_TAG = CHD_MAKE_TAG('C', 'H', 'T', '2');
constexpr u32 GDROM_OLD_METADATA_TAG = CHD_MAKE_TAG('C', 'H', 'G', 'T');
constexpr u32 GDROM_TRACK_METADATA_TAG = CHD_MAKE_TAG('C', 'H', 'G', 'D');
constexpr u32 AV_METADATA_TAG = CHD_MAKE_TAG('A', 'V', 'A', 'V');
constexpr const char *AV_METADATA_FORMAT = "FPS:%d.%06d WIDTH:%d HEIGHT:%d INTERLACED:%d CHANNELS:%d SAMPLERATE:%d";
constexpr u32 AV_LD_METADATA_TAG = CHD_MAKE_TAG('A', 'V', 'L', 'D');

constexpr u8 CHD_MDFLAGS_CHECKSUM = 0x01;
// an index that never matches, so a write always appends
constexpr u32 CHDMETAINDEX_APPEND = ~u32(0);

class chd_decompressor;
class chd_compressor_group;
struct osd_work_queue;
struct osd_work_item;

class chd_file
{
public:
	static constexpr std::size_t MAX_HEADER_BYTES = 124;
	static constexpr std::size_t CODEC_SLOTS = 4;
	using codec_list = std::array<chd_codec_type, CODEC_SLOTS>;

	chd_file();
	chd_file(const chd_file &) = delete;
	chd_file &operator=(const chd_file &) = delete;
	virtual ~chd_file();

	// A parent, when given, must stay open while this image is.
	chd_error open(const char *path, bool writeable = false, chd_file *parent = nullptr);
	// over a file the caller keeps owning
	chd_error open(util::core_file &file, bool writeable = false, chd_file *parent = nullptr);
	void close();

	// A new version 5 image; the path forms delete what they made on failure
	// and leave an existing file alone when the arguments are refused.
	chd_error create(const char *path, u64 logical_bytes, u32 hunk_bytes, u32 unit_bytes, const codec_list &compression);
	chd_error create(const char *path, u64 logical_bytes, u32 hunk_bytes, const codec_list &compression, chd_file &parent);
	chd_error create(util::core_file &file, u64 logical_bytes, u32 hunk_bytes, u32 unit_bytes, const codec_list &compression);
	chd_error create(util::core_file &file, u64 logical_bytes, u32 hunk_bytes, const codec_list &compression, chd_file &parent);

	chd_error read_hunk(u32 hunknum, void *buffer);
	chd_error write_hunk(u32 hunknum, const void *buffer);
	chd_error read_units(u64 unitnum, void *buffer, u32 count = 1);
	chd_error write_units(u64 unitnum, const void *buffer, u32 count = 1);
	chd_error read_bytes(u64 offset, void *buffer, u32 bytes);
	chd_error write_bytes(u64 offset, const void *buffer, u32 bytes);
	chd_error hunk_info(u32 hunknum, u32 &compressor, u32 &compbytes);
	chd_error codec_configure(chd_codec_type codec, int param, void *config);

	// metadata
	chd_error read_metadata(u32 searchtag, u32 searchindex, std::string &output);
	chd_error read_metadata(u32 searchtag, u32 searchindex, std::vector<u8> &output);
	chd_error read_metadata(u32 searchtag, u32 searchindex, void *output, u32 outputlen, u32 &resultlen);
	chd_error read_metadata(u32 searchtag, u32 searchindex, std::vector<u8> &output, u32 &resulttag, u8 &resultflags);
	// every entry in chain order, in one walk
	struct metadata_item
	{
		u32 tag;
		u8 flags;
		std::vector<u8> data;
	};
	chd_error read_all_metadata(std::vector<metadata_item> &items);
	chd_error write_metadata(u32 metatag, u32 metaindex, const void *inputbuf, u32 inputlen, u8 flags = CHD_MDFLAGS_CHECKSUM);
	chd_error write_metadata(u32 metatag, u32 metaindex, const std::string &input, u8 flags = CHD_MDFLAGS_CHECKSUM)
	{
		return write_metadata(metatag, metaindex, input.c_str(), u32(input.length() + 1), flags);
	}
	chd_error delete_metadata(u32 metatag, u32 metaindex);
	chd_error clone_all_metadata(chd_file &source);
	// every entry of the chain, header and data, within the file, and no loop
	chd_error check_metadata();

	bool is_open() const { return m_file != nullptr; }
	// the path an open image was opened or made by; empty over a caller's file
	const std::string &filename() const { return m_filename; }
	u32 header_version() const { return m_version; }
	u64 logical_size() const { return m_logicalbytes; }
	u32 hunk_size() const { return m_hunkbytes; }
	u32 hunk_total() const { return m_hunkcount; }
	u32 unit_size() const { return m_unitbytes; }
	u64 unit_total() const { return m_unitcount; }
	chd_codec_type codec_at(std::size_t slot) const { return slot < CODEC_SLOTS ? m_compression[slot] : CHD_CODEC_NONE; }
	bool is_compressed() const { return m_compression[0] != CHD_CODEC_NONE; }
	bool is_writeable() const { return m_allow_writes; }
	chd_file *parent_file() const { return m_parent; }
	bool is_parent_missing() const { return m_parent_missing; }

	// the image's identity, data and checksummed metadata; all zero when it cannot be read
	util::sha1_t sha1();
	// the header's digest or, for an image that has none, the digest of its
	// data and checksummed metadata: how a child names this image as its
	// parent; raises chd_error
	util::sha1_t identity_sha1();
	// these two raise chd_error
	util::sha1_t raw_sha1();
	util::sha1_t parent_sha1();
	void set_raw_sha1(util::sha1_t rawdata);
	void set_parent_sha1(util::sha1_t parent);
	// raises chd_error
	util::sha1_t compute_overall_sha1(util::sha1_t rawsha1);

	static const char *error_string(chd_error err);
	// what the last failing open or read found wrong, and where; empty when
	// its code says all there is
	const std::string &error_detail() const { return m_error_detail; }

protected:
	struct metadata_entry
	{
		u64 offset;
		u64 next;
		u64 prev;
		u32 length;
		u32 metatag;
		u8 flags;
		// entries visited since the walk began, resumed searches included
		u64 steps = 0;
	};

	// filling entries of a compressed image being built, strictly in order; raise chd_error
	void hunk_write_compressed(u32 hunknum, s8 compression, const u8 *compressed, u32 complength, util::crc16_t crc16);
	void hunk_copy_from_self(u32 hunknum, u32 otherhunk);
	void hunk_copy_from_parent(u32 hunknum, u64 parentunit);
	chd_error compress_v5_map();

	// raises err, keeping the text as the failure's detail
	[[noreturn]] void fail(chd_error err, std::string detail);

	// raise chd_error
	void file_read(u64 offset, void *dest, u32 length);
	void file_write(u64 offset, const void *source, u32 length);
	u64 file_append(const void *source, u32 length, u32 alignment = 0);

	util::core_file *m_file;

private:
	struct metadata_hash
	{
		u8 tag[4];
		util::sha1_t sha1;
	};

	chd_error open_common(bool writeable, chd_file *parent);
	void parse_v3_header(const u8 *rawheader, util::sha1_t &parentsha1);
	void parse_v4_header(const u8 *rawheader, util::sha1_t &parentsha1);
	void parse_v5_header(const u8 *rawheader, util::sha1_t &parentsha1);
	// fields: the metadata offset, SHA-1, raw SHA-1 (0: none) and parent SHA-1 field offsets
	void parse_v34_header(const u8 *rawheader, util::sha1_t &parentsha1, u32 headerbytes, const std::array<u64, 4> &fields);
	void create_open_common();
	chd_error create_common(const codec_list &compression, chd_file *parent);
	template <typename Step> chd_error closing_on_failure(Step &&step);
	template <typename Make> chd_error create_by_path(const char *path, chd_error checked, Make &&make);
	void validate_map();
	void decompress_v5_map();
	u32 guess_unitbytes();
	void verify_proper_compression_append(u32 hunknum);
	void read_hunk_into(u32 hunknum, u8 *dest, unsigned depth);
	void require_destination(const u8 *dest, chd_codec_type codec) const;
	void be_write_field(u64 offset, u64 value, int bytes);
	bool metadata_find(u32 metatag, s32 metaindex, metadata_entry &metaentry, bool resume = false);
	void metadata_set_previous_next(u64 prevoffset, u64 nextoffset);
	u64 metadata_append(u32 metatag, u8 flags, const void *inputbuf, u32 inputlen, u64 nextoffset);
	void metadata_update_hash();
	void read_metadata_data(const metadata_entry &entry, std::vector<u8> &output);
	static bool metadata_hash_compare(const metadata_hash &elem1, const metadata_hash &elem2);
	bool hunk_is_zero(const void *buffer) const;
	u8 *map_entry(u32 hunknum) { return &m_rawmap[std::size_t(hunknum) * m_mapentrybytes]; }

	util::core_file::ptr m_owned_file;
	bool m_allow_writes;
	u32 m_version;
	u64 m_logicalbytes;
	u64 m_mapoffset;
	u64 m_metaoffset;
	u32 m_hunkbytes;
	u32 m_hunkcount;
	u32 m_unitbytes;
	u64 m_unitcount;
	codec_list m_compression;
	chd_file *m_parent;
	bool m_parent_missing;
	u64 m_mapoffset_offset;
	u64 m_metaoffset_offset;
	u64 m_sha1_offset;
	u64 m_rawsha1_offset;
	u64 m_parentsha1_offset;
	u32 m_mapentrybytes;
	std::vector<u8> m_rawmap;
	std::array<std::unique_ptr<chd_decompressor>, CODEC_SLOTS> m_decompressor;
	std::vector<u8> m_compressed;
	std::vector<u8> m_cache;
	u32 m_cachehunk;
	std::string m_error_detail;
	std::string m_filename;
};

// Builds an image in one pass from read_source_data: hunks are read, hashed
// and compressed on work-queue threads, and repeats become copies of earlier
// hunks or of the parent. Metadata must be written before compress_begin.
class chd_file_compressor : public chd_file
{
public:
	chd_file_compressor();
	~chd_file_compressor() override;

	void compress_begin();
	// CHDERR_WALKING_PARENT or CHDERR_COMPRESSING while going, then the result
	chd_error compress_continue(double &progress, double &ratio);

protected:
	// the bytes of the source at offset; fewer than asked end it early
	virtual u32 read_source_data(void *dest, u64 offset, u32 length) = 0;

private:
	static constexpr u32 WORK_BUFFER_HUNKS = 256;
	static constexpr u32 GROUPS = 16;

	struct hash_pair
	{
		util::crc16_t m_crc16;
		util::sha1_t m_sha1;
	};

	// CRC-16 chains of hashes, safe for lookups from the workers while the main thread adds
	class hashmap
	{
	public:
		static constexpr u64 NOT_FOUND = ~u64(0);

		hashmap();
		~hashmap();
		void reset();
		u64 find(util::crc16_t crc16, const util::sha1_t &sha1);
		void add(u64 itemnum, util::crc16_t crc16, const util::sha1_t &sha1);

	private:
		struct entry_t
		{
			entry_t *m_next;
			u64 m_itemnum;
			util::sha1_t m_sha1;
		};
		struct entry_block
		{
			static constexpr u32 ENTRIES = 16384;
			entry_block *m_next;
			entry_t m_array[ENTRIES];
		};

		std::mutex m_lock;
		std::vector<entry_t *> m_map;
		entry_block *m_block_list;
		u32 m_block_used;
	};

	struct work_item
	{
		std::atomic<osd_work_item *> m_osd{ nullptr };
		chd_file_compressor *m_compressor = nullptr;
		std::atomic<u32> m_status{ 0 };
		u32 m_hunknum = 0;
		u8 *m_data = nullptr;
		u8 *m_compressed = nullptr;
		u32 m_complen = 0;
		s8 m_compression = -1;
		std::vector<hash_pair> m_hash;
		// a parent walk's CRC-16 from zero of each unit the hunk's windows span
		std::vector<u16> m_unit_crc;
	};

	enum : u32 { WS_READY = 0, WS_READING, WS_QUEUED, WS_COMPLETE };

	static void *async_read_static(void *param, int threadid);
	static void *async_walk_parent_static(void *param, int threadid);
	static void *async_compress_hunk_static(void *param, int threadid);
	void async_read();
	void async_walk_parent(work_item &item);
	void async_compress_hunk(work_item &item, int threadid);
	u32 units_in_hunk(u32 hunknum) const;
	static hash_pair hash_of(const u8 *data, u32 length);
	u16 crc16_past_unit(u16 crc) const { return m_unit_crc_shift[crc >> 8] ^ m_unit_crc_shift[256 + (crc & 0xff)]; }

	bool m_walking_parent;
	// the reader adds to these while compress_continue reports them
	std::atomic<u64> m_total_in;
	u64 m_total_out;
	util::sha1_creator m_compsha1;
	hashmap m_parent_map;
	hashmap m_current_map;
	osd_work_queue *m_read_queue;
	u64 m_read_queue_offset;
	std::atomic<u64> m_read_done_offset;
	std::atomic<bool> m_read_error;
	osd_work_queue *m_work_queue;
	std::vector<u8> m_work_buffer;
	std::vector<u8> m_compressed_buffer;
	std::array<work_item, WORK_BUFFER_HUNKS> m_work_item;
	std::array<std::unique_ptr<chd_compressor_group>, GROUPS> m_codecs;
	std::array<std::mutex, GROUPS> m_codec_locks;
	u32 m_write_hunk;
	// The CRC-16 register carried over a unit of zero bytes, indexed by its
	// high byte and (from 256) its low byte. The register is linear, so every
	// unit-offset window of a parent hunk gets its CRC-16 from one pass over the units.
	std::array<u16, 512> m_unit_crc_shift;
};

#endif // VEXO_LIB_UTIL_CHD_H
