// The multimedia commands over a cdrom_file view and a CD audio player.
#include "machine/t10mmc.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr u32 CD_SECTOR_BYTES = 2048;
constexpr u32 FRAMES_PER_SECOND = 75;
constexpr u32 FRAMES_PER_MINUTE = 60 * FRAMES_PER_SECOND;
// the lead-in before track 1 that MSF addresses count
constexpr u32 LEAD_IN_FRAMES = 150;
constexpr u32 PLAY_FROM_CURRENT = 0xffffffff;

// Packs minutes, seconds and frames as plain binary, not BCD, one byte each: 4651 gives 1, 62 % 60
// = 2 and 1, so 0x010201.
u32 to_msf(u32 lba)
{
	return ((lba / FRAMES_PER_MINUTE) << 16) | (((lba / FRAMES_PER_SECOND) % 60) << 8) | (lba % FRAMES_PER_SECOND);
}

// Undoes to_msf for fields in range: 1, 2, 1 gives 4500 + 150 + 1 = 4651. Seconds and frames wrap
// rather than being refused, so 61 seconds count as 1.
u32 from_msf(u8 m, u8 s, u8 f)
{
	return m * FRAMES_PER_MINUTE + (s % 60) * FRAMES_PER_SECOND + (f % FRAMES_PER_SECOND);
}

void put_be16(u8 *out, u32 value)
{
	out[0] = u8(value >> 8);
	out[1] = u8(value);
}

void put_be32(u8 *out, u32 value)
{
	out[0] = u8(value >> 24);
	out[1] = u8(value >> 16);
	out[2] = u8(value >> 8);
	out[3] = u8(value);
}

const u8 s_inquiry[36] = {
	0x05, 0x80, 0x05, 0x02, 0x1f, 0x00, 0x00, 0x00,
	'V', 'E', 'X', 'O', ' ', ' ', ' ', ' ',
	'V', 'i', 'r', 't', 'u', 'a', 'l', ' ', 'C', 'D', 'R', 'O', 'M', ' ', ' ', ' ',
	'1', '.', '0', ' ' };

const u8 s_audio_control_page[16] = {
	0x8e, 0x0e, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0xff, 0x02, 0xff, 0x04, 0xff, 0x08, 0xff };

// Sixteen values are given for 22 bytes; the language sets the last six to zero.
const u8 s_capabilities_page[22] = {
	0x2a, 0x14, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x02, 0xc0, 0x01, 0x00, 0x00, 0x00, 0x02, 0xc0 };

// the longest reply: a table of contents of 99 tracks and the lead-out
constexpr int MAX_REPLY_BYTES = 4 + 8 * (CD_MAX_TRACKS + 1);

} // anonymous namespace

void t10mmc::t10_start(device_t &device)
{
	t10spc::t10_start(device);
	device.save_item(m_lba, "m_lba");
	device.save_item(m_blocks, "m_blocks");
	device.save_item(m_last_lba, "m_last_lba");
	// read_setup and read_blocks divide by this count, so its range leaves out 0.
	device.save_item(m_num_subblocks, "m_num_subblocks").range(1, 4);
	device.save_item(m_cur_subblock, "m_cur_subblock").range(0, 3);
	device.save_item(m_audio_sense, "m_audio_sense").range(0, 0xff);
	device.save_item(m_sotc, "m_sotc").range(0, 1);
}

void t10mmc::t10_reset()
{
	t10spc::t10_reset();
	// Going through SetDevice gives the audio player the same disc, or null when there is no
	// image.
	SetDevice(m_image ? m_image->current_cdrom() : nullptr);
	if (!m_cdrom)
		t10_log("T10MMC %s: no CD found!\n", m_image ? m_image->tag() : "(no image)");
	m_lba = 0;
	m_blocks = 0;
	m_last_lba = 0;
	// Returns to whole sectors after mode_select has switched to 512-byte blocks. The block size
	// and the count change together, their product staying 2048, because read_setup sizes the
	// transfer by one and read_blocks by the other.
	m_sector_bytes = CD_SECTOR_BYTES;
	m_num_subblocks = 1;
	m_cur_subblock = 0;
	m_audio_sense = 0;
	m_sotc = 0;
}

void t10mmc::SetDevice(void *cdrom)
{
	m_cdrom = static_cast<cdrom_file *>(cdrom);
	if (m_cdda)
		m_cdda->set_cdrom(m_cdrom);
}

