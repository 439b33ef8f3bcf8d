# One static library per folder under library/ (latkern_<folder>) and engine/
# (latkern_engine_<folder>). Sources are every .cpp of the folder; DEPS names the folders
# it uses, as latkern_library(crystal DEPS symmetry foundation runtime) under library/ and
# latkern_library(codes DEPS model library/runtime) under engine/ (a bare name is a folder of
# the same tree, library/... or engine/... a path from the project root, a latkern_ name a
# target; NAME overrides the target name, as for engine/profiles/shapes).
#
# Include paths are not set here: latkern_finish_layers() gives every library a root of its
# own that holds only its folder and the folders it links, so that an include of any other
# folder fails to compile.
function(latkern_library folder)
  cmake_parse_arguments(ARG "" "NAME" "DEPS" ${ARGN})
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  string(REGEX MATCH "^[^/]+" tree ${rel})
  if(ARG_NAME)
    set(name ${ARG_NAME})
  elseif(tree STREQUAL "engine")
    set(name latkern_engine_${folder})
  else()
    set(name latkern_${folder})
  endif()
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(srcs)
    add_library(${name} STATIC ${srcs})
    set(scope PUBLIC)
  else()
    add_library(${name} INTERFACE)
    set(scope INTERFACE)
  endif()
  foreach(dep IN LISTS ARG_DEPS)
    if(TARGET ${dep})
      target_link_libraries(${name} ${scope} ${dep})
    elseif(dep MATCHES "^(library|engine)/")
      set_property(TARGET ${name} APPEND PROPERTY LATKERN_DEP_FOLDERS ${dep})
    elseif(tree STREQUAL "engine")
      set_property(TARGET ${name} APPEND PROPERTY LATKERN_DEP_FOLDERS engine/${dep})
    else()
      target_link_libraries(${name} ${scope} latkern_${dep})
    endif()
  endforeach()
  set_property(GLOBAL APPEND PROPERTY LATKERN_LIBRARIES ${name})
endfunction()

# All targets defined in a directory and below.
function(latkern_targets_below dir out)
  get_property(here DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subs)
    latkern_targets_below(${sub} below)
    list(APPEND here ${below})
  endforeach()
  set(${out} ${here} PARENT_SCOPE)
endfunction()

# What a target links directly (the interface links of an interface library).
function(latkern_target_links target out)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    get_target_property(links ${target} INTERFACE_LINK_LIBRARIES)
  else()
    get_target_property(links ${target} LINK_LIBRARIES)
  endif()
  set(${out} ${links} PARENT_SCOPE)
endfunction()

# Folders of the layered libraries a library links, directly.
function(latkern_direct_layers target out)
  latkern_target_links(${target} links)
  set(deps)
  foreach(l IN LISTS links)
    if(TARGET ${l})
      get_target_property(f ${l} LATKERN_FOLDER)
      if(f)
        list(APPEND deps ${l})
      endif()
    endif()
  endforeach()
  set(${out} ${deps} PARENT_SCOPE)
endfunction()

