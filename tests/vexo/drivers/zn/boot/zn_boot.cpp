// Runs one ZN system headless and unthrottled for a number of emulated
// seconds, as the frontend would: its ROM sets from a folder, its NVRAM and
// configuration in folders of their own, the final snapshot at the screen's
// native size and the sound in a WAV file.
//   vexo_zn_boot [STATE OPTIONS] SYSTEM SECONDS ROMPATH NVRAM_DIR CFG_DIR SNAPSHOT_DIR WAV [BIOS]
// The state options take a save state during the run and load one at its
// start, for round trips through a state file:
//   --save-at frame:N FILE   saves at the end of frame N
//   --save-at dma:N FILE     saves from the end of frame N on (from the start
//                            for 0), while a DMA channel runs
//   --load FILE              loads FILE before the first slice
//   --resave FILE            saves into FILE once the load succeeds, before
//                            emulated time passes
//   --dump DIR               at the last frame, the main RAM (ram.bin), the whole
//                            state (state.bin) and its entries (entries.txt:
//                            offset, size and name of each)
// with the host's sound as a user sets it ("-samplerate", "-sound none"; an
// empty WAV writes none, and no sound and no WAV run at the slowest rate):
//   --samplerate HZ          the output rate
//   --no-sound               no sound output
// and holds controls down from the first frame on, as the UI presses them:
//   --press PORT MASK        every field of input port PORT (":P1") under MASK
// or writes a memory region's bytes at the last frame:
//   --region TAG FILE        the region TAG (":qsound")
// or writes every region the system's ROM definitions declare at the end of
// the first frame, then ends the run:
//   --regions DIR            DIR/regions.txt, one line a region (tag, bytes,
//                            bytes a unit, "little" or "big", file name), and
//                            the files
// or prints the ZN systems, one a line with its parent ("0" for none):
//   vexo_zn_boot --systems
// or prints systems' ROM definitions, each system's own and then its
// devices' (their regions by absolute tags), one entry a line:
//   vexo_zn_boot --definition SYSTEM...
//     system NAME, then its entries: region TAG LENGTH WIDTH ERASE ("-" for none), disk-region TAG,
//     file NAME OFFSET LENGTH GROUP SKIP REVERSE BIOS HASH ("-" for none),
//     reload OFFSET LENGTH, copy SOURCE SOURCE_OFFSET OFFSET LENGTH,
//     bios NAME NUMBER, disk NAME
// or reads a PNG file through the project's reader into a binary PPM file:
//   vexo_zn_boot --png-to-ppm FILE.png OUTPUT.ppm
// or compresses a raw hard-disk image, a whole number of 4 KB cylinders of
// one head and eight 512-byte sectors, into a hunk image with zlib:
//   vexo_zn_boot --make-hd-chd RAW OUTPUT.chd
#include "machine/ram.h"

#include "machine/drivenum.h"
#include "memory/emumem.h"
#include "machine/save.h"
#include "machine/schedule.h"
#include "machine/emuopts.h"
#include "device/gamedrv.h"
#include "input/ioport.h"
#include "input/ioport_field.h"
#include "machine/machine.h"
#include "machine/main.h"
#include "device/mconfig.h"
#include "render/render.h"
#include "ui/uimain.h"

#include "osdcore.h"
#include "osdepend.h"

#include "chd.h"
#include "corefile.h"
#include "png.h"
#include "strformat.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// what the core reports, on the program's own streams
class printing_output : public osd_output
{
public:
	printing_output() { osd_output::push(this); }
	~printing_output() override { osd_output::pop(this); }

	void output_callback(osd_output_channel channel, const util::detail::format_argument_pack<std::ostream> &args) override
	{
		if ((channel == OSD_OUTPUT_CHANNEL_VERBOSE) || (channel == OSD_OUTPUT_CHANNEL_DEBUG))
			return;
		std::string const text = util::string_format(args);
		std::fputs(text.c_str(), (channel == OSD_OUTPUT_CHANNEL_INFO) ? stdout : stderr);
	}
};

