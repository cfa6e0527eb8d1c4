# How the program is compiled for a distribution: reproducibly everywhere,
# and with Debian's hardening flags where asked for (the default preset).

# The time every generated date is clamped to: the environment's
# SOURCE_DATE_EPOCH when a package builder sets one, else the last commit's,
# so that one commit gives the same bytes whenever it is built.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
    set(DORVENYA_SOURCE_DATE_EPOCH $ENV{SOURCE_DATE_EPOCH})
else()
    execute_process(COMMAND git log -1 --format=%ct
                    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                    OUTPUT_VARIABLE DORVENYA_SOURCE_DATE_EPOCH
                    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE git_failed)
    if(git_failed OR NOT DORVENYA_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
        # Not a clone: the release date stands in.
        execute_process(COMMAND date -u -d "${DORVENYA_RELEASE_DATE}" +%s
                        OUTPUT_VARIABLE DORVENYA_SOURCE_DATE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE)
    endif()
endif()
# For the reproducibility test, which builds a copy with the same clamp.
file(WRITE ${PROJECT_BINARY_DIR}/source-date-epoch "${DORVENYA_SOURCE_DATE_EPOCH}\n")
# Qt's resource compiler stamps every file with its modification time, which
# a checkout sets to the moment of cloning, unless SOURCE_DATE_EPOCH is set.
set_property(GLOBAL PROPERTY RULE_LAUNCH_CUSTOM
             "${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${DORVENYA_SOURCE_DATE_EPOCH}")

# The clone's folder stays out of the program (__FILE__, debug info, build id).
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}=.)
endif()

# Debian's own flags, as dpkg-buildflags gives them to a package build, with
# every hardening feature on: stack protector, FORTIFY, full RELRO (bind now).
option(DORVENYA_DEBIAN_BUILDFLAGS "Compile and link with dpkg-buildflags' hardening flags" OFF)
if(DORVENYA_DEBIAN_BUILDFLAGS AND NOT CMAKE_CROSSCOMPILING)
    find_program(DPKG_BUILDFLAGS dpkg-buildflags)
    if(NOT DPKG_BUILDFLAGS)
        message(FATAL_ERROR "DORVENYA_DEBIAN_BUILDFLAGS: dpkg-buildflags (dpkg-dev) is missing")
    endif()
    foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
        # Run in the source folder, so that its prefix map is the one above.
        execute_process(COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                                ${DPKG_BUILDFLAGS} --get ${kind}
                        WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                        OUTPUT_VARIABLE flags_${kind} OUTPUT_STRIP_TRAILING_WHITESPACE
                        COMMAND_ERROR_IS_FATAL ANY)
    endforeach()
    string(APPEND CMAKE_CXX_FLAGS " ${flags_CPPFLAGS} ${flags_CXXFLAGS}")
    foreach(kind EXE SHARED MODULE)
        string(APPEND CMAKE_${kind}_LINKER_FLAGS " ${flags_LDFLAGS}")
    endforeach()
endif()
