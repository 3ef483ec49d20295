// The GDB remote stub: packet framing, the register maps of the CPUs it can
// serve, the target description and the packet commands.
#include "debuggdbstub.h"

#include "debugmodules.h"

#include "debug/debugcmd.h"
#include "debug/debugcon.h"
#include "debug/debugcpu.h"
#include "debug/debugger.h"
#include "debug/textbuf.h"
#include "device/distate.h"
#include "machine/machine.h"
#include "memory/emumem.h"

#include "osdcore.h"

#include "corestr.h"
#include "strformat.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <limits>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

const char *const gdb_register_type_str[] = { "int", "code_ptr", "data_ptr", "i387_ext" };

namespace {

const gdb_register_map gdb_register_map_m6502 =
{
	"m6502",
	"vexo.m6502",
	{
		{ "A", "a", false, TYPE_INT, -1 },
		{ "X", "x", false, TYPE_INT, -1 },
		{ "Y", "y", false, TYPE_INT, -1 },
		{ "P", "p", false, TYPE_INT, -1 },
		{ "PC", "pc", true, TYPE_CODE_POINTER, -1 },
		{ "SP", "sp", true, TYPE_DATA_POINTER, -1 },
	}
};

const gdb_register_map gdb_register_map_z80 =
{
	"z80",
	"vexo.z80",
	{
		{ "AF", "af", false, TYPE_INT, -1 },
		{ "BC", "bc", false, TYPE_INT, -1 },
		{ "DE", "de", false, TYPE_INT, -1 },
		{ "HL", "hl", false, TYPE_INT, -1 },
		{ "AF2", "af'", false, TYPE_INT, -1 },
		{ "BC2", "bc'", false, TYPE_INT, -1 },
		{ "DE2", "de'", false, TYPE_INT, -1 },
		{ "HL2", "hl'", false, TYPE_INT, -1 },
		{ "IX", "ix", false, TYPE_INT, -1 },
		{ "IY", "iy", false, TYPE_INT, -1 },
		{ "SP", "sp", true, TYPE_DATA_POINTER, -1 },
		{ "PC", "pc", true, TYPE_CODE_POINTER, -1 },
	}
};

const gdb_register_map gdb_register_map_m68020pmmu =
{
	"m68k",
	"org.gnu.gdb.m68k.core",
	{
		{ "D0", "d0", false, TYPE_INT, -1 },
		{ "D1", "d1", false, TYPE_INT, -1 },
		{ "D2", "d2", false, TYPE_INT, -1 },
		{ "D3", "d3", false, TYPE_INT, -1 },
		{ "D4", "d4", false, TYPE_INT, -1 },
		{ "D5", "d5", false, TYPE_INT, -1 },
		{ "D6", "d6", false, TYPE_INT, -1 },
		{ "D7", "d7", false, TYPE_INT, -1 },
		{ "A0", "a0", false, TYPE_INT, -1 },
		{ "A1", "a1", false, TYPE_INT, -1 },
		{ "A2", "a2", false, TYPE_INT, -1 },
		{ "A3", "a3", false, TYPE_INT, -1 },
		{ "A4", "a4", false, TYPE_INT, -1 },
		{ "A5", "a5", false, TYPE_INT, -1 },
		{ "A6", "fp", true, TYPE_INT, -1 },
		{ "A7", "sp", true, TYPE_INT, -1 },
		{ "SR", "ps", false, TYPE_INT, -1 },
		{ "PC", "pc", true, TYPE_CODE_POINTER, -1 },
	}
};

const gdb_register_map gdb_register_map_r4600 =
{
	"mips",
	"org.gnu.gdb.mips.cpu",
	{
		{ "zero", "r0", false, TYPE_INT, 32 },
		{ "at", "r1", false, TYPE_INT, 32 },
		{ "v0", "r2", false, TYPE_INT, 32 },
		{ "v1", "r3", false, TYPE_INT, 32 },
		{ "a0", "r4", false, TYPE_INT, 32 },
		{ "a1", "r5", false, TYPE_INT, 32 },
		{ "a2", "r6", false, TYPE_INT, 32 },
		{ "a3", "r7", false, TYPE_INT, 32 },
		{ "t0", "r8", false, TYPE_INT, 32 },
		{ "t1", "r9", false, TYPE_INT, 32 },
		{ "t2", "r10", false, TYPE_INT, 32 },
		{ "t3", "r11", false, TYPE_INT, 32 },
		{ "t4", "r12", false, TYPE_INT, 32 },
		{ "t5", "r13", false, TYPE_INT, 32 },
		{ "t6", "r14", false, TYPE_INT, 32 },
		{ "t7", "r15", false, TYPE_INT, 32 },
		{ "s0", "r16", false, TYPE_INT, 32 },
		{ "s1", "r17", false, TYPE_INT, 32 },
		{ "s2", "r18", false, TYPE_INT, 32 },
		{ "s3", "r19", false, TYPE_INT, 32 },
		{ "s4", "r20", false, TYPE_INT, 32 },
		{ "s5", "r21", false, TYPE_INT, 32 },
		{ "s6", "r22", false, TYPE_INT, 32 },
		{ "s7", "r23", false, TYPE_INT, 32 },
		{ "t8", "r24", false, TYPE_INT, 32 },
		{ "t9", "r25", false, TYPE_INT, 32 },
		{ "k0", "r26", false, TYPE_INT, 32 },
		{ "k1", "r27", false, TYPE_INT, 32 },
		{ "gp", "r28", false, TYPE_INT, 32 },
		{ "sp", "r29", false, TYPE_INT, 32 },
		{ "fp", "r30", false, TYPE_INT, 32 },
		{ "ra", "r31", false, TYPE_INT, 32 },
		{ "LO", "lo", false, TYPE_INT, 32 },
		{ "HI", "hi", false, TYPE_INT, 32 },
		{ "PC", "pc", true, TYPE_CODE_POINTER, 32 },
	}
};

const gdb_register_map gdb_register_map_ppc601 =
{
	"powerpc:common",
	"org.gnu.gdb.power.core",
	{
		{ "R0", "r0", false, TYPE_INT, -1 },
		{ "R1", "r1", false, TYPE_INT, -1 },
		{ "R2", "r2", false, TYPE_INT, -1 },
		{ "R3", "r3", false, TYPE_INT, -1 },
		{ "R4", "r4", false, TYPE_INT, -1 },
		{ "R5", "r5", false, TYPE_INT, -1 },
		{ "R6", "r6", false, TYPE_INT, -1 },
		{ "R7", "r7", false, TYPE_INT, -1 },
		{ "R8", "r8", false, TYPE_INT, -1 },
		{ "R9", "r9", false, TYPE_INT, -1 },
		{ "R10", "r10", false, TYPE_INT, -1 },
		{ "R11", "r11", false, TYPE_INT, -1 },
		{ "R12", "r12", false, TYPE_INT, -1 },
		{ "R13", "r13", false, TYPE_INT, -1 },
		{ "R14", "r14", false, TYPE_INT, -1 },
		{ "R15", "r15", false, TYPE_INT, -1 },
		{ "R16", "r16", false, TYPE_INT, -1 },
		{ "R17", "r17", false, TYPE_INT, -1 },
		{ "R18", "r18", false, TYPE_INT, -1 },
		{ "R19", "r19", false, TYPE_INT, -1 },
		{ "R20", "r20", false, TYPE_INT, -1 },
		{ "R21", "r21", false, TYPE_INT, -1 },
		{ "R22", "r22", false, TYPE_INT, -1 },
		{ "R23", "r23", false, TYPE_INT, -1 },
		{ "R24", "r24", false, TYPE_INT, -1 },
		{ "R25", "r25", false, TYPE_INT, -1 },
		{ "R26", "r26", false, TYPE_INT, -1 },
		{ "R27", "r27", false, TYPE_INT, -1 },
		{ "R28", "r28", false, TYPE_INT, -1 },
		{ "R29", "r29", false, TYPE_INT, -1 },
		{ "R30", "r30", false, TYPE_INT, -1 },
		{ "R31", "r31", false, TYPE_INT, -1 },
		{ "PC", "pc", true, TYPE_CODE_POINTER, -1 },
		{ "MSR", "msr", false, TYPE_INT, -1 },
		{ "CR", "cr", false, TYPE_INT, -1 },
		{ "LR", "lr", true, TYPE_CODE_POINTER, -1 },
		{ "CTR", "ctr", false, TYPE_INT, -1 },
		{ "XER", "xer", false, TYPE_INT, -1 },
	}
};

const gdb_register_map gdb_register_map_arm7 =
{
	"arm",
	"org.gnu.gdb.arm.core",
	{
		{ "R0", "r0", false, TYPE_INT, -1 },
		{ "R1", "r1", false, TYPE_INT, -1 },
		{ "R2", "r2", false, TYPE_INT, -1 },
		{ "R3", "r3", false, TYPE_INT, -1 },
		{ "R4", "r4", false, TYPE_INT, -1 },
		{ "R5", "r5", false, TYPE_INT, -1 },
		{ "R6", "r6", false, TYPE_INT, -1 },
		{ "R7", "r7", false, TYPE_INT, -1 },
		{ "R8", "r8", false, TYPE_INT, -1 },
		{ "R9", "r9", false, TYPE_INT, -1 },
		{ "R10", "r10", false, TYPE_INT, -1 },
		{ "R11", "r11", false, TYPE_INT, -1 },
		{ "R12", "r12", false, TYPE_INT, -1 },
		{ "R13", "sp", true, TYPE_DATA_POINTER, -1 },
		{ "R14", "lr", true, TYPE_INT, -1 },
		{ "R15", "pc", true, TYPE_CODE_POINTER, -1 },
		{ "CPSR", "cpsr", false, TYPE_INT, -1 },
	}
};

const gdb_register_map gdb_register_map_i486 =
{
	"i386",
	"org.gnu.gdb.i386.core",
	{
		{ "EAX", "eax", false, TYPE_INT, -1 },
		{ "ECX", "ecx", false, TYPE_INT, -1 },
		{ "EDX", "edx", false, TYPE_INT, -1 },
		{ "EBX", "ebx", false, TYPE_INT, -1 },
		{ "ESP", "esp", true, TYPE_DATA_POINTER, -1 },
		{ "EBP", "ebp", true, TYPE_DATA_POINTER, -1 },
		{ "ESI", "esi", false, TYPE_INT, -1 },
		{ "EDI", "edi", false, TYPE_INT, -1 },
		{ "EIP", "eip", true, TYPE_CODE_POINTER, -1 },
		{ "EFLAGS", "eflags", false, TYPE_INT, -1 },
		{ "CS", "cs", false, TYPE_INT, -1 },
		{ "SS", "ss", false, TYPE_INT, -1 },
		{ "DS", "ds", false, TYPE_INT, -1 },
		{ "ES", "es", false, TYPE_INT, -1 },
		{ "FS", "fs", false, TYPE_INT, -1 },
		{ "GS", "gs", false, TYPE_INT, -1 },
		{ "ST0", "st0", false, TYPE_I387_EXT, -1 },
		{ "ST1", "st1", false, TYPE_I387_EXT, -1 },
		{ "ST2", "st2", false, TYPE_I387_EXT, -1 },
		{ "ST3", "st3", false, TYPE_I387_EXT, -1 },
		{ "ST4", "st4", false, TYPE_I387_EXT, -1 },
		{ "ST5", "st5", false, TYPE_I387_EXT, -1 },
		{ "ST6", "st6", false, TYPE_I387_EXT, -1 },
		{ "ST7", "st7", false, TYPE_I387_EXT, -1 },
		{ "x87_CW", "fctrl", false, TYPE_INT, -1 },
		{ "x87_SW", "fstat", false, TYPE_INT, -1 },
		{ "x87_TAG", "ftag", false, TYPE_INT, -1 },
		{ "EAX", "fiseg", false, TYPE_INT, -1 },
		{ "EAX", "fioff", false, TYPE_INT, -1 },
		{ "EAX", "foseg", false, TYPE_INT, -1 },
		{ "EAX", "fooff", false, TYPE_INT, -1 },
		{ "EAX", "fop", false, TYPE_INT, -1 },
	}
};

constexpr char HEX_DIGITS[] = "0123456789abcdef";

// two lower-case digits per byte, from the table
inline void append_hex_byte(std::string &out, u8 value)
{
	out.push_back(HEX_DIGITS[value >> 4]);
	out.push_back(HEX_DIGITS[value & 0x0f]);
}

// a hexadecimal number of at most maxdigits digits at the start of text;
// the count of digits read, 0 when none (and no sign or prefix is taken)
int scan_hex(const char *text, int maxdigits, u64 &value)
{
	value = 0;
	int count = 0;
	while ((count < maxdigits) && (util::hex_digit_value(text[count]) >= 0))
	{
		value = (value << 4) | u64(util::hex_digit_value(text[count]));
		++count;
	}
	return count;
}

// the digit count of a register of this width, in text and in scanning
int register_digits(int bitsize)
{
	switch (bitsize)
	{
	case 64: return 16;
	case 32: return 8;
	case 16: return 4;
	default: return 2;
	}
}

u64 swap_for_width(u64 value, int bitsize)
{
	switch (bitsize)
	{
	case 64: return __builtin_bswap64(value);
	case 32: return __builtin_bswap32(u32(value));
	case 16: return __builtin_bswap16(u16(value));
	default: return value;
	}
}

read_or_write watchpoint_type(int type)
{
	switch (type)
	{
	case 2: return read_or_write::WRITE;
	case 3: return read_or_write::READ;
	default: return read_or_write::READWRITE;
	}
}

// the commands (the console's rows, aliases included) whose first parameter
// is a host file; "mount" names it second
bool names_a_file(const std::string &command)
{
	static const char *const prefixes[] = { "save", "load", "dump" };
	for (const char *prefix : prefixes)
		if (command.compare(0, std::strlen(prefix), prefix) == 0)
			return true;
	static const char *const names[] = {
		"dasm", "trace", "traceover", "memdump", "cheatlist", "cl", "snap", "statesave", "stateload", "ss", "sl", "source", "mount" };
	for (const char *name : names)
		if (command == name)
			return true;
	return false;
}

// an absolute name, or one with a ".." component, as the handler opens it
bool unsafe_path(std::string path)
{
	if (path.compare(0, 2, ">>") == 0)
		path.erase(0, 2);
	if (path.empty())
		return false;
	if ((path.front() == '/') || (path.front() == '\\') || (path.front() == '~'))
		return true;
	if ((path.size() >= 2) && (path[1] == ':'))
		return true;
	std::size_t start = 0;
	while (start <= path.size())
	{
		std::size_t end = path.find_first_of("/\\", start);
		if (end == std::string::npos)
			end = path.size();
		if (path.compare(start, end - start, "..") == 0 && (end - start == 2))
			return true;
		start = end + 1;
	}
	return false;
}

} // anonymous namespace

