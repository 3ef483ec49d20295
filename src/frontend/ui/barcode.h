// The barcode reader menu: digits typed into the "New Barcode:" row are sent
// to the reader when they make an EAN-8, UPC-A or EAN-13 code.
#ifndef VEXO_FRONTEND_UI_BARCODE_H
#define VEXO_FRONTEND_UI_BARCODE_H

#include "ui/devctrl.h"

#include "machine/bcreader.h"

#include <string>

namespace ui {

class menu_barcode_reader : public menu_device_control<barcode_reader_device>
{
public:
	menu_barcode_reader(vexo_ui_manager &mui, render_container &container, barcode_reader_device *device);
	~menu_barcode_reader() override;

	const std::string &barcode_buffer() const { return m_barcode_buffer; }

protected:
	void populate(float &customtop, float &custombottom) override;
	void handle() override;

private:
	std::string m_barcode_buffer;
};

} // namespace ui

#endif // VEXO_FRONTEND_UI_BARCODE_H
