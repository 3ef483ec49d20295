// The pseudo-terminal interface.
#include "dipty.h"

// Nothing is opened here; the device has to call open() itself.
device_pty_interface::device_pty_interface(const machine_config &mconfig, device_t &device)
	: device_interface(device, "pty")
{
	(void)mconfig;
}

device_pty_interface::~device_pty_interface() = default;

bool device_pty_interface::open()
{
	// Repeated calls keep the existing terminal and its slave name.
	if (m_opened)
		return true;
	if (osd_file::openpty(m_pty_master, m_slave_name) != osd_file::error::NONE)
	{
		m_opened = false;
		m_pty_master.reset();
		return false;
	}
	m_opened = true;
	return true;
}

void device_pty_interface::close()
{
	// Harmless when already closed: the handle is simply reset again.
	m_pty_master.reset();
	m_opened = false;
}

ssize_t device_pty_interface::read(u8 *buf, std::size_t len) const
{
	// The flag guards the dereference below, since the handle is empty while closed.
	if (!m_opened)
		return -1;
	u32 actual = 0;
	if (m_pty_master->read(buf, 0, u32(len), actual) != osd_file::error::NONE)
		return -1;
	return ssize_t(actual);
}

void device_pty_interface::write(u8 c) const
{
	if (!m_opened)
		return;
	u32 actual = 0;
	(void)m_pty_master->write(&c, 0, 1, actual);
}
