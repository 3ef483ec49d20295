#!/usr/bin/env bash
# Runs a test's command with a home folder of its own, empty at the start and
# removed at the end: the program's default ini path starts at $HOME/.vexo,
# so a run would otherwise read and write the user's settings, or another
# test's.
#   fresh_home.sh COMMAND [ARG...]
home=$(mktemp -d "${TMPDIR:-/tmp}/vexo-home-XXXXXX") || exit 1
trap 'rm -rf "$home"' EXIT
HOME=$home "$@"
