/* The root counters in each clock source and mode, over whole frames from a
   vertical blank, then the DMA controller's and the serial ports' interrupts
   step by step; the exception handler counts every request. */
#include "bios.h"

#define RCNT 0x1f801100
#define D6_MADR 0x1f8010e0
#define D6_BCR 0x1f8010e4
#define D6_CHCR 0x1f8010e8
#define DICR 0x1f8010f4
#define SIO1_DATA 0x1f801050
#define SIO1_STAT 0x1f801054
#define SIO1_MODE_CTRL 0x1f801058
#define SIO1_BAUD 0x1f80105e

#define IRQ_DMA 3
#define IRQ_RCNT0 4
#define IRQ_SIO0 7
#define IRQ_SIO1 8
#define OT_RAM 0x80120000u
#define WAIT_LIMIT 10000000u
#define SIO_QUIET_READS 4000u /* status reads lasting well past a byte of eight 136-tick bits */

struct counter_case
{
	u16 mode;
	u16 target;
	u16 count;
};

/* rounds of one frame, the three counters side by side */
static const struct counter_case s_counter_rounds[][3] = {
	/* target, interrupt, repeat: the system clock, whose reads pass the
	   target, horizontal blanks and the system clock / 8 */
	{ { 0x058, 5200, 0 }, { 0x158, 10, 0 }, { 0x258, 1100, 0 } },
	/* the last restarts at 0 by its mode's bit 2 */
	{ { 0x158, 2900, 0 }, { 0x058, 7000, 0 }, { 0x05c, 3000, 0x4000 } },
	/* one shot; reset at target without interrupts; overflow, repeated */
	{ { 0x110, 2900, 0 }, { 0x148, 10, 0 }, { 0x060, 0, 0 } },
	/* a count past its target wraps first; stopped; overflow once */
	{ { 0x058, 3000, 0x4000 }, { 0x101, 0, 0x1234 }, { 0x020, 0, 0 } },
	/* bit 4 alone aims at the target; one shot; reset at target once */
	{ { 0x070, 2200, 0 }, { 0x110, 10, 0 }, { 0x208, 1000, 0 } },
};

#define COUNTER_ROUNDS (sizeof(s_counter_rounds) / sizeof(s_counter_rounds[0]))

static void wait_vblanks(u32 frames)
{
	u32 const start = IO(VBLANK_COUNT);
	u32 polls = 0;
	while (IO(VBLANK_COUNT) - start < frames && ++polls < WAIT_LIMIT)
		;
}

static void wait_irqs(u32 bit, u32 count)
{
	u32 polls = 0;
	while (IRQ_COUNT(bit) < count && ++polls < WAIT_LIMIT)
		;
}

/* Each round starts just after a vertical blank, where the one before
   ended, from stopped counters: a mode write takes over the count as it
   stands, in the units of the mode before. The EEPROM's write cycles wait
   until the last round has ended. */
static void counter_test(void)
{
	u32 results[COUNTER_ROUNDS][3];
	for (u32 n = 0; n < 3; ++n)
		IO(RCNT + 0x10 * n + 4) = 0x001;
	wait_vblanks(1);
	for (u32 round = 0; round < COUNTER_ROUNDS; ++round)
	{
		for (u32 n = 0; n < 3; ++n)
		{
			const struct counter_case *const c = &s_counter_rounds[round][n];
			IRQ_COUNT(IRQ_RCNT0 + n) = 0;
			IO(RCNT + 0x10 * n + 8) = c->target;
			IO(RCNT + 0x10 * n) = c->count;
			IO(RCNT + 0x10 * n + 4) = c->mode;
		}
		wait_vblanks(1);
		for (u32 n = 0; n < 3; ++n)
			IO(RCNT + 0x10 * n + 4) = 0x001; /* frozen where it stands */
		for (u32 n = 0; n < 3; ++n)
			results[round][n] = IRQ_COUNT(IRQ_RCNT0 + n) | (IO(RCNT + 0x10 * n) << 16);
	}
	for (u32 round = 0; round < COUNTER_ROUNDS; ++round)
		for (u32 n = 0; n < 3; ++n)
			ee_write_word(EE_COUNTERS + 4 * (3 * round + n), results[round][n]);
}

/* the ordering-table clear of channel 6, which needs no device */
static void ot_clear(void)
{
	IO(D6_MADR) = OT_RAM & 0x00ffffff;
	IO(D6_BCR) = 16;
	IO(D6_CHCR) = 0x11000002;
	u32 polls = 0;
	while ((IO(D6_CHCR) & 0x01000000) && ++polls < WAIT_LIMIT)
		;
}

static void dma_step(u32 step)
{
	u32 const dicr = IO(DICR);
	ee_write(EE_DMA_IRQS + step, (u8)IRQ_COUNT(IRQ_DMA));
	ee_write(EE_DICR + 2 * step, (u8)(dicr >> 16));
	ee_write(EE_DICR + 2 * step + 1, (u8)(dicr >> 24));
}

