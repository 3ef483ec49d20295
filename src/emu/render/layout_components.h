// The component kinds of layout elements, seen only by the layout code.
#ifndef VEXO_EMU_LAYOUT_COMPONENTS_H
#define VEXO_EMU_LAYOUT_COMPONENTS_H

#include "layout.h"

#include <memory>
#include <string>
#include <vector>

class emu_file;

// a rectangle filled with the colour, blended by its alpha
class layout_element::rect_component : public layout_element::component
{
public:
	using component::component;
	void draw(running_machine &machine, bitmap_argb32 &dest, const rectangle &bounds, int state) override;
};

// the ellipse inscribed in the bounds, blended like a rectangle
class layout_element::disk_component : public layout_element::component
{
public:
	using component::component;
	void draw(running_machine &machine, bitmap_argb32 &dest, const rectangle &bounds, int state) override;
};

// a PNG or JPEG picture, with an optional PNG of alpha levels
class layout_element::image_component : public layout_element::component
{
public:
	image_component(environment &env, const util::xml::data_node &compnode, const char *dirname);
	~image_component() override;
	void draw(running_machine &machine, bitmap_argb32 &dest, const rectangle &bounds, int state) override;

private:
	void load_bitmap(running_machine &machine);
	std::shared_ptr<bitmap_argb32> decode(running_machine &machine);

	// shared with every component that shows the same file
	std::shared_ptr<bitmap_argb32> m_bitmap;
	std::string m_dirname;
	std::unique_ptr<emu_file> m_file;
	std::string m_imagefile;
	std::string m_alphafile;
};

// a row of round dots, one bit of the state each
class layout_element::dotmatrix_component : public layout_element::component
{
public:
	dotmatrix_component(int dots, environment &env, const util::xml::data_node &compnode, const char *dirname);
	int maxstate() const override { return (1 << m_dots) - 1; }
	void draw(running_machine &machine, bitmap_argb32 &dest, const rectangle &bounds, int state) override;

private:
	int m_dots;
};

// the six LED digit kinds: each draws its segments into a private bitmap
class layout_element::led7seg_component : public layout_element::component
{
public:
	using component::component;
	int maxstate() const override { return 0xff; }
	void draw(running_machine &machine, bitmap_argb32 &dest, const rectangle &bounds, int state) override;
};

class layout_element::led8seg_gts1_component : public layout_element::component
{
public:
	using component::component;
	int maxstate() const override { return 0xff; }
	void draw(running_machine &machine, bitmap_argb32 &dest, const rectangle &bounds, int state) override;
};

class layout_element::led14seg_component : public layout_element::component
{
public:
	using component::component;
	int maxstate() const override { return 0x3fff; }
	void draw(running_machine &machine, bitmap_argb32 &dest, const rectangle &bounds, int state) override;
};

class layout_element::led16seg_component : public layout_element::component
{
public:
	using component::component;
	int maxstate() const override { return 0xffff; }
	void draw(running_machine &machine, bitmap_argb32 &dest, const rectangle &bounds, int state) override;
};

class layout_element::led14segsc_component : public layout_element::component
{
public:
	using component::component;
	int maxstate() const override { return 0xffff; }
	void draw(running_machine &machine, bitmap_argb32 &dest, const rectangle &bounds, int state) override;
};

class layout_element::led16segsc_component : public layout_element::component
{
public:
	using component::component;
	int maxstate() const override { return 0x3ffff; }
	void draw(running_machine &machine, bitmap_argb32 &dest, const rectangle &bounds, int state) override;
};

// a fixed text in the layout's font
class layout_element::text_component : public layout_element::component
{
public:
	text_component(environment &env, const util::xml::data_node &compnode, const char *dirname);
	void draw(running_machine &machine, bitmap_argb32 &dest, const rectangle &bounds, int state) override;

private:
	std::string m_string;
	int m_textalign;
};

// the state as a zero-padded decimal number
class layout_element::simplecounter_component : public layout_element::component
{
public:
	simplecounter_component(environment &env, const util::xml::data_node &compnode, const char *dirname);
	int maxstate() const override { return m_maxstate; }
	void draw(running_machine &machine, bitmap_argb32 &dest, const rectangle &bounds, int state) override;

private:
	int m_digits;
	int m_textalign;
	int m_maxstate;
};

// a slot-machine reel window; the state is the position in 1/65536 turns
class layout_element::reel_component : public layout_element::component
{
public:
	reel_component(environment &env, const util::xml::data_node &compnode, const char *dirname);
	~reel_component() override;
	int maxstate() const override { return 65535; }
	void draw(running_machine &machine, bitmap_argb32 &dest, const rectangle &bounds, int state) override;

private:
	struct symbol
	{
		bitmap_argb32 bitmap;
		std::unique_ptr<emu_file> file;  // null for a text symbol, and once a picture failed
		std::string imagefile;
		std::string stopname;
		bool picture = false;            // until its picture fails to load
	};

	void draw_beltreel(running_machine &machine, bitmap_argb32 &dest, const rectangle &bounds, int state);
	bool load_symbol(running_machine &machine, symbol &sym);

	std::vector<symbol> m_symbols;
	std::string m_dirname;
	int m_stateoffset;
	int m_reelreversed;
	int m_numsymbolsvisible;
	int m_beltreel;
};

// The pixel rectangle of bounds in the unit square, for a bitmap of the
// given size: rounded to nearest, with NaNs and infinities clamped first.
rectangle layout_pixel_rect(const render_bounds &bounds, s32 width, s32 height);

#endif // VEXO_EMU_LAYOUT_COMPONENTS_H
