// The pseudo-terminal interface: a device that talks to another program on
// the host through the master side of a new pseudo-terminal.
#ifndef VEXO_EMU_DIPTY_H
#define VEXO_EMU_DIPTY_H

#include "device.h"

#include "osdfile.h"

#include <cstddef>
#include <string>
#include <sys/types.h>

class device_pty_interface : public device_interface
{
public:
	device_pty_interface(const machine_config &mconfig, device_t &device);
	~device_pty_interface() override;

	// true when the pseudo-terminal is open afterwards
	bool open();
	void close();

	bool is_open() const { return m_opened; }
	// whether a program holds the slave side is not tested
	bool is_slave_connected() const { return m_opened; }

	// Never blocks: -1 when closed or when nothing is waiting.
	ssize_t read(u8 *buf, std::size_t len) const;
	// A byte the host does not take is lost.
	void write(u8 c) const;

	// the last slave path opened; it outlives a close
	const char *slave_name() const { return m_slave_name.c_str(); }

private:
	osd_file::ptr m_pty_master;
	std::string m_slave_name;
	bool m_opened = false;
};

#endif // VEXO_EMU_DIPTY_H
