// Canonical Huffman codes: tree building under a length limit, code
// assignment, the decoding table and the two stored forms of the lengths.
#include "huffman.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Lengths up to 24 fit the five-bit length field of a lookup entry and the 33 counters in
// assign_canonical_codes.
constexpr u32 MAX_SUPPORTED_BITS = 24;

// the small alphabet of the Huffman-coded length form: run token, lengths + 1
constexpr int SMALL_CODES = 24;
// The small code's own lengths are stored in three bits with 7 as the end mark, so none may exceed
// 6.
constexpr int SMALL_MAXBITS = 6;

int rle_field_bits(u8 maxbits)
{
	// The field must hold any length up to maxbits: 5 bits reach 31, 4 reach 15 and 3 reach 7.
	// Reader and writer both take the width from here.
	return (maxbits >= 16) ? 5 : (maxbits >= 8) ? 4 : 3;
}

int significant_bits(u32 value)
{
	// Gives 0 for 0, and 8 for 247.
	int bits = 0;
	while (value)
	{
		bits++;
		value >>= 1;
	}
	return bits;
}

} // anonymous namespace


huffman_context_base::huffman_context_base(u32 numcodes, u8 maxbits, lookup_value *lookup, u32 *histo, node_t *nodes, node_t **sortlist)
	: m_numcodes(numcodes)
	, m_maxbits(maxbits)
	, m_prevdata(0)
	, m_rleremaining(0)
	, m_lookup(lookup)
	, m_datahisto(histo)
	, m_huffnode(nodes)
	, m_sortlist(sortlist)
{
	if (maxbits > MAX_SUPPORTED_BITS)
		throw HUFF_MAXBITS_OVER_LIMIT;
	// Length 0 means unused, so a new context starts without codes. build_tree sets up the nodes
	// beyond numcodes as it takes them.
	std::memset(m_huffnode, 0, sizeof(node_t) * numcodes);
}

huffman_error huffman_context_base::import_tree_rle(bitstream_in &bitbuf)
{
	int const numbits = rle_field_bits(m_maxbits);
	u32 curnode = 0;
	while (curnode < m_numcodes)
	{
		int nodebits = bitbuf.read_bits(numbits);
		// The value 1 is an escape. Followed by another 1 it means a single length of 1; followed
		// by a length and n it means n + 3 codes of that length. So 1, 0, 7 marks ten codes as
		// unused.
		if (nodebits != 1)
		{
			m_huffnode[curnode++].m_bits = u8(nodebits);
			continue;
		}
		nodebits = bitbuf.read_bits(numbits);
		if (nodebits == 1)
		{
			m_huffnode[curnode++].m_bits = 1;
			continue;
		}
		u32 const repcount = bitbuf.read_bits(numbits) + 3;
		// Rejects a run that would write past the last node.
		if (repcount > m_numcodes - curnode)
			return HUFF_BAD_TREE_DATA;
		for (u32 i = 0; i < repcount; i++)
			m_huffnode[curnode++].m_bits = u8(nodebits);
	}

	huffman_error const error = assign_canonical_codes();
	if (error != HUFF_OK)
		return error;
	build_lookup_table();
	return bitbuf.overflowed() ? HUFF_INPUT_SHORT : HUFF_OK;
}

huffman_error huffman_context_base::import_tree_huffman(bitstream_in &bitbuf)
{
	huffman_decode_context<SMALL_CODES, SMALL_MAXBITS> smallhuff;
	// The small code comes first: the length of symbol 0, the index of the first stored length
	// less 1, then lengths until a 7.
	smallhuff.m_huffnode[0].m_bits = u8(bitbuf.read_bits(3));
	int const start = bitbuf.read_bits(3) + 1;
	int count = 0;
	for (int index = 1; index < SMALL_CODES; index++)
	{
		// Once count is 7 it is not read again, so all remaining symbols become unused.
		if (index < start || count == 7)
		{
			smallhuff.m_huffnode[index].m_bits = 0;
			continue;
		}
		count = bitbuf.read_bits(3);
		smallhuff.m_huffnode[index].m_bits = (count == 7) ? 0 : u8(count);
	}

	huffman_error error = smallhuff.assign_canonical_codes();
	if (error != HUFF_OK)
		return error;
	smallhuff.build_lookup_table();

	// Must match the width computed in export_tree_huffman, or the streams drift apart. For 256
	// codes it is 8 bits.
	int const fieldbits = significant_bits((m_numcodes > 9) ? m_numcodes - 9 : 0);
	u32 last = 0;
	u32 curcode = 0;
	while (curcode < m_numcodes)
	{
		u32 const value = smallhuff.read_symbol(bitbuf);
		if (value != 0)
		{
			// Symbol 0 is the run token, so lengths are stored one higher.
			last = value - 1;
			m_huffnode[curcode++].m_bits = u8(last);
			continue;
		}
		// Field values 0 to 6 mean 2 to 8 repeats of the last length; 7 means 9 plus a further
		// field.
		u32 count = bitbuf.read_bits(3) + 2;
		if (count == 7 + 2)
			count += bitbuf.read_bits(fieldbits);
		// A run reaching past the alphabet is cut off without an error.
		for ( ; count != 0 && curcode < m_numcodes; count--)
			m_huffnode[curcode++].m_bits = u8(last);
	}

	error = assign_canonical_codes();
	if (error != HUFF_OK)
		return error;
	build_lookup_table();
	return bitbuf.overflowed() ? HUFF_INPUT_SHORT : HUFF_OK;
}