static void dma_irq_test(void)
{
	IRQ_COUNT(IRQ_DMA) = 0;
	IO(DPCR) |= 0x08000000;
	IO(DICR) = 0x00c00000; /* master and channel 6 */
	ot_clear();
	dma_step(0);
	ot_clear(); /* again, its flag still up */
	dma_step(1);
	IO(DICR) = 0x40c00000;
	dma_step(2);
	IO(DICR) = 0x00800000; /* master alone */
	ot_clear();
	dma_step(3);
	IO(DICR) = 0x00400000; /* channel 6 alone */
	ot_clear();
	dma_step(4);
	IO(DICR) = 0x00c00000; /* master on over the raised flag */
	dma_step(5);
	ot_clear();
	dma_step(6);
	IO(DICR) = 0x7f3f0000; /* every flag off, the enables kept */
	dma_step(7);
	IO(DICR) = 0;
}

static u32 sio_step(u32 pending, u32 step, u32 status, u32 bit)
{
	u32 const value = IO16(status);
	ee_write(EE_SIO_IRQS + step, (u8)IRQ_COUNT(bit));
	ee_write(EE_SIO_STATUS + step, (u8)value);
	return pending | (((value >> 9) & 1) << step);
}

/* One byte each with the transmit, the receive and both interrupts, then
   none; the first port receives what its own clock shifts in. */
static u32 sio0_irq_test(void)
{
	u32 pending = 0;
	static const u16 s_controls[4] = { 0x0401, 0x0801, 0x0c01, 0x0001 };
	IO8(SECURITY_SELECT) = 0x0c;
	IRQ_COUNT(IRQ_SIO0) = 0;
	for (u32 i = 0; i < 4; ++i)
	{
		IO(SIO0_MODE_CTRL) = ((u32)s_controls[i] << 16) | 0x0001;
		IO(SIO0_DATA) = 0x55;
		u32 polls = 0;
		while (!(IO16(SIO0_STAT) & 0x0002) && ++polls < WAIT_LIMIT)
			;
		pending = sio_step(pending, 2 * i, SIO0_STAT, IRQ_SIO0);
		IO(SIO0_MODE_CTRL) = ((u32)(s_controls[i] | 0x0010) << 16) | 0x0001;
		(void)IO(SIO0_DATA);
		pending = sio_step(pending, 2 * i + 1, SIO0_STAT, IRQ_SIO0);
	}
	return pending;
}

/* The board's MCU announces each of its three bytes by a low pulse of DSR:
   one interrupt each, acknowledged before the byte is fetched. */
static void sio0_dsr_test(void)
{
	IRQ_COUNT(IRQ_SIO0) = 0;
	IO(SIO0_MODE_CTRL) = 0x10010001;
	IO8(SECURITY_SELECT) = 0x8c;
	for (u32 n = 0; n < 3; ++n)
	{
		wait_irqs(IRQ_SIO0, n + 1);
		IO(SIO0_MODE_CTRL) = 0x10110001;
		IO(SIO0_DATA) = 0x00;
		u32 polls = 0;
		while (!(IO16(SIO0_STAT) & 0x0002) && ++polls < WAIT_LIMIT)
			;
		ee_write(EE_SIO_DSR_BYTES + n, (u8)IO(SIO0_DATA));
	}
	IO8(SECURITY_SELECT) = 0x0c;
	IO(SIO0_MODE_CTRL) = 0x00010001;
	ee_write(EE_SIO_DSR_IRQS, (u8)IRQ_COUNT(IRQ_SIO0));
}

/* The second port only sends: its receive interrupt never comes, however
   long past the byte. */
static u32 sio1_irq_test(u32 pending)
{
	IRQ_COUNT(IRQ_SIO1) = 0;
	IO16(SIO1_BAUD) = 0x0088;
	IO(SIO1_MODE_CTRL) = 0x04010001;
	IO(SIO1_DATA) = 0xaa;
	wait_irqs(IRQ_SIO1, 1);
	pending = sio_step(pending, 8, SIO1_STAT, IRQ_SIO1);
	IO(SIO1_MODE_CTRL) = 0x04110001;
	pending = sio_step(pending, 9, SIO1_STAT, IRQ_SIO1);
	IO(SIO1_MODE_CTRL) = 0x08010001;
	IO(SIO1_DATA) = 0xaa;
	for (u32 i = 0; i < SIO_QUIET_READS; ++i)
		(void)IO16(SIO1_STAT);
	return sio_step(pending, 10, SIO1_STAT, IRQ_SIO1);
}

void timers_test(void)
{
	u32 const mask = IO(I_MASK);
	IO(I_MASK) = mask | 0x1f8; /* DMA, the counters and both serial ports */
	counter_test();
	dma_irq_test();
	u32 const pending = sio1_irq_test(sio0_irq_test());
	sio0_dsr_test();
	ee_write(EE_SIO_PENDING, (u8)pending);
	ee_write(EE_SIO_PENDING + 1, (u8)(pending >> 8));
	IO(I_MASK) = mask;
}
