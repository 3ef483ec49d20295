// Systems and device types with hashed ROMs for the auditor, the verification
// verbs and the identifier. The files' bytes and hashes come from
// audit_sets.py.
#include "device/device.h"
#include "device/driver.h"
#include "device/gamedrv.h"
#include "device/mconfig.h"
#include "emucore.h"
#include "media/romentry.h"
#include "media/softlist_dev.h"

#include "sound/samples.h"

// Declared ahead because the device classes below name their records, while the records'
// definitions need those classes. They stay outside the anonymous namespace so that they have
// external linkage and other source files can refer to them.
extern emu::detail::device_type_impl_base AUDITROMDEV_device_type_record;
extern emu::detail::device_type_impl_base AUDITNOROMDEV_device_type_record;
extern emu::detail::device_type_impl_base AUDITSAMPLESDER_device_type_record;

namespace {

constexpr u32 LOAD = ROMENTRYTYPE_LOAD;
constexpr u32 REGION = ROMENTRYTYPE_REGION;
// The tables are handed on as bare pointers without a length, so each must finish with this entry.
constexpr tiny_rom_entry END = { nullptr, nullptr, 0, 0, ROMENTRYTYPE_END };

#define A1_HASH "Rfaad2d73Se262fd7f4fb27752bec5047875ee839ac8cabfbc"

// A table holding nothing but its end, for systems that need no ROMs. The sample and software list
// systems use it too, so that no ROM of their own enters into their results.
const tiny_rom_entry rom_none[] = { END };

const tiny_rom_entry rom_agood[] = {
	{ "maincpu", nullptr, 0, 0x2000, REGION },
	{ "a1.bin", A1_HASH, 0, 0x1000, LOAD },
	{ "a2.bin", "Rab8057dfS224cca6d756c45f3151ad7a8cb1d27b75381ee75", 0x1000, 0x1000, LOAD },
	END
};

// a1.bin shared with the parent
const tiny_rom_entry rom_aclone[] = {
	{ "maincpu", nullptr, 0, 0x2000, REGION },
	{ "a1.bin", A1_HASH, 0, 0x1000, LOAD },
	{ "c1.bin", "R33fe8165S959e469c74d00693fbd2206a9075cf42f5cca08e", 0x1000, 0x1000, LOAD },
	END
};

// A clone with no file of its own: its single ROM is the parent's a1.bin, under the same name and
// hash.
const tiny_rom_entry rom_aclone2[] = {
	{ "maincpu", nullptr, 0, 0x1000, REGION },
	{ "a1.bin", A1_HASH, 0, 0x1000, LOAD },
	END
};

// nothing required: an optional ROM and one without a good dump
const tiny_rom_entry rom_aoptnd[] = {
	{ "maincpu", nullptr, 0, 0x1000, REGION },
	{ "opt.bin", "Ra32152d5Sda034b6d2e1fdefe89df51cf3659c1c6384680fa", 0, 0x800, LOAD | FILE_OPTIONAL },
	{ "nd.bin", "!", 0x800, 0x800, LOAD },
	END
};

// The ^ ending the hash string marks the dump as bad. The hashes are still recorded, so a file can
// be compared with them, unlike nd.bin above, which has none.
const tiny_rom_entry rom_abaddump[] = {
	{ "maincpu", nullptr, 0, 0x800, REGION },
	{ "bd.bin", "R3594b5b3S56114c2734d7c30d2c2f55573bc023356acf67a9^", 0, 0x800, LOAD },
	END
};

// Only the system's own share. Its configuration also adds the device "sub", whose d1.bin and
// d2.bin come from the next table, so the system's files are spread over two tables.
const tiny_rom_entry rom_adevsys[] = {
	{ "maincpu", nullptr, 0, 0x800, REGION },
	{ "s1.bin", "R2685b30eS2efa646fdd0b6a973444a3f2a74f90fc99a6c6c8", 0, 0x800, LOAD },
	END
};

// Reaches the auditor through the device type, not through a system: rom_device returns it from
// device_rom_region().
const tiny_rom_entry rom_auditromdev[] = {
	{ "rom", nullptr, 0, 0x1000, REGION },
	{ "d1.bin", "R3074340fS803bea7b2460fb7d53a402b2634f04a7e0b6c86a", 0, 0x800, LOAD },
	{ "d2.bin", "R279dc525S186c69b18a5b2bc2ede2d1c8dce056c1d13051e9", 0x800, 0x800, LOAD },
	END
};

// Neither the name nor the hash of o1.bin occurs in another table here, and the system has no
// parent, so nothing can be found for it by sharing.
const tiny_rom_entry rom_aother[] = {
	{ "maincpu", nullptr, 0, 0x800, REGION },
	{ "o1.bin", "R1b9fcf7eS8f41e2a2a44f6879cb6b7e122baebc92b20c841b", 0, 0x800, LOAD },
	END
};

// the image's recorded SHA-1: the SHA-1 of the bytes' SHA-1, as no metadata is written
const tiny_rom_entry rom_adisk[] = {
	{ "maincpu", nullptr, 0, 0x800, REGION },
	{ "k1.bin", "Rbd27cfceSe0b95993ba23f0b97afdf177f7a2b609b639e86c", 0, 0x800, LOAD },
	{ "disks", nullptr, 0, 1, REGION | REGION_DISK_DATA },
	{ "adisk", "Sef23e543b632a2a5db6755e44f00af5b48d6246b", 0, 0, LOAD | DISK_READONLY },
	END
};

// the fuse binary of the JEDEC fixture
const tiny_rom_entry rom_ajedec[] = {
	{ "plds", nullptr, 0, 0x6, REGION },
	{ "pal.jed", "R190a695aS43bf62350a8ec76d0b7cb768d031d18c924f4b21", 0, 0x6, LOAD },
	END
};

// files whose checksums are not known, and a clone sharing n1.bin by its name
const tiny_rom_entry rom_anohash[] = {
	{ "maincpu", nullptr, 0, 0x1000, REGION },
	{ "n1.bin", "", 0, 0x800, LOAD },
	{ "n2.bin", "", 0x800, 0x800, LOAD },
	END
};

// n1.bin keeps the parent's name, offset and length, while nc.bin takes the place of n2.bin at
// 0x800. With no hash to go by, the name is all that ties n1.bin to the parent.
const tiny_rom_entry rom_anohashc[] = {
	{ "maincpu", nullptr, 0, 0x1000, REGION },
	{ "n1.bin", "", 0, 0x800, LOAD },
	{ "nc.bin", "", 0x800, 0x800, LOAD },
	END
};

// The entry with the star names a further set to look in and is not a sample itself, so this list
// asks for two samples, boom and zap. No system here is called abase. The null pointer ends the
// list.
const char *const s_sample_names[] = { "*abase", "boom", "zap", nullptr };

// a clone's samples: boom as its parent's, bang its own, looked for in the parent's set too
const char *const s_clone_sample_names[] = { "*asamp", "boom", "bang", nullptr };

// One class body serves for both plain device types. The record and the ROM table are template
// arguments, so each pair makes a distinct class, and both must be objects with static storage. A
// null Roms means the device has no table at all, which differs from a table with only an end
// entry.
template <emu::detail::device_type_impl_base &Record, const tiny_rom_entry *Roms>
class fixture_device : public device_t
{
public:
	fixture_device(const machine_config &config, const char *tag, device_t *owner, u32 clock)
		: device_t(config, Record, tag, owner, clock)
	{
	}

protected:
	void device_start() override { }
	const tiny_rom_entry *device_rom_region() const override { return Roms; }
};

using rom_device = fixture_device<AUDITROMDEV_device_type_record, rom_auditromdev>;
using norom_device = fixture_device<AUDITNOROMDEV_device_type_record, nullptr>;

// a type derived from the samples device, which the auditor leaves alone
class derived_samples_device : public samples_device
{
public:
	// Hands the base class its own record instead of SAMPLES. The object is still a samples_device
	// to a cast, but its device type compares unequal to SAMPLES.
	derived_samples_device(const machine_config &config, const char *tag, device_t *owner, u32 clock)
		: samples_device(config, AUDITSAMPLESDER_device_type_record, tag, owner, clock)
	{
	}
};

// The state class behind every system below. Each system picks one of these methods as its machine
// configuration, so systems differ in their ROM table, their parent and the devices added here.
class audit_state : public driver_device
{
public:
	audit_state(const machine_config &mconfig, device_type type, const char *tag)
		: driver_device(mconfig, type, tag)
	{
	}

