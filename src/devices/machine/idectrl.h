// Host-side IDE controllers over the two-drive ATA bus: 16-bit and 32-bit
// register paths, and a 32-bit controller with the PC-style bus-master DMA
// engine that walks a table of physical region descriptors in host memory.
#ifndef VEXO_DEVICES_MACHINE_IDECTRL_H
#define VEXO_DEVICES_MACHINE_IDECTRL_H

#include "bus/ata/ataintf.h"

#include "device/devfind.h"
#include "memory/emumem.h"

DECLARE_DEVICE_TYPE(IDE_CONTROLLER, ide_controller_device)
DECLARE_DEVICE_TYPE(IDE_CONTROLLER_32, ide_controller_32_device)
DECLARE_DEVICE_TYPE(BUS_MASTER_IDE_CONTROLLER, bus_master_ide_controller_device)

// host offset n covers bus registers 2n and 2n+1
class ide_controller_device : public abstract_ata_interface_device
{
public:
	ide_controller_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock = 0);

	u16 read_cs0(offs_t offset, u16 mem_mask = 0xffff);
	u16 read_cs1(offs_t offset, u16 mem_mask = 0xffff);
	void write_cs0(offs_t offset, u16 data, u16 mem_mask = 0xffff);
	void write_cs1(offs_t offset, u16 data, u16 mem_mask = 0xffff);

protected:
	ide_controller_device(const machine_config &mconfig, device_type type, const char *tag, device_t *owner, u32 clock);
};

// host offset n covers bus registers 4n to 4n+3, one per byte lane
class ide_controller_32_device : public abstract_ata_interface_device
{
public:
	ide_controller_32_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock = 0);

	u32 read_cs0(offs_t offset, u32 mem_mask = 0xffffffff);
	u32 read_cs1(offs_t offset, u32 mem_mask = 0xffffffff);
	void write_cs0(offs_t offset, u32 data, u32 mem_mask = 0xffffffff);
	void write_cs1(offs_t offset, u32 data, u32 mem_mask = 0xffffffff);

protected:
	ide_controller_32_device(const machine_config &mconfig, device_type type, const char *tag, device_t *owner, u32 clock);

private:
	template <bool Cs1> u32 read_lanes(offs_t offset, u32 mem_mask);
	template <bool Cs1> void write_lanes(offs_t offset, u32 data, u32 mem_mask);
};

class bus_master_ide_controller_device : public ide_controller_32_device
{
public:
	bus_master_ide_controller_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock = 0);

	// the memory the engine moves sector data to and from
	template <typename T> void set_bus_master_space(T &&tag, int spacenum) { m_dma_space.set_tag(std::forward<T>(tag), spacenum); }

	u32 bmdma_r(address_space &space, offs_t offset, u32 mem_mask = 0xffffffff);
	void bmdma_w(address_space &space, offs_t offset, u32 data, u32 mem_mask = 0xffffffff);

protected:
	void device_start() override;
	void set_irq(int state) override;
	void set_dmarq(int state) override;

private:
	void execute_dma();

	required_address_space m_dma_space;
	u8 m_dma_address_xor;
	u32 m_dma_address;
	u32 m_dma_bytes_left;
	u32 m_dma_descriptor;
	u8 m_dma_last_buffer;
	u8 m_bus_master_command;
	u8 m_bus_master_status;
	u32 m_bus_master_descriptor;
	int m_irq;
	int m_dmarq;
	// a burst is being moved; a request change inside it is left to that burst
	bool m_dma_running;
};

#endif // VEXO_DEVICES_MACHINE_IDECTRL_H
