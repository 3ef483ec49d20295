// A barcode reader the machine polls: the digits of an EAN-13 or EAN-8 code
// (a 12-digit UPC-A code gets a leading 0) turn into the light and dark
// modules of the printed code, handed out one per poll between light
// margins, or the digits themselves one per read.
#ifndef VEXO_DEVICES_MACHINE_BCREADER_H
#define VEXO_DEVICES_MACHINE_BCREADER_H

#include "device/device.h"

DECLARE_DEVICE_TYPE(BARCODE_READER, barcode_reader_device)

class barcode_reader_device : public device_t
{
public:
	barcode_reader_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock = 0);

	// len 8, 12 or 13 of '0'-'9'; anything else is logged and ignored
	void write_code(const char *code, int len);
	// the next module, 1 = light; 0 once the scan has ended
	int read_pixel();
	// the next digit; 0 once all were read
	u8 read_code();

protected:
	void device_start() override;

private:
	void encode(int len);

	u8 m_byte_data[13];
	u8 m_pixel_data[100];
	int m_byte_length;
	int m_pixel_length;
	int m_byte_count;
	int m_pixel_count;
	int m_new_code;
};

#endif // VEXO_DEVICES_MACHINE_BCREADER_H
