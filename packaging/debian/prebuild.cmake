# Run by cpack on the staged package before it is archived: the program
# stripped as dh_strip strips it, and the changelog and the copyright in
# usr/share/doc/dorvenya.
set(root ${CPACK_TEMPORARY_INSTALL_DIRECTORY})
file(GLOB programs ${root}/usr/bin/*)
foreach(program IN LISTS programs)
    execute_process(COMMAND ${DORVENYA_STRIP} --remove-section=.comment --remove-section=.note ${program}
                    COMMAND_ERROR_IS_FATAL ANY)
endforeach()
set(docs ${root}/usr/share/doc/${CPACK_PACKAGE_NAME})
file(MAKE_DIRECTORY ${docs})
file(COPY ${DORVENYA_PACKAGE_DOCS} DESTINATION ${docs}
     FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
