# SPDX-License-Identifier: GPL-3.0-or-later
# The files each install component puts under the prefix, relative to it:
# expected_files cli|app SOURCE_DIR BUILD_DIR
expected_files() {
    local component=$1 source_dir=$2 build_dir=$3 libdir
    case $component in
    cli)
        printf '%s\n' bin/tamsel-cli share/man/man1/tamsel-cli.1.gz \
            share/bash-completion/completions/tamsel-cli share/zsh/vendor-completions/_tamsel-cli \
            share/fish/vendor_completions.d/tamsel-cli.fish \
            share/doc/tamsel-cli/copyright share/doc/tamsel-cli/changelog.gz
        ;;
    app)
        printf '%s\n' bin/tamsel share/man/man1/tamsel.1.gz share/applications/org.tamsel.Tamsel.desktop \
            share/metainfo/org.tamsel.Tamsel.metainfo.xml share/icons/hicolor/scalable/apps/tamsel.svg \
            share/doc/tamsel/copyright share/doc/tamsel/changelog.gz
        # The web page window's module, in the folder the build was configured with.
        libdir=$(sed -n 's/^TAMSEL_MODULE_DIR:STRING=//p' "$build_dir/CMakeCache.txt")
        echo "${libdir:-lib/tamsel}/libtamsel_web.so"
        for size in 16 24 32 48 64 128 256 512; do
            echo "share/icons/hicolor/${size}x${size}/apps/tamsel.png"
        done
        ;;
    esac
    return 0
}

# Compares the files found under a folder with a list; prints both differences and fails on any.
same_files() {
    local root=$1 expected=$2 what=$3 actual
    actual=$(cd "$root" && find . \( -type f -o -type l \) | sed 's|^\./||' | sort)
    if [ "$actual" != "$(sort <<<"$expected")" ]; then
        echo "FAIL: $what holds other files than expected"
        diff <(sort <<<"$expected") <(echo "$actual") | sed 's/^</  missing:/; s/^>/  unexpected:/' | grep -v '^---\|^[0-9]'
        return 1
    fi
}

# Runs a program's --version and checks that it names the version.
check_version() {
    local program=$1 version=$2 out
    if ! out=$("$program" --version 2>&1); then
        echo "FAIL: $program --version failed: $out"
        return 1
    fi
    case $out in
    *"$version"*) ;;
    *)
        echo "FAIL: $program --version says \"$out\", not $version"
        return 1
        ;;
    esac
}

# Checks that a manual page renders without warnings, passes mandoc's lint (style messages too)
# where mandoc is installed, and has the given sections.
check_man_page() {
    local page=$1 out warnings section
    shift
    warnings=$(MANWIDTH=100 man --warnings -l "$page" 2>&1 >/dev/null)
    if [ -n "$warnings" ]; then
        echo "FAIL: $page renders with warnings:"
        echo "$warnings"
        return 1
    fi
    if command -v mandoc >/dev/null; then
        warnings=$(zcat -f "$page" | mandoc -Tlint 2>&1)
        if [ -n "$warnings" ]; then
            echo "FAIL: mandoc -Tlint on $page:"
            echo "$warnings"
            return 1
        fi
    fi
    out=$(MANWIDTH=100 man -l "$page" 2>/dev/null)
    for section in "$@"; do
        if ! grep -q "^$section" <<<"$out"; then
            echo "FAIL: $page has no section $section"
            return 1
        fi
    done
}