huffman_error huffman_context_base::export_tree_rle(bitstream_out &bitbuf)
{
	int const numbits = rle_field_bits(m_maxbits);
	// No length equals this value, so the first code always opens a new run.
	int lastval = ~0;
	int repcount = 0;
	for (u32 curcode = 0; curcode < m_numcodes; curcode++)
	{
		int const newval = m_huffnode[curcode].m_bits;
		if (newval == lastval)
		{
			repcount++;
			continue;
		}
		if (repcount != 0)
			write_rle_tree_bits(bitbuf, lastval, repcount, numbits);
		lastval = newval;
		repcount = 1;
	}
	// The loop writes a run only when the length changes, so the last one is still pending.
	write_rle_tree_bits(bitbuf, lastval, repcount, numbits);
	return bitbuf.overflowed() ? HUFF_OUTPUT_FULL : HUFF_OK;
}

huffman_error huffman_context_base::export_tree_huffman(bitstream_out &bitbuf)
{
	// small symbols, each run token followed by its count less 2
	std::array<u16, 2 * 2048> rle;
	u32 rleitems = 0;
	huffman_encode_context<SMALL_CODES, SMALL_MAXBITS> smallhuff;

	int lastval = ~0;
	int repcount = 0;
	auto const flush_repeats = [&] ()
	{
		// A single repeat is cheaper as a second literal; two or more become the token and a
		// count. The count is not a small symbol and stays out of the histogram.
		if (repcount == 1)
		{
			smallhuff.count_symbol(lastval + 1);
			rle[rleitems++] = u16(lastval + 1);
		}
		else if (repcount > 1)
		{
			smallhuff.count_symbol(0);
			rle[rleitems++] = 0;
			rle[rleitems++] = u16(repcount - 2);
		}
	};
	u32 const numcodes = std::min<u32>(m_numcodes, 2048);
	for (u32 curcode = 0; curcode < numcodes; curcode++)
	{
		int const newval = m_huffnode[curcode].m_bits;
		if (newval == lastval)
		{
			repcount++;
			continue;
		}
		flush_repeats();
		lastval = newval;
		// The first length of a run goes out as a literal, so repcount covers only those after it.
		// Four lengths of 5 become 6, 0, 1.
		smallhuff.count_symbol(newval + 1);
		rle[rleitems++] = u16(newval + 1);
		repcount = 0;
	}
	flush_repeats();

	huffman_error const error = smallhuff.compute_tree_from_histo();
	if (error != HUFF_OK)
		return error;

	int first_non_zero = 31;
	int last_non_zero = 0;
	for (int index = 1; index < SMALL_CODES; index++)
	{
		if (smallhuff.m_huffnode[index].m_bits != 0)
		{
			if (first_non_zero == 31)
				first_non_zero = index;
			last_non_zero = index;
		}
	}
	// The start index is stored less 1 in three bits, so it can be at most 8. A later first symbol
	// just has zero lengths written before it.
	first_non_zero = std::min(first_non_zero, 8);

	bitbuf.write_bits(smallhuff.m_huffnode[0].m_bits, 3);
	bitbuf.write_bits(first_non_zero - 1, 3);
	for (int index = first_non_zero; index <= last_non_zero; index++)
		bitbuf.write_bits(smallhuff.m_huffnode[index].m_bits, 3);
	bitbuf.write_bits(7, 3);

	int const fieldbits = significant_bits((m_numcodes > 9) ? m_numcodes - 9 : 0);
	for (u32 index = 0; index < rleitems; index++)
	{
		u32 const symbol = rle[index];
		smallhuff.write_symbol(bitbuf, symbol);
		if (symbol != 0)
			continue;
		// Steps over the count so that the loop does not take it for a symbol.
		u32 const count = rle[++index];
		if (count < 7)
		{
			bitbuf.write_bits(count, 3);
		}
		else
		{
			bitbuf.write_bits(7, 3);
			bitbuf.write_bits(count - 7, fieldbits);
		}
	}
	return bitbuf.overflowed() ? HUFF_OUTPUT_FULL : HUFF_OK;
}

