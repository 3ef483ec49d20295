// The AT28C16: the cells live in the device's own byte space, so the memory
// system allocates them and puts them in save states.
#include "at28c16.h"

#include "machine/fileio.h"
#include "machine/schedule.h"
#include "memory/addrmap.h"
#include "memory/emumem.h"

#include "osdcore.h"

#include <array>

DEFINE_DEVICE_TYPE(AT28C16, at28c16_device, "at28c16", "AT28C16 2Kx8 EEPROM")

namespace {

// a changed byte takes this long to program
const attotime WRITE_CYCLE = attotime::from_usec(200);

} // anonymous namespace

at28c16_device::at28c16_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: device_t(mconfig, AT28C16, tag, owner, clock)
	, device_memory_interface(mconfig, *this)
	, device_nvram_interface(mconfig, *this)
	, m_space_config("at28c16", ENDIANNESS_BIG, 8, 12, 0, address_map_constructor(&at28c16_device::at28c16_map8, "at28c16_device::at28c16_map8", this))
	, m_write_timer(nullptr)
	, m_a9_12v(0)
	, m_oe_12v(0)
	, m_last_write(-1)
	, m_default_data(*this, DEVICE_SELF, DATA_SIZE)
{
}

void at28c16_device::at28c16_map8(address_map &map)
{
	map(0x000, TOTAL_SIZE - 1).ram();
}

device_memory_interface::space_config_vector at28c16_device::memory_space_config() const
{
	return space_config_vector{ std::make_pair(0, &m_space_config) };
}

void at28c16_device::device_start()
{
	m_write_timer = timer_alloc(0);
	save_item(m_a9_12v, "m_a9_12v").range(0, 1);
	save_item(m_oe_12v, "m_oe_12v").range(0, 1);
	save_item(m_last_write, "m_last_write").range(-1, 0xff);
}

void at28c16_device::device_timer(emu_timer &timer, u32 id, int param, void *ptr)
{
	(void)timer;
	(void)param;
	(void)ptr;
	if (id == 0)
		m_last_write = -1;
}

// With A9 at 12 V the top 32 bytes of the window show the identification area.
offs_t at28c16_device::cell_address(offs_t offset) const
{
	if (m_a9_12v && (offset >= DATA_SIZE - ID_SIZE))
		return offset + ID_SIZE;
	return offset;
}

u8 at28c16_device::read(offs_t offset)
{
	// data polling: the byte being programmed, its top bit inverted
	if (write_cycle_running())
		return u8(m_last_write ^ 0x80);
	return space(0).read_byte(cell_address(offset));
}

void at28c16_device::write(offs_t offset, u8 data)
{
	if (write_cycle_running())
		return;

	address_space &cells = space(0);
	if (m_oe_12v)
	{
		for (offs_t address = 0; address < TOTAL_SIZE; ++address)
			cells.write_byte(address, 0xff);
		m_last_write = 0xff;
	}
	else
	{
		offs_t const address = cell_address(offset);
		if (cells.read_byte(address) == data)
			return;
		cells.write_byte(address, data);
		m_last_write = data;
	}
	m_write_timer->adjust(WRITE_CYCLE);
}

void at28c16_device::set_a9_12v(int state)
{
	m_a9_12v = state & 1;
}

void at28c16_device::set_oe_12v(int state)
{
	m_oe_12v = state & 1;
}

void at28c16_device::nvram_default()
{
	address_space &cells = space(0);
	for (offs_t address = 0; address < TOTAL_SIZE; ++address)
		cells.write_byte(address, 0xff);
	if (m_default_data.found())
	{
		for (offs_t address = 0; address < DATA_SIZE; ++address)
			cells.write_byte(address, m_default_data[address]);
	}
}

void at28c16_device::nvram_read(emu_file &file)
{
	// a short file leaves zeros past its end
	std::array<u8, TOTAL_SIZE> buffer{};
	(void)file.read(buffer.data(), TOTAL_SIZE);
	address_space &cells = space(0);
	for (offs_t address = 0; address < TOTAL_SIZE; ++address)
		cells.write_byte(address, buffer[address]);
}

void at28c16_device::nvram_write(emu_file &file)
{
	std::array<u8, TOTAL_SIZE> buffer;
	address_space &cells = space(0);
	for (offs_t address = 0; address < TOTAL_SIZE; ++address)
		buffer[address] = cells.read_byte(address);
	if (file.write(buffer.data(), TOTAL_SIZE) != TOTAL_SIZE)
		// the file is a temporary one; the machine names the NVRAM file and the reason
		osd_printf_warning("%s: the EEPROM's contents could not be written\n", tag());
}
