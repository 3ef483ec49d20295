/* The test BIOS's view of the ZN board: register addresses, the places in
   the EEPROM where it leaves its results, and the helpers its modules share. */
#ifndef ZN_TEST_BIOS_H
#define ZN_TEST_BIOS_H

typedef unsigned char u8;
typedef unsigned short u16;
typedef unsigned int u32;

#define IO(address) (*(volatile u32 *)(address))
#define IO16(address) (*(volatile u16 *)(address))
#define IO8(address) (*(volatile u8 *)(address))

/* the CPU's own registers */
#define RAM_SIZE 0x1f801060
#define I_STAT 0x1f801070
#define I_MASK 0x1f801074
#define DPCR 0x1f8010f0
#define D2_MADR 0x1f8010a0
#define D2_BCR 0x1f8010a4
#define D2_CHCR 0x1f8010a8
#define D4_MADR 0x1f8010c0
#define D4_BCR 0x1f8010c4
#define D4_CHCR 0x1f8010c8
#define SIO0_DATA 0x1f801040
#define SIO0_STAT 0x1f801044
#define SIO0_MODE_CTRL 0x1f801048
#define SIO0_BAUD 0x1f80104e
#define GP0 0x1f801810
#define GP1 0x1f801814
#define SPU_VOICE0 0x1f801c00
#define SPU_VOICES 24
#define SPU_MAIN_VOLUME_LEFT 0x1f801d80
#define SPU_MAIN_VOLUME_RIGHT 0x1f801d82
#define SPU_REVERB_VOLUME_LEFT 0x1f801d84
#define SPU_REVERB_VOLUME_RIGHT 0x1f801d86
#define SPU_KEY_ON 0x1f801d88
#define SPU_TRANSFER_ADDRESS 0x1f801da6

/* the board's */
#define BOARD_BYTE 0x1fa10200
#define SECURITY_SELECT 0x1fa10300
#define EEPROM 0x1faf0000

/* the vertical blanks the exception handler has counted */
#define VBLANK_COUNT 0x1f8003fc
/* and the other sources' requests, a word per I_STAT bit (bit 0's unused) */
#define IRQ_COUNTS 0x1f800200
/* where bit 0's word is: an address the exception handler writes a
   halfword 0 to at every vertical blank, from the start of the core's
   tests on (a watchdog's kick); 0 for none */
#define VBLANK_WRITE IRQ_COUNTS
#define IRQ_COUNT(bit) IO(IRQ_COUNTS + 4 * (bit))

/* The results, by EEPROM address. The test seeds SEED_SIZE bytes at SEED
   and finds each one XOR DERIVED_XOR at DERIVED. */
