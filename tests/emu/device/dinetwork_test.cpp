// The network interface over a scriptable fake host adapter: wire timing,
// send and receive completion, loopback, adapter selection and its poll.
#include "emu_test_support.h"
#include "fake_netdev.h"

#include "device/dinetwork.h"
#include "machine/osdnet.h"

#include "fatal_error_capture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <vector>

using emu_test::mini_machine;

namespace {

using emu_test::fake_host;
using emu_test::fake_netdev;
using frame = emu_test::fake_host::frame;

// The timer of that name allocated which-th: its save index, found through
// the saved item that lies inside it (the list itself is in expiry order).
emu_timer *allocated_timer(mini_machine &machine, const char *name, int which)
{
	// The index of a saved item counts timers of one name in order of allocation, which the
	// scheduler's list cannot tell.
	for (emu_test::saved_item const &item : emu_test::saved_items(machine.machine().save(), "timer", name))
	{
		// A timer saves more than one member. Looking at a single one gives one candidate for each
		// timer.
		if ((item.item != "m_param") || (item.index != u32(which)))
			continue;
		for (emu_timer *timer = machine.machine().scheduler().first_timer(); timer; timer = timer->next())
		{
			auto const *const begin = reinterpret_cast<const u8 *>(timer);
			auto const *const data = static_cast<const u8 *>(item.data);
			// The item's data pointer is the address of the live member, so the timer whose bytes
			// enclose it is the one wanted.
			if ((data >= begin) && (data < begin + sizeof(emu_timer)))
				return timer;
		}
	}
	// Null means that fewer than which + 1 timers of that name were allocated.
	return nullptr;
}

DECLARE_DEVICE_TYPE(TEST_NET, net_device)

// The clock gives the bandwidth in megabits per second.
class net_device : public device_t, public device_network_interface
{
public:
	net_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
		: device_t(mconfig, TEST_NET, tag, owner, clock)
		, device_network_interface(mconfig, *this, float(clock))
	{
	}

	// Equality covers the time as well, so a completion that is off by one attosecond fails the
	// comparison.
	struct event
	{
		std::string what;
		int result;
		attotime when;

		bool operator==(const event &) const = default;
	};

	// Zero refuses the frame. Another value accepts it and comes back later as the result of the
	// receive completion.
	int accept = 0;  // recv_start_cb's answer
	std::vector<frame> started;
	std::vector<event> events;

	// Lets one machine run through many bandwidths, since the rates are worked out from
	// m_bandwidth when asked for.
	void set_bandwidth(float bandwidth) { m_bandwidth = bandwidth; }

protected:
	void device_start() override { }

	void send_complete_cb(int result) override { note("send", result); }
	void recv_complete_cb(int result) override { note("recv", result); }