	void bare(machine_config &) { }

	// The tag "sub" belongs to this system's tree only; the ROMs are those of the device type.
	void with_device(machine_config &config) { config.device_add("sub", AUDITROMDEV_device_type_record, 0); }

	void with_samples(machine_config &config)
	{
		config.device_add<samples_device>("samples", SAMPLES, 0).set_sample_names(s_sample_names);
	}

	// Used by asampcl, whose parent is asamp. Both lists ask for boom, while bang is wanted here
	// alone and zap by the parent alone.
	void with_clone_samples(machine_config &config)
	{
		config.device_add<samples_device>("samples", SAMPLES, 0).set_sample_names(s_clone_sample_names);
	}

	void with_derived_samples(machine_config &config)
	{
		// The record decides which class is created; the template argument only gives the type of
		// the reference, and the base class is enough to set the names. The names are those of
		// with_samples, which leaves the device type as the difference that matters.
		config.device_add<samples_device>("samples", AUDITSAMPLESDER_device_type_record, 0).set_sample_names(s_sample_names);
	}

	// its own list and a list it can only use
	void with_lists(machine_config &config)
	{
		config.device_add<software_list_device>("own", SOFTWARE_LIST, 0).set_list_name("alist");
		// Only this list is given a type explicitly; the one above keeps the device's default,
		// which makes it the system's own.
		config.device_add<software_list_device>("compat", SOFTWARE_LIST, 0).set_list_name("acompat").set_list_type(LIST_COMPATIBLE);
	}

