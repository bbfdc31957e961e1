# sprout_library(NAME DIR DEPS ...): one static library per source folder, sources found by
# glob so that new files need no edit here; the dependency list stays explicit.
set(SPROUT_WARNINGS -Wall -Wextra -Werror -Wno-missing-field-initializers)

function(sprout_library name dir)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${SPROUT_WARNINGS})
  target_link_libraries(${name} PUBLIC ${ARGN})
endfunction()

# sprout_tests(NAME DIR DEPS ...): one gtest executable per test folder.
function(sprout_tests name dir)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  target_compile_options(${name} PRIVATE ${SPROUT_WARNINGS})
  target_link_libraries(${name} PRIVATE ${ARGN} sprout_test_support GTest::gtest GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${name} WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} DISCOVERY_TIMEOUT 60
                       PROPERTIES TIMEOUT 300)
endfunction()
