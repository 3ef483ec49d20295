// The ZN systems: each root board with no game fitted and its games, with
// their ROM definitions.
//
// Titles not known from the boards' own data are built from it: the short
// name with the maker and the year, "doapp (Tecmo 1998)".
#include "drivers/zn/acclaim.h"
#include "drivers/zn/atlus.h"
#include "drivers/zn/bam2.h"
#include "drivers/zn/capcom.h"
#include "drivers/zn/cbaj.h"
#include "drivers/zn/primrag2.h"
#include "drivers/zn/raizing.h"
#include "drivers/zn/taito.h"
#include "drivers/zn/tecmo.h"
#include "drivers/zn/visco.h"
#include "drivers/zn/zn_ports.h"
#include "drivers/zn/zn_romdef.h"

#include "device/gamedrv.h"
#include "device/mconfig.h"

#include <typeinfo>

// One system: its driver type record system_type_<Name>, whose imperfect
// features are the system's own rather than its class's, and its record
// driver_<Name>. Every driver init is the empty one, which runs the class's
// own driver_init where it has one.
#define ZN_SYSTEM_DRIVER(Name, Parent, Year, Maker, Class, Config, Ipt, Flags, Imperfect, FullName) \
		constinit emu::detail::device_type_impl_base system_type_##Name{ \
				&emu::detail::create_driver<Class>, typeid(Class), #Name, FullName, "src/vexo/drivers/zn", \
				device_feature::NONE, Imperfect }; \
		extern const game_driver driver_##Name; \
		constinit const game_driver driver_##Name{ \
				system_type_##Name, #Parent, Year, Maker, \
				[] (machine_config &config, device_t &owner) { static_cast<Class &>(owner).Config(config); }, \
				Ipt, \
				[] (device_t &owner) { static_cast<driver_device &>(owner).empty_init(); }, \
				rom_##Name, nullptr, nullptr, machine_flags::type(Flags), #Name };

