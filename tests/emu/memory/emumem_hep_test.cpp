// Input port leaves, and the rule that ports cannot be read before the
// machine's configuration has been loaded.
#include "memory_test_support.h"

#include "ioport_test_support.h"
#include "memory/emumem_hep.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using emu_test::mini_machine;

// a machine whose ports device gives one port holding the value, beside the memory test device
mini_machine machine_with_port(u8 width, const char *tag, ioport_value value)
{
	// The lambda takes its own copy of the tag text, so it does not depend on the caller's pointer
	// staying valid.
	std::string const porttag(tag);
	return mini_machine([width, porttag, value] (machine_config &config, device_t &)
	{
		// program() returns a function that sets up a memory device. It is applied by hand here
		// because this machine needs a second device next to it.
		memory_test::program(width, 0)(static_cast<memory_test_device &>(config.device_add("cpu", TEST_MEMORY, 0)));
		static_cast<emu_test::port_device &>(config.device_add("ports", emu_test::TEST_PORT_DEVICE, 0))
				.set_ports([porttag, value] (ioport_configurer &ports) { ports.port_alloc(porttag.c_str()).field_alloc(IPT_DIPSWITCH, value, 0xffffffff); });
	});
}

// Declared ahead of the class because its constructor names the type; the definition follows once
// the class is complete.
DECLARE_DEVICE_TYPE(TEST_PORT_READER, port_reader_device)

// reads a port while it starts
class port_reader_device : public device_t
{
public:
	port_reader_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
		: device_t(mconfig, TEST_PORT_READER, tag, owner, clock)
	{
	}

protected:
	// Runs inside m.start(), before anything has opened the ports, so the read is refused and the
	// error leaves through start().
	void device_start() override { machine().ioport().port(":IN0")->read(); }
};

DEFINE_DEVICE_TYPE(TEST_PORT_READER, port_reader_device, "test_port_reader", "Test Port Reader")


TEST(MemoryLeafPort, ReadsAndWritesThePort)
{
	mini_machine m = machine_with_port(32, ":IN0", 0x89abcdef);
	m.start();
	// start() alone leaves the ports closed; without this call the first read would end in the
	// fatal error tested further down.
	emu_test::open_ports(m.machine());
	address_space &space = memory_test::space_of(m);
	ioport_port &port = *m.machine().ioport().port(":IN0");

	auto *const reader = new handler_entry_read_ioport<2, 0, ENDIANNESS_LITTLE>(&space, &port);
	// Both leaves share one port, but reads return its input value while writes go to its separate
	// output value.
	auto *const writer = new handler_entry_write_ioport<2, 0, ENDIANNESS_LITTLE>(&space, &port);
	EXPECT_EQ(":IN0", reader->name());
	EXPECT_EQ(":IN0", writer->name());
	EXPECT_EQ(&port, reader->port());

	// address and mask play no part in a read
	EXPECT_EQ(0x89abcdefU, reader->read(0x1234, 0x000000ff));
	// Changed after the leaf was made: the port is asked on each read, not once at construction.
	emu_test::set_port_value(port, 0x1111);
	EXPECT_EQ(0x1111U, reader->read(0, 0xffffffff));

	// a write changes the output bits under the mask only
	writer->write(0x20, 0xffffffff, 0x0000ff00);
	EXPECT_EQ(0x0000ff00U, port.output_value());
	// The upper half becomes 0x1234, while 0xff00 stays from the write before it.
	writer->write(0x20, 0x12345678, 0xffff0000);
	EXPECT_EQ(0x1234ff00U, port.output_value());
	reader->unref();
	writer->unref();
}

TEST(MemoryLeafPort, WideBusesCarryThePortValue)
{
	mini_machine m = machine_with_port(64, ":wide", 0xfedcba98);
	m.start();
	emu_test::open_ports(m.machine());
	address_space &space = memory_test::space_of(m);
	ioport_port &port = *m.machine().ioport().port(":wide");

	auto *const reader = new handler_entry_read_ioport<3, 0, ENDIANNESS_BIG>(&space, &port);
	auto *const writer = new handler_entry_write_ioport<3, 0, ENDIANNESS_BIG>(&space, &port);
	// The leaf's width need not match the 64-bit space: this one returns the low byte of the port
	// value.
	auto *const narrow = new handler_entry_read_ioport<0, 0, ENDIANNESS_BIG>(&space, &port);
	// The port holds 32 bits, so the upper half of the 64-bit result must be zero.
	EXPECT_EQ(0xfedcba98U, reader->read(0, ~u64(0)));
	EXPECT_EQ(0x98U, narrow->read(0, 0xff));
	// The two halves differ so that the check shows which one reaches the port: the low one.
	writer->write(0, 0xaaaaaaaa55555555ULL, ~u64(0));
	EXPECT_EQ(0x55555555U, port.output_value());
	reader->unref();
	writer->unref();
	narrow->unref();
}

TEST(IoportPort, CannotBeReadBeforeTheFinalConfigurationPhase)
{
	mini_machine m = machine_with_port(32, ":IN0", 7);
	// Started, but deliberately without open_ports: this is the state in which reads are refused.
	m.start();
	ioport_port &port = *m.machine().ioport().port(":IN0");
	EXPECT_FALSE(m.machine().ioport().safe_to_read());
	EXPECT_EQ("Input ports cannot be read at init time!", memory_test::fatal_text([&] { port.read(); }));

	// writes are not refused
	port.write(3, 1);
	EXPECT_EQ(1U, port.output_value());

	emu_test::open_ports(m.machine());
	EXPECT_TRUE(m.machine().ioport().safe_to_read());
	// The same port object becomes readable once the ports are open; the refused read did no
	// lasting harm.
	EXPECT_EQ(7U, port.read());
}

TEST(IoportPort, DeviceStartIsStillInitTime)
{
	mini_machine m([] (machine_config &config, device_t &)
	{
		config.device_add("reader", TEST_PORT_READER, 0);
		static_cast<emu_test::port_device &>(config.device_add("ports", emu_test::TEST_PORT_DEVICE, 0))
				.set_ports([] (ioport_configurer &ports) { ports.port_alloc(":IN0").field_alloc(IPT_DIPSWITCH, 7, 0xffffffff); });
	});
	// The whole start is wrapped, since the error is raised by a device inside it. The port must
	// already be found at that point, as the message comes from reading it.
	EXPECT_EQ("Input ports cannot be read at init time!", memory_test::fatal_text([&] { m.start(); }));
}

} // anonymous namespace