// The messages a user would see, on standard output as "popup: " lines.
// A load's success saves the state again into the file named, if any, as
// soon as the machine may save, before emulated time passes: as a user's
// save does, it waits for the one-shot timers the load left due at once.
class printing_ui : public ui_manager
{
public:
	printing_ui(running_machine &machine, std::string &resave) : ui_manager(machine), m_resave(resave) { }

	void popup_time_string(int seconds, std::string message) override
	{
		(void)seconds;
		std::printf("popup: %s\n", message.c_str());
		if (!m_resave.empty() && message.starts_with("State successfully loaded."))
			machine().scheduler().timer_set(attotime::zero, timer_expired_delegate(&printing_ui::resave, "printing_ui::resave", this), 0, nullptr);
	}

private:
	void resave(void *ptr, s32 param)
	{
		(void)ptr;
		(void)param;
		machine().schedule_save(std::exchange(m_resave, std::string()));
	}

	std::string &m_resave;
};

class printing_manager : public machine_manager
{
public:
	printing_manager(emu_options &options, osd_interface &osd, std::string &&resave) : machine_manager(options, osd), m_resave(std::move(resave)) { }

	ui_manager *create_ui(running_machine &machine) override
	{
		m_ui = std::make_unique<printing_ui>(machine, m_resave);
		return m_ui.get();
	}

private:
	std::string m_resave;
	std::unique_ptr<printing_ui> m_ui;
};

bool write_bytes(const std::string &path, const void *data, std::size_t size)
{
	std::FILE *const out = std::fopen(path.c_str(), "wb");
	if (!out)
		return false;
	bool const written = std::fwrite(data, 1, size, out) == size;
	return (std::fclose(out) == 0) && written;
}

// what a round trip compares at the end of a run
int dump(running_machine &machine, const std::string &folder)
{
	save_manager &save = machine.save();
	std::vector<u8> state(save.state_size());
	if (save.write_buffer(state.data(), state.size()) != STATERR_NONE)
	{
		std::fputs("vexo_zn_boot: the final state could not be taken\n", stderr);
		return 1;
	}
	std::string entries;
	std::size_t offset = save_manager::HEADER_SIZE;
	for (int i = 0; i < save.registration_count(); ++i)
	{
		void *base;
		u32 size, count, blocks, stride;
		const char *const name = save.indexed_item(i, base, size, count, blocks, stride);
		std::size_t const bytes = std::size_t(size) * count * blocks;
		entries += util::string_format("%d %d %s\n", offset, bytes, name);
		offset += bytes;
	}
	ram_device *const ram = machine.root_device().subdevice<ram_device>("maincpu:ram");
	bool const written = write_bytes(folder + "/state.bin", state.data(), state.size())
			&& write_bytes(folder + "/entries.txt", entries.data(), entries.size())
			&& (!ram || write_bytes(folder + "/ram.bin", ram->pointer(), ram->size()));
	if (!written)
	{
		std::fprintf(stderr, "vexo_zn_boot: cannot write into %s\n", folder.c_str());
		return 1;
	}
	return 0;
}

int png_to_ppm(const char *png, const char *ppm)
{
	util::core_file::ptr file;
	if (util::core_file::open(png, OPEN_FLAG_READ, file) != osd_file::error::NONE)
	{
		std::fprintf(stderr, "vexo_zn_boot: cannot open %s\n", png);
		return 1;
	}
	bitmap_argb32 bitmap;
	if (png_read_bitmap(*file, bitmap) != png_error::NONE)
	{
		std::fprintf(stderr, "vexo_zn_boot: %s is not a PNG file the reader takes\n", png);
		return 1;
	}
	std::FILE *const out = std::fopen(ppm, "wb");
	if (!out)
	{
		std::fprintf(stderr, "vexo_zn_boot: cannot write %s\n", ppm);
		return 1;
	}
	std::fprintf(out, "P6\n%d %d\n255\n", bitmap.width(), bitmap.height());
	for (s32 y = 0; y < bitmap.height(); ++y)
		for (s32 x = 0; x < bitmap.width(); ++x)
		{
			u32 const pixel = bitmap.pix(y, x);
			u8 const rgb[3] = { u8(pixel >> 16), u8(pixel >> 8), u8(pixel) };
			std::fwrite(rgb, 1, 3, out);
		}
	return (std::fclose(out) == 0) ? 0 : 1;
}

