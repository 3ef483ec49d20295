// Compressed hunk images of CD data made by tests and benchmarks: 2048-byte
// sectors as one mode-1 track of whole frames, stored as they are or through
// one of the CD codecs.
#ifndef VEXO_TESTS_DEVICES_BUS_ATA_CD_TEST_IMAGES_H
#define VEXO_TESTS_DEVICES_BUS_ATA_CD_TEST_IMAGES_H

#include "../../../lib/util/chd/memory_source.h"

#include "cdrom.h"
#include "chd.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace vexo_test {

// the image's SHA-1 as text, or "" when it could not be written
inline std::string write_mode1_chd(const std::vector<u8> &sectors, const std::string &path, chd_codec_type codec = CHD_CODEC_NONE)
{
	u32 const frames = u32(sectors.size() / 2048);
	cdrom_toc toc{};
	cdrom_track_info &track = toc.tracks[toc.numtrks++];
	track.trktype = CD_TRACK_MODE1;
	cdrom_convert_type_string_to_track_info(cdrom_get_type_string(CD_TRACK_MODE1), &track);
	track.subtype = CD_SUB_NONE;
	track.pgsub = CD_SUB_NONE;
	track.frames = frames;
	// the container holds whole hunks of four frames
	track.extraframes = (frames + 3) / 4 * 4 - frames;
	std::vector<u8> image(size_t(frames + track.extraframes) * CD_FRAME_SIZE, 0);
	for (u32 f = 0; f < frames; f++)
		std::copy_n(&sectors[size_t(f) * 2048], 2048, &image[size_t(f) * CD_FRAME_SIZE]);
	u32 const hunk_bytes = 4 * CD_FRAME_SIZE;
	if (codec == CHD_CODEC_NONE)
	{
		chd_file chd;
		if ((chd.create(path.c_str(), image.size(), hunk_bytes, CD_FRAME_SIZE, {}) != CHDERR_NONE)
				|| (cdrom_write_metadata(&chd, &toc) != CHDERR_NONE)
				|| (chd.write_bytes(0, image.data(), u32(image.size())) != CHDERR_NONE))
			return std::string();
		return chd.sha1().as_string();
	}
	vexo_chd_test::memory_source compressor(std::move(image));
	if ((compressor.create(path.c_str(), u64(frames + track.extraframes) * CD_FRAME_SIZE, hunk_bytes, CD_FRAME_SIZE, { codec, CHD_CODEC_NONE, CHD_CODEC_NONE, CHD_CODEC_NONE }) != CHDERR_NONE)
			|| (cdrom_write_metadata(&compressor, &toc) != CHDERR_NONE)
			|| (compressor.compress_all() != CHDERR_NONE))
		return std::string();
	return compressor.sha1().as_string();
}

} // namespace vexo_test

#endif // VEXO_TESTS_DEVICES_BUS_ATA_CD_TEST_IMAGES_H
