// The GL shader tool.
#include "gl_shader_tool.h"

#include "osdcore.h"
#include "osdfile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

// Loads the ARB shader-object entry points into global function pointers and uses them to build,
// check and delete shaders and programs. gl_shader_loadExtention has to succeed before the other
// shader functions run, as they call through these pointers, which start out null. Compiling a
// file reads its text and hands it to the source compiler; the two program builders create a
// program, attach both shaders, link and validate. gl_shader_check_error judges the stages, and a
// failed build deletes its objects and zeroes their handles. The texture size probe and the
// power-of-two rounding need no shader entry points.
PFNGLGETOBJECTPARAMETERIVARBPROC pfn_glGetObjectParameterivARB = nullptr;
PFNGLGETINFOLOGARBPROC pfn_glGetInfoLogARB = nullptr;
PFNGLDELETEOBJECTARBPROC pfn_glDeleteObjectARB = nullptr;
PFNGLCREATESHADEROBJECTARBPROC pfn_glCreateShaderObjectARB = nullptr;
PFNGLSHADERSOURCEARBPROC pfn_glShaderSourceARB = nullptr;
PFNGLCOMPILESHADERARBPROC pfn_glCompileShaderARB = nullptr;
PFNGLCREATEPROGRAMOBJECTARBPROC pfn_glCreateProgramObjectARB = nullptr;
PFNGLATTACHOBJECTARBPROC pfn_glAttachObjectARB = nullptr;
PFNGLLINKPROGRAMARBPROC pfn_glLinkProgramARB = nullptr;
PFNGLVALIDATEPROGRAMARBPROC pfn_glValidateProgramARB = nullptr;
PFNGLUSEPROGRAMOBJECTARBPROC pfn_glUseProgramObjectARB = nullptr;
PFNGLGETUNIFORMLOCATIONARBPROC pfn_glGetUniformLocationARB = nullptr;
PFNGLUNIFORM1FARBPROC pfn_glUniform1fARB = nullptr;
PFNGLUNIFORM1IARBPROC pfn_glUniform1iARB = nullptr;
PFNGLUNIFORM1FVARBPROC pfn_glUniform1fvARB = nullptr;
PFNGLUNIFORM2FVARBPROC pfn_glUniform2fvARB = nullptr;
PFNGLUNIFORM3FVARBPROC pfn_glUniform3fvARB = nullptr;
PFNGLUNIFORM4FVARBPROC pfn_glUniform4fvARB = nullptr;
PFNGLUNIFORM1IVARBPROC pfn_glUniform1ivARB = nullptr;
PFNGLUNIFORM2IVARBPROC pfn_glUniform2ivARB = nullptr;
PFNGLUNIFORM3IVARBPROC pfn_glUniform3ivARB = nullptr;
PFNGLUNIFORM4IVARBPROC pfn_glUniform4ivARB = nullptr;