	// the same own list again, and an empty one
	void with_shared_list(machine_config &config)
	{
		// The name matches the list in with_lists, so alist is reached from two systems, asoft and
		// asoft2.
		config.device_add<software_list_device>("own", SOFTWARE_LIST, 0).set_list_name("alist");
		config.device_add<software_list_device>("empty", SOFTWARE_LIST, 0).set_list_name("aempty");
	}
};

} // anonymous namespace

// constinit has the record initialised at compile time, so code running during static
// initialisation in another source file cannot meet it half built. The definition has to follow
// the class it names.
constinit emu::detail::device_type_impl_base AUDITROMDEV_device_type_record{
		emu::detail::device_tag_struct<rom_device>{}, "auditromdev", "Audit ROM Device", "src/fixture/audit.cpp" };
constinit emu::detail::device_type_impl_base AUDITNOROMDEV_device_type_record{
		emu::detail::device_tag_struct<norom_device>{}, "auditnoromdev", "Audit Device Without ROMs", "src/fixture/audit.cpp" };
// Names the derived class, so that creating this type runs the constructor that passes this same
// record on.
constinit emu::detail::device_type_impl_base AUDITSAMPLESDER_device_type_record{
		emu::detail::device_tag_struct<derived_samples_device>{}, "auditsamplesder", "Audit Derived Samples", "src/fixture/audit.cpp" };

// The second argument is the parent's short name, or 0 for none: aclone and aclone2 belong to
// agood, asampcl to asamp and anohashc to anohash. NO_SOUND_HW is absent from just the three
// systems with a samples device. A new system needs a ROM table, even if only rom_none, and one
// configuration method of audit_state.
SYSTEM_DRIVER(aunone, 0, "1990", "Fixture", audit_state, bare, nullptr, empty_init, rom_none,
		machine_flags::TYPE_ARCADE | machine_flags::NO_SOUND_HW, "Audit Nothing Needed", "src/fixture/audit.cpp")
SYSTEM_DRIVER(agood, 0, "1990", "Fixture", audit_state, bare, nullptr, empty_init, rom_agood,
		machine_flags::TYPE_ARCADE | machine_flags::NO_SOUND_HW, "Audit Parent", "src/fixture/audit.cpp")
