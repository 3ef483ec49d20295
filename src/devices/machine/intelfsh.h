// Parallel NOR flash chips: 36 types over an 8-bit and a 16-bit base, all
// driven by one command state machine that takes the Intel/Sharp command set
// and the AMD/Fujitsu/SST unlock sequences alike. Erase and program change
// the array at once; a timer only delays the status a polling program sees.
// The array is the NVRAM file, raw, a 16-bit chip's words high byte first.
#ifndef VEXO_DEVICES_MACHINE_INTELFSH_H
#define VEXO_DEVICES_MACHINE_INTELFSH_H

#include "device/device.h"
#include "device/devfind.h"
#include "device/dinvram.h"
#include "memory/emumem.h"

#include <memory>

// Models a flash chip as one byte array plus a mode number that says what a read returns. A read
// enters through read_full, which adds the bank and serves the array directly in FM_READARRAY; in
// any other mode read_other produces the value. A write enters through write_full, and
// m_flash_mode carries the state from one access to the next. Each chip class derives from the
// 8-bit or 16-bit base and adds only a constructor, while a variant number passes up the chain to
// this class. The configuration fields and the array have to be set up before the first access.
class intelfsh_device : public device_t, public device_nvram_interface
{
public:
	// The numeric range does not give the data width. Values from 0x1000 up belong to 16-bit
	// chips, but 0x80B and 0x80E sit among the 8-bit ones and their classes also derive from the
	// 16-bit base. Take the width from m_bits, never from a comparison on the variant.
	enum : u32
	{
		FLASH_INTEL_28F016S5 = 0x800,
		FLASH_FUJITSU_29F160T = 0x801,
		FLASH_FUJITSU_29F016A = 0x802,
		FLASH_FUJITSU_29DL16X = 0x803,
		FLASH_FUJITSU_29LV002TC = 0x804,
		FLASH_ATMEL_29C010 = 0x805,
		FLASH_AMD_29F010 = 0x806,
		FLASH_AMD_29F040 = 0x807,
		FLASH_AMD_29F080 = 0x808,
		FLASH_AMD_29F400T = 0x809,
		FLASH_AMD_29F800T = 0x80A,
		FLASH_AMD_29F800B_16BIT = 0x80B,
		FLASH_AMD_29LV200T = 0x80C,
		FLASH_SHARP_LH28F016S = 0x80D,
		FLASH_SHARP_LH28F016S_16BIT = 0x80E,
		FLASH_INTEL_E28F008SA = 0x80F,
		FLASH_MACRONIX_29L001MC = 0x810,
		FLASH_MACRONIX_29LV160TMC = 0x811,
		FLASH_PANASONIC_MN63F805MNP = 0x812,
		FLASH_SANYO_LE26FV10N1TS = 0x813,
		FLASH_SST_28SF040 = 0x814,
		FLASH_SST_39SF040 = 0x815,
		FLASH_SST_39VF020 = 0x816,
		FLASH_SST_49LF020 = 0x817,
		FLASH_TMS_29F040 = 0x818,
		FLASH_SHARP_LH28F400 = 0x1000,
		FLASH_INTEL_E28F400B = 0x1001,
		FLASH_INTEL_TE28F160 = 0x1002,
		FLASH_SHARP_LH28F160S3 = 0x1003,
		FLASH_INTEL_TE28F320 = 0x1004,
		FLASH_SHARP_LH28F320BF = 0x1005,
		FLASH_INTEL_28F320J3D = 0x1006,
		FLASH_SPANSION_S29GL064S = 0x1007,
		FLASH_INTEL_28F320J5 = 0x1008,
		FLASH_SST_39VF400A = 0x1009,
		FLASH_ATMEL_49F4096 = 0x100A,
	};

	// offsets in access units: bytes on 8-bit chips, words on 16-bit chips;
	// array reads, the common case on a CPU's memory path, stay inline
	u32 read_full(u32 offset)
	{
		// A bank spans 0x10000 access units, so bank 1 with offset 0x1234 gives 0x11234. On a
		// 16-bit chip that step is 0x10000 words, or 128K bytes. The cast comes before the shift
		// so that the arithmetic is unsigned and an oversized sum wraps instead of overflowing a
		// signed value.
		u32 const off = offset + (u32(m_bank) << 16);
		if (m_flash_mode == FM_READARRAY)
			return read_array(off);
		// The offset handed on already contains the bank, so read_other must not add it again.
		return read_other(off);
	}
	void write_full(u32 offset, u32 data);

protected:
	// Protected, so only a derived chip class can be built. The variant is a plain u32 and the
	// enumerators above convert to it silently, which means the compiler will not object to a
	// number that names no chip.
	intelfsh_device(const machine_config &mconfig, device_type type, const char *tag, device_t *owner, u32 clock, u32 variant);