const std::map<std::string, const gdb_register_map &> gdb_register_maps =
{
	{ "m6502", gdb_register_map_m6502 },
	{ "z80", gdb_register_map_z80 },
	{ "m68020pmmu", gdb_register_map_m68020pmmu },
	{ "r4600", gdb_register_map_r4600 },
	{ "ppc601", gdb_register_map_ppc601 },
	{ "arm7_le", gdb_register_map_arm7 },
	{ "i486", gdb_register_map_i486 },
};


debug_gdbstub::debug_gdbstub() : osd_module("debugger", "gdbstub")
{
	m_packet_buf[0] = 0;
	m_reply.reserve(2 * MAX_PACKET_SIZE + 8);
}

debug_gdbstub::~debug_gdbstub()
{
	close_connection();
	close_listener();
}

int debug_gdbstub::init(const osd_options &options)
{
	m_debugger_port = options.int_value("debugger_port");
	const char *const text = options.value("debugger_port");
	m_debugger_port_text = text ? text : "";
	return 0;
}

// a new machine (hard reset, another system): what was built for the old one
// is dropped and rebuilt at the first stop; the connection stays
void debug_gdbstub::reset_machine_state()
{
	m_maincpu = nullptr;
	m_state = nullptr;
	m_memory = nullptr;
	m_address_space = nullptr;
	m_debugger_cpu = nullptr;
	m_debugger_console = nullptr;
	m_initialized = false;
	m_detached = false;
	m_send_stop_packet = false;
	m_gdb_registers.clear();
	m_stop_reply_registers.clear();
	m_address_map.clear();
	m_triggered_breakpoint = nullptr;
	m_triggered_watchpoint = false;
	m_target_xml.clear();
}

