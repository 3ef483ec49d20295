// HTTP request heads as a client sends them. Input: the head, request line
// and header lines, read as the server reads it after "\r\n\r\n"; also the
// Content-Length and status-line helpers over the same bytes, and the checks
// of an opening WebSocket request.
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
		// the same head as an opening WebSocket request
		webpp::Connection connection;
		connection.method = request.method;
		connection.http_version = request.http_version;
		connection.headers = request.headers;
		int const refusal = webpp::handshake_refusal(connection);
		if ((refusal != 0) && (refusal != 400) && (refusal != 403) && (refusal != 426))
			std::abort();
		const std::string *const origin = webpp::find_header(request.headers, "Origin");
		if ((refusal == 0) && origin && !webpp::loopback_origin(*origin))
			std::abort();
	}
	if (size >= 2)
		(void)webpp::status_line(int(data[0]) * 4 + data[1] % 4);
	return 0;
}