huffman_error huffman_context_base::compute_tree_from_histo()
{
	u64 sdatacount = 0;
	for (u32 i = 0; i < m_numcodes; i++)
		sdatacount += m_datahisto[i];

	// binary search on the total weight until the longest code fits
	u64 lowerweight = 0;
	u64 upperweight = sdatacount * 2;
	while (true)
	{
		// A lower total weight flattens the scaled counts and so shortens the longest code. The
		// first trial equals sdatacount, which leaves the counts unscaled and is accepted at once
		// if it fits.
		u64 const curweight = (upperweight + lowerweight) / 2;
		int const curmaxbits = build_tree(u32(sdatacount), u32(curweight));
		if (curmaxbits <= m_maxbits)
		{
			lowerweight = curweight;
			// The loop is left only straight after a build that fits, so the nodes hold a usable
			// tree.
			if ((curweight == sdatacount) || (upperweight - lowerweight <= 1))
				break;
		}
		else
		{
			upperweight = curweight;
		}
	}
	return assign_canonical_codes();
}

bool huffman_context_base::tree_node_compare(const node_t *a, const node_t *b)
{
	// Heaviest first, ties by lower symbol number, which m_numbits holds during building. This
	// makes the order, and so the code lengths, repeatable.
	if (a->m_weight != b->m_weight)
		return a->m_weight > b->m_weight;
	if ((a != b) && (a->m_numbits == b->m_numbits))
		std::fputs("identical node sort keys, should not happen!\n", stderr);
	return a->m_numbits < b->m_numbits;
}

int huffman_context_base::build_tree(u32 totaldata, u32 totalweight)
{
	std::memset(m_huffnode, 0, sizeof(node_t) * m_numcodes);
	u32 listitems = 0;
	for (u32 curcode = 0; curcode < m_numcodes; curcode++)
	{
		if (m_datahisto[curcode] == 0)
			continue;
		node_t &node = m_huffnode[curcode];
		m_sortlist[listitems++] = &node;
		node.m_count = m_datahisto[curcode];
		node.m_numbits = curcode;
		node.m_weight = u32(u64(node.m_count) * u64(totalweight) / u64(totaldata));
		// Weight 0 marks an unused symbol further down, so a rare symbol scaled to nothing must be
		// raised to 1 to get a code.
		if (node.m_weight == 0)
			node.m_weight = 1;
	}
	std::sort(m_sortlist, m_sortlist + listitems, tree_node_compare);

	// Parent nodes come from behind the symbols. Merging n symbols takes n - 1 of them, which the
	// doubled node array can hold.
	u32 nextalloc = m_numcodes;
	while (listitems > 1)
	{
		node_t &node1 = *m_sortlist[--listitems];
		node_t &node0 = *m_sortlist[--listitems];
		node_t &newnode = m_huffnode[nextalloc++];
		newnode.m_parent = nullptr;
		newnode.m_count = 0;
		newnode.m_numbits = 0;
		newnode.m_bits = 0;
		newnode.m_weight = node0.m_weight + node1.m_weight;
		node0.m_parent = &newnode;
		node1.m_parent = &newnode;

		// Keeps the list in descending order, so the two lightest nodes are at its end. The new
		// node goes behind those of equal weight.
		u32 curitem = 0;
		while (curitem < listitems && newnode.m_weight <= m_sortlist[curitem]->m_weight)
			curitem++;
		std::memmove(&m_sortlist[curitem + 1], &m_sortlist[curitem], (listitems - curitem) * sizeof(m_sortlist[0]));
		m_sortlist[curitem] = &newnode;
		listitems++;
	}

	int maxbits = 0;
	for (u32 curcode = 0; curcode < m_numcodes; curcode++)
	{
		node_t &node = m_huffnode[curcode];
		node.m_numbits = 0;
		node.m_bits = 0;
		if (node.m_weight == 0)
			continue;
		int bits = 0;
		for (const node_t *cur = &node; cur->m_parent; cur = cur->m_parent)
			bits++;
		// A lone symbol is its own root at depth 0, but still needs one bit to be written.
		if (bits == 0)
			bits = 1;
		node.m_bits = u8(bits);
		maxbits = std::max(maxbits, bits);
	}
	return maxbits;
}