// The OS layer ends its modules with each machine: a frame of the next one
// may come before its debugger starts, and finds nothing of this one.
void debug_gdbstub::exit()
{
	reset_machine_state();
	m_machine = nullptr;
}

void debug_gdbstub::init_debugger(running_machine &machine)
{
	m_machine = &machine;
	reset_machine_state();
	attach_debugger();
}

// the debugger core calls init_debugger while it is still being built, so
// its parts are also looked up at the first stop
void debug_gdbstub::attach_debugger()
{
	if (!m_debugger_cpu && m_machine && m_machine->debugger())
	{
		m_debugger_cpu = &m_machine->debugger()->cpu();
		m_debugger_console = &m_machine->debugger()->console();
		debugger_console &console = *m_debugger_console;
		console.set_remote_check([&console] (const char *name, const std::vector<std::string> &params) { return remote_command_allowed(console, name, params); });
	}
}

void debug_gdbstub::bind_cpu(device_t &cpu, const gdb_register_map &map)
{
	if (!cpu.interface(m_state) || !cpu.interface(m_memory) || !m_memory->has_space(AS_PROGRAM))
		throw emu_fatalerror("gdbstub: cpuname %s not found in gdb stub descriptions\n", cpu.shortname());
	attach_debugger();
	m_maincpu = &cpu;
	m_address_space = &m_memory->space(AS_PROGRAM);
	m_is_be = m_address_space->endianness() == ENDIANNESS_BIG;
	m_arch = map.arch;
	m_feature = map.feature;
	m_gdb_registers.clear();
	m_stop_reply_registers.clear();
	m_target_xml.clear();
	for (const gdb_register_map::gdb_register_description &description : map.registers)
	{
		const device_state_entry *found = nullptr;
		for (const auto &entry : m_state->state_entries())
		{
			if (std::strcmp(entry->symbol(), description.state_name) == 0)
			{
				found = entry.get();
				break;
			}
		}
		if (!found)
		{
			osd_printf_info("gdbstub: could not find register [%s]\n", description.gdb_name);
			continue;
		}
		gdb_register added;
		added.gdb_name = description.gdb_name;
		added.gdb_regnum = int(m_gdb_registers.size());
		added.gdb_type = description.gdb_type;
		added.gdb_bitsize = (description.override_bitsize != -1) ? description.override_bitsize : (found->datasize() * 8);
		added.state_index = found->index();
		if (description.stop_packet)
			m_stop_reply_registers.insert(added.gdb_regnum);
		m_gdb_registers.push_back(std::move(added));
	}
}

