# sprout_library(NAME DIR [EXCLUDE sub ...] DEPS dep ...): one static library per source folder.
# Sources are found by glob so that new files need no edit here; the dependency list stays
# explicit. Subfolders that are libraries of their own are listed under EXCLUDE.
# Two GCC 12 warnings are off because they fire inside the standard library, not our code:
# -Wrestrict on std::string at -O3 (its bug 105329) and -Wmaybe-uninitialized in std::regex and
# std::function once optimised with the sanitizers.
set(SPROUT_WARNINGS -Wall -Wextra -Werror -Wno-missing-field-initializers -Wno-restrict
    -Wno-maybe-uninitialized)

# sprout_record(NAME DIR EXCLUDE_LIST DEPS_LIST [IMPLICIT_LIST]): notes a target's folder and
# its declared dependencies for the include check (scripts/check_includes.py), which holds
# every #include against them; implicit ones (what every test gets) may go unused. The notes
# are written to sprout_targets.txt in the build folder, one target a line.
function(sprout_record name dir excludes deps)
  string(REPLACE ";" "," excludes "${excludes}")
  string(REPLACE ";" "," deps "${deps}")
  string(REPLACE ";" "," implicit "${ARGN}")
  set_property(GLOBAL APPEND PROPERTY SPROUT_TARGET_NOTES "${name}|${dir}|${excludes}|${deps}|${implicit}")
endfunction()

# Writes the notes of every target recorded so far; called once, after the last target.
function(sprout_write_target_notes)
  get_property(notes GLOBAL PROPERTY SPROUT_TARGET_NOTES)
  list(JOIN notes "\n" text)
  file(WRITE ${PROJECT_BINARY_DIR}/sprout_targets.txt "${text}\n")
endfunction()

function(sprout_library name dir)
  cmake_parse_arguments(ARG "" "" "EXCLUDE;DEPS" ${ARGN})
  sprout_record(${name} ${dir} "${ARG_EXCLUDE}" "${ARG_DEPS}")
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

# sprout_tests(NAME DIR [EXCLUDE sub ...] DEPS ... [FIXTURES test ...]): one gtest executable per
# test folder. FIXTURES names other test folders whose fixture files this one compiles in (an
# arrow for the include check, not a link).
function(sprout_tests name dir)
  cmake_parse_arguments(ARG "" "" "EXCLUDE;DEPS;FIXTURES" ${ARGN})
  sprout_record(${name} ${dir} "${ARG_EXCLUDE}" "${ARG_DEPS};${ARG_FIXTURES}" sprout_test_support GTest::gtest GTest::gmock)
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
