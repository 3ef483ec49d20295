// The TC0140SYT mailbox: two register pointers that advance through four
// nibble registers each way, and a status byte of which halves are full.
#include "taitosnd.h"

#include "machine/machine.h"
#include "machine/schedule.h"

#include <algorithm>
#include <iterator>

// Passes bytes between two CPUs as pairs of nibbles. Each side sets its own pointer through its
// port, and each comm access below 4 moves one nibble and steps the pointer. The odd register
// completes a pair, setting its full flag on a write and clearing it on a read. Both sides share
// m_status; the two flags for the slave also drive its NMI through update_nmi, while the master
// gets no interrupt from here and has to poll.
DEFINE_DEVICE_TYPE(TC0140SYT, tc0140syt_device, "tc0140syt", "Taito TC0140SYT")
DEFINE_DEVICE_TYPE(PC060HA, pc060ha_device, "pc060ha", "Taito PC060HA CIU")

namespace {

constexpr u8 TC0140SYT_PORT01_FULL = 0x01;        // master to slave, registers 0-1
constexpr u8 TC0140SYT_PORT23_FULL = 0x02;        // master to slave, registers 2-3
constexpr u8 TC0140SYT_PORT01_FULL_MASTER = 0x04; // slave to master, registers 0-1
constexpr u8 TC0140SYT_PORT23_FULL_MASTER = 0x08; // slave to master, registers 2-3

} // anonymous namespace

tc0140syt_device::tc0140syt_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: tc0140syt_device(mconfig, TC0140SYT, tag, owner, clock)
{
}

// Both finders start on a dummy tag, so the machine configuration has to name the CPUs with
// set_master_tag and set_slave_tag.
tc0140syt_device::tc0140syt_device(const machine_config &mconfig, device_type type, const char *tag, device_t *owner, u32 clock)
	: device_t(mconfig, type, tag, owner, clock)
	, m_slavedata{}
	, m_masterdata{}
	, m_mainmode(0)
	, m_submode(0)
	, m_status(0)
	, m_nmi_enabled(0)
	, m_mastercpu(*this, finder_base::DUMMY_TAG)
	, m_slavecpu(*this, finder_base::DUMMY_TAG)
{
}

pc060ha_device::pc060ha_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: tc0140syt_device(mconfig, PC060HA, tag, owner, clock)
{
}

void tc0140syt_device::device_start()
{
	save_item(m_mainmode, "m_mainmode");
	save_item(m_submode, "m_submode");
	save_item(m_status, "m_status");
	save_item(m_nmi_enabled, "m_nmi_enabled");
	save_item(m_slavedata, "m_slavedata");
	save_item(m_masterdata, "m_masterdata");
}

void tc0140syt_device::device_reset()
{
	std::fill(std::begin(m_slavedata), std::end(m_slavedata), u8(0));
	std::fill(std::begin(m_masterdata), std::end(m_masterdata), u8(0));
	m_mainmode = 0;
	m_submode = 0;
	m_status = 0;
	m_nmi_enabled = 0;
}

void tc0140syt_device::update_nmi()
{
	// This is a level, not a pulse: with both pairs full, reading register 1 leaves the flag for
	// registers 2-3 set, and the NMI stays up until register 3 is read or the slave disables it.
	const bool pending = (m_status & (TC0140SYT_PORT01_FULL | TC0140SYT_PORT23_FULL)) && m_nmi_enabled;
	m_slavecpu->set_line_state(LINE_NMI, pending ? LINE_ASSERT : LINE_CLEAR);
}

void tc0140syt_device::master_port_w(u8 data)
{
	m_mainmode = data & 0x0f;
	if (m_mainmode > 4)
		logerror("tc0140syt : error Master entering unknown mode[%02x]\n", m_mainmode);
}

void tc0140syt_device::master_comm_w(u8 data)
{
	// the slave catches up before the mailbox changes under it
	machine().scheduler().synchronize();

	const u8 nibble = data & 0x0f;
	if (m_mainmode < 4)
	{
		m_slavedata[m_mainmode] = nibble;
		// Only the odd register raises the flag, so the slave is not interrupted for half a byte.
		// From pointer 0, writing 5 and then 0xa stores both, sets bit 0 of the status and leaves
		// the pointer at 2.
		if (m_mainmode & 1)
		{
			m_status |= (m_mainmode == 1) ? TC0140SYT_PORT01_FULL : TC0140SYT_PORT23_FULL;
			update_nmi();
		}
		// After register 3 the pointer rests on 4, where the next write drives the slave's reset
		// line, so the master must select a register again before sending more.
		++m_mainmode;
	}
	else if (m_mainmode == 4)
	{
		m_slavecpu->set_line_state(LINE_RESET, nibble ? LINE_ASSERT : LINE_CLEAR);
	}
}

u8 tc0140syt_device::master_comm_r()
{
	machine().scheduler().synchronize();

	// Reading the status leaves the pointer on 4, so the master can poll without selecting it
	// again.
	if (m_mainmode == 4)
		return m_status;
	if (m_mainmode > 4)
		return 0;

	const u8 result = m_masterdata[m_mainmode];
	if (m_mainmode & 1)
		m_status &= ~((m_mainmode == 1) ? TC0140SYT_PORT01_FULL_MASTER : TC0140SYT_PORT23_FULL_MASTER);
	++m_mainmode;
	return result;
}

void tc0140syt_device::slave_port_w(u8 data)
{
	m_submode = data & 0x0f;
	if (m_submode > 6)
		logerror("tc0140syt error : Slave cpu unknown mode[%02x]\n", m_submode);
}

void tc0140syt_device::slave_comm_w(u8 data)
{
	const u8 nibble = data & 0x0f;
	if (m_submode < 4)
	{
		m_masterdata[m_submode] = nibble;
		if (m_submode & 1)
			m_status |= (m_submode == 1) ? TC0140SYT_PORT01_FULL_MASTER : TC0140SYT_PORT23_FULL_MASTER;
		++m_submode;
	}
	else if (m_submode == 5)
	{
		m_nmi_enabled = 0;
		m_slavecpu->set_line_state(LINE_NMI, LINE_CLEAR);
	}
	else if (m_submode == 6)
	{
		m_nmi_enabled = 1;
		// Data that arrived while the NMI was disabled raises it now.
		update_nmi();
	}
}

u8 tc0140syt_device::slave_comm_r()
{
	if (m_submode == 4)
		return m_status;
	if (m_submode > 4)
		return 0;

	const u8 result = m_slavedata[m_submode];
	if (m_submode & 1)
	{
		m_status &= ~((m_submode == 1) ? TC0140SYT_PORT01_FULL : TC0140SYT_PORT23_FULL);
		update_nmi();
	}
	++m_submode;
	return result;
}
