# SPDX-License-Identifier: GPL-3.0-or-later
#
# The libraries the programs open on demand instead of linking (src/platform/shared_library.h,
# kOnDemandLibraries): dpkg-shlibdeps cannot see them, so their Debian packages are read from that
# one table, and a library added there becomes a dependency of the packages without another edit.
# Sets TAMSEL_ON_DEMAND_SONAMES and TAMSEL_ON_DEMAND_PACKAGES (lists in the table's order).
set(TAMSEL_ON_DEMAND_TABLE ${CMAKE_SOURCE_DIR}/src/platform/shared_library.h)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${TAMSEL_ON_DEMAND_TABLE})
file(STRINGS ${TAMSEL_ON_DEMAND_TABLE} TAMSEL_ON_DEMAND_ROWS
    REGEX "^[ \t]*\\{Library::[A-Za-z]+, *\"[^\"]+\", *\"[^\"]+\",")
set(TAMSEL_ON_DEMAND_SONAMES "")
set(TAMSEL_ON_DEMAND_PACKAGES "")
foreach(row IN LISTS TAMSEL_ON_DEMAND_ROWS)
    string(REGEX REPLACE "^[ \t]*\\{Library::[A-Za-z]+, *\"([^\"]+)\", *\"([^\"]+)\",.*" "\\1;\\2" fields "${row}")
    list(GET fields 0 soname)
    list(GET fields 1 package)
    list(APPEND TAMSEL_ON_DEMAND_SONAMES ${soname})
    list(APPEND TAMSEL_ON_DEMAND_PACKAGES ${package})
endforeach()
list(LENGTH TAMSEL_ON_DEMAND_PACKAGES count)
if(count EQUAL 0)
    message(FATAL_ERROR "no on-demand library found in ${TAMSEL_ON_DEMAND_TABLE}")
endif()
