// WebSocket frames from a client: the frame reader's loop over a buffer of
// received bytes, head by head, each payload unmasked and checked as UTF-8.
// Every verdict must hold for the bytes it was made from.
#include "fuzz_support.h"

#include "webpp.h"

#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
	std::vector<std::uint8_t> buffer(data, data + size);
	std::size_t start = 0;
	while (start < buffer.size())
	{
		webpp::frame_head head;
		auto const result = webpp::parse_frame_head(buffer.data() + start, buffer.size() - start, head);
		if (result == webpp::frame_head::INCOMPLETE)
		{
			if (head.needed <= buffer.size() - start)
				std::abort();
			break;
		}
		if (result != webpp::frame_head::COMPLETE)
			break;
		if ((head.length > webpp::MAX_FRAME_BYTES) || (head.needed != head.header_size + head.length))
			std::abort();
		std::uint8_t *const payload = buffer.data() + start + head.header_size;
		webpp::unmask(payload, std::size_t(head.length), head.mask);
		// text checked in two pieces, cut anywhere, as in one
		webpp::utf8_check whole, split;
		bool const valid = whole.feed(payload, std::size_t(head.length)) && whole.complete();
		std::size_t const cut = head.length ? std::size_t(payload[0]) % std::size_t(head.length) : 0;
		bool const valid_split = split.feed(payload, cut) && split.feed(payload + cut, std::size_t(head.length) - cut) && split.complete();
		if (valid != valid_split)
			std::abort();
		std::uint8_t echo[10];
		std::size_t const header = webpp::build_frame_header(std::uint8_t(0x80 | (head.first_byte & 0x0f)), head.length, echo);
		if ((header != 2) && (header != 4) && (header != 10))
			std::abort();
		start += head.needed;
	}
	return 0;
}
