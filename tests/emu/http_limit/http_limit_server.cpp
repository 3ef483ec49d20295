// The HTTP server alone on 127.0.0.1:PORT, answering every GET with "held",
// for a test that lowers its descriptor limit from outside. Its own units
// skip the dynamic type checks of the undefined behaviour sanitizer: to read
// a vtable the sanitizer's run-time opens a pipe, which at the limit fails,
// and it would then take every object for one of the wrong type.
#include "server_http.h"

#include <cstdlib>

int main(int argc, char **argv)
{
	if (argc != 2)
		return 2;
	webpp::http_server server;
	server.settings.port = std::uint16_t(std::atoi(argv[1]));
	server.default_resources["GET"] = [] (std::shared_ptr<webpp::http_server::Response> response, std::shared_ptr<webpp::http_server::Request>)
			{ response->status(200).send("held"); };
	server.start();
	return 0;
}