namespace {

// The flag sets are plain u32 values because ZN_SYSTEM_DRIVER casts them to machine_flags::type
// when it builds the game_driver. ROOT is for the board records, the ones with parent 0:
// IS_BIOS_ROOT marks a system that holds a BIOS and no game, so it must not be put on a playable
// set.
constexpr u32 ROOT = machine_flags::TYPE_ARCADE | machine_flags::ROT0 | machine_flags::IS_BIOS_ROOT;
// The usual set for a playable game on a horizontal screen. It differs from ROOT only by leaving
// out IS_BIOS_ROOT.
constexpr u32 GAME = machine_flags::TYPE_ARCADE | machine_flags::ROT0;
// GAME with NOT_WORKING added. The flag changes nothing in the machine or its ROM table, so a set
// can move between this and GAME by editing its ZN_SYSTEM_DRIVER line alone.
constexpr u32 GAME_NOT_WORKING = machine_flags::TYPE_ARCADE | machine_flags::ROT0 | machine_flags::NOT_WORKING;
// For games on a turned monitor: the two Video System games and the four brvblade sets. The
// orientation takes the place of ROT0 instead of being added to it, since a system has one
// orientation.
constexpr u32 GAME_ROT270 = machine_flags::TYPE_ARCADE | machine_flags::ROT270;

// These two values go into the Imperfect argument of ZN_SYSTEM_DRIVER and end up in the system's
// device type record. The argument before it in that record, the unemulated features, is fixed to
// NONE by the macro, so a system can state imperfect features here but not unemulated ones.
constexpr device_feature::type ROOT_FEATURES = device_feature::NONE;
// Marks the sound as imperfect. It belongs to the single system, so two games that share a driver
// class can still differ: a set with good sound passes device_feature::NONE in its own line and
// leaves this constant alone.
constexpr device_feature::type GAME_FEATURES = device_feature::SOUND;


//**************************************************************************
//  CAPCOM
//**************************************************************************

// The ZN-1 root's two BIOS choices, "j" the default, and the board's key and MCU.
#define CAPCOM_ZN1_BOARD_REGIONS \
		zn_rom::region("maincpu:rom", 0x80000, REGION_32BIT), \
		zn_rom::system_bios("j", "japan", 1), \
		zn_rom::file(zn_rom::BIOS_COH1000C_J, 0, 0x80000, rom_bios_flags(1)), \
		zn_rom::system_bios("e", "english (debug)", 2), \
		zn_rom::file(zn_rom::BIOS_COH1000C_E, 0, 0x80000, rom_bios_flags(2)), \
		ZN_BOARD_KEY_REGIONS(zn_rom::KEY_COH1000C)

// This board has one BIOS and so needs no system_bios choices, unlike the ZN-1 list above. It
// expands to several comma-separated entries, so it can stand only where a list of ROM entries is
// allowed.
#define CAPCOM_ZN2_BOARD_REGIONS ZN_BOARD_REGIONS(zn_rom::BIOS_COH3002C, zn_rom::KEY_COH3002C)

// The regions of a root with no game fitted. They have the same tags as those in CAPCOM_GAME and
// are filled with 0x00, so the machine set-up shared with the games finds each tag present. The
// size of "bankedroms" is a parameter because the two boards differ there, while the other three
// sizes are common to both. The list closes itself with end(), so nothing may follow it in a
// table.
#define CAPCOM_ROOT_REGIONS(banked) \
		zn_rom::erased_region("countryrom", 0x80000, REGION_32BIT, 0x00), \
		zn_rom::erased_region("bankedroms", banked, REGION_32BIT, 0x00), \
		zn_rom::erased_region("audiocpu", 0x40000, REGION_8BIT, 0x00), \
		zn_rom::erased_region("qsound", 0x400000, REGION_8BIT, 0x00), \
		ZN_ROOT_SECOND_KEY, \
		zn_rom::end()

// 36 MB. The region has this size on the ZN-1 root and in each ZN-1 game, however few files a game
// has. The largest file set, CAPCOM_BANKED_SFEX, ends at 0x1800000 (24 MB), so the last 12 MB have
// no file.
constexpr u32 CAPCOM_ZN1_BANKED = 0x2400000;
// 48 MB. Two layouts fill it to the last byte: six 8 MB files end at 0x2800000 + 0x800000 =
// 0x3000000, and CAPCOM_BANKED_STRIDER2 ends at 0x2c00000 + 0x400000, the same address. A larger
// layout needs this constant raised first.
constexpr u32 CAPCOM_ZN2_BANKED = 0x3000000;

// The name of each table must be rom_ followed by the system's short name, because
// ZN_SYSTEM_DRIVER pastes it together as rom_##Name. A new system therefore needs its table here
// before its line in the list at the end.
constexpr tiny_rom_entry rom_coh1000c[] = { CAPCOM_ZN1_BOARD_REGIONS, CAPCOM_ROOT_REGIONS(CAPCOM_ZN1_BANKED) };
// The same region list as the ZN-1 root, with this board's BIOS and key and the larger
// "bankedroms".
constexpr tiny_rom_entry rom_coh3002c[] = { CAPCOM_ZN2_BOARD_REGIONS, CAPCOM_ROOT_REGIONS(CAPCOM_ZN2_BANKED) };

// Opens the "countryrom" region and fills its 512 KB with the set's file 0 for that name. The
// argument is the bare short name of the set, not a string, and is handed on unchanged to
// ZN_GAME_FILE.
#define CAPCOM_COUNTRY(set) \
		zn_rom::region("countryrom", 0x80000, REGION_32BIT), \
		ZN_GAME_FILE(set, "countryrom", 0, 0, 0x80000)

// Shortens ZN_GAME_FILE for the files of "bankedroms". n is the file's number within that name,
// counted from 0, and offset is its place in the region. The macro opens no region, so a
// "bankedroms" region entry must come before its first use, as a file entry belongs to the region
// last opened.
#define CAPCOM_FILE(set, n, offset, length) ZN_GAME_FILE(set, "bankedroms", n, offset, length)

// the ROM boards, by their files from offset 0
#define CAPCOM_BANKED_TS2(set) \
		zn_rom::region("bankedroms", CAPCOM_ZN1_BANKED, REGION_32BIT), \
		CAPCOM_FILE(set, 0, 0x000000, 0x400000), \
		CAPCOM_FILE(set, 1, 0x400000, 0x400000), \
		CAPCOM_FILE(set, 2, 0x800000, 0x400000), \
		CAPCOM_FILE(set, 3, 0xc00000, 0x200000)

// Four 4 MB files and one of 2 MB, without gaps: the last begins at 0x1000000 and ends at
// 0x1200000, which is 18 MB of the 36 MB region.
#define CAPCOM_BANKED_STARGLAD(set) \
		zn_rom::region("bankedroms", CAPCOM_ZN1_BANKED, REGION_32BIT), \
		CAPCOM_FILE(set, 0, 0x000000, 0x400000), \
		CAPCOM_FILE(set, 1, 0x400000, 0x400000), \
		CAPCOM_FILE(set, 2, 0x800000, 0x400000), \
		CAPCOM_FILE(set, 3, 0xc00000, 0x400000), \
		CAPCOM_FILE(set, 4, 0x1000000, 0x200000)

// The smallest of the ZN-1 layouts: 4 + 4 + 2 MB, ending at 0xa00000, or 10 MB of the 36 MB
// region.
#define CAPCOM_BANKED_GLPRACR(set) \
		zn_rom::region("bankedroms", CAPCOM_ZN1_BANKED, REGION_32BIT), \
		CAPCOM_FILE(set, 0, 0x000000, 0x400000), \
		CAPCOM_FILE(set, 1, 0x400000, 0x400000), \
		CAPCOM_FILE(set, 2, 0x800000, 0x200000)

// Six files of 4 MB, so file n sits at n * 0x400000. File 5, for example, is at 0x1400000 and ends
// at 0x1800000. This is the largest ZN-1 layout.
#define CAPCOM_BANKED_SFEX(set) \
		zn_rom::region("bankedroms", CAPCOM_ZN1_BANKED, REGION_32BIT), \
		CAPCOM_FILE(set, 0, 0x0000000, 0x400000), \
		CAPCOM_FILE(set, 1, 0x0400000, 0x400000), \
		CAPCOM_FILE(set, 2, 0x0800000, 0x400000), \
		CAPCOM_FILE(set, 3, 0x0c00000, 0x400000), \
		CAPCOM_FILE(set, 4, 0x1000000, 0x400000), \
		CAPCOM_FILE(set, 5, 0x1400000, 0x400000)

// The 8 MB layouts build on one another: each one takes the shorter list and adds its own files,
// with file n at n * 0x800000. They contain no region entry, because CAPCOM_BANKED_ZN2 and
// CAPCOM_BANKED_STRIDER2 open the region before using them. A change to this first pair reaches
// the longer lists too. The number in the name is the count of files, and CAPCOM_BANKED_ZN2 pastes
// it in, so the names have to keep this form.
#define CAPCOM_BANKED_8MB_2(set) \
		CAPCOM_FILE(set, 0, 0x0000000, 0x800000), \
		CAPCOM_FILE(set, 1, 0x0800000, 0x800000)
// Ends at 0x1800000 (24 MB). CAPCOM_BANKED_STRIDER2 uses this list too and continues at that very
// address, so a file added here would overlap its file 3.
#define CAPCOM_BANKED_8MB_3(set) \
		CAPCOM_BANKED_8MB_2(set), \
		CAPCOM_FILE(set, 2, 0x1000000, 0x800000)
// Ends at 0x2000000 (32 MB), leaving the last 16 MB of the ZN-2 region without a file.
#define CAPCOM_BANKED_8MB_4(set) \
		CAPCOM_BANKED_8MB_3(set), \
		CAPCOM_FILE(set, 3, 0x1800000, 0x800000)
// Adds two files at once, so there is no list of five. File 5 starts at 0x2800000 and ends at
// 0x3000000, exactly the size of the region.
#define CAPCOM_BANKED_8MB_6(set) \
		CAPCOM_BANKED_8MB_4(set), \
		CAPCOM_FILE(set, 4, 0x2000000, 0x800000), \
		CAPCOM_FILE(set, 5, 0x2800000, 0x800000)

// Opens the region at its full 48 MB and picks the file list by pasting count onto
// CAPCOM_BANKED_8MB_. The count has to be written as the digit 2, 3, 4 or 6: an operand of ## is
// not expanded first, so a named constant would be pasted as its name, and another digit would
// give a macro that does not exist.
#define CAPCOM_BANKED_ZN2(set, count) \
		zn_rom::region("bankedroms", CAPCOM_ZN2_BANKED, REGION_32BIT), \
		CAPCOM_BANKED_8MB_##count(set)

// Two files of 4 MB instead of 8 MB, which is why the set cannot use the counted lists above. They
// cover 8 MB of the 48 MB region.
#define CAPCOM_BANKED_TGMJ(set) \
		zn_rom::region("bankedroms", CAPCOM_ZN2_BANKED, REGION_32BIT), \
		CAPCOM_FILE(set, 0, 0x000000, 0x400000), \
		CAPCOM_FILE(set, 1, 0x400000, 0x400000)

// three 8 MB files, then six of 4 MB
#define CAPCOM_BANKED_STRIDER2(set) \
		zn_rom::region("bankedroms", CAPCOM_ZN2_BANKED, REGION_32BIT), \
		CAPCOM_BANKED_8MB_3(set), \
		CAPCOM_FILE(set, 3, 0x1800000, 0x400000), \
		CAPCOM_FILE(set, 4, 0x1c00000, 0x400000), \
		CAPCOM_FILE(set, 5, 0x2000000, 0x400000), \
		CAPCOM_FILE(set, 6, 0x2400000, 0x400000), \
		CAPCOM_FILE(set, 7, 0x2800000, 0x400000), \
		CAPCOM_FILE(set, 8, 0x2c00000, 0x400000)

// the Z80's program in one or two files
#define CAPCOM_AUDIO_1(set) \
		zn_rom::region("audiocpu", 0x40000, REGION_8BIT), \
		ZN_GAME_FILE(set, "audiocpu", 0, 0x00000, 0x20000)
// Takes the one-file list, which also opens the region, and puts a second 128 KB file behind the
// first. Together they fill the 256 KB of "audiocpu". With CAPCOM_AUDIO_1 alone the region has the
// same size, but no file covers its upper half from 0x20000 on.
#define CAPCOM_AUDIO_2(set) \
		CAPCOM_AUDIO_1(set), \
		ZN_GAME_FILE(set, "audiocpu", 1, 0x20000, 0x20000)

// One 4 MB sample file, loaded with the WORD_SWAPPED flag. The half-size variant below has the
// same flag on its file, and the two must stay alike, since both feed the same "qsound" region of
// the same board.
#define CAPCOM_QSOUND(set) \
		zn_rom::region("qsound", 0x400000, REGION_8BIT), \
		ZN_GAME_FILE(set, "qsound", 0, 0, 0x400000, zn_rom::WORD_SWAPPED)

// half the samples, there twice
#define CAPCOM_QSOUND_HALF(set) \
		zn_rom::region("qsound", 0x400000, REGION_8BIT), \
		ZN_GAME_FILE(set, "qsound", 0, 0, 0x200000, zn_rom::WORD_SWAPPED), \
		zn_rom::reload(0x200000, 0x200000)

// The common frame of a Capcom game table: board entries, country ROM, program banks, Z80 program,
// samples, second key, end. The arguments banked, audio and qsound are the names of one-argument
// macros, given without parentheses. They expand only once the body has placed (set) behind them,
// so a layout macro that takes more than the set cannot be passed directly. The board argument may
// expand to a list with commas: arguments are split before they are expanded, so those commas do
// no harm.
#define CAPCOM_GAME(board, set, banked, audio, qsound) \
		board, \
		CAPCOM_COUNTRY(set), \
		banked(set), \
		audio(set), \
		qsound(set), \
		ZN_GAME_SECOND_KEY(set), \
		zn_rom::end()

// Leaves the bank layout and the count of Z80 files to the caller and fixes the rest: the ZN-1
// board entries and one full 4 MB sample file.
#define CAPCOM_ZN1_GAME(set, banked, audio) CAPCOM_GAME(CAPCOM_ZN1_BOARD_REGIONS, set, banked, audio, CAPCOM_QSOUND)
// Here the caller gives the number of 8 MB files instead of a layout name. For example,
// CAPCOM_ZN2_GAME(sfex2, 4, CAPCOM_AUDIO_2) passes CAPCOM_BANKED_ZN2_4, which becomes
// CAPCOM_BANKED_ZN2(sfex2, 4) and then CAPCOM_BANKED_8MB_4(sfex2): files 0 to 3 at 0, 0x800000,
// 0x1000000 and 0x1800000. These names are defined below this line, which works because a macro is
// looked up where it is used, and the first use comes later.
#define CAPCOM_ZN2_GAME(set, count, audio) CAPCOM_GAME(CAPCOM_ZN2_BOARD_REGIONS, set, CAPCOM_BANKED_ZN2_##count, audio, CAPCOM_QSOUND)
// These four adapt CAPCOM_BANKED_ZN2, which takes two arguments, to the one-argument form that
// CAPCOM_GAME calls. A new file count needs a line here as well as its own CAPCOM_BANKED_8MB_
// list.
#define CAPCOM_BANKED_ZN2_2(set) CAPCOM_BANKED_ZN2(set, 2)
#define CAPCOM_BANKED_ZN2_3(set) CAPCOM_BANKED_ZN2(set, 3)
#define CAPCOM_BANKED_ZN2_4(set) CAPCOM_BANKED_ZN2(set, 4)
#define CAPCOM_BANKED_ZN2_6(set) CAPCOM_BANKED_ZN2(set, 6)

// A clone has a full table of its own, written with the same layout macros as its parent. The
// tables do not refer to one another: the relation of ts2a and ts2j to ts2 is given only by the
// Parent argument of ZN_SYSTEM_DRIVER. The banks here hold 4 + 4 + 4 + 2 = 14 MB.
constexpr tiny_rom_entry rom_ts2[] = { CAPCOM_ZN1_GAME(ts2, CAPCOM_BANKED_TS2, CAPCOM_AUDIO_1) };
constexpr tiny_rom_entry rom_ts2a[] = { CAPCOM_ZN1_GAME(ts2a, CAPCOM_BANKED_TS2, CAPCOM_AUDIO_1) };
constexpr tiny_rom_entry rom_ts2j[] = { CAPCOM_ZN1_GAME(ts2j, CAPCOM_BANKED_TS2, CAPCOM_AUDIO_1) };
// Differs from the ts2 sets only in the bank layout, 18 MB in five files. The Z80 program is again
// a single 128 KB file.
constexpr tiny_rom_entry rom_starglad[] = { CAPCOM_ZN1_GAME(starglad, CAPCOM_BANKED_STARGLAD, CAPCOM_AUDIO_1) };
constexpr tiny_rom_entry rom_stargladj[] = { CAPCOM_ZN1_GAME(stargladj, CAPCOM_BANKED_STARGLAD, CAPCOM_AUDIO_1) };
// The sfex and sfexp sets share one shape: 24 MB of banks and two Z80 files. Their systems also
// run the coh1002c machine configuration, while the other ZN-1 sets run coh1000c, so the table and
// the configuration named in the system's line have to be kept in step.
constexpr tiny_rom_entry rom_sfex[] = { CAPCOM_ZN1_GAME(sfex, CAPCOM_BANKED_SFEX, CAPCOM_AUDIO_2) };
constexpr tiny_rom_entry rom_sfexu[] = { CAPCOM_ZN1_GAME(sfexu, CAPCOM_BANKED_SFEX, CAPCOM_AUDIO_2) };
constexpr tiny_rom_entry rom_sfexa[] = { CAPCOM_ZN1_GAME(sfexa, CAPCOM_BANKED_SFEX, CAPCOM_AUDIO_2) };
constexpr tiny_rom_entry rom_sfexj[] = { CAPCOM_ZN1_GAME(sfexj, CAPCOM_BANKED_SFEX, CAPCOM_AUDIO_2) };
// sfexp is a parent of its own under coh1000c, with the three sets after it as its clones,
// although its table has the same layout as that of sfex.
constexpr tiny_rom_entry rom_sfexp[] = { CAPCOM_ZN1_GAME(sfexp, CAPCOM_BANKED_SFEX, CAPCOM_AUDIO_2) };
constexpr tiny_rom_entry rom_sfexpu1[] = { CAPCOM_ZN1_GAME(sfexpu1, CAPCOM_BANKED_SFEX, CAPCOM_AUDIO_2) };
constexpr tiny_rom_entry rom_sfexpj[] = { CAPCOM_ZN1_GAME(sfexpj, CAPCOM_BANKED_SFEX, CAPCOM_AUDIO_2) };
constexpr tiny_rom_entry rom_sfexpj1[] = { CAPCOM_ZN1_GAME(sfexpj1, CAPCOM_BANKED_SFEX, CAPCOM_AUDIO_2) };

// no sound board files: the Z80 is kept in reset
#define GLPRACR_GAME(set) \
		CAPCOM_ZN1_BOARD_REGIONS, \
		CAPCOM_COUNTRY(set), \
		CAPCOM_BANKED_GLPRACR(set), \
		zn_rom::erased_region("audiocpu", 0x40000, REGION_8BIT, 0x00), \
		zn_rom::erased_region("qsound", 0x400000, REGION_8BIT, 0x00), \
		ZN_GAME_SECOND_KEY(set), \
		zn_rom::end()

// Both sets have zero-filled "audiocpu" and "qsound" regions of the usual sizes, so the tags that
// the coh1000c configuration shares with the other ZN-1 games are there even without files. Their
// systems use the class glpracr_state instead of zn1_state.
constexpr tiny_rom_entry rom_glpracr[] = { GLPRACR_GAME(glpracr) };
constexpr tiny_rom_entry rom_glpracrj[] = { GLPRACR_GAME(glpracrj) };

// Three 8 MB files, ending at 0x1800000, which is half of the ZN-2 region. The jgakuen sets have
// the same shape and are clones of rvschool in the system list.
constexpr tiny_rom_entry rom_rvschool[] = { CAPCOM_ZN2_GAME(rvschool, 3, CAPCOM_AUDIO_2) };
constexpr tiny_rom_entry rom_rvschoolu[] = { CAPCOM_ZN2_GAME(rvschoolu, 3, CAPCOM_AUDIO_2) };
constexpr tiny_rom_entry rom_rvschoola[] = { CAPCOM_ZN2_GAME(rvschoola, 3, CAPCOM_AUDIO_2) };
constexpr tiny_rom_entry rom_jgakuen[] = { CAPCOM_ZN2_GAME(jgakuen, 3, CAPCOM_AUDIO_2) };
constexpr tiny_rom_entry rom_jgakuen1[] = { CAPCOM_ZN2_GAME(jgakuen1, 3, CAPCOM_AUDIO_2) };
// Four 8 MB files, 32 MB in all. The six sets from here to sfex2j differ only in the set name
// handed to the macros, so a change of layout for one of them must not be made in the shared
// lists.
constexpr tiny_rom_entry rom_sfex2[] = { CAPCOM_ZN2_GAME(sfex2, 4, CAPCOM_AUDIO_2) };
constexpr tiny_rom_entry rom_sfex2u[] = { CAPCOM_ZN2_GAME(sfex2u, 4, CAPCOM_AUDIO_2) };
constexpr tiny_rom_entry rom_sfex2u1[] = { CAPCOM_ZN2_GAME(sfex2u1, 4, CAPCOM_AUDIO_2) };
constexpr tiny_rom_entry rom_sfex2a[] = { CAPCOM_ZN2_GAME(sfex2a, 4, CAPCOM_AUDIO_2) };
constexpr tiny_rom_entry rom_sfex2h[] = { CAPCOM_ZN2_GAME(sfex2h, 4, CAPCOM_AUDIO_2) };
constexpr tiny_rom_entry rom_sfex2j[] = { CAPCOM_ZN2_GAME(sfex2j, 4, CAPCOM_AUDIO_2) };
// Two 8 MB files, 16 MB in all. stargld2 uses the same layout and is a clone of plsmaswd, not a
// parent.
constexpr tiny_rom_entry rom_plsmaswd[] = { CAPCOM_ZN2_GAME(plsmaswd, 2, CAPCOM_AUDIO_2) };
constexpr tiny_rom_entry rom_plsmaswda[] = { CAPCOM_ZN2_GAME(plsmaswda, 2, CAPCOM_AUDIO_2) };
constexpr tiny_rom_entry rom_stargld2[] = { CAPCOM_ZN2_GAME(stargld2, 2, CAPCOM_AUDIO_2) };
// Six 8 MB files fill the whole 48 MB region. kikaioh is listed as a clone of this set.
constexpr tiny_rom_entry rom_techromn[] = { CAPCOM_ZN2_GAME(techromn, 6, CAPCOM_AUDIO_2) };
constexpr tiny_rom_entry rom_techromnu[] = { CAPCOM_ZN2_GAME(techromnu, 6, CAPCOM_AUDIO_2) };
constexpr tiny_rom_entry rom_kikaioh[] = { CAPCOM_ZN2_GAME(kikaioh, 6, CAPCOM_AUDIO_2) };
// Calls CAPCOM_GAME directly, since CAPCOM_ZN2_GAME can only choose among the 8 MB layouts and
// this set has two 4 MB files. Its Z80 program is also a single file, the only one of that kind
// among the ZN-2 games.
constexpr tiny_rom_entry rom_tgmj[] = { CAPCOM_GAME(CAPCOM_ZN2_BOARD_REGIONS, tgmj, CAPCOM_BANKED_TGMJ, CAPCOM_AUDIO_1, CAPCOM_QSOUND) };
// Six 8 MB files again, two more than sfex2. The set is a parent directly under coh3002c, with its
// own four clones.
constexpr tiny_rom_entry rom_sfex2p[] = { CAPCOM_ZN2_GAME(sfex2p, 6, CAPCOM_AUDIO_2) };
constexpr tiny_rom_entry rom_sfex2pu[] = { CAPCOM_ZN2_GAME(sfex2pu, 6, CAPCOM_AUDIO_2) };
constexpr tiny_rom_entry rom_sfex2pa[] = { CAPCOM_ZN2_GAME(sfex2pa, 6, CAPCOM_AUDIO_2) };
constexpr tiny_rom_entry rom_sfex2ph[] = { CAPCOM_ZN2_GAME(sfex2ph, 6, CAPCOM_AUDIO_2) };
constexpr tiny_rom_entry rom_sfex2pj[] = { CAPCOM_ZN2_GAME(sfex2pj, 6, CAPCOM_AUDIO_2) };

// The whole shape of a set on this ROM board. It bypasses CAPCOM_ZN2_GAME for two reasons: the
// banks mix file sizes, 3 * 8 MB + 6 * 4 MB = 48 MB, and the samples are a 2 MB file that has to
// appear twice in the 4 MB region, which that macro's fixed CAPCOM_QSOUND cannot give.
#define STRIDER2_GAME(set) CAPCOM_GAME(CAPCOM_ZN2_BOARD_REGIONS, set, CAPCOM_BANKED_STRIDER2, CAPCOM_AUDIO_2, CAPCOM_QSOUND_HALF)

// shiryu2 is a clone of this set like the other two. All four are marked as not working in the
// system list, while their tables are complete in the same way as those of the other ZN-2 games.
constexpr tiny_rom_entry rom_strider2[] = { STRIDER2_GAME(strider2) };
constexpr tiny_rom_entry rom_strider2u[] = { STRIDER2_GAME(strider2u) };
constexpr tiny_rom_entry rom_strider2a[] = { STRIDER2_GAME(strider2a) };
constexpr tiny_rom_entry rom_shiryu2[] = { STRIDER2_GAME(shiryu2) };


//**************************************************************************
//  VIDEO SYSTEM
//**************************************************************************

#define VISCO_BOARD_REGIONS ZN_BOARD_REGIONS(zn_rom::BIOS_COH1002V, zn_rom::KEY_COH1002V)

// The two ROM regions have the same tags and sizes as in VISCO_GAME, 2.5 MB and 24 MB, but are
// filled with zeros. The sizes are written out in both places, so a change to one has to be made
// in the other.
constexpr tiny_rom_entry rom_coh1002v[] = {
	VISCO_BOARD_REGIONS,
	zn_rom::erased_region("fixedroms", 0x280000, REGION_32BIT, 0x00),
	zn_rom::erased_region("bankedroms", 0x1800000, REGION_32BIT, 0x00),
	ZN_ROOT_SECOND_KEY,
	zn_rom::end()
};

// File numbers count within a name, so they start again at 0 for "bankedroms". Both regions are
// filled without gaps: five files of 512 KB make 0x280000, and six of 4 MB make 0x1800000. The
// macro ends the table itself, so a set with further regions would need its own list.
#define VISCO_GAME(set) \
		VISCO_BOARD_REGIONS, \
		zn_rom::region("fixedroms", 0x280000, REGION_32BIT), \
		ZN_GAME_FILE(set, "fixedroms", 0, 0x000000, 0x80000), \
		ZN_GAME_FILE(set, "fixedroms", 1, 0x080000, 0x80000), \
		ZN_GAME_FILE(set, "fixedroms", 2, 0x100000, 0x80000), \
		ZN_GAME_FILE(set, "fixedroms", 3, 0x180000, 0x80000), \
		ZN_GAME_FILE(set, "fixedroms", 4, 0x200000, 0x80000), \
		zn_rom::region("bankedroms", 0x1800000, REGION_32BIT), \
		ZN_GAME_FILE(set, "bankedroms", 0, 0x0000000, 0x400000), \
		ZN_GAME_FILE(set, "bankedroms", 1, 0x0400000, 0x400000), \
		ZN_GAME_FILE(set, "bankedroms", 2, 0x0800000, 0x400000), \
		ZN_GAME_FILE(set, "bankedroms", 3, 0x0c00000, 0x400000), \
		ZN_GAME_FILE(set, "bankedroms", 4, 0x1000000, 0x400000), \
		ZN_GAME_FILE(set, "bankedroms", 5, 0x1400000, 0x400000), \
		ZN_GAME_SECOND_KEY(set), \
		zn_rom::end()

// sncwgltd is a clone of this set. Both are shown turned by 270 degrees through GAME_ROT270 in
// their system lines, which nothing in the table tells.
constexpr tiny_rom_entry rom_aerofgts[] = { VISCO_GAME(aerofgts) };
constexpr tiny_rom_entry rom_sncwgltd[] = { VISCO_GAME(sncwgltd) };


//**************************************************************************
//  TECMO
//**************************************************************************

#define TECMO_BOARD_REGIONS ZN_BOARD_REGIONS(zn_rom::BIOS_COH1002M, zn_rom::KEY_COH1002M)

// The root has the 40 MB "bankedroms" that most games of this board use. The region is not one
// fixed size as on the Capcom boards: the games choose 16, 40 or 56 MB through their layout macro.
constexpr tiny_rom_entry rom_coh1002m[] = {
	TECMO_BOARD_REGIONS,
	zn_rom::erased_region("bankedroms", 0x2800000, REGION_32BIT, 0x00),
	ZN_ROOT_SECOND_KEY,
	zn_rom::end()
};

// A byte-interleaved pair and one 2 MB file fill the first 4 MB; 4 MB files follow.
#define TECMO_BANKED_16MB(set) \
		zn_rom::region("bankedroms", 0x1000000, REGION_32BIT), \
		ZN_GAME_FILE(set, "bankedroms", 0, 0x000000, 0x100000, zn_rom::BYTE_INTERLEAVED), \
		ZN_GAME_FILE(set, "bankedroms", 1, 0x000001, 0x100000, zn_rom::BYTE_INTERLEAVED), \
		ZN_GAME_FILE(set, "bankedroms", 2, 0x200000, 0x200000), \
		ZN_GAME_FILE(set, "bankedroms", 3, 0x400000, 0x400000), \
		ZN_GAME_FILE(set, "bankedroms", 4, 0x800000, 0x400000), \
		ZN_GAME_FILE(set, "bankedroms", 5, 0xc00000, 0x400000)

// The files alone, with no region entry, so that the 40 MB and the 56 MB layouts can both use them
// behind a region of their own size. Files 0 and 1 take the even and the odd bytes of the first 2
// MB, hence the start offsets 0 and 1. File 2 fills the next 2 MB. From file 3 on the offset is (n
// - 2) * 0x400000: file 11 is at 9 * 0x400000 = 0x2400000 and ends at 0x2800000.
#define TECMO_BANKED_40MB_FILES(set) \
		ZN_GAME_FILE(set, "bankedroms", 0, 0x0000000, 0x100000, zn_rom::BYTE_INTERLEAVED), \
		ZN_GAME_FILE(set, "bankedroms", 1, 0x0000001, 0x100000, zn_rom::BYTE_INTERLEAVED), \
		ZN_GAME_FILE(set, "bankedroms", 2, 0x0200000, 0x200000), \
		ZN_GAME_FILE(set, "bankedroms", 3, 0x0400000, 0x400000), \
		ZN_GAME_FILE(set, "bankedroms", 4, 0x0800000, 0x400000), \
		ZN_GAME_FILE(set, "bankedroms", 5, 0x0c00000, 0x400000), \
		ZN_GAME_FILE(set, "bankedroms", 6, 0x1000000, 0x400000), \
		ZN_GAME_FILE(set, "bankedroms", 7, 0x1400000, 0x400000), \
		ZN_GAME_FILE(set, "bankedroms", 8, 0x1800000, 0x400000), \
		ZN_GAME_FILE(set, "bankedroms", 9, 0x1c00000, 0x400000), \
		ZN_GAME_FILE(set, "bankedroms", 10, 0x2000000, 0x400000), \
		ZN_GAME_FILE(set, "bankedroms", 11, 0x2400000, 0x400000)

// The region size equals the end of the last file, 0x2800000, so no byte is left without a file
// and no file can be added without enlarging it.
#define TECMO_BANKED_40MB(set) \
		zn_rom::region("bankedroms", 0x2800000, REGION_32BIT), \
		TECMO_BANKED_40MB_FILES(set)

// Continues the same rule, (n - 2) * 0x400000, for four more files. File 15 is at 0x3400000 and
// ends at 0x3800000, the size of the region. The region entry must come before the shared file
// list, because the files load into the region opened last.
#define TECMO_BANKED_56MB(set) \
		zn_rom::region("bankedroms", 0x3800000, REGION_32BIT), \
		TECMO_BANKED_40MB_FILES(set), \
		ZN_GAME_FILE(set, "bankedroms", 12, 0x2800000, 0x400000), \
		ZN_GAME_FILE(set, "bankedroms", 13, 0x2c00000, 0x400000), \
		ZN_GAME_FILE(set, "bankedroms", 14, 0x3000000, 0x400000), \
		ZN_GAME_FILE(set, "bankedroms", 15, 0x3400000, 0x400000)

// Takes the name of a one-argument bank layout and calls it with the set. A game that has more
// regions than the banks cannot use this macro, as it closes the table with end(). Such games,
// cbaj and glpracr2l for example, write out their own list from the same parts.
#define TECMO_GAME(set, banked) \
		TECMO_BOARD_REGIONS, \
		banked(set), \
		ZN_GAME_SECOND_KEY(set), \
		zn_rom::end()

// The banks and the second key are the whole of a plain game on this board: the table has no
// region for a separate sound program or samples.
constexpr tiny_rom_entry rom_glpracr2[] = { TECMO_GAME(glpracr2, TECMO_BANKED_40MB) };
constexpr tiny_rom_entry rom_glpracr2j[] = { TECMO_GAME(glpracr2j, TECMO_BANKED_40MB) };
constexpr tiny_rom_entry rom_doapp[] = { TECMO_GAME(doapp, TECMO_BANKED_40MB) };
constexpr tiny_rom_entry rom_shngmtkb[] = { TECMO_GAME(shngmtkb, TECMO_BANKED_40MB) };
constexpr tiny_rom_entry rom_tondemo[] = { TECMO_GAME(tondemo, TECMO_BANKED_40MB) };
// A clone of glpracr3, but its table is the plain one, without the "misc" region that its parent
// has.
constexpr tiny_rom_entry rom_glpracr3j[] = { TECMO_GAME(glpracr3j, TECMO_BANKED_40MB) };
// The only two sets with 56 MB of banks, which is larger than the 40 MB that the root declares.
constexpr tiny_rom_entry rom_flamegun[] = { TECMO_GAME(flamegun, TECMO_BANKED_56MB) };
constexpr tiny_rom_entry rom_flamegunj[] = { TECMO_GAME(flamegunj, TECMO_BANKED_56MB) };
// The only Tecmo set on the 16 MB layout. The Taito games use that same macro, so a change made
// for this set would reach them too.
constexpr tiny_rom_entry rom_lpadv[] = { TECMO_GAME(lpadv, TECMO_BANKED_16MB) };
// These three return to the 40 MB layout. In the system list each stands directly under coh1002m,
// with no clones.
constexpr tiny_rom_entry rom_tblkkuzu[] = { TECMO_GAME(tblkkuzu, TECMO_BANKED_40MB) };
constexpr tiny_rom_entry rom_twcupmil[] = { TECMO_GAME(twcupmil, TECMO_BANKED_40MB) };
constexpr tiny_rom_entry rom_mfjump[] = { TECMO_GAME(mfjump, TECMO_BANKED_40MB) };

// the UEP sound board's Z80 program and samples; six PLD files after the key
constexpr tiny_rom_entry rom_cbaj[] = {
	TECMO_BOARD_REGIONS,
	TECMO_BANKED_40MB(cbaj),
	zn_rom::region("audiocpu", 0x40000, REGION_8BIT),
	ZN_GAME_FILE(cbaj, "audiocpu", 0, 0, 0x40000),
	zn_rom::region("ymz", 0x800000, REGION_8BIT),
	ZN_GAME_FILE(cbaj, "ymz", 0, 0x000000, 0x400000),
	ZN_GAME_FILE(cbaj, "ymz", 1, 0x400000, 0x400000),
	ZN_GAME_SECOND_KEY(cbaj),
	zn_rom::region("misc", 0xc00, REGION_8BIT),
	ZN_GAME_FILE(cbaj, "misc", 0, 0x000, 0x117),
	ZN_GAME_FILE(cbaj, "misc", 1, 0x200, 0x117),
	ZN_GAME_FILE(cbaj, "misc", 2, 0x400, 0x117),
	ZN_GAME_FILE(cbaj, "misc", 3, 0x600, 0x117),
	ZN_GAME_FILE(cbaj, "misc", 4, 0x800, 0x117),
	ZN_GAME_FILE(cbaj, "misc", 5, 0xa00, 0x117),
	zn_rom::end()
};

// the link board's Z80 program
constexpr tiny_rom_entry rom_glpracr2l[] = {
	TECMO_BOARD_REGIONS,
	TECMO_BANKED_40MB(glpracr2l),
	zn_rom::region("link", 0x40000, REGION_8BIT),
	ZN_GAME_FILE(glpracr2l, "link", 0, 0, 0x40000),
	ZN_GAME_SECOND_KEY(glpracr2l),
	zn_rom::end()
};

// The file of 0x117 bytes leaves the rest of the 0x200-byte region without data. cbaj places its
// files of the same length at steps of 0x200 in its own "misc" region. The extra region is the
// reason this set does not use TECMO_GAME.
constexpr tiny_rom_entry rom_glpracr3[] = {
	TECMO_BOARD_REGIONS,
	TECMO_BANKED_40MB(glpracr3),
	zn_rom::region("misc", 0x200, REGION_8BIT),
	ZN_GAME_FILE(glpracr3, "misc", 0, 0, 0x117),
	ZN_GAME_SECOND_KEY(glpracr3),
	zn_rom::end()
};

// the EEPROM's first contents
constexpr tiny_rom_entry rom_1on1gov[] = {
	TECMO_BOARD_REGIONS,
	TECMO_BANKED_40MB(1on1gov),
	zn_rom::region("at28c16", 0x800, REGION_8BIT),
	zn_rom::file("at28c16", 0, 0x800),
	ZN_GAME_SECOND_KEY(1on1gov),
	zn_rom::end()
};



//**************************************************************************
//  TAITO
//**************************************************************************

#define TAITO_BOARD_REGIONS ZN_BOARD_REGIONS(zn_rom::BIOS_COH1000T, zn_rom::KEY_COH1000T)

// the FX-1A board's regions: the root runs with all of them zero-filled
constexpr tiny_rom_entry rom_coh1000t[] = {
	TAITO_BOARD_REGIONS,
	zn_rom::erased_region("bankedroms", 0x1000000, REGION_32BIT, 0x00),
	zn_rom::erased_region("audiocpu", 0x80000, REGION_8BIT, 0x00),
	zn_rom::erased_region("ymsnd", 0x200000, REGION_8BIT, 0x00),
	ZN_ROOT_SECOND_KEY,
	zn_rom::end()
};

// The ROM board's 16 MB are laid out as the Tecmo board's smallest.
#define TAITO_FX1A_GAME(set, ymsnd_bytes) \
		TAITO_BOARD_REGIONS, \
		TECMO_BANKED_16MB(set), \
		zn_rom::erased_region("audiocpu", 0x24000, REGION_8BIT, 0x00), \
		ZN_GAME_FILE(set, "audiocpu", 0, 0, 0x20000), \
		zn_rom::region("ymsnd", ymsnd_bytes, REGION_8BIT), \
		ZN_GAME_FILE(set, "ymsnd", 0, 0, ymsnd_bytes), \
		ZN_GAME_SECOND_KEY(set), \
		zn_rom::end()

// the Zoom board's program, then its samples: 4 MB, or 4 MB and 2 MB
#define TAITO_ZOOM_PROGRAM(set, width) \
		zn_rom::region(":taito_zoom:mn10200", 0x80000, width), \
		ZN_GAME_FILE(set, "mn10200", 0, 0, 0x80000)

// The width sets only how the program region is accessed: 8 or 16 bits. The sample region is 32
// bits wide in either case. The region tags begin with a colon, which makes them absolute paths
// from the root device, down to the sound board device. The names given to ZN_GAME_FILE are the
// short "mn10200" and "zsg2": the region entry above a file decides where it loads, and the name
// need not match the tag.
#define TAITO_FX1B_GAME(set, width) \
		TAITO_BOARD_REGIONS, \
		TECMO_BANKED_16MB(set), \
		TAITO_ZOOM_PROGRAM(set, width), \
		zn_rom::region(":taito_zoom:zsg2", 0x400000, REGION_32BIT), \
		ZN_GAME_FILE(set, "zsg2", 0, 0, 0x400000), \
		ZN_GAME_SECOND_KEY(set), \
		zn_rom::end()

// As TAITO_FX1B_GAME, but with the program fixed at 8 bits and a 6 MB sample region: 4 MB from
// file 0, then 2 MB from file 1 at 0x400000, ending at 0x600000.
#define TAITO_FX1B_GAME_6MB_SAMPLES(set) \
		TAITO_BOARD_REGIONS, \
		TECMO_BANKED_16MB(set), \
		TAITO_ZOOM_PROGRAM(set, REGION_8BIT), \
		zn_rom::region(":taito_zoom:zsg2", 0x600000, REGION_32BIT), \
		ZN_GAME_FILE(set, "zsg2", 0, 0, 0x400000), \
		ZN_GAME_FILE(set, "zsg2", 1, 0x400000, 0x200000), \
		ZN_GAME_SECOND_KEY(set), \
		zn_rom::end()

// The second argument is both the size of the "ymsnd" region and the length of its one file, so
// the two cannot drift apart. The "audiocpu" region is 0x24000 bytes for a file of 0x20000. It is
// opened as erased, so the last 0x4000 bytes are known to be zero.
constexpr tiny_rom_entry rom_sfchamp[] = { TAITO_FX1A_GAME(sfchamp, 0x200000) };
constexpr tiny_rom_entry rom_sfchampo[] = { TAITO_FX1A_GAME(sfchampo, 0x200000) };
constexpr tiny_rom_entry rom_sfchampu[] = { TAITO_FX1A_GAME(sfchampu, 0x200000) };
constexpr tiny_rom_entry rom_sfchampj[] = { TAITO_FX1A_GAME(sfchampj, 0x200000) };
// The same layout as the sfchamp sets, with 2 MB of samples, which is also what the coh1000t root
// has.
constexpr tiny_rom_entry rom_psyforce[] = { TAITO_FX1A_GAME(psyforce, 0x200000) };
constexpr tiny_rom_entry rom_psyforcej[] = { TAITO_FX1A_GAME(psyforcej, 0x200000) };
constexpr tiny_rom_entry rom_psyforcex[] = { TAITO_FX1A_GAME(psyforcex, 0x200000) };
// These two have 4 MB of samples, twice the size of the region on the root. mgcldtex is the parent
// although it carries the later year, 1997 against 1996 for mgcldate.
constexpr tiny_rom_entry rom_mgcldtex[] = { TAITO_FX1A_GAME(mgcldtex, 0x400000) };
constexpr tiny_rom_entry rom_mgcldate[] = { TAITO_FX1A_GAME(mgcldate, 0x400000) };
// "raystorm" holds its program 16 bits wide, its clones 8: the same bytes
constexpr tiny_rom_entry rom_raystorm[] = { TAITO_FX1B_GAME(raystorm, REGION_16BIT) };
// The clones hold the program 8 bits wide. Together with raystorm they are the games that run the
// plain FX-1B configuration, coh1000tb, with 4 MB of samples.
constexpr tiny_rom_entry rom_raystormo[] = { TAITO_FX1B_GAME(raystormo, REGION_8BIT) };
constexpr tiny_rom_entry rom_raystormu[] = { TAITO_FX1B_GAME(raystormu, REGION_8BIT) };
constexpr tiny_rom_entry rom_raystormj[] = { TAITO_FX1B_GAME(raystormj, REGION_8BIT) };
// ftimpcta, from 1997, is the parent of the three 1996 sets below it. The sets share the coh1000tb
// configuration with raystorm, so the larger sample region is the only difference that their ROM
// layout makes.
constexpr tiny_rom_entry rom_ftimpcta[] = { TAITO_FX1B_GAME_6MB_SAMPLES(ftimpcta) };
constexpr tiny_rom_entry rom_ftimpact[] = { TAITO_FX1B_GAME_6MB_SAMPLES(ftimpact) };
constexpr tiny_rom_entry rom_ftimpactu[] = { TAITO_FX1B_GAME_6MB_SAMPLES(ftimpactu) };
constexpr tiny_rom_entry rom_ftimpactj[] = { TAITO_FX1B_GAME_6MB_SAMPLES(ftimpactj) };
// The tables look like those of the raystorm clones, but the systems use the class gdarius_state
// and the configuration coh1002tb. The difference between the games therefore cannot be seen here.
// gdarius2 is the parent of the two sets after it.
constexpr tiny_rom_entry rom_gdarius2[] = { TAITO_FX1B_GAME(gdarius2, REGION_8BIT) };
constexpr tiny_rom_entry rom_gdariusb[] = { TAITO_FX1B_GAME(gdariusb, REGION_8BIT) };
constexpr tiny_rom_entry rom_gdarius[] = { TAITO_FX1B_GAME(gdarius, REGION_8BIT) };


//**************************************************************************
//  RAIZING
//**************************************************************************

#define RAIZING_BOARD_REGIONS ZN_BOARD_REGIONS(zn_rom::BIOS_COH1002E, zn_rom::KEY_COH1002E)

// The sizes follow the beastrzr sets: 24 MB of banks, 512 KB for the 68000's program and 4 MB of
// samples. The bldyror2 sets bring a sound program of 1 MB, so the length of "audiocpu" differs
// between systems that run the same coh1002e configuration.
constexpr tiny_rom_entry rom_coh1002e[] = {
	RAIZING_BOARD_REGIONS,
	zn_rom::erased_region("bankedroms", 0x1800000, REGION_32BIT, 0x00),
	zn_rom::erased_region("audiocpu", 0x80000, REGION_8BIT, 0x00),
	zn_rom::erased_region("ymf", 0x400000, REGION_8BIT, 0x00),
	ZN_ROOT_SECOND_KEY,
	zn_rom::end()
};

// two byte-interleaved pairs, then two 4 MB files
#define RAIZING_BANKED_PAIRS(set) \
		zn_rom::region("bankedroms", 0x1800000, REGION_32BIT), \
		ZN_GAME_FILE(set, "bankedroms", 0, 0x000000, 0x80000, zn_rom::BYTE_INTERLEAVED), \
		ZN_GAME_FILE(set, "bankedroms", 1, 0x000001, 0x80000, zn_rom::BYTE_INTERLEAVED), \
		ZN_GAME_FILE(set, "bankedroms", 2, 0x100000, 0x80000, zn_rom::BYTE_INTERLEAVED), \
		ZN_GAME_FILE(set, "bankedroms", 3, 0x100001, 0x80000, zn_rom::BYTE_INTERLEAVED), \
		ZN_GAME_FILE(set, "bankedroms", 4, 0x400000, 0x400000), \
		ZN_GAME_FILE(set, "bankedroms", 5, 0x800000, 0x400000)

// Six 4 MB files at n * 0x400000 fill the 24 MB region exactly. The layout with pairs has the same
// region size but ends at 0xc00000 and has no file between 0x200000 and 0x400000. beastrzrb,
// though a clone of beastrzr, uses this plain layout.
#define RAIZING_BANKED_PLAIN(set) \
		zn_rom::region("bankedroms", 0x1800000, REGION_32BIT), \
		ZN_GAME_FILE(set, "bankedroms", 0, 0x0000000, 0x400000), \
		ZN_GAME_FILE(set, "bankedroms", 1, 0x0400000, 0x400000), \
		ZN_GAME_FILE(set, "bankedroms", 2, 0x0800000, 0x400000), \
		ZN_GAME_FILE(set, "bankedroms", 3, 0x0c00000, 0x400000), \
		ZN_GAME_FILE(set, "bankedroms", 4, 0x1000000, 0x400000), \
		ZN_GAME_FILE(set, "bankedroms", 5, 0x1400000, 0x400000)

// the 68000's program as a byte-interleaved pair, then the YMF271's samples
#define RAIZING_SOUND(set, size) \
		zn_rom::region("audiocpu", size, REGION_8BIT), \
		ZN_GAME_FILE(set, "audiocpu", 0, 0, size / 2, zn_rom::BYTE_INTERLEAVED), \
		ZN_GAME_FILE(set, "audiocpu", 1, 1, size / 2, zn_rom::BYTE_INTERLEAVED), \
		zn_rom::region("ymf", 0x400000, REGION_8BIT), \
		ZN_GAME_FILE(set, "ymf", 0, 0, 0x400000)

// Unlike the other game macros this one does not end the table, because beastrzra adds a region
// after the second key. Whoever uses it must put zn_rom::end() last. The size 0x80000 covers both
// halves of the sound program: RAIZING_SOUND halves it into two files of 0x40000 bytes, one for
// the even and one for the odd addresses.
#define BEASTRZR_GAME(set) \
		RAIZING_BOARD_REGIONS, \
		RAIZING_BANKED_PAIRS(set), \
		RAIZING_SOUND(set, 0x80000), \
		ZN_GAME_SECOND_KEY(set)

// the EEPROM's first contents are named after the market
#define BLDYROR2_GAME(board, set, market) \
		board, \
		RAIZING_BANKED_PLAIN(set), \
		RAIZING_SOUND(set, 0x100000), \
		zn_rom::region("at28c16", 0x800, REGION_8BIT), \
		zn_rom::file("at28c16_" market, 0, 0x800), \
		ZN_GAME_SECOND_KEY(set), \
		zn_rom::end()

// The end() is written here because BEASTRZR_GAME leaves the list open.
constexpr tiny_rom_entry rom_beastrzr[] = { BEASTRZR_GAME(beastrzr), zn_rom::end() };
// The same set of regions plus one for a logic chip whose contents are not dumped. undumped_file
// records the chip's name and its 0x114 bytes without any data behind it, so nothing may rely on
// what the region holds.
constexpr tiny_rom_entry rom_beastrzra[] = {
	BEASTRZR_GAME(beastrzra),
	zn_rom::region("plds", 0x114, REGION_8BIT),
	zn_rom::undumped_file("gal16v8b.u0219", 0, 0x114),
	zn_rom::end()
};
// A clone of beastrzr with the same layout. Only the set name passed to the macros differs.
constexpr tiny_rom_entry rom_bldyroar[] = { BEASTRZR_GAME(bldyroar), zn_rom::end() };

// the microcontroller's program is not dumped; "blprot" is read by nothing
constexpr tiny_rom_entry rom_beastrzrb[] = {
	RAIZING_BOARD_REGIONS,
	RAIZING_BANKED_PLAIN(beastrzrb),
	zn_rom::region("audiocpu", 0x80000, REGION_8BIT),
	zn_rom::undumped_file("at89c4051", 0, 0x1000),
	zn_rom::region("oki", 0x100000, REGION_8BIT),
	ZN_GAME_FILE(beastrzrb, "oki", 0, 0x00000, 0x80000),
	ZN_GAME_FILE(beastrzrb, "oki", 1, 0x80000, 0x80000),
	zn_rom::region("blprot", 0x80000, REGION_16BIT),
	ZN_GAME_FILE(beastrzrb, "blprot", 0, 0, 0x80000),
	ZN_GAME_SECOND_KEY(beastrzrb),
	zn_rom::end()
};

// The market has to be a string literal, since the macro joins it to another one: "at28c16_"
// "world" becomes "at28c16_world". The four sets thus start from different EEPROM contents, while
// their bank and sound layouts are the same. The sound program is 1 MB here, two interleaved files
// of 512 KB each.
constexpr tiny_rom_entry rom_bldyror2[] = { BLDYROR2_GAME(RAIZING_BOARD_REGIONS, bldyror2, "world") };
constexpr tiny_rom_entry rom_bldyror2u[] = { BLDYROR2_GAME(RAIZING_BOARD_REGIONS, bldyror2u, "usa") };
constexpr tiny_rom_entry rom_bldyror2a[] = { BLDYROR2_GAME(RAIZING_BOARD_REGIONS, bldyror2a, "asia") };
constexpr tiny_rom_entry rom_bldyror2j[] = { BLDYROR2_GAME(RAIZING_BOARD_REGIONS, bldyror2j, "japan") };
// on the Tecmo board's BIOS and first key
constexpr tiny_rom_entry rom_brvblade[] = { BLDYROR2_GAME(TECMO_BOARD_REGIONS, brvblade, "world") };
// The clones follow the four markets of bldyror2. These systems combine two boards: the BIOS,
// first key and parent root coh1002m come from Tecmo, while the class raizing_zn_state and the
// configuration coh1002e come from Raizing. A change to either board can therefore affect them.
constexpr tiny_rom_entry rom_brvbladeu[] = { BLDYROR2_GAME(TECMO_BOARD_REGIONS, brvbladeu, "usa") };
constexpr tiny_rom_entry rom_brvbladea[] = { BLDYROR2_GAME(TECMO_BOARD_REGIONS, brvbladea, "asia") };
constexpr tiny_rom_entry rom_brvbladej[] = { BLDYROR2_GAME(TECMO_BOARD_REGIONS, brvbladej, "japan") };


//**************************************************************************
//  ATLUS
//**************************************************************************

#define ATLUS_BOARD_REGIONS ZN_BOARD_REGIONS(zn_rom::BIOS_COH1001L, zn_rom::KEY_COH1001L)

// The banks have 32 MB and the sound program 256 KB, the sizes that hvnsgate declares as well.
// That is the one game on this root.
constexpr tiny_rom_entry rom_coh1001l[] = {
	ATLUS_BOARD_REGIONS,
	zn_rom::erased_region("bankedroms", 0x2000000, REGION_32BIT, 0x00),
	zn_rom::erased_region("audiocpu", 0x40000, REGION_8BIT, 0x00),
	ZN_ROOT_SECOND_KEY,
	zn_rom::end()
};

// the pair, then 4 MB files from the second entry on; the samples sit in
// the upper half of "ymz"
constexpr tiny_rom_entry rom_hvnsgate[] = {
	ATLUS_BOARD_REGIONS,
	zn_rom::region("bankedroms", 0x2000000, REGION_32BIT),
	ZN_GAME_FILE(hvnsgate, "bankedroms", 0, 0x0000000, 0x80000, zn_rom::BYTE_INTERLEAVED),
	ZN_GAME_FILE(hvnsgate, "bankedroms", 1, 0x0000001, 0x80000, zn_rom::BYTE_INTERLEAVED),
	ZN_GAME_FILE(hvnsgate, "bankedroms", 2, 0x0800000, 0x400000),
	ZN_GAME_FILE(hvnsgate, "bankedroms", 3, 0x0c00000, 0x400000),
	ZN_GAME_FILE(hvnsgate, "bankedroms", 4, 0x1000000, 0x400000),
	ZN_GAME_FILE(hvnsgate, "bankedroms", 5, 0x1400000, 0x400000),
	ZN_GAME_FILE(hvnsgate, "bankedroms", 6, 0x1800000, 0x400000),
	zn_rom::region("audiocpu", 0x40000, REGION_8BIT),
	ZN_GAME_FILE(hvnsgate, "audiocpu", 0, 0, 0x20000, zn_rom::BYTE_INTERLEAVED),
	ZN_GAME_FILE(hvnsgate, "audiocpu", 1, 1, 0x20000, zn_rom::BYTE_INTERLEAVED),
	zn_rom::erased_region("ymz", 0x800000, REGION_8BIT, 0x00),
	ZN_GAME_FILE(hvnsgate, "ymz", 0, 0x400000, 0x200000),
	ZN_GAME_FILE(hvnsgate, "ymz", 1, 0x600000, 0x200000),
	ZN_GAME_SECOND_KEY(hvnsgate),
	zn_rom::end()
};


//**************************************************************************
//  ACCLAIM
//**************************************************************************

#define ACCLAIM_BOARD_REGIONS ZN_BOARD_REGIONS(zn_rom::BIOS_COH1000A, zn_rom::KEY_COH1000A)

// The root serves two kinds of games with different region tags and so declares the regions of
// both: "bankedroms" and "rax" as in the nbajamex sets, "roms" as in the jdredd sets. Here "roms"
// is 32 MB, although the jdredd tables declare only 2 MB for it.
constexpr tiny_rom_entry rom_coh1000a[] = {
	ACCLAIM_BOARD_REGIONS,
	zn_rom::erased_region("bankedroms", 0x2000000, REGION_32BIT, 0x00),
	zn_rom::erased_region("rax", 0x800000, REGION_16BIT, 0x00),
	zn_rom::erased_region("roms", 0x2000000, REGION_32BIT, 0x00),
	ZN_ROOT_SECOND_KEY,
	zn_rom::end()
};

// a byte-interleaved pair of 1 MB files, then seven pairs of 2 MB files
#define NBAJAMEX_BANKED(set) \
		zn_rom::region("bankedroms", 0x2000000, REGION_32BIT), \
		ZN_GAME_FILE(set, "bankedroms", 0, 0x0000000, 0x100000, zn_rom::BYTE_INTERLEAVED), \
		ZN_GAME_FILE(set, "bankedroms", 1, 0x0000001, 0x100000, zn_rom::BYTE_INTERLEAVED), \
		ZN_GAME_FILE(set, "bankedroms", 2, 0x0200000, 0x200000, zn_rom::BYTE_INTERLEAVED), \
		ZN_GAME_FILE(set, "bankedroms", 3, 0x0200001, 0x200000, zn_rom::BYTE_INTERLEAVED), \
		ZN_GAME_FILE(set, "bankedroms", 4, 0x0600000, 0x200000, zn_rom::BYTE_INTERLEAVED), \
		ZN_GAME_FILE(set, "bankedroms", 5, 0x0600001, 0x200000, zn_rom::BYTE_INTERLEAVED), \
		ZN_GAME_FILE(set, "bankedroms", 6, 0x0a00000, 0x200000, zn_rom::BYTE_INTERLEAVED), \
		ZN_GAME_FILE(set, "bankedroms", 7, 0x0a00001, 0x200000, zn_rom::BYTE_INTERLEAVED), \
		ZN_GAME_FILE(set, "bankedroms", 8, 0x0e00000, 0x200000, zn_rom::BYTE_INTERLEAVED), \
		ZN_GAME_FILE(set, "bankedroms", 9, 0x0e00001, 0x200000, zn_rom::BYTE_INTERLEAVED), \
		ZN_GAME_FILE(set, "bankedroms", 10, 0x1200000, 0x200000, zn_rom::BYTE_INTERLEAVED), \
		ZN_GAME_FILE(set, "bankedroms", 11, 0x1200001, 0x200000, zn_rom::BYTE_INTERLEAVED), \
		ZN_GAME_FILE(set, "bankedroms", 12, 0x1600000, 0x200000, zn_rom::BYTE_INTERLEAVED), \
		ZN_GAME_FILE(set, "bankedroms", 13, 0x1600001, 0x200000, zn_rom::BYTE_INTERLEAVED), \
		ZN_GAME_FILE(set, "bankedroms", 14, 0x1a00000, 0x200000, zn_rom::BYTE_INTERLEAVED), \
		ZN_GAME_FILE(set, "bankedroms", 15, 0x1a00001, 0x200000, zn_rom::BYTE_INTERLEAVED)

// the DSP's program ROM, then two sample ROMs in its second 4 MB page
#define NBAJAMEX_RAX(set) \
		zn_rom::region("rax", 0x800000, REGION_16BIT), \
		ZN_GAME_FILE(set, "rax", 0, 0x000000, 0x080000), \
		ZN_GAME_FILE(set, "rax", 1, 0x400000, 0x200000), \
		ZN_GAME_FILE(set, "rax", 2, 0x600000, 0x200000)

// The first pair covers 2 MB and each of the seven others 4 MB, so the banks end at 2 + 7 * 4 = 30
// MB, or 0x1e00000, and no file covers the last 2 MB of the region. In "rax" the program takes the
// first 512 KB, nothing follows up to 0x400000, and the two sample files fill the second half to
// the end at 0x800000.
constexpr tiny_rom_entry rom_nbajamex[] = {
	ACCLAIM_BOARD_REGIONS,
	NBAJAMEX_BANKED(nbajamex),
	NBAJAMEX_RAX(nbajamex),
	ZN_GAME_SECOND_KEY(nbajamex),
	zn_rom::end()
};

// the sample ROMs again in a region of their own; "rax" comes after the key
constexpr tiny_rom_entry rom_nbajamexa[] = {
	ACCLAIM_BOARD_REGIONS,
	NBAJAMEX_BANKED(nbajamexa),
	zn_rom::region("unknown", 0x400000, REGION_8BIT),
	ZN_GAME_FILE(nbajamexa, "rax", 1, 0x000000, 0x200000),
	ZN_GAME_FILE(nbajamexa, "rax", 2, 0x200000, 0x200000),
	ZN_GAME_SECOND_KEY(nbajamexa),
	NBAJAMEX_RAX(nbajamexa),
	zn_rom::end()
};

// No image's SHA-1 is known here, so any image is taken; without one the
// set does not load.
#define JDREDD_GAME(set, image) \
		ACCLAIM_BOARD_REGIONS, \
		zn_rom::region("roms", 0x200000, REGION_32BIT), \
		ZN_GAME_FILE(set, "roms", 0, 0, 0x20000, zn_rom::BYTE_INTERLEAVED), \
		ZN_GAME_FILE(set, "roms", 1, 1, 0x20000, zn_rom::BYTE_INTERLEAVED), \
		zn_rom::disk_region("ata:0:hdd:image"), \
		zn_rom::disk(image), \
		ZN_GAME_SECOND_KEY(set), \
		zn_rom::end()

// The name of the disk image is passed apart from the set name because the two need not agree: the
// set jdredd uses the image "jdreddc". The two program files make an interleaved 256 KB at the
// start of a 2 MB region. A set of this kind needs both these files and the disk.
constexpr tiny_rom_entry rom_jdredd[] = { JDREDD_GAME(jdredd, "jdreddc") };
// Here the image has the same name as the set. The set is a clone of jdredd and runs the same
// class and configuration, so the two tables differ in nothing but these two names.
constexpr tiny_rom_entry rom_jdreddb[] = { JDREDD_GAME(jdreddb, "jdreddb") };


//**************************************************************************
//  METRO
//**************************************************************************

// On the Raizing root's BIOS: eleven 4 MB files, the microcontroller's
// program, of which no dump is known, and a disk that no device of the
// board reads.
constexpr tiny_rom_entry rom_bam2[] = {
	RAIZING_BOARD_REGIONS,
	zn_rom::region("bankedroms", 0x2c00000, REGION_32BIT),
	ZN_GAME_FILE(bam2, "bankedroms", 0, 0x0000000, 0x400000),
	ZN_GAME_FILE(bam2, "bankedroms", 1, 0x0400000, 0x400000),
	ZN_GAME_FILE(bam2, "bankedroms", 2, 0x0800000, 0x400000),
	ZN_GAME_FILE(bam2, "bankedroms", 3, 0x0c00000, 0x400000),
	ZN_GAME_FILE(bam2, "bankedroms", 4, 0x1000000, 0x400000),
	ZN_GAME_FILE(bam2, "bankedroms", 5, 0x1400000, 0x400000),
	ZN_GAME_FILE(bam2, "bankedroms", 6, 0x1800000, 0x400000),
	ZN_GAME_FILE(bam2, "bankedroms", 7, 0x1c00000, 0x400000),
	ZN_GAME_FILE(bam2, "bankedroms", 8, 0x2000000, 0x400000),
	ZN_GAME_FILE(bam2, "bankedroms", 9, 0x2400000, 0x400000),
	ZN_GAME_FILE(bam2, "bankedroms", 10, 0x2800000, 0x400000),
	zn_rom::region("h83644", 0x8000, REGION_8BIT),
	zn_rom::undumped_file("hd64f3644.u2", 0, 0x8000),
	zn_rom::disk_region("ata:0:hdd:image"),
	zn_rom::disk("bam2"),
	ZN_GAME_SECOND_KEY(bam2),
	zn_rom::end()
};


//**************************************************************************
//  ATARI
//**************************************************************************

#define ATARI_BOARD_REGIONS ZN_BOARD_REGIONS(zn_rom::BIOS_COH1000W, zn_rom::KEY_COH1000W)

// This board has no "bankedroms" region. Its program lies in a "roms" region of 2 MB, zero-filled
// here and fully covered in primrag2 by two pairs of 512 KB files: 4 * 0x80000 = 0x200000. The
// root lists no disk, while the game adds one under the IDE tag.
constexpr tiny_rom_entry rom_coh1000w[] = {
	ATARI_BOARD_REGIONS,
	zn_rom::erased_region("roms", 0x200000, REGION_32BIT, 0x00),
	ZN_ROOT_SECOND_KEY,
	zn_rom::end()
};

// two byte-interleaved pairs of program files, and the IDE disk
constexpr tiny_rom_entry rom_primrag2[] = {
	ATARI_BOARD_REGIONS,
	zn_rom::region("roms", 0x200000, REGION_32BIT),
	ZN_GAME_FILE(primrag2, "roms", 0, 0x000000, 0x80000, zn_rom::BYTE_INTERLEAVED),
	ZN_GAME_FILE(primrag2, "roms", 1, 0x000001, 0x80000, zn_rom::BYTE_INTERLEAVED),
	ZN_GAME_FILE(primrag2, "roms", 2, 0x100000, 0x80000, zn_rom::BYTE_INTERLEAVED),
	ZN_GAME_FILE(primrag2, "roms", 3, 0x100001, 0x80000, zn_rom::BYTE_INTERLEAVED),
	zn_rom::disk_region("ide:0:hdd:image"),
	zn_rom::disk("primrag2"),
	ZN_GAME_SECOND_KEY(primrag2),
	zn_rom::end()
};

} // anonymous namespace


