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

# sprout_whole(OUT dep ...): the dependency list with the project's own libraries linked whole.
# Binders and component types register themselves from static objects beside their code, which
# nothing else refers to; a plain static link would drop them. Every reference to a project
# library goes through this, so a library never appears both whole and plain in one link. A
# whole archive must also appear only once in a link line, so a library another listed one
# already brings is left out of the list.
function(_sprout_below out lib)
  set(found "")
  if(TARGET ${lib})
    get_target_property(links ${lib} INTERFACE_LINK_LIBRARIES)
    foreach(item IN LISTS links)
      if(item MATCHES "^\\$<LINK_LIBRARY:WHOLE_ARCHIVE,(sprout_[a-z_]+)>$")
        set(item ${CMAKE_MATCH_1})
      endif()
      if(item MATCHES "^sprout_")
        _sprout_below(deeper ${item})
        list(APPEND found ${item} ${deeper})
      endif()
    endforeach()
  endif()
  list(REMOVE_DUPLICATES found)
  set(${out} ${found} PARENT_SCOPE)
endfunction()

function(sprout_whole out)
  set(below "")
  foreach(dep ${ARGN})
    _sprout_below(b ${dep})
    list(APPEND below ${b})
  endforeach()
  set(items "")
  foreach(dep ${ARGN})
    set(type "")
    if(TARGET ${dep})
      get_target_property(type ${dep} TYPE)
    endif()
    if(dep IN_LIST below)
      # brought by another dependency
    elseif(dep MATCHES "^sprout_" AND type STREQUAL "STATIC_LIBRARY")
      list(APPEND items "$<LINK_LIBRARY:WHOLE_ARCHIVE,${dep}>")
    else()
      list(APPEND items ${dep})
    endif()
  endforeach()
  set(${out} ${items} PARENT_SCOPE)
endfunction()

function(sprout_library name dir)
  cmake_parse_arguments(ARG "" "" "EXCLUDE;DEPS" ${ARGN})
  sprout_record(${name} ${dir} "${ARG_EXCLUDE}" "${ARG_DEPS}")
  sprout_whole(ARG_DEPS ${ARG_DEPS})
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
  sprout_whole(ARG_DEPS ${ARG_DEPS} sprout_test_support)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  foreach(sub ${ARG_EXCLUDE})
    list(FILTER srcs EXCLUDE REGEX "^${dir}/${sub}/")
  endforeach()
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  target_compile_options(${name} PRIVATE ${SPROUT_WARNINGS})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${name} WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} DISCOVERY_TIMEOUT 60
                       PROPERTIES TIMEOUT 300)
endfunction()