SYSTEM_DRIVER(aclone, agood, "1990", "Fixture", audit_state, bare, nullptr, empty_init, rom_aclone,
		machine_flags::TYPE_ARCADE | machine_flags::NO_SOUND_HW, "Audit Clone", "src/fixture/audit.cpp")
SYSTEM_DRIVER(aclone2, agood, "1990", "Fixture", audit_state, bare, nullptr, empty_init, rom_aclone2,
		machine_flags::TYPE_ARCADE | machine_flags::NO_SOUND_HW, "Audit Second Clone", "src/fixture/audit.cpp")
SYSTEM_DRIVER(aoptnd, 0, "1990", "Fixture", audit_state, bare, nullptr, empty_init, rom_aoptnd,
		machine_flags::TYPE_ARCADE | machine_flags::NO_SOUND_HW, "Audit Optional", "src/fixture/audit.cpp")
SYSTEM_DRIVER(abaddump, 0, "1990", "Fixture", audit_state, bare, nullptr, empty_init, rom_abaddump,
		machine_flags::TYPE_ARCADE | machine_flags::NO_SOUND_HW, "Audit Bad Dump", "src/fixture/audit.cpp")
SYSTEM_DRIVER(adevsys, 0, "1990", "Fixture", audit_state, with_device, nullptr, empty_init, rom_adevsys,
		machine_flags::TYPE_ARCADE | machine_flags::NO_SOUND_HW, "Audit Device Holder", "src/fixture/audit.cpp")
SYSTEM_DRIVER(adisk, 0, "1990", "Fixture", audit_state, bare, nullptr, empty_init, rom_adisk,
		machine_flags::TYPE_ARCADE | machine_flags::NO_SOUND_HW, "Audit Disk", "src/fixture/audit.cpp")
SYSTEM_DRIVER(aother, 0, "1990", "Fixture", audit_state, bare, nullptr, empty_init, rom_aother,
		machine_flags::TYPE_ARCADE | machine_flags::NO_SOUND_HW, "Audit Other", "src/fixture/audit.cpp")
SYSTEM_DRIVER(ajedec, 0, "1990", "Fixture", audit_state, bare, nullptr, empty_init, rom_ajedec,
		machine_flags::TYPE_ARCADE | machine_flags::NO_SOUND_HW, "Audit JEDEC", "src/fixture/audit.cpp")
SYSTEM_DRIVER(asamp, 0, "1990", "Fixture", audit_state, with_samples, nullptr, empty_init, rom_none,
		machine_flags::TYPE_ARCADE, "Audit Samples", "src/fixture/audit.cpp")
SYSTEM_DRIVER(asampcl, asamp, "1990", "Fixture", audit_state, with_clone_samples, nullptr, empty_init, rom_none,
		machine_flags::TYPE_ARCADE, "Audit Samples Clone", "src/fixture/audit.cpp")
SYSTEM_DRIVER(anohash, 0, "1990", "Fixture", audit_state, bare, nullptr, empty_init, rom_anohash,
		machine_flags::TYPE_ARCADE | machine_flags::NO_SOUND_HW, "Audit No Checksums", "src/fixture/audit.cpp")
SYSTEM_DRIVER(anohashc, anohash, "1990", "Fixture", audit_state, bare, nullptr, empty_init, rom_anohashc,
		machine_flags::TYPE_ARCADE | machine_flags::NO_SOUND_HW, "Audit No Checksums Clone", "src/fixture/audit.cpp")
SYSTEM_DRIVER(asampder, 0, "1990", "Fixture", audit_state, with_derived_samples, nullptr, empty_init, rom_none,
		machine_flags::TYPE_ARCADE, "Audit Derived Samples", "src/fixture/audit.cpp")
SYSTEM_DRIVER(asoft, 0, "1990", "Fixture", audit_state, with_lists, nullptr, empty_init, rom_none,
		machine_flags::TYPE_ARCADE | machine_flags::NO_SOUND_HW, "Audit Software", "src/fixture/audit.cpp")
SYSTEM_DRIVER(asoft2, 0, "1990", "Fixture", audit_state, with_shared_list, nullptr, empty_init, rom_none,
		machine_flags::TYPE_ARCADE | machine_flags::NO_SOUND_HW, "Audit Software Shared", "src/fixture/audit.cpp")
