// Small handlers and helpers for the dispatch table tests: leaves that answer
// a constant (and remember what reached them), a reference audit over a set
// of roots, and map dumps.
#ifndef VEXO_TESTS_EMU_MEMORY_DISPATCH_SUPPORT_H
#define VEXO_TESTS_EMU_MEMORY_DISPATCH_SUPPORT_H

#include "memory/emumem.h"

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace memory_dispatch_test {

template <int Width, int AddrShift, endianness_t Endian>
class read_leaf : public handler_entry_read<Width, AddrShift, Endian>
{
public:
	using uX = typename handler_entry_read<Width, AddrShift, Endian>::uX;

	read_leaf(address_space *space, uX value, std::string name, bool *destroyed = nullptr)
		: handler_entry_read<Width, AddrShift, Endian>(space, 0), m_value(value), m_name(std::move(name)), m_destroyed(destroyed)
	{
	}

	uX read(offs_t offset, uX mem_mask) const override
	{
		m_last_offset = offset;
		m_last_mask = mem_mask;
		++m_calls;
		return m_value;
	}
	std::string name() const override { return m_name; }

	uX value() const { return m_value; }

	mutable offs_t m_last_offset = ~offs_t(0);
	mutable uX m_last_mask = 0;
	mutable int m_calls = 0;

protected:
	~read_leaf() override
	{
		if (m_destroyed)
			*m_destroyed = true;
	}

private:
	uX m_value;
	std::string m_name;
	bool *m_destroyed;
};

template <int Width, int AddrShift, endianness_t Endian>
class write_leaf : public handler_entry_write<Width, AddrShift, Endian>
{
public:
	using uX = typename handler_entry_write<Width, AddrShift, Endian>::uX;

	struct access
	{
		offs_t offset;
		uX data;
		uX mask;

		bool operator==(const access &) const = default;
	};

	write_leaf(address_space *space, std::string name) : handler_entry_write<Width, AddrShift, Endian>(space, 0), m_name(std::move(name)) { }

	void write(offs_t offset, uX data, uX mem_mask) const override { m_accesses.push_back(access{ offset, data, mem_mask }); }
	std::string name() const override { return m_name; }

	mutable std::vector<access> m_accesses;

protected:
	~write_leaf() override = default;

private:
	std::string m_name;
};

// Recounts every reference reachable from roots (each holding one reference
// of the test's) and ends the program on a difference, as the space's own
// audit does.
inline void audit(std::initializer_list<const handler_entry *> roots)
{
	handler_entry::reflist refs;
	for (const handler_entry *root : roots)
		refs.add(root);
	refs.propagate();
	refs.check();
}

inline std::vector<memory_entry> dump(const handler_entry &root)
{
	std::vector<memory_entry> map;
	root.dump_map(map);
	return map;
}

// the rows of a dump, handler by handler
inline bool same_rows(const std::vector<memory_entry> &map, const std::vector<memory_entry> &expected)
{
	if (map.size() != expected.size())
		return false;
	for (std::size_t i = 0; i != map.size(); ++i)
	{
		if ((map[i].start != expected[i].start) || (map[i].end != expected[i].end) || (map[i].entry != expected[i].entry))
			return false;
	}
	return true;
}

} // namespace memory_dispatch_test

#endif // VEXO_TESTS_EMU_MEMORY_DISPATCH_SUPPORT_H