void t10mmc::GetDevice(void **cdrom)
{
	*cdrom = m_cdrom;
}

// Does nothing unless audio is active. A play that ended by itself therefore keeps its "in
// progress" sense, which REQUEST SENSE later turns into "completed".
void t10mmc::abort_audio()
{
	if (m_cdda && m_cdda->audio_active())
	{
		m_cdda->stop_audio();
		m_audio_sense = SCSI_SENSE_ASC_ASCQ_AUDIO_PLAY_OPERATION_STOPPED_DUE_TO_ERROR;
	}
}

// The format is taken from the low four bits of byte 2; if they are 0, the top two bits of byte 9
// decide.
t10mmc::toc_format_t t10mmc::toc_format()
{
	int format = command[2] & 0x0f;
	if (format == 0)
		format = (command[9] >> 6) & 0x03;
	return toc_format_t(format);
}

// Counts the entries of a track list from the starting track in byte 6, lead-out included. On a
// disc of 5 tracks, start 0 gives 6, start 3 gives 5 - 3 + 2 = 4 and start 6 just the lead-out;
// past 0xaa there are none. It must agree with the entries read_toc writes, as the transfer length
// comes from here.
int t10mmc::toc_tracks()
{
	int const start = command[6];
	int const tracks = std::max(cdrom_get_last_track(m_cdrom), 0);
	if (start == 0)
		return tracks + 1;
	if (start <= tracks)
		return tracks - start + 2;
	return (start <= 0xaa) ? 1 : 0;
}

// Without a player no track counts as audio, which is why start_play can use m_cdda without a
// check of its own.
bool t10mmc::audio_track_at(u32 lba)
{
	u32 const track = cdrom_get_track(m_cdrom, lba);
	return m_cdrom && m_cdda && cdrom_get_track_type(m_cdrom, int(track)) == int(CD_TRACK_AUDIO);
}

// Shared by both read commands, which fill m_lba and m_blocks first. It checks the range, turns a
// host block address into a sector and a part of it, and sets up the transfer that read_blocks
// serves.
void t10mmc::read_setup()
{
	// block addresses and counts are checked in 64 bits against the lead-out
	u64 const disc_blocks = u64(cdrom_get_track_start(m_cdrom, CDROM_LEADOUT_TRACK)) * m_num_subblocks;
	// The end of the request may equal the lead-out: on 100 blocks, address 99 with a count of 1
	// passes and with a count of 2 fails.
	if (!m_cdrom || u64(m_lba) + m_blocks > disc_blocks)
	{
		fail_command(SCSI_SENSE_KEY_ILLEGAL_REQUEST, SCSI_SENSE_ASC_ASCQ_LOGICAL_BLOCK_ADDRESS_OUT_OF_RANGE);
		// With a count of 0, read_blocks returns without touching the disc.
		m_blocks = 0;
		return;
	}
	if (m_num_subblocks > 1)
	{
		// The remainder has to be taken before m_lba is divided: with four parts to a sector,
		// block 10 is part 2 of sector 2. From here on m_lba counts sectors.
		m_cur_subblock = m_lba % m_num_subblocks;
		m_lba /= m_num_subblocks;
	}
	else
		m_cur_subblock = 0;
	abort_audio();
	m_phase = T10_PHASE_DATA_IN;
	m_status_code = T10_STATUS_GOOD;
	m_transfer_length = int(m_blocks * u32(m_sector_bytes));
}

// Expects m_lba and m_blocks to be set. The "in progress" sense is recorded only once the player
// has been started, so a refused play leaves m_audio_sense as it was.
void t10mmc::start_play()
{
	m_phase = T10_PHASE_STATUS;
	m_transfer_length = 0;
	if (audio_track_at(m_lba))
	{
		m_cdda->start_audio(m_lba, m_blocks);
		m_audio_sense = SCSI_SENSE_ASC_ASCQ_AUDIO_PLAY_OPERATION_IN_PROGRESS;
		m_status_code = T10_STATUS_GOOD;
		return;
	}
	t10_log("T10MMC: track is NOT audio!\n");
	fail_command(SCSI_SENSE_KEY_ILLEGAL_REQUEST, SCSI_SENSE_ASC_ASCQ_ILLEGAL_MODE_FOR_THIS_TRACK);
}

void t10mmc::play_audio()
{
	if (m_lba == 0)
		m_lba = LEAD_IN_FRAMES;
	else if (m_lba == PLAY_FROM_CURRENT)
		t10_log("T10MMC: play audio from current not implemented!\n");

	start_play();
}

