// The memory view: an address space, a memory region or a block of saved
// memory as a dump of hexadecimal or floating-point chunks with an address
// column and a text column, edited a hexadecimal digit at a time.
#ifndef VEXO_EMU_DEBUG_DVMEMORY_H
#define VEXO_EMU_DEBUG_DVMEMORY_H

#include "debugvw.h"

#include "memory/emumem.h"

#include "extfloat80.h"

#include <string>

class device_memory_interface;

class debug_view_memory_source : public debug_view_source
{
	friend class debug_view_memory;

public:
	address_space *space() const { return m_space; }

private:
	debug_view_memory_source(std::string &&name, address_space &space);
	debug_view_memory_source(std::string &&name, memory_region &region);
	debug_view_memory_source(std::string &&name, void *base, int element_size, int num_elements, int num_blocks, int block_stride);

	address_space *m_space = nullptr;
	device_memory_interface *m_memintf = nullptr;
	u8 *m_base = nullptr;
	u32 m_blocklength = 0;
	u32 m_numblocks = 0;
	u32 m_blockstride = 0;
	u32 m_offsetxor = 0;
	endianness_t m_endianness = ENDIANNESS_LITTLE;
	u8 m_prefsize = 1;
};

class debug_view_memory : public debug_view
{
public:
	debug_view_memory(running_machine &machine, debug_view_osd_update_func osdupdate, void *osdprivate);
	virtual ~debug_view_memory();

	// where a digit of memory is: the byte address of its chunk and the
	// digit's bit position inside the chunk
	struct cursor_pos
	{
		cursor_pos(offs_t address = 0, u8 shift = 0) : m_address(address), m_shift(shift) { }
		offs_t m_address;
		u8 m_shift;
	};

	const char *expression() const { return m_expression.string(); }
	u32 chunks_per_row() const { return m_chunks_per_row; }
	int get_data_format() const { return m_data_format; }
	bool reverse() const { return m_reverse_view; }
	bool ascii() const { return m_ascii_view; }
	bool physical() const { return m_no_translation; }
	u32 bytes_per_row() const { return m_bytes_per_row; }
	offs_t byte_offset() const { return m_byte_offset; }

	void set_expression(const std::string &expression);
	void set_chunks_per_row(u32 rowchunks);
	void set_data_format(int format);
	void set_reverse(bool reverse);
	void set_ascii(bool ascii);
	void set_physical(bool physical);

	cursor_pos get_cursor_pos(const debug_view_xy &cursor);
	void set_cursor_pos(cursor_pos pos);

	bool read(u8 size, offs_t offs, u64 &data);
	bool read(u8 size, offs_t offs, extFloat80M &data);
	bool read_chunk(offs_t address, int chunknum, u64 &chunkdata);
	void write(u8 size, offs_t offs, u64 data);

protected:
	virtual void view_update() override;
	virtual void view_notify(debug_view_notification type) override;
	virtual void view_char(int chval) override;
	virtual void view_click(const int button, const debug_view_xy &pos) override;

private:
	struct section
	{
		s32 m_pos;
		s32 m_width;
	};

	struct memory_view_pos
	{
		u8 m_spacing;
		u8 m_shift[24];
	};

	void enumerate_sources();
	bool needs_recompute();
	void recompute();
	// a byte count or address in the current source's address units, and back
	offs_t to_units(offs_t bytes) const;
	offs_t to_bytes(offs_t units) const;
	// a change of layout that keeps the cursor on its memory position
	template <typename T> void change_layout(T &field, T value);

	debug_view_expression m_expression;
	u32 m_chunks_per_row = 16;
	u8 m_bytes_per_chunk = 1;
	u8 m_steps_per_chunk = 1;
	int m_data_format = 1;
	bool m_reverse_view = false;
	bool m_ascii_view = true;
	bool m_no_translation = false;
	bool m_edit_enabled = true;
	offs_t m_maxaddr = 0;
	u32 m_bytes_per_row = 16;
	offs_t m_byte_offset = 0;
	std::string m_addrformat;
	section m_section[3] = { { 0, 10 }, { 10, 0 }, { 0, 0 } };

	static const memory_view_pos s_memory_pos_table[12];
};

#endif // VEXO_EMU_DEBUG_DVMEMORY_H
