#!/usr/bin/env bash
# The UI's translatable texts: xgettext, told that TR is the translation
# macro, finds them in the frontend's sources; the catalogue it writes,
# filled in with the texts themselves by msgen, passes msgfmt's format
# checks, and holds the texts the UI shows at start-up and for its hot keys,
# and the labels of the option menus.
#   check_strings.sh FRONTEND_SOURCE_DIR
set -eu
src="$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
find "$src" \( -name '*.cpp' -o -name '*.h' \) | LC_ALL=C sort > files.txt
xgettext --keyword=TR --from-code=UTF-8 --language=C++ --files-from=files.txt -o ui.pot
sed -i 's/charset=CHARSET/charset=UTF-8/' ui.pot
msgfmt --check-format -o /dev/null ui.pot
msgen ui.pot -o filled.po
msgfmt --check-format --statistics -o filled.mo filled.po
failures=0
for text in 'Are you sure you want to quit?\n' "Press ''%2\$s'' to return to emulation." 'Keyboard Emulation Status' \
    '**Use ScrLock to toggle**' 'Reset All' 'Reload All' 'All cheats reloaded' "Screen '%1\$s'"; do
  grep -qF -- "$text" ui.pot || { echo "FAIL: not in the catalogue: $text"; failures=$((failures + 1)); }
done
# the cheat engine's switch pop-ups are shown untranslated
for text in 'Cheats Disabled' 'Cheats Enabled'; do
  grep -qxF "msgid \"$text\"" ui.pot && { echo "FAIL: marked for translation: $text"; failures=$((failures + 1)); }
done
# the quit text's placeholders are checked as C formats
grep -B3 -F '"Are you sure you want to quit?' ui.pot | grep -q 'c-format' || { echo "FAIL: the quit text is not a C format"; failures=$((failures + 1)); }
# every label of the option menus, whose tables are made before a catalogue
# is loaded, is in the catalogue too
msgcat --no-wrap -o nowrap.pot ui.pot
rows=$(grep -c 'make_row(kind::' "$src/ui/submenu.cpp")
labels=0
while IFS= read -r label; do
  labels=$((labels + 1))
  grep -qxF "msgid \"$label\"" nowrap.pot || { echo "FAIL: option menu label not in the catalogue: $label"; failures=$((failures + 1)); }
done < <(grep -o 'make_row(kind::[A-Z]*, [^"]*"[^"]*"' "$src/ui/submenu.cpp" | sed 's/.*"\([^"]*\)"$/\1/')
[ "$labels" -gt 0 ] && [ "$labels" -eq "$rows" ] || { echo "FAIL: $labels labels read from $rows option menu rows"; failures=$((failures + 1)); }
[ "$failures" -eq 0 ]