// The raw image's bytes as the compressor asks for them.
class raw_disk_source : public chd_file_compressor
{
public:
	explicit raw_disk_source(std::FILE *raw) : m_raw(raw) { }

protected:
	u32 read_source_data(void *dest, u64 offset, u32 length) override
	{
		if (std::fseek(m_raw, long(offset), SEEK_SET) != 0)
			return 0;
		return u32(std::fread(dest, 1, length, m_raw));
	}

private:
	std::FILE *m_raw;
};

int make_hd_chd(const char *raw, const char *out)
{
	constexpr u32 SECTOR_BYTES = 512, SECTORS = 8, HEADS = 1, HUNK_BYTES = 4096;
	std::FILE *const file = std::fopen(raw, "rb");
	if (!file)
	{
		std::fprintf(stderr, "vexo_zn_boot: cannot open %s\n", raw);
		return 1;
	}
	std::fseek(file, 0, SEEK_END);
	long const bytes = std::ftell(file);
	u32 const cylinder_bytes = SECTOR_BYTES * SECTORS * HEADS;
	if ((bytes <= 0) || (bytes % cylinder_bytes))
	{
		std::fprintf(stderr, "vexo_zn_boot: %s is not a whole number of %u-byte cylinders\n", raw, cylinder_bytes);
		std::fclose(file);
		return 1;
	}
	raw_disk_source chd(file);
	chd_file::codec_list const codecs{ CHD_CODEC_ZLIB };
	std::string const geometry = util::string_format(HARD_DISK_METADATA_FORMAT, int(bytes / cylinder_bytes), int(HEADS), int(SECTORS), int(SECTOR_BYTES));
	chd_error err = chd.create(out, u64(bytes), HUNK_BYTES, SECTOR_BYTES, codecs);
	if (err == CHDERR_NONE)
		err = chd.write_metadata(HARD_DISK_METADATA_TAG, 0, geometry, CHD_MDFLAGS_CHECKSUM);
	if (err == CHDERR_NONE)
	{
		chd.compress_begin();
		double progress, ratio;
		do
			err = chd.compress_continue(progress, ratio);
		while ((err == CHDERR_WALKING_PARENT) || (err == CHDERR_COMPRESSING));
	}
	std::fclose(file);
	if (err != CHDERR_NONE)
	{
		std::fprintf(stderr, "vexo_zn_boot: %s: %s\n", out, chd_file::error_string(err));
		return 1;
	}
	return 0;
}

// a control held for the whole run: the fields of a port under a mask
struct press
{
	std::string port;
	ioport_value mask;
};

// a region to write out after the run
struct region_dump
{
	std::string tag;
	std::string file;
};

// the regions' bytes, or an error naming the first that is missing or unwritten
int dump_regions(running_machine &machine, const std::vector<region_dump> &regions)
{
	for (const region_dump &region : regions)
	{
		memory_region *const found = machine.root_device().memregion(region.tag);
		if (!found)
		{
			std::fprintf(stderr, "vexo_zn_boot: no region %s\n", region.tag.c_str());
			return 1;
		}
		if (!write_bytes(region.file, found->base(), found->bytes()))
		{
			std::fprintf(stderr, "vexo_zn_boot: cannot write %s\n", region.file.c_str());
			return 1;
		}
	}
	return 0;
}

// Every ROM definition of the machine, the system's and its devices': each
// entry with the tag its region has from the root device (a device's regions
// by their absolute tags).
template <typename Visit>
bool walk_definitions(device_t &root, Visit &&visit)
{
	for (device_t &device : device_iterator(root))
	{
		std::string tag;
		for (const tiny_rom_entry *entry = device.rom_region(); entry && (entry->type() != ROMENTRYTYPE_END); ++entry)
		{
			if (entry->type() == ROMENTRYTYPE_REGION)
				tag = (&device == &root) ? std::string(entry->name) : device.subtag(entry->name);
			if (!visit(tag, *entry))
				return false;
		}
	}
	return true;
}

