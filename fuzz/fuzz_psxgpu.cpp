// The GPU's command stream from arbitrary bytes: any sequence of GP0 and
// GP1 words, data-port reads and display updates, or a state whose items are
// the input, must neither crash nor hang nor touch memory outside the device.
//
// Input: a first byte 'S' makes the rest the GPU's saved registers (in the
// state's order, which is by name), loaded as a state; otherwise
// every five bytes are an operation byte and a word: bit 0 GP1 rather than
// GP0, bit 1 a data-port read, bit 2 a display update, bit 3 a vertical blank.
#include "fuzz_support.h"

#include "device/driver.h"
#include "device/gamedrv.h"
#include "device/mconfig.h"
#include "machine/emuopts.h"
#include "machine/machine.h"
#include "machine/main.h"
#include "machine/save.h"
#include "video/screen.h"

#include "video/psx/psxgpu.h"

#include "../tests/emu/machine_access.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace {

class fuzz_gpu_driver : public driver_device
{
public:
	using driver_device::driver_device;

protected:
	void device_add_mconfig(machine_config &config) override
	{
		config.device_add<cxd8561q_device>("gpu", CXD8561Q, 53'693'175, 0x100000U, static_cast<psxcpu_device *>(nullptr)).set_screen("screen");
		config.device_add("screen", SCREEN, 0);
	}
};

DEFINE_DRIVER_TYPE(FUZZ_GPU_DRIVER, fuzz_gpu_driver, "fuzzgpu", "Fuzz GPU")

struct gpu_fixture
{
	game_driver driver{ FUZZ_GPU_DRIVER_device_type_record, "0", "", "", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, machine_flags::NONE, "fuzzgpu" };
	emu_options options;
	emu_test::null_osd osd;
	machine_manager manager{ options, osd };
	machine_config config{ driver, options };
	running_machine machine{ config, manager };
	psxgpu_device *gpu = nullptr;
	screen_device *screen = nullptr;
	bitmap_rgb32 bitmap{ 1024, 1024 };

	gpu_fixture()
	{
		emu_test::machine_access::start(machine);
		emu_test::machine_access::reset(machine);
		// closed as a run closes it, so that loads check every value
		machine.save().allow_registration(false);
		gpu = dynamic_cast<psxgpu_device *>(config.root_device().subdevice("gpu"));
		screen = dynamic_cast<screen_device *>(config.root_device().subdevice("screen"));
	}

	void draw()
	{
		rectangle clip(0, screen->width() - 1, 0, screen->height() - 1);
		clip &= bitmap.cliprect();
		gpu->update_screen(*screen, bitmap, clip);
	}

	// A state of the machine whose GPU registers come from the input, in the
	// state's order, through the loader's checks; false when the loader
	// refuses it.
	bool load_items(const std::uint8_t *data, std::size_t size)
	{
		static char const *const s_items[] = {
			"b_reverseflag", "m_check_stp", "m_draw_stp", "m_n_displaystartx", "m_n_tx", "m_n_ty", "m_packet.n_entry",
			"n_abr", "n_displaystarty", "n_drawarea_x1", "n_drawarea_x2", "n_drawarea_y1", "n_drawarea_y2",
			"n_drawoffset_x", "n_drawoffset_y", "n_gpu_buffer_offset", "n_gpuinfo", "n_gpustatus", "n_horiz_disend",
			"n_horiz_disstart", "n_ix", "n_iy", "n_lightgun_x", "n_lightgun_y", "n_ti", "n_tp", "n_twh", "n_tww",
			"n_twx", "n_twy", "n_vert_disend", "n_vert_disstart", "n_vramx", "n_vramy" };
		std::string const prefix = std::string(gpu->shortname()) + "/" + gpu->tag() + "/0/";
		save_manager &save = machine.save();
		state.resize(save.state_size());
		if (save.write_buffer(state.data(), state.size()) != STATERR_NONE)
			return false;
		std::size_t offset = save_manager::HEADER_SIZE;
		for (int i = 0; i < save.registration_count(); ++i)
		{
			void *base;
			u32 element, count, blocks, stride;
			std::string const name = save.indexed_item(i, base, element, count, blocks, stride);
			std::size_t const bytes = std::size_t(element) * count * blocks;
			bool const wanted = !name.compare(0, prefix.size(), prefix)
					&& std::any_of(std::begin(s_items), std::end(s_items), [&] (const char *item) { return name.compare(prefix.size(), std::string::npos, item) == 0; });
			if (wanted)
			{
				std::size_t const take = std::min(bytes, size);
				std::memcpy(&state[offset], data, take);
				data += take;
				size -= take;
			}
			offset += bytes;
		}
		return save.read_buffer(state.data(), state.size()) == STATERR_NONE;
	}

	std::vector<u8> state;
};

} // anonymous namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
	vexo_fuzz::silence_diagnostics();
	static gpu_fixture fixture;
	psxgpu_device &gpu = *fixture.gpu;
	address_space &space = fixture.machine.dummy_space();
	gpu.write(space, 1, 0x00000000);
	gpu.write(space, 1, 0x01000000);

	if (size && (data[0] == 'S'))
	{
		if (!fixture.load_items(data + 1, size - 1))
			return 0;
		fixture.draw();
		static u32 const probes[] = { 0x7c808080, 0x00000000, 0xffff0000, 0x60ffffff, 0x00000000, 0xffffffff,
			0x2c808080, 0x00000000, 0x0000ffff, 0x000003ff, 0x01ffffff, 0x03ff0000, 0xffff, 0x03ff03ff, 0xffff };
		gpu.gpu_write(probes, int(sizeof(probes) / sizeof(probes[0])));
		return 0;
	}

	for (std::size_t at = 0; at + 5 <= size; at += 5)
	{
		u8 const op = data[at];
		u32 word;
		std::memcpy(&word, data + at + 1, 4);
		if (op & 1)
			gpu.write(space, 1, word);
		else
			gpu.write(space, 0, word);
		if (op & 2)
			(void)gpu.read(space, 0);
		if (op & 4)
			fixture.draw();
		if (op & 8)
			gpu.vblank(*fixture.screen, true);
	}
	fixture.draw();
	return 0;
}