void debug_gdbstub::open_listener()
{
	close_listener();
	// a port out of the range would be taken for another one
	if ((m_debugger_port < 1) || (m_debugger_port > 65535))
		throw emu_fatalerror("gdbstub: -debugger_port %s is not a port from 1 to 65535\n",
				m_debugger_port_text.empty() ? std::to_string(m_debugger_port) : m_debugger_port_text);
	sockaddr_in address{};
	address.sin_family = AF_INET;
	address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
	address.sin_port = htons(u16(m_debugger_port));
	int const on = 1;
	int const fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
	if ((fd < 0) || (::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on)) < 0)
			|| (::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof(address)) < 0) || (::listen(fd, SOMAXCONN) < 0))
	{
		if (fd >= 0)
			::close(fd);
		throw emu_fatalerror("gdbstub: failed to start listening on port %d\n", m_debugger_port);
	}
	m_listener = fd;
	m_readbuf_len = m_readbuf_pos = 0;
	m_readbuf_state = READER_IDLE;
}

void debug_gdbstub::close_listener()
{
	if (m_listener >= 0)
		::close(m_listener);
	m_listener = -1;
}

void debug_gdbstub::first_stop()
{
	device_t *const cpu = m_machine->root_device().subdevice(":maincpu");
	if (!cpu)
		throw emu_fatalerror("gdbstub: cpuname %s not found in gdb stub descriptions\n", "(none)");
	auto const found = gdb_register_maps.find(cpu->shortname());
	if (found == gdb_register_maps.end())
		throw emu_fatalerror("gdbstub: cpuname %s not found in gdb stub descriptions\n", cpu->shortname());
	bind_cpu(*cpu, found->second);
	if (!socket_open())
	{
		open_listener();
		osd_printf_info("gdbstub: listening on port %d\n", m_debugger_port);
	}
	m_initialized = true;
}

void debug_gdbstub::close_connection()
{
	if (m_client >= 0)
		::close(m_client);
	m_client = -1;
	m_send_queue.clear();
	m_readbuf_len = m_readbuf_pos = 0;
	m_readbuf_state = READER_IDLE;
}

// "D", a client that went away or one that reads nothing: the machine runs
// on, and the next client stops it when it comes
void debug_gdbstub::client_gone()
{
	if (m_client < 0)
		return;
	if (m_debugger_cpu && m_debugger_cpu->visible_cpu() && m_debugger_cpu->visible_cpu()->debug())
		visible_debug().go();
	else if (m_debugger_cpu)
		m_debugger_cpu->resume_execution();
	m_target_xml_sent = false;
	m_send_stop_packet = false;
	close_connection();
}

