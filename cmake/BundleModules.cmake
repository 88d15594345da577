# Helpers that keep each folder's CMakeLists short: a module is every .cpp of a folder.

# bundle_library(<target> <folder> [DEPS ...]): a static library of every source in <folder>
# (recursively), except main.cpp, which is the program's entry.
function(bundle_library target folder)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${folder}/*.cpp ${folder}/*.h)
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${ARG_DEPS})
endfunction()

# bundle_test(<name> SOURCES ... DEPS ... [GUI] [TIMEOUT s]): one test executable run by ctest.
# GUI tests get the offscreen platform and the Qt-aware test main.
function(bundle_test name)
  cmake_parse_arguments(ARG "GUI" "TIMEOUT" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} test_support GTest::gtest GTest::gmock)
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  add_test(NAME ${name} COMMAND ${name})
  set(env "BUNDLE_BIN_DIR=${BUNDLE_BIN_DIR}" "BUNDLE_TEST_TMP=${CMAKE_BINARY_DIR}/test-tmp"
          "BUNDLE_AUDIO=null")
  if(ARG_GUI)
    list(APPEND env "QT_QPA_PLATFORM=offscreen")
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT} ENVIRONMENT "${env}")
endfunction()