namespace {

template <typename T>
bool load(osd_gl_context &ctx, T &entry, const char *name)
{
	// T is deduced from the variable passed in, so the untyped address is cast to exactly the type
	// of the pointer it fills.
	entry = reinterpret_cast<T>(ctx.getProcAddress(name));
	return entry != nullptr;
}

void warn_gl_error(GLenum err, const char *file, int line)
{
	osd_printf_warning("%s:%d: GL Error: %d 0x%X\n", file, line, int(err), unsigned(err));
}

void warn_info_log(GLhandleARB obj, const char *file, int line)
{
	GLcharARB buffer[255];
	GLsizei length = 0;
	pfn_glGetInfoLogARB(obj, 255, &length, buffer);
	// An empty log prints nothing. GL stores at most 254 characters and a terminator here, and the
	// clamp keeps the write below inside the buffer whatever length the driver reports.
	if (length > 0)
	{
		buffer[(length < 255) ? length : 254] = 0;
		osd_printf_warning("%s:%d glInfoLog: %s\n", file, line, buffer);
	}
}

// deletes the objects; with check set, ORs their deletion checks into the result
int delete_shader_tool(GLhandleARB *program, GLhandleARB *vertex_shader, GLhandleARB *fragment_shader, int check)
{
	int result = 0;
	// Takes away an error left by earlier calls, so that it is not blamed on the first deletion.
	glGetError();
	for (GLhandleARB *handle : { program, vertex_shader, fragment_shader })
	{
		// A null pointer means the caller has no such object, and a 0 handle that none was made.
		// Handles are zeroed once deleted, so a second call passes over them. GL keeps a deleted
		// shader alive while a program still has it attached.
		if (handle && *handle)
		{
			pfn_glDeleteObjectARB(*handle);
			if (check)
				result |= gl_shader_check_error(*handle, GL_OBJECT_DELETE_STATUS_ARB, 1, __FILE__, __LINE__);
			*handle = 0;
		}
	}
	return result;
}

// the pointer checks both program builders start with
int check_pointers(GLhandleARB *program, GLhandleARB *vertex_shader, GLhandleARB *fragment_shader)
{
	// Only the first missing pointer is named. The objects behind the pointers that were given are
	// deleted all the same, so a caller loses them even though nothing was built.
	const char *missing = !program ? "no program ptr passed\n"
			: !vertex_shader ? "no vertex_shader ptr passed\n"
			: !fragment_shader ? "no fragment_shader ptr passed\n" : nullptr;
	if (!missing)
		return 0;
	osd_printf_warning("%s", missing);
	delete_shader_tool(program, vertex_shader, fragment_shader, 0);
	return -1;
}

// a new program object, type-checked; its error, or 0
int create_program(GLhandleARB *program)
{
	*program = pfn_glCreateProgramObjectARB();
	const GLenum err = glGetError();
	if (err)
	{
		// An error alone does not end the build: if GL still returned a handle, the error is only
		// printed and the type check below decides.
		warn_gl_error(err, __FILE__, __LINE__);
		if (!*program)
			return int(err);
	}
	return *program ? gl_shader_check_error(*program, GL_OBJECT_TYPE_ARB, 1, __FILE__, __LINE__) : 0;
}

// an existing object given in place of a source or file, type-checked
int existing_object(GLhandleARB handle, const char *missing)
{
	if (!handle)
	{
		osd_printf_warning("%s", missing);
		return -1;
	}
	return gl_shader_check_error(handle, GL_OBJECT_TYPE_ARB, 1, __FILE__, __LINE__);
}

} // anonymous namespace

int gl_shader_loadExtention(osd_gl_context *ctx)
{
	// The braces evaluate every load, so all pointers are filled or set to null even after one is
	// missing, and the report below can list all the missing names at once. A driver lacking any
	// of them, even a single uniform setter, fails the whole load.
	struct entry { bool ok; const char *text; };
	osd_gl_context &c = *ctx;
	const entry entries[] = {
		{ load(c, pfn_glGetObjectParameterivARB, "glGetObjectParameterivARB"), "glGetObjectParameterivARB, " },
		{ load(c, pfn_glGetInfoLogARB, "glGetInfoLogARB"), "glGetInfoLogARB, " },
		{ load(c, pfn_glDeleteObjectARB, "glDeleteObjectARB"), "glDeleteObjectARB, " },
		{ load(c, pfn_glCreateShaderObjectARB, "glCreateShaderObjectARB"), "glCreateShaderObjectARB, " },
		{ load(c, pfn_glShaderSourceARB, "glShaderSourceARB"), "glShaderSourceARB, " },
		{ load(c, pfn_glCompileShaderARB, "glCompileShaderARB"), "glCompileShaderARB, " },
		{ load(c, pfn_glCreateProgramObjectARB, "glCreateProgramObjectARB"), "glCreateProgramObjectARB, " },
		{ load(c, pfn_glAttachObjectARB, "glAttachObjectARB"), "glAttachObjectARB, " },
		{ load(c, pfn_glLinkProgramARB, "glLinkProgramARB"), "glLinkProgramARB, " },
		{ load(c, pfn_glValidateProgramARB, "glValidateProgramARB"), "glValidateProgramARB, " },
		{ load(c, pfn_glUseProgramObjectARB, "glUseProgramObjectARB"), "glUseProgramObjectARB, " },
		{ load(c, pfn_glGetUniformLocationARB, "glGetUniformLocationARB"), "glGetUniformLocationARB, " },
		{ load(c, pfn_glUniform1fARB, "glUniform1fARB"), "glUniform1fARB, " },
		{ load(c, pfn_glUniform1iARB, "glUniform1iARB"), "glUniform1iARB" },
		{ load(c, pfn_glUniform1fvARB, "glUniform1fvARB"), "glUniform1fvARB, " },
		{ load(c, pfn_glUniform2fvARB, "glUniform2fvARB"), "glUniform2fvARB, " },
		{ load(c, pfn_glUniform3fvARB, "glUniform3fvARB"), "glUniform3fvARB, " },
		{ load(c, pfn_glUniform4fvARB, "glUniform4fvARB"), "glUniform4fvARB, " },
		{ load(c, pfn_glUniform1ivARB, "glUniform1ivARB"), "glUniform1ivARB" },
		{ load(c, pfn_glUniform2ivARB, "glUniform2ivARB"), "glUniform2ivARB" },
		{ load(c, pfn_glUniform3ivARB, "glUniform3ivARB"), "glUniform3ivARB" },
		{ load(c, pfn_glUniform4ivARB, "glUniform4ivARB"), "glUniform4ivARB" },
	};
	bool complete = true;
	for (const entry &e : entries)
		complete = complete && e.ok;
	if (complete)
		return 0;
	osd_printf_error("OpenGL: missing ARB shader function: ");
	for (const entry &e : entries)
		if (!e.ok)
			osd_printf_error("%s", e.text);
	osd_printf_error("\n");
	return -1;
}

