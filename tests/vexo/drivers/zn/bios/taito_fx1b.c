/* The Taito FX-1B board's module: the banked window's first and last words
   after reset and after selecting entries 1 and 3 (0x25 also raising the
   watchdog clock), FRAM byte 1 written at 0x1fb00002 and read back beside
   its odd neighbour, and the Zoom board's read-back. Then the SPU falls
   silent, both Zoom gains go to 0x3f and command 1 in the shared RAM with
   an interrupt starts the Zoom program's voice. Every vertical blank gives
   the watchdog its falling edge. */
#include "bios.h"

#define WINDOW 0x1f000000
#define WINDOW_LAST 0x1f7ffffc
#define FRAM 0x1fb00000
#define BANK_SELECT 0x1fb40000
#define ZOOM_DATA 0x1fb80000
#define ZOOM_ADDRESS 0x1fb80002
#define ZOOM_IRQ 0x1fba0000
#define ZOOM_IRQ_READ 0x1fbc0000
#define ZOOM_RAM 0x1fbe0000

#define WATCHDOG_CLOCK 0x20
#define ZOOM_GAIN_L 4
#define ZOOM_GAIN_R 5
#define ZOOM_FULL_GAIN 0x3f
/* shared RAM byte n is at ZOOM_RAM + 2n: the window's odd lanes are open */
#define ZOOM_COMMAND (ZOOM_RAM + 2 * 0x10)
#define SOUND_COMMAND 0x01

void board_test(void)
{
	ee_write_word(EE_BOARD + 0x00, IO(WINDOW));
	IO8(BANK_SELECT) = 0x25;
	ee_write_word(EE_BOARD + 0x04, IO(WINDOW));
	ee_write_word(EE_BOARD + 0x08, IO(WINDOW_LAST));
	IO8(BANK_SELECT) = 0x03;
	ee_write_word(EE_BOARD + 0x0c, IO(WINDOW));
	IO8(BANK_SELECT) = 0x00;

	IO8(FRAM + 2) = 0x5a;
	IO8(FRAM + 3) = 0xa5;
	ee_write_word(EE_BOARD + 0x10, IO(FRAM));
	ee_write_word(EE_BOARD + 0x14, IO16(ZOOM_IRQ_READ));

	spu_silence();
	IO16(ZOOM_ADDRESS) = ZOOM_GAIN_L;
	IO16(ZOOM_DATA) = ZOOM_FULL_GAIN;
	IO16(ZOOM_ADDRESS) = ZOOM_GAIN_R;
	IO16(ZOOM_DATA) = ZOOM_FULL_GAIN;
	IO8(ZOOM_COMMAND) = SOUND_COMMAND;
	IO16(ZOOM_IRQ) = 0;
}

const char *board_family(void)
{
	return "TAITO FX-1B";
}

/* the MB3773 resets the machine unless its clock falls every 5 s */
void board_vblank(void)
{
	IO8(BANK_SELECT) = WATCHDOG_CLOCK;
	IO8(BANK_SELECT) = 0x00;
}
