// Client requests to the output server, as one read brings them. Whatever
// the text, the answer is one of the requests or none, it depends on nothing
// past the first zero byte, and only a text that starts with the request
// word (after separators) is ever a request.
#include "fuzz_support.h"

#include "output_request.h"

#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
	const char *const text = reinterpret_cast<const char *>(data);
	const output_request request = parse_output_request(text, size);
	VEXO_FUZZ_CHECK(request >= output_request::none && request <= output_request::load);

	// the server reads into a terminated buffer: what follows a zero byte is not there
	const std::string terminated(text, ::strnlen(text, size));
	VEXO_FUZZ_CHECK(parse_output_request(terminated.c_str(), terminated.size()) == request);

	if (request != output_request::none)
	{
		const std::size_t word = terminated.find_first_not_of(" =");
		VEXO_FUZZ_CHECK(word != std::string::npos && terminated.compare(word, 12, "vexo_message") == 0);
	}
	return 0;
}