int gl_check_error(int verbose, const char *file, int line)
{
	const GLenum err = glGetError();
	// The verbosity governs only the message; the error is fetched, and so cleared, and returned
	// in either case.
	if (err && (verbose > 0))
		warn_gl_error(err, file, line);
	return int(err);
}

int gl_shader_check_error(GLhandleARB obj, GLenum query, int verbose, const char *file, int line)
{
	// An error pending from the step before is picked up here. With an object at hand it is only
	// printed, and the object's own status decides the result; with a 0 handle the error itself is
	// the result.
	const GLenum res = glGetError();
	if (res && (verbose > 0))
		warn_gl_error(res, file, line);
	if (!obj)
		return int(res);
	// The delete, compile, link and validate status queries have consecutive values, so one range
	// test covers them. The object type lies outside that range and is tested by itself.
	if ((query != GL_OBJECT_TYPE_ARB) && ((query < GL_OBJECT_DELETE_STATUS_ARB) || (query > GL_OBJECT_VALIDATE_STATUS_ARB)))
	{
		osd_printf_warning("%s:%d: GL Error: gl_shader_check_error unsupported object query 0x%X\n", file, line, unsigned(query));
		return -1;
	}

	// If the query fails, GL leaves this 0 in place, which reads as failure for compile, link and
	// validate.
	GLint value = 0;
	pfn_glGetObjectParameterivARB(obj, query, &value);
	const char *success = nullptr;
	const char *failure = nullptr;
	// The lambda copies value when it is created, so it has to come after the query. Exactly one
	// of the two messages gets set, and a non-null failure is what makes the result -1 further
	// down.
	const auto status = [&success, &failure, value] (const char *ok, const char *failed)
	{
		if (value == 1)
			success = ok;
		else
			failure = failed;
	};
	switch (query)
	{
	case GL_OBJECT_TYPE_ARB:
		if (value == GL_PROGRAM_OBJECT_ARB)
			success = "%s:%d: GL Error: object type 0x%X is PROGRAM, successful\n";
		else if (value == GL_SHADER_OBJECT_ARB)
			success = "%s:%d: GL Info: object type 0x%X is SHADER, successful\n";
		else
			failure = "%s:%d: GL Error: object type 0x%X generation failed\n";
		break;
	case GL_OBJECT_DELETE_STATUS_ARB:
		// Both answers count as success, so a deletion query returns 0 whatever the status. An
		// object with nothing holding it is already gone by now, and the query then leaves an
		// error for the last glGetError to clear.
		success = (value == 1) ? "%s:%d: GL Info: object 0x%X deletion successful\n" : "%s:%d: GL Info: object 0x%X not yet marked for deletion\n";
		break;
	case GL_OBJECT_COMPILE_STATUS_ARB:
		status("%s:%d: GL Info: object 0x%X compiled successful\n", "%s:%d: GL Error: object 0x%X compilation failed\n");
		break;
	case GL_OBJECT_LINK_STATUS_ARB:
		status("%s:%d: GL Info: object 0x%X linked successful\n", "%s:%d: GL Error: object 0x%X linking failed\n");
		break;
	// Only the validate status can arrive here, since the range test has turned away other values.
	default:
		status("%s:%d: GL Info: object 0x%X validation successful\n", "%s:%d: GL Error: object 0x%X validation failed\n");
		break;
	}

	int result = 0;
	if (failure)
	{
		result = -1;
		if (verbose > 0)
			osd_printf_warning(failure, file, line, unsigned(obj));
		// The driver's log is printed on failure even when verbose is 0. A success is printed only
		// from verbose 2 upwards, so the callers in this code, which pass 1, hear of failures
		// alone.
		warn_info_log(obj, file, line);
	}
	else if (verbose > 1)
	{
		osd_printf_warning(success, file, line, unsigned(obj));
		warn_info_log(obj, file, line);
	}
	// Clears an error the queries may have raised, so the next check does not take it for its own.
	glGetError();
	return result;
}