	// The inline read path uses m_data and m_size with no null or zero check, so both must be in
	// place before anything on the memory path can call read_full.
	void device_start() override;
	void device_timer(emu_timer &timer, u32 id, int param, void *ptr) override;

	void nvram_default() override;
	// The image needs no byte swapping on any host, because m_data is an array of bytes whose
	// order read_array fixes by hand. Changing that order would make existing saved images read
	// back with swapped words.
	void nvram_read(emu_file &file) override;
	void nvram_write(emu_file &file) override;

	// Test seam: a data width the chip table never gives, which the chip
	// neither reads nor programs.
	void set_data_width(u8 bits) { m_bits = bits; }

private:
	// FM_READARRAY is the one state the inline read tests for; the rest go to read_other. The
	// values after it are numbered by position, so inserting a state renumbers those below: a new
	// entry after FM_READID would move FM_READSTATUS from 2 to 3, the number FM_WRITEPART1 has
	// now. Anything that keeps the mode as a number across such a change would then land in a
	// different state.
	enum
	{
		FM_READARRAY = 0,
		FM_READID,
		FM_READSTATUS,
		FM_WRITEPART1,
		FM_CLEARPART1,
		FM_SETMASTER,
		FM_READAMDID1,
		FM_READAMDID2,
		FM_READAMDID3,
		FM_ERASEAMD1,
		FM_ERASEAMD2,
		FM_ERASEAMD3,
		FM_ERASEAMD4,
		FM_BYTEPROGRAM,
		FM_BANKSELECT,
		FM_WRITEPAGEATMEL
	};

	// every size is a power of two, so an offset past the end wraps
	u32 byte_index(u32 off) const { return ((m_bits == 16) ? (off << 1) : off) & u32(m_size - 1); }
	// Expects an offset with the bank already added. It ignores the mode, so it yields array
	// contents whatever state the chip is in.
	u32 read_array(u32 off) const
	{
		// With m_size 0x80000 the mask is 0x7FFFF. Word offset 0x3FFFF becomes byte 0x7FFFE, the
		// last word, and word offset 0x40000 becomes 0x80000, which masks back to 0.
		u32 const b = byte_index(off);
		if (m_bits == 8)
			return m_data[b];
		// The shift in byte_index leaves b even, and the size is a power of two, so b + 1 cannot
		// run past the end even for the last word. Bytes 0x12 and 0x34 combine to 0x1234
		// regardless of the host's byte order.
		if (m_bits == 16)
			return (u32(m_data[b]) << 8) | m_data[b + 1];
		// Any other width reads as zero without touching m_data.
		return 0;
	}
	u32 read_other(u32 off);
	// false, with nothing stored, for a width other than 8 or 16
	bool store(u32 off, u32 data);
	void erase(u32 start, u32 length);
	void command(u32 off, u8 c);
	void intel_block_erase(u32 off);
	void amd_command(u32 off, u8 c);
	void amd_erase(u32 off, u8 c);

	// configuration, from the chip table
	u32 m_variant;
	// Counted in bytes for both widths, since byte_index masks after converting words to bytes. It
	// must be a nonzero power of two: a zero would turn the mask into 0xFFFFFFFF and let every
	// offset through.
	s32 m_size;
	// This field, not the C++ base class, decides how offsets scale and how many bytes a read
	// joins. The two must agree: a 16-bit class configured with 8 here would return single bytes
	// through its u16 accessor.
	u8 m_bits;
	u32 m_addr_mask;
	u16 m_device_id;
	u8 m_maker_id;
	bool m_sectors_4k;
	bool m_sectors_16k;
	bool m_top_boot;
	// Eight bits wide, so 255 is the largest value it can hold; 256 would be stored as 0.
	// m_page_count has the same limit.
	u8 m_page_size;
	// An optional finder, so a machine may supply no region; test that it was found before using
	// its contents.
	optional_memory_region m_default_region;

	// run-time state
	std::unique_ptr<u8[]> m_data;
	u8 m_status;
	u32 m_erase_base;
	// Holds one of the FM_ values. It is an s32 because that enum has no name to declare a field
	// with.
	s32 m_flash_mode;
	bool m_flash_master_lock;
	// A plain pointer that this class's destructor does not free, unlike the array held by m_data.
	emu_timer *m_done_timer;
	// Counted in steps of 0x10000 access units, not bytes. A bank beyond the chip wraps like any
	// other offset: on an 8-bit chip of 0x80000 bytes, bank 8 reads the same data as bank 0.
	s32 m_bank;
	u8 m_page_count;
};

class intelfsh8_device : public intelfsh_device
{
protected:
	intelfsh8_device(const machine_config &mconfig, device_type type, const char *tag, device_t *owner, u32 clock, u32 variant)
		: intelfsh_device(mconfig, type, tag, owner, clock, variant)
	{
	}
};

