// Test support: the managers a window of the bgfx renderer makes for its
// chains, over the options the test gives and a machine of no devices.
#ifndef VEXO_TESTS_OSD_MODULES_RENDER_BGFX_BGFX_TEST_MANAGERS_H
#define VEXO_TESTS_OSD_MODULES_RENDER_BGFX_BGFX_TEST_MANAGERS_H

#include "effectmanager.h"
#include "shadermanager.h"
#include "target.h"
#include "texturemanager.h"

#include "emu_test_support.h"

#include "options.h"

#include <rapidjson/document.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

struct bgfx_test_managers
{
	explicit bgfx_test_managers(core_options &options) : shaders(options), effects(options, shaders) { }
	// the texture manager goes first, while the targets it lists still exist
	~bgfx_test_managers() { texture_owner.reset(); }

	emu_test::mini_machine machine{ [] (machine_config &, device_t &) { } };
	std::unique_ptr<texture_manager> texture_owner = std::make_unique<texture_manager>();
	texture_manager &textures = *texture_owner;
	target_manager targets{ textures };
	shader_manager shaders;
	effect_manager effects;
};

// a JSON text the test wrote, which must parse
inline rapidjson::Document bgfx_test_json(const std::string &text)
{
	rapidjson::Document document;
	document.Parse(text.c_str());
	EXPECT_FALSE(document.HasParseError()) << text;
	return document;
}

#endif // VEXO_TESTS_OSD_MODULES_RENDER_BGFX_BGFX_TEST_MANAGERS_H