int gl_texture_check_size(GLenum target, GLint level, GLint internal_format, GLsizei width, GLsizei height, GLint border,
		GLenum format, GLenum type, GLint *avail_width, GLint *avail_height, GLint verbose)
{
	if (!avail_width || !avail_height)
		return -1;
	*avail_width = 0;
	*avail_height = 0;
	// Starts from a cleared error, so that the checks in the loop speak of the probe alone.
	glGetError();
	if ((width < 1) || (height < 1))
		return 1;

	// A proxy target has the driver judge the size and format without allocating a texture. Every
	// target except the rectangle one is probed as a plain 2D texture.
	const GLenum proxy = (target == GL_TEXTURE_RECTANGLE_ARB) ? GL_PROXY_TEXTURE_RECTANGLE_ARB : GL_PROXY_TEXTURE_2D;
	while ((width > 0) && (height > 0))
	{
		glTexImage2D(proxy, level, internal_format, width, height, border, format, type, nullptr);
		GLenum err = glGetError();
		if (err)
		{
			warn_gl_error(err, __FILE__, __LINE__);
			return int(err);
		}
		// For a size it cannot take, the proxy reports a width and height of 0 rather than an
		// error, so the answer has to be read back.
		glGetTexLevelParameteriv(proxy, level, GL_TEXTURE_WIDTH, avail_width);
		glGetTexLevelParameteriv(proxy, level, GL_TEXTURE_HEIGHT, avail_height);
		err = glGetError();
		if (err)
		{
			warn_gl_error(err, __FILE__, __LINE__);
			return int(err);
		}
		// 0 also comes back for a size reached by halving, so a caller must compare the two
		// outputs with what it asked for.
		if ((*avail_width == width) && (*avail_height == height))
			return 0;
		if (verbose)
			osd_printf_warning("gl_texture_size_check: TexImage2D(0x%X, %d, 0x%X, %d, %d, %d, 0x%X, 0x%X): returned size does not match: %dx%d\n",
					unsigned(target), int(level), unsigned(internal_format), int(width), int(height), int(border), unsigned(format), unsigned(type),
					int(*avail_width), int(*avail_height));
		// If only one side was refused, that side is halved; otherwise the longer one is, and the
		// height on a tie. With a limit of 4096, a request for 10000x3000 goes to 5000x3000 and
		// then to 2500x3000, which fits. A refused 1x1 becomes 1x0 and ends the loop.
		if (*avail_width == width)
			height /= 2;
		else if (*avail_height == height)
			width /= 2;
		else if (width > height)
			width /= 2;
		else
			height /= 2;
		if (verbose)
			std::fprintf(stderr, "gl_texture_size_check: trying [%dx%d] !\n", int(height), int(width));
	}
	return 1;
}

