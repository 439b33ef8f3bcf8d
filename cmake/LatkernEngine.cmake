# The engine: one static library per folder under engine/, named
# latkern_engine_<folder>, each on a floor. A folder links only folders of lower
# floors, or of its own floor where the graph stays acyclic; never a higher one.
#
#   latkern_engine(<folder> FLOOR <n> [DEPS <engine folders>] [LIBS <library folders>]
#                  [TARGET <name>])
#
# DEPS names engine folders (model, front_end ...), LIBS folders of library/
# (runtime, foundation ...). Every source's includes of "engine/<folder>/" and
# "library/<folder>/" are checked against the declared links at configure time,
# so the include graph is the target graph.
define_property(GLOBAL PROPERTY LATKERN_ENGINE_LIBRARIES
  BRIEF_DOCS "engine targets" FULL_DOCS "Every latkern_engine_<folder> target.")

function(latkern_engine folder)
  cmake_parse_arguments(ARG "" "FLOOR;TARGET" "DEPS;LIBS" ${ARGN})
  if(NOT ARG_FLOOR)
    message(FATAL_ERROR "latkern_engine(${folder}): FLOOR is required")
  endif()
  if(ARG_TARGET)
    set(target ${ARG_TARGET})
  else()
    string(REPLACE "/" "_" flat ${folder})
    set(target latkern_engine_${flat})
  endif()
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB hdrs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(srcs)
    add_library(${target} STATIC ${srcs})
    set(scope PUBLIC)
  else()
    add_library(${target} INTERFACE)
    set(scope INTERFACE)
  endif()
  # Where the build gives every layer an include root of its own (latkern_finish_layers),
  # the project root is no include path.
  if(NOT COMMAND latkern_finish_layers)
    target_include_directories(${target} ${scope} ${PROJECT_SOURCE_DIR})
  endif()
  set_property(GLOBAL PROPERTY LATKERN_ENGINE_FLOOR_${folder} ${ARG_FLOOR})
  set_property(GLOBAL PROPERTY LATKERN_ENGINE_TARGET_${folder} ${target})

  set(allowed_engine ${folder})
  foreach(dep IN LISTS ARG_DEPS)
    get_property(dep_floor GLOBAL PROPERTY LATKERN_ENGINE_FLOOR_${dep})
    if(dep_floor STREQUAL "")
      message(FATAL_ERROR "engine/${folder}: link to engine/${dep}, which is not declared yet")
    endif()
    if(dep_floor GREATER ARG_FLOOR)
      message(FATAL_ERROR "engine/${folder} (floor ${ARG_FLOOR}) links engine/${dep} "
                          "(floor ${dep_floor}): a floor never looks up")
    endif()
    # A folder with a TARGET of its own (profiles/shapes) is linked by that name.
    get_property(dep_target GLOBAL PROPERTY LATKERN_ENGINE_TARGET_${dep})
    target_link_libraries(${target} ${scope} ${dep_target})
    list(APPEND allowed_engine ${dep})
  endforeach()
  set(allowed_library "")
  foreach(lib IN LISTS ARG_LIBS)
    target_link_libraries(${target} ${scope} latkern_${lib})
    list(APPEND allowed_library ${lib})
  endforeach()

  # The include check: direct includes only; a folder reached through a
  # dependency must still be named where it is included.
  foreach(src IN LISTS srcs hdrs)
    file(STRINGS ${src} lines REGEX "^#include \"(engine|library)/")
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "^#include \"([a-z]+)/(.+)/[^/]+\".*$" "\\1;\\2" parts "${line}")
      list(GET parts 0 tree)
      list(GET parts 1 inc_folder)
      if(tree STREQUAL "engine")
        list(FIND allowed_engine ${inc_folder} found)
      else()
        list(FIND allowed_library ${inc_folder} found)
      endif()
      if(found EQUAL -1)
        file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${src})
        message(FATAL_ERROR "${rel}: includes ${tree}/${inc_folder}/, "
                            "which engine/${folder} does not link")
      endif()
    endforeach()
  endforeach()

  set_property(GLOBAL APPEND PROPERTY LATKERN_ENGINE_LIBRARIES ${target})
  # The benchmarks link every library target.
  set_property(GLOBAL APPEND PROPERTY LATKERN_LIBRARIES ${target})
endfunction()