// the definitions' entries as the header says
int print_definition(const game_driver &driver)
{
	emu_options options;
	machine_config const config(driver, options);
	bool disk = false;
	bool const known = walk_definitions(config.root_device(), [&disk, &driver] (const std::string &tag, const tiny_rom_entry &entry) {
		u32 const flags = entry.flags;
		switch (entry.type())
		{
		case ROMENTRYTYPE_REGION:
			disk = (flags & REGION_DISK_DATA) != 0;
			if (disk)
				std::printf("disk-region %s\n", tag.c_str());
			else if (flags & REGION_ERASE)
				std::printf("region %s %u %d %u\n", tag.c_str(), entry.length, rom_region_width(flags), unsigned(rom_region_erase_value(flags)));
			else
				std::printf("region %s %u %d -\n", tag.c_str(), entry.length, rom_region_width(flags));
			return true;
		case ROMENTRYTYPE_LOAD:
			if (disk)
				std::printf("disk %s\n", entry.name);
			else
				std::printf("file %s %u %u %u %u %d %u %s\n", entry.name, entry.offset, entry.length, rom_file_group(flags), rom_file_skip(flags),
						(flags & FILE_REVERSE) ? 1 : 0, unsigned(rom_file_bios(flags)), (entry.hashdata && *entry.hashdata) ? entry.hashdata : "-");
			return true;
		case ROMENTRYTYPE_RELOAD:
			std::printf("reload %u %u\n", entry.offset, entry.length);
			return true;
		case ROMENTRYTYPE_COPY:
			std::printf("copy %s %u %u %u\n", entry.name, unsigned(std::uintptr_t(entry.hashdata)), entry.offset, entry.length);
			return true;
		case ROMENTRYTYPE_SYSTEM_BIOS:
			std::printf("bios %s %u\n", entry.name, unsigned(rom_entry_bios(flags)));
			return true;
		default:
			std::fprintf(stderr, "vexo_zn_boot: %s: an entry of type %u the listing does not know\n", driver.name, entry.type());
			return false;
		}
	});
	return known ? 0 : 1;
}

// the regions of the machine's definitions, each in its own file, and their list
int dump_definition_regions(running_machine &machine, const std::string &folder)
{
	std::string list;
	int count = 0;
	bool const written = walk_definitions(machine.root_device(), [&] (const std::string &tag, const tiny_rom_entry &entry) {
		if ((entry.type() != ROMENTRYTYPE_REGION) || (entry.flags & REGION_DISK_DATA))
			return true;
		memory_region *const found = machine.root_device().memregion(tag);
		if (!found)
		{
			std::fprintf(stderr, "vexo_zn_boot: no region %s\n", tag.c_str());
			return false;
		}
		std::string const name = util::string_format("region%d.bin", count++);
		if (!write_bytes(folder + "/" + name, found->base(), found->bytes()))
		{
			std::fprintf(stderr, "vexo_zn_boot: cannot write %s/%s\n", folder.c_str(), name.c_str());
			return false;
		}
		list += util::string_format("%s %u %u %s %s\n", tag.c_str(), found->bytes(), unsigned(found->bytewidth()),
				(found->endianness() == ENDIANNESS_BIG) ? "big" : "little", name);
		return true;
	});
	return (written && write_bytes(folder + "/regions.txt", list.data(), list.size())) ? 0 : 1;
}

// When to take the run's save state: at the end of a frame, or from a frame
// on at the first moment a DMA channel is running.
struct save_trigger
{
	enum class kind { NONE, FRAME, DMA };
	kind when = kind::NONE;
	u64 frame = 0;
	std::string file;
};

