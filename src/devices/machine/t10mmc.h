// The SCSI multimedia command set of a CD-ROM drive: 2048-byte data sectors
// (or 512-byte quarters), capacity, table of contents, sub-channel position,
// INQUIRY, the audio control and capabilities pages, and audio play through a
// CD audio player.
#ifndef VEXO_DEVICES_MACHINE_T10MMC_H
#define VEXO_DEVICES_MACHINE_T10MMC_H

#include "machine/t10spc.h"

#include "imagedev/chd_cd.h"
#include "sound/cdda.h"

class t10mmc : public virtual t10spc
{
public:
	enum toc_format_t
	{
		TOC_FORMAT_TRACKS = 0,
		TOC_FORMAT_SESSIONS = 1
	};

	void SetDevice(void *cdrom) override;
	void GetDevice(void **cdrom) override;
	void ExecCommand() override;
	void WriteData(u8 *data, int length) override;
	void ReadData(u8 *data, int length) override;
	void t10_start(device_t &device) override;
	void t10_reset() override;

	void set_image(cdrom_image_device *image) { m_image = image; }
	void set_cdda(cdda_device *cdda) { m_cdda = cdda; }

	u32 lba() const { return m_lba; }
	u32 blocks() const { return m_blocks; }
	u32 last_lba() const { return m_last_lba; }
	u32 num_subblocks() const { return m_num_subblocks; }
	u32 cur_subblock() const { return m_cur_subblock; }
	int audio_sense() const { return m_audio_sense; }
	int sotc() const { return m_sotc; }

protected:
	void abort_audio();
	toc_format_t toc_format();
	int toc_tracks();

	cdrom_image_device *m_image = nullptr;
	cdda_device *m_cdda = nullptr;
	cdrom_file *m_cdrom = nullptr;

	u32 m_lba = 0;
	u32 m_blocks = 0;
	u32 m_last_lba = 0;
	u32 m_num_subblocks = 1;
	u32 m_cur_subblock = 0;
	int m_audio_sense = 0;
	int m_sotc = 0;

private:
	void read_setup();
	void start_play();
	void play_audio();
	void play_audio_track_index();
	bool audio_track_at(u32 lba);
	void read_blocks(u8 *data, int length);
	int read_sub_channel(u8 *out);
	int read_toc(u8 *out, int length);
	int mode_sense(u8 *out);
	void mode_select(const u8 *data, int length);

	u8 m_sector[2048]{};
};

#endif
