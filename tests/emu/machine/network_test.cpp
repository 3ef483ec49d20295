// The network and parameters managers: the "network" section read back into
// the devices, its malformed addresses, and parameters that keep their first
// value.
#include "emu_test_support.h"

#include "device/dinetwork.h"
#include "machine/network.h"
#include "machine/osdnet.h"

#include "fake_netdev.h"

#include "xmlfile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

using emu_test::mini_machine;

namespace {

// Runs the network manager's load and save, and the parameters manager's add and lookup, against a
// small machine built in memory. The fixture registers three fake host adapters, then starts a
// machine holding two bare network devices, net0 and net1. Load tests feed XML text to the manager
// and read the result back from the devices; the save test goes the other way, from device setters
// to XML nodes. The host adapter list outlives a single test, so the fixture clears it on both
// sides.
DECLARE_DEVICE_TYPE(NETWORK_TEST_ADAPTER, network_test_device)

class network_test_device : public device_t, public device_network_interface
{
public:
	network_test_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
		: device_t(mconfig, NETWORK_TEST_ADAPTER, tag, owner, clock)
		, device_network_interface(mconfig, *this, 10.0f)
	{
	}

protected:
	void device_start() override { }
};

DEFINE_DEVICE_TYPE(NETWORK_TEST_ADAPTER, network_test_device, "network_test_adapter", "Network Test Adapter")

std::string mac_text(const device_network_interface &network)
{
	const char *const mac = network.get_mac();
	// The u8 casts stop a byte such as 0xaa from being treated as a negative number where char is
	// signed, so each byte prints as two digits.
	return util::string_format("%02x:%02x:%02x:%02x:%02x:%02x", u8(mac[0]), u8(mac[1]), u8(mac[2]), u8(mac[3]), u8(mac[4]), u8(mac[5]));
}

class NetworkManagerTest : public testing::Test
{
protected:
	NetworkManagerTest()
		: m_machine([] (machine_config &config, device_t &)
		{
			config.device_add("net0", NETWORK_TEST_ADAPTER, 0);
			config.device_add("net1", NETWORK_TEST_ADAPTER, 0);
		})
	{
		clear_netdev();
		for (const char *const name : { "fake0", "fake1", "fake2" })
			add_netdev(name, "Fake host adapter", [this] (const char *, device_network_interface *ifdev, int rate)
				{
					// The factory captures the fixture and hands m_host to each adapter, so it
					// must not stay registered once the fixture is gone.
					return std::make_unique<emu_test::fake_netdev>(m_host, ifdev, rate);
				});
		m_machine.start();
	}
	~NetworkManagerTest() override { clear_netdev(); }

	network_test_device &net(const char *tag) { return m_machine.device<network_test_device>(tag); }
	network_manager &manager() { return m_machine.machine().network(); }

	void load(const char *section)
	{
		util::xml::file::ptr const root = util::xml::file::string_read(section, nullptr);
		// A failed ASSERT returns from this helper only; the calling test carries on with its own
		// checks.
		ASSERT_TRUE(root);
		manager().config_load(config_type::SYSTEM, root->get_child("network"));
	}

	// Declared before m_machine so that it is destroyed after it, as the adapters are given this
	// object.
	emu_test::fake_host m_host;
	mini_machine m_machine;
};

TEST_F(NetworkManagerTest, LoadSetsTheNamedDevices)
{
	// Only the first entry names an existing device. The unknown, missing and empty tags must be
	// passed over, leaving net0 at its defaults.
	load("<network>"
			"<device tag=\":net1\" interface=\"2\" mac=\"0a:1B:2c:3d:4e:5f\"/>"
			"<device tag=\":nothing\" interface=\"1\"/>"
			"<device interface=\"1\"/>"
			"<device tag=\"\" interface=\"1\"/>"
			"</network>");
	EXPECT_EQ(net("net1").get_interface(), 2);
	EXPECT_EQ(mac_text(net("net1")), "0a:1b:2c:3d:4e:5f");
	EXPECT_EQ(net("net0").get_interface(), 0);
	EXPECT_EQ(mac_text(net("net0")), "00:00:00:00:00:00");
}

TEST_F(NetworkManagerTest, MalformedAddressesLeaveTheAddressButNotTheInterface)
{
	// The last entry has the right length and separators but a blank for a digit, which a
	// scanf-style hex conversion would skip.
	const char *const macs[] = {
		"0a:1b:2c:3d:4e:5",      // 16 characters
		"0a:1b:2c:3d:4e:5f0",    // 18
		"0a-1b-2c-3d-4e-5f",     // 17, other separators
		"0a:1b:2c:3d:4e:5g",     // 17, not hexadecimal
		" a:1b:2c:3d:4e:5f",
	};
	int interface = 0;
	for (const char *const mac : macs)
	{
		SCOPED_TRACE(mac);
		// Gives 1, 2, 0, 1, 2 over the five addresses, so the value differs from the previous pass
		// and a load that did nothing would show.
		interface = (interface + 1) % 3;
		load(("<network><device tag=\":net0\" interface=\"" + std::to_string(interface) + "\" mac=\"" + mac + "\"/></network>").c_str());
		EXPECT_EQ(net("net0").get_interface(), interface);
		EXPECT_EQ(mac_text(net("net0")), "00:00:00:00:00:00");
	}
	// The loop ends with interface 2, so reading 0 here proves that the load reset it.
	load("<network><device tag=\":net0\"/></network>");
	EXPECT_EQ(net("net0").get_interface(), 0) << "a missing interface is 0";
}

TEST_F(NetworkManagerTest, SaveWritesEveryDeviceInTreeOrder)
{
	net("net0").set_interface(1);
	char const mac[6] = { 0x00, 0x11, 0x22, char(0xaa), char(0xbb), char(0xff) };
	net("net0").set_mac(mac);

	util::xml::file::ptr const root = util::xml::file::create();
	util::xml::data_node *const section = root->add_child("network", nullptr);
	// Saving for DEFAULT must add nothing, which lets the same node be reused for SYSTEM.
	manager().config_save(config_type::DEFAULT, section);
	EXPECT_EQ(section->get_first_child(), nullptr);
	manager().config_save(config_type::SYSTEM, section);

	const util::xml::data_node *const first = section->get_child("device");
	ASSERT_NE(first, nullptr);
	EXPECT_STREQ(first->get_attribute_string("tag", ""), ":net0");
	// The fallback of -5 differs from the expected 1, so a missing attribute fails the check.
	EXPECT_EQ(first->get_attribute_int("interface", -5), 1);
	EXPECT_STREQ(first->get_attribute_string("mac", ""), "00:11:22:aa:bb:ff");
	const util::xml::data_node *const second = first->get_next_sibling("device");
	ASSERT_NE(second, nullptr);
	EXPECT_STREQ(second->get_attribute_string("tag", ""), ":net1");
	EXPECT_EQ(second->get_next_sibling("device"), nullptr);
}

TEST(ParametersManager, FirstValueStays)
{
	mini_machine m([] (machine_config &, device_t &) { });
	parameters_manager &parameters = m.machine().parameters();
	parameters.add(":dev:p", "first");
	parameters.add(":dev:p", "second");
	EXPECT_EQ(parameters.lookup(":dev:p"), "first");
	// A key that was never added yields an empty string.
	EXPECT_EQ(parameters.lookup(":dev:q"), "");
}

} // anonymous namespace
