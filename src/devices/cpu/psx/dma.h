// The PSX CPU's DMA controller: seven channels that hand blocks of main RAM
// to the handlers of the devices around the CPU, walk the GPU's linked
// lists, clear ordering tables and complete by timer.
#ifndef VEXO_DEVICES_CPU_PSX_DMA_H
#define VEXO_DEVICES_CPU_PSX_DMA_H

#include "device/devcb.h"
#include "device/device.h"
#include "memory/emumem.h"

#include "delegate.h"

DECLARE_DEVICE_TYPE(PSX_DMA, psxdma_device)

// Main RAM as a DMA handler sees it: every byte address is reduced into RAM,
// so no count or address a guest programs can reach past the array. Words
// are in host order (the host is little-endian like the guest).
class psxdma_ram
{
public:
	psxdma_ram() = default;
	// a size that is not a power of two is used up to its largest one
	psxdma_ram(u32 *base, u32 bytes);

	bool empty() const { return m_base == nullptr; }
	u32 *base() const { return m_base; }
	u32 bytes() const { return m_base ? m_mask + 1 : 0; }
	u32 words() const { return bytes() / 4; }
	u32 mask() const { return m_mask; }

	u32 read_word(u32 address) const { return m_base[(address & m_mask) >> 2]; }
	void write_word(u32 address, u32 data) const { m_base[(address & m_mask) >> 2] = data; }
	u16 read_half(u32 address) const { return u16(read_word(address) >> ((address & 2) * 8)); }

private:
	u32 *m_base = nullptr;
	u32 m_mask = 0;
};

class psxdma_device : public device_t
{
public:
	// RAM, the byte address already reduced into it, and a word count that
	// never exceeds RAM's words; the handler moves the whole block
	using handler = delegate<void (const psxdma_ram &, u32, u32)>;

	psxdma_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock);

	auto irq() { return irq_handler.bind(); }

	// configuration: device to RAM (read) and RAM to device (write)
	void install_read_handler(int channel, handler read);
	void install_write_handler(int channel, handler write);

	// main RAM, handed over at every CPU reset
	void set_ram(u32 *base, u32 bytes) { m_ram = psxdma_ram(base, bytes); }
	const psxdma_ram &ram() const { return m_ram; }

	u32 read(address_space &space, offs_t offset, u32 mem_mask = ~0U);
	void write(address_space &space, offs_t offset, u32 data, u32 mem_mask = ~0U);

protected:
	void device_start() override;
	void device_reset() override;
	void device_post_load() override;
	void device_timer(emu_timer &timer, u32 id, int param, void *ptr) override;

private:
	static constexpr int CHANNELS = 7;

	struct psx_dma_channel
	{
		u32 n_base = 0;
		u32 n_blockcontrol = 0;
		u32 n_channelcontrol = 0;
		emu_timer *timer = nullptr;
		handler dma_read_handler;
		handler dma_write_handler;
		u32 n_ticks = 0;
		u32 b_running = 0;
	};

	void start_check(int n, u32 control);
	void ordering_table_clear(u32 address, u64 size);
	void linked_list(int n);
	void dma_start_timer(int n, u32 ticks);
	void dma_stop_timer(int n);
	void dma_finished(int n);
	void dma_complete(int n);
	void dma_interrupt_update();
	void dicr_w(u32 data, u32 mem_mask);
	u32 handler_count(u64 size) const;

	psx_dma_channel m_channel[CHANNELS];
	psxdma_ram m_ram;
	u32 m_dpcp;
	u32 m_dicr;
	devcb_write_line irq_handler;
};

#endif // VEXO_DEVICES_CPU_PSX_DMA_H
