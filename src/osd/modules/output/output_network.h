// The output server: TCP clients on the loopback interface hear of every
// output change and may pause, resume, save and load the machine.
#ifndef VEXO_OSD_MODULES_OUTPUT_OUTPUT_NETWORK_H
#define VEXO_OSD_MODULES_OUTPUT_OUTPUT_NETWORK_H

#include "osdmodkinds.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

class output_network : public osd_module, public output_module
{
public:
	static constexpr unsigned short PORT = 8000;
	// longer lines are cut, in the name
	static constexpr std::size_t MAX_LINE = 1024;
	// a client further behind than this many bytes is dropped
	static constexpr std::size_t MAX_CLIENT_BACKLOG = std::size_t(4) << 20;
	// a client past these many is closed as it connects
	static constexpr std::size_t MAX_CLIENTS = 256;

	output_network();
	// tests listen elsewhere; 0 takes any free port
	explicit output_network(unsigned short port);
	~output_network() override;

	int init(const osd_options &options) override;
	void exit() override;
	void notify(const char *outname, std::int32_t value) override;
	// runs the requests clients have sent, on the emulation thread
	void frame_update() override;

	// waits until the server listens: its port, or 0 when it cannot listen
	unsigned short listening_port();

	// the line announcing a change, cut to MAX_LINE bytes
	static std::string format_line(const char *outname, std::int32_t value);

	class server;

private:
	unsigned short m_port;
	std::unique_ptr<server> m_server;
	std::thread m_server_thread;
};

extern const osd_module_creator OUTPUT_NETWORK;

#endif // VEXO_OSD_MODULES_OUTPUT_OUTPUT_NETWORK_H