void t10mmc::play_audio_track_index()
{
	int const t1 = command[4];
	int const t2 = command[7];
	int const i2 = command[8];
	if (t1 > t2)
	{
		set_sense(SCSI_SENSE_KEY_ILLEGAL_REQUEST, SCSI_SENSE_ASC_ASCQ_AUDIO_PLAY_OPERATION_STOPPED_DUE_TO_ERROR);
		m_status_code = T10_STATUS_CHECK_CONDITION;
		return;
	}
	int const tracks = cdrom_get_last_track(m_cdrom);
	if (t1 < 1 || t1 > tracks)
	{
		fail_command(SCSI_SENSE_KEY_ILLEGAL_REQUEST, SCSI_SENSE_ASC_ASCQ_INVALID_FIELD_IN_CDB);
		return;
	}
	// An end track beyond the disc is cut to the last one. The value then serves as a zero-based
	// index, so it names the track after the one with that number: 4 is where track 5 starts.
	int end = std::min(t2, tracks);
	if (i2 < 2)
		end--;
	// Limits the play to the first track, whatever end was asked for: with t1 = 2, end = 2 is the
	// index of track 3, where play stops.
	if (m_sotc)
		end = t1;

	m_lba = cdrom_get_track_start(m_cdrom, u32(t1 - 1));
	m_blocks = cdrom_get_track_start(m_cdrom, u32(end)) - m_lba;
	start_play();
}

// Decodes the command and sets phase, status and transfer length; the bytes themselves move later
// through ReadData or WriteData, which look at command[0] again. A command answered here with data
// therefore needs a matching case there.
void t10mmc::ExecCommand()
{
	auto data_in = [this] (int length) { m_phase = T10_PHASE_DATA_IN; m_status_code = T10_STATUS_GOOD; m_transfer_length = length; };
	auto data_out = [this] (int length) { m_phase = T10_PHASE_DATA_OUT; m_status_code = T10_STATUS_GOOD; m_transfer_length = length; };
	auto status = [this] () { m_phase = T10_PHASE_STATUS; m_status_code = T10_STATUS_GOOD; m_transfer_length = 0; };

	switch (command[0])
	{
	case 0x03: // REQUEST SENSE
		// Audio state is reported only when no other sense is pending, so it can't hide a real
		// error. A play that has finished is noticed here, when the host asks, and not at the
		// moment it ends.
		if (m_audio_sense && !m_sense_key && !m_sense_asc && !m_sense_ascq)
		{
			if (m_audio_sense == SCSI_SENSE_ASC_ASCQ_AUDIO_PLAY_OPERATION_IN_PROGRESS && !(m_cdda && m_cdda->audio_active()))
				m_audio_sense = SCSI_SENSE_ASC_ASCQ_AUDIO_PLAY_OPERATION_SUCCESSFULLY_COMPLETED;
			set_sense(SCSI_SENSE_KEY_NO_SENSE, sense_asc_ascq_t(m_audio_sense));
			// A final result is reported once and then dropped; "in progress" stays so that the
			// next request can see it finish.
			if (m_audio_sense != SCSI_SENSE_ASC_ASCQ_AUDIO_PLAY_OPERATION_IN_PROGRESS)
				m_audio_sense = 0;
		}
		t10spc::ExecCommand();
		break;

	case 0x12: // INQUIRY
		// A length byte of 0 is taken as 256, and the result is capped at the 36 bytes of the
		// table: 0 gives 36 and 5 gives 5.
		data_in(std::min(command[4] ? int(command[4]) : 256, int(sizeof(s_inquiry))));
		break;

	case 0x15: // MODE SELECT(6)
		data_out(command[4] ? command[4] : 256);
		break;

	case 0x1a: // MODE SENSE(6)
		data_in(command[4] ? command[4] : 256);
		break;

	case 0x1b: // START STOP UNIT
		abort_audio();
		status();
		break;

	case 0x1e: // PREVENT ALLOW MEDIUM REMOVAL
		status();
		break;

	case 0x25: // READ CAPACITY
		data_in(8);
		break;

	case 0x28: // READ(10)
		// The top byte is widened to u32 first, since shifting a value of 0x80 or more by 24 would
		// not fit a signed int.
		m_lba = (u32(command[2]) << 24) | (command[3] << 16) | (command[4] << 8) | command[5];
		m_blocks = (command[7] << 8) | command[8];
		read_setup();
		break;

	case 0x42: // READ SUB-CHANNEL
		data_in((command[7] << 8) | command[8]);
		break;

	case 0x43: // READ TOC/PMA/ATIP
	{
		int length = 0;
		switch (toc_format())
		{
		case TOC_FORMAT_TRACKS: length = toc_tracks() * 8 + 4; break;
		case TOC_FORMAT_SESSIONS: length = 12; break;
		default: t10_log("T10MMC: Unhandled READ TOC format %d\n", int(toc_format())); break;
		}
		abort_audio();
		// The host gets the smaller of its own limit and the full table: 12 tracks from the start
		// need 13 * 8 + 4 = 108 bytes, even if 804 are allowed.
		data_in(std::min((command[7] << 8) | command[8], length));
		break;
	}

	case 0x45: // PLAY AUDIO(10)
		m_lba = (u32(command[2]) << 24) | (command[3] << 16) | (command[4] << 8) | command[5];
		m_blocks = (command[7] << 8) | command[8];
		play_audio();
		break;

	case 0x47: // PLAY AUDIO MSF
	{
		u32 const start = from_msf(command[3], command[4], command[5]);
		u32 const end = from_msf(command[6], command[7], command[8]);
		m_lba = start;
		// The end address is not played itself: 0:02:00 to 0:03:00 is 225 - 150 = 75 frames.
		m_blocks = end - start;
		play_audio();
		break;
	}

	case 0x48: // PLAY AUDIO TRACK/INDEX
		play_audio_track_index();
		break;

	case 0x4b: // PAUSE/RESUME
		// The bit is set to resume, the opposite of the flag given to pause_audio, hence the swap.
		if (m_cdrom && m_cdda)
			m_cdda->pause_audio((command[8] & 0x01) ? 0 : 1);
		status();
		break;

	case 0x4e: // STOP PLAY/SCAN
		abort_audio();
		status();
		break;

	case 0x55: // MODE SELECT(10)
		data_out((command[7] << 8) | command[8]);
		break;

	case 0x5a: // MODE SENSE(10)
		data_in((command[7] << 8) | command[8]);
		break;

	case 0xa5: // PLAY AUDIO(12)
		m_lba = (u32(command[2]) << 24) | (command[3] << 16) | (command[4] << 8) | command[5];
		m_blocks = (u32(command[6]) << 24) | (command[7] << 16) | (command[8] << 8) | command[9];
		play_audio();
		break;

	case 0xa8: // READ(12)
		m_lba = (u32(command[2]) << 24) | (command[3] << 16) | (command[4] << 8) | command[5];
		m_blocks = (command[7] << 16) | (command[8] << 8) | command[9];
		read_setup();
		break;

	case 0xbb: // SET CD SPEED
		t10_log("T10MMC: SET CD SPEED to %d kbytes/sec.\n", (command[2] << 8) | command[3]);
		status();
		break;

	default:
		t10spc::ExecCommand();
		break;
	}
}

