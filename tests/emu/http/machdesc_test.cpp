// The machine's JSON description: the empty system's body, escaping checked
// against jq, and the "/api/machine" handler's methods and absence.
#include "emu_test_support.h"

#include "http/http.h"
#include "http/machdesc.h"
#include "http_test_support.h"
#include "video/emupal.h"

#include "test_command.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

// Whole strings are compared: first what machine_description_json() returns for a configuration
// built in the test, then the raw replies of a server on a loopback port. Where jq or curl is
// installed, the same body also goes through them, after the exact comparisons. The server tests
// share a fixture whose serve() must run before they connect.
extern const game_driver driver____empty;

using emu_test::mini_machine;

namespace {

constexpr int COMMAND_LINE_PRIORITY = 151;

// what jq makes of the text, compacted, or "" when it is no JSON
std::string jq_compact(const std::string &json)
{
	vexo_test::command_result const result = vexo_test::run("printf '%s' " + vexo_test::quote(json) + " | jq -c .");
	if (!result.ok())
		return std::string();
	std::string out = result.output;
	// jq ends its output with a newline that the body lacks.
	while (!out.empty() && out.back() == '\n')
		out.pop_back();
	return out;
}

TEST(MachineDescription, EmptySystem)
{
	emu_options options;
	machine_config config(driver____empty, options);
	std::string const body = machine_description_json("___empty", config.root_device());
	EXPECT_EQ(body, "{\"name\":\"___empty\",\"devices\":[\":\",\":screen\"]}");
	if (vexo_test::have_command("jq"))
	{
		EXPECT_EQ(jq_compact(body), body);
	}
}

TEST(MachineDescription, EscapesWhatJsonNeeds)
{
	mini_machine m([] (machine_config &config, device_t &)
	{
		config.device_add("quo\"te", PALETTE, 0);
		config.device_add("back\\slash", PALETTE, 0);
	});
	// The hex escape ends at 'm' only because that is no hex digit; a letter from a to f there
	// would join it.
	std::string const body = machine_description_json("na\x01me\t", m.root());
	EXPECT_EQ(body, "{\"name\":\"na\\u0001me\\t\",\"devices\":[\":\",\":quo\\\"te\",\":back\\\\slash\"]}");
	if (!vexo_test::have_command("jq"))
		GTEST_SKIP() << "jq is not installed";
	EXPECT_EQ(jq_compact(body), body);
	// Index 0 is the root ":", so the two added devices are 1 and 2; -r prints them unescaped.
	EXPECT_EQ(vexo_test::run_command("printf '%s' " + vexo_test::quote(body) + " | jq -r '.devices[1], .devices[2]'"), ":quo\"te\n:back\\slash\n");
}

class HttpDescriptionTest : public testing::Test
{
protected:
	HttpDescriptionTest() : m_mini([] (machine_config &, device_t &) { }), m_manager(m_mini.options(), m_osd) { }

	http_manager *serve(const char *http)
	{
		m_mini.options().set_value(OPTION_HTTP, http, COMMAND_LINE_PRIORITY);
		m_mini.options().set_value(OPTION_HTTP_PORT, std::to_string(m_port).c_str(), COMMAND_LINE_PRIORITY);
		m_manager.start_http_server();
		m_mini.machine(m_manager).export_http_api();
		return m_manager.http();
	}

	mini_machine m_mini;
	emu_test::null_osd m_osd;
	// Built from m_mini's options and m_osd, so it must stay declared after both.
	machine_manager m_manager;
	u16 const m_port = http_test::free_port();
};

TEST_F(HttpDescriptionTest, AnswersGetAndHeadOnly)
{
	serve("1");
	std::string const body = "{\"name\":\"testsys\",\"devices\":[\":\"]}";
	// HEAD announces the same length as GET, 34 here, but sends no body. The client strips Date
	// lines, so none is expected.
	std::string const head = "HTTP/1.0 200 OK\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n";
	std::string const refused = "HTTP/1.0 405 Method Not Allowed\r\nAllow: GET, HEAD\r\nContent-Length: 0\r\n\r\n";
	struct method_case { const char *method; std::string reply; };
	method_case const cases[] = {
		{ "GET", head + body }, { "HEAD", head }, { "POST", refused }, { "PUT", refused }, { "DELETE", refused } };
	for (method_case const &c : cases)
		EXPECT_EQ(c.reply, http_test::exchange(m_port, std::string(c.method) + " /api/machine HTTP/1.0\r\n\r\n")) << c.method;
	if (!vexo_test::have_command("curl") || !vexo_test::have_command("jq"))
		GTEST_SKIP() << "curl or jq is not installed";
	std::string const url = "http://127.0.0.1:" + std::to_string(m_port) + "/api/machine";
	EXPECT_EQ(body + "\n", vexo_test::run_command("curl -s " + url + " | jq -c ."));
	EXPECT_EQ("405\n", vexo_test::run_command("curl -s -o /dev/null -w '%{http_code}\\n' -X POST " + url));
}

TEST_F(HttpDescriptionTest, NothingWithTheServerOff)
{
	http_manager *const http = serve("0");
	// Switched off, the manager still exists; a null one must stop the test before the next line
	// dereferences it.
	ASSERT_NE(http, nullptr);
	EXPECT_FALSE(http->is_enabled());
	EXPECT_FALSE(http_test::client(m_port).connected());
}

} // anonymous namespace