class headless_osd : public osd_interface
{
public:
	headless_osd(const save_trigger &trigger, std::string &&dump_folder, std::vector<region_dump> &&regions, std::string &&regions_folder, u32 seconds, std::vector<press> &&presses, bool sound)
		: m_trigger(trigger)
		, m_dump_folder(std::move(dump_folder))
		, m_regions(std::move(regions))
		, m_regions_folder(std::move(regions_folder))
		, m_seconds(seconds)
		, m_presses(std::move(presses))
		, m_sound(sound)
	{
	}

	// set when the final dump or a region's was asked for and failed
	bool dump_failed() const { return m_dump_failed; }
	// set when a control to hold named no field
	bool press_failed() const { return m_press_failed; }

	// Registration is still open here, so the probe timer is part of every
	// state this program takes, whether or not it saves.
	void init(running_machine &machine) override
	{
		m_machine = &machine;
		machine.render().target_alloc();
		machine.add_notifier(MACHINE_NOTIFY_FRAME, machine_notify_delegate(&headless_osd::frame, this));
		m_probe = machine.scheduler().timer_alloc(timer_expired_delegate(&headless_osd::probe, "headless_osd::probe", this));
		if ((m_trigger.when == save_trigger::kind::DMA) && !m_trigger.frame)
			m_probe->adjust(PROBE_PERIOD, 0, PROBE_PERIOD);
	}
	void update(bool skip_redraw) override { (void)skip_redraw; }
	void input_update() override { }
	bool no_sound() override { return !m_sound; }

private:
	// The final dump is taken at the frame that ends the run, before the
	// devices stop: both runs of a round trip take it at the same moment.
	void frame()
	{
		if (!m_presses.empty())
			hold_presses();
		if (!m_regions_folder.empty())
		{
			m_dump_failed = dump_definition_regions(*m_machine, m_regions_folder) != 0;
			m_regions_folder.clear();
			m_machine->schedule_exit();
			return;
		}
		if (!m_dump_folder.empty() && (u64(m_machine->time().seconds()) >= m_seconds))
		{
			m_dump_failed = dump(*m_machine, m_dump_folder) != 0;
			m_dump_folder.clear();
		}
		if (!m_regions.empty() && (u64(m_machine->time().seconds()) >= m_seconds))
		{
			m_dump_failed = (dump_regions(*m_machine, m_regions) != 0) || m_dump_failed;
			m_regions.clear();
		}
		if ((m_trigger.when == save_trigger::kind::NONE) || (++m_frames != m_trigger.frame))
			return;
		if (m_trigger.when == save_trigger::kind::FRAME)
			save();
		else
			m_probe->adjust(PROBE_PERIOD, 0, PROBE_PERIOD);
	}

	// The ports exist once the machine has started, before the first frame ends.
	void hold_presses()
	{
		for (const press &held : m_presses)
		{
			ioport_port *const port = m_machine->ioport().port(held.port);
			bool found = false;
			if (port)
				for (ioport_field &field : port->fields())
					if (field.mask() & held.mask)
					{
						field.set_value(1);
						found = true;
					}
			if (!found)
			{
				std::fprintf(stderr, "vexo_zn_boot: no field of port %s under mask 0x%x\n", held.port.c_str(), held.mask);
				m_press_failed = true;
				m_machine->schedule_exit();
			}
		}
		m_presses.clear();
	}

	void probe(void *ptr, s32 param)
	{
		(void)ptr;
		(void)param;
		if (dma_running())
			save();
	}

	// a channel that transfers, read through its state entries: busy (start
	// bit and completion timer) with words still to go, a block count or a
	// linked list short of its end
	bool dma_running()
	{
		if (m_channels.empty())
		{
			for (const char *suffix : { "/dma->b_running", "/dma->n_channelcontrol", "/dma->n_blockcontrol", "/dma->n_base" })
				m_channels.push_back(channel_entry(suffix));
		}
		for (u32 n = 0; n < 7; ++n)
		{
			u32 const running = m_channels[0].value(n), control = m_channels[1].value(n);
			if (!running || !(control & 0x01000000))
				continue;
			if ((control == 0x01000401) ? ((m_channels[3].value(n) & 0xffffff) != 0xffffff) : ((m_channels[2].value(n) & 0xffff) != 0))
				return true;
		}
		return false;
	}

