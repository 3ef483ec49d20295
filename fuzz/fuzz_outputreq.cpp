// What clients send the output server, read as lines. Whatever the bytes,
// each line's answer is one of the requests or none, and only a line that
// starts with the request word (after separators) is ever a request; the
// requests and the verdict on the client do not depend on how the bytes
// were split between reads.
#include "fuzz_support.h"

#include "output_request.h"

#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
	const std::string_view bytes(reinterpret_cast<const char *>(data), size);
	const output_request request = parse_output_request(bytes);
	VEXO_FUZZ_CHECK(request >= output_request::none && request <= output_request::load);
	if (request != output_request::none)
	{
		const std::size_t word = bytes.find_first_not_of(" =");
		VEXO_FUZZ_CHECK(word != std::string_view::npos && bytes.compare(word, 12, "vexo_message") == 0);
	}

	std::vector<output_request> whole_requests;
	output_request_reader whole;
	const bool whole_reading = whole.feed(bytes, whole_requests);
	VEXO_FUZZ_CHECK(whole_requests.size() <= size / 14);

	// the first byte says where the reads split
	std::vector<output_request> split_requests;
	output_request_reader split;
	const std::size_t cut = size ? std::size_t(data[0]) % (size + 1) : 0;
	bool split_reading = split.feed(bytes.substr(0, cut), split_requests);
	split_reading = split.feed(bytes.substr(cut), split_requests) && split_reading;
	VEXO_FUZZ_CHECK(split_reading == whole_reading);
	VEXO_FUZZ_CHECK(split_requests == whole_requests);
	return 0;
}
