#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# cmake --install into a temporary prefix: every file in its place, nothing else, and the installed
# programs start and print the project's version. install_test.sh BUILD_DIR full|core VERSION
set -euo pipefail
build=$1 kind=$2 version=$3
here=$(cd "$(dirname "$0")" && pwd)
. "$here/expected_files.sh"
source_dir=$(cd "$here/../.." && pwd)
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null
expected=$(expected_files cli "$source_dir" "$build")
[ "$kind" = full ] && expected+=$'\n'$(expected_files app "$source_dir" "$build")
same_files "$prefix" "$expected" "the installed prefix"

check_version "$prefix/bin/tamsel-cli" "$version"
check_man_page "$prefix/share/man/man1/tamsel-cli.1.gz" NAME SYNOPSIS DESCRIPTION "EXIT STATUS" FILES ENVIRONMENT EXAMPLES \
    "SEE ALSO"
if [ "$kind" = full ]; then
    check_version "$prefix/bin/tamsel" "$version"
    check_man_page "$prefix/share/man/man1/tamsel.1.gz" NAME SYNOPSIS DESCRIPTION OPTIONS ENVIRONMENT "SEE ALSO"
fi
# Every variable the programs read is in the ENVIRONMENT section of their pages.
check_environment() {
    local page=$1 variable section
    shift
    section=$(MANWIDTH=200 man -l "$page" 2>/dev/null | sed -n '/^ENVIRONMENT/,/^[A-Z]/p')
    for variable in "$@"; do
        if ! grep -qw -- "$variable" <<<"$section"; then
            echo "FAIL: $page does not name $variable in ENVIRONMENT"
            exit 1
        fi
    done
}
check_environment "$prefix/share/man/man1/tamsel-cli.1.gz" TAMSEL_TWILIO_SECRET TAMSEL_CALDAV_PASSWORD TAMSEL_TRACE \
    XDG_CONFIG_HOME XDG_DATA_HOME HOME
[ "$kind" = full ] && check_environment "$prefix/share/man/man1/tamsel.1.gz" TAMSEL_CALDAV_PASSWORD TAMSEL_TRACE \
    XDG_CONFIG_HOME XDG_DATA_HOME HOME

# Uninstalling removes every file the install put there, and the program's own folders.
cmake -DMANIFEST="$build/install_manifest.txt" -P "$source_dir/cmake/uninstall.cmake" >/dev/null
left=$(cd "$prefix" && find . -type f -o -type l -o -type d -name 'tamsel*')
if [ -n "$left" ]; then
    echo "FAIL: the uninstall left:"
    echo "$left"
    exit 1
fi
echo "installed and started: $kind build, version $version"
