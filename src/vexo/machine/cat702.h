// The ZN boards' security chip: a three-wire serial link (select, clock,
// data in) and one data output. While selected it puts out one bit of an
// 8-bit state per falling clock edge and, on a rising edge with data in
// low, multiplies the state over GF(2) by a bit matrix of the current bit
// position, derived from the 8-byte key of the region named after its tag.
//
// The chip's own constants are not known, so the transform here is this
// project's, not the chip's: the initial state, the byte mixing and the rule
// that builds the position matrices from the key are defined in
// cat702.cpp and nowhere else. A real BIOS's check of the answers cannot
// pass with it.
#ifndef VEXO_VEXO_MACHINE_CAT702_H
#define VEXO_VEXO_MACHINE_CAT702_H

#include "device/devcb.h"
#include "device/devfind.h"
#include "device/device.h"

#include <array>

DECLARE_DEVICE_TYPE(CAT702, cat702_device)

class cat702_device : public device_t
{
public:
	// the project's transform, public for the tests and the models beside them
	static constexpr u8 INITIAL_STATE = 0x5a;
	static u8 byte_mixing(u8 state);

	cat702_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock = 0);

	auto dataout_handler() { return m_dataout_handler.bind(); }

	void write_select(int state);
	void write_clock(int state);
	void write_datain(int state);

	// the keyed step of one bit position, and one column of its matrix
	void apply_bit_sbox(int sel);
	u8 compute_sbox_coef(int sel, int bit) const;

	u8 state() const { return m_state; }
	const std::array<u8, 8> &key() const { return m_key; }

protected:
	void device_start() override;
	void device_post_load() override;

private:
	optional_memory_region m_region;
	std::array<u8, 8> m_key;
	int m_select;
	int m_clock;
	int m_datain;
	u8 m_state;
	u8 m_bit;
	devcb_write_line m_dataout_handler;
};

#endif // VEXO_VEXO_MACHINE_CAT702_H
