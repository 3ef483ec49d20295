// HTTP request heads as a client sends them. Input: the head, request line
// and header lines, read as the server reads it after "\r\n\r\n"; also the
// Content-Length and status-line helpers over the same bytes.
#include "fuzz_support.h"

#include "webpp.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
	std::string_view const head(reinterpret_cast<const char *>(data), size);
	webpp::Request request;
	if (webpp::parse_request(head, request))
	{
		if (const std::string *const length = webpp::find_header(request.headers, "Content-Length"))
		{
			std::uint64_t value = 0;
			if (webpp::parse_content_length(*length, value) && (length->find_first_not_of(" \t0123456789") != std::string::npos))
				std::abort();
		}
		(void)webpp::find_header(request.headers, "Upgrade");
		(void)webpp::find_header(request.headers, "Sec-WebSocket-Key");
	}
	if (size >= 2)
		(void)webpp::status_line(int(data[0]) * 4 + data[1] % 4);
	return 0;
}
