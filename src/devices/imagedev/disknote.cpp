// What a state records of the disk an image device holds.
#include "disknote.h"

#include "machine/machine.h"
#include "machine/save.h"

#include "hashing.h"
#include "strformat.h"

#include "osdcore.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>
#include <utility>

namespace {

// Which disk a state was saved with: the image's SHA-1 when its header
// records one (a difference file's writes leave its image's), and its file.
// Without a SHA-1 on either side the files tell two disks apart.
struct disk_identity
{
	bool present = false;
	std::string sha1;
	std::string file;
};

std::string identity_text(const disk_identity &disk)
{
	if (!disk.present)
		return "none";
	return (disk.sha1.empty() ? std::string() : "sha1 " + disk.sha1 + '\n') + "file " + disk.file;
}

// the text comes from the state file: a name that would steer the terminal is no name
bool parse_identity(std::string_view text, disk_identity &disk)
{
	disk = disk_identity();
	if (text == "none")
		return true;
	disk.present = true;
	if (text.starts_with("sha1 "))
	{
		std::string_view const digest = text.substr(5, 40);
		if ((text.size() < 46) || (text[45] != '\n') || !std::all_of(digest.begin(), digest.end(), [] (char c) { return std::isxdigit(u8(c)) && !std::isupper(u8(c)); }))
			return false;
		disk.sha1 = digest;
		text.remove_prefix(46);
	}
	if (!text.starts_with("file "))
		return false;
	text.remove_prefix(5);
	if (text.empty() || std::any_of(text.begin(), text.end(), [] (char c) { return (u8(c) < 0x20) || (u8(c) == 0x7f); }))
		return false;
	disk.file = text;
	return true;
}

bool same_disk(const disk_identity &a, const disk_identity &b)
{
	if (a.present != b.present)
		return false;
	if (!a.present)
		return true;
	if (!a.sha1.empty() || !b.sha1.empty())
		return a.sha1 == b.sha1;
	return a.file == b.file;
}

std::string described(const disk_identity &disk)
{
	return util::string_format("%s (%s)", disk.file, disk.sha1.empty() ? std::string("no SHA-1 recorded") : "SHA-1 " + disk.sha1);
}

disk_identity mounted_disk(device_image_interface &image, bool held, chd_file *chd)
{
	disk_identity disk;
	disk.present = held;
	if (!held)
		return disk;
	while (chd && chd->parent_file())
		chd = chd->parent_file();
	util::sha1_t const sha1 = chd ? chd->sha1() : util::sha1_t::null;
	if (sha1 != util::sha1_t::null)
		disk.sha1 = sha1.as_string();
	if (image.is_loaded() && image.filename())
		disk.file = image.filename();
	else
		disk.file = (chd && !chd->filename().empty()) ? chd->filename() : std::string(image.device().tag());
	return disk;
}

} // anonymous namespace

// The load goes on: the guest finds the other disk's sectors under what it
// read of the one saved with.
void register_disk_note(device_image_interface &image, std::function<bool ()> held, std::function<chd_file *()> chd)
{
	device_t &device = image.device();
	auto const mounted = [&image, held, chd] () { return mounted_disk(image, held(), chd()); };
	device.machine().save().register_note(std::string("disk ") + device.tag(),
			[mounted] () { return identity_text(mounted()); },
			[&device, mounted] (std::string_view saved)
			{
				disk_identity before;
				if (!parse_identity(saved, before))
				{
					osd_printf_warning("%s: the state's record of its disk does not read, and the disk mounted is not checked against it\n", device.tag());
					return;
				}
				disk_identity const now = mounted();
				if (same_disk(before, now))
					return;
				if (!now.present)
					osd_printf_warning("%s: the state was saved with the disk %s, and no disk is mounted\n", device.tag(), described(before));
				else if (!before.present)
					osd_printf_warning("%s: the state was saved with no disk, and the disk mounted is %s\n", device.tag(), described(now));
				else
					osd_printf_warning("%s: the state was saved with the disk %s, and the disk mounted is %s\n", device.tag(), described(before), described(now));
			});
}