//**************************************************************************
//  SYSTEMS
//**************************************************************************

ZN_SYSTEM_DRIVER(coh1000c, 0, "1995", "Capcom", zn1_state, coh1000c, construct_ioport_zn, ROOT, ROOT_FEATURES, "ZN1")
ZN_SYSTEM_DRIVER(ts2, coh1000c, "1995", "Capcom / Takara", zn1_state, coh1000c, construct_ioport_zn6b, GAME, GAME_FEATURES, "ts2 (Capcom / Takara 1995)")
ZN_SYSTEM_DRIVER(ts2a, ts2, "1995", "Capcom / Takara", zn1_state, coh1000c, construct_ioport_zn6b, GAME, GAME_FEATURES, "ts2a (Capcom / Takara 1995)")
ZN_SYSTEM_DRIVER(ts2j, ts2, "1995", "Capcom / Takara", zn1_state, coh1000c, construct_ioport_zn6b, GAME, GAME_FEATURES, "ts2j (Capcom / Takara 1995)")
ZN_SYSTEM_DRIVER(starglad, coh1000c, "1996", "Capcom", zn1_state, coh1000c, construct_ioport_zn6b, GAME, GAME_FEATURES, "starglad (Capcom 1996)")
ZN_SYSTEM_DRIVER(stargladj, starglad, "1996", "Capcom", zn1_state, coh1000c, construct_ioport_zn6b, GAME, GAME_FEATURES, "stargladj (Capcom 1996)")
ZN_SYSTEM_DRIVER(glpracr, coh1000c, "1996", "Tecmo", glpracr_state, coh1000c, construct_ioport_zn, GAME, GAME_FEATURES, "Gallop Racer (English Ver 10.17.K)")
ZN_SYSTEM_DRIVER(glpracrj, glpracr, "1996", "Tecmo", glpracr_state, coh1000c, construct_ioport_zn, GAME, GAME_FEATURES, "Gallop Racer (Japanese Ver 9.01.12)")
ZN_SYSTEM_DRIVER(sfex, coh1000c, "1996", "Capcom / Arika", zn1_state, coh1002c, construct_ioport_zn6b, GAME, GAME_FEATURES, "sfex (Capcom / Arika 1996)")
ZN_SYSTEM_DRIVER(sfexu, sfex, "1996", "Capcom / Arika", zn1_state, coh1002c, construct_ioport_zn6b, GAME, GAME_FEATURES, "sfexu (Capcom / Arika 1996)")
ZN_SYSTEM_DRIVER(sfexa, sfex, "1996", "Capcom / Arika", zn1_state, coh1002c, construct_ioport_zn6b, GAME, GAME_FEATURES, "sfexa (Capcom / Arika 1996)")
ZN_SYSTEM_DRIVER(sfexj, sfex, "1996", "Capcom / Arika", zn1_state, coh1002c, construct_ioport_zn6b, GAME, GAME_FEATURES, "sfexj (Capcom / Arika 1996)")
ZN_SYSTEM_DRIVER(sfexp, coh1000c, "1997", "Capcom / Arika", zn1_state, coh1002c, construct_ioport_zn6b, GAME, GAME_FEATURES, "sfexp (Capcom / Arika 1997)")
ZN_SYSTEM_DRIVER(sfexpu1, sfexp, "1997", "Capcom / Arika", zn1_state, coh1002c, construct_ioport_zn6b, GAME, GAME_FEATURES, "sfexpu1 (Capcom / Arika 1997)")
ZN_SYSTEM_DRIVER(sfexpj, sfexp, "1997", "Capcom / Arika", zn1_state, coh1002c, construct_ioport_zn6b, GAME, GAME_FEATURES, "sfexpj (Capcom / Arika 1997)")
ZN_SYSTEM_DRIVER(sfexpj1, sfexp, "1997", "Capcom / Arika", zn1_state, coh1002c, construct_ioport_zn6b, GAME, GAME_FEATURES, "sfexpj1 (Capcom / Arika 1997)")