// Narrowing to u16 in the accessor loses nothing for array data, as read_array builds at most two
// bytes. The accessor goes through read_full, so it follows the current mode and is not a plain
// view of the array.
class intelfsh16_device : public intelfsh_device
{
public:
	// the accessor address maps bind: the word at a word offset
	u16 read(offs_t offset) { return u16(read_full(offset)); }

protected:
	intelfsh16_device(const machine_config &mconfig, device_type type, const char *tag, device_t *owner, u32 clock, u32 variant)
		: intelfsh_device(mconfig, type, tag, owner, clock, variant)
	{
	}
};

// The pattern for all the chip classes below: the constructor takes no variant, so whoever
// configures a machine picks the chip by class alone, and the clock may be left out because it
// defaults to 0.
class intel_28f016s5_device : public intelfsh8_device
{
public:
	intel_28f016s5_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock = 0);
};

class fujitsu_29f160t_device : public intelfsh8_device
{
public:
	fujitsu_29f160t_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock = 0);
};

class fujitsu_29f016a_device : public intelfsh8_device
{
public:
	fujitsu_29f016a_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock = 0);
};

class fujitsu_29dl16x_device : public intelfsh8_device
{
public:
	fujitsu_29dl16x_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock = 0);
};

class fujitsu_29lv002tc_device : public intelfsh8_device
{
public:
	fujitsu_29lv002tc_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock = 0);
};

class atmel_29c010_device : public intelfsh8_device
{
public:
	atmel_29c010_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock = 0);
};

class amd_29f010_device : public intelfsh8_device
{
public:
	amd_29f010_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock = 0);
};

class amd_29f040_device : public intelfsh8_device
{
public:
	amd_29f040_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock = 0);
};

class amd_29f080_device : public intelfsh8_device
{
public:
	amd_29f080_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock = 0);
};

class amd_29f400t_device : public intelfsh8_device
{
public:
	amd_29f400t_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock = 0);
};

class amd_29f800t_device : public intelfsh8_device
{
public:
	amd_29f800t_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock = 0);
};

// Built on the 16-bit base, unlike its neighbours, so offset 1 here means bytes 2 and 3 of the
// array. On amd_29f800t_device offset 1 is simply byte 1.
class amd_29f800b_16bit_device : public intelfsh16_device
{
public:
	amd_29f800b_16bit_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock = 0);
};

class amd_29lv200t_device : public intelfsh8_device
{
public:
	amd_29lv200t_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock = 0);
};

class sharp_lh28f016s_device : public intelfsh8_device
{
public:
	sharp_lh28f016s_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock = 0);
};

// Separate from sharp_lh28f016s_device because the base class fixes the accessor and the meaning
// of an offset; swapping one for the other in a machine changes which bytes each address reaches.
class sharp_lh28f016s_16bit_device : public intelfsh16_device
{
public:
	sharp_lh28f016s_16bit_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock = 0);
};

class intel_e28f008sa_device : public intelfsh8_device
{
public:
	intel_e28f008sa_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock = 0);
};

class macronix_29l001mc_device : public intelfsh8_device
{
public:
	macronix_29l001mc_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock = 0);
};

class macronix_29lv160tmc_device : public intelfsh8_device
{
public:
	macronix_29lv160tmc_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock = 0);
};

class panasonic_mn63f805mnp_device : public intelfsh8_device
{
public:
	panasonic_mn63f805mnp_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock = 0);
};

class sanyo_le26fv10n1ts_device : public intelfsh8_device
{
public:
	sanyo_le26fv10n1ts_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock = 0);
};

class sst_28sf040_device : public intelfsh8_device
{
public:
	sst_28sf040_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock = 0);
};

class sst_39sf040_device : public intelfsh8_device
{
public:
	sst_39sf040_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock = 0);
};

class sst_39vf020_device : public intelfsh8_device
{
public:
	sst_39vf020_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock = 0);
};

class sst_49lf020_device : public intelfsh8_device
{
public:
	sst_49lf020_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock = 0);
};

class tms_29f040_device : public intelfsh8_device
{
public:
	tms_29f040_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock = 0);
};

// From here on every chip class uses the 16-bit base, so offsets are in words.
class sharp_lh28f400_device : public intelfsh16_device
{
public:
	sharp_lh28f400_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock = 0);
};

class intel_e28f400b_device : public intelfsh16_device
{
public:
	intel_e28f400b_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock = 0);
};

class intel_te28f160_device : public intelfsh16_device
{
public:
	intel_te28f160_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock = 0);
};

class sharp_lh28f160s3_device : public intelfsh16_device
{
public:
	sharp_lh28f160s3_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock = 0);
};

