// The flux image's geometry, the variant texts, and the format handler's
// list and extension matching.
#include "flopimg.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct geometry
{
	int tracks;
	int heads;
	int resolution;
};

geometry actual(const floppy_image &image)
{
	geometry g{};
	image.get_actual_geometry(g.tracks, g.heads);
	g.resolution = image.get_resolution();
	return g;
}

// Handlers here differ only in their extension list; the other overrides are fixed answers. The
// constructor keeps the pointer and makes no copy, so the text must outlive the object, as the
// literals passed in these tests do.
class named_format : public floppy_image_format_t
{
public:
	explicit named_format(const char *extensions) : m_extensions(extensions) { }
	int identify(io_generic *, u32) override { return 0; }
	bool load(io_generic *, u32, floppy_image *) override { return false; }
	const char *name() const override { return "named"; }
	const char *description() const override { return "Named format"; }
	const char *extensions() const override { return m_extensions; }
	bool supports_save() const override { return false; }

private:
	const char *m_extensions;
};

} // anonymous namespace

TEST(FloppyImage, ANewImageHasFourRowsPerTrackPlusOneAndNoData)
{
	floppy_image image(80, 2, floppy_image::FORM_35);
	int tracks = 0, heads = 0;
	image.get_maximal_geometry(tracks, heads);
	EXPECT_EQ(80, tracks);
	EXPECT_EQ(2, heads);
	EXPECT_EQ(floppy_image::FORM_35, image.get_form_factor());
	EXPECT_EQ(0U, image.get_variant());
	// the last row is track 80, sub-position 0
	EXPECT_TRUE(image.get_track_cells(80, 1).empty());
	EXPECT_EQ(0U, image.get_write_splice(80, 1));
	// Sub-position 3 of track 79 is row 4 x 79 + 3 = 319, the last one before the extra row 320,
	// so this reaches the far end of the quarter-track rows.
	image.set_write_splice(79, 1, 1234, 3);
	EXPECT_EQ(1234U, image.get_write_splice(79, 1, 3));

	// Without data the track count is 0 but the head count stays 2. It drops to 1 only when the
	// data found is on head 0 alone, as the cases of the next test show.
	const geometry g = actual(image);
	EXPECT_EQ(0, g.tracks);
	EXPECT_EQ(2, g.heads);
	EXPECT_EQ(0, g.resolution);
}

TEST(FloppyImage, ActualGeometryAndResolutionFollowTheRowsThatHoldData)
{
	// The expected values are tracks, heads and resolution, where 0 stands for whole tracks, 1 for
	// half tracks and 2 for quarter tracks.
	struct { int track; int subtrack; int head; geometry expected; } const cases[] = {
		{ 39, 0, 0, { 40, 1, 0 } },   // row 156
		{ 39, 1, 0, { 40, 1, 2 } },   // a quarter track
		{ 39, 2, 1, { 40, 2, 1 } },   // a half track on the second head
		{ 39, 3, 0, { 40, 1, 2 } },
		{ 0, 0, 1, { 1, 2, 0 } },
		{ 79, 0, 0, { 80, 1, 0 } },   // row 4 x tracks - 4, the last one counted
		{ 79, 1, 1, { 0, 2, 0 } },    // sub-positions of the last track are not looked at
		{ 80, 0, 0, { 0, 2, 0 } },    // nor is the extra row
	};
	for (const auto &c : cases)
	{
		// Each case needs a fresh image, since a row filled by an earlier case would still be
		// counted.
		floppy_image image(80, 2, floppy_image::FORM_35);
		// One flux cell is enough to make its row count as holding data.
		image.get_track_cells(c.track, c.head, c.subtrack).push_back(floppy_image::MG_A | 100);
		const geometry g = actual(image);
		EXPECT_EQ(c.expected.tracks, g.tracks) << "row " << (c.track * 4 + c.subtrack);
		EXPECT_EQ(c.expected.heads, g.heads) << "row " << (c.track * 4 + c.subtrack);
		EXPECT_EQ(c.expected.resolution, g.resolution) << "row " << (c.track * 4 + c.subtrack);
	}

	// With 0 tracks the last counted row, 4 x tracks - 4, would be -4, so the scan has to cope
	// with a negative bound.
	floppy_image none(0, 1, floppy_image::FORM_NONE);
	EXPECT_EQ(0, none.get_resolution());
}

TEST(FloppyImage, VariantTextsIgnoreTheFormFactor)
{
	EXPECT_STREQ("Unknown", floppy_image::get_variant_name(floppy_image::FORM_35, floppy_image::DSSD));
	EXPECT_STREQ("Double side, high density", floppy_image::get_variant_name(floppy_image::FORM_525, floppy_image::DSHD));
	EXPECT_STREQ("Single side, quad density", floppy_image::get_variant_name(0, floppy_image::SSQD));
	EXPECT_STREQ("Unknown", floppy_image::get_variant_name(floppy_image::FORM_8, 0));
	// the codes spell their names little-endian
	EXPECT_EQ(0x20203533U, floppy_image::FORM_35);
	EXPECT_EQ(u32('D') | (u32('S') << 8) | (u32('H') << 16) | (u32('D') << 24), floppy_image::DSHD);
}

TEST(FloppyFormat, ExtensionMatchesTheLastExtensionByteForByte)
{
	const named_format format("d77,d88,1dd");
	// The name with a dot in its directory shows that the text behind the last dot decides. The
	// endings d8 and d88x show that an entry has to match in full, neither cut short nor with
	// something behind it.
	struct { const char *name; bool matches; } const cases[] = {
		{ "disk.d88", true }, { "disk.1dd", true }, { "a.b.d77", true }, { "dir.d88/disk.d77", true },
		{ "disk.D88", false }, { "disk", false }, { "disk.", false }, { "disk.d8", false }, { "disk.d88x", false },
	};
	for (const auto &c : cases)
		EXPECT_EQ(c.matches, format.extension_matches(c.name)) << c.name;

	// an empty entry matches an empty extension
	EXPECT_TRUE(named_format("a,,b").extension_matches("disk."));
	EXPECT_FALSE(named_format("a,b").extension_matches("disk."));
}

TEST(FloppyFormat, AppendLinksBehindTheLastHandlerAndSaveDoesNothingByDefault)
{
	named_format a("a"), b("b"), c("c");
	EXPECT_EQ(nullptr, a.next);
	a.append(&b);
	b.append(&c);
	EXPECT_EQ(&b, a.next);
	EXPECT_EQ(&c, b.next);
	EXPECT_EQ(nullptr, c.next);

	named_format d("d");
	// The walk starts at b and passes c before it links, so the list becomes a, b, c, d and no
	// existing link is overwritten.
	b.append(&d);   // called on any handler of the list
	EXPECT_EQ(&d, c.next);

	floppy_image image(1, 1, floppy_image::FORM_35);
	// named_format does not override save, so this reaches the base version, which answers false
	// even with a null file handle.
	EXPECT_FALSE(a.save(nullptr, &image));
}
