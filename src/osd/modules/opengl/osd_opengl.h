// The GL headers of the OpenGL renderer, the GL context a window draws into,
// and the extension entry points every GL window of the process shares.
#ifndef VEXO_OSD_MODULES_OPENGL_OSD_OPENGL_H
#define VEXO_OSD_MODULES_OPENGL_OSD_OPENGL_H

#define GL_GLEXT_PROTOTYPES 0
#include <GL/gl.h>
#include <GL/glext.h>

class osd_gl_context
{
public:
	virtual ~osd_gl_context() = default;

	virtual void MakeCurrent() = 0;
	// the text of a failed creation, null when the context is usable
	virtual const char *LastErrorMsg() = 0;
	virtual void *getProcAddress(const char *name) = 0;
	virtual void SetSwapInterval(int interval) = 0;
	virtual void SwapBuffer() = 0;
};

// rewritten whenever a window loads them; null before the first load
extern PFNGLGENBUFFERSPROC pfn_glGenBuffers;
extern PFNGLDELETEBUFFERSPROC pfn_glDeleteBuffers;
extern PFNGLBINDBUFFERPROC pfn_glBindBuffer;
extern PFNGLBUFFERDATAPROC pfn_glBufferData;
extern PFNGLBUFFERSUBDATAPROC pfn_glBufferSubData;
extern PFNGLMAPBUFFERPROC pfn_glMapBuffer;
extern PFNGLUNMAPBUFFERPROC pfn_glUnmapBuffer;
extern PFNGLISFRAMEBUFFEREXTPROC pfn_glIsFramebuffer;
extern PFNGLBINDFRAMEBUFFEREXTPROC pfn_glBindFramebuffer;
extern PFNGLDELETEFRAMEBUFFERSEXTPROC pfn_glDeleteFramebuffers;
extern PFNGLGENFRAMEBUFFERSEXTPROC pfn_glGenFramebuffers;
extern PFNGLCHECKFRAMEBUFFERSTATUSEXTPROC pfn_glCheckFramebufferStatus;
extern PFNGLFRAMEBUFFERTEXTURE2DEXTPROC pfn_glFramebufferTexture2D;
extern PFNGLACTIVETEXTUREARBPROC pfn_glActiveTexture;

#endif // VEXO_OSD_MODULES_OPENGL_OSD_OPENGL_H
