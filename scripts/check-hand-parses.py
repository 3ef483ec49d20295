#!/usr/bin/env python3
"""Fails on a number read by hand in src/: a C library or std::sto* conversion,
a sscanf, or a Lua number taken off the stack, outside the one reader of the
numbers a user writes (util::whole_number and util::number_refusal, which read
the whole text as the options do, and the binding layer's integer_at and
number_at for a script's values). Each such read left in the tree is in
HAND_PARSES, by its file and its line's text, with the reason it stays; a
file wholly of one kind is in FILES with its reason.
  check-hand-parses.py [SOURCE_DIR]"""
import collections
import os
import re
import sys

CALL = re.compile(r'\b(?:strto(?:l|ul|ll|ull|d|f|ld)|ato(?:i|l|ll|f)|sscanf|sto(?:i|l|ul|ll|ull|f|d|ld)'
                  r'|lua_to(?:integer|number)x?|luaL_(?:check|opt)(?:integer|number))\s*\(')

# files whose every such read is of one kind
FILES = {
    'src/devices/cpu/psx/psxbios.cpp': 'names of the BIOS calls, as text; nothing is read',
    'src/lib/luamodules/luasqlite3.cpp': 'the SQLite module: values bound and rows read as the module defines them for Lua',
    'src/lib/luamodules/lualinenoise.cpp': 'the line-editing module: Lua\'s own argument checks',
    'src/frontend/luatable.cpp': 'the table library as Lua has it: Lua\'s own argument checks and errors',
    'src/frontend/luapattern.cpp': 'the string library\'s matcher as Lua has it: Lua\'s own argument checks and errors',
    'src/lib/util/cdrom.cpp': 'CHD track metadata in the container\'s fixed format, which a writer of this kind made',
    'src/lib/util/chd.cpp': 'CHD hard-disk metadata in the container\'s fixed format',
    'src/lib/util/chdcodec.cpp': 'CHD A/V metadata in the container\'s fixed format',
    'src/devices/machine/laserdsc.cpp': 'CHD A/V metadata in the container\'s fixed format',
}