	// one of the controller's 32-bit entries, its channels' values read in
	// place: the probe runs every few microseconds
	struct channel_values
	{
		const u32 *base = nullptr;
		u32 blocks = 0;
		u32 stride = 0;
		u32 value(u32 n) const { return (n < blocks) ? base[std::size_t(n) * stride] : 0; }
	};

	channel_values channel_entry(const char *suffix) const
	{
		save_manager &save = m_machine->save();
		for (int i = 0; i < save.registration_count(); ++i)
		{
			void *base;
			u32 size, count, blocks, stride;
			const char *const name = save.indexed_item(i, base, size, count, blocks, stride);
			if (std::strstr(name, suffix) && (size == 4))
				return channel_values{ static_cast<const u32 *>(base), blocks, stride };
		}
		return channel_values{};
	}

	// the probe is off in the state, so a load of it does not probe again
	void save()
	{
		m_probe->enable(false);
		m_machine->schedule_save(std::string(m_trigger.file));
		m_trigger.when = save_trigger::kind::NONE;
	}

	static constexpr attotime PROBE_PERIOD = attotime(0, 2 * ATTOSECONDS_PER_MICROSECOND);

	save_trigger m_trigger;
	std::string m_dump_folder;
	std::vector<region_dump> m_regions;
	std::string m_regions_folder;
	u64 m_seconds;
	std::vector<press> m_presses;
	bool m_sound;
	bool m_dump_failed = false;
	bool m_press_failed = false;
	running_machine *m_machine = nullptr;
	emu_timer *m_probe = nullptr;
	std::vector<channel_values> m_channels;
	u64 m_frames = 0;
};

} // anonymous namespace

