// TD0 sector images: a 12-byte header, an optional comment block, then one
// record per track with its sectors' ID fields and data, stored plain, as a
// repeated pattern or as runs. In "td" files everything behind the header is
// compressed with LZHUF (LZSS with adaptive Huffman coding).
#ifndef VEXO_LIB_FORMATS_TD0_DSK_H
#define VEXO_LIB_FORMATS_TD0_DSK_H

#include "flopimg.h"
#include "flopimg_legacy.h"

// The LZHUF decoder over a file from offset 12
class td0dsk_t
{
public:
	explicit td0dsk_t(io_generic *io) : floppy_file(io) { }

	void init_Decode();
	// up to count bytes; fewer only when the compressed input ends
	int Decode(u8 *buf, int count);

	static constexpr int N = 4096;
	static constexpr int F = 60;
	static constexpr int THRESHOLD = 2;
	static constexpr int N_CHAR = 256 - THRESHOLD + F;
	static constexpr int T = (N_CHAR * 2) - 1;
	static constexpr int R = T - 1;
	static constexpr u16 MAX_FREQ = 0x8000;

private:
	void StartHuff();
	void reconst();
	void update(int c);
	int DecodeChar();
	int DecodePosition();
	int GetBit();
	int GetByte();
	int next_word();
	int data_read(u8 *buf, u16 size);

	io_generic *floppy_file;
	u64 floppy_file_offset = 12;
	u16 r = 0, bufcnt = 0, bufndx = 0, bufpos = 0;
	u16 ibufcnt = 0, ibufndx = 0;
	u8 inbuf[512] = {};
	u8 text_buf[N + F - 1] = {};
	u16 freq[T + 1] = {};
	s16 prnt[T + N_CHAR] = {};
	s16 son[T] = {};
	u16 getbuf = 0;
	u8 getlen = 0;
};

class td0_format : public floppy_image_format_t
{
public:
	td0_format();

	int identify(io_generic *io, u32 form_factor) override;
	bool load(io_generic *io, u32 form_factor, floppy_image *image) override;
	bool save(io_generic *io, floppy_image *image) override;

	const char *name() const override;
	const char *description() const override;
	const char *extensions() const override;
	bool supports_save() const override;

private:
	// a track record read: a track, the end marker, a record cut short by
	// the end of the body, or one that cannot be decoded
	enum class read_result { TRACK, END, CUT, BAD };
	struct track_record
	{
		int cylinder = 0, head = 0, count = 0;
		bool fm = false;
	};

	static read_result read_track(const u8 *body, u32 size, u32 &offset, const u8 *header, track_record &record, desc_pc_sector *sects, u8 *data);
};

extern const floppy_format_type FLOPPY_TD0_FORMAT;

floperr_t td0_dsk_identify(floppy_image_legacy *floppy, const FloppyFormat *format, int *vote);
floperr_t td0_dsk_construct(floppy_image_legacy *floppy, const FloppyFormat *format, util::option_resolution *params);
void td0_dsk_destruct(floppy_image_legacy *floppy, const FloppyFormat *format);

#endif // VEXO_LIB_FORMATS_TD0_DSK_H