# (file, the line as written, blanks at its ends dropped) -> why it stays
HAND_PARSES = {
    ('src/lib/luabind/luabind.h', 'value = lua_tointegerx(L, idx, &is_number);'):
        'the binding layer\'s reader of a script\'s integers given as Lua numbers, range-checked for the parameter (text goes through the reader)',
    ('src/lib/luabind/luabind.h', 'value = lua_tonumber(L, idx);'):
        'the binding layer\'s reader of a script\'s numbers given as Lua numbers, range-checked for the parameter (text goes through the reader)',
    ('src/lib/luabind/luabind.cpp', 'std::snprintf(buffer, sizeof(buffer), "%lld", static_cast<long long>(lua_tointeger(L, idx)));'):
        'shows an integer as the script gave it, in a refusal',
    ('src/lib/luabind/luabind.cpp', 'std::snprintf(buffer, sizeof(buffer), LUA_NUMBER_FMT, static_cast<double>(lua_tonumber(L, idx)));'):
        'shows a number as the script gave it, in a refusal',
    ('src/frontend/luaengine_video.cpp', 'const lua_Number value = lua_tonumber(L, idx);'):
        'a place to draw at, refused past a float\'s range before it is converted',
    ('src/frontend/luaengine_video.cpp', 'return lua_isinteger(L, idx) ? rgb_t(u32(lua_tointeger(L, idx))) : fallback;'):
        'a colour is 32 bits of ARGB; scripts write 0xffffffff and its negative spelling alike',
    ('src/frontend/luaengine_device.cpp', 'const lua_Integer index = indexed ? lua_tointegerx(L, first + 1, &is_integer) : 0;'):
        'an output\'s index, past an int naming no item',
    ('src/frontend/luaengine_device.cpp', 'const lua_Integer number = lua_tointegerx(L, value.index, &is_integer);'):
        'a register\'s value, taken as Lua\'s integer conversion takes it: a number without an integer value sets 0',
    ('src/frontend/luaengine_sandbox.cpp', 'const lua_Integer times = luaL_checkinteger(L, 2);'):
        'string.rep as Lua has it: Lua\'s own argument check',
    ('src/frontend/luaengine_wait.cpp', 'const lua_Number duration = lua_tonumberx(L, 1, &is_number);'):
        'a wait\'s duration, refused unless a number below the longest time',
    ('src/frontend/luaengine_file.cpp', 'return u32(lua_tointeger(L, idx));'):
        'open flags, the bits they are',
    ('src/frontend/luaengine_file.cpp', 'lua_gc(L, int(lua_tointeger(L, 1)), int(lua_tointeger(L, 2)));'):
        'collectgarbage\'s option and argument, narrowed as Lua\'s own library narrows them',
    ('src/frontend/luaengine_file.cpp', 'const int names = int(lua_tointeger(L, lua_upvalueindex(2)));'):
        'a count the engine keeps in its own upvalue',
    ('src/frontend/luaengine_file.cpp', 'lua_pushinteger(L, s32(text ? std::strtol(text, nullptr, 10) : 0));'):
        'an integer option\'s stored text, which the option read whole and in its range as it was set',
    ('src/frontend/luaengine_file.cpp', 'lua_pushnumber(L, text ? std::strtod(text, nullptr) : 0.0);'):
        'a float option\'s stored text, which the option read whole and in its range as it was set',
    ('src/frontend/luaengine_file.cpp', 'lua_pushboolean(L, text && std::strtol(text, nullptr, 10) != 0);'):
        'a boolean option\'s stored text, 0 or 1 as the option checked it',
    ('src/frontend/luaengine_mem.cpp', 'step = u64(lua_tointeger(L, step_index));'):
        'an integer step, refused when 0 or past the range read',
    ('src/frontend/luaengine_debug.cpp', 'const lua_Integer index = lua_tointegerx(L, 2, &is_integer);'):
        'a debugger table\'s index, checked against the table',
    ('src/frontend/luaengine_debug.cpp', 'const lua_Integer value = lua_tointegerx(L, idx, &is_integer);'):
        'a debugger number, refused unless an integer',
    ('src/frontend/luaengine_debug.cpp', 'const lua_Integer value = (lua_type(L, idx) == LUA_TNUMBER) ? lua_tointegerx(L, idx, &is_integer) : 0;'):
        'a debugger number, refused unless an integer',
    ('src/frontend/luaengine_debug.cpp', 'count = lua_tointeger(L, 2);'):
        'a step count the debugger\'s own checks bound',
    ('src/frontend/ui/moptions.cpp', 'return rgb_t(u32(std::strtoul(text, nullptr, 16)));'):
        'a UI colour: hexadecimal ARGB text, read as the colour options always were',
    ('src/frontend/ui/menu.cpp', 'const rgb_t color(u32(std::strtoul(item.subtext.c_str(), nullptr, 16)));'):
        'a colour menu item\'s own hexadecimal text',
    ('src/frontend/ui/custui.cpp', 'm_font_min = int(std::strtod(rows->minimum(), nullptr));'):
        'the option table\'s own range bound',
    ('src/frontend/ui/custui.cpp', 'm_font_max = int(std::strtod(rows->maximum(), nullptr));'):
        'the option table\'s own range bound',
    ('src/frontend/ui/custui.cpp', 'm_info_min = float(std::strtod(infos->minimum(), nullptr));'):
        'the option table\'s own range bound',
    ('src/frontend/ui/custui.cpp', 'm_info_max = float(std::strtod(infos->maximum(), nullptr));'):
        'the option table\'s own range bound',
    ('src/frontend/ui/custui.cpp', 'const long typed = std::strtol(m_search.c_str(), nullptr, 10);'):
        'digits typed into the menu, one key at a time, and bounded by it',
    ('src/frontend/ui/custui.cpp', 'm_original = rgb_t(u32(std::strtoul(m_items[m_selected].subtext.c_str(), nullptr, 16)));'):
        'a colour menu item\'s own hexadecimal text',
    ('src/frontend/ui/custui.cpp', 'm_color_table[index].color = rgb_t(u32(std::strtoul(defaults.value(m_color_table[index].option), nullptr, 16)));'):
        'a colour option\'s default, the table\'s own text',
    ('src/frontend/ui/filter.cpp', 'long const announced = std::strtol(value, nullptr, 10);'):
        'a custom filter file\'s announced count, bounded and checked against the lines that follow',
    ('src/frontend/ui/inifile.cpp', 'auto const number = [&line] () { return std::strtol(line.c_str(), nullptr, 10); };'):
        'the favourites file\'s fields, written by the program and checked as each is used',
    ('src/frontend/ui/submenu.cpp', 'const int low = ranged ? std::atoi(entry.minimum()) : INT_MIN;'):
        'the option table\'s own range bound',
    ('src/frontend/ui/submenu.cpp', 'const int high = ranged ? std::atoi(entry.maximum()) : INT_MAX;'):
        'the option table\'s own range bound',
    ('src/frontend/ui/submenu.cpp', 'const float low = ranged ? std::strtof(entry.minimum(), nullptr) : 0.0f;'):
        'the option table\'s own range bound',
    ('src/frontend/ui/submenu.cpp', 'const float high = ranged ? std::strtof(entry.maximum(), nullptr) : FLT_MAX;'):
        'the option table\'s own range bound',
    ('src/frontend/ui/submenu.cpp', 'if (has_texts(entry) && (std::strtof(entry.minimum(), nullptr) > 0.0f))'):
        'the option table\'s own range bound',
    ('src/frontend/ui/submenu.cpp', 'delta = std::strtof(entry.minimum(), nullptr);'):
        'the option table\'s own range bound',
    ('src/webpp/server_http.cpp', 'return port.empty() || (std::stoul(std::string(port)) <= 65535);'):
        'a Host header\'s port, at most five digits and nothing else, as checked before',
    ('src/emu/debug/debugcpu.cpp', 'if (!crctext || (std::sscanf(crctext, "%08X", &crc) != 1))'):
        'a comment file\'s CRC, which must equal the system\'s for its comments to be read',
    ('src/emu/machine/emuopts.cpp', 'const long seconds = std::strtol(value.c_str(), &end, 10);'):
        'only the sign decides here; the integer check reads the text whole',
    ('src/emu/machine/emuopts.cpp', 'if (whole(width) && whole(height) && (std::stoi(width) >= 1) && (std::stoi(width) <= 16384) && (std::stoi(height) >= 1) && (std::stoi(height) <= 16384))'):
        'the snapshot size\'s sides, each at most five digits and nothing else, as checked before',
    ('src/emu/machine/replacefile.cpp', 'return mode_t(0666 & ~std::strtoul(line.c_str() + 6, nullptr, 8));'):
        'the kernel\'s own Umask line of /proc/self/status',
    ('src/emu/media/softlist.cpp', 'long long const value = std::strtoll(copy.c_str(), nullptr, 0);'):
        'software list sizes and offsets in C\'s own notation, as the lists write them; a bad one fails the bounds',
    ('src/emu/media/romload.cpp', 'return std::strtoull(text, nullptr, 0);'):
        'a ROM entry\'s numbers from the driver or a software list; unreadable text fails every bounds check',
    ('src/emu/input/ioport_field.cpp', 'if (std::sscanf(entry.c_str() + numstart, "%d", &swnum) != 1)'):
        'a switch location of the driver\'s own tables',
    ('src/emu/video/screen.cpp', 'if ((std::sscanf(machine().options().snap_size(), "%dx%d", &width, &height) != 2) || (width == 0) || (height == 0))'):
        'the snapsize option, which its check read whole as it was set',
    ('src/emu/video/video.cpp', 'if ((std::sscanf(machine.options().snap_size(), "%dx%d", &width, &height) != 2)'):
        'the snapsize option, which its check read whole as it was set',
    ('src/osd/modules/input/input_x11.cpp', 'const long id = by_id ? std::strtol(name, nullptr, 10) : 0;'):
        'a device name of digits only; an id past a long names no device',
    ('src/osd/osdsync.cpp', 'const long parsed = std::strtol(text, &end, 10);'):
        'the environment\'s processor count, read whole (its end is checked) and bounded',
    ('src/lib/util/harddisk.cpp', 'value = std::strtoll(text, &end, 10);'):
        'a hard disk\'s geometry metadata, read whole (its end and overflow are checked)',
    ('src/lib/util/opresolv.cpp', 'const long value = std::strtol(text.c_str(), nullptr, 10);'):
        'an option guide of a device\'s own tables',
    ('src/devices/imagedev/floppy.cpp', 'm_drive_number = (owner() && owner()->basetag()) ? int(std::strtol(owner()->basetag(), nullptr, 10)) : 0;'):
        'a drive\'s number from its owner\'s tag, which the machine configuration names',
}


def main(argv):
    root = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), '..')
    unlisted = []
    seen = collections.Counter()
    for folder, _, names in os.walk(os.path.join(root, 'src')):
        for name in sorted(names):
            if not name.endswith(('.cpp', '.h', '.ipp')):
                continue
            path = os.path.join(folder, name)
            relative = os.path.relpath(path, root).replace(os.sep, '/')
            if relative in FILES:
                continue
            with open(path, encoding='utf-8', errors='replace') as source:
                for number, line in enumerate(source, 1):
                    text = line.strip()
                    if text.startswith('//') or not CALL.search(text):
                        continue
                    key = (relative, text)
                    if key in HAND_PARSES:
                        seen[key] += 1
                    else:
                        unlisted.append('%s:%d: %s' % (relative, number, text))
    for line in unlisted:
        print('a number read by hand, neither through the reader nor listed with its reason: ' + line)
    stale = [key for key in HAND_PARSES if not seen[key]]
    for key in stale:
        print('listed, and no longer in the tree: %s: %s' % key)
    return 1 if (unlisted or stale) else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
