// The table code all dispatch tables share, read and write, then the read
// dispatch tables of the 8-bit buses, every table size, both byte orders.
#include "emumem_hedr.ipp"

#include <algorithm>

//**************************************************************************
//  THE SHARED TABLE CODE
//**************************************************************************

namespace emu::detail {

dispatch_mapping_index &dispatch_mapping_index::current()
{
	thread_local dispatch_mapping_index index;
	return index;
}

void dispatch_mapping_index::reset()
{
	m_positions.clear();
	m_owner = nullptr;
	m_indexed = 0;
}


void dispatch_core::fill(handler_entry *handler, handler_entry::range init)
{
	handler->ref(int(m_count));
	std::fill_n(m_dispatch, m_count, handler);
	std::fill_n(m_ranges, m_count, init);
}

void dispatch_core::release()
{
	for (u32 entry = 0; entry != m_count; entry++)
		m_dispatch[entry]->unref();
}

void dispatch_core::enumerate_references(handler_entry::reflist &refs) const
{
	for (u32 entry = 0; entry != m_count; entry++)
		refs.add(m_dispatch[entry]);
}

// A row may reach beyond this table's window; the next row starts after it,
// and a sub-table hands back as soon as the rows leave its window.
void dispatch_core::dump_map(std::vector<memory_entry> &map) const
{
	offs_t cur = map.empty() ? 0 : (map.back().end + 1);
	offs_t const base = cur & m_up_mask;
	do
	{
		u32 const entry = slot_of(cur);
		if (m_dispatch[entry]->is_dispatch())
			m_ops.subtable_core(m_dispatch[entry]).dump_map(map);
		else
			map.push_back(memory_entry{ m_ranges[entry].start, m_ranges[entry].end, m_dispatch[entry] });
		cur = map.back().end + 1;
	}
	while (cur && ((cur & m_up_mask) == base));
}

handler_entry *dispatch_core::lookup(offs_t address, offs_t &start, offs_t &end) const
{
	u32 const entry = slot_of(address);
	if (m_dispatch[entry]->is_dispatch())
		return m_ops.subtable_core(m_dispatch[entry]).lookup(address, start, end);
	start = m_ranges[entry].start;
	end = m_ranges[entry].end;
	return m_dispatch[entry];
}


// Neighbours' records only ever shrink, and a cut stops at the first record
// already outside, so a fresh area pays for its cuts once.
void dispatch_core::range_cut_before(offs_t address, int start)
{
	VEXO_ASSERT((start >= 0) && (start <= int(m_count)), "a cut starts at most one past the last slot");
	while (--start >= 0)
	{
		if (m_dispatch[start]->is_dispatch())
		{
			dispatch_core &sub = m_ops.subtable_core(m_dispatch[start]);
			sub.range_cut_before(address, sub.count());
			return;
		}
		if (m_ranges[start].end <= address)
			return;
		m_ranges[start].end = address;
	}
}

void dispatch_core::range_cut_after(offs_t address, int start)
{
	VEXO_ASSERT((start >= -1) && (start < int(m_count)), "a cut starts at most one before the first slot");
	while (++start < int(m_count))
	{
		if (m_dispatch[start]->is_dispatch())
		{
			m_ops.subtable_core(m_dispatch[start]).range_cut_after(address, -1);
			return;
		}
		if (m_ranges[start].start >= address)
			return;
		m_ranges[start].start = address;
	}
}


// The copies a mirror sends down into one slot span [ostart, oend with every
// mirror bit below this table's field set]; the records around that slot
// must stop short of them as for any other population.
void dispatch_core::cut_around_slot(u32 entry, offs_t ostart, offs_t oend)
{
	range_cut_before(ostart - 1, int(entry));
	range_cut_after(oend + 1, int(entry));
}

dispatch_core &dispatch_core::subdispatch(u32 entry)
{
	VEXO_ASSERT(entry < m_count, "a sub-table hangs from a slot of its table");
	handler_entry *const cur = m_dispatch[entry];
	if (cur->is_dispatch())
		return m_ops.subtable_core(cur);

	// every sub-slot takes over the slot's handler and range
	handler_entry *const table = m_ops.make_subtable(m_space, m_ranges[entry], cur);
	cur->unref();
	m_dispatch[entry] = table;
	return m_ops.subtable_core(table);
}


//-------------------------------------------------
//  plain populations
//-------------------------------------------------

void dispatch_core::populate_nomirror_subdispatch(u32 entry, offs_t start, offs_t end, offs_t ostart, offs_t oend, handler_entry *handler)
{
	subdispatch(entry).populate_nomirror(start, end, ostart, oend, handler);
}

// The caller's reference goes to the first slot stored; every further slot,
// here or in a sub-table, adds its own.
void dispatch_core::populate_nomirror(offs_t start, offs_t end, offs_t ostart, offs_t oend, handler_entry *handler)
{
	u32 first = slot_of(start);
	u32 last = slot_of(end);
	// the references below count the slots from first to last
	VEXO_ASSERT(first <= last, "a range starts before it ends inside a table");
	range_cut_before(ostart - 1, int(first));
	range_cut_after(oend + 1, int(last));

	if (!m_last_level)
	{
		if (first == last)
		{
			if (!whole_slot(start, end))
			{
				populate_nomirror_subdispatch(first, start & m_low_mask, end & m_low_mask, ostart, oend, handler);
				return;
			}
			m_dispatch[first]->unref();
			m_dispatch[first] = handler;
			m_ranges[first].set(ostart, oend);
			return;
		}

		if (start & m_low_mask)
		{
			populate_nomirror_subdispatch(first, start & m_low_mask, m_low_mask, ostart, oend, handler);
			first++;
			if (first <= last)
				handler->ref();
		}
		if ((end & m_low_mask) != m_low_mask)
		{
			populate_nomirror_subdispatch(last, 0, end & m_low_mask, ostart, oend, handler);
			last--;
			if (first <= last)
				handler->ref();
		}
		if (first > last)
			return;
	}

	handler->ref(int(last - first));
	for (u32 entry = first; entry <= last; entry++)
	{
		// a sub-table goes here with everything it alone holds
		m_dispatch[entry]->unref();
		m_dispatch[entry] = handler;
		m_ranges[entry].set(ostart, oend);
	}
}

void dispatch_core::populate_mirror_subdispatch(u32 entry, offs_t start, offs_t end, offs_t ostart, offs_t oend, offs_t mirror, handler_entry *handler)
{
	subdispatch(entry).populate_mirror(start, end, ostart, oend, mirror, handler);
}

// The copies come in increasing address order: the offsets enumerate every
// combination of the mirror bits this table decodes, 0 first. Mirror bits
// below the table's field go down to the sub-table of the one slot the range
// then lies in.
void dispatch_core::populate_mirror(offs_t start, offs_t end, offs_t ostart, offs_t oend, offs_t mirror, handler_entry *handler)
{
	offs_t const hmirror = mirror & m_high_mask;
	offs_t const lmirror = m_last_level ? 0 : (mirror & m_low_mask);

	offs_t offset = 0;
	do
	{
		if (offset)
			handler->ref();
		if (lmirror)
		{
			cut_around_slot(slot_of(start | offset), ostart | offset, oend | offset | lmirror);
			populate_mirror_subdispatch(slot_of(start | offset), start & m_low_mask, end & m_low_mask, ostart | offset, oend | offset, lmirror, handler);
		}
		else
			populate_nomirror(start | offset, end | offset, ostart | offset, oend | offset, handler);
		offset = (offset - hmirror) & hmirror;
	}
	while (offset);
}


//-------------------------------------------------
//  sub-unit populations
//-------------------------------------------------

// Slots that held the same sub-unit handler, or none, and need the same unit
// key share one replacement.
void dispatch_core::mismatched_patch(const dispatch_units_population &population, u8 rkey, handler_entry *&target)
{
	u8 const ukey = population.ukeys[rkey & 3];
	handler_entry *const original = target->is_units() ? target : nullptr;
	handler_entry *replacement = m_ops.find_mapping(population.mappings, original, ukey);
	if (replacement)
		replacement->ref();
	else
	{
		replacement = m_ops.make_units(population.descriptor, ukey, m_space, original);
		m_ops.add_mapping(population.mappings, original, replacement, ukey);
	}
	target->unref();
	target = replacement;
}

// An upper slot holds many bus words; patched whole, they all take the lanes
// of the one unit key. When the range starts or ends inside a bus word of the
// slot, the first or last word takes fewer lanes than the others: such a slot
// is split so that every word gets its own key.
void dispatch_core::mismatched_slot(u32 entry, offs_t ostart, offs_t oend, const dispatch_units_population &population, u8 rkey)
{
	if (!m_last_level)
	{
		u8 const ukey = population.ukeys[rkey];
		bool const mixed = (population.ukeys[0] != ukey) || (population.ukeys[rkey & 1] != ukey) || (population.ukeys[rkey & 2] != ukey);
		if (m_dispatch[entry]->is_dispatch() || mixed)
		{
			subdispatch(entry).populate_mismatched_nomirror(0, m_low_mask, ostart, oend, population, rkey);
			return;
		}
	}
	mismatched_patch(population, rkey, m_dispatch[entry]);
	offs_t lo, hi;
	units_extent(ostart, oend, population, rkey, lo, hi);
	m_ranges[entry].intersect(lo, hi);
}

// A first or last word that takes other lanes than the words between them has
// a sub-unit handler of its own: neither its record nor theirs may reach over
// the other, or lookups and dumps would hand out the wrong handler there.
void dispatch_core::units_extent(offs_t ostart, offs_t oend, const dispatch_units_population &population, u8 rkey, offs_t &lo, offs_t &hi) const
{
	lo = ostart;
	hi = oend;
	offs_t const first_end = ostart | m_word_mask;
	offs_t const last_start = oend & ~m_word_mask;
	if (first_end >= last_start)
		return;
	if (population.ukeys[1] != population.ukeys[0])
	{
		if (rkey & 1)
			hi = first_end;
		else
			lo = first_end + 1;
	}
	if (population.ukeys[2] != population.ukeys[0])
	{
		if (rkey & 2)
			lo = last_start;
		else
			hi = std::min(hi, last_start - 1);
	}
}

void dispatch_core::populate_mismatched_nomirror_subdispatch(u32 entry, offs_t start, offs_t end, offs_t ostart, offs_t oend, const dispatch_units_population &population, u8 rkey)
{
	subdispatch(entry).populate_mismatched_nomirror(start, end, ostart, oend, population, rkey);
}

void dispatch_core::populate_mismatched_nomirror(offs_t start, offs_t end, offs_t ostart, offs_t oend, const dispatch_units_population &population, u8 rkey)
{
	dispatch_mapping_index::scope const running;
	u32 first = slot_of(start);
	u32 last = slot_of(end);
	range_cut_before(ostart - 1, int(first));
	range_cut_after(oend + 1, int(last));

	if (!m_last_level)
	{
		if (first == last)
		{
			if (whole_slot(start, end))
				mismatched_slot(first, ostart, oend, population, rkey);
			else
				populate_mismatched_nomirror_subdispatch(first, start & m_low_mask, end & m_low_mask, ostart, oend, population, rkey);
			return;
		}

		if (start & m_low_mask)
		{
			populate_mismatched_nomirror_subdispatch(first, start & m_low_mask, m_low_mask, ostart, oend, population, rkey & ~2);
			first++;
			rkey &= ~1;
		}
		if ((end & m_low_mask) != m_low_mask)
		{
			populate_mismatched_nomirror_subdispatch(last, 0, end & m_low_mask, ostart, oend, population, rkey & ~1);
			last--;
			rkey &= ~2;
		}
	}

	// the first-word flag only for the first slot, the last-word flag only for the last
	for (u32 entry = first; entry <= last; entry++)
	{
		u8 key = rkey;
		if (entry != first)
			key &= ~1;
		if (entry != last)
			key &= ~2;
		mismatched_slot(entry, ostart, oend, population, key);
	}
}

void dispatch_core::populate_mismatched_mirror_subdispatch(u32 entry, offs_t start, offs_t end, offs_t ostart, offs_t oend, offs_t mirror, const dispatch_units_population &population)
{
	subdispatch(entry).populate_mismatched_mirror(start, end, ostart, oend, mirror, population);
}

// every copy is a whole range with its own first and last word
void dispatch_core::populate_mismatched_mirror(offs_t start, offs_t end, offs_t ostart, offs_t oend, offs_t mirror, const dispatch_units_population &population)
{
	dispatch_mapping_index::scope const running;
	offs_t const hmirror = mirror & m_high_mask;
	offs_t const lmirror = m_last_level ? 0 : (mirror & m_low_mask);

	offs_t offset = 0;
	do
	{
		if (lmirror)
		{
			cut_around_slot(slot_of(start | offset), ostart | offset, oend | offset | lmirror);
			populate_mismatched_mirror_subdispatch(slot_of(start | offset), start & m_low_mask, end & m_low_mask, ostart | offset, oend | offset, lmirror, population);
		}
		else
			populate_mismatched_nomirror(start | offset, end | offset, ostart | offset, oend | offset, population, 3);
		offset = (offset - hmirror) & hmirror;
	}
	while (offset);
}


//-------------------------------------------------
//  passthrough populations
//-------------------------------------------------

// The newest passthrough always goes outermost, in front of whatever the slot
// held, taps included.
void dispatch_core::passthrough_patch(const dispatch_passthrough_population &population, handler_entry *&target)
{
	handler_entry *const original = target;
	handler_entry *replacement = m_ops.find_mapping(population.mappings, original, 0);
	if (replacement)
		replacement->ref();
	else
	{
		replacement = m_ops.instantiate(population.prototype, original);
		m_ops.add_mapping(population.mappings, original, replacement, 0);
	}
	// the original lives on behind the replacement
	target->unref();
	target = replacement;
}

void dispatch_core::passthrough_slot(u32 entry, offs_t ostart, offs_t oend, const dispatch_passthrough_population &population)
{
	if (m_dispatch[entry]->is_dispatch())
	{
		m_ops.subtable_core(m_dispatch[entry]).populate_passthrough_nomirror(0, m_low_mask, ostart, oend, population);
		return;
	}
	passthrough_patch(population, m_dispatch[entry]);
	m_ranges[entry].intersect(ostart, oend);
}

void dispatch_core::populate_passthrough_nomirror_subdispatch(u32 entry, offs_t start, offs_t end, offs_t ostart, offs_t oend, const dispatch_passthrough_population &population)
{
	subdispatch(entry).populate_passthrough_nomirror(start, end, ostart, oend, population);
}

void dispatch_core::populate_passthrough_nomirror(offs_t start, offs_t end, offs_t ostart, offs_t oend, const dispatch_passthrough_population &population)
{
	dispatch_mapping_index::scope const running;
	u32 first = slot_of(start);
	u32 last = slot_of(end);
	range_cut_before(ostart - 1, int(first));
	range_cut_after(oend + 1, int(last));

	if (!m_last_level)
	{
		if (first == last)
		{
			if (whole_slot(start, end))
				passthrough_slot(first, ostart, oend, population);
			else
				populate_passthrough_nomirror_subdispatch(first, start & m_low_mask, end & m_low_mask, ostart, oend, population);
			return;
		}

		if (start & m_low_mask)
		{
			populate_passthrough_nomirror_subdispatch(first, start & m_low_mask, m_low_mask, ostart, oend, population);
			first++;
		}
		if ((end & m_low_mask) != m_low_mask)
		{
			populate_passthrough_nomirror_subdispatch(last, 0, end & m_low_mask, ostart, oend, population);
			last--;
		}
	}

	for (u32 entry = first; entry <= last; entry++)
		passthrough_slot(entry, ostart, oend, population);
}

void dispatch_core::populate_passthrough_mirror_subdispatch(u32 entry, offs_t start, offs_t end, offs_t ostart, offs_t oend, offs_t mirror, const dispatch_passthrough_population &population)
{
	subdispatch(entry).populate_passthrough_mirror(start, end, ostart, oend, mirror, population);
}

void dispatch_core::populate_passthrough_mirror(offs_t start, offs_t end, offs_t ostart, offs_t oend, offs_t mirror, const dispatch_passthrough_population &population)
{
	dispatch_mapping_index::scope const running;
	offs_t const hmirror = mirror & m_high_mask;
	offs_t const lmirror = m_last_level ? 0 : (mirror & m_low_mask);

	offs_t offset = 0;
	do
	{
		if (lmirror)
		{
			cut_around_slot(slot_of(start | offset), ostart | offset, oend | offset | lmirror);
			populate_passthrough_mirror_subdispatch(slot_of(start | offset), start & m_low_mask, end & m_low_mask, ostart | offset, oend | offset, lmirror, population);
		}
		else
			populate_passthrough_nomirror(start | offset, end | offset, ostart | offset, oend | offset, population);
		offset = (offset - hmirror) & hmirror;
	}
	while (offset);
}


//-------------------------------------------------
//  detach
//-------------------------------------------------

// Range records stay as they are, and so do sub-tables.
void dispatch_core::detach(const std::unordered_set<handler_entry *> &handlers)
{
	for (u32 entry = 0; entry != m_count; entry++)
	{
		handler_entry *cur = m_dispatch[entry];
		if (cur->is_dispatch())
		{
			m_ops.subtable_core(cur).detach(handlers);
			continue;
		}
		// a group that tapped a range twice sits in front of itself: all of it goes
		while (cur->is_passthrough() && handlers.contains(cur))
		{
			handler_entry *const next = m_ops.subhandler(cur);
			next->ref();
			m_dispatch[entry] = next;
			cur->unref();
			cur = next;
		}
		if (cur->is_passthrough())
			m_ops.detach_chain(cur, handlers);
	}
}

} // namespace emu::detail


//**************************************************************************
//  THE 8-BIT TABLES
//**************************************************************************


#define VEXO_INSTANTIATE_READ_DISPATCH(H, W, S, E) template class handler_entry_read_dispatch<H, W, S, E>;
#define VEXO_INSTANTIATE_READ_DISPATCH_SHAPE(W, S, E) \
	template class handler_entry_read_dispatch_base<W, S, E>; \
	VEXO_DISPATCH_HIGHBITS(VEXO_INSTANTIATE_READ_DISPATCH, W, S, E)
VEXO_INSTANTIATE_READ_DISPATCH_SHAPE(0, 0, ENDIANNESS_LITTLE)
VEXO_INSTANTIATE_READ_DISPATCH_SHAPE(0, 1, ENDIANNESS_LITTLE)
VEXO_INSTANTIATE_READ_DISPATCH_SHAPE(0, 0, ENDIANNESS_BIG)
VEXO_INSTANTIATE_READ_DISPATCH_SHAPE(0, 1, ENDIANNESS_BIG)
#undef VEXO_INSTANTIATE_READ_DISPATCH_SHAPE
#undef VEXO_INSTANTIATE_READ_DISPATCH
