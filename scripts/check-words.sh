#!/usr/bin/env bash
# Fails when a source, test, benchmark, fuzz target or script names where its
# cases come from (a design document's numbered sections or its files, or the
# ticket that asked for it) instead of saying what it does. The patterns are
# written so that they do not match themselves.
# Usage: scripts/check-words.sh [SOURCE_DIR]
set -u
root=${1:-$(dirname "$0")/..}
cd "$root" || exit 2
pattern='\bP[a]rts? [0-9]+\.[0-9]+|\bp[i]ece-[0-9]{2}|\b[t]he P[a]rts?\b|\b[Tt]he [i]ssue\b'
found=$(grep -rnIE --exclude-dir=.git "$pattern" src tests bench fuzz scripts)
if [ -n "$found" ]; then
  echo "$found"
  echo "these lines refer to where their cases come from; say what they do instead" >&2
  exit 1
fi
exit 0
