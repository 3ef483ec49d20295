// The disassembly buffer: one device's code as its disassembler reads it
// during one debugger operation, with the byte sources behind it, the PC
// arithmetic listings step by and the text of PCs and data.
#ifndef VEXO_EMU_DEBUG_DEBUGBUF_H
#define VEXO_EMU_DEBUG_DEBUGBUF_H

#include "coretypes.h"

#include "disasmintf.h"

#include <cstddef>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

class address_space;
class device_memory_interface;
class device_t;

class debug_disasm_buffer
{
public:
	// A cached window of one logical address space, read raw through the
	// device's translation or through another buffer and the disassembler's
	// decryption. Everything read stays cached for the buffer's life.
	class debug_data_buffer : public util::disasm_interface::data_buffer
	{
	public:
		explicit debug_data_buffer(const util::disasm_interface &intf);
		~debug_data_buffer() override = default;

		debug_data_buffer(const debug_data_buffer &) = delete;
		debug_data_buffer &operator=(const debug_data_buffer &) = delete;

		u8 r8(offs_t pc) const override;
		u16 r16(offs_t pc) const override;
		u32 r32(offs_t pc) const override;
		u64 r64(offs_t pc) const override;

		void set_source(address_space &space);
		void set_source(debug_data_buffer &back, bool opcode);
		bool active() const { return m_space || m_back; }
		address_space *get_underlying_space() const { return m_space; }

		std::string data_to_string(offs_t pc, offs_t size) const;
		// appends; clearing is the caller's business
		void data_get(offs_t pc, offs_t size, std::vector<u8> &data) const;

		// drops the window, keeping the storage, so the next read fills
		// afresh from the source
		void discard_cache() const { m_used = 0; m_window_start = m_window_end = 0; }

	private:
		// The methods are plain functions taking the buffer: one buffer is
		// built per traced instruction, so choosing them allocates nothing.
		using delta_function = u64 (*)(u64 units);
		using fill_function = void (*)(const debug_data_buffer &buffer, offs_t start, u64 units);
		using read8_function = u8 (*)(const debug_data_buffer &buffer, offs_t pc);
		using read16_function = u16 (*)(const debug_data_buffer &buffer, offs_t pc);
		using read32_function = u32 (*)(const debug_data_buffer &buffer, offs_t pc);
		using read64_function = u64 (*)(const debug_data_buffer &buffer, offs_t pc);
		using string_function = std::string (*)(const debug_data_buffer &buffer, offs_t pc, offs_t size);
		using get_function = void (*)(const debug_data_buffer &buffer, offs_t pc, offs_t size, std::vector<u8> &data);
		using wrap_function = offs_t (*)(const debug_data_buffer &buffer, offs_t pc, offs_t step);

		struct methods;
		friend struct methods;

		void setup_methods();
		void fill(offs_t start, offs_t size) const;
		[[noreturn]] void missing_method(const char *name) const;

		// the cache: bytes [m_front, m_front + m_used) of m_storage hold the
		// window, with room kept in front so that walking backwards stays linear
		u8 *cache_at(u64 offset) const { return m_storage.data() + m_front + offset; }
		void cache_insert_front(u64 bytes) const;
		void cache_resize(u64 bytes) const;
		void grow(offs_t start, offs_t end) const;

		const util::disasm_interface &m_disassembler;
		delta_function m_delta_to_bytes = nullptr;
		fill_function m_fill_method = nullptr;
		read8_function m_read8_method = nullptr;
		read16_function m_read16_method = nullptr;
		read32_function m_read32_method = nullptr;
		read64_function m_read64_method = nullptr;
		string_function m_data_to_string_method = nullptr;
		get_function m_data_get_method = nullptr;
		wrap_function m_wrap_step_method = nullptr;
		address_space *m_space = nullptr;
		debug_data_buffer *m_back = nullptr;
		bool m_opcode = true;
		offs_t m_page_mask = 0;
		offs_t m_pc_mask = 0;
		// the addresses the fills step by: misaligned requests widen to it
		offs_t m_fill_step = 1;
		mutable offs_t m_window_start = 0;
		mutable offs_t m_window_end = 0;
		mutable std::vector<u8> m_storage;
		mutable std::size_t m_front = 0;
		mutable std::size_t m_used = 0;
	};

	explicit debug_disasm_buffer(device_t &device);
	~debug_disasm_buffer();

	debug_disasm_buffer(const debug_disasm_buffer &) = delete;
	debug_disasm_buffer &operator=(const debug_disasm_buffer &) = delete;

	void disassemble(offs_t pc, std::string &instruction, offs_t &next_pc, offs_t &size, u32 &info) const;
	u32 disassemble_info(offs_t pc) const;
	std::string pc_to_string(offs_t pc) const { return m_pc_to_string_method(*this, pc); }
	std::string data_to_string(offs_t pc, offs_t size, bool opcode) const;
	void data_get(offs_t pc, offs_t size, bool opcode, std::vector<u8> &data) const;

	// for a buffer kept across changes of memory: the next reads see what
	// memory holds then
	void discard_cache() const
	{
		m_raw_buffer.discard_cache();
		m_opcode_buffer.discard_cache();
		m_param_buffer.discard_cache();
	}

	// a listing's next address: past the end of a page comes the next page
	offs_t next_pc(offs_t pc, offs_t step) const { return m_next_pc_method(*this, pc, step); }
	// the CPU's own next address: the PC wraps inside its page
	offs_t next_pc_wrap(offs_t pc, offs_t step) const { return m_next_pc_wrap_method(*this, pc, step); }

private:
	using step_function = offs_t (*)(const debug_disasm_buffer &buffer, offs_t pc, offs_t step);
	using text_function = std::string (*)(const debug_disasm_buffer &buffer, offs_t pc);

	struct pc_methods;
	friend struct pc_methods;

	const debug_data_buffer &params_source() const { return m_param_buffer.active() ? m_param_buffer : m_opcode_buffer; }
	u32 run_disassembler(offs_t pc, std::string *instruction) const;

	util::disasm_interface &m_disassembler;
	device_memory_interface *m_memory;
	// one text stream for every instruction of the buffer's life: making a
	// stream (its locale) costs more than the line it holds
	mutable std::unique_ptr<std::ostringstream> m_stream;
	step_function m_next_pc_method = nullptr;
	step_function m_next_pc_wrap_method = nullptr;
	text_function m_pc_to_string_method = nullptr;
	debug_data_buffer m_raw_buffer;
	debug_data_buffer m_opcode_buffer;
	debug_data_buffer m_param_buffer;
	u32 m_flags = 0;
	offs_t m_page_mask = 0;
	offs_t m_pc_mask = 0;
	// PC text: digits of the fields from the highest, and the page bits
	bool m_octal = false;
	int m_digits[3] = { 0, 0, 0 };
	u32 m_page_bits = 0;
	u32 m_page2_bits = 0;
};

#endif // VEXO_EMU_DEBUG_DEBUGBUF_H