int main(int argc, char **argv)
{
	if ((argc == 4) && !std::strcmp(argv[1], "--png-to-ppm"))
		return png_to_ppm(argv[2], argv[3]);
	if ((argc == 4) && !std::strcmp(argv[1], "--make-hd-chd"))
		return make_hd_chd(argv[2], argv[3]);

	if ((argc == 2) && !std::strcmp(argv[1], "--systems"))
	{
		for (std::size_t i = 0; i < driver_list::total(); ++i)
		{
			const game_driver &driver = driver_list::driver(i);
			if (!std::strcmp(driver.type.source(), "src/vexo/drivers/zn"))
				std::printf("%s %s\n", driver.name, driver.parent);
		}
		return 0;
	}
	if ((argc >= 3) && !std::strcmp(argv[1], "--definition"))
	{
		for (int i = 2; i < argc; ++i)
		{
			int const found = driver_list::find(argv[i]);
			if (found < 0)
			{
				std::fprintf(stderr, "vexo_zn_boot: no system \"%s\"\n", argv[i]);
				return 2;
			}
			std::printf("system %s\n", argv[i]);
			if (print_definition(driver_list::driver(std::size_t(found))))
				return 1;
		}
		return 0;
	}

	save_trigger trigger;
	std::string load;
	std::string resave;
	std::string regions_folder;
	std::string dump_folder;
	std::vector<press> presses;
	std::vector<region_dump> regions;
	std::string sample_rate;
	bool sound = true;
	while ((argc > 2) && !std::strncmp(argv[1], "--", 2))
	{
		std::string const flag = argv[1];
		if ((flag == "--save-at") && (argc > 3))
		{
			std::string const when = argv[2];
			std::size_t const colon = when.find(':');
			std::string const kind = when.substr(0, colon);
			trigger.when = (kind == "frame") ? save_trigger::kind::FRAME : (kind == "dma") ? save_trigger::kind::DMA : save_trigger::kind::NONE;
			trigger.frame = (colon != std::string::npos) ? std::strtoull(when.c_str() + colon + 1, nullptr, 10) : 0;
			trigger.file = argv[3];
			if ((trigger.when == save_trigger::kind::NONE) || ((trigger.when == save_trigger::kind::FRAME) && !trigger.frame))
			{
				std::fprintf(stderr, "vexo_zn_boot: --save-at takes frame:N or dma:N, not %s\n", argv[2]);
				return 2;
			}
			argc -= 3;
			argv += 3;
		}
		else if (flag == "--load")
		{
			load = argv[2];
			argc -= 2;
			argv += 2;
		}
		else if (flag == "--resave")
		{
			resave = argv[2];
			argc -= 2;
			argv += 2;
		}
		else if ((flag == "--press") && (argc > 3))
		{
			char *end = nullptr;
			unsigned long const mask = std::strtoul(argv[3], &end, 0);
			if (!*argv[3] || *end || !mask || (mask > 0xffffffffUL))
			{
				std::fprintf(stderr, "vexo_zn_boot: --press takes a port and a mask, not %s\n", argv[3]);
				return 2;
			}
			presses.push_back(press{ argv[2], ioport_value(mask) });
			argc -= 3;
			argv += 3;
		}
		else if ((flag == "--region") && (argc > 3))
		{
			regions.push_back(region_dump{ argv[2], argv[3] });
			argc -= 3;
			argv += 3;
		}
		else if (flag == "--regions")
		{
			regions_folder = argv[2];
			argc -= 2;
			argv += 2;
		}
		else if (flag == "--samplerate")
		{
			sample_rate = argv[2];
			argc -= 2;
			argv += 2;
		}
		else if (flag == "--no-sound")
		{
			sound = false;
			argc -= 1;
			argv += 1;
		}
		else if (flag == "--dump")
		{
			dump_folder = argv[2];
			argc -= 2;
			argv += 2;
		}
		else
		{
			break;
		}
	}
	if (argc < 8)
	{
		std::fputs("usage: vexo_zn_boot [--save-at frame:N|dma:N FILE] [--load FILE [--resave FILE]] [--dump DIR] [--press PORT MASK]... [--region TAG FILE]... [--regions DIR] [--samplerate HZ] [--no-sound] SYSTEM SECONDS ROMPATH NVRAM_DIR CFG_DIR SNAPSHOT_DIR WAV [BIOS]\n", stderr);
		return 2;
	}
	int const index = driver_list::find(argv[1]);
	if (index < 0)
	{
		std::fprintf(stderr, "vexo_zn_boot: no system \"%s\"\n", argv[1]);
		return 2;
	}

	emu_options options;
	options.set_value(OPTION_SECONDS_TO_RUN, argv[2], 151);
	options.set_value(OPTION_MEDIAPATH, argv[3], 151);
	options.set_value(OPTION_NVRAM_DIRECTORY, argv[4], 151);
	options.set_value(OPTION_CFG_DIRECTORY, argv[5], 151);
	options.set_value(OPTION_SNAPSHOT_DIRECTORY, argv[6], 151);
	options.set_value(OPTION_WAVWRITE, argv[7], 151);
	options.set_value(OPTION_THROTTLE, "0", 151);
	options.set_value(OPTION_SNAPVIEW, "native", 151);
	if (argc > 8)
		options.set_value(OPTION_BIOS, argv[8], 151);
	if (!load.empty())
		options.set_value(OPTION_STATE, load.c_str(), 151);
	if (!sample_rate.empty())
		options.set_value(OPTION_SAMPLERATE, sample_rate.c_str(), 151);

	printing_output output;
	headless_osd osd(trigger, std::move(dump_folder), std::move(regions), std::move(regions_folder), u32(std::strtoul(argv[2], nullptr, 10)), std::move(presses), sound);
	printing_manager manager(options, osd, std::move(resave));
	machine_config config(driver_list::driver(std::size_t(index)), options);
	running_machine machine(config, manager);
	manager.set_machine(&machine);
	int const code = machine.run(false);
	manager.set_machine(nullptr);
	if (osd.press_failed())
		return 2;
	return ((code == 0) && osd.dump_failed()) ? 1 : code;
}
