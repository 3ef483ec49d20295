// The connector and the two-drive bus with fake cards: reads AND the cards'
// answers, writes reach both, the drives' lines merge and the cable carries
// device 1's DASP and PDIAG to device 0.
#include "bus/ata/ataintf.h"

#include "ata_test_devices.h"
#include "emu_test_support.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using ata_test::fake_ata_card_device;
using emu_test::mini_machine;

namespace {

// Runs an ATA bus with two slots in a small machine and checks what its host and its cards get to
// hear. bus_machine describes the machine, bus_rig starts it, and the tests then act from either
// end: they call the bus as a host would, or drive a card's output lines. Both ends write their
// calls to string lists, so an expectation is a whole list, and a missing, extra or misplaced call
// fails it. The lists already hold what happened during start, which is why some tests clear them
// first.
extern emu::detail::device_type_impl_base ATA_HOST_record;

// The host side of the bus: its line handlers append to a journal, which a
// test may share with a card to see the order of the calls.
class ata_host_device : public device_t
{
public:
	ata_host_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
		: device_t(mconfig, ATA_HOST_record, tag, owner, clock)
	{
	}

	void irq_w(int state) { journal->push_back(util::string_format("host irq %d", state)); }
	void dmarq_w(int state) { journal->push_back(util::string_format("host dmarq %d", state)); }
	void dasp_w(int state) { journal->push_back(util::string_format("host dasp %d", state)); }

	std::vector<std::string> own;
	// Not owned: a test may point it at another list, which has to stay alive while the lines can
	// still move.
	std::vector<std::string> *journal = &own;

protected:
	void device_start() override { }
};

// The constructor names this record and the record names the class, so it is declared ahead of the
// class and defined after it.
inline constinit emu::detail::device_type_impl_base ATA_HOST_record{
		emu::detail::device_tag_struct<ata_host_device>{}, "ata_host", "ATA Host", __FILE__ };

// slot cards by option name; an empty name leaves the slot empty
mini_machine bus_machine(const char *card0, const char *card1)
{
	// The pointers are captured, not the text, so the strings must outlive the configuration; the
	// callers pass literals.
	return mini_machine([card0, card1] (machine_config &config, device_t &) {
		auto &host = config.device_add<ata_host_device>("host", ATA_HOST_record, 0);
		auto &bus = config.device_add<ata_interface_device>("ata", ATA_INTERFACE, 0);
		bus.irq_out.bind().set(host, FUNC(ata_host_device::irq_w));
		bus.dmarq_out.bind().set(host, FUNC(ata_host_device::dmarq_w));
		bus.dasp_out.bind().set(host, FUNC(ata_host_device::dasp_w));
		char const *const cards[] = { card0, card1 };
		for (int i = 0; i < 2; i++)
		{
			ata_slot_device &slot = bus.slot(i);
			slot.option_reset();
			slot.option_add("fake", ata_test::FAKE_ATA_CARD_record);
			slot.option_add("plain", ata_test::NOT_ATA_CARD_record);
			// Tests the first character, so "" becomes a null default option and the slot stays
			// empty. A null card name would be dereferenced here.
			slot.set_default_option(*cards[i] ? cards[i] : nullptr);
			slot.set_fixed(true);
		}
	});
}

struct bus_rig
{
	// Starting here means the cards have had their CSEL call before a test's first line.
	explicit bus_rig(const char *card0, const char *card1)
		: m(bus_machine(card0, card1))
	{
		m.start();
	}

	ata_interface_device &bus() { return m.device<ata_interface_device>("ata"); }
	// The tag ends in the option name, so this finds a card just where the slot was given "fake".
	fake_ata_card_device &card(int index) { return m.device<fake_ata_card_device>(index ? "ata:1:fake" : "ata:0:fake"); }
	ata_host_device &host() { return m.device<ata_host_device>("host"); }
	address_space &space() { return m.machine().dummy_space(); }

	mini_machine m;
};

} // anonymous namespace

TEST(AtaBus, EmptyBusReadsTheMaskOnTheWindowsAndAllOnesOnDma)
{
	bus_rig rig("", "");
	EXPECT_EQ(nullptr, rig.bus().slot(0).ata_card());
	EXPECT_EQ(nullptr, rig.bus().slot(1).ata_card());
	for (u16 const mask : { u16(0xffff), u16(0x00ff), u16(0xff00), u16(0x0000) })
	{
		// With no card driving it the bus reads as ones, cut to the mask: 0x00ff gives 0x00ff, and
		// 0 gives 0.
		EXPECT_EQ(mask, rig.bus().cs0_r(rig.space(), 7, mask));
		EXPECT_EQ(mask, rig.bus().cs1_r(rig.space(), 6, mask));
	}
	EXPECT_EQ(0xffff, rig.bus().read_dma());
	// writes and DMACK reach nobody and change nothing
	rig.bus().cs0_w(rig.space(), 7, 0xec, 0xffff);
	rig.bus().write_dma(0x1234);
	rig.bus().write_dmack(1);
	EXPECT_EQ(0xffff, rig.bus().cs0_r(rig.space(), 0, 0xffff));
	EXPECT_TRUE(rig.host().own.empty());
}