// Copies blocks from the position read_setup left and moves that position on, so a transfer may be
// fetched in several calls. Each call should ask for whole blocks, because the position advances
// by a full block even for a shorter last piece.
void t10mmc::read_blocks(u8 *data, int length)
{
	if (!m_cdrom || m_blocks == 0 || length <= 0)
		return;
	// a loaded state may pair a quarter with whole sectors
	if (m_cur_subblock >= m_num_subblocks)
		m_cur_subblock = 0;
	u32 const block = CD_SECTOR_BYTES / m_num_subblocks;
	while (length > 0)
	{
		u32 const bytes = std::min(block, u32(length));
		// a whole sector goes straight into the host's buffer, a part of one
		// through the drive's own
		u8 *const into = (bytes == CD_SECTOR_BYTES) ? data : m_sector;
		if (!cdrom_read_data(m_cdrom, m_lba, into, CD_TRACK_MODE1))
		{
			t10_log("T10MMC: CD read error!\n");
			// the host gets zeros, never an earlier sector, and the command fails
			std::memset(into, 0, CD_SECTOR_BYTES);
			set_sense(SCSI_SENSE_KEY_MEDIUM_ERROR, SCSI_SENSE_ASC_ASCQ_UNRECOVERED_READ_ERROR);
			m_status_code = T10_STATUS_CHECK_CONDITION;
		}
		// With 512-byte blocks, part 2 starts at byte 1024 of the sector. The sector is read again
		// for each of its parts.
		if (into != data)
			std::memcpy(data, m_sector + block * m_cur_subblock, bytes);
		// The sector address moves on only after its last part, so four 512-byte blocks share one
		// m_lba.
		if (++m_cur_subblock >= m_num_subblocks)
		{
			m_cur_subblock = 0;
			m_blocks--;
			m_lba++;
		}
		m_last_lba = m_lba;
		data += bytes;
		length -= int(bytes);
	}
}

