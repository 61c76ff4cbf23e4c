# Every folder's sources are globbed, so adding a file needs no edit of a shared list.

# velkoran_library(<target> [LINK <libs>...] [EXCLUDE <file names>...])
# One library per source folder, made of every .cpp below it but the excluded names.
function(velkoran_library target)
    cmake_parse_arguments(ARG "" "" "LINK;EXCLUDE" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS
        ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
    foreach(excluded ${ARG_EXCLUDE})
        list(FILTER sources EXCLUDE REGEX "/${excluded}$")
    endforeach()
    if(sources)
        add_library(${target} STATIC ${sources})
        target_link_libraries(${target} PUBLIC ${ARG_LINK})
    else()
        add_library(${target} INTERFACE)
        target_link_libraries(${target} INTERFACE ${ARG_LINK})
    endif()
endfunction()

# velkoran_test(<name> [LINK <libs>...]) in tests/<kind>/<name>/CMakeLists.txt
# One GoogleTest executable per test folder, made of every .cpp in it.
function(velkoran_test name)
    cmake_parse_arguments(ARG "" "" "LINK" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    add_executable(test_${name} ${sources})
    target_link_libraries(test_${name} PRIVATE ${ARG_LINK} GTest::gtest GTest::gmock
                                                GTest::gtest_main)
    target_compile_definitions(test_${name} PRIVATE
        VELKORAN_SOURCE_DIR="${CMAKE_SOURCE_DIR}" VELKORAN_BINARY_DIR="${CMAKE_BINARY_DIR}")
    gtest_discover_tests(test_${name} DISCOVERY_TIMEOUT 60)
    # Every case gets its environment once the cases are known: a list given to the discovery
    # itself reaches the cases split, and only its first entry takes effect. What the library
    # keeps for its user (logs, dialog places) goes to the build tree, not to the home of
    # whoever runs the tests; so do the lock and trace files of the database engine the cases
    # and their children embed, which a child killed on purpose leaves behind.
    set(home ${CMAKE_BINARY_DIR}/tests/home)
    # The engine makes its lock folder only inside a folder that exists: a test run alone
    # (scripts/soak) finds it made.
    file(MAKE_DIRECTORY ${home})
    set(environment ${CMAKE_CURRENT_BINARY_DIR}/test_${name}_environment.cmake)
    file(WRITE ${environment}
        "if(test_${name}_TESTS)\n"
        "    set_tests_properties(\${test_${name}_TESTS} PROPERTIES ENVIRONMENT\n"
        "        \"QT_QPA_PLATFORM=offscreen;XDG_DATA_HOME=${home}/data;XDG_CONFIG_HOME=${home}/config;FIREBIRD_LOCK=${home}/firebird-lock\")\n"
        "endif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${environment})
endfunction()

# velkoran_fuzz(<name> SOURCES <files>... [LINK <libs>...])
# A libFuzzer target. In a clang build with VELKORAN_FUZZ it links libFuzzer; in the ordinary
# build it links a small driver that replays the seed corpus and a bounded run of random
# inputs, so every target also runs as a plain test.
function(velkoran_fuzz name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LINK" ${ARGN})
    add_executable(fuzz_${name} ${ARG_SOURCES})
    target_link_libraries(fuzz_${name} PRIVATE ${ARG_LINK})
    if(VELKORAN_FUZZ)
        target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
    else()
        target_link_libraries(fuzz_${name} PRIVATE fuzz_driver)
        set(corpus ${CMAKE_CURRENT_SOURCE_DIR}/corpus/${name})
        add_test(NAME fuzz.${name} COMMAND fuzz_${name} ${corpus})
    endif()
endfunction()

# velkoran_bench(<name> SOURCES <files>... [LINK <libs>...])
function(velkoran_bench name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LINK" ${ARGN})
    if(NOT VELKORAN_BENCH)
        return()
    endif()
    find_package(benchmark REQUIRED)
    add_executable(bench_${name} ${ARG_SOURCES})
    target_link_libraries(bench_${name} PRIVATE ${ARG_LINK} benchmark::benchmark)
endfunction()

# velkoran_build_stamp(<target>)
# Stores the link time (seconds since 1970, as text) in the ELF section ZDBUILDSTAMP of the
# linked program, where the exception report reads its compilation date. The section is not
# loaded and survives strip.
function(velkoran_build_stamp target)
    set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${target}.buildstamp)
    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND sh -c "date +%s > '${stamp}'"
        COMMAND ${CMAKE_OBJCOPY} --remove-section=ZDBUILDSTAMP
                --add-section ZDBUILDSTAMP=${stamp}
                --set-section-flags ZDBUILDSTAMP=noload,readonly $<TARGET_FILE:${target}>
        VERBATIM)
endfunction()

# velkoran_version_resource(<target> <description>)
# Stores the project's version and the description in the ELF section ZDVERSION of the linked
# program, as the lines "FileVersion=" and "FileDescription=": what a Windows program's version
# resource holds, read by the exception report ("Version Number", "Module Version" and the
# description after the program's name). The section is not loaded and survives strip.
function(velkoran_version_resource target description)
    set(resource ${CMAKE_CURRENT_BINARY_DIR}/${target}.version)
    file(CONFIGURE OUTPUT ${resource}
         CONTENT "FileVersion=${PROJECT_VERSION}\nFileDescription=${description}\n")
    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND ${CMAKE_OBJCOPY} --remove-section=ZDVERSION
                --add-section ZDVERSION=${resource}
                --set-section-flags ZDVERSION=noload,readonly $<TARGET_FILE:${target}>
        VERBATIM)
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${resource})
endfunction()

# Adds every sub-folder of the current folder that has a CMakeLists.txt.
function(velkoran_add_subfolders)
    file(GLOB children LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
    foreach(child ${children})
        if(IS_DIRECTORY ${child} AND EXISTS ${child}/CMakeLists.txt)
            add_subdirectory(${child})
        endif()
    endforeach()
endfunction()

# velkoran_store_debug_data(<target> [SITE_SETTINGS <file>] [LEAK_OPTIONS <bits>])
# After each link the target carries its stored debug data, made from its DWARF data, in the
# "ELDATA" section; the section is not loaded and strip keeps it. With SITE_SETTINGS the
# section also carries the library's options, the settings file's section named after the
# target set over the defaults, and the library is active in the target. LEAK_OPTIONS says
# what the leak catcher does in a target that links it (bits in leak_catcher.h).
function(velkoran_store_debug_data target)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "SITE_SETTINGS;LEAK_OPTIONS" "")
    set(block ${CMAKE_CURRENT_BINARY_DIR}/${target}.eldata)
    set(options)
    if(arg_LEAK_OPTIONS)
        list(APPEND options --leak-options ${arg_LEAK_OPTIONS})
    endif()
    if(arg_SITE_SETTINGS)
        list(APPEND options --site-settings ${arg_SITE_SETTINGS})
        # A changed settings file relinks the target, so that its options are written again.
        set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${arg_SITE_SETTINGS})
    endif()
    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND velkoran-debugdata $<TARGET_FILE:${target}> ${block} --pass-phrase ${target}
                ${options}
        COMMAND ${CMAKE_OBJCOPY} --add-section ELDATA=${block} $<TARGET_FILE:${target}>
        VERBATIM)
    add_dependencies(${target} velkoran-debugdata)
    # A new tool relinks the target, so that its data are written again.
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS $<TARGET_FILE:velkoran-debugdata>)
endfunction()