# Called once, at the end of the top-level CMakeLists.txt, when every target exists.
# Every static or interface library whose sources live in a folder of library/, engine/,
# editor/, tools/, gui-kit/, gui-engine/, plotter/ or plotter-older/ is a layer. For each layer this
#  - writes its folder and the folders it links into latkern-layers.txt (read by
#    scripts/check/layers, which compares them with the includes of the sources);
#  - builds include-roots/<target>/ holding links to the headers of its own folder and of every
#    folder it links directly or indirectly, and makes that root its only include path from the
#    project (the project root itself is never an include path);
#  - writes one translation unit per header that includes only that header, compiled by the
#    target latkern_check_headers (not part of the default build).
function(latkern_finish_layers)
  latkern_targets_below(${PROJECT_SOURCE_DIR} all)
  set(layers)
  foreach(t IN LISTS all)
    get_target_property(type ${t} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|INTERFACE_LIBRARY|OBJECT_LIBRARY)$")
      continue()
    endif()
    get_target_property(dir ${t} SOURCE_DIR)
    file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${dir})
    if(rel MATCHES "^(library/|engine/|editor/|tools/|gui-kit|gui-engine|plotter|visualiser)")
      set_property(TARGET ${t} PROPERTY LATKERN_FOLDER ${rel})
      list(APPEND layers ${t})
    endif()
  endforeach()

  set(roots ${CMAKE_BINARY_DIR}/include-roots)
  file(REMOVE_RECURSE ${roots})
  set(manifest "# target folder dependency-folders...\n")
  set(header_objects)
  set(header_list)
  foreach(t IN LISTS layers)
    get_target_property(folder ${t} LATKERN_FOLDER)
    latkern_direct_layers(${t} direct)
    # Folders named by path (DEPS given as "library/runtime") resolve now that all exist.
    get_target_property(named ${t} LATKERN_DEP_FOLDERS)
    get_target_property(type ${t} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY")
      set(scope INTERFACE)
    else()
      set(scope PUBLIC)
    endif()
    if(named)
      foreach(n IN LISTS named)
        set(found)
        foreach(o IN LISTS layers)
          get_target_property(of ${o} LATKERN_FOLDER)
          if(of STREQUAL n)
            set(found ${o})
          endif()
        endforeach()
        if(NOT found)
          message(FATAL_ERROR "${folder}/CMakeLists.txt: DEPS names ${n}, which is no library folder")
        endif()
        target_link_libraries(${t} ${scope} ${found})
        list(APPEND direct ${found})
      endforeach()
    endif()
    set(line "${t} ${folder}")
    foreach(d IN LISTS direct)
      get_target_property(df ${d} LATKERN_FOLDER)
      string(APPEND line " ${df}")
    endforeach()
    string(APPEND manifest "${line}\n")
    set_property(TARGET ${t} PROPERTY LATKERN_DIRECT ${direct})
  endforeach()
  file(WRITE ${CMAKE_BINARY_DIR}/latkern-layers.txt.new "${manifest}")
  file(COPY_FILE ${CMAKE_BINARY_DIR}/latkern-layers.txt.new ${CMAKE_BINARY_DIR}/latkern-layers.txt
       ONLY_IF_DIFFERENT)

  foreach(t IN LISTS layers)
    # Closure over the links, cycles tolerated here (the layer check reports them).
    set(closure ${t})
    set(todo ${t})
    while(todo)
      list(POP_FRONT todo cur)
      get_property(ds TARGET ${cur} PROPERTY LATKERN_DIRECT)
      foreach(d IN LISTS ds)
        if(NOT d IN_LIST closure)
          list(APPEND closure ${d})
          list(APPEND todo ${d})
        endif()
      endforeach()
    endwhile()
    set(root ${roots}/${t})
    foreach(c IN LISTS closure)
      get_target_property(cf ${c} LATKERN_FOLDER)
      file(GLOB files LIST_DIRECTORIES false CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${cf}/*)
      file(MAKE_DIRECTORY ${root}/${cf})
      foreach(f IN LISTS files)
        if(f MATCHES "(\\.cpp|/CMakeLists\\.txt)$")
          continue()
        endif()
        get_filename_component(base ${f} NAME)
        file(CREATE_LINK ${f} ${root}/${cf}/${base} SYMBOLIC)
      endforeach()
      # A sub-folder without a CMakeLists.txt of its own belongs to the folder's target.
      file(GLOB subs LIST_DIRECTORIES true CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${cf}/*)
      foreach(sub IN LISTS subs)
        if(IS_DIRECTORY ${sub} AND NOT EXISTS ${sub}/CMakeLists.txt)
          get_filename_component(base ${sub} NAME)
          file(CREATE_LINK ${sub} ${root}/${cf}/${base} SYMBOLIC)
        endif()
      endforeach()
    endforeach()
    get_target_property(type ${t} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY")
      set_property(TARGET ${t} PROPERTY INTERFACE_INCLUDE_DIRECTORIES ${root})
    else()
      set_property(TARGET ${t} PROPERTY INCLUDE_DIRECTORIES ${root})
      set_property(TARGET ${t} PROPERTY INTERFACE_INCLUDE_DIRECTORIES ${root})
    endif()

    # One translation unit per header of the folder, including it twice (it must also be
    # guarded).
    get_target_property(folder ${t} LATKERN_FOLDER)
    file(GLOB hdrs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${folder}/*.h)
    set(tus)
    foreach(h IN LISTS hdrs)
      get_filename_component(base ${h} NAME_WE)
      set(tu ${CMAKE_BINARY_DIR}/header-check/${folder}/${base}.cpp)
      set(text "#include \"${folder}/${base}.h\"\n#include \"${folder}/${base}.h\"\n")
      file(CONFIGURE OUTPUT ${tu} CONTENT "${text}")
      list(APPEND tus ${tu})
      string(APPEND header_list "${folder}/${base}.h\n")
    endforeach()
    if(tus)
      add_library(${t}_headers OBJECT EXCLUDE_FROM_ALL ${tus})
      target_link_libraries(${t}_headers PRIVATE ${t})
      # Only whether the header compiles alone is asked: its objects are never linked.
      target_compile_options(${t}_headers PRIVATE -O0 -g0 -fno-sanitize=all)
      list(APPEND header_objects ${t}_headers)
    endif()
  endforeach()
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/header-check/headers.txt CONTENT "${header_list}")
  add_custom_target(latkern_check_headers DEPENDS ${header_objects})
endfunction()

# Include root of the tests: the tests/ tree, for their shared support headers. The library
# folders come from the libraries a test links.
function(latkern_tests_root out)
  set(root ${CMAKE_BINARY_DIR}/tests-root)
  if(NOT EXISTS ${root}/tests)
    file(MAKE_DIRECTORY ${root})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/tests ${root}/tests SYMBOLIC)
  endif()
  set(${out} ${root} PARENT_SCOPE)
endfunction()

# GoogleTest and the standard headers the tests read, precompiled once for every test
# executable: parsing them was most of the cost of a test unit. The owner is a small object
# library with the flags the test executables share.
function(latkern_test_precompiled_headers target)
  if(NOT TARGET latkern_test_pch)
    set(src ${CMAKE_BINARY_DIR}/test-pch/test_pch.cpp)
    file(CONFIGURE OUTPUT ${src} CONTENT "// Builds the tests' precompiled header.\n")
    add_library(latkern_test_pch OBJECT ${src})
    target_link_libraries(latkern_test_pch PRIVATE GTest::gtest)
    latkern_tests_root(root)
    target_include_directories(latkern_test_pch PRIVATE ${root})
    target_precompile_headers(latkern_test_pch PRIVATE
      <gtest/gtest.h> <algorithm> <array> <cmath> <filesystem> <fstream> <map> <sstream>
      <string> <string_view> <vector> [["tests/support/test_paths.h"]])
  endif()
  target_precompile_headers(${target} REUSE_FROM latkern_test_pch)
endfunction()

# A test executable's sources compile eight to a unit, each unit a file of the build that
# includes them in turn: the headers every test file reads (GoogleTest, the library's, Qt's)
# were parsed and their templates made again for each file, most of a cold build's time.
# The files of one unit share its file scope: what one defines in its unnamed namespace the
# next one sees, so no two test files of an executable define the same name there. The
# includes name the files below the tests' include root, so that the units' text, and thus
# the compiler cache's key, is the same in every clone. LATKERN_TEST_BATCH_SIZE=1 compiles
# each file alone.
set(LATKERN_TEST_BATCH_SIZE 8 CACHE STRING "Test sources compiled in one unit")
function(latkern_test_units out name)
  set(srcs ${ARGN})
  list(LENGTH srcs n)
  if(LATKERN_TEST_BATCH_SIZE LESS 2 OR n LESS 2)
    set(${out} ${srcs} PARENT_SCOPE)
    return()
  endif()
  list(SORT srcs)
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/${name}-units)
  set(units)
  set(text "")
  set(count 0)
  set(index 0)
  foreach(src IN LISTS srcs)
    file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${src})
    string(APPEND text "#include \"${rel}\"\n")
    math(EXPR count "${count} + 1")
    if(count EQUAL LATKERN_TEST_BATCH_SIZE)
      file(CONFIGURE OUTPUT ${dir}/unit_${index}.cpp CONTENT "${text}")
      list(APPEND units ${dir}/unit_${index}.cpp)
      math(EXPR index "${index} + 1")
      set(text "")
      set(count 0)
    endif()
  endforeach()
  if(count GREATER 0)
    file(CONFIGURE OUTPUT ${dir}/unit_${index}.cpp CONTENT "${text}")
    list(APPEND units ${dir}/unit_${index}.cpp)
  endif()
  # A fixture of one file's unnamed namespace is a base of the tests the next files' code
  # does not see: the warning is for headers, which these files are not.
  # Captures the test code keeps for clarity that clang finds unneeded (gcc has no such
  # warning).
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    set_source_files_properties(${units} PROPERTIES COMPILE_OPTIONS -Wno-subobject-linkage)
  elseif(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    set_source_files_properties(${units} PROPERTIES COMPILE_OPTIONS -Wno-unused-lambda-capture)
  endif()
  set(${out} ${units} PARENT_SCOPE)
endfunction()

# GoogleTest with the tests' own main (tests/support/test_main.cpp: a scratch temporary folder
# for each test, and no pass when no test runs), which every test executable links.
function(latkern_link_test_main target)
  if(NOT TARGET latkern_test_main)
    add_library(latkern_test_main STATIC ${PROJECT_SOURCE_DIR}/tests/support/test_main.cpp)
    target_link_libraries(latkern_test_main PUBLIC GTest::gtest latkern_runtime)
  endif()
  target_link_libraries(${target} PRIVATE latkern_test_main)
  set_property(GLOBAL APPEND PROPERTY LATKERN_TEST_EXECUTABLES ${target})
endfunction()

# One test executable per tested folder: every *_test.cpp of the folder. The tests named in
# SLOW (over about 10 s) get the label "slow", which ctest -LE slow leaves out. A test of a
# parameterised suite is named by the suite's name generator (tests/support/param_names.h),
# never by its printed parameter, whose bytes may hold addresses that change at every build.
function(latkern_tests name)
  cmake_parse_arguments(ARG "" "PARTS" "LIBS;SLOW" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  if(NOT srcs)
    return()
  endif()
  latkern_test_units(units ${name} ${srcs})
  add_executable(${name} ${units})
  latkern_tests_root(root)
  target_include_directories(${name} PRIVATE ${root})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} latkern_test_paths)
  latkern_link_test_main(${name})
  latkern_test_precompiled_headers(${name})
  if(ARG_SLOW)
    # The slow tests get a test of their own with the label "slow"; the discovered set
    # leaves them out.
    list(JOIN ARG_SLOW ":" slow)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
      WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
      TEST_FILTER "-${slow}")
    # A clean tree has no times of an earlier run: the slow ones start first, so that the
    # step does not end waiting for one started last.
    foreach(s IN LISTS ARG_SLOW)
      add_test(NAME ${s} COMMAND ${name} --gtest_filter=${s}
        WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
      # A test that skips itself is counted as skipped, as the discovered ones are.
      set_tests_properties(${s} PROPERTIES LABELS slow COST 100
        SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")
    endforeach()
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
      WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  endif()
  # Besides one process a test, the whole executable in one process in a shuffled order
  # (gtest prints the seed, GTEST_RANDOM_SEED chooses one): nothing a test leaves behind may
  # change another's result, as when a window runs the engine again and again.
  # A folder of its own, so that it may run beside the single tests.
  # An executable whose whole run is the longest of the step runs in PARTS parts side by side,
  # each shuffled, in one test (tests/support/run-parts).
  file(MAKE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/shuffled)
  if(ARG_PARTS)
    add_test(NAME ${name}.shuffled
      COMMAND ${PROJECT_SOURCE_DIR}/tests/support/run-parts ${ARG_PARTS} $<TARGET_FILE:${name}>
              --gtest_shuffle
      WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/shuffled)
    set_tests_properties(${name}.shuffled PROPERTIES PROCESSORS ${ARG_PARTS})
  else()
    add_test(NAME ${name}.shuffled COMMAND ${name} --gtest_shuffle
      WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/shuffled)
  endif()
  set_tests_properties(${name}.shuffled PROPERTIES LABELS "shuffled;slow")
  if(ARG_SLOW OR ARG_PARTS)
    set_tests_properties(${name}.shuffled PROPERTIES COST 100)
  endif()
endfunction()

# A test that starts programs of the suite: the path of each as the macro <TARGET>_PATH
# (KSTR_PATH for kstr), read from the generated table of lkrn_test_paths, and the programs
# built before the test.
function(latkern_test_programs target)
  foreach(program IN LISTS ARGN)
    string(TOUPPER ${program} macro)
    target_compile_definitions(${target} PRIVATE
      "${macro}_PATH=lkrn_test_paths::program(\"${program}\")")
  endforeach()
  add_dependencies(${target} ${ARGN})
endfunction()

# Called once, at the end of the top-level CMakeLists.txt, when every program exists: the
# library every test links, with the one source that holds the paths of the checkout and of
# this build's programs (tests/support/test_paths.h). Only this source differs from one clone
# to another.
function(latkern_finish_test_paths)
  latkern_targets_below(${PROJECT_SOURCE_DIR} all)
  set(LATKERN_PROGRAM_ROWS)
  foreach(t IN LISTS all)
    get_target_property(type ${t} TYPE)
    get_target_property(dir ${t} SOURCE_DIR)
    file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${dir})
    if(type STREQUAL "EXECUTABLE" AND NOT rel MATCHES "^(tests|bench)(/|$)")
      string(APPEND LATKERN_PROGRAM_ROWS
        "    {\"${t}\", R\"lkrn($<TARGET_FILE:${t}>)lkrn\"},\n")
    endif()
    # The sanitized build compiles the tests' own code unoptimised: optimising their long
    # test bodies, every check a branch of its own, took most of a cold build, and a test
    # spends its time in the library, which keeps its optimisation. For the same reason the
    # tests' own code has the address checks without the undefined-behaviour ones, which
    # took two fifths of its compile time (every comparison of a check instrumented); the
    # library and the programs the tests run keep both.
    if(LATKERN_SANITIZE AND rel MATCHES "^tests/"
       AND type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|OBJECT_LIBRARY)$")
      target_compile_options(${t} PRIVATE -O0 -fno-sanitize=undefined)
    endif()
    # A path in a test's flags makes every clone compile its sources again.
    get_target_property(defs ${t} COMPILE_DEFINITIONS)
    if(rel MATCHES "^tests/" AND defs)
      foreach(path IN ITEMS "$<TARGET_FILE" ${PROJECT_SOURCE_DIR} ${CMAKE_BINARY_DIR})
        string(FIND "${defs}" "${path}" at)
        if(at GREATER -1)
          message(WARNING "${t} has a path in its compile definitions: name the programs it "
                          "starts with latkern_test_programs and the data by LATKERN_TEST_DATA")
          break()
        endif()
      endforeach()
    endif()
  endforeach()
  set(dir ${CMAKE_BINARY_DIR}/test-paths)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/test_paths.cpp.in ${dir}/test_paths.cpp.in @ONLY)
  file(GENERATE OUTPUT ${dir}/test_paths.cpp INPUT ${dir}/test_paths.cpp.in)
  add_library(latkern_test_paths STATIC ${dir}/test_paths.cpp)
  latkern_tests_root(root)
  target_include_directories(latkern_test_paths PRIVATE ${root})
  if(LATKERN_SANITIZE)
    target_compile_options(latkern_test_paths PRIVATE -O0)
  endif()
  # The test executables, one path a line: scripts/test fails when one of them ran no test.
  get_property(tests GLOBAL PROPERTY LATKERN_TEST_EXECUTABLES)
  set(rows)
  foreach(t IN LISTS tests)
    string(APPEND rows "$<TARGET_FILE:${t}>\n")
  endforeach()
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/test-executables.txt CONTENT "${rows}")
endfunction()

# The fuzz tree parses the standard headers once for every library: with clang's
# instrumentation they were a fifth of each of its compiles. Only the fuzz tree: the test
# tree compiles every source without them, so a source that lacks an include of its own
# still fails there. The libraries that link no Qt take it (Qt's position-independent code
# needs a header of its own); their sources with flags of their own (another optimisation,
# another target, macros) compile without it.
function(latkern_links_qt target out)
  get_property(seen GLOBAL PROPERTY LATKERN_QT_SEEN_${target} SET)
  if(seen)
    get_property(r GLOBAL PROPERTY LATKERN_QT_SEEN_${target})
    set(${out} ${r} PARENT_SCOPE)
    return()
  endif()
  set(r OFF)
  latkern_target_links(${target} links)
  foreach(l IN LISTS links)
    if(l MATCHES "^Qt6?::")
      set(r ON)
      break()
    elseif(TARGET ${l} AND NOT l MATCHES "::")
      latkern_links_qt(${l} sub)
      if(sub)
        set(r ON)
        break()
      endif()
    endif()
  endforeach()
  set_property(GLOBAL PROPERTY LATKERN_QT_SEEN_${target} ${r})
  set(${out} ${r} PARENT_SCOPE)
endfunction()

function(latkern_fuzz_precompiled_headers)
  set(src ${CMAKE_BINARY_DIR}/fuzz-pch/fuzz_pch.cpp)
  file(CONFIGURE OUTPUT ${src} CONTENT "// Builds the fuzz tree's precompiled header.\n")
  add_library(latkern_fuzz_pch OBJECT EXCLUDE_FROM_ALL ${src})
  target_precompile_headers(latkern_fuzz_pch PRIVATE
    <algorithm> <array> <cmath> <cstddef> <cstdint> <cstdlib> <cstring> <functional> <limits>
    <map> <memory> <optional> <span> <string> <string_view> <utility> <vector>)
  get_property(libs GLOBAL PROPERTY LATKERN_LIBRARIES)
  foreach(t IN LISTS libs)
    get_target_property(type ${t} TYPE)
    if(NOT type STREQUAL "STATIC_LIBRARY")
      continue()
    endif()
    latkern_links_qt(${t} qt)
    if(qt)
      continue()
    endif()
    get_target_property(dir ${t} SOURCE_DIR)
    get_target_property(srcs ${t} SOURCES)
    foreach(s IN LISTS srcs)
      get_source_file_property(options ${s} DIRECTORY ${dir} COMPILE_OPTIONS)
      get_source_file_property(defs ${s} DIRECTORY ${dir} COMPILE_DEFINITIONS)
      if(options OR defs)
        set_source_files_properties(${s} DIRECTORY ${dir} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
      endif()
    endforeach()
    target_precompile_headers(${t} REUSE_FROM latkern_fuzz_pch)
  endforeach()
endfunction()
