#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
#
# appstreamcli's pedantic validation of the metainfo: no error, warning, info or pedantic note but
# the two the file keeps on purpose: the id's capital letter (org.tamsel.Tamsel names the desktop
# file and the Wayland app id, which installed systems already know), and the <developer> tag,
# which AppStream 1.0 asks for and Debian 12's AppStream 0.16 does not know yet.
# metainfo_test.sh APPSTREAMCLI METAINFO
set -uo pipefail
appstreamcli=$1 metainfo=$2
out=$("$appstreamcli" validate --pedantic --no-net "$metainfo" 2>&1)
status=$?
unexpected=$(grep -E '^[EWIP]: ' <<<"$out" |
    grep -vE '^P: org\.tamsel\.Tamsel:[0-9]+: cid-contains-uppercase-letter|^I: org\.tamsel\.Tamsel:[0-9]+: unknown-tag developer$')
if [ $status -ne 0 ] || [ -n "$unexpected" ]; then
    echo "$out"
    echo "FAIL: appstreamcli validate --pedantic reports the lines above"
    exit 1
fi
echo "metainfo valid"