// Builds the reply in out and returns its size: 0 if it can't answer, 4 for the header alone, 16
// with the position. The caller has to provide room for 16 bytes.
int t10mmc::read_sub_channel(u8 *out)
{
	if (command[3] != 1)
	{
		t10_log("T10MMC: Unknown subchannel type %d requested\n", command[3]);
		return 0;
	}
	if (!m_cdrom)
		return 0;
	t10_log("T10MMC: READ SUB-CHANNEL Time = %x, SUBQ = %x\n", command[1], command[2]);

	bool const active = m_cdda && m_cdda->audio_active();
	out[0] = 0x00;
	if (active)
		out[1] = m_cdda->audio_paused() ? 0x12 : 0x11;
	else
		out[1] = (m_cdda && m_cdda->audio_ended()) ? 0x13 : 0x15;
	if (!(command[2] & 0x40))
	{
		out[2] = out[3] = 0;
		return 4;
	}
	put_be16(out + 2, 0x000c);
	// The position comes from the player while audio is active and is 0 otherwise; this replaces
	// the value left by read_blocks.
	m_last_lba = active ? m_cdda->get_audio_lba() : 0;
	// The track here is a zero-based index, so the reply adds 1 to get the track number.
	u32 const track = cdrom_get_track(m_cdrom, m_last_lba);
	u32 const relative = m_last_lba - cdrom_get_track_start(m_cdrom, track);
	out[4] = 0x01;
	out[5] = active ? 0x10 : 0x14;
	out[6] = u8(track + 1);
	out[7] = 0x00;
	bool const msf = command[1] & 0x02;
	put_be32(out + 8, msf ? to_msf(m_last_lba) : m_last_lba);
	put_be32(out + 12, msf ? to_msf(relative) : relative);
	return 16;
}

// Returns the bytes built in out, which must hold the longest table, since an entry is written
// whole even if length ends inside it. ReadData cuts the result to what the host asked for.
int t10mmc::read_toc(u8 *out, int length)
{
	toc_format_t const format = toc_format();
	bool const msf = command[1] & 0x02;
	t10_log("T10MMC: READ TOC, format = %d time=%d\n", int(format), msf ? 1 : 0);
	// Time addresses include the lead-in, so sector 0 is reported as 150 frames, or 0:02:00; block
	// addresses stay as they are.
	auto address = [msf] (u32 lba) { return msf ? to_msf(lba + LEAD_IN_FRAMES) : lba; };

	switch (format)
	{
	case TOC_FORMAT_TRACKS:
	{
		int const tracks = std::max(cdrom_get_last_track(m_cdrom), 0);
		// The length field does not count its own two bytes, so it is 2 less than the 4-byte
		// header plus the entries. It gives the full size even when length cuts the list short.
		put_be16(out, u32(toc_tracks() * 8 + 2));
		out[2] = 1;
		out[3] = u8(tracks);
		int const first = command[6] ? command[6] : 1;
		int offset = 4;
		auto entry = [&] (int number, u32 index) {
			if (offset >= length)
				return;
			u8 *const e = out + offset;
			e[0] = 0;
			e[1] = u8(cdrom_get_adr_control(m_cdrom, int(index)));
			e[2] = u8(number);
			e[3] = 0;
			put_be32(e + 4, address(cdrom_get_track_start(m_cdrom, index)));
			offset += 8;
		};
		// A start past the last track skips the loop and leaves the lead-out entry, and one past
		// 0xaa leaves the header alone, matching toc_tracks.
		if (first <= 0xaa)
		{
			for (int track = first; track <= tracks; track++)
				entry(track, u32(track - 1));
			entry(0xaa, CDROM_LEADOUT_TRACK);
		}
		return offset;
	}
	case TOC_FORMAT_SESSIONS:
		out[0] = 0x00;
		out[1] = 0x0a;
		out[2] = 0x01;
		out[3] = 0x01;
		out[4] = 0x00;
		out[5] = u8(cdrom_get_adr_control(m_cdrom, 0));
		out[6] = 0x01;
		out[7] = 0x00;
		put_be32(out + 8, address(cdrom_get_track_start(m_cdrom, 0)));
		return 12;
	default:
		t10_log("T10MMC: Unhandled READ TOC format %d\n", int(format));
		return 0;
	}
}