#define EE_SEED 0x000
#define EE_SEED_SIZE 16
#define EE_DERIVED 0x010
#define EE_DERIVED_XOR 0xa5
#define EE_RAM_PASS 0x100 /* 1: the RAM test passed */
#define EE_BOARD_BYTE 0x101
#define EE_ROUND_TRIP 0x102 /* 1: the derived bytes read back */
#define EE_DONE 0x103 /* 0x5a once every step has run */
#define EE_PORTS 0x104 /* six words: P1, P2, SERVICE, SYSTEM, P3, P4 */
#define EE_MCU 0x11c /* three bytes */
#define EE_CAT702_1 0x120 /* eight answer bytes each */
#define EE_CAT702_2 0x128
#define EE_SPU 0x130 /* 1: the tone's DMA transfer ended */
#define EE_GPU 0x131 /* 1: the scene's linked list ended */
#define EE_SPU_SEQUENCE 0x132 /* 1: the SPU sequence's sound RAM transfers ended */
#define EE_SPU_LATE 0x133 /* its groups of writes found late or running late */
#define EE_VBLANKS 0x134 /* a word, kept up to date */
#define EE_BOARD 0x300 /* the board module's own results, up to 0xc8 bytes */
#define EE_MESH 0x1c0 /* 1: the GTE mesh ran */
#define EE_MESH_OT 0x1c1 /* 1: its ordering table's clear ended */
#define EE_MESH_LIST 0x1c2 /* 1: the table's linked list ended */
#define EE_MESH_FACES 0x1c3 /* the faces drawn */
#define EE_MESH_FLAG_RTPS 0x1c4 /* words of the first face drawn: FLAG after its RTPS, */
#define EE_MESH_SXY2 0x1c8 /* SXY2 then, */
#define EE_MESH_FLAG_NCDT 0x1cc /* FLAG after its NCDT, */
#define EE_MESH_OTZ 0x1d0 /* its OTZ */
#define EE_MESH_RGB2 0x1d4 /* and RGB2 after its NCDS */
#define EE_MDEC 0x1e0 /* 1: the MDEC frame ran */
#define EE_MDEC_IN 0x1e1 /* 1: its tables' and stream's transfers ended */
#define EE_MDEC_OUT 0x1e2 /* 1: its pixels' transfer ended */
#define EE_MDEC_STATUS 0x1e4 /* a word: the status then */
#define EE_COUNTERS 0x140 /* per counter case: its interrupts and its count, two halfwords */
/* the DMA and serial interrupt steps' counts, the DMA interrupt register's
   high half and the serial status's low byte after each, and a bit per
   serial step of its status bit 9 */
#define EE_DMA_IRQS 0x248
#define EE_DICR 0x250
#define EE_SIO_IRQS 0x260
#define EE_SIO_STATUS 0x26b
#define EE_SIO_PENDING 0x276
#define EE_SIO_DSR_IRQS 0x278 /* the MCU's DSR interrupts, and the bytes they announced */
#define EE_SIO_DSR_BYTES 0x279
#define EE_PRESSED 0x17c /* the four players' ports as the panel shows them */

#define CAT702_SEQUENCE_SIZE 8

void ee_write(u32 offset, u8 value);
void ee_write_word(u32 offset, u32 value);
u8 ee_read(u32 offset);
u8 dma_ended(u32 chcr); /* 1 once the channel's transfer ended */
/* CRC-32 as zlib's crc32 computes it: start from 0xffffffff, add bytes (a
   halfword's low byte first) and invert the result */
u32 crc32_byte(u32 crc, u8 byte);
u32 crc32_half(u32 crc, u16 half);
/* An ATA drive through a board's own register accesses: 1 once the status
   shows DRQ with BSY clear, 0 on ERR or when the drive never comes; and,
   after IDENTIFY DEVICE, its data read whole with words 1, 3 and 6
   (cylinders, heads, sectors) left as three EEPROM words from offset, 0s
   when no data came. */
u8 ata_wait_drq(u8 (*alt_status)(void));
void ata_identify_geometry(u8 (*alt_status)(void), u16 (*data)(void), u32 offset);
/* every voice, the main volume and the reverb's output at 0: the SPU only
   stores its main volume, so the voices must fall silent themselves */
void spu_silence(void);
/* spu_silence() once the board's sound board has a program to play, which
   only a game's ROM board brings: a root's is erased, its first word (read
   by the module) 0, and the core's tone then plays on */
void spu_hand_over(u32 rom_board_first_word);

/* the board module: checks its board's own hardware */
void board_test(void);
/* called first, before the core's tests; a module need not have it */
void board_start(void);
/* called by the core each time the vertical-blank count changes, for the
   board's periodic duties (a watchdog's edges) */
void board_vblank(void);
/* the board's family as the box right of the mesh names it, its words a
   line each; a module need not have it */
const char *board_family(void);

/* the root counters, and the DMA and serial interrupts */
void timers_test(void);
/* the players' pressed controls, drawn */
void input_test(void);

/* the SPU render script played frame by frame */
void spu_sequence_test(void);

/* the GTE mesh and the MDEC frame */
void mesh_test(void);
void mdec_test(void);

#endif
