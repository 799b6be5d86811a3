#!/usr/bin/env bash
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
check_man_page "$prefix/share/man/man1/tamsel-cli.1.gz" NAME SYNOPSIS DESCRIPTION "EXIT STATUS" FILES ENVIRONMENT EXAMPLES
if [ "$kind" = full ]; then
    check_version "$prefix/bin/tamsel" "$version"
    check_man_page "$prefix/share/man/man1/tamsel.1.gz" NAME SYNOPSIS DESCRIPTION OPTIONS
fi
echo "installed and started: $kind build, version $version"