	int recv_start_cb(u8 *buf, int len) override
	{
		// The frame is copied because the buffer belongs to the caller, and it is noted before the
		// answer is given, so refused frames are listed too.
		started.emplace_back(buf, buf + len);
		return accept;
	}

private:
	void note(const char *what, int result) { events.push_back(event{ what, result, machine().scheduler().time() }); }
};

DEFINE_DEVICE_TYPE(TEST_NET, net_device, "test_net", "Test Network Adapter")

std::ostream &operator<<(std::ostream &out, const net_device::event &e)
{
	return out << e.what << '(' << e.result << ") at " << e.when.m_seconds << "s+" << e.when.m_attoseconds;
}

// 1,500 bytes at 10 Mbit/s
constexpr attotime FRAME_TIME(0, 1500 * 800'000'000'000LL);

class NetworkInterfaceTest : public testing::Test
{
protected:
	NetworkInterfaceTest()
		: m_machine([] (machine_config &config, device_t &) { config.device_add("net", TEST_NET, 10); })
		, m_net(m_machine.device<net_device>("net"))
	{
		// The list of host adapters is shared by the whole process. It is emptied before
		// registering and again in the destructor, so adapters 0 and 1 are these two in each test.
		clear_netdev();
		for (int i = 0; i < 2; ++i)
		{
			add_netdev(i ? "fake1" : "fake0", "Fake host adapter", [this] (const char *, device_network_interface *ifdev, int rate)
				{
					m_host.opened_rates.push_back(rate);
					// The count is taken before the new adapter is made, so it tells whether the
					// old one still existed at that moment.
					m_host.live_at_open.push_back(m_host.live);
					return std::make_unique<fake_netdev>(m_host, ifdev, rate);
				});
		}
		m_machine.enable_logging();
		m_machine.start();
	}

	~NetworkInterfaceTest() override { clear_netdev(); }

	// the scheduler's timer of that name, if there is exactly one
	emu_timer *timer(const char *name, int which = 0) { return allocated_timer(m_machine, name, which); }

	attotime now() { return m_machine.machine().scheduler().time(); }
	void advance(const attotime &delta) { m_machine.advance(delta); }

	int send(frame data) { return m_net.send(data.data(), int(data.size())); }
	void receive(frame data) { m_net.recv_cb(data.data(), int(data.size())); }

	// The order of these members matters. Adapters hold a reference to m_host, so it is declared
	// before the machine and destroyed after it, and m_net needs m_machine to be built first.
	fake_host m_host;
	mini_machine m_machine;
	net_device &m_net;
};

TEST(NetworkRates, LinkAndPollRatesInSinglePrecision)
{
	struct rate_case
	{
		// Megabits per second give bytes per second, and those give polls per second at 1,500
		// bytes a frame: 10 Mbit/s is 1,250,000 bytes, and 1,250,000 / 1,500 is 833 after dropping
		// the fraction.
		float bandwidth;
		u32 rate;
		int poll;
	};
	// from Python's float32 arithmetic: the first two differ from double precision
	rate_case const cases[] = {
		{ 1527.5491943359375f, 190'943'648, 127'295 },
		{ 0.036f, 4'500, 3 },
		{ 10.0f, 1'250'000, 833 },
		{ 100.0f, 12'500'000, 8'333 },
		{ 1.0f, 125'000, 83 },
		{ 0.1f, 12'500, 8 },
		{ 0.0f, 0, 0 },
		// out of range: nothing, or the most the types hold
		{ -10.0f, 0, 0 },
		{ 1e30f, 0xffffffffU, 0x7fffffff },
	};
	mini_machine machine([] (machine_config &config, device_t &) { config.device_add("net", TEST_NET, 10); });
	net_device &net = machine.device<net_device>("net");
	for (rate_case const &c : cases)
	{
		net.set_bandwidth(c.bandwidth);
		EXPECT_EQ(c.rate, net.link_rate()) << c.bandwidth;
		EXPECT_EQ(c.poll, net.poll_rate()) << c.bandwidth;
	}

	net.set_bandwidth(10.0f);
	// One byte at 1,250,000 bytes per second takes 800 ns, or 800'000'000'000 attoseconds.
	EXPECT_EQ(FRAME_TIME, net.transfer_time(1500));
	// 2,500,001 bytes are two full seconds of 1,250,000 bytes and one byte more, which exercises
	// the carry into whole seconds.
	EXPECT_EQ(attotime(2, 800'000'000'000LL), net.transfer_time(2'500'001));
	EXPECT_EQ(attotime::zero, net.transfer_time(0));
	net.set_bandwidth(0.0f);
	// With no bandwidth the division has no answer, so the time is never rather than zero.
	EXPECT_TRUE(net.transfer_time(1).is_never());
}

TEST_F(NetworkInterfaceTest, StartAllocatesNamedIdleTimersAndSavesLoopback)
{
	emu_timer *const send_timer = timer("device_network_interface::send_complete");
	emu_timer *const recv_timer = timer("device_network_interface::recv_complete");
	ASSERT_NE(nullptr, send_timer);
	ASSERT_NE(nullptr, recv_timer);
	// Both timers are allocated at start but armed only by a send or a receive.
	EXPECT_FALSE(send_timer->enabled());
	EXPECT_FALSE(recv_timer->enabled());

	int found = 0;
	for (emu_test::saved_item const &entry : emu_test::saved_items(m_machine.machine().save()))
	{
		if (entry.name.ends_with("/m_loopback_control"))
		{
			++found;
			EXPECT_EQ(1U, entry.size * entry.count);
			// The saved name is built from the short name, the absolute tag, an index and the
			// member.
			EXPECT_EQ(std::string(m_net.shortname()) + "/:net/0/m_loopback_control", entry.name);
		}
	}
	EXPECT_EQ(1, found);
	EXPECT_EQ(0, m_net.get_interface());
	EXPECT_FALSE(m_net.get_loopback());
}

TEST_F(NetworkInterfaceTest, SendCompletesAfterTheWireTime)
{
	// no adapter: result 0, still on the wire for the frame's time
	EXPECT_EQ(0, send(frame(1500, 0xaa)));
	// Stops one attosecond short, so that this step and the next pin the completion to the exact
	// moment.
	advance(FRAME_TIME - attotime(0, 1));
	EXPECT_TRUE(m_net.events.empty());
	advance(attotime(0, 1));
	EXPECT_EQ((std::vector<net_device::event>{ { "send", 0, FRAME_TIME } }), m_net.events);

	m_net.set_interface(0);
	m_host.send_result = 42;
	attotime const start = now();
	EXPECT_EQ(42, send(frame{ 1, 2, 3 }));
	ASSERT_EQ(1U, m_host.sent.size());
	EXPECT_EQ((frame{ 1, 2, 3 }), m_host.sent[0]);

	// a second send on the wire replaces the first one's completion
	advance(attotime(0, 100'000'000'000LL));
	// The three bytes need 2,400 ns and only 100 ns have passed, so the first send is still on the
	// wire here.
	m_host.send_result = 43;
	EXPECT_EQ(43, send(frame(1500, 0)));
	advance(attotime::from_msec(5));
	// One event is left from the send without an adapter, so only one of the last two sends
	// completed. The result 42 is never reported, and the time counts from the second send.
	ASSERT_EQ(2U, m_net.events.size());
	EXPECT_EQ((net_device::event{ "send", 43, start + attotime(0, 100'000'000'000LL) + FRAME_TIME }), m_net.events[1]);
	EXPECT_TRUE(m_net.started.empty());
}

TEST_F(NetworkInterfaceTest, HostFramesArriveOnThePollAndHoldTheAdapterWhileOnTheWire)
{
	m_net.accept = 7;
	m_net.set_interface(1);
	EXPECT_EQ(1, m_net.get_interface());
	// The adapter is opened with the poll rate worked out from 10 Mbit/s, not with the bandwidth.
	EXPECT_EQ((std::vector<int>{ 833 }), m_host.opened_rates);
	emu_timer *const poll = timer("osd_netdev::recv");
	ASSERT_NE(nullptr, poll);
	attotime const period(0, ATTOSECONDS_PER_SECOND / 833);
	// The first poll comes a full period after the selection, not at once.
	EXPECT_EQ(now() + period, poll->expire());

	m_host.inbound = { frame(100, 1), frame(50, 2) };
	advance(period - attotime(0, 1));
	EXPECT_TRUE(m_net.started.empty());
	advance(attotime(0, 1));

	// the first frame stops the adapter, so the second waits for the next poll
	attotime const arrived = now();
	ASSERT_EQ(1U, m_net.started.size());
	EXPECT_EQ(frame(100, 1), m_net.started[0]);
	// An accepted frame disables the poll from within it, which leaves the second frame in the
	// host's queue.
	EXPECT_FALSE(poll->enabled());
	EXPECT_EQ(1U, m_host.inbound.size());

	// 100 bytes take 80 microseconds, far less than the poll period of about 1.2 ms. The receive
	// completion then starts the adapter again.
	advance(attotime(0, 100 * 800'000'000'000LL));
	EXPECT_EQ((std::vector<net_device::event>{ { "recv", 7, arrived + attotime(0, 100 * 800'000'000'000LL) } }), m_net.events);
	EXPECT_TRUE(poll->enabled());

	advance(period);
	ASSERT_EQ(2U, m_net.started.size());
	EXPECT_EQ(frame(50, 2), m_net.started[1]);

	// a refused frame leaves the adapter polling
	m_net.accept = 0;
	// Gives the 50-byte frame its 40 microseconds to finish, so the next two frames do not meet a
	// receive in progress.
	advance(attotime::from_msec(1));
	m_host.inbound = { frame(10, 3), frame(10, 4) };
	advance(period);
	// A refusal does not stop the adapter, so both frames are offered within one period.
	EXPECT_EQ(4U, m_net.started.size());
	EXPECT_TRUE(poll->enabled());
}

TEST_F(NetworkInterfaceTest, FrameDuringAReceiveIsFatal)
{
	vexo_test::expected_fatal_errors quiet;
	// The answer must not be zero, or the first frame would be refused and no receive would be in
	// progress for the second to collide with.
	m_net.accept = 1;
	receive(frame(64, 0));
	try
	{
		receive(frame(64, 1));
		FAIL() << "no fatal error";
	}
	catch (const emu_fatalerror &error)
	{
		EXPECT_STREQ("test_net(:net): attempted to receive while receive already in progress", error.what());
	}
	// The error is raised before recv_start_cb() is called, so the device never sees the second
	// frame.
	EXPECT_EQ(1U, m_net.started.size());
}

TEST_F(NetworkInterfaceTest, LoopbackArmsBothTimersWithOneResultAndIgnoresTheHost)
{
	m_net.set_interface(0);
	emu_timer *const poll = timer("osd_netdev::recv");
	m_net.set_loopback(true);
	EXPECT_TRUE(m_net.get_loopback());
	// Loopback stops the adapter, as the device now hears only itself.
	EXPECT_FALSE(poll->enabled());

	m_net.accept = 0x55;
	attotime const start = now();
	// In loopback the send returns the answer of recv_start_cb(), and the same value is put into
	// both timers.
	EXPECT_EQ(0x55, send(frame(1500, 9)));
	EXPECT_TRUE(m_host.sent.empty());
	ASSERT_EQ(1U, m_net.started.size());
	EXPECT_EQ(0x55, timer("device_network_interface::send_complete")->param());
	EXPECT_EQ(0x55, timer("device_network_interface::recv_complete")->param());

	// The frame takes 1.2 ms, so 2 ms covers both completions.
	advance(attotime::from_msec(2));
	ASSERT_EQ(2U, m_net.events.size());
	for (net_device::event const &e : m_net.events)
	{
		EXPECT_EQ(0x55, e.result);
		EXPECT_EQ(start + FRAME_TIME, e.when);
	}
	EXPECT_FALSE(poll->enabled()) << "the end of a loopback receive leaves the adapter alone";

	// host frames go nowhere
	receive(frame(10, 1));
	// In loopback a host frame is dropped before it gets to the device, even though accept would
	// take it.
	EXPECT_EQ(1U, m_net.started.size());

	// refused in loopback: no receive at all
	m_net.accept = 0;
	m_net.events.clear();
	EXPECT_EQ(0, send(frame(10, 2)));
	advance(attotime::from_msec(2));
	// The send completes although its frame was refused. Its start is now() less the 2 ms just
	// advanced, plus 10 bytes of 800 ns.
	EXPECT_EQ((std::vector<net_device::event>{ { "send", 0, now() - attotime::from_msec(2) + attotime(0, 10 * 800'000'000'000LL) } }), m_net.events);

	m_net.set_loopback(false);
	EXPECT_TRUE(poll->enabled());
}

TEST_F(NetworkInterfaceTest, LoopbackOffDuringAReceiveWaitsForItsEnd)
{
	m_net.set_interface(0);
	emu_timer *const poll = timer("osd_netdev::recv");
	m_net.accept = 3;
	receive(frame(1500, 0));
	EXPECT_FALSE(poll->enabled());

	m_net.set_loopback(true);
	// Leaving loopback must not restart the adapter while a frame is on the wire, since another
	// host frame would then hit the fatal error. The completion of that receive does the restart.
	m_net.set_loopback(false);
	EXPECT_FALSE(poll->enabled());
	advance(FRAME_TIME);
	EXPECT_TRUE(poll->enabled());
	EXPECT_EQ(1U, m_net.events.size());

	// setting the same value again changes nothing
	m_net.set_loopback(false);
	EXPECT_TRUE(poll->enabled());
}

TEST_F(NetworkInterfaceTest, ZeroBandwidthNeverCompletesNorPolls)
{
	mini_machine machine([] (machine_config &config, device_t &) { config.device_add("net", TEST_NET, 0); });
	net_device &net = machine.device<net_device>("net");
	machine.start();
	net.set_interface(0);
	// A clock of 0 means no bandwidth and hence a poll rate of 0. The second machine shares the
	// fixture's adapters, so back() is the opening it has just caused.
	EXPECT_EQ(0, m_host.opened_rates.back());
	m_host.inbound = { frame(10, 1) };
	net.send(m_host.inbound.front().data(), 10);
	// The send has an infinite wire time and the poll an infinite period, so even 1,000 seconds
	// bring neither a completion nor a frame.
	machine.advance(attotime::from_seconds(1000));
	EXPECT_TRUE(net.events.empty());
	EXPECT_TRUE(net.started.empty());
	EXPECT_EQ(1U, m_host.inbound.size());
}

TEST_F(NetworkInterfaceTest, AdapterSelectionReplacesAndLogsUnknownNumbers)
{
	EXPECT_EQ(2, netdev_count());
	m_net.set_interface(0);
	m_net.set_interface(1);
	EXPECT_EQ((std::vector<int>{ 0, 1 }), m_host.live_at_open) << "the old adapter goes after the new one opened";
	EXPECT_EQ(1, m_host.live);
	// The replaced adapter's timer can still be found by its index, but it is disabled, so it
	// cannot call into an adapter that is gone.
	EXPECT_FALSE(timer("osd_netdev::recv", 0)->enabled()) << "the replaced adapter's poll is silenced";
	EXPECT_TRUE(timer("osd_netdev::recv", 1)->enabled());

	m_net.set_interface(5);
	// An unknown number does not keep the previous adapter: it is closed and the selection becomes
	// -1.
	EXPECT_EQ(-1, m_net.get_interface());
	EXPECT_EQ(0, m_host.live);
	EXPECT_EQ((std::vector<std::string>{ "[:net] Network interface 5 not found\n" }), m_machine.log());
	EXPECT_FALSE(timer("osd_netdev::recv", 1)->enabled());

	// polls of the gone adapters never fire into them
	m_host.inbound = { frame(10, 1) };
	// At 833 polls a second, 10 ms would hold about eight polls if one of the timers were still
	// running.
	advance(attotime::from_msec(10));
	EXPECT_TRUE(m_net.started.empty());

	// no adapter: sends give 0 and still complete
	EXPECT_EQ(0, send(frame(1500, 0)));
	advance(FRAME_TIME);
	ASSERT_EQ(1U, m_net.events.size());
	EXPECT_EQ(0, m_net.events[0].result);
}

TEST_F(NetworkInterfaceTest, PromiscuousModeAndMacReachTheAdapter)
{
	m_net.set_promisc(true);
	char const mac[] = { 0x00, 0x11, 0x22, 0x33, 0x44, 0x55 };
	m_net.set_mac(mac);
	// Without an adapter the settings go nowhere and are not kept for later: after the selection
	// below, only the two new calls are on record.
	EXPECT_TRUE(m_host.settings.empty());

	m_net.set_interface(0);
	m_net.set_promisc(false);
	m_net.set_mac("\x02\x00\x5e\x10\x20\x30");
	// The address contains a zero byte, so its length of 6 is given explicitly; otherwise the
	// string would end after the first byte.
	EXPECT_EQ((std::vector<std::string>{ "promisc off", "mac " + std::string("\x02\x00\x5e\x10\x20\x30", 6) + " (stored)" }), m_host.settings);
	EXPECT_EQ(0, std::memcmp("\x02\x00\x5e\x10\x20\x30", m_net.get_mac(), 6));
	EXPECT_FALSE(m_net.get_promisc());
}

TEST(NetworkOsdNetdev, WithoutAnInterfaceHasAZeroAddressAndNoPoll)
{
	// With no interface there is no machine to take a timer from, so start() and stop() have to
	// cope without one.
	osd_netdev netdev(nullptr, 833);
	EXPECT_EQ(0, std::memcmp("\0\0\0\0\0\0", netdev.get_mac(), 6));
	EXPECT_FALSE(netdev.get_promisc());
	netdev.start();
	netdev.stop();
	u8 byte = 0;
	EXPECT_EQ(0, netdev.send(&byte, 1));
	clear_netdev();
	EXPECT_EQ(0, netdev_count());
	// An empty list gives no adapter for number 0, and the caller gets null.
	EXPECT_EQ(nullptr, open_netdev(0, nullptr, 1));
}

TEST(NetworkOsdNetdev, PollPeriodFollowsTheRate)
{
	mini_machine machine([] (machine_config &config, device_t &) { config.device_add("net", TEST_NET, 10); });
	machine.start();
	net_device &net = machine.device<net_device>("net");
	struct period_case
	{
		int rate;
		attotime period;
	};
	// The period is one second divided by the rate. A rate of zero or below means the timer never
	// expires.
	period_case const cases[] = {
		{ 1, attotime::from_seconds(1) },
		{ 2, attotime(0, ATTOSECONDS_PER_SECOND / 2) },
		{ 833, attotime(0, ATTOSECONDS_PER_SECOND / 833) },
		{ 0, attotime::never },
		{ -5, attotime::never },
	};
	int index = 0;
	for (period_case const &c : cases)
	{
		osd_netdev netdev(&net, c.rate);
		// Each adapter allocates a further timer of the same name, so the index goes up with each
		// case although the earlier adapters are already destroyed.
		emu_timer *const found = allocated_timer(machine, "osd_netdev::recv", index);
		++index;
		ASSERT_NE(nullptr, found) << c.rate;
		EXPECT_EQ(c.period, found->expire()) << c.rate;
		EXPECT_EQ(c.period.is_never() ? attotime::never : c.period, found->period()) << c.rate;
	}
}

} // anonymous namespace
