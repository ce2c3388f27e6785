# Installing and packaging. Natively: `quillory`, its manual page, written at
# build time by help2man from the built tool's own --help and --version (so
# the help text has one source), and its bash completion; `cpack` makes a
# .deb of them. The Windows build: `cpack` makes a .zip of the dialog and
# the console program, which need nothing beside them.
include(GNUInstallDirs)

set(CPACK_PACKAGE_NAME quillory)
# All four parts, as --version says them.
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR Quillory)
set(CPACK_PACKAGE_CONTACT "Quillory developers <quillory@quillory.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "measures how fast memory is filled, zeroed and copied")
set(CPACK_PACKAGE_DESCRIPTION "Quillory measures the throughput of filling, zeroing, copying and reading
memory, on one core or on the whole machine, with several store kernels, and
sweeps buffer sizes to chart the caches and main memory, latency included.")

if(WIN32)
  install(TARGETS quillory RUNTIME DESTINATION .)
  if(TARGET Quillory)
    install(TARGETS Quillory RUNTIME DESTINATION .)
  endif()
  set(CPACK_GENERATOR ZIP)
  set(CPACK_SYSTEM_NAME win32)
else()
  install(TARGETS quillory RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

  find_program(QUILLORY_HELP2MAN help2man)
  if(QUILLORY_HELP2MAN)
    set(QUILLORY_MANUAL ${CMAKE_BINARY_DIR}/quillory.1)
    add_custom_command(
      OUTPUT ${QUILLORY_MANUAL}
      COMMAND ${QUILLORY_HELP2MAN} --no-info --section=1
              "--name=${CPACK_PACKAGE_DESCRIPTION_SUMMARY}"
              --include=${PROJECT_SOURCE_DIR}/packaging/quillory.h2m
              --output=${QUILLORY_MANUAL} $<TARGET_FILE:quillory>
      DEPENDS quillory ${PROJECT_SOURCE_DIR}/packaging/quillory.h2m
      COMMENT "Writing the manual page from quillory --help"
      VERBATIM)
    add_custom_target(quillory_manual ALL DEPENDS ${QUILLORY_MANUAL})
    install(FILES ${QUILLORY_MANUAL} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  else()
    message(STATUS "help2man not found: no manual page (scripts/install-deps.sh test installs it)")
  endif()

  install(FILES ${PROJECT_SOURCE_DIR}/packaging/quillory.bash
          DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
          RENAME quillory)

  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_STRIP_FILES ON)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  # dpkg-shlibdeps names the libraries the program links (libc, libstdc++,
  # hwloc) as the package's dependencies.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()

include(CPack)
