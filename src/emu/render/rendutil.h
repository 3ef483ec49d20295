// Bitmap utilities of the render system: the ARGB resampler, clipping of
// lines and textured quads, lines widened into quads, and PNG and JPEG
// pictures loaded through an emu_file.
#ifndef VEXO_EMU_RENDUTIL_H
#define VEXO_EMU_RENDUTIL_H

#include "render.h"

class emu_file;

enum image_kind
{
	IMAGE_KIND_PNG = 0,    // the file starts with the PNG signature
	IMAGE_KIND_OTHER = 1,  // opened, but not a PNG
	IMAGE_KIND_ERROR = 2   // could not be opened
};

// Scales the source into the whole destination, multiplied by the colour and
// blended over the destination when the colour's alpha is below 1. Shrinking
// (or force) averages areas; otherwise the four nearest texels are weighed.
void render_resample_argb_bitmap_hq(bitmap_argb32 &dest, bitmap_argb32 &source, const render_color &color, bool force = false);

// True when the line lies wholly outside the clip; otherwise the line holds
// its visible part.
bool render_clip_line(render_bounds *bounds, const render_bounds *clip);
// True when the quad lies wholly outside (nothing is changed); otherwise the
// quad and, when given, its texture coordinates are clipped.
bool render_clip_quad(render_bounds *bounds, const render_bounds *clip, render_quad_texuv *texcoords);
// The quad's two corners at the line's start go to bounds0, those at its end
// to bounds1; neither is a sorted rectangle.
void render_line_to_quad(const render_bounds *bounds, float width, float length_extension, render_bounds *bounds0, render_bounds *bounds1);

// Larger pictures are refused, with a message naming the file, before they
// are decoded: the resampler's 20.12 fixed point and the renderers' 16-bit
// texture sides hold no more, and no artwork needs more.
constexpr u32 RENDER_PICTURE_MAX_SIDE = 65535;
constexpr u32 RENDER_PICTURE_MAX_PIXELS = u32(1) << 26;
bool render_picture_size_allowed(const char *filename, u64 width, u64 height);

// The name is dirname/filename, or filename alone without dirname; an
// absolute name or one with a ".." component is refused with a warning. The
// file's search paths and flags are the caller's; the file is closed after.
// Returns whether any pixel (or merged alpha) is below opaque; false on every
// failure. Merging writes the picture's grey levels into the alpha of the
// bitmap already loaded, which must have the picture's size.
bool render_load_png(bitmap_argb32 &bitmap, emu_file &file, const char *dirname, const char *filename, bool load_as_alpha_to_existing = false);
// An empty bitmap on failure, with a message unless the file was not found.
void render_load_jpeg(bitmap_argb32 &bitmap, emu_file &file, const char *dirname, const char *filename);
image_kind render_detect_image(emu_file &file, const char *dirname, const char *filename);

#endif // VEXO_EMU_RENDUTIL_H