huffman_error huffman_context_base::assign_canonical_codes()
{
	u32 bithisto[33] = { 0 };
	for (u32 curcode = 0; curcode < m_numcodes; curcode++)
	{
		node_t const &node = m_huffnode[curcode];
		if (node.m_bits > m_maxbits)
			return HUFF_INCONSISTENT_LENGTHS;
		bithisto[node.m_bits]++;
	}

	u32 curstart = 0;
	for (int codelen = 32; codelen > 0; codelen--)
	{
		// Works from the longest codes up, each pair sharing one prefix a bit shorter. An odd
		// total leaves a code without a partner, and more than 2 at length 1 means too many codes.
		u32 const total = curstart + bithisto[codelen];
		if ((codelen != 1) && (total & 1))
			return HUFF_INCONSISTENT_LENGTHS;
		if ((codelen == 1) && (total > 2))
			return HUFF_INCONSISTENT_LENGTHS;
		// The counter now becomes the next code value. Lengths 1, 2, 2 start at 0 for length 2 and
		// 1 for length 1, giving the codes 1, 00 and 01.
		bithisto[codelen] = curstart;
		curstart = total >> 1;
	}

	for (u32 curcode = 0; curcode < m_numcodes; curcode++)
	{
		node_t &node = m_huffnode[curcode];
		if (node.m_bits > 0)
			node.m_numbits = bithisto[node.m_bits]++;
	}
	return HUFF_OK;
}

void huffman_context_base::build_lookup_table()
{
	for (u32 curcode = 0; curcode < m_numcodes; curcode++)
	{
		node_t const &node = m_huffnode[curcode];
		if (node.m_bits == 0)
			continue;
		lookup_value const value = lookup_value((curcode << 5) | (node.m_bits & 0x1f));
		int const shift = m_maxbits - node.m_bits;
		// Each pattern of m_maxbits bits that begins with the code gets the entry. With 16 bits,
		// the one-bit code 1 fills 32768 to 65535.
		u32 const first = node.m_numbits << shift;
		u32 const last = ((node.m_numbits + 1) << shift) - 1;
		std::fill(&m_lookup[first], &m_lookup[last] + 1, value);
	}
}

void huffman_context_base::write_rle_tree_bits(bitstream_out &bitbuf, int value, int repcount, int numbits)
{
	while (repcount > 0)
	{
		if (value == 1)
		{
			bitbuf.write_bits(1, numbits);
			bitbuf.write_bits(1, numbits);
			repcount--;
		}
		else if (repcount <= 2)
		{
			bitbuf.write_bits(value, numbits);
			repcount--;
		}
		else
		{
			// A run too long for the field is split. With 5-bit fields, 40 repeats go out as 34
			// and then 6.
			int const cur = std::min(repcount - 3, (1 << numbits) - 1);
			bitbuf.write_bits(1, numbits);
			bitbuf.write_bits(value, numbits);
			bitbuf.write_bits(cur, numbits);
			repcount -= cur + 3;
		}
	}
}


huffman_error huffman_8bit_encoder::encode(const u8 *source, u32 slength, u8 *dest, u32 dlength, u32 &complength)
{
	// Counts from an earlier call would otherwise distort this code, so the encoder can be reused.
	clear_histogram();
	for (u32 i = 0; i < slength; i++)
		count_symbol(source[i]);
	huffman_error error = compute_tree_from_histo();
	if (error != HUFF_OK)
		return error;

	bitstream_out bitbuf(dest, dlength);
	error = export_tree_huffman(bitbuf);
	if (error != HUFF_OK)
		return error;
	for (u32 i = 0; i < slength; i++)
		write_symbol(bitbuf, source[i]);
	// Set even when the output proved too small, so complength counts only if HUFF_OK is returned.
	complength = bitbuf.flush_to_bytes();
	return bitbuf.overflowed() ? HUFF_OUTPUT_FULL : HUFF_OK;
}

huffman_error huffman_8bit_decoder::decode(const u8 *source, u32 slength, u8 *dest, u32 dlength)
{
	bitstream_in bitbuf(source, slength);
	huffman_error const error = import_tree_huffman(bitbuf);
	if (error != HUFF_OK)
		return error;
	// The stream carries no symbol count, so dlength must be the original length. Running out of
	// input is detected only after the loop, when dest has already been written.
	for (u32 i = 0; i < dlength; i++)
		dest[i] = u8(read_symbol(bitbuf));
	return bitbuf.overflowed() ? HUFF_INPUT_SHORT : HUFF_OK;
}
