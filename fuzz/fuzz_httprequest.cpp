// HTTP request heads as a client sends them. Input: bytes as they come on a
// connection: the head is measured as the server measures it, parsed, and
// checked as the server checks it before a body; also the Content-Length,
// percent-decoding and status-line helpers over the same bytes, and the
// checks of an opening WebSocket request.
#include "fuzz_support.h"

#include "webpp.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
	std::string_view const bytes(reinterpret_cast<const char *>(data), size);
	std::size_t const measured = webpp::head_size(bytes);
	if ((measured != std::string_view::npos) && ((measured > size) || (bytes[measured - 1] != '\n')))
		std::abort();
	std::string_view const head = (measured == std::string_view::npos) ? bytes : bytes.substr(0, measured);
	webpp::Request request;
	int refusal = -1;
	bool const parsed = webpp::parse_request(head, request, &refusal);
	if (parsed != (refusal == 0) || (!parsed && (refusal != 400) && (refusal != 414) && (refusal != 501) && (refusal != 505)))
		std::abort();
	if (parsed)
	{
		// no value keeps white space at its ends or a byte that could end a line
		for (const auto &header : request.headers)
		{
			const std::string &value = header.second;
			if (!value.empty() && ((value.front() == ' ') || (value.back() == ' ') || (value.front() == '\t') || (value.back() == '\t')))
				std::abort();
			if (value.find_first_of(std::string("\r\n\0", 3)) != std::string::npos)
				std::abort();
		}
		std::uint64_t length = 0;
		int const refused = webpp::request_refusal(request, length);
		if ((refused == 0) && (length > webpp::MAX_BODY_BYTES))
			std::abort();
		std::string decoded;
		if (webpp::percent_decode(request.path, decoded) && (decoded.size() > request.path.size()))
			std::abort();
		// a route's path is the decoded part before the query
		if (webpp::route_path(request.path, decoded) && (decoded.size() > request.path.size()))
			std::abort();
		if (request.path.size() > webpp::MAX_TARGET_BYTES)
			std::abort();
		// the same head as an opening WebSocket request
		webpp::Connection connection;
		connection.method = request.method;
		connection.http_version = request.http_version;
		connection.headers = request.headers;
		int const handshake = webpp::handshake_refusal(connection);
		if ((handshake != 0) && (handshake != 400) && (handshake != 403) && (handshake != 426))
			std::abort();
		const std::string *const origin = webpp::find_header(request.headers, "Origin");
		if ((handshake == 0) && origin && !webpp::loopback_origin(*origin))
			std::abort();
		if (const std::string *const host = webpp::find_header(request.headers, "Host"))
		{
			(void)webpp::loopback_host(*host);
			// a Host taken has a port of five digits at most
			if ((refused != 400) && webpp::well_formed_host(*host) && (host->size() > 6) && (host->front() != '['))
			{
				std::size_t const colon = host->find(':');
				if ((colon != std::string::npos) && (host->size() - colon - 1 > 5))
					std::abort();
			}
		}
	}
	if (size >= 2)
		(void)webpp::status_line(int(data[0]) * 4 + data[1] % 4, data[1] & 1);
	return 0;
}