int gl_round_to_pow2(int v)
{
	// A power of two has a single bit set, so clearing its lowest bit leaves 0. Zero passes the
	// same test and is returned unchanged.
	if ((v & (v - 1)) == 0)
		return v;
	// The shifts copy the highest set bit into the 15 places below it, and adding one carries into
	// the next power: 600 becomes 1023, then 1024. Above 131072 gaps can remain: 131073 keeps bit
	// 1 clear and comes out as 131070.
	v |= v >> 1;
	v |= v >> 2;
	v |= v >> 4;
	v |= v >> 8;
	return v + 1;
}

int gl_compile_shader_source(GLhandleARB *shader, GLenum type, const char *source, int verbose)
{
	if (!shader)
	{
		osd_printf_warning("error: gl_compile_shader_source: nullptr shader passed\n");
		if (!source)
			osd_printf_warning("error: gl_compile_shader_source: nullptr shader source passed\n");
		return -1;
	}
	if (!source)
	{
		osd_printf_warning("error: gl_compile_shader_source: nullptr shader source passed\n");
		return -1;
	}

	*shader = pfn_glCreateShaderObjectARB(type);
	const GLenum err = glGetError();
	if (err)
	{
		// As in create_program, an error that still came with a handle is printed and the type
		// check decides.
		warn_gl_error(err, __FILE__, __LINE__);
		if (!*shader)
			return int(err);
	}
	int result = *shader ? gl_shader_check_error(*shader, GL_OBJECT_TYPE_ARB, 1, __FILE__, __LINE__) : 0;
	if (!result)
	{
		// With no length array, GL reads the source up to its terminating zero.
		pfn_glShaderSourceARB(*shader, 1, &source, nullptr);
		pfn_glCompileShaderARB(*shader);
		result = gl_shader_check_error(*shader, GL_OBJECT_COMPILE_STATUS_ARB, 1, __FILE__, __LINE__);
	}
	if (!result)
	{
		if (verbose)
			osd_printf_warning("<%s>\n", source);
		return 0;
	}
	// The handle is deleted and zeroed on failure, so a caller's later cleanup will not delete it
	// twice.
	if (*shader)
	{
		pfn_glDeleteObjectARB(*shader);
		*shader = 0;
	}
	osd_printf_warning("failed to process shader: <%s>\n", source);
	return result;
}

int gl_compile_shader_file(GLhandleARB *shader, GLenum type, const char *file, int verbose)
{
	if (!shader)
	{
		osd_printf_warning("error: gl_compile_shader_source: nullptr shader passed\n");
		if (!file)
			osd_printf_warning("error: gl_compile_shader_source: nullptr shader file passed\n");
		return -1;
	}
	if (!file)
	{
		osd_printf_warning("error: gl_compile_shader_source: nullptr shader file passed\n");
		return -1;
	}
	// a shader is a page or two of text: a larger file is refused unread
	static constexpr std::size_t SHADER_BYTES_MAX = 1 << 20;
	std::string text;
	if (!osd_file::read_whole(file, text, 0, SHADER_BYTES_MAX))
	{
		// errno is looked at straight after the failed read, before another call can overwrite it.
		if (errno == EFBIG)
			osd_printf_warning("cannot open shader_file: %s: it is larger than %u bytes\n", file, unsigned(SHADER_BYTES_MAX));
		else
			osd_printf_warning("cannot open shader_file: %s\n", file);
		return -1;
	}

	// The string supplies the terminating zero the source compiler relies on. GL copies the
	// source, so the text may go away when this function returns.
	const int result = gl_compile_shader_source(shader, type, text.c_str(), verbose);
	if (result)
	{
		osd_printf_warning("failed to process shader_file: %s\n", file);
		return result;
	}
	if (verbose)
		osd_printf_warning("shader file: %s\n", file);
	return 0;
}