ZN_SYSTEM_DRIVER(coh3002c, 0, "1997", "Capcom", zn2_state, coh3002c, construct_ioport_zn, ROOT, ROOT_FEATURES, "ZN2")
ZN_SYSTEM_DRIVER(rvschool, coh3002c, "1997", "Capcom", zn2_state, coh3002c, construct_ioport_zn6b, GAME, GAME_FEATURES, "rvschool (Capcom 1997)")
ZN_SYSTEM_DRIVER(rvschoolu, rvschool, "1997", "Capcom", zn2_state, coh3002c, construct_ioport_zn6b, GAME, GAME_FEATURES, "rvschoolu (Capcom 1997)")
ZN_SYSTEM_DRIVER(rvschoola, rvschool, "1997", "Capcom", zn2_state, coh3002c, construct_ioport_zn6b, GAME, GAME_FEATURES, "rvschoola (Capcom 1997)")
ZN_SYSTEM_DRIVER(jgakuen, rvschool, "1997", "Capcom", zn2_state, coh3002c, construct_ioport_zn6b, GAME, GAME_FEATURES, "jgakuen (Capcom 1997)")
ZN_SYSTEM_DRIVER(jgakuen1, rvschool, "1997", "Capcom", zn2_state, coh3002c, construct_ioport_zn6b, GAME, GAME_FEATURES, "jgakuen1 (Capcom 1997)")
ZN_SYSTEM_DRIVER(sfex2, coh3002c, "1998", "Capcom / Arika", zn2_state, coh3002c, construct_ioport_zn6b, GAME, GAME_FEATURES, "sfex2 (Capcom / Arika 1998)")
ZN_SYSTEM_DRIVER(sfex2u, sfex2, "1998", "Capcom / Arika", zn2_state, coh3002c, construct_ioport_zn6b, GAME, GAME_FEATURES, "sfex2u (Capcom / Arika 1998)")
ZN_SYSTEM_DRIVER(sfex2u1, sfex2, "1998", "Capcom / Arika", zn2_state, coh3002c, construct_ioport_zn6b, GAME, GAME_FEATURES, "sfex2u1 (Capcom / Arika 1998)")
ZN_SYSTEM_DRIVER(sfex2a, sfex2, "1998", "Capcom / Arika", zn2_state, coh3002c, construct_ioport_zn6b, GAME, GAME_FEATURES, "sfex2a (Capcom / Arika 1998)")
ZN_SYSTEM_DRIVER(sfex2h, sfex2, "1998", "Capcom / Arika", zn2_state, coh3002c, construct_ioport_zn6b, GAME, GAME_FEATURES, "sfex2h (Capcom / Arika 1998)")
ZN_SYSTEM_DRIVER(sfex2j, sfex2, "1998", "Capcom / Arika", zn2_state, coh3002c, construct_ioport_zn6b, GAME, GAME_FEATURES, "sfex2j (Capcom / Arika 1998)")
ZN_SYSTEM_DRIVER(plsmaswd, coh3002c, "1998", "Capcom", zn2_state, coh3002c, construct_ioport_zn6b, GAME, GAME_FEATURES, "plsmaswd (Capcom 1998)")
ZN_SYSTEM_DRIVER(plsmaswda, plsmaswd, "1998", "Capcom", zn2_state, coh3002c, construct_ioport_zn6b, GAME, GAME_FEATURES, "plsmaswda (Capcom 1998)")
ZN_SYSTEM_DRIVER(stargld2, plsmaswd, "1998", "Capcom", zn2_state, coh3002c, construct_ioport_zn6b, GAME, GAME_FEATURES, "stargld2 (Capcom 1998)")
ZN_SYSTEM_DRIVER(techromn, coh3002c, "1998", "Capcom", zn2_state, coh3002c, construct_ioport_zn6b, GAME, GAME_FEATURES, "techromn (Capcom 1998)")
ZN_SYSTEM_DRIVER(techromnu, techromn, "1998", "Capcom", zn2_state, coh3002c, construct_ioport_zn6b, GAME, GAME_FEATURES, "techromnu (Capcom 1998)")
ZN_SYSTEM_DRIVER(kikaioh, techromn, "1998", "Capcom", zn2_state, coh3002c, construct_ioport_zn6b, GAME, GAME_FEATURES, "kikaioh (Capcom 1998)")
ZN_SYSTEM_DRIVER(tgmj, coh3002c, "1998", "Arika / Capcom", zn2_state, coh3002c, construct_ioport_zn4w, GAME, GAME_FEATURES, "Tetris: The Grand Master (Japan 980710)")
ZN_SYSTEM_DRIVER(sfex2p, coh3002c, "1999", "Capcom / Arika", zn2_state, coh3002c, construct_ioport_zn6b, GAME, GAME_FEATURES, "sfex2p (Capcom / Arika 1999)")
ZN_SYSTEM_DRIVER(sfex2pu, sfex2p, "1999", "Capcom / Arika", zn2_state, coh3002c, construct_ioport_zn6b, GAME, GAME_FEATURES, "sfex2pu (Capcom / Arika 1999)")
ZN_SYSTEM_DRIVER(sfex2pa, sfex2p, "1999", "Capcom / Arika", zn2_state, coh3002c, construct_ioport_zn6b, GAME, GAME_FEATURES, "sfex2pa (Capcom / Arika 1999)")
ZN_SYSTEM_DRIVER(sfex2ph, sfex2p, "1999", "Capcom / Arika", zn2_state, coh3002c, construct_ioport_zn6b, GAME, GAME_FEATURES, "sfex2ph (Capcom / Arika 1999)")
ZN_SYSTEM_DRIVER(sfex2pj, sfex2p, "1999", "Capcom / Arika", zn2_state, coh3002c, construct_ioport_zn6b, GAME, GAME_FEATURES, "sfex2pj (Capcom / Arika 1999)")
ZN_SYSTEM_DRIVER(strider2, coh3002c, "1999", "Capcom", zn2_state, coh3002c, construct_ioport_zn, GAME_NOT_WORKING, GAME_FEATURES, "Strider 2 (Euro 991213)")
ZN_SYSTEM_DRIVER(strider2u, strider2, "1999", "Capcom", zn2_state, coh3002c, construct_ioport_zn, GAME_NOT_WORKING, GAME_FEATURES, "Strider 2 (USA 991213)")
ZN_SYSTEM_DRIVER(strider2a, strider2, "1999", "Capcom", zn2_state, coh3002c, construct_ioport_zn, GAME_NOT_WORKING, GAME_FEATURES, "Strider 2 (Asia 991213)")
ZN_SYSTEM_DRIVER(shiryu2, strider2, "1999", "Capcom", zn2_state, coh3002c, construct_ioport_zn, GAME_NOT_WORKING, GAME_FEATURES, "Strider Hiryu 2 (Japan 991213)")

