/* The players' controls as the board reads them, kept in the EEPROM and
   shown below the right half's drawing: a rectangle per bit of each
   player's port, a row per player, lit where the control is pressed. */
#include "bios.h"

#define PANEL_X 320
#define PANEL_Y 200
#define PANEL_W 320
#define PANEL_H 40
#define BIT_W 40
#define ROW_H 10
#define LAMP_INSET_X 8
#define LAMP_INSET_Y 2
#define LAMP_PRESSED 0x00ffffffu /* 0xBBGGRR */
#define LAMP_IDLE 0x00400000u

static const u32 s_player_ports[4] = { 0x1fa00000, 0x1fa00100, 0x1fa10000, 0x1fa10100 };

void input_test(void)
{
	IO(GP0) = 0xe3000000 | (PANEL_Y << 10) | PANEL_X;
	IO(GP0) = 0xe4000000 | ((PANEL_Y + PANEL_H - 1) << 10) | (PANEL_X + PANEL_W - 1);
	IO(GP0) = 0xe5000000;
	IO(GP0) = 0xe6000000;
	IO(GP0) = 0x02000000;
	IO(GP0) = (PANEL_Y << 16) | PANEL_X;
	IO(GP0) = (PANEL_H << 16) | PANEL_W;
	for (u32 player = 0; player < 4; ++player)
	{
		u32 const value = IO(s_player_ports[player]);
		ee_write(EE_PRESSED + player, (u8)value);
		for (u32 bit = 0; bit < 8; ++bit)
		{
			/* active low: a pressed control reads 0 */
			IO(GP0) = 0x60000000 | (((value >> bit) & 1) ? LAMP_IDLE : LAMP_PRESSED);
			IO(GP0) = ((PANEL_Y + ROW_H * player + LAMP_INSET_Y) << 16) | (PANEL_X + BIT_W * bit + LAMP_INSET_X);
			IO(GP0) = ((ROW_H - 2 * LAMP_INSET_Y) << 16) | (BIT_W - 2 * LAMP_INSET_X);
		}
	}
}
