# The Debian package (scripts/package): CPack's DEB generator over the
# install rules. One package, varenta_<version>_amd64.deb, holds the
# programs, libmarklink.so.1 with its header and pkg-config file, the data,
# the desktop integration and the udev rule.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME varenta)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Varenta team")
set(CPACK_PACKAGE_CONTACT "Varenta team <team@varenta.example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Japanese five-factor personality questionnaire")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Varenta administers a 70-item five-factor personality questionnaire in\n\
Japanese on screen, scores it against the norms of the subject's age group,\n\
interprets the profile and writes a report ready to print.\n\
.\n\
Sheetrun reads paper answer cards with the KR-7700 optical mark reader\n\
(through libmarklink, included) or from scanned pages and hands every card\n\
to Varenta; varenta-export puts many subjects into one research table.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_STRIP_FILES ON)
# Depends on the shared libraries the programs link (dpkg-shlibdeps), the
# Japanese fonts of the forms and the printed report, and the Qt platform
# plugins without which no window opens. Qt's Japanese translations (the
# standard dialogs), the print service and its client library (libcups,
# opened when a run first prints to a queue), the scanner tools and HarfBuzz's
# subsetter (opened at run time for the PDF's copy of the report font, so
# dpkg-shlibdeps cannot see it; without it the PDF embeds the installed font,
# only slower) are recommended: the programs run without them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-ipafont-gothic, fonts-ipafont-mincho, qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, cups, libcups2, sane-utils, libharfbuzz-subset0, libharfbuzz0b")
# libmarklink.so.1: a shlibs file for programs built against it, and the
# ldconfig trigger (dist/debian/triggers; the maintainer scripts there
# apply the reader's udev rule and replace CPack's ldconfig calls).
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
  ${PROJECT_SOURCE_DIR}/dist/debian/postinst
  ${PROJECT_SOURCE_DIR}/dist/debian/postrm
  ${PROJECT_SOURCE_DIR}/dist/debian/triggers)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://varenta.example.org/")
# Packaging installs what the build made; scripts/package builds exactly the
# installed targets first, so `install` need not build every test.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

include(CPack)

# Everything the install rules take from the build.
add_custom_target(varenta_package_contents DEPENDS varenta sheetrun varenta-export marklink
  varenta_item_file varenta_help sheetrun_scan_card_json varenta_dist)