ZN_SYSTEM_DRIVER(coh1002e, 0, "1997", "Eighting / Raizing", raizing_zn_state, coh1002e, construct_ioport_znt, ROOT, ROOT_FEATURES, "PS Arcade 95")
ZN_SYSTEM_DRIVER(beastrzr, coh1002e, "1997", "Eighting / Raizing", raizing_zn_state, coh1002e, construct_ioport_znt, GAME, GAME_FEATURES, "beastrzr (Eighting / Raizing 1997)")
ZN_SYSTEM_DRIVER(beastrzra, beastrzr, "1997", "Eighting / Raizing", raizing_zn_state, coh1002e, construct_ioport_znt, GAME, GAME_FEATURES, "beastrzra (Eighting / Raizing 1997)")
ZN_SYSTEM_DRIVER(bldyroar, beastrzr, "1997", "Eighting / Raizing", raizing_zn_state, coh1002e, construct_ioport_znt, GAME, GAME_FEATURES, "bldyroar (Eighting / Raizing 1997)")
ZN_SYSTEM_DRIVER(beastrzrb, beastrzr, "1997", "bootleg", beastrzrb_state, beastrzrb, construct_ioport_znt, GAME_NOT_WORKING, GAME_FEATURES, "Beastorizer (USA bootleg)")
ZN_SYSTEM_DRIVER(bldyror2, coh1002e, "1998", "Eighting / Raizing", raizing_zn_state, coh1002e, construct_ioport_bldyror2, GAME, GAME_FEATURES, "bldyror2 (Eighting / Raizing 1998)")
ZN_SYSTEM_DRIVER(bldyror2u, bldyror2, "1998", "Eighting / Raizing", raizing_zn_state, coh1002e, construct_ioport_bldyror2, GAME, GAME_FEATURES, "bldyror2u (Eighting / Raizing 1998)")
ZN_SYSTEM_DRIVER(bldyror2a, bldyror2, "1998", "Eighting / Raizing", raizing_zn_state, coh1002e, construct_ioport_bldyror2, GAME, GAME_FEATURES, "bldyror2a (Eighting / Raizing 1998)")
ZN_SYSTEM_DRIVER(bldyror2j, bldyror2, "1998", "Eighting / Raizing", raizing_zn_state, coh1002e, construct_ioport_bldyror2, GAME, GAME_FEATURES, "bldyror2j (Eighting / Raizing 1998)")

