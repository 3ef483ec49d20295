// CD track metadata from outside: entries of the four text tags and the old
// binary form, in any order, written into an image whose frames are then
// read through the view. Parsing fails with a code or gives at most 99
// tracks whose frames fit the reader's buffer.
#include "fuzz_support.h"

#include "cdrom.h"
#include "chd.h"

#include <array>
#include <string>
#include <vector>

namespace {

constexpr std::array<u32, 5> TAGS = { CDROM_TRACK_METADATA_TAG, CDROM_TRACK_METADATA2_TAG, GDROM_OLD_METADATA_TAG, GDROM_TRACK_METADATA_TAG, CDROM_OLD_METADATA_TAG };
constexpr u32 IMAGE_FRAMES = 16;
constexpr u32 MAX_ENTRIES = 16;

} // anonymous namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
	vexo_fuzz::silence_diagnostics();
	std::string const path = vexo_fuzz::scratch_directory() + "/meta.chd";
	chd_file chd;
	VEXO_FUZZ_CHECK(chd.create(path.c_str(), IMAGE_FRAMES * CD_FRAME_SIZE, 4 * CD_FRAME_SIZE, CD_FRAME_SIZE, {}) == CHDERR_NONE);

	vexo_fuzz::input_cursor input(data, size);
	for (u32 i = 0; (i < MAX_ENTRIES) && !input.empty(); i++)
	{
		u32 const tag = TAGS[input.take_u8() % TAGS.size()];
		std::string_view const text = input.take_bytes(input.take_u16());
		if (!text.empty())
			(void)chd.write_metadata(tag, CHDMETAINDEX_APPEND, text.data(), u32(text.size()));
	}

	cdrom_toc toc;
	if (cdrom_parse_metadata(&chd, &toc) == CHDERR_NONE)
	{
		VEXO_FUZZ_CHECK(toc.numtrks <= CD_MAX_TRACKS);
		for (u32 t = 0; t < toc.numtrks; t++)
		{
			VEXO_FUZZ_CHECK(toc.tracks[t].datasize <= CD_MAX_SECTOR_DATA);
			VEXO_FUZZ_CHECK(toc.tracks[t].subsize <= CD_MAX_SUBCODE_DATA);
			// every count a whole number the image holds, as the metadata writes it back
			VEXO_FUZZ_CHECK(u64(toc.tracks[t].frames) + toc.tracks[t].extraframes <= u64(chd.unit_total()) + CD_TRACK_PADDING);
			VEXO_FUZZ_CHECK((toc.tracks[t].pregap <= CD_MAX_COUNT) && (toc.tracks[t].postgap <= CD_MAX_COUNT) && (toc.tracks[t].padframes <= CD_MAX_COUNT));
		}
	}
	if (cdrom_file *const file = cdrom_open(&chd))
	{
		std::vector<u8> buffer(CD_MAX_SECTOR_DATA);
		for (u32 lba = 0; lba < 2 * IMAGE_FRAMES; lba += 3)
			for (u32 type = CD_TRACK_MODE1; type <= CD_TRACK_RAW_DONTCARE; type++)
				cdrom_read_data(file, lba, buffer.data(), type, lba & 1);
		cdrom_close(file);
	}
	return 0;
}
