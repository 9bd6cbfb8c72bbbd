# orvio_add_library(name DIRS dir... LIBS lib...)
# A subsystem library built from every source below its folders.
function(orvio_add_library name)
  cmake_parse_arguments(ARG "" "" "DIRS;LIBS;INCLUDES" ${ARGN})
  set(sources)
  foreach(dir IN LISTS ARG_DIRS)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS
      ${dir}/*.cpp ${dir}/*.c ${dir}/*.h ${dir}/*.hpp)
    list(APPEND sources ${found})
  endforeach()
  add_library(${name} SHARED ${sources})
  target_include_directories(${name} PUBLIC ${ARG_DIRS} ${ARG_INCLUDES})
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
endfunction()

# orvio_add_tests(name DIRS dir... LIBS lib... [GUI])
# One test executable per source folder; every test is registered with CTest.
function(orvio_add_tests name)
  cmake_parse_arguments(ARG "GUI" "" "DIRS;LIBS" ${ARGN})
  set(sources)
  foreach(dir IN LISTS ARG_DIRS)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h)
    list(APPEND sources ${found})
  endforeach()
  add_executable(${name} ${sources})
  if(ARG_GUI)
    target_link_libraries(${name} PRIVATE orvio_test_main_gui)
  else()
    target_link_libraries(${name} PRIVATE orvio_test_main)
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} orvio_test_support GTest::gtest GTest::gmock)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
    PROPERTIES ENVIRONMENT "ORVIO_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
endfunction()

# orvio_add_fuzzer(name SOURCES file... LIBS lib... [CORPUS dir])
# A fuzz target defines LLVMFuzzerTestOneInput. With ORVIO_FUZZ and clang it is a libFuzzer binary;
# otherwise it is linked with a replay driver that feeds it the corpus and a fixed series of
# pseudo-random inputs, and runs as an ordinary test.
function(orvio_add_fuzzer name)
  cmake_parse_arguments(ARG "" "CORPUS" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  if(ORVIO_FUZZ AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  else()
    target_sources(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/fuzz/FuzzReplayMain.cpp)
    add_test(NAME ${name} COMMAND ${name} ${ARG_CORPUS})
  endif()
endfunction()