// The listener stays for the whole run, so that no other program can take
// the port while a client is there and the next client finds it when this
// one goes. A client that comes while another is served is turned away;
// one that comes as the other closes (its end seen only now) is served.
void debug_gdbstub::turn_away_clients()
{
	for (int fd; (m_client >= 0) && (m_listener >= 0) && ((fd = ::accept4(m_listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC)) >= 0); )
	{
		char byte;
		ssize_t const peeked = ::recv(m_client, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
		bool const served = (peeked > 0) || ((peeked < 0) && ((errno == EAGAIN) || (errno == EWOULDBLOCK) || (errno == EINTR)));
		if (!served)
		{
			client_gone();
			adopt_client(fd);
			return;
		}
		::close(fd);
		osd_printf_info("gdbstub: a client is already connected, another one turned away\n");
	}
}

// A client that connected and closed again before it was taken, saying
// nothing, never attached: the machine is not stopped for it, and the next
// one waiting is looked at.
bool debug_gdbstub::accept_client()
{
	for (;;)
	{
		int const fd = ::accept4(m_listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
		if (fd < 0)
			return false;
		char byte;
		if (::recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT) == 0)
		{
			::close(fd);
			continue;
		}
		adopt_client(fd);
		return true;
	}
}

// The machine stops for the client that comes: a stop it is told of is a
// stop, as it is for a client that attaches.
void debug_gdbstub::adopt_client(int fd)
{
	int const on = 1;
	(void)::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
	m_client = fd;
	m_send_queue.clear();
	m_last_input = osd_ticks();
	m_target_xml_sent = false;
	m_send_stop_packet = false;
	if (m_debugger_cpu)
		m_debugger_cpu->stop_execution();
}

// true when bytes came; a client that has come, or gone, brings none
bool debug_gdbstub::fill_read_buffer()
{
	if (m_client < 0)
	{
		if (m_listener >= 0)
			accept_client();
		return false;
	}
	ssize_t const actual = ::recv(m_client, m_readbuf, READ_BUFFER_SIZE, MSG_DONTWAIT);
	if (actual > 0)
	{
		m_readbuf_len = u32(actual);
		m_readbuf_pos = 0;
		m_last_input = osd_ticks();
		return true;
	}
	if ((actual < 0) && ((errno == EAGAIN) || (errno == EWOULDBLOCK) || (errno == EINTR)))
	{
		// a client that began a packet and sends no more holds the stub
		// from every other: past the limit it is let go
		if ((m_readbuf_state != READER_IDLE) && (osd_ticks() - m_last_input > PARTIAL_PACKET_SECONDS * osd_ticks_per_second()))
		{
			osd_printf_warning("gdbstub: the client sent part of a packet and no more for %d seconds, connection dropped\n", PARTIAL_PACKET_SECONDS);
			client_gone();
			return false;
		}
		// with nothing of the client's waiting: another that comes is looked at
		turn_away_clients();
		return false;
	}
	// the end of the stream, or a connection the peer reset
	client_gone();
	return false;
}

int debug_gdbstub::readchar()
{
	if (m_readbuf_pos >= m_readbuf_len)
	{
		if (!fill_read_buffer())
			return -1;
	}
	return m_readbuf[m_readbuf_pos++];
}

// Replies never wait for the client: what its socket does not take now waits
// in the queue, sent on as the client reads, while the machine goes on.
void debug_gdbstub::write_bytes(const char *data, std::size_t length)
{
	if (m_reply_sink)
	{
		m_reply_sink->append(data, length);
		return;
	}
	if (m_client < 0)
		return;
	m_send_queue.append(data, length);
	flush_send_queue();
}

void debug_gdbstub::flush_send_queue()
{
	std::size_t sent = 0;
	while ((m_client >= 0) && (sent < m_send_queue.size()))
	{
		ssize_t const result = ::send(m_client, m_send_queue.data() + sent, m_send_queue.size() - sent, MSG_DONTWAIT | MSG_NOSIGNAL);
		if (result > 0)
			sent += std::size_t(result);
		else if ((result < 0) && (errno == EINTR))
			continue;
		else if ((result < 0) && ((errno == EAGAIN) || (errno == EWOULDBLOCK)))
			break;
		else
		{
			// the peer has gone: its socket reads as ended, and the reader
			// lets it go
			m_send_queue.clear();
			return;
		}
	}
	m_send_queue.erase(0, sent);
	if (m_send_queue.size() > SEND_QUEUE_LIMIT)
	{
		osd_printf_warning("gdbstub: the client reads no replies, connection dropped\n");
		client_gone();
	}
}

void debug_gdbstub::send_ack() { write_bytes("+", 1); }
void debug_gdbstub::send_nack() { write_bytes("-", 1); }

void debug_gdbstub::send_reply(const char *text)
{
	u8 checksum = 0;
	std::size_t const length = std::strlen(text);
	for (std::size_t i = 0; i < length; ++i)
		checksum += u8(text[i]);
	std::string framed;
	framed.reserve(length + 4);
	framed.push_back('$');
	framed.append(text, length);
	framed.push_back('#');
	append_hex_byte(framed, checksum);
	write_bytes(framed.data(), framed.size());
}

void debug_gdbstub::wait_for_debugger(device_t &, bool firststop)
{
	attach_debugger();
	if (m_detached || !m_machine || !m_debugger_cpu)
		return;

	if (firststop && !m_initialized)
	{
		first_stop();
	}
	else
	{
		device_t *const visible = m_debugger_cpu->visible_cpu();
		device_debug *const debug = visible ? visible->debug() : nullptr;
		if (debug && debug->triggered_watchpoint())
		{
			const device_debug::watchpoint &point = *debug->triggered_watchpoint();
			m_triggered_watchpoint = true;
			m_triggered_type = point.type();
			auto const client = m_address_map.find(point.address());
			m_triggered_address = (client != m_address_map.end()) ? client->second : 0;
			debug->triggered_watchpoint_reset();
		}
		else if (firststop)
		{
			m_triggered_watchpoint = false;
		}
		if (debug)
		{
			if (debug->triggered_breakpoint())
				m_triggered_breakpoint = debug->triggered_breakpoint();
			debug->triggered_breakpoint_reset();
		}
		if (m_send_stop_packet)
		{
			send_stop_packet();
			m_send_stop_packet = false;
		}
	}

	// Every byte that has come is handled; with nothing waiting the stub
	// waits on its sockets for at most a millisecond, goes on as soon as
	// anything comes, and returns when nothing did: the debugger calls again
	// while the machine stays stopped. In between, the OS layer sees a
	// termination signal and the console runs its script's lines; an exit or
	// a hard reset that is pending ends the wait at once, so a run with no
	// client ends. A client that never pauses is read a few blocks a call,
	// so those still come.
	auto const serving = [this] () { return m_debugger_cpu->execution_stopped() && !m_machine->scheduled_event_pending() && !m_detached; };
	for (int blocks = 0; serving(); ++blocks)
	{
		while (serving() && (m_readbuf_pos < m_readbuf_len))
			handle_character(char(m_readbuf[m_readbuf_pos++]));
		if (!serving())
			return;
		if (!m_send_queue.empty())
			flush_send_queue();
		if (blocks == READ_BLOCKS_PER_CALL)
			return;
		if (!fill_read_buffer() && (!serving() || !wait_for_socket(1)))
			return;
	}
}

// true when the client's socket, or the listener's, has something to take
// (bytes, a new client, an end) or room for replies waiting, within the time
bool debug_gdbstub::wait_for_socket(int milliseconds)
{
	pollfd fds[2];
	nfds_t count = 0;
	if (m_client >= 0)
		fds[count++] = pollfd{ m_client, short(POLLIN | (m_send_queue.empty() ? 0 : POLLOUT)), 0 };
	if (m_listener >= 0)
		fds[count++] = pollfd{ m_listener, POLLIN, 0 };
	if (!count)
	{
		osd_sleep(osd_ticks_per_second() * milliseconds / 1000);
		return false;
	}
	return ::poll(fds, count, milliseconds) > 0;
}

void debug_gdbstub::debugger_update()
{
	// across a hard reset the client's packets wait for the new machine's
	// first stop, which binds its CPU: the old one may still run frames
	// until the reset happens, and the next one's first come before that stop
	if (!m_initialized || m_machine->scheduled_event_pending())
		return;
	if (!m_send_queue.empty())
		flush_send_queue();
	// once an interrupt or a new client has stopped the machine, what
	// follows is the stop's to answer
	for (int blocks = 0; socket_open() && !m_debugger_cpu->execution_stopped(); )
	{
		if (m_readbuf_pos >= m_readbuf_len)
		{
			if ((blocks++ == READ_BLOCKS_PER_CALL) || !fill_read_buffer())
				return;
		}
		handle_character(char(m_readbuf[m_readbuf_pos++]));
	}
}

void debug_gdbstub::handle_character(char ch)
{
	switch (m_readbuf_state)
	{
	case READER_IDLE:
		if (ch == '$')
		{
			m_packet_len = 0;
			m_packet_checksum = 0;
			m_packet_overflow = false;
			m_readbuf_state = READER_DATA;
		}
		else if (ch == 0x03)
		{
			// a running target owes the stop reply; a stopped one has none to give
			if (m_debugger_cpu && !m_debugger_cpu->execution_stopped())
			{
				m_debugger_cpu->stop_execution();
				m_send_stop_packet = true;
			}
		}
		break;

	case READER_DATA:
		if (ch == '#')
		{
			m_readbuf_state = READER_CHECKSUM_HIGH;
		}
		else if (m_packet_len >= MAX_PACKET_SIZE)
		{
			// the rest of the packet is read as data and thrown away, and
			// its end is answered with "-", so the client hears of it
			if (!m_packet_overflow)
				osd_printf_info("gdbstub: packet buffer overflow!\n");
			m_packet_overflow = true;
		}
		else
		{
			m_packet_buf[m_packet_len++] = ch;
			m_packet_checksum += u8(ch);
		}
		break;

	case READER_CHECKSUM_HIGH:
		if (util::hex_digit_value(ch) >= 0)
		{
			m_recv_checksum = u8(util::hex_digit_value(ch));
			m_readbuf_state = READER_CHECKSUM_LOW;
		}
		else
		{
			osd_printf_info("gdbstub: invalid checksum!\n");
			m_readbuf_state = READER_IDLE;
		}
		break;

	case READER_CHECKSUM_LOW:
		m_readbuf_state = READER_IDLE;
		if (util::hex_digit_value(ch) < 0)
		{
			osd_printf_info("gdbstub: invalid checksum!\n");
			break;
		}
		m_recv_checksum = u8((m_recv_checksum << 4) | util::hex_digit_value(ch));
		if (m_packet_overflow)
		{
			send_nack();
		}
		else if (m_recv_checksum == m_packet_checksum)
		{
			m_packet_buf[m_packet_len] = 0;
			send_ack();
			// a client dropped while its acknowledgement went out gets no more
			if (m_reply_sink || (m_client >= 0))
				handle_packet();
		}
		else
		{
			osd_printf_info("gdbstub: bad checksum!\n");
			send_nack();
		}
		break;
	}
}

void debug_gdbstub::handle_packet()
{
	const char *const text = m_packet_buf + 1;
	reply_status status = REPLY_EMPTY;
	// without a machine (before the first stop) nothing can be answered
	bool const bound = m_machine && m_debugger_cpu && m_maincpu && m_maincpu->debug();
	switch (bound ? m_packet_buf[0] : 0)
	{
	case '!': status = handle_exclamation(text); break;
	case '?': status = handle_question(text); break;
	case 'c': status = handle_c(text); break;
	case 'D': status = handle_D(text); break;
	case 'g': status = handle_g(text); break;
	case 'G': status = handle_G(text); break;
	case 'H': status = handle_H(text); break;
	case 'k': status = handle_k(text); break;
	case 'm': status = handle_m(text); break;
	case 'M': status = handle_M(text); break;
	case 'p': status = handle_p(text); break;
	case 'P': status = handle_P(text); break;
	case 'q': status = handle_q(text); break;
	case 's': status = handle_s(text); break;
	case 'z': status = handle_z(text); break;
	case 'Z': status = handle_Z(text); break;
	default: break;
	}
	switch (status)
	{
	case REPLY_SENT: break;
	case REPLY_OK: send_reply("OK"); break;
	case REPLY_ERROR: send_reply("E01"); break;
	case REPLY_EMPTY: send_reply(""); break;
	}
}


//**************************************************************************
//  registers and the target description
//**************************************************************************

std::string debug_gdbstub::get_register_string(int regnum)
{
	const gdb_register &r = m_gdb_registers[regnum];
	u64 value = m_state->state_int(r.state_index);
	if (r.gdb_bitsize < 64)
		value &= (u64(1) << r.gdb_bitsize) - 1;
	if (!m_is_be)
		value = swap_for_width(value, r.gdb_bitsize);
	int const digits = register_digits(r.gdb_bitsize);
	std::string text;
	if ((digits == 2) && (value > 0xff))
		return util::string_format("%02x", value);
	text.resize(digits);
	for (int i = digits - 1; i >= 0; --i)
	{
		text[i] = HEX_DIGITS[value & 0x0f];
		value >>= 4;
	}
	return text;
}

bool debug_gdbstub::parse_register_string(u64 *value, const char *text, int regnum)
{
	const gdb_register &r = m_gdb_registers[regnum];
	if (!scan_hex(text, register_digits(r.gdb_bitsize), *value))
		return false;
	if (!m_is_be)
		*value = swap_for_width(*value, r.gdb_bitsize);
	return true;
}

void debug_gdbstub::set_register_value(int regnum, u64 value)
{
	m_state->set_state_int(m_gdb_registers[regnum].state_index, value);
}

void debug_gdbstub::generate_target_xml()
{
	std::string xml;
	xml += "<?xml version=\"1.0\"?>\n";
	xml += "<!DOCTYPE target SYSTEM \"gdb-target.dtd\">\n";
	xml += "<target version=\"1.0\">\n";
	xml += util::string_format("<architecture>%s</architecture>\n", m_arch);
	xml += util::string_format("  <feature name=\"%s\">\n", m_feature);
	for (const gdb_register &r : m_gdb_registers)
		xml += util::string_format("    <reg name=\"%s\" bitsize=\"%d\" type=\"%s\"/>\n", r.gdb_name, r.gdb_bitsize, gdb_register_type_str[r.gdb_type]);
	xml += "  </feature>\n";
	xml += "</target>\n";
	m_target_xml.clear();
	for (char ch : xml)
	{
		if ((ch == '#') || (ch == '$') || (ch == '}'))
		{
			m_target_xml.push_back('}');
			m_target_xml.push_back(char(ch ^ 0x20));
		}
		else
		{
			m_target_xml.push_back(ch);
		}
	}
}


//**************************************************************************
//  packet commands
//**************************************************************************

bool debug_gdbstub::translate(u64 address, offs_t &translated)
{
	if (!debugger_commands::address_in_space(address, *m_address_space))
		return false;
	translated = offs_t(address);
	return m_memory->translate(AS_PROGRAM, TRANSLATE_READ_DEBUG, translated);
}

// As the console takes them: an address the space holds and a length of at
// least one that ends inside it, the translated range inside the space's
// physical addresses too; a range that would wrap past the top is refused,
// never cut or wrapped.
bool debug_gdbstub::translate_range(u64 address, u64 length, offs_t &translated)
{
	return debugger_commands::range_in_space(address, length, *m_address_space) && translate(address, translated)
			&& (translated <= m_address_space->addrmask()) && (length - 1 <= u64(m_address_space->addrmask()) - translated);
}

// the debug state the commands act on: the visible CPU's, or the main CPU's
// before any stop has made one visible
device_debug &debug_gdbstub::visible_debug()
{
	device_t *const visible = m_debugger_cpu->visible_cpu();
	if (visible && visible->debug())
		return *visible->debug();
	return *m_maincpu->debug();
}

bool debug_gdbstub::is_thread_id_ok(const char *text)
{
	return !std::strcmp(text, "0") || !std::strcmp(text, "1") || !std::strcmp(text, "-1");
}

bool debug_gdbstub::parse_zZ(int *type, u64 *address, int *kind, const char *text)
{
	// "%d,%lx,%x" with nothing after
	const char *p = text;
	bool negative = false;
	if (*p == '-')
	{
		negative = true;
		++p;
	}
	// a type past the known ones stays past them, whatever its digits: one
	// taken modulo 2^32 would set a point of another type
	int count = 0;
	int number = 0;
	while (std::isdigit(u8(*p)))
	{
		int const digit = *p++ - '0';
		number = (number > (std::numeric_limits<int>::max() - digit) / 10) ? std::numeric_limits<int>::max() : (number * 10 + digit);
		++count;
	}
	if (!count || (*p++ != ','))
		return false;
	*type = negative ? -number : number;
	int used = scan_hex(p, 16, *address);
	if (!used)
		return false;
	p += used;
	if (*p++ != ',')
		return false;
	u64 value = 0;
	used = scan_hex(p, 8, value);
	if (!used || p[used])
		return false;
	*kind = int(u32(value));
	return true;
}

debug_gdbstub::reply_status debug_gdbstub::handle_exclamation(const char *)
{
	m_extended_mode = true;
	return REPLY_OK;
}

debug_gdbstub::reply_status debug_gdbstub::handle_question(const char *)
{
	// a running target is stopped, and the reply comes with the stop
	if (!m_debugger_cpu->execution_stopped())
	{
		m_debugger_cpu->stop_execution();
		m_send_stop_packet = true;
		return REPLY_SENT;
	}
	send_stop_packet();
	return REPLY_SENT;
}

debug_gdbstub::reply_status debug_gdbstub::handle_c(const char *text)
{
	if (*text)
		return REPLY_EMPTY;
	visible_debug().go();
	m_send_stop_packet = true;
	return REPLY_SENT;
}

debug_gdbstub::reply_status debug_gdbstub::handle_D(const char *text)
{
	if (*text)
		return REPLY_EMPTY;
	send_reply("OK");
	client_gone();
	return REPLY_SENT;
}

debug_gdbstub::reply_status debug_gdbstub::handle_g(const char *text)
{
	if (!m_target_xml_sent)
		return REPLY_ERROR;
	if (*text)
		return REPLY_EMPTY;
	std::string reply;
	for (std::size_t i = 0; i < m_gdb_registers.size(); ++i)
		reply += get_register_string(int(i));
	send_reply(reply.c_str());
	return REPLY_SENT;
}

debug_gdbstub::reply_status debug_gdbstub::handle_G(const char *text)
{
	if (!m_target_xml_sent)
		return REPLY_ERROR;
	// a packet refused writes nothing: its length and every field are
	// checked before the first register is set
	std::size_t expected = 0;
	for (const gdb_register &reg : m_gdb_registers)
		expected += std::size_t(reg.gdb_bitsize / 8) * 2;
	if (std::strlen(text) != expected)
		return REPLY_ERROR;
	std::vector<u64> values(m_gdb_registers.size());
	std::size_t position = 0;
	for (std::size_t i = 0; i < m_gdb_registers.size(); ++i)
	{
		if (!parse_register_string(&values[i], text + position, int(i)))
			return REPLY_ERROR;
		position += std::size_t(m_gdb_registers[i].gdb_bitsize / 8) * 2;
	}
	for (std::size_t i = 0; i < values.size(); ++i)
		set_register_value(int(i), values[i]);
	return REPLY_OK;
}

debug_gdbstub::reply_status debug_gdbstub::handle_H(const char *text)
{
	if (((text[0] == 'c') || (text[0] == 'g')) && is_thread_id_ok(text + 1))
		return REPLY_OK;
	return REPLY_EMPTY;
}

debug_gdbstub::reply_status debug_gdbstub::handle_k(const char *)
{
	m_machine->schedule_exit();
	visible_debug().go();
	m_detached = true;
	close_connection();
	close_listener();
	return REPLY_SENT;
}

debug_gdbstub::reply_status debug_gdbstub::handle_m(const char *text)
{
	u64 address = 0, length = 0;
	int used = scan_hex(text, 16, address);
	if (!used || (text[used] != ','))
		return REPLY_ERROR;
	if (!scan_hex(text + used + 1, 16, length))
		return REPLY_ERROR;
	// a longer reply would pass the packet size the client was given
	if (length > MAX_PACKET_SIZE / 2)
		return REPLY_ERROR;
	offs_t base;
	if (length ? !translate_range(address, length, base) : !translate(address, base))
		return REPLY_ERROR;
	m_reply.clear();
	{
		auto const disabler = m_machine->disable_side_effects();
		for (u64 i = 0; i < length; ++i)
			append_hex_byte(m_reply, m_address_space->read_byte(offs_t(base + i)));
	}
	send_reply(m_reply.c_str());
	return REPLY_SENT;
}

debug_gdbstub::reply_status debug_gdbstub::handle_M(const char *text)
{
	u64 address = 0, length = 0;
	int used = scan_hex(text, 16, address);
	if (!used || (text[used] != ','))
		return REPLY_ERROR;
	const char *p = text + used + 1;
	used = scan_hex(p, 16, length);
	if (!used || (p[used] != ':'))
		return REPLY_ERROR;
	p += used + 1;
	// more than a packet can carry is refused before it is counted in digits
	if ((length > MAX_PACKET_SIZE / 2) || (std::strlen(p) != length * 2))
		return REPLY_ERROR;
	std::vector<u8> data(length);
	for (u64 i = 0; i < length; ++i)
	{
		int const high = util::hex_digit_value(p[2 * i]);
		int const low = util::hex_digit_value(p[2 * i + 1]);
		if ((high < 0) || (low < 0))
			return REPLY_ERROR;
		data[i] = u8((high << 4) | low);
	}
	offs_t base;
	if (length ? !translate_range(address, length, base) : !translate(address, base))
		return REPLY_ERROR;
	for (u64 i = 0; i < length; ++i)
		m_address_space->write_byte(offs_t(base + i), data[i]);
	return REPLY_OK;
}

debug_gdbstub::reply_status debug_gdbstub::handle_p(const char *text)
{
	if (!m_target_xml_sent)
		return REPLY_ERROR;
	u64 regnum = 0;
	if (!scan_hex(text, 16, regnum) || (regnum >= m_gdb_registers.size()))
		return REPLY_ERROR;
	send_reply(get_register_string(int(regnum)).c_str());
	return REPLY_SENT;
}

debug_gdbstub::reply_status debug_gdbstub::handle_P(const char *text)
{
	if (!m_target_xml_sent)
		return REPLY_ERROR;
	u64 regnum = 0;
	int const used = scan_hex(text, 16, regnum);
	if (!used || (text[used] != '=') || (regnum >= m_gdb_registers.size()))
		return REPLY_ERROR;
	u64 value = 0;
	if (!parse_register_string(&value, text + used + 1, int(regnum)))
		return REPLY_ERROR;
	set_register_value(int(regnum), value);
	return REPLY_OK;
}

debug_gdbstub::reply_status debug_gdbstub::handle_q(const char *text)
{
	if (text[0] == 'C')
	{
		send_reply("QC1");
		return REPLY_SENT;
	}
	if ((text[0] == 'L') || (text[0] == 'P'))
		return REPLY_EMPTY;
	if (!std::strncmp(text, "Rcmd,", 5))
		return handle_rcmd(text + 5);

	const char *const colon = std::strchr(text, ':');
	std::string const name = colon ? std::string(text, colon) : std::string(text);
	const char *const argument = colon ? colon + 1 : "";

	if (name == "Supported")
	{
		send_reply(util::string_format("PacketSize=%x;qXfer:features:read+", MAX_PACKET_SIZE).c_str());
		return REPLY_SENT;
	}
	if (name == "Xfer")
	{
		static constexpr char PREFIX[] = "features:read:target.xml:";
		if (std::strncmp(argument, PREFIX, sizeof(PREFIX) - 1))
			return REPLY_EMPTY;
		const char *p = argument + sizeof(PREFIX) - 1;
		u64 offset = 0, length = 0;
		int const used = scan_hex(p, 16, offset);
		if (!used || (p[used] != ',') || !scan_hex(p + used + 1, 16, length))
			return REPLY_EMPTY;
		if (m_target_xml.empty())
			generate_target_xml();
		u64 const size = m_target_xml.size();
		if (offset > size)
			return REPLY_ERROR;
		u64 const piece = std::min(length, size - offset);
		std::string reply((offset + piece >= size) ? "l" : "m");
		reply.append(m_target_xml, std::size_t(offset), std::size_t(piece));
		m_target_xml_sent = true;
		send_reply(reply.c_str());
		return REPLY_SENT;
	}
	if (name == "fThreadInfo")
	{
		send_reply("m1");
		return REPLY_SENT;
	}
	if (name == "sThreadInfo")
	{
		send_reply("l");
		return REPLY_SENT;
	}
	return REPLY_EMPTY;
}

// A remote line names no file outside the current folder: absolute names
// and ".." are refused. The console asks this for every command of a remote
// line, and of the lines it leaves to run later.
bool debug_gdbstub::remote_command_allowed(debugger_console &console, const char *name, const std::vector<std::string> &params)
{
	std::string const command(name);
	std::size_t const file_param = (command == "mount") ? 1 : 0;
	if (!names_a_file(command) || (params.size() <= file_param))
		return true;
	std::string path = params[file_param];
	// the trace commands put the system's short name in place of "{game}"
	if ((command == "trace") || (command == "traceover"))
		for (std::size_t at; (at = path.find("{game}")) != std::string::npos; )
			path.replace(at, 6, console.machine().basename());
	if (!unsafe_path(path))
		return true;
	console.printf("Remote path refused: '%s'\n", params[file_param]);
	return false;
}

debug_gdbstub::reply_status debug_gdbstub::handle_rcmd(const char *text)
{
	std::size_t const length = std::strlen(text);
	if (length & 1)
		return REPLY_ERROR;
	std::string command;
	command.reserve(length / 2);
	for (std::size_t i = 0; i < length; i += 2)
	{
		int const high = util::hex_digit_value(text[i]);
		int const low = util::hex_digit_value(text[i + 1]);
		if ((high < 0) || (low < 0))
			return REPLY_ERROR;
		command.push_back(char((high << 4) | low));
	}

	text_buffer *const buffer = m_debugger_console->get_console_textbuf();
	text_buffer_clear(buffer);
	m_debugger_console->execute_command(command, false, true);

	std::string reply;
	u32 const count = text_buffer_num_lines(buffer);
	for (u32 i = 0; i < count; ++i)
	{
		const char *const line = text_buffer_get_seqnum_line(buffer, text_buffer_line_index_to_seqnum(buffer, i));
		if (!line)
			continue;
		// the buffer's last line is the one still being written
		if (!*line && (i + 1 == count))
			continue;
		for (const char *c = line; *c; ++c)
			append_hex_byte(reply, u8(*c));
		reply += "0A";
	}
	if (reply.empty())
		return REPLY_OK;
	send_reply(reply.c_str());
	return REPLY_SENT;
}

debug_gdbstub::reply_status debug_gdbstub::handle_s(const char *text)
{
	if (*text)
		return REPLY_EMPTY;
	visible_debug().single_step(1);
	m_send_stop_packet = true;
	return REPLY_SENT;
}

debug_gdbstub::reply_status debug_gdbstub::handle_Z(const char *text)
{
	int type = 0, kind = 0;
	u64 address = 0;
	if (!parse_zZ(&type, &address, &kind, text))
		return REPLY_ERROR;
	if ((type < 0) || (type > 4))
		return REPLY_EMPTY;
	device_debug &debug = visible_debug();
	if (type <= 1)
	{
		if (!debugger_commands::address_in_space(address, *m_address_space))
			return REPLY_ERROR;
		debug.breakpoint_set(offs_t(address));
		return REPLY_OK;
	}
	// the kind is the length: none, which would watch the whole space, or
	// one past the top is refused
	offs_t translated;
	if (!translate_range(address, u32(kind), translated))
		return REPLY_ERROR;
	m_address_map[translated] = address;
	debug.watchpoint_set(*m_address_space, watchpoint_type(type), translated, offs_t(kind));
	return REPLY_OK;
}

debug_gdbstub::reply_status debug_gdbstub::handle_z(const char *text)
{
	int type = 0, kind = 0;
	u64 address = 0;
	if (!parse_zZ(&type, &address, &kind, text))
		return REPLY_ERROR;
	if ((type < 0) || (type > 4))
		return REPLY_EMPTY;
	device_debug &debug = visible_debug();
	if (type <= 1)
	{
		if (!debugger_commands::address_in_space(address, *m_address_space))
			return REPLY_ERROR;
		device_debug::breakpoint *const point = debug.breakpoint_find(offs_t(address));
		if (!point)
			return REPLY_ERROR;
		return debug.breakpoint_clear(point->index()) ? REPLY_OK : REPLY_ERROR;
	}
	offs_t translated;
	if (!translate(address, translated))
		return REPLY_ERROR;
	m_address_map.erase(translated);
	// the lists of a device's spaces exist from its first watchpoint on
	if (debug.watchpoint_space_count() <= AS_PROGRAM)
		return REPLY_ERROR;
	for (const auto &point : debug.watchpoint_vector(AS_PROGRAM))
	{
		if ((point->type() == watchpoint_type(type)) && (point->address() == translated) && (point->length() == offs_t(kind)))
			return debug.watchpoint_clear(point->index()) ? REPLY_OK : REPLY_ERROR;
	}
	return REPLY_ERROR;
}

void debug_gdbstub::send_stop_packet()
{
	std::string reply = util::string_format("T%02x", 5);
	if (m_triggered_watchpoint)
	{
		switch (m_triggered_type)
		{
		case read_or_write::WRITE: reply += "watch"; break;
		case read_or_write::READ: reply += "rwatch"; break;
		default: reply += "awatch"; break;
		}
		reply += util::string_format(":%x;", m_triggered_address);
	}
	if (m_target_xml_sent)
	{
		for (int regnum : m_stop_reply_registers)
			reply += util::string_format("%02x:%s;", regnum, get_register_string(regnum));
	}
	send_reply(reply.c_str());
}

const osd_module_creator DEBUG_GDBSTUB = &module_creator<debug_gdbstub>;
