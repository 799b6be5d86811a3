#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian packages made by CPack from a build folder: each holds exactly its files, tamsel-cli
# needs no Qt, and the unpacked programs start (the window runs until stopped).
# package_test.sh BUILD_DIR full|core VERSION
set -euo pipefail
build=$1 kind=$2 version=$3
here=$(cd "$(dirname "$0")" && pwd)
. "$here/expected_files.sh"
source_dir=$(cd "$here/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if ! cpack --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1; then
    cat "$work/cpack.log"
    echo "FAIL: cpack could not make the packages"
    exit 1
fi

packages=(tamsel-cli)
[ "$kind" = full ] && packages+=(tamsel)
for name in "${packages[@]}"; do
    deb=$(ls "$work/out/${name}_${version}_"*.deb 2>/dev/null || true)
    if [ -z "$deb" ]; then
        echo "FAIL: no package $name; made: $(cd "$work/out" && ls -- *.deb 2>/dev/null | tr '\n' ' ')"
        exit 1
    fi
    root="$work/root-$name"
    dpkg-deb -x "$deb" "$root"
    component=cli
    [ "$name" = tamsel ] && component=app
    same_files "$root/usr" "$(expected_files $component "$source_dir" "$build")" "package $name"
    [ "$(dpkg-deb -f "$deb" Package)" = "$name" ] || { echo "FAIL: $deb is not named $name"; exit 1; }
    depends=$(dpkg-deb -f "$deb" Depends)
    case $depends in
    *libc6*) ;;
    *)
        echo "FAIL: $name's dependencies were not found by dpkg-shlibdeps: \"$depends\""
        exit 1
        ;;
    esac
    program="$root/usr/bin/$name"
    check_version "$program" "$version"
done

# The libraries the programs open on demand are dependencies of both packages, read from the same
# table as the programs' own list (src/platform/shared_library.h); the window also needs Qt's SVG
# plugins for its icons and the GStreamer plugins its sound player is built from.
on_demand=$(sed -n 's/^ *{Library::[A-Za-z]*, *"[^"]*", *"\([^"]*\)",.*/\1/p' "$source_dir/src/platform/shared_library.h")
[ -n "$on_demand" ] || { echo "FAIL: no on-demand library found in src/platform/shared_library.h"; exit 1; }
for name in "${packages[@]}"; do
    depends=$(dpkg-deb -f "$work"/out/"${name}"_*.deb Depends)
    needed=$on_demand
    [ "$name" = tamsel ] && needed+=$'\n'libqt6svg6$'\n'gstreamer1.0-plugins-good
    for package in $needed; do
        if ! tr ',' '\n' <<<"$depends" | sed 's/^ *//; s/ .*//' | grep -qx -- "$package"; then
            echo "FAIL: $name does not depend on $package: $depends"
            exit 1
        fi
    done
done

# lintian, where installed, finds neither an error nor a warning in either package.
if command -v lintian >/dev/null; then
    for name in "${packages[@]}"; do
        if ! report=$(lintian --fail-on error,warning "$work"/out/"${name}"_*.deb 2>&1); then
            echo "$report"
            echo "FAIL: lintian reports errors or warnings on $name"
            exit 1
        fi
        [ -n "$report" ] && echo "lintian on $name: $report"
    done
fi

# The README lists each package's files as the packages hold them (made for /usr).
readme=$(sed -n '/^<!-- package files -->/,/^```$/p' "$source_dir/README.md" | sed '1,2d;$d')
listed=""
for name in "${packages[@]}"; do
    component=cli
    [ "$name" = tamsel ] && component=app
    listed+="$name:"$'\n'$(expected_files $component "$source_dir" "$build" | sed 's|^|/usr/|')$'\n'
done
if [ "$kind" = full ] && [ "$readme" != "${listed%$'\n'}" ]; then
    echo "FAIL: the README's list of package files differs from the packages:"
    diff <(echo "$readme") <(echo "${listed%$'\n'}")
    exit 1
fi

cli_depends=$(dpkg-deb -f "$work"/out/tamsel-cli_*.deb Depends)
if grep -qi 'qt' <<<"$cli_depends"; then
    echo "FAIL: tamsel-cli depends on Qt: $cli_depends"
    exit 1
fi
if [ "$kind" = full ] && ! dpkg-deb -f "$work"/out/tamsel_*.deb Depends | grep -q 'libqt6widgets6'; then
    echo "FAIL: tamsel does not depend on Qt Widgets: $(dpkg-deb -f "$work"/out/tamsel_*.deb Depends)"
    exit 1
fi
# The unpacked window starts and keeps running (offscreen, over a home of its own) until stopped.
if [ "$kind" = full ]; then
    home="$work/home"
    mkdir -p "$home"
    set +e
    HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" XDG_RUNTIME_DIR="$home" \
        QT_QPA_PLATFORM=offscreen timeout 5 "$work/root-tamsel/usr/bin/tamsel" >"$work/window.log" 2>&1
    status=$?
    set -e
    if [ $status -ne 124 ]; then
        cat "$work/window.log"
        echo "FAIL: the unpacked tamsel ended with status $status instead of running"
        exit 1
    fi
fi
echo "packages checked: ${packages[*]}"
