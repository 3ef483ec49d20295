// An effect file as the effect manager parses it, and every reader that
// needs no rendering context: the effect's checks, its state blocks, a
// "clear" block, its uniforms' checks and the checks of the render targets
// a chain file lists under "targets". Whatever it holds, nothing is
// read outside the document and a check that fails prints one message.
#include "fuzz_support.h"

#include "effectmanager.h"
#include "statereaders.h"
#include "targetreader.h"
#include "uniform.h"

#include "osdcore.h"

#include <memory>
#include <string>

namespace {

class counting_output : public osd_output
{
public:
	void output_callback(osd_output_channel channel, const util::detail::format_argument_pack<std::ostream> &) override
	{
		if (channel == OSD_OUTPUT_CHANNEL_ERROR)
			++errors;
	}
	int errors = 0;
};

} // anonymous namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
	const std::string text(reinterpret_cast<const char *>(data), size);
	rapidjson::Document document;
	document.Parse<rapidjson::kParseCommentsFlag>(text.c_str());
	if (document.HasParseError())
		return 0;
	counting_output output;
	osd_output::push(&output);
	const bool valid = effect_reader::validate_parameters(document, "Effect 'fuzz': ");
	VEXO_FUZZ_CHECK(valid == (output.errors == 0));
	if (valid)
	{
		if (const Value *const blend = state_reader::member(document, "blend"))
			blend_reader::read_from_value(*blend);
		depth_reader::read_from_value(*state_reader::member(document, "depth"), "depth: ");
		cull_reader::read_from_value(*state_reader::member(document, "cull"));
		write_reader::read_from_value(*state_reader::member(document, "write"));
		const Value &uniforms = *state_reader::member(document, "uniforms");
		for (rapidjson::SizeType i = 0; i < uniforms.Size(); ++i)
			uniform_reader::validate_parameters(uniforms[i], "uniforms: ");
	}
	if (const Value *const clear = state_reader::member(document, "clear"))
		std::unique_ptr<clear_state>(clear_reader::read_from_value(*clear, "clear state: "));
	if (const Value *const targets = state_reader::member(document, "targets"); targets && targets->IsArray())
		for (rapidjson::SizeType i = 0; i < targets->Size(); ++i)
		{
			const int before = output.errors;
			const bool target_valid = target_reader::validate_parameters((*targets)[i], "targets: ");
			VEXO_FUZZ_CHECK(target_valid == (output.errors == before));
		}
	osd_output::pop(&output);
	return 0;
}
