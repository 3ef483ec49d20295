/*
 * Turns shader names into bgfx handles, reading binaries from a folder chosen by the running
 * renderer. shader() answers from the m_shaders cache and otherwise calls load_shader(), which
 * builds the path, has load_mem() read the file and stores the new handle. The cache owns its
 * handles until the destructor, which must therefore run while bgfx is still up.
 */
#include "shadermanager.h"

#include "bgfxutil.h"

#include "emucore.h"
#include "osdfile.h"
#include "optiontext.h"

#include <bx/bx.h>

#include <cstdio>

shader_manager::~shader_manager()
{
	for (auto &entry : m_shaders)
		bgfx::destroy(entry.second);
	m_shaders.clear();
}

bgfx::ShaderHandle shader_manager::shader(const std::string &name)
{
	auto found = m_shaders.find(name);
	if (found != m_shaders.end())
		return found->second;
	// A failed load is not cached, so the next request for that name tries again.
	return load_shader(name);
}

bgfx::ShaderHandle shader_manager::load_shader(const std::string &name)
{
	std::string folder;
	switch (bgfx::getRendererType())
	{
	case bgfx::RendererType::Noop:
	case bgfx::RendererType::Direct3D9: folder = "dx9"; break;
	case bgfx::RendererType::Direct3D11:
	case bgfx::RendererType::Direct3D12: folder = "dx11"; break;
	case bgfx::RendererType::Gnm: folder = "pssl"; break;
	case bgfx::RendererType::Metal: folder = "metal"; break;
	case bgfx::RendererType::OpenGLES: folder = "essl"; break;
	case bgfx::RendererType::OpenGL: folder = "glsl"; break;
	case bgfx::RendererType::Vulkan: folder = "spirv"; break;
	default:
		throw emu_fatalerror("Unknown BGFX renderer type %d", int(bgfx::getRendererType()));
	}
	std::string path;
	osd_subst_env(path, option_text(m_options, "bgfx_path") + "/shaders/" + folder + "/");
	path += name + ".bin";
	// The name is checked before any file is opened; up to here path serves the message alone.
	if (!bgfx_util::name_stays_inside(name))
	{
		std::printf("Unable to load shader %s\n", path.c_str());
		return BGFX_INVALID_HANDLE;
	}
	const bgfx::Memory *const mem = load_mem(path);
	if (!mem)
		return BGFX_INVALID_HANDLE;
	const bgfx::ShaderHandle handle = bgfx::createShader(mem);
	m_shaders[name] = handle;
	return handle;
}

const bgfx::Memory *shader_manager::load_mem(const std::string &name)
{
	bx::FileReader reader;
	if (!bx::open(&reader, name.c_str()))
	{
		std::printf("Unable to load shader %s\n", name.c_str());
		return nullptr;
	}
	const std::int64_t position = bx::seek(&reader, 0, bx::Whence::Current);
	const std::int64_t size = bx::seek(&reader, 0, bx::Whence::End);
	bx::seek(&reader, position, bx::Whence::Begin);
	// The upper bound leaves room for the extra byte below within a signed 32-bit size.
	if (size < 0 || size >= 0x7fffffff)
	{
		bx::close(&reader);
		std::printf("Unable to load shader %s\n", name.c_str());
		return nullptr;
	}
	// A 100-byte file gives a 101-byte block whose last byte is zero, ending shader source text
	// properly.
	const bgfx::Memory *const mem = bgfx::alloc(std::uint32_t(size + 1));
	bx::read(&reader, mem->data, std::int32_t(size));
	bx::close(&reader);
	mem->data[size] = 0;
	return mem;
}