ZN_SYSTEM_DRIVER(coh1002v, 0, "1996", "Video System Co.", visco_zn_state, coh1002v, construct_ioport_zn, ROOT, ROOT_FEATURES, "Video System PSX")
ZN_SYSTEM_DRIVER(aerofgts, coh1002v, "1996", "Video System Co.", visco_zn_state, coh1002v, construct_ioport_aerofgts, GAME_ROT270, GAME_FEATURES, "Aero Fighters Special (Taiwan)")
ZN_SYSTEM_DRIVER(sncwgltd, aerofgts, "1996", "Video System Co.", visco_zn_state, coh1002v, construct_ioport_aerofgts, GAME_ROT270, GAME_FEATURES, "Sonic Wings Limited (Japan)")

ZN_SYSTEM_DRIVER(coh1000t, 0, "1995", "Taito", taito_fx1a_state, coh1000ta, construct_ioport_znt, ROOT, ROOT_FEATURES, "Taito FX1")
ZN_SYSTEM_DRIVER(sfchamp, coh1000t, "1995", "Taito", taito_fx1a_state, coh1000ta, construct_ioport_znt, GAME, GAME_FEATURES, "sfchamp (Taito 1995)")
ZN_SYSTEM_DRIVER(sfchampo, sfchamp, "1995", "Taito", taito_fx1a_state, coh1000ta, construct_ioport_znt, GAME, GAME_FEATURES, "sfchampo (Taito 1995)")
ZN_SYSTEM_DRIVER(sfchampu, sfchamp, "1995", "Taito", taito_fx1a_state, coh1000ta, construct_ioport_znt, GAME, GAME_FEATURES, "sfchampu (Taito 1995)")
ZN_SYSTEM_DRIVER(sfchampj, sfchamp, "1995", "Taito", taito_fx1a_state, coh1000ta, construct_ioport_znt, GAME, GAME_FEATURES, "sfchampj (Taito 1995)")
ZN_SYSTEM_DRIVER(psyforce, coh1000t, "1995", "Taito", taito_fx1a_state, coh1000ta, construct_ioport_znt, GAME, GAME_FEATURES, "psyforce (Taito 1995)")
ZN_SYSTEM_DRIVER(psyforcej, psyforce, "1995", "Taito", taito_fx1a_state, coh1000ta, construct_ioport_znt, GAME, GAME_FEATURES, "psyforcej (Taito 1995)")
ZN_SYSTEM_DRIVER(psyforcex, psyforce, "1995", "Taito", taito_fx1a_state, coh1000ta, construct_ioport_znt, GAME, GAME_FEATURES, "psyforcex (Taito 1995)")
ZN_SYSTEM_DRIVER(mgcldtex, coh1000t, "1997", "Taito", taito_fx1a_state, coh1000ta, construct_ioport_znt, GAME, GAME_FEATURES, "mgcldtex (Taito 1997)")
ZN_SYSTEM_DRIVER(mgcldate, mgcldtex, "1996", "Taito", taito_fx1a_state, coh1000ta, construct_ioport_znt, GAME, GAME_FEATURES, "mgcldate (Taito 1996)")
ZN_SYSTEM_DRIVER(raystorm, coh1000t, "1996", "Taito", taito_fx1b_state, coh1000tb, construct_ioport_znt, GAME, GAME_FEATURES, "raystorm (Taito 1996)")
ZN_SYSTEM_DRIVER(raystormo, raystorm, "1996", "Taito", taito_fx1b_state, coh1000tb, construct_ioport_znt, GAME, GAME_FEATURES, "raystormo (Taito 1996)")
ZN_SYSTEM_DRIVER(raystormu, raystorm, "1996", "Taito", taito_fx1b_state, coh1000tb, construct_ioport_znt, GAME, GAME_FEATURES, "raystormu (Taito 1996)")
ZN_SYSTEM_DRIVER(raystormj, raystorm, "1996", "Taito", taito_fx1b_state, coh1000tb, construct_ioport_znt, GAME, GAME_FEATURES, "raystormj (Taito 1996)")
ZN_SYSTEM_DRIVER(ftimpcta, coh1000t, "1997", "Taito", taito_fx1b_state, coh1000tb, construct_ioport_znt, GAME, GAME_FEATURES, "ftimpcta (Taito 1997)")
ZN_SYSTEM_DRIVER(ftimpact, ftimpcta, "1996", "Taito", taito_fx1b_state, coh1000tb, construct_ioport_znt, GAME, GAME_FEATURES, "ftimpact (Taito 1996)")
ZN_SYSTEM_DRIVER(ftimpactu, ftimpcta, "1996", "Taito", taito_fx1b_state, coh1000tb, construct_ioport_znt, GAME, GAME_FEATURES, "ftimpactu (Taito 1996)")
ZN_SYSTEM_DRIVER(ftimpactj, ftimpcta, "1996", "Taito", taito_fx1b_state, coh1000tb, construct_ioport_znt, GAME, GAME_FEATURES, "ftimpactj (Taito 1996)")
ZN_SYSTEM_DRIVER(gdarius2, coh1000t, "1997", "Taito", gdarius_state, coh1002tb, construct_ioport_znt, GAME, GAME_FEATURES, "gdarius2 (Taito 1997)")
ZN_SYSTEM_DRIVER(gdariusb, gdarius2, "1997", "Taito", gdarius_state, coh1002tb, construct_ioport_znt, GAME, GAME_FEATURES, "gdariusb (Taito 1997)")
ZN_SYSTEM_DRIVER(gdarius, gdarius2, "1997", "Taito", gdarius_state, coh1002tb, construct_ioport_znt, GAME, GAME_FEATURES, "gdarius (Taito 1997)")

