// An effect file as the effect manager parses it, and every reader that
// needs no rendering context: the effect's checks, its state blocks, a
// "clear" block, its uniforms' checks and the checks of the render targets
// a chain file lists under "targets"; and what a chain file declares to
// steer its passes: its "parameters" and "sliders", and the "disablewhen"
// and "uniforms" lists of its "passes", read, ticked, moved and bound; and
// the document as a whole chain file, read by the chain reader.
// Whatever it holds, nothing is read outside the document and a check that
// fails prints one message.
#include "fuzz_emu_support.h"
#include "fuzz_support.h"

#include "bgfxutil.h"
#include "chainmanager.h"
#include "chainentryreader.h"
#include "chainreader.h"
#include "chainslider.h"
#include "effect.h"
#include "effectmanager.h"
#include "entryuniform.h"
#include "parameter.h"
#include "shadermanager.h"
#include "sliderdirtynotifier.h"
#include "statereaders.h"
#include "suppressor.h"
#include "target.h"
#include "targetreader.h"
#include "texturemanager.h"
#include "uniform.h"

#include "osdcore.h"
#include "osdoptions.h"

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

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

class no_sliders : public slider_dirty_notifier
{
public:
	void set_sliders_dirty() override { }
};

// what the chain readers reach: a window's managers over a folder with no
// chains, and an effect with one uniform of each size a binding can fill
struct chain_context
{
	chain_context()
	{
		options.set_value("bgfx_path", "/nonexistent/vexo-fuzz", OPTION_PRIORITY_CMDLINE);
		chains = std::make_unique<chain_manager>(*system.machine, options, textures, targets, effects, 0, sliders);
		std::vector<bgfx_uniform *> uniforms = { new bgfx_uniform("u_vec", bgfx::UniformType::Vec4), new bgfx_uniform("u_mat", bgfx::UniformType::Mat4),
			new bgfx_uniform("s_tex", bgfx::UniformType::Sampler) };
		effect = std::make_unique<bgfx_effect>(0, bgfx::ShaderHandle BGFX_INVALID_HANDLE, bgfx::ShaderHandle BGFX_INVALID_HANDLE, uniforms);
	}

	vexo_fuzz::empty_machine system;
	osd_options options;
	texture_manager textures;
	target_manager targets{ textures };
	shader_manager shaders{ options };
	effect_manager effects{ options, shaders };
	no_sliders sliders;
	std::unique_ptr<chain_manager> chains;
	std::unique_ptr<bgfx_effect> effect;
};

const Value *array_member(const Value &value, const char *key)
{
	const Value *const found = state_reader::member(value, key);
	return found && found->IsArray() ? found : nullptr;
}

chain_context &context()
{
	static chain_context made;
	return made;
}

// no effect loads here, so a pass that passes its checks still fails
void read_chain(const Value &document, counting_output &output)
{
	const int before = output.errors;
	const std::unique_ptr<bgfx_chain> chain(chain_reader::read_from_value(document, "fuzz.json: ", *context().chains, 0));
	if (chain)
		VEXO_FUZZ_CHECK(output.errors == before && chain->entries().empty());
	if (const Value *const passes = array_member(document, "passes"))
		for (rapidjson::SizeType p = 0; p < passes->Size(); ++p)
			chain_entry_reader::validate_parameters((*passes)[p], "passes: ");
}

void read_chain_controls(const Value &document, counting_output &output)
{
	chain_context &context = ::context();
	std::vector<std::unique_ptr<bgfx_parameter>> parameters;
	std::map<std::string, bgfx_parameter *> parameter_map;
	if (const Value *const list = array_member(document, "parameters"))
		for (rapidjson::SizeType i = 0; i < list->Size(); ++i)
		{
			const int before = output.errors;
			bgfx_parameter *const parameter = parameter_reader::read_from_value((*list)[i], "parameters; ", *context.chains);
			VEXO_FUZZ_CHECK(!parameter == (output.errors > before));
			if (!parameter)
				continue;
			parameters.emplace_back(parameter);
			parameter->tick(0.25);
			parameter->tick(1e300);
			(void)parameter->value();
			parameter_map[parameter->name()] = parameter;
		}

	std::vector<std::unique_ptr<bgfx_slider>> sliders;
	std::map<std::string, bgfx_slider *> slider_map;
	if (const Value *const list = array_member(document, "sliders"))
		for (rapidjson::SizeType i = 0; i < list->Size(); ++i)
		{
			const int before = output.errors;
			const std::vector<bgfx_slider *> made = slider_reader::read_from_value((*list)[i], "sliders: ", *context.chains, 0);
			VEXO_FUZZ_CHECK(made.empty() == (output.errors > before));
			for (bgfx_slider *slider : made)
			{
				sliders.emplace_back(slider);
				slider_map[slider->name()] = slider;
				std::string text;
				slider->update(&text, slider->core_slider()->max_value);
				slider->update(&text, SLIDER_UNCHANGED);
				slider->import(slider->default_value());
			}
		}

	const Value *const passes = array_member(document, "passes");
	for (rapidjson::SizeType p = 0; passes && p < passes->Size(); ++p)
	{
		if (const Value *const list = array_member((*passes)[p], "disablewhen"))
			for (rapidjson::SizeType i = 0; i < list->Size(); ++i)
			{
				const int before = output.errors;
				const std::unique_ptr<bgfx_suppressor> suppressor(suppressor_reader::read_from_value((*list)[i], "passes: ", slider_map));
				VEXO_FUZZ_CHECK(!suppressor == (output.errors > before));
				if (suppressor)
					(void)suppressor->suppress();
			}
		if (const Value *const list = array_member((*passes)[p], "uniforms"))
			for (rapidjson::SizeType i = 0; i < list->Size(); ++i)
			{
				const int before = output.errors;
				const std::unique_ptr<bgfx_entry_uniform> entry(entry_uniform_reader::read_from_value((*list)[i], "uniforms: ", *context.effect, slider_map, parameter_map));
				VEXO_FUZZ_CHECK(!entry == (output.errors > before));
				if (entry)
					entry->bind();
			}
	}
}

} // anonymous namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
	const std::string text(reinterpret_cast<const char *>(data), size);
	// as the managers parse their files: nesting and repeated keys refused first
	rapidjson::Document document;
	if (!bgfx_util::parse_json(document, text.c_str(), std::strlen(text.c_str())).empty())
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
	read_chain_controls(document, output);
	read_chain(document, output);
	osd_output::pop(&output);
	return 0;
}
