// The frame-level view of a CD-ROM: the track table, logical and physical
// addresses, sector formats and subcode, over a compressed hunk image whose
// metadata lists the tracks or over a CD description file and the track
// files it names. Audio frames hold big-endian 16-bit stereo samples. Also
// the error-correction parity of raw data sectors.
#ifndef VEXO_LIB_UTIL_CDROM_H
#define VEXO_LIB_UTIL_CDROM_H

#include "chd.h"

#include "coretypes.h"

#include <string_view>

constexpr u32 CD_MAX_TRACKS = 99;
constexpr u32 CD_MAX_SECTOR_DATA = 2352;
constexpr u32 CD_MAX_SUBCODE_DATA = 96;
// a stored frame of an image: sector data, then subcode
constexpr u32 CD_FRAME_SIZE = CD_MAX_SECTOR_DATA + CD_MAX_SUBCODE_DATA;
// each track's frames in an image are padded to a multiple of this
constexpr u32 CD_TRACK_PADDING = 4;
// the old binary track metadata: a count and six words for each track
constexpr u32 CD_METADATA_WORDS = 1 + CD_MAX_TRACKS * 6;
constexpr u32 CDROM_LEADOUT_TRACK = 0xaa;
constexpr u32 CD_FRAMES_PER_SECOND = 75;
constexpr u32 CD_FRAMES_PER_MINUTE = 60 * CD_FRAMES_PER_SECOND;

// track types; CD_TRACK_RAW_DONTCARE is a request for the frame as stored
enum : u32
{
	CD_TRACK_MODE1 = 0,
	CD_TRACK_MODE1_RAW,
	CD_TRACK_MODE2,
	CD_TRACK_MODE2_FORM1,
	CD_TRACK_MODE2_FORM2,
	CD_TRACK_MODE2_FORM_MIX,
	CD_TRACK_MODE2_RAW,
	CD_TRACK_AUDIO,
	CD_TRACK_RAW_DONTCARE
};

enum : u32
{
	CD_SUB_NORMAL = 0,
	CD_SUB_RAW,
	CD_SUB_NONE
};

// TOC flags: a GD-ROM, and an old GD-ROM image whose audio is stored byte-swapped
constexpr u32 CD_FLAG_GDROM = 0x00000001;
constexpr u32 CD_FLAG_GDROMLE = 0x00000002;

constexpr const char *CDROM_TRACK_METADATA_FORMAT = "TRACK:%d TYPE:%s SUBTYPE:%s FRAMES:%d";
constexpr const char *CDROM_TRACK_METADATA2_FORMAT = "TRACK:%d TYPE:%s SUBTYPE:%s FRAMES:%d PREGAP:%d PGTYPE:%s PGSUB:%s POSTGAP:%d";
constexpr const char *GDROM_TRACK_METADATA_FORMAT = "TRACK:%d TYPE:%s SUBTYPE:%s FRAMES:%d PAD:%d PREGAP:%d PGTYPE:%s PGSUB:%s POSTGAP:%d";

struct cdrom_track_info
{
	u32 trktype;
	u32 subtype;
	u32 datasize;
	u32 subsize;
	u32 frames;
	// padding to a multiple of CD_TRACK_PADDING in an image
	u32 extraframes;
	u32 pregap;
	u32 postgap;
	u32 pgtype;
	u32 pgsub;
	// 0: the pregap is not stored
	u32 pgdatasize;
	u32 pgsubsize;
	// GD-ROM
	u32 padframes;
	// the first logical frame, unstored pregap included; the first stored
	// frame over all tracks; the first frame in the image, padding counted
	u32 logframeofs;
	u32 physframeofs;
	u32 chdframeofs;
};

struct cdrom_toc
{
	u32 numtrks;
	u32 flags;
	// one more for the lead-out, just past the last track
	cdrom_track_info tracks[CD_MAX_TRACKS + 1];
};

class cdrom_file;

// null for no image, a hunk size that is not whole frames, another unit
// size, or metadata that does not parse; the image stays the caller's
cdrom_file *cdrom_open(chd_file *chd);
// over a CUE, TOC, GDI, NRG or ISO file; null with a message on standard error
cdrom_file *cdrom_open(const char *inputfile);
void cdrom_close(cdrom_file *file);

// one frame's data in the requested type; false when the track's type cannot give it
bool cdrom_read_data(cdrom_file *file, u32 lbasector, void *buffer, u32 datatype, bool phys = false);
// false when the track has no subcode
bool cdrom_read_subcode(cdrom_file *file, u32 lbasector, void *buffer, bool phys = false);

// the track index holding a logical frame, 0 past the end; all ones for no view
u32 cdrom_get_track(cdrom_file *file, u32 frame);
// CDROM_LEADOUT_TRACK gives the lead-out
u32 cdrom_get_track_start(cdrom_file *file, u32 track);
u32 cdrom_get_track_start_phys(cdrom_file *file, u32 track);
int cdrom_get_last_track(cdrom_file *file);
int cdrom_get_adr_control(cdrom_file *file, int track);
int cdrom_get_track_type(cdrom_file *file, int track);
const cdrom_toc *cdrom_get_toc(cdrom_file *file);
chd_file *cdrom_get_chd(cdrom_file *file);

chd_error cdrom_parse_metadata(chd_file *chd, cdrom_toc *toc);
chd_error cdrom_write_metadata(chd_file *chd, const cdrom_toc *toc);

const char *cdrom_get_type_string(u32 trktype);
const char *cdrom_get_subtype_string(u32 subtype);
// an unknown name leaves the fields as they were
void cdrom_convert_type_string_to_track_info(const char *typestring, cdrom_track_info *info);
void cdrom_convert_type_string_to_pregap_info(const char *typestring, cdrom_track_info *info);
void cdrom_convert_subtype_string_to_track_info(const char *typestring, cdrom_track_info *info);
void cdrom_convert_subtype_string_to_pregap_info(const char *typestring, cdrom_track_info *info);
// false for an unknown name, which leaves both as they were
bool cdrom_get_info_from_type_string(const char *typestring, u32 *trktype, u32 *datasize);

// A count of a description or of the track metadata: a whole decimal number
// of 0 to CD_MAX_COUNT, the largest the metadata's "%d" fields write back.
// False for a sign, any other text or a value past it.
constexpr u32 CD_MAX_COUNT = 0x7fffffff;
bool cdrom_parse_count(std::string_view text, u32 &value);

// The P and Q parity (bytes 2076-2351) of a raw 2352-byte sector; in a mode 2
// sector the header does not count.
void ecc_generate(u8 *sector);
bool ecc_verify(const u8 *sector);
void ecc_clear(u8 *sector);
// the two parity bytes of one vector of positions counted from byte 12
void ecc_compute_bytes(const u8 *sector, const u16 *positions, int count, u8 &first, u8 &second);

#endif // VEXO_LIB_UTIL_CDROM_H