ZN_SYSTEM_DRIVER(coh1002m, 0, "1997", "Tecmo", tecmo_zn_state, coh1002m, construct_ioport_zn, ROOT, ROOT_FEATURES, "TPS")
ZN_SYSTEM_DRIVER(glpracr2, coh1002m, "1997", "Tecmo", tecmo_zn_state, coh1002m, construct_ioport_zn, GAME, GAME_FEATURES, "glpracr2 (Tecmo 1997)")
ZN_SYSTEM_DRIVER(glpracr2j, glpracr2, "1997", "Tecmo", tecmo_zn_state, coh1002m, construct_ioport_zn, GAME, GAME_FEATURES, "glpracr2j (Tecmo 1997)")
ZN_SYSTEM_DRIVER(glpracr2l, glpracr2, "1997", "Tecmo", tecmo_zn_state, coh1002ml, construct_ioport_zn, GAME, GAME_FEATURES, "Gallop Racer 2 Link HW (Japan)")
ZN_SYSTEM_DRIVER(doapp, coh1002m, "1998", "Tecmo", tecmo_zn_state, coh1002m, construct_ioport_zn, GAME, GAME_FEATURES, "doapp (Tecmo 1998)")
ZN_SYSTEM_DRIVER(cbaj, coh1002m, "1998", "UEP Systems", cbaj_state, cbaj, construct_ioport_zn, GAME, GAME_FEATURES, "Cool Boarders Arcade Jam")
ZN_SYSTEM_DRIVER(shngmtkb, coh1002m, "1998", "Sunsoft / Activision", tecmo_zn_state, coh1002m, construct_ioport_zn, GAME, GAME_FEATURES, "shngmtkb (Sunsoft / Activision 1998)")
ZN_SYSTEM_DRIVER(tondemo, coh1002m, "1999", "Tecmo", tecmo_zn_state, coh1002m, construct_ioport_zn, GAME, GAME_FEATURES, "tondemo (Tecmo 1999)")
ZN_SYSTEM_DRIVER(glpracr3, coh1002m, "1999", "Tecmo", tecmo_zn_state, coh1002m, construct_ioport_zn, GAME, GAME_FEATURES, "glpracr3 (Tecmo 1999)")
ZN_SYSTEM_DRIVER(glpracr3j, glpracr3, "1999", "Tecmo", tecmo_zn_state, coh1002m, construct_ioport_zn, GAME, GAME_FEATURES, "glpracr3j (Tecmo 1999)")
ZN_SYSTEM_DRIVER(flamegun, coh1002m, "1999", "Gaps Inc.", tecmo_zn_state, coh1002m, construct_ioport_zn, GAME, GAME_FEATURES, "flamegun (Gaps Inc. 1999)")
ZN_SYSTEM_DRIVER(flamegunj, flamegun, "1999", "Gaps Inc.", tecmo_zn_state, coh1002m, construct_ioport_zn, GAME, GAME_FEATURES, "flamegunj (Gaps Inc. 1999)")
ZN_SYSTEM_DRIVER(lpadv, coh1002m, "1999", "Amuse World", tecmo_zn_state, coh1002m, construct_ioport_zn, GAME, GAME_FEATURES, "lpadv (Amuse World 1999)")
ZN_SYSTEM_DRIVER(tblkkuzu, coh1002m, "2000", "Tamsoft / D3 Publisher", tecmo_zn_state, coh1002m, construct_ioport_zn, GAME, GAME_FEATURES, "tblkkuzu (Tamsoft / D3 Publisher 2000)")
ZN_SYSTEM_DRIVER(1on1gov, coh1002m, "2000", "Tecmo", tecmo_zn_state, coh1002m, construct_ioport_zn, GAME, GAME_FEATURES, "1on1gov (Tecmo 2000)")
ZN_SYSTEM_DRIVER(twcupmil, coh1002m, "2000", "Tecmo", tecmo_zn_state, coh1002m, construct_ioport_zn, GAME, GAME_FEATURES, "twcupmil (Tecmo 2000)")
ZN_SYSTEM_DRIVER(mfjump, coh1002m, "2001", "Tecmo", tecmo_zn_state, coh1002m, construct_ioport_zn, GAME, GAME_FEATURES, "mfjump (Tecmo 2001)")
ZN_SYSTEM_DRIVER(brvblade, coh1002m, "2000", "Eighting / Raizing", raizing_zn_state, coh1002e, construct_ioport_znt, GAME_ROT270, GAME_FEATURES, "Brave Blade (World)")
ZN_SYSTEM_DRIVER(brvbladeu, brvblade, "2000", "Eighting / Raizing", raizing_zn_state, coh1002e, construct_ioport_znt, GAME_ROT270, GAME_FEATURES, "Brave Blade (USA)")
ZN_SYSTEM_DRIVER(brvbladea, brvblade, "2000", "Eighting / Raizing", raizing_zn_state, coh1002e, construct_ioport_znt, GAME_ROT270, GAME_FEATURES, "Brave Blade (Asia)")
ZN_SYSTEM_DRIVER(brvbladej, brvblade, "2000", "Eighting / Raizing", raizing_zn_state, coh1002e, construct_ioport_znt, GAME_ROT270, GAME_FEATURES, "Brave Blade (Japan)")

