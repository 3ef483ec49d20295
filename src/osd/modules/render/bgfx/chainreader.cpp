/*
 * Turns the parsed root object of a chain file into a bgfx_chain for one screen, or returns null.
 * The work runs in dependency order: the object's shape and array limits are checked, then
 * sliders, parameters and targets are made, and last the passes, which find sliders and parameters
 * by name in two maps. A guard object undoes what was made on an early return or an exception,
 * until the finished chain has been built from the pieces.
 */
#include "chainreader.h"

#include "chainentryreader.h"
#include "chainmanager.h"
#include "chainslider.h"
#include "parameter.h"
#include "target.h"
#include "targetreader.h"

#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

// The order matters: each presence test comes before the type test that dereferences the same
// member, and the array tests come before the limit loop calls Size().
bool chain_reader::validate_parameters(const Value &value, const std::string &prefix)
{
	if (!READER_CHECK(has(value, "name"), prefix + "Must have string value 'name'\n")) return false;
	if (!READER_CHECK(member(value, "name")->IsString(), prefix + "Value 'name' must be a string\n")) return false;
	if (!READER_CHECK(has(value, "author"), prefix + "Must have string value 'author'\n")) return false;
	if (!READER_CHECK(member(value, "author")->IsString(), prefix + "Value 'author' must be a string\n")) return false;
	if (!READER_CHECK(has(value, "passes"), prefix + "Must have array value 'passes'\n")) return false;
	if (!READER_CHECK(member(value, "passes")->IsArray(), prefix + "Value 'passes' must be an array\n")) return false;
	static const char *const OPTIONAL_ARRAYS[3] = { "sliders", "parameters", "targets" };
	for (const char *key : OPTIONAL_ARRAYS)
	{
		const Value *const entry = member(value, key);
		if (!READER_CHECK(!entry || entry->IsArray(), prefix + "Value '" + key + "' must be an array\n")) return false;
	}
	const std::pair<const char *, rapidjson::SizeType> LIMITS[3] = { { "passes", MAX_PASSES }, { "parameters", MAX_PARAMETERS }, { "targets", MAX_TARGETS } };
	for (const auto &[key, limit] : LIMITS)
	{
		const Value *const entry = member(value, key);
		// An absent array counts as 0 entries. The limit itself is allowed: 64 targets pass, 65
		// are refused.
		const rapidjson::SizeType size = entry ? entry->Size() : 0;
		if (!READER_CHECK(size <= limit, prefix + "Array '" + key + "' has " + std::to_string(size) + " entries, more than the " + std::to_string(limit) + " a chain may have\n")) return false;
	}
	return true;
}

namespace {

// runs the undo when it goes, unless told to keep what was done
template <typename Undo>
class undo_unless_kept
{
public:
	explicit undo_unless_kept(Undo &&undo) : m_undo(std::move(undo)) { }
	~undo_unless_kept() { if (!m_kept) m_undo(); }
	// A copy would run the same undo a second time and delete the same objects twice.
	undo_unless_kept(const undo_unless_kept &) = delete;
	undo_unless_kept &operator=(const undo_unless_kept &) = delete;
	void keep() const { m_kept = true; }

private:
	Undo m_undo;
	mutable bool m_kept = false;
};

// what a target's pages take once made, at the size of the screen when it is
// known and at a large window or screen before that
std::uint64_t target_bytes(const bgfx_target &target, target_manager &targets, std::uint32_t screen)
{
	// A custom target counts at its own width and height. For other styles the manager is asked,
	// and 0 from it means the size is not known yet; a native target whose sides scaling leaves
	// alone then counts as 3840 x 2160 x 4 = 33177600 bytes a page.
	const std::uint32_t style = target.style();
	std::uint32_t width = target.width(), height = target.height();
	if (style != target_manager::STYLE_CUSTOM)
	{
		const bool native = style == target_manager::STYLE_NATIVE;
		width = targets.width(style, screen) ? targets.width(style, screen) : (native ? 3840 : 1024);
		height = targets.height(style, screen) ? targets.height(style, screen) : (native ? 2160 : 1024);
		width = bgfx_target::scaled_side(width, target.scale());
		height = bgfx_target::scaled_side(height, target.scale());
	}
	const std::uint64_t pages = target.double_buffered() ? 2 : 1;
	// Widening the first factor makes the whole product 64-bit: 65536 x 65536 in 32 bits would
	// wrap to 0.
	return std::uint64_t(width) * height * 4 * pages;
}

// Every target a pass reads must hold this frame's picture: written by an
// earlier pass (or made by the manager: "screen" first of all), or kept
// from the last frame on a second page. Anything else samples a target that
// stays black, or the one the pass is drawing into.
bool check_pass_targets(const Value &passes, const std::string &prefix, const std::vector<bgfx_target *> &targets)
{
	// A key in this map means the target exists, its value whether it has a second page. A
	// declared target of either name replaces the flag set here.
	std::map<std::string, bool> double_buffered{ { "screen", true }, { "output", false } };
	for (const bgfx_target *target : targets)
		double_buffered[target->name()] = target->double_buffered();
	std::set<std::string> written{ "screen" };
	for (rapidjson::SizeType i = 0; i < passes.Size(); ++i)
	{
		const std::string pass_prefix = prefix + "passes[" + std::to_string(i) + "]: ";
		// 'output' here and an input's 'target' below are taken as strings without a test, so
		// chain_entry_reader must have accepted the passes before this runs.
		const std::string output = passes[i]["output"].GetString();
		if (!state_reader::READER_CHECK(double_buffered.count(output) != 0, pass_prefix + "Output target '" + output + "' does not exist\n"))
			return false;
		if (const Value *const inputs = state_reader::member(passes[i], "input"))
		{
			for (rapidjson::SizeType j = 0; j < inputs->Size(); ++j)
			{
				const Value *const source = state_reader::member((*inputs)[j], "target");
				if (!source)
					continue;
				const std::string name = source->GetString();
				const std::string input_prefix = pass_prefix + "input[" + std::to_string(j) + "]: Target '" + name + "' ";
				auto const found = double_buffered.find(name);
				if (!state_reader::READER_CHECK(found != double_buffered.end(), input_prefix + "does not exist\n"))
					return false;
				// With a second page the last frame can be read at any point, even by the pass
				// that draws the target, so the order of passes does not matter.
				if (found->second)
					continue;
				if (!state_reader::READER_CHECK(name != output, input_prefix + "is the pass's own output and has one page\n"))
					return false;
				if (!state_reader::READER_CHECK(written.count(name) != 0, input_prefix + "is read before any pass draws it and has one page\n"))
					return false;
			}
		}
		// Example: pass 0 reads "screen" and draws "a", pass 1 reads "a" and draws "output"; both
		// are accepted. With the two swapped, "a" is not in the set yet and is refused if it has
		// one page.
		written.insert(output);
	}
	return true;
}

} // anonymous namespace

