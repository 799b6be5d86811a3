# SPDX-License-Identifier: GPL-3.0-or-later
#
# Folds the text lines of a manual page that are longer than 80 bytes at a blank, which roff joins
# again when it fills the paragraph, so that mandoc -Tlint finds no overlong input line. Requests,
# and lines in no-fill blocks (.nf to .fi, .EX to .EE), stay as they are; a line is never cut where
# the rest would begin with a blank, a period or an apostrophe (roff would read it otherwise), nor
# at an escaped blank.
/^\.(nf|EX)/ { nofill = 1 }
/^\.(fi|EE)/ { nofill = 0 }
{
    line = $0
    if (nofill || line ~ /^[.']/ || length(line) <= 80) {
        print line
        next
    }
    while (length(line) > 80) {
        cut = 0
        for (i = 80; i > 1; i--) {
            if (substr(line, i, 1) == " " && substr(line, i - 1, 1) != "\\" && substr(line, i + 1, 1) !~ /[ .']/) {
                cut = i
                break
            }
        }
        if (!cut)
            break
        print substr(line, 1, cut - 1)
        line = substr(line, cut + 1)
    }
    print line
}
