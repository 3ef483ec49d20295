// The debugger module "gdbstub": serves the machine's main CPU to a GDB
// client over the remote serial protocol, on a loopback TCP port, by polling
// its socket from the debugger's calls on the main thread.
#ifndef VEXO_OSD_MODULES_DEBUGGER_DEBUGGDBSTUB_H
#define VEXO_OSD_MODULES_DEBUGGER_DEBUGGDBSTUB_H

#include "osdmodkinds.h"
#include "osdmodule.h"

#include "debug/debugcpu.h"

#include "osdcore.h"

#include <map>
#include <set>
#include <string>
#include <vector>

class address_space;
class debugger_console;
class device_memory_interface;
class device_state_interface;

enum gdb_register_type
{
	TYPE_INT,
	TYPE_CODE_POINTER,
	TYPE_DATA_POINTER,
	TYPE_I387_EXT
};

extern const char *const gdb_register_type_str[];

struct gdb_register_map
{
	struct gdb_register_description
	{
		const char *state_name;
		const char *gdb_name;
		bool stop_packet;
		gdb_register_type gdb_type;
		int override_bitsize;
	};

	const char *arch;
	const char *feature;
	std::vector<gdb_register_description> registers;
};

// the maps by the short name of the main CPU's type
extern const std::map<std::string, const gdb_register_map &> gdb_register_maps;

class debug_gdbstub : public osd_module, public debug_module
{
public:
	static constexpr int MAX_PACKET_SIZE = 16384;
	static constexpr int READ_BUFFER_SIZE = 512;
	// replies a client has not read yet, past what the host's socket holds;
	// a client that lets more pile up is dropped
	static constexpr std::size_t SEND_QUEUE_LIMIT = 1 << 20;
	// blocks read in one call, so that a client that never pauses still
	// lets the machine see a termination signal between calls
	static constexpr int READ_BLOCKS_PER_CALL = 16;
	// a client that has sent part of a packet and then nothing this long is
	// let go, so that it cannot hold the stub from every other client
	static constexpr int PARTIAL_PACKET_SECONDS = 2;

	struct gdb_register
	{
		std::string gdb_name;
		int gdb_regnum;
		gdb_register_type gdb_type;
		int gdb_bitsize;
		int state_index;
	};

	debug_gdbstub();
	~debug_gdbstub() override;

	int init(const osd_options &options) override;
	void exit() override;

	void init_debugger(running_machine &machine) override;
	void wait_for_debugger(device_t &device, bool firststop) override;
	void debugger_update() override;

	// the packet reader, one received byte at a time
	void handle_character(char ch);

	// builds the register list of the map for the given CPU (the first stop
	// does this for ":maincpu"); a CPU without state or memory is fatal
	void bind_cpu(device_t &cpu, const gdb_register_map &map);
	const std::vector<gdb_register> &registers() const { return m_gdb_registers; }
	const std::set<int> &stop_reply_registers() const { return m_stop_reply_registers; }
	std::string get_register_string(int regnum);
	bool parse_register_string(u64 *value, const char *text, int regnum);
	void set_register_value(int regnum, u64 value);
	void generate_target_xml();
	const std::string &target_xml() const { return m_target_xml; }

	// where replies go: the socket, unless a test or the fuzzer takes them
	void set_reply_sink(std::string *sink) { m_reply_sink = sink; }

private:
	enum reply_status
	{
		REPLY_SENT,
		REPLY_OK,
		REPLY_ERROR,
		REPLY_EMPTY
	};

	enum readbuf_state
	{
		READER_IDLE,
		READER_DATA,
		READER_CHECKSUM_HIGH,
		READER_CHECKSUM_LOW
	};

	void reset_machine_state();
	void attach_debugger();
	void first_stop();
	void open_listener();
	void close_listener();
	void turn_away_clients();
	void adopt_client(int fd);
	void close_connection();
	void client_gone();
	static bool remote_command_allowed(debugger_console &console, const char *name, const std::vector<std::string> &params);
	bool socket_open() const { return (m_listener >= 0) || (m_client >= 0); }
	bool accept_client();
	bool fill_read_buffer();
	bool wait_for_socket(int milliseconds);
	int readchar();
	void write_bytes(const char *data, std::size_t length);
	void flush_send_queue();
	void send_reply(const char *text);
	void send_ack();
	void send_nack();
	void send_stop_packet();
	void handle_packet();
	device_debug &visible_debug();
	bool translate(u64 address, offs_t &translated);
	bool translate_range(u64 address, u64 length, offs_t &translated);
	bool is_thread_id_ok(const char *text);
	bool parse_zZ(int *type, u64 *address, int *kind, const char *text);

	reply_status handle_exclamation(const char *text);
	reply_status handle_question(const char *text);
	reply_status handle_c(const char *text);
	reply_status handle_D(const char *text);
	reply_status handle_g(const char *text);
	reply_status handle_G(const char *text);
	reply_status handle_H(const char *text);
	reply_status handle_k(const char *text);
	reply_status handle_m(const char *text);
	reply_status handle_M(const char *text);
	reply_status handle_p(const char *text);
	reply_status handle_P(const char *text);
	reply_status handle_q(const char *text);
	reply_status handle_s(const char *text);
	reply_status handle_z(const char *text);
	reply_status handle_Z(const char *text);
	reply_status handle_rcmd(const char *text);

	running_machine *m_machine = nullptr;
	device_t *m_maincpu = nullptr;
	device_state_interface *m_state = nullptr;
	device_memory_interface *m_memory = nullptr;
	address_space *m_address_space = nullptr;
	debugger_cpu *m_debugger_cpu = nullptr;
	debugger_console *m_debugger_console = nullptr;
	int m_debugger_port = 0;
	std::string m_debugger_port_text;
	// the listening socket until a client comes, then the client's
	int m_listener = -1;
	int m_client = -1;
	std::string m_send_queue;
	bool m_is_be = false;
	bool m_initialized = false;
	bool m_detached = false;
	bool m_extended_mode = false;
	bool m_send_stop_packet = false;
	bool m_target_xml_sent = false;
	std::vector<gdb_register> m_gdb_registers;
	std::set<int> m_stop_reply_registers;
	std::string m_arch;
	std::string m_feature;
	std::map<offs_t, u64> m_address_map;
	const device_debug::breakpoint *m_triggered_breakpoint = nullptr;
	// the triggering watchpoint as it was at the stop: the client may remove
	// the point itself before it asks for the stop reply
	bool m_triggered_watchpoint = false;
	read_or_write m_triggered_type = read_or_write::WRITE;
	u64 m_triggered_address = 0;
	std::string m_target_xml;
	std::string m_reply;
	std::string *m_reply_sink = nullptr;
	u8 m_readbuf[READ_BUFFER_SIZE];
	u32 m_readbuf_len = 0;
	u32 m_readbuf_pos = 0;
	readbuf_state m_readbuf_state = READER_IDLE;
	char m_packet_buf[MAX_PACKET_SIZE + 1];
	int m_packet_len = 0;
	u8 m_packet_checksum = 0;
	u8 m_recv_checksum = 0;
	// the packet being read passed the buffer: it is answered with "-"
	bool m_packet_overflow = false;
	// when the client's last bytes came
	osd_ticks_t m_last_input = 0;
};

#endif // VEXO_OSD_MODULES_DEBUGGER_DEBUGGDBSTUB_H