bgfx_chain *chain_reader::read_from_value(const Value &value, const std::string &prefix, chain_manager &chains, std::uint32_t screen_index)
{
	if (!validate_parameters(value, prefix))
		return nullptr;
	const std::string name = member(value, "name")->GetString();
	const std::string author = member(value, "author")->GetString();

	// The guard below captures these lists by reference, so they must be declared before it:
	// locals are destroyed in reverse order, and the undo still reads them.
	std::vector<bgfx_slider *> sliders;
	std::vector<bgfx_parameter *> params;
	std::vector<bgfx_target *> targets;
	std::vector<bgfx_chain_entry *> entries;
	std::vector<std::string> target_names;   // a later target of a name replaces the earlier one
	// A chain that fails leaves nothing behind, also when a reader throws:
	// the targets would otherwise stay in the manager after their chain.
	undo_unless_kept const undo([&] () {
		// Entries go first, as they are built with the sliders and parameters deleted last.
		// Targets are held by the manager and are destroyed there by name and screen.
		for (bgfx_chain_entry *entry : entries)
			delete entry;
		for (const std::string &target_name : target_names)
			chains.targets().destroy_target(target_name, screen_index);
		for (bgfx_parameter *param : params)
			delete param;
		for (bgfx_slider *slider : sliders)
			delete slider;
	});

	if (const Value *const list = member(value, "sliders"))
	{
		for (rapidjson::SizeType i = 0; i < list->Size(); ++i)
		{
			const std::vector<bgfx_slider *> made = slider_reader::read_from_value((*list)[i], prefix + "sliders[" + std::to_string(i) + "]: ", chains, screen_index);
			if (made.empty())
				return nullptr;
			sliders.insert(sliders.end(), made.begin(), made.end());
		}
	}

	const Value *const transform_value = member(value, "transform");
	const bool transform = transform_value && transform_value->IsTrue();

	std::map<std::string, bgfx_slider *> slider_map;
	// Slider names here carry their component number, as in "tint0". When a name occurs twice,
	// passes find the later slider, while both stay in the list.
	for (bgfx_slider *slider : sliders)
		slider_map[slider->name()] = slider;

	if (const Value *const list = member(value, "parameters"))
	{
		for (rapidjson::SizeType i = 0; i < list->Size(); ++i)
		{
			bgfx_parameter *const param = parameter_reader::read_from_value((*list)[i], prefix + "parameters[" + std::to_string(i) + "]; ", chains);
			if (!param)
				return nullptr;
			params.push_back(param);
		}
	}
	std::map<std::string, bgfx_parameter *> param_map;
	for (bgfx_parameter *param : params)
		param_map[param->name()] = param;

	if (const Value *const list = member(value, "targets"))
	{
		for (rapidjson::SizeType i = 0; i < list->Size(); ++i)
		{
			bgfx_target *const target = target_reader::read_from_value((*list)[i], prefix + "targets[" + std::to_string(i) + "]: ", chains, screen_index);
			if (!target)
				return nullptr;
			targets.push_back(target);
			target_names.push_back(target->name());
		}
	}
	// Added up after the targets exist, because style, scale and buffering are read from the
	// finished objects. Going over the limit returns early, and the guard destroys them.
	std::uint64_t target_memory = 0;
	for (const bgfx_target *target : targets)
		target_memory += target_bytes(*target, chains.targets(), screen_index);
	if (!READER_CHECK(target_memory <= MAX_TARGET_BYTES, prefix + "Targets take " + std::to_string(target_memory >> 20) + " MiB, more than the "
			+ std::to_string(MAX_TARGET_BYTES >> 20) + " MiB a chain may use\n"))
		return nullptr;

	const Value &passes = *member(value, "passes");
	for (rapidjson::SizeType i = 0; i < passes.Size(); ++i)
	{
		bgfx_chain_entry *const entry = chain_entry_reader::read_from_value(passes[i], prefix + "passes[" + std::to_string(i) + "]: ", chains,
				slider_map, param_map, screen_index);
		if (!entry)
			return nullptr;
		entries.push_back(entry);
	}
	if (!check_pass_targets(passes, prefix, targets))
		return nullptr;

	bgfx_chain *const chain = new bgfx_chain(name, author, transform, chains.targets(), sliders, params, entries, targets, screen_index);
	// Reached only when the constructor has returned, so an exception from it still runs the undo.
	undo.keep();
	return chain;
}