TEST(AtaBus, TwoCardsAnswerByAndAndHearEveryAccessSlotZeroFirst)
{
	bus_rig rig("fake", "fake");
	EXPECT_EQ(&rig.card(0), rig.bus().slot(0).ata_card());
	EXPECT_EQ(std::vector<std::string>{ "write_csel 0" }, rig.card(0).calls);
	EXPECT_EQ(std::vector<std::string>{ "write_csel 1" }, rig.card(1).calls);
	rig.card(0).calls.clear();
	rig.card(1).calls.clear();

	rig.card(0).answer = 0xff0f;
	rig.card(1).answer = 0x0ff0;
	// 0xff0f AND 0x0ff0 leaves the bits both cards hold high, 0x0f00. With the mask 0x00f0 below
	// nothing of that remains.
	EXPECT_EQ(0x0f00, rig.bus().cs0_r(rig.space(), 3, 0xffff));
	EXPECT_EQ(0x0f00, rig.bus().cs1_r(rig.space(), 6, 0xffff));
	EXPECT_EQ(0x0f00, rig.bus().read_dma());
	EXPECT_EQ(0x0000, rig.bus().cs0_r(rig.space(), 1, 0x00f0)) << "the mask bounds the answer";
	rig.bus().cs0_w(rig.space(), 2, 0x0055, 0x00ff);
	rig.bus().cs1_w(rig.space(), 6, 0x0004, 0xffff);
	rig.bus().write_dma(0xbeef);
	rig.bus().write_dmack(1);

	std::vector<std::string> const expected{
		"read_cs0 3 ffff", "read_cs1 6 ffff", "read_dma", "read_cs0 1 00f0",
		"write_cs0 2 0055 00ff", "write_cs1 6 0004 ffff", "write_dma beef", "write_dmack 1" };
	EXPECT_EQ(expected, rig.card(0).calls);
	EXPECT_EQ(expected, rig.card(1).calls);
}

TEST(AtaBus, DriveLinesMergeByOrAndAnUnchangedLevelMakesNoCall)
{
	bus_rig rig("fake", "fake");
	fake_ata_card_device &d0 = rig.card(0);
	fake_ata_card_device &d1 = rig.card(1);
	// Six calls make four journal entries. The repeated 1 from d0 and the repeated 0 from d1 are
	// dropped, while d0 falling under a high d1 still sends the merged level, 1. So the filter
	// works on a drive's own level, not on the merged one.
	d0.irq_out(1);
	d1.irq_out(1);
	d0.irq_out(1);
	d0.irq_out(0);
	d1.irq_out(0);
	d1.irq_out(0);
	d0.dmarq_out(1);
	d1.dmarq_out(1);
	d1.dmarq_out(0);
	d0.dmarq_out(0);
	d0.dasp_out(1);
	d0.dasp_out(0);
	std::vector<std::string> const expected{
		"host irq 1", "host irq 1", "host irq 1", "host irq 0",
		"host dmarq 1", "host dmarq 1", "host dmarq 1", "host dmarq 0",
		"host dasp 1", "host dasp 0" };
	EXPECT_EQ(expected, rig.host().own);
	// device 0's own DASP and PDIAG go to nobody else
	d0.pdiag_out(1);
	// The list was not cleared after start, so the CSEL call alone shows that nothing from device
	// 0 crossed over.
	EXPECT_EQ(std::vector<std::string>{ "write_csel 1" }, d1.calls);
}

TEST(AtaBus, DeviceOnesDaspReachesDeviceZeroBeforeTheHost)
{
	bus_rig rig("fake", "fake");
	fake_ata_card_device &d0 = rig.card(0);
	d0.calls.clear();
	// Sharing one list puts the card's and the host's entries in a single order, which two lists
	// could not show.
	rig.host().journal = &d0.calls;
	rig.card(1).dasp_out(1);
	rig.card(1).pdiag_out(1);
	rig.card(1).pdiag_out(1);
	rig.card(1).dasp_out(0);
	// PDIAG has no host entry, and its repeated 1 leaves no second one.
	std::vector<std::string> const expected{
		"write_dasp 1", "host dasp 1", "write_pdiag 1", "write_dasp 0", "host dasp 0" };
	EXPECT_EQ(expected, d0.calls);
}

TEST(AtaBus, OnlySlotOnePopulatedDrivesTheHostAlone)
{
	bus_rig rig("", "fake");
	EXPECT_EQ(std::vector<std::string>{ "write_csel 1" }, rig.card(1).calls);
	rig.card(1).answer = 0x1234;
	// The empty slot adds ones to the AND, so the card's word passes unchanged.
	EXPECT_EQ(0x1234, rig.bus().cs0_r(rig.space(), 1, 0xffff));
	rig.card(1).dasp_out(1);
	rig.card(1).pdiag_out(1);
	rig.card(1).irq_out(1);
	EXPECT_EQ((std::vector<std::string>{ "host dasp 1", "host irq 1" }), rig.host().own);
}

TEST(AtaSlot, CardWithoutTheInterfaceFailsValidationAndStart)
{
	// The text of a type name depends on the compiler, so the expected messages are built from the
	// same typeid.
	std::string const interface_name = typeid(device_ata_interface).name();
	{
		mini_machine m = bus_machine("plain", "");
		emu_test::validation_result const result = emu_test::validate(m.config());
		EXPECT_EQ(1, result.errors);
		EXPECT_EQ(emu_test::prefix_lines("ATA Connector device 'ata:0': ", "Card device :ata:0:plain (Not An ATA Card) does not implement " + interface_name + "\n"), result.report);
	}
	mini_machine m = bus_machine("", "plain");
	try
	{
		m.start();
		FAIL() << "the machine started";
	}
	catch (const emu_fatalerror &error)
	{
		EXPECT_EQ("slot ':ata:1' card device :ata:1:plain (Not An ATA Card) does not implement " + interface_name + "\n", std::string(error.what()));
	}
	// The devices outlive the failed start, and the slot must not have kept the unsuitable card.
	EXPECT_EQ(nullptr, m.device<ata_slot_device>("ata:1").ata_card());
}

TEST(AtaSlot, EmptySlotPassesValidation)
{
	mini_machine m = bus_machine("fake", "");
	EXPECT_EQ(0, emu_test::validate(m.config()).errors) << emu_test::validate(m.config()).report;
}
