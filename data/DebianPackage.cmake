# make package runs this on the package's tree before it packs it. It strips
# the program the way Debian's own packaging does, the .comment section (the
# compiler's name and version) and .note with it, and adds the lintian
# overrides, which belong to the package only, not to make install.
set(tree ${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX})
execute_process(COMMAND ${CPACK_KOLVANE_STRIP} --remove-section=.comment --remove-section=.note
                        ${tree}/bin/kolvane
                COMMAND_ERROR_IS_FATAL ANY)
file(MAKE_DIRECTORY ${tree}/share/lintian/overrides)
file(COPY_FILE ${CPACK_KOLVANE_LINTIAN_OVERRIDES} ${tree}/share/lintian/overrides/kolvane)
