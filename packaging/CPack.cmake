# The Debian package: cpack -G DEB in the build directory. The libraries it
# needs are found by dpkg-shlibdeps from the programs themselves (and
# libtiff, which cuttool loads when it needs it, named here); the MIME,
# desktop, icon and manual caches are refreshed by the triggers of the
# packages that own them, which watch the folders the files go to.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zendry-cut-utils)
set(CPACK_PACKAGE_VENDOR "Zendry")
set(CPACK_PACKAGE_CONTACT "Zendry Cut File Utilities <cut-utils@zendry.invalid>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "utilities for CUT image files: viewer, clipboard, TIFF converter")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# cuttool loads libtiff when it first needs it, so the package names it.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${ZENDRY_LIBTIFF_DEPENDS}")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "hicolor-icon-theme, shared-mime-info, desktop-file-utils")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "bash-completion")
# The long description; cpack puts the summary before it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "The Zendry Cut File Utilities work with CUT pictures: a raster format of a
small header and one run-length record per row.
 * zendry-cut, the clipboard utility, shows a CUT picture, copies it to the
   clipboard, pastes pictures from it and saves them as CUT files.
 * zendry-tiff, the converter, turns CUT files into bilevel TIFF files.
 * cuttool does the same work from a shell: information, decoding to PNG,
   encoding, TIFF conversion of many files at once, and thumbnails.
CUT files get their own MIME type, open in zendry-cut from a file manager
and show thumbnails in GNOME Files and Thunar.")

include(CPack)
