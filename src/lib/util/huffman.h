// Canonical, length-limited Huffman coding of small alphabets, with the code
// lengths stored in a run-length form or a Huffman-coded form.
#ifndef VEXO_LIB_UTIL_HUFFMAN_H
#define VEXO_LIB_UTIL_HUFFMAN_H

#include "bitstream.h"
#include "coretypes.h"

#include <array>

enum huffman_error
{
	HUFF_OK = 0,
	HUFF_MAXBITS_OVER_LIMIT,
	HUFF_BAD_TREE_DATA,
	HUFF_INPUT_SHORT,
	HUFF_OUTPUT_FULL,
	HUFF_INCONSISTENT_LENGTHS
};

class huffman_context_base
{
public:
	struct node_t
	{
		node_t *m_parent;
		u32 m_count;
		u32 m_weight;
		u32 m_numbits;      // the code value; the symbol number while a tree is built
		u8 m_bits;          // code length, 0 when the symbol is unused
	};

	// lookup entries: (symbol << 5) | length
	using lookup_value = u16;

	// Throws HUFF_MAXBITS_OVER_LIMIT above 24 bits. The sort list (encoding
	// only) holds 2 x numcodes pointers, so tree building allocates nothing.
	huffman_context_base(u32 numcodes, u8 maxbits, lookup_value *lookup, u32 *histo, node_t *nodes, node_t **sortlist = nullptr);

	huffman_error import_tree_rle(bitstream_in &bitbuf);
	huffman_error import_tree_huffman(bitstream_in &bitbuf);
	huffman_error export_tree_rle(bitstream_out &bitbuf);
	huffman_error export_tree_huffman(bitstream_out &bitbuf);

	huffman_error compute_tree_from_histo();

	u32 read_symbol(bitstream_in &bitbuf) const
	{
		lookup_value const lookup = m_lookup[bitbuf.peek_bits(m_maxbits)];
		bitbuf.skip_bits(lookup & 0x1f);
		return lookup >> 5;
	}

	void write_symbol(bitstream_out &bitbuf, u32 symbol) const
	{
		node_t const &node = m_huffnode[symbol];
		bitbuf.write_bits(node.m_numbits, node.m_bits);
	}

	u8 code_length(u32 symbol) const { return m_huffnode[symbol].m_bits; }
	u32 code_value(u32 symbol) const { return m_huffnode[symbol].m_numbits; }

protected:
	int build_tree(u32 totaldata, u32 totalweight);
	huffman_error assign_canonical_codes();
	void build_lookup_table();
	void write_rle_tree_bits(bitstream_out &bitbuf, int value, int repcount, int numbits);
	static bool tree_node_compare(const node_t *a, const node_t *b);

	u32 m_numcodes;
	u8 m_maxbits;
	u8 m_prevdata;
	int m_rleremaining;
	lookup_value *m_lookup;
	u32 *m_datahisto;
	node_t *m_huffnode;
	node_t **m_sortlist;
};

namespace huffman_detail {

// the arrays live in a base built before the context that points at them
template <int NumCodes, int MaxBits>
struct encode_storage
{
	std::array<u32, NumCodes> m_datahisto_array{};
	std::array<huffman_context_base::node_t, NumCodes * 2> m_huffnode_array{};
	std::array<huffman_context_base::node_t *, NumCodes * 2> m_sortlist_array{};
};

template <int NumCodes, int MaxBits>
struct decode_storage
{
	// cleared so that uncovered patterns name symbol 0
	std::array<huffman_context_base::lookup_value, 1 << MaxBits> m_lookup_array{};
	std::array<huffman_context_base::node_t, NumCodes> m_huffnode_array{};
};

} // namespace huffman_detail

template <int NumCodes, int MaxBits>
class huffman_encode_context : private huffman_detail::encode_storage<NumCodes, MaxBits>, public huffman_context_base
{
	using storage = huffman_detail::encode_storage<NumCodes, MaxBits>;

public:
	huffman_encode_context() : huffman_context_base(NumCodes, MaxBits, nullptr, storage::m_datahisto_array.data(), storage::m_huffnode_array.data(), storage::m_sortlist_array.data()) { }

	void clear_histogram() { storage::m_datahisto_array.fill(0); }
	void count_symbol(u32 symbol) { storage::m_datahisto_array[symbol]++; }
};

template <int NumCodes, int MaxBits>
class huffman_decode_context : private huffman_detail::decode_storage<NumCodes, MaxBits>, public huffman_context_base
{
	using storage = huffman_detail::decode_storage<NumCodes, MaxBits>;

public:
	huffman_decode_context() : huffman_context_base(NumCodes, MaxBits, storage::m_lookup_array.data(), nullptr, storage::m_huffnode_array.data()) { }
};

class huffman_8bit_encoder : public huffman_encode_context<256, 16>
{
public:
	huffman_error encode(const u8 *source, u32 slength, u8 *dest, u32 dlength, u32 &complength);
};

class huffman_8bit_decoder : public huffman_decode_context<256, 16>
{
public:
	huffman_error decode(const u8 *source, u32 slength, u8 *dest, u32 dlength);
};

#endif // VEXO_LIB_UTIL_HUFFMAN_H
