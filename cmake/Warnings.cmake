# Warning flags shared by every target of the project (not by third-party code).
add_library(rb_warnings INTERFACE)
target_compile_options(rb_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wno-missing-field-initializers -Wnon-virtual-dtor -Woverloaded-virtual -Wimplicit-fallthrough
  # GCC 12 reports -Wrestrict inside std::string's own code when optimising (GCC bug 105329).
  $<$<AND:$<CXX_COMPILER_ID:GNU>,$<VERSION_LESS:$<CXX_COMPILER_VERSION>,13>>:-Wno-restrict>
  $<$<BOOL:${RB_WERROR}>:-Werror>)

# rb_add_module(name SOURCES ... [DEPS ...] [PRIVATE_DEPS ...])
# Creates the static library rb_<name> of the module folder it is called from. Its include root
# is a folder of the build tree that holds only a link to that module folder
# (build/include/rb_level/level -> src/level), so "level/Ball.h" resolves for rb_level and for
# whatever links it, and an include of a module that is not linked does not resolve at all.
function(rb_add_module name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(rb_${name} STATIC ${ARG_SOURCES})
  file(RELATIVE_PATH _module ${PROJECT_SOURCE_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR})
  set(_root ${CMAKE_BINARY_DIR}/include/rb_${name})
  get_filename_component(_parent ${_root}/${_module} DIRECTORY)
  file(MAKE_DIRECTORY ${_parent})
  if(NOT EXISTS ${_root}/${_module})
    file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${_root}/${_module} SYMBOLIC)
  endif()
  target_include_directories(rb_${name} PUBLIC ${_root})
  target_link_libraries(rb_${name} PUBLIC ${ARG_DEPS} PRIVATE rb_warnings ${ARG_PRIVATE_DEPS})
  if(RB_UNITY)
    # A module's sources compile in batches of one translation unit each: their headers are
    # parsed once a batch instead of once a file, which is most of a fresh build's time.
    # GCC takes the sources of a batch for headers, so a class of one file holding a type of the
    # file's anonymous namespace looks like a header's class to -Wsubobject-linkage.
    set_target_properties(rb_${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${RB_UNITY_BATCH})
    target_compile_options(rb_${name} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  endif()
endfunction()

# rb_add_test(name SOURCES ... DEPS ... [NO_PCH] [COST seconds] [COSTS regex seconds ...])
# One GoogleTest executable per module; cases are registered with CTest one by one.
# COST is the rough run time of each of the program's cases; COSTS gives that of the cases whose
# names match a regex (the first match counts). CTest starts the costliest first, so a run on
# two cores does not end waiting on one long case that happened to start last; once it has run,
# CTest goes by the times it measured.
# NO_PCH is for programs whose flags the shared precompiled header does not fit (its use would
# fail with -Winvalid-pch).
function(rb_add_test name)
  cmake_parse_arguments(ARG "NO_PCH" "COST" "SOURCES;DEPS;COSTS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} rb_warnings GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(${name} PRIVATE RB_FIXTURES_DIR="${PROJECT_SOURCE_DIR}/tests/fixtures" _REENTRANT)
  # The sanitizer build compiles the test programs' own code without optimisation (RB_TEST_OPT):
  # it halves their compile time, and what the tests exercise is the libraries' code.
  if(RB_TEST_OPT)
    target_compile_options(${name} PRIVATE ${RB_TEST_OPT})
  endif()
  if(NOT ARG_NO_PCH)
    target_precompile_headers(${name} REUSE_FROM rb_test_pch)
    # GCC 12 loses the system-header mark of precompiled headers, so its false alarms inside
    # std::string's inlined code (a copy "out of the bounds" of a short string) are no longer
    # silenced. The sanitizer run checks the test programs' memory accesses instead.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
      target_compile_options(${name} PRIVATE -Wno-array-bounds -Wno-stringop-overread -Wno-stringop-overflow)
    endif()
  endif()
  if(RB_UNITY)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${RB_UNITY_BATCH})
    target_compile_options(${name} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  endif()
  set(_props TIMEOUT 300)
  if(ARG_COST)
    list(APPEND _props COST ${ARG_COST})
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ${_props})
  if(ARG_COSTS)
    # CTest reads this after the discovered cases, whose names are then in ${name}_TESTS.
    set(_script "foreach(_case IN LISTS ${name}_TESTS)\n")
    set(_kw if)
    while(ARG_COSTS)
      list(POP_FRONT ARG_COSTS _regex _secs)
      string(APPEND _script "  ${_kw}(_case MATCHES [==[${_regex}]==])\n"
                            "    set_tests_properties(\"\${_case}\" PROPERTIES COST ${_secs})\n")
      set(_kw elseif)
    endwhile()
    string(APPEND _script "  endif()\nendforeach()\n")
    set(_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_costs.cmake)
    file(CONFIGURE OUTPUT ${_file} CONTENT "${_script}" @ONLY)
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${_file})
  endif()
endfunction()

# rb_add_bench(name SOURCES ... DEPS ...)
function(rb_add_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} rb_warnings benchmark::benchmark)
endfunction()
