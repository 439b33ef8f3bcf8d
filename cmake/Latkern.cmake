# One static library per folder under library/, named latkern_<folder>.
# Sources are every .cpp of the folder; DEPS names the folders it uses.
function(latkern_library folder)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(srcs)
    add_library(latkern_${folder} STATIC ${srcs})
    set(scope PUBLIC)
  else()
    add_library(latkern_${folder} INTERFACE)
    set(scope INTERFACE)
  endif()
  target_include_directories(latkern_${folder} ${scope} ${PROJECT_SOURCE_DIR})
  foreach(dep IN LISTS ARG_DEPS)
    target_link_libraries(latkern_${folder} ${scope} latkern_${dep})
  endforeach()
  set_property(GLOBAL APPEND PROPERTY LATKERN_LIBRARIES latkern_${folder})
endfunction()

# One test executable per tested folder: every *_test.cpp of the folder.
function(latkern_tests name)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    LATKERN_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
endfunction()