int gl_compile_shader_files(GLhandleARB *program, GLhandleARB *vertex_shader, GLhandleARB *fragment_shader,
		const char *vertex_file, const char *fragment_file, int verbose)
{
	if (check_pointers(program, vertex_shader, fragment_shader))
		return -1;
	int err = create_program(program);
	if (err)
	{
		delete_shader_tool(program, vertex_shader, fragment_shader, 0);
		return (*program == 0) ? err : -1;
	}

	// A file name means compile into the handle; a null one means the handle already holds a
	// shader, which is only type-checked. Either way the shader is attached only after its check
	// has passed, and the missing text is printed when there is neither file nor handle.
	const auto shader = [&] (GLhandleARB *handle, GLenum type, const char *file, const char *missing)
	{
		const int result = file ? gl_compile_shader_file(handle, type, file, verbose) : existing_object(*handle, missing);
		if (!result)
			pfn_glAttachObjectARB(*program, *handle);
		return result;
	};
	err = shader(vertex_shader, GL_VERTEX_SHADER_ARB, vertex_file, "no vertex_shader_file, nor vertex_shader id passed\n");
	if (!err)
		err = shader(fragment_shader, GL_FRAGMENT_SHADER_ARB, fragment_file, "no fragment_shader_file, nor fragment_shader id passed\n");
	if (!err)
	{
		pfn_glLinkProgramARB(*program);
		err = gl_shader_check_error(*program, GL_OBJECT_LINK_STATUS_ARB, 1, __FILE__, __LINE__);
	}
	if (!err)
	{
		// Validation asks whether the program could run in the current GL state, so its outcome
		// can depend on what is bound at this moment.
		pfn_glValidateProgramARB(*program);
		err = gl_shader_check_error(*program, GL_OBJECT_VALIDATE_STATUS_ARB, 1, __FILE__, __LINE__);
	}
	// A failure deletes all three objects, including shaders the caller compiled earlier and
	// passed in by handle. Their handles read 0 afterwards.
	if (err)
		delete_shader_tool(program, vertex_shader, fragment_shader, 0);
	return err;
}

int gl_compile_shader_sources(GLhandleARB *program, GLhandleARB *vertex_shader, GLhandleARB *fragment_shader,
		const char *vertex_source, const char *fragment_source)
{
	if (check_pointers(program, vertex_shader, fragment_shader))
		return -1;
	int err = create_program(program);
	// Shaders given by handle are checked before any source is compiled, so a missing one is
	// noticed without compiling the other. Once err is set, each later step is skipped and control
	// falls through to the cleanup.
	if (!err && !vertex_source)
		err = existing_object(*vertex_shader, "no vertex_shader_source nor a vertex_shader id passed\n");
	if (!err && !fragment_source)
		err = existing_object(*fragment_shader, "no fragment_shader_source nor a fragment_shader id passed\n");
	if (!err && vertex_source)
		err = gl_compile_shader_source(vertex_shader, GL_VERTEX_SHADER_ARB, vertex_source, 0);
	if (!err)
		pfn_glAttachObjectARB(*program, *vertex_shader);
	if (!err && fragment_source)
		err = gl_compile_shader_source(fragment_shader, GL_FRAGMENT_SHADER_ARB, fragment_source, 0);
	if (!err)
		pfn_glAttachObjectARB(*program, *fragment_shader);

	// Linking joins both shaders, so a failure may lie in either source and both are printed. One
	// that was passed in by handle shows as (null).
	const auto report = [vertex_source, fragment_source] (const char *what)
	{
		osd_printf_warning("%s", what);
		osd_printf_warning("vertex shader: <%s>\n", vertex_source ? vertex_source : "(null)");
		osd_printf_warning("fragment shader: <%s>\n", fragment_source ? fragment_source : "(null)");
	};
	if (!err)
	{
		pfn_glLinkProgramARB(*program);
		err = gl_shader_check_error(*program, GL_OBJECT_LINK_STATUS_ARB, 1, __FILE__, __LINE__);
		if (err)
			report("failed to link program\n");
	}
	if (!err)
	{
		pfn_glValidateProgramARB(*program);
		err = gl_shader_check_error(*program, GL_OBJECT_VALIDATE_STATUS_ARB, 1, __FILE__, __LINE__);
		if (err)
			report("failed to validate program\n");
	}
	// As in the file version, shaders passed in by handle are deleted too, so a vertex shader
	// shared with other programs has a 0 handle after one failed build.
	if (err)
		delete_shader_tool(program, vertex_shader, fragment_shader, 0);
	return err;
}

int gl_delete_shader(GLhandleARB *program, GLhandleARB *vertex_shader, GLhandleARB *fragment_shader)
{
	return delete_shader_tool(program, vertex_shader, fragment_shader, 1);
}
