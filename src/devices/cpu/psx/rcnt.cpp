// The root counters.
#include "cpu/psx/rcnt.h"

#include "cpu/psx/psxperiph.h"
#include "machine/schedule.h"

#include "emucore.h"

// Keeps three 16-bit counters without ticking them: each holds a base count and the cycle stamp it
// was taken at, and the present value is worked out from the two when it is asked for. Register
// writes change the base, mode or target and then re-arm that counter's timer. When the timer
// fires, the count restarts from zero and the counter's interrupt line may be raised.
DEFINE_DEVICE_TYPE(PSX_RCNT, psxrcnt_device, "psxrcnt", "Sony PSX RCNT")

namespace {

constexpr u16 RC_STOP = 0x0001;
constexpr u16 RC_RESET = 0x0004;
constexpr u16 RC_COUNTTARGET = 0x0008;
constexpr u16 RC_IRQTARGET = 0x0010;
constexpr u16 RC_IRQOVERFLOW = 0x0020;
constexpr u16 RC_REPEAT = 0x0040;
constexpr u16 RC_CLC = 0x0100;
constexpr u16 RC_DIV = 0x0200;

} // anonymous namespace

psxrcnt_device::psxrcnt_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: device_t(mconfig, PSX_RCNT, tag, owner, clock)
	, m_cpu(nullptr)
	, irq0_handler(*this)
	, irq1_handler(*this)
	, irq2_handler(*this)
{
}

void psxrcnt_device::device_start()
{
	// the counters run off the cycles of the CPU that owns them
	m_cpu = owner() ? dynamic_cast<device_execute_interface *>(owner()) : nullptr;
	// gettotalcycles() calls through m_cpu unchecked, so a device without an executing owner must
	// fail here.
	if (!m_cpu)
		throw emu_fatalerror("%s: the root counters belong to a CPU\n", tag());

	irq0_handler.resolve_safe();
	irq1_handler.resolve_safe();
	irq2_handler.resolve_safe();

	for (int n = 0; n < COUNTERS; n++)
	{
		psx_root &root = root_counter[n];
		root.timer = timer_alloc(u32(n));
		save_item(root.n_count, "root_counter[ n ].n_count", n);
		save_item(root.n_mode, "root_counter[ n ].n_mode", n);
		save_item(root.n_target, "root_counter[ n ].n_target", n);
		save_item(root.n_start, "root_counter[ n ].n_start", n);
		root.n_count = 0;
		root.n_mode = 0;
		root.n_target = 0;
		root.n_start = 0;
	}
}

void psxrcnt_device::device_reset()
{
}

// The timers come back from the state with their expiries: re-arming them
// from the counts would drop the part of a divided unit already run.
void psxrcnt_device::device_post_load()
{
}

u64 psxrcnt_device::gettotalcycles() const
{
	// The n_start stamps are in this unit, two per CPU cycle, so compare them with nothing else.
	return m_cpu->total_cycles() * 2;
}

int psxrcnt_device::root_divider(int n) const
{
	const u16 mode = root_counter[n].n_mode;
	switch (n)
	{
	case 0: return (mode & RC_CLC) ? 5 : 1;
	case 1: return (mode & RC_CLC) ? 2150 : 1;
	default: return (mode & RC_DIV) ? 8 : 1;
	}
}

u32 psxrcnt_device::root_current(int n)
{
	psx_root &root = root_counter[n];
	if (root.n_mode & RC_STOP)
		return root.n_count;

	const u64 now = gettotalcycles();
	const u64 cur = (now - root.n_start) / u64(root_divider(n)) + root.n_count;
	// The wrapped value is returned unmasked once: base 0xfff0 plus 0x20 units gives 0x10010,
	// while the new base becomes 0x0010. Callers mask to 16 bits.
	if (cur > 0xffff)
	{
		root.n_count = u16(cur);
		root.n_start = now;
	}
	return u32(cur);
}

u32 psxrcnt_device::root_target(int n) const
{
	const psx_root &root = root_counter[n];
	return (root.n_mode & (RC_COUNTTARGET | RC_IRQTARGET)) ? root.n_target : 0x10000;
}

void psxrcnt_device::root_timer_adjust(int n)
{
	psx_root &root = root_counter[n];
	if (root.n_mode & RC_STOP)
	{
		root.timer->adjust(attotime::never, n);
		return;
	}

	// Distance in counter units, from 1 to 0x10000. A target at or below the count is reached
	// after a wrap: target 0x100 with count 0x200 gives -0x100, hence 0xff00.
	s32 d = s32(root_target(n)) - s32(root_current(n) & 0xffff);
	if (d <= 0)
		d += 0x10000;
	root.timer->adjust(psx_ticks(u32(d) * u32(root_divider(n))), n);
}

void psxrcnt_device::device_timer(emu_timer &, u32 id, int, void *)
{
	if (id >= COUNTERS)
		return;

	const int n = int(id);
	psx_root &root = root_counter[n];
	root.n_count = 0;
	root.n_start = gettotalcycles();
	// Without repeat the timer stays idle until the next register write, though reads go on
	// counting from zero.
	if (root.n_mode & RC_REPEAT)
		root_timer_adjust(n);

	if (root.n_mode & (RC_IRQTARGET | RC_IRQOVERFLOW))
	{
		switch (n)
		{
		case 0: irq0_handler(1); break;
		case 1: irq1_handler(1); break;
		default: irq2_handler(1); break;
		}
	}
}

u32 psxrcnt_device::read(address_space &, offs_t offset, u32 mem_mask)
{
	// Four words per counter: offset 6 is counter 1, register 2, its target.
	const int n = int(offset >> 2);
	if (n >= COUNTERS)
		return 0;

	switch (offset & 3)
	{
	case 0: return root_current(n) & 0xffff;
	case 1: return root_counter[n].n_mode;
	case 2: return root_counter[n].n_target;
	default:
		psx_verboselog(*this, 0, "psx_counter_r( %08x, %08x ) unknown register\n", u32(offset), mem_mask);
		return 0;
	}
}

void psxrcnt_device::write(address_space &, offs_t offset, u32 data, u32 mem_mask)
{
	const int n = int(offset >> 2);
	if (n >= COUNTERS)
		return;

	psx_root &root = root_counter[n];
	switch (offset & 3)
	{
	case 0:
		root.n_count = u16(data);
		root.n_start = gettotalcycles();
		break;
	case 1:
		// Bank the count under the old mode first; the elapsed ticks would otherwise be divided by
		// the new mode's divider.
		root.n_count = u16(root_current(n));
		root.n_start = gettotalcycles();
		if (data & RC_RESET)
		{
			// The reset bit is not kept, and it drops the stop bit too: writing 0x0005 leaves mode
			// 0 and a count running from zero.
			root.n_count = 0;
			root.n_mode = u16(data & ~(RC_STOP | RC_RESET));
		}
		else
		{
			root.n_mode = u16(data);
		}
		break;
	case 2:
		root.n_target = u16(data);
		break;
	default:
		psx_verboselog(*this, 0, "psx_counter_w( %08x, %08x, %08x ) unknown register\n", u32(offset), data, mem_mask);
		return;
	}
	root_timer_adjust(n);
}
