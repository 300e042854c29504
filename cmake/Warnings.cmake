# Warning flags shared by every target of the project (not by third-party code).
add_library(rb_warnings INTERFACE)
target_compile_options(rb_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wno-missing-field-initializers -Wnon-virtual-dtor -Woverloaded-virtual -Wimplicit-fallthrough
  # GCC 12 reports -Wrestrict inside std::string's own code when optimising (GCC bug 105329).
  $<$<AND:$<CXX_COMPILER_ID:GNU>,$<VERSION_LESS:$<CXX_COMPILER_VERSION>,13>>:-Wno-restrict>
  $<$<BOOL:${RB_WERROR}>:-Werror>)

# rb_add_module(name SOURCES ... [DEPS ...] [PRIVATE_DEPS ...])
# Creates the static library rb_<name> with src/ as its include root.
function(rb_add_module name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(rb_${name} STATIC ${ARG_SOURCES})
  target_include_directories(rb_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(rb_${name} PUBLIC ${ARG_DEPS} PRIVATE rb_warnings ${ARG_PRIVATE_DEPS})
endfunction()

# rb_add_test(name SOURCES ... DEPS ...)
# One GoogleTest executable per module; cases are registered with CTest one by one.
function(rb_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} rb_warnings GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(${name} PRIVATE RB_FIXTURES_DIR="${PROJECT_SOURCE_DIR}/tests/fixtures")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
endfunction()

# rb_add_bench(name SOURCES ... DEPS ...)
function(rb_add_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} rb_warnings benchmark::benchmark)
endfunction()
