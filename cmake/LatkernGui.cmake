# Tests of the windowed programs: one executable per tested folder, as latkern_tests makes
# them, run (and listed) under a virtual X server of their own with the xcb platform, so that
# OpenGL works and nothing needs a display.
find_package(GTest REQUIRED)
find_package(Qt6 REQUIRED COMPONENTS Test)
# Qt's test library gives its users the absolute folders of the test target (for
# QFINDTESTDATA, which these tests do not use): without them a test source compiles with the
# same flags in every clone, and the compiler cache serves one clone's objects to the next.
get_target_property(latkern_qt_test_defs Qt6::Test INTERFACE_COMPILE_DEFINITIONS)
list(FILTER latkern_qt_test_defs EXCLUDE REGEX "^QT_TESTCASE_")
set_target_properties(Qt6::Test PROPERTIES INTERFACE_COMPILE_DEFINITIONS "${latkern_qt_test_defs}")
include(GoogleTest)
find_program(LATKERN_XVFB Xvfb)
find_program(LATKERN_XAUTH xauth)
set(LATKERN_WITH_XVFB ${PROJECT_SOURCE_DIR}/tests/support/with-xvfb)
# A decimal-comma locale of the C library for the window tests that run under one (glibc has
# only C.UTF-8 installed here; Qt takes its own from LANG either way), compiled from the
# system's locale sources into the build tree.
find_program(LATKERN_LOCALEDEF localedef)
set(LATKERN_COMMA_LOCALES ${CMAKE_BINARY_DIR}/test-locales)
if(LATKERN_LOCALEDEF AND EXISTS /usr/share/i18n/locales/de_DE AND NOT TARGET latkern_comma_locale)
  add_custom_command(OUTPUT ${LATKERN_COMMA_LOCALES}/de_DE.UTF-8/LC_NUMERIC
    COMMAND ${CMAKE_COMMAND} -E make_directory ${LATKERN_COMMA_LOCALES}
    # localedef warns (and says so in its status) of the source's old conventions.
    COMMAND sh -c "'${LATKERN_LOCALEDEF}' -i de_DE -f UTF-8 '${LATKERN_COMMA_LOCALES}/de_DE.UTF-8' || test -f '${LATKERN_COMMA_LOCALES}/de_DE.UTF-8/LC_NUMERIC'"
    VERBATIM)
  add_custom_target(latkern_comma_locale DEPENDS ${LATKERN_COMMA_LOCALES}/de_DE.UTF-8/LC_NUMERIC)
endif()
# Mesa unloads the X extension library with its GLX driver before the leak check at exit,
# which then cannot name the display's extension records (kept for the display's life) to
# match their suppression: the window tests hold the library loaded.
find_library(LATKERN_XEXT NAMES libXext.so.6 Xext)
function(latkern_gui_tests name)
  cmake_parse_arguments(ARG "NO_LEAK_TRACER" "PARTS" "LIBS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  if(NOT srcs)
    return()
  endif()
  if(NOT LATKERN_XVFB OR NOT LATKERN_XAUTH)
    message(FATAL_ERROR "Xvfb or xauth not found: the GUI tests need them (scripts/test installs xvfb and xauth)")
  endif()
  latkern_test_units(units ${name} ${srcs})
  add_executable(${name} ${units})
  latkern_tests_root(root)
  target_include_directories(${name} PRIVATE ${root})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} Qt6::Test latkern_test_paths)
  # The leak check at the end of each test matches the system libraries' allocations to their
  # suppressions by reading the program's line tables: compressed, they were inflated again in
  # every test process (a third of a window test's time).
  if(LATKERN_LINKER_COMPRESSES_DEBUG)
    target_link_options(${name} PRIVATE -Wl,--compress-debug-sections=none)
  endif()
  if(LATKERN_XEXT)
    target_link_libraries(${name} PRIVATE "-Wl,--push-state,--no-as-needed" ${LATKERN_XEXT}
                          "-Wl,--pop-state")
  endif()
  latkern_link_test_main(${name})
  # A precompiled header of its own (the Qt flags differ from the other tests'), which also
  # gives every source the test paths.
  target_precompile_headers(${name} PRIVATE <gtest/gtest.h> [["tests/support/test_paths.h"]])
  # The leak tracer stops every thread at exit; in programs that draw with OpenGL it can
  # catch a signal in the renderer's threads and fail a test that passed.
  set(leaks "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/support/gui_leaks.supp")
  if(ARG_NO_LEAK_TRACER)
    list(APPEND leaks "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1")
  endif()
  # The environment goes in front of the server, so that listing the tests sees it too.
  # Without shared-memory images: on a loaded machine the segments the server hands over as
  # file descriptors now and then failed and broke the connection in the middle of a test;
  # plain requests draw the same pixels.
  set(emulator env QT_QPA_PLATFORM=xcb QT_XCB_NO_MITSHM=1 ${leaks} ${LATKERN_WITH_XVFB} 1280x1024x24)
  set_target_properties(${name} PROPERTIES AUTOMOC ON CROSSCOMPILING_EMULATOR "${emulator}")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 120 NO_PRETTY_VALUES
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES LABELS gui TIMEOUT 120)
  # Whole and shuffled in one process, as latkern_tests does, under a server of its own (the
  # target's emulator): nothing one window leaves behind may change the next one's result.
  # With PARTS, in that many parts side by side (tests/support/run-parts), each shuffled under
  # a server of its own: one executable's whole run is the longest of the step.
  if(ARG_PARTS)
    set(whole ${PROJECT_SOURCE_DIR}/tests/support/run-parts ${ARG_PARTS} ${emulator}
        $<TARGET_FILE:${name}>)
  else()
    set(whole ${name})
  endif()
  file(MAKE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/shuffled)
  add_test(NAME ${name}.shuffled COMMAND ${whole} --gtest_shuffle
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/shuffled)
  set_tests_properties(${name}.shuffled PROPERTIES LABELS "gui;shuffled;slow" TIMEOUT 600)
  # Whole again under a user's decimal-comma locale (the C library's and Qt's): every number
  # a window shows, takes or writes is the same as under C.
  if(TARGET latkern_comma_locale)
    add_dependencies(${name} latkern_comma_locale)
    file(MAKE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/comma_locale)
    add_test(NAME ${name}.comma_locale COMMAND ${whole} --gtest_shuffle
      WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/comma_locale)
    set_tests_properties(${name}.comma_locale PROPERTIES LABELS "gui;shuffled;slow" TIMEOUT 600
      ENVIRONMENT "LOCPATH=${LATKERN_COMMA_LOCALES};LANG=de_DE.UTF-8;LC_ALL=de_DE.UTF-8")
  endif()
  if(ARG_PARTS)
    set_tests_properties(${name}.shuffled PROPERTIES PROCESSORS ${ARG_PARTS} COST 100)
    if(TARGET latkern_comma_locale)
      set_tests_properties(${name}.comma_locale PROPERTIES PROCESSORS ${ARG_PARTS} COST 100)
    endif()
  endif()
endfunction()