int t10mmc::mode_sense(u8 *out)
{
	int const page = command[2] & 0x3f;
	t10_log("T10MMC: MODE SENSE page code = %x, PC = %x\n", page, (command[2] >> 6) & 0x03);
	switch (page)
	{
	case 0x0e:
		std::memcpy(out, s_audio_control_page, sizeof(s_audio_control_page));
		// The flag goes into the copy, as the table is constant; a host thus reads back what
		// mode_select stored in m_sotc.
		out[2] |= u8(m_sotc << 1);
		return sizeof(s_audio_control_page);
	case 0x2a:
		std::memcpy(out, s_capabilities_page, sizeof(s_capabilities_page));
		return sizeof(s_capabilities_page);
	default:
		t10_log("T10MMC: MODE SENSE unknown page %x\n", page);
		return 0;
	}
}

void t10mmc::ReadData(u8 *data, int length)
{
	if (length <= 0)
		return;
	// Short replies are built here at full size and cut to length at the end, so their builders
	// need not watch the size of the host's buffer. Sector data bypasses this and goes straight to
	// data.
	u8 reply[MAX_REPLY_BYTES]{};
	int size = 0;
	switch (command[0])
	{
	case 0x12: // INQUIRY
		std::memcpy(reply, s_inquiry, sizeof(s_inquiry));
		size = sizeof(s_inquiry);
		break;

	case 0x1a: // MODE SENSE(6)
	case 0x5a: // MODE SENSE(10)
	{
		int const cleared = std::min((command[7] << 8) | command[8], length);
		std::memset(data, 0, size_t(cleared));
		size = mode_sense(reply);
		break;
	}

	case 0x25: // READ CAPACITY
		t10_log("T10MMC: READ CAPACITY\n");
		put_be32(reply, cdrom_get_track_start(m_cdrom, CDROM_LEADOUT_TRACK) - 1);
		put_be32(reply + 4, u32(m_sector_bytes));
		size = 8;
		break;

	case 0x28: // READ(10)
	case 0xa8: // READ(12)
		read_blocks(data, length);
		return;

	case 0x42: // READ SUB-CHANNEL
		size = read_sub_channel(reply);
		break;

	case 0x43: // READ TOC
		size = read_toc(reply, length);
		break;

	default:
		t10spc::ReadData(data, length);
		return;
	}
	std::memcpy(data, reply, size_t(std::min(size, length)));
}

void t10mmc::mode_select(const u8 *data, int length)
{
	// Bytes beyond the host's data read as 0, so a short page can't cause a read past the buffer;
	// its missing volumes come out as 0.
	auto at = [data, length] (int offset) { return offset < length ? data[offset] : u8(0); };
	int const page = at(0) & 0x3f;
	t10_log("T10MMC: MODE SELECT page %x\n", page);
	switch (page)
	{
	case 0x00:
		if (at(3) == 8 && at(10) == 2)
		{
			t10_log("T10MMC: Experimental SGI 512-byte block extension enabled\n");
			// Both values change together: 4 * 512 is one 2048-byte sector. From then on
			// read_setup takes addresses and counts in 512-byte units, until t10_reset.
			m_sector_bytes = 512;
			m_num_subblocks = 4;
		}
		else
			t10_log("T10MMC: Unknown vendor-specific page!\n");
		break;

	case 0x0e:
		m_sotc = (at(2) >> 1) & 1;
		for (int port = 0; port < 4; port++)
			t10_log("Ch %d route: %x vol: %x\n", port, at(8 + port * 2), at(9 + port * 2));
		// the page is read from byte 0, so the port 0 and 1 volumes are bytes 9 and 11
		if (m_cdda)
		{
			// Volume 255 becomes a gain of 1.0 and 0 becomes silence; 51 gives 0.2.
			m_cdda->set_output_gain(0, float(at(9)) / 255.0f);
			m_cdda->set_output_gain(1, float(at(11)) / 255.0f);
		}
		break;

	default:
		break;
	}
}

void t10mmc::WriteData(u8 *data, int length)
{
	switch (command[0])
	{
	case 0x15: // MODE SELECT(6)
	case 0x55: // MODE SELECT(10)
		mode_select(data, length);
		break;

	default:
		t10spc::WriteData(data, length);
		break;
	}
}
