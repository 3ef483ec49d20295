// An image compressed from bytes in memory, for the tests that build CD and
// A/V images through the compressor.
#ifndef VEXO_TESTS_LIB_UTIL_CHD_MEMORY_SOURCE_H
#define VEXO_TESTS_LIB_UTIL_CHD_MEMORY_SOURCE_H

#include "chd.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace vexo_chd_test {

class memory_source : public chd_file_compressor
{
public:
	explicit memory_source(std::vector<u8> bytes) : m_bytes(std::move(bytes)) { }

	// runs the compressor to its end
	chd_error compress_all()
	{
		compress_begin();
		double progress, ratio;
		chd_error err;
		do
			err = compress_continue(progress, ratio);
		while ((err == CHDERR_WALKING_PARENT) || (err == CHDERR_COMPRESSING));
		return err;
	}

protected:
	u32 read_source_data(void *dest, u64 offset, u32 length) override
	{
		if (offset >= m_bytes.size())
			return 0;
		u32 const count = u32(std::min<u64>(length, m_bytes.size() - offset));
		std::memcpy(dest, &m_bytes[offset], count);
		return count;
	}

private:
	std::vector<u8> m_bytes;
};

} // namespace vexo_chd_test

#endif // VEXO_TESTS_LIB_UTIL_CHD_MEMORY_SOURCE_H
