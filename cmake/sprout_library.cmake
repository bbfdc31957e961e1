# sprout_library(NAME DIR [EXCLUDE sub ...] DEPS dep ...): one static library per source folder.
# Sources are found by glob so that new files need no edit here; the dependency list stays
# explicit. Subfolders that are libraries of their own are listed under EXCLUDE.
# Two GCC 12 warnings are off because they fire inside the standard library, not our code:
# -Wrestrict on std::string at -O3 (its bug 105329) and -Wmaybe-uninitialized in std::regex and
# std::function once optimised with the sanitizers.
set(SPROUT_WARNINGS -Wall -Wextra -Werror -Wno-missing-field-initializers -Wno-restrict
    -Wno-maybe-uninitialized)

function(sprout_library name dir)
  cmake_parse_arguments(ARG "" "" "EXCLUDE;DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  foreach(sub ${ARG_EXCLUDE})
    list(FILTER srcs EXCLUDE REGEX "^${dir}/${sub}/")
  endforeach()
  if(srcs)
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_compile_options(${name} PRIVATE ${SPROUT_WARNINGS})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  else()
    # A folder whose code has not been written yet still takes part in the graph.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# sprout_tests(NAME DIR [EXCLUDE sub ...] DEPS ...): one gtest executable per test folder.
function(sprout_tests name dir)
  cmake_parse_arguments(ARG "" "" "EXCLUDE;DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  foreach(sub ${ARG_EXCLUDE})
    list(FILTER srcs EXCLUDE REGEX "^${dir}/${sub}/")
  endforeach()
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  target_compile_options(${name} PRIVATE ${SPROUT_WARNINGS})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} sprout_test_support GTest::gtest GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${name} WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} DISCOVERY_TIMEOUT 60
                       PROPERTIES TIMEOUT 300)
endfunction()