class intel_te28f320_device : public intelfsh16_device
{
public:
	intel_te28f320_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock = 0);
};

class sharp_lh28f320bf_device : public intelfsh16_device
{
public:
	sharp_lh28f320bf_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock = 0);
};

class intel_28f320j3d_device : public intelfsh16_device
{
public:
	intel_28f320j3d_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock = 0);
};

class spansion_s29gl064s_device : public intelfsh16_device
{
public:
	spansion_s29gl064s_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock = 0);
};

class intel_28f320j5_device : public intelfsh16_device
{
public:
	intel_28f320j5_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock = 0);
};

class sst_39vf400a_device : public intelfsh16_device
{
public:
	sst_39vf400a_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock = 0);
};

class atmel_49f4096_device : public intelfsh16_device
{
public:
	atmel_49f4096_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock = 0);
};

// One line for each chip class, pairing the upper-case type name used in machine configurations
// with its class. A new chip needs a variant value, a class on the base of the right width and a
// line here.
DECLARE_DEVICE_TYPE(INTEL_28F016S5, intel_28f016s5_device)
DECLARE_DEVICE_TYPE(FUJITSU_29F160T, fujitsu_29f160t_device)
DECLARE_DEVICE_TYPE(FUJITSU_29F016A, fujitsu_29f016a_device)
DECLARE_DEVICE_TYPE(FUJITSU_29DL16X, fujitsu_29dl16x_device)
DECLARE_DEVICE_TYPE(FUJITSU_29LV002TC, fujitsu_29lv002tc_device)
DECLARE_DEVICE_TYPE(ATMEL_29C010, atmel_29c010_device)
DECLARE_DEVICE_TYPE(AMD_29F010, amd_29f010_device)
DECLARE_DEVICE_TYPE(AMD_29F040, amd_29f040_device)
DECLARE_DEVICE_TYPE(AMD_29F080, amd_29f080_device)
DECLARE_DEVICE_TYPE(AMD_29F400T, amd_29f400t_device)
DECLARE_DEVICE_TYPE(AMD_29F800T, amd_29f800t_device)
DECLARE_DEVICE_TYPE(AMD_29F800B_16BIT, amd_29f800b_16bit_device)
DECLARE_DEVICE_TYPE(AMD_29LV200T, amd_29lv200t_device)
DECLARE_DEVICE_TYPE(SHARP_LH28F016S, sharp_lh28f016s_device)
DECLARE_DEVICE_TYPE(SHARP_LH28F016S_16BIT, sharp_lh28f016s_16bit_device)
DECLARE_DEVICE_TYPE(INTEL_E28F008SA, intel_e28f008sa_device)
DECLARE_DEVICE_TYPE(MACRONIX_29L001MC, macronix_29l001mc_device)
DECLARE_DEVICE_TYPE(MACRONIX_29LV160TMC, macronix_29lv160tmc_device)
DECLARE_DEVICE_TYPE(PANASONIC_MN63F805MNP, panasonic_mn63f805mnp_device)
DECLARE_DEVICE_TYPE(SANYO_LE26FV10N1TS, sanyo_le26fv10n1ts_device)
DECLARE_DEVICE_TYPE(SST_28SF040, sst_28sf040_device)
DECLARE_DEVICE_TYPE(SST_39SF040, sst_39sf040_device)
DECLARE_DEVICE_TYPE(SST_39VF020, sst_39vf020_device)
DECLARE_DEVICE_TYPE(SST_49LF020, sst_49lf020_device)
DECLARE_DEVICE_TYPE(TMS_29F040, tms_29f040_device)
DECLARE_DEVICE_TYPE(SHARP_LH28F400, sharp_lh28f400_device)
DECLARE_DEVICE_TYPE(INTEL_E28F400B, intel_e28f400b_device)
DECLARE_DEVICE_TYPE(INTEL_TE28F160, intel_te28f160_device)
DECLARE_DEVICE_TYPE(SHARP_LH28F160S3, sharp_lh28f160s3_device)
DECLARE_DEVICE_TYPE(INTEL_TE28F320, intel_te28f320_device)
DECLARE_DEVICE_TYPE(SHARP_LH28F320BF, sharp_lh28f320bf_device)
DECLARE_DEVICE_TYPE(INTEL_28F320J3D, intel_28f320j3d_device)
DECLARE_DEVICE_TYPE(SPANSION_S29GL064S, spansion_s29gl064s_device)
DECLARE_DEVICE_TYPE(INTEL_28F320J5, intel_28f320j5_device)
DECLARE_DEVICE_TYPE(SST_39VF400A, sst_39vf400a_device)
DECLARE_DEVICE_TYPE(ATMEL_49F4096, atmel_49f4096_device)

#endif // VEXO_DEVICES_MACHINE_INTELFSH_H
