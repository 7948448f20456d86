# Tests sit beside the code: every tst_*.cpp in a folder becomes one QTest
# executable linked against the given libraries. Each test runs with an
# application directory of its own, so tests can run in parallel.
if(ZN_BUILD_TESTS)
  enable_testing()
endif()

set(ZN_TEST_ROOT ${CMAKE_BINARY_DIR}/testdirs)
# Tests run without a session bus: none of them needs one, and libdbus would
# fork dbus-launch from a thread (a child that can deadlock in a sanitizer's
# allocator).
set(ZN_TEST_NO_BUS "DBUS_SESSION_BUS_ADDRESS=disabled:")

function(zn_add_qtest name)
  if(NOT ZN_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE Qt5::Test ZnTestSupport ${ARG_LIBS})
  target_compile_definitions(${name} PRIVATE ZN_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}")
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  add_test(NAME ${name} COMMAND ${CMAKE_SOURCE_DIR}/scripts/own-display.sh $<TARGET_FILE:${name}>)
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  set_tests_properties(${name} PROPERTIES
    TIMEOUT ${ARG_TIMEOUT}
    ENVIRONMENT "ZNCG_APP_DIR=${ZN_TEST_ROOT}/${name};ZN_DATA_DIR=${ZN_OUTPUT_DIR};ZN_SCHEMA_DB=${ZN_SCHEMA_DB};ZN_DISCOVERY_ADDRESS=127.0.0.1;${ZN_TEST_NO_BUS}"
    LABELS "${ARG_LABELS}")
endfunction()

# One executable per tst_*.cpp found in the current folder.
function(zn_add_folder_tests)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tst_*.cpp)
  foreach(src ${tests})
    get_filename_component(name ${src} NAME_WE)
    zn_add_qtest(${name} SOURCES ${src} LIBS ${ARG_LIBS})
  endforeach()
endfunction()

# Fuzz targets: fuzz_<name>.cpp defines LLVMFuzzerTestOneInput. In the
# ordinary build it is linked with a replay main and run as a test over its
# corpus folder fuzz_corpus/<name>/ beside it; with -DZN_BUILD_FUZZ=ON and
# clang it also becomes a libFuzzer program <name>_fuzzer.
function(zn_add_fuzz src)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  get_filename_component(name ${src} NAME_WE)
  get_filename_component(dir ${src} DIRECTORY)
  if(ZN_BUILD_TESTS)
    add_executable(${name}_replay ${src} ${CMAKE_SOURCE_DIR}/platform/testsupport/FuzzReplayMain.cpp)
    target_link_libraries(${name}_replay PRIVATE ${ARG_LIBS})
    set_target_properties(${name}_replay PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    add_test(NAME ${name}_replay COMMAND ${name}_replay ${dir}/fuzz_corpus/${name})
    set_tests_properties(${name}_replay PROPERTIES TIMEOUT 300
      ENVIRONMENT "ZNCG_APP_DIR=${ZN_TEST_ROOT}/${name}_replay;ZN_DATA_DIR=${ZN_OUTPUT_DIR};ZN_SCHEMA_DB=${ZN_SCHEMA_DB};QT_QPA_PLATFORM=offscreen;${ZN_TEST_NO_BUS}")
  endif()
  if(ZN_BUILD_FUZZ)
    add_executable(${name}_fuzzer ${src})
    target_compile_options(${name}_fuzzer PRIVATE -fsanitize=fuzzer)
    target_compile_definitions(${name}_fuzzer PRIVATE ZN_LIBFUZZER=1)
    target_link_options(${name}_fuzzer PRIVATE -fsanitize=fuzzer)
    target_link_libraries(${name}_fuzzer PRIVATE ${ARG_LIBS})
    set_target_properties(${name}_fuzzer PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  endif()
endfunction()

function(zn_add_folder_fuzz root)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB_RECURSE fuzzers CONFIGURE_DEPENDS ${root}/fuzz_*.cpp)
  foreach(src ${fuzzers})
    zn_add_fuzz(${src} LIBS ${ARG_LIBS})
  endforeach()
endfunction()
