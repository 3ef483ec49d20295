// The interrupt controller.
#include "cpu/psx/irq.h"

#include "cpu/psx/psxperiph.h"

// Collects interrupt requests in a status word and drives one output line from it. An input sets
// its bit through request() and set(), and the bit stays until software acknowledges it or the
// device is reset. The line is high while a bit is set in both the status and the mask, so each
// path that changes either word ends in psx_irq_update().
DEFINE_DEVICE_TYPE(PSX_IRQ, psxirq_device, "psxirq", "Sony PSX IRQ")

namespace {

// VBLANK, then DMA, the three root counters, both serial ports, the SPU and
// the hard disk; bit 1 has no source
constexpr u32 PSX_IRQ_KNOWN_SOURCES = 0x7fd;

} // anonymous namespace

psxirq_device::psxirq_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: device_t(mconfig, PSX_IRQ, tag, owner, clock)
	, n_irqdata(0)
	, n_irqmask(0)
	, irq_handler(*this)
{
}

void psxirq_device::device_start()
{
	irq_handler.resolve_safe();
	save_item(n_irqdata, "n_irqdata");
	save_item(n_irqmask, "n_irqmask");
}

void psxirq_device::device_reset()
{
	n_irqdata = 0;
	n_irqmask = 0;
	psx_irq_update();
}

void psxirq_device::device_post_load()
{
	// The line's level is not among the items saved here, so it is worked out again from the two
	// restored words.
	psx_irq_update();
}

void psxirq_device::psx_irq_update()
{
	logerror("n_irqdata = %d\n, ", n_irqdata);
	// A disabled request stays latched: status 0x8 with mask 0 keeps the line low, and setting
	// mask bit 3 later raises it at once.
	irq_handler((n_irqdata & n_irqmask) != 0 ? 1 : 0);
}

void psxirq_device::set(u32 bits)
{
	n_irqdata |= bits;
	psx_irq_update();
}

void psxirq_device::request(int line, int state)
{
	// A falling input does not withdraw its request.
	if (state)
		set(1U << line);
}

void psxirq_device::intin0(int state) { request(0, state); }
void psxirq_device::intin1(int state) { request(1, state); }
void psxirq_device::intin2(int state) { request(2, state); }
void psxirq_device::intin3(int state) { request(3, state); }
void psxirq_device::intin4(int state) { request(4, state); }
void psxirq_device::intin5(int state) { request(5, state); }
void psxirq_device::intin6(int state) { request(6, state); }
void psxirq_device::intin7(int state) { request(7, state); }
void psxirq_device::intin8(int state) { request(8, state); }
void psxirq_device::intin9(int state) { request(9, state); }
void psxirq_device::intin10(int state) { request(10, state); }

u32 psxirq_device::read(address_space &, offs_t offset, u32)
{
	switch (offset)
	{
	case 0:
		return n_irqdata;
	case 1:
		return n_irqmask;
	default:
		psx_verboselog(*this, 0, "psx_irq_r unknown register %d\n", int(offset));
		return 0;
	}
}

void psxirq_device::write(address_space &, offs_t offset, u32 data, u32 mem_mask)
{
	switch (offset)
	{
	case 0:
		// an acknowledge keeps only the enabled requests written as 1
		n_irqdata = (n_irqdata & ~mem_mask) | (n_irqdata & n_irqmask & data);
		psx_irq_update();
		break;
	case 1:
		n_irqmask = (n_irqmask & ~mem_mask) | data;
		// Bits without a source are only logged; the mask keeps them as written.
		if ((n_irqmask & ~PSX_IRQ_KNOWN_SOURCES) != 0)
			psx_verboselog(*this, 0, "psx_irq_w( %08x, %08x, %08x ) unknown irq\n", 1U, data, mem_mask);
		psx_irq_update();
		break;
	default:
		psx_verboselog(*this, 0, "psx_irq_w( %08x, %08x, %08x ) unknown register\n", u32(offset), data, mem_mask);
		break;
	}
}