// the two NBA Jam Extreme sets are the only games whose sound is not marked imperfect
ZN_SYSTEM_DRIVER(coh1000a, 0, "1995", "Acclaim", acclaim_zn_state, coh1000a, construct_ioport_zn, ROOT, ROOT_FEATURES, "Acclaim PSX")
ZN_SYSTEM_DRIVER(nbajamex, coh1000a, "1996", "Acclaim", nbajamex_state, nbajamex, construct_ioport_nbajamex, GAME, device_feature::NONE, "NBA Jam Extreme (ver. 1.10I)")
ZN_SYSTEM_DRIVER(nbajamexa, nbajamex, "1996", "Acclaim", nbajamex_state, nbajamex, construct_ioport_nbajamex, GAME, device_feature::NONE, "NBA Jam Extreme (ver. 1.04)")
ZN_SYSTEM_DRIVER(jdredd, coh1000a, "1996", "Acclaim", jdredd_state, jdredd, construct_ioport_jdredd, GAME, GAME_FEATURES, "Judge Dredd (Rev C Dec. 17 1997)")
ZN_SYSTEM_DRIVER(jdreddb, jdredd, "1996", "Acclaim", jdredd_state, jdredd, construct_ioport_jdredd, GAME, GAME_FEATURES, "Judge Dredd (Rev B Nov. 26 1997)")

ZN_SYSTEM_DRIVER(bam2, coh1002e, "1999", "Metro / Enix / Namco", bam2_state, bam2, construct_ioport_zn, GAME_NOT_WORKING, GAME_FEATURES, "Bust a Move 2 - Dance Tengoku Mix (Japanese ROM ver. 1999/07/17 10:00:00)")

ZN_SYSTEM_DRIVER(coh1000w, 0, "1996", "Atari", primrag2_state, coh1000w, construct_ioport_zn, ROOT, ROOT_FEATURES, "Atari PSX")
ZN_SYSTEM_DRIVER(primrag2, coh1000w, "1996", "Atari", primrag2_state, coh1000w, construct_ioport_primrag2, GAME_NOT_WORKING, GAME_FEATURES, "Primal Rage 2 (Ver 0.36a)")

ZN_SYSTEM_DRIVER(coh1001l, 0, "1996", "Atlus", atlus_zn_state, coh1001l, construct_ioport_zn, ROOT, ROOT_FEATURES, "Atlus PSX")
ZN_SYSTEM_DRIVER(hvnsgate, coh1001l, "1996", "Racdym / Atlus", atlus_zn_state, coh1001l, construct_ioport_zn, GAME, GAME_FEATURES, "Heaven's Gate")
