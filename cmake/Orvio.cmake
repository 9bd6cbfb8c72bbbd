# Build speed: every target compiles its sources in unity batches (set globally in the top-level
# file) and, when it uses Qt, precompiles the common headers of its kind (cmake/pch/).
option(ORVIO_PCH "Precompile the common headers of each target" ON)
set(ORVIO_PCH_DIR ${CMAKE_CURRENT_LIST_DIR}/pch)
# Libraries whose users build on the view layer.
set(ORVIO_WIDGET_LIBS Qt6::Widgets platform_ui ui settings)

# Test code is compiled with -Og: it is mostly assertions and set-up, and its compile time matters
# more than its speed (the code under test keeps its own flags). -Og compiles a fifth faster than
# -O1; the tests that decode pages in test code take a quarter longer (seconds in all), and at
# -O0 three times as long.
set(ORVIO_TEST_OPTIMIZATION -Og)

# orvio_precompile(target KIND [OWN]) with KIND one of std, qt, widgets, test, test-widgets.
# Libraries of the qt and widgets kinds, and test programs, reuse one precompiled header per kind
# and flags, compiled by an empty target of its own: it carries no library's export macro and no
# -pthread, which the compiler would otherwise ask of every user (it checks the macros). Programs
# (-fPIE) and libraries (-fPIC) cannot share one, nor can targets with other options: call this
# after the target's compile options are set. OWN (or a kind with one user) compiles a header for
# the target alone, for a target whose flags the shared one cannot match.
set(ORVIO_PCH_SHARED qt_library widgets_library test_program test-widgets_program)
function(orvio_precompile target kind)
  if(NOT ORVIO_PCH)
    return()
  endif()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    set(code program)
  else()
    set(code library)
  endif()
  # The shared headers are compiled against the platform layer, which compiles its own.
  if(NOT "${kind}_${code}" IN_LIST ORVIO_PCH_SHARED OR "OWN" IN_LIST ARGN OR target MATCHES "^platform(_ui)?$")
    target_precompile_headers(${target} PRIVATE ${ORVIO_PCH_DIR}/${kind}.h)
    return()
  endif()
  get_target_property(options ${target} COMPILE_OPTIONS)
  if(NOT options)
    set(options "")
  endif()
  # Named by the flags without the clone's own path (the source prefix map carries it): the same
  # header in another clone then has the same name, and the compiler cache serves its users.
  string(REPLACE "${CMAKE_SOURCE_DIR}" "" named "${options}")
  string(SHA1 flags "${named}")
  string(SUBSTRING ${flags} 0 8 flags)
  string(MAKE_C_IDENTIFIER "orvio_pch_${kind}_${code}_${flags}" donor)
  if(NOT TARGET ${donor})
    set(source ${CMAKE_BINARY_DIR}/pch/${donor}.cpp)
    # The users depend on the target, so a program is linked: it needs a main.
    file(CONFIGURE OUTPUT ${source} CONTENT "// Compiles the shared precompiled header.\nint main() { return 0; }\n")
    if(code STREQUAL "program")
      add_executable(${donor} EXCLUDE_FROM_ALL ${source})
    else()
      add_library(${donor} OBJECT EXCLUDE_FROM_ALL ${source})
    endif()
    set_target_properties(${donor} PROPERTIES UNITY_BUILD OFF AUTOMOC OFF)
    if(kind STREQUAL "qt")
      target_link_libraries(${donor} PRIVATE platform)
    elseif(kind STREQUAL "widgets")
      target_link_libraries(${donor} PRIVATE platform_ui)
    elseif(kind STREQUAL "test")
      target_link_libraries(${donor} PRIVATE platform orvio_test_support GTest::gtest)
    else()
      target_link_libraries(${donor} PRIVATE platform_ui orvio_test_support GTest::gtest)
    endif()
    target_compile_options(${donor} PRIVATE ${options})
    target_precompile_headers(${donor} PRIVATE ${ORVIO_PCH_DIR}/${kind}.h)
  endif()
  target_precompile_headers(${target} REUSE_FROM ${donor})
endfunction()

# orvio_mocs_without_pch(target): the target's collected moc file compiles without the precompiled
# header. In test targets it is mostly empty (their classes with signals sit in sources that
# include their own moc output), and loading the header costs more than compiling it. Only when
# the file is its own unit: orvio_batch_mocs() compiles it inside a unity batch instead.
function(orvio_mocs_without_pch target)
  get_target_property(dir ${target} BINARY_DIR)
  set_source_files_properties(${dir}/${target}_autogen/mocs_compilation.cpp TARGET_DIRECTORY ${target}
    PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
endfunction()

# Whether the list of libraries holds one of the view layer's.
function(orvio_uses_widgets out)
  set(found OFF)
  foreach(lib IN LISTS ARGN)
    if(lib IN_LIST ORVIO_WIDGET_LIBS)
      set(found ON)
    endif()
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# orvio_add_library(name DIRS dir... LIBS lib... [EXCLUDE dir...] [OWN_PCH | NO_PCH])
# A subsystem library built from every source below its folders, less those below EXCLUDE folders.
# OWN_PCH: the library's private flags define macros the shared precompiled header cannot take.
# NO_PCH: such a library whose sources fit in one unity batch; a header of its own would cost more
# to compile than it saves its one unit.
function(orvio_add_library name)
  cmake_parse_arguments(ARG "OWN_PCH;NO_PCH" "" "DIRS;LIBS;INCLUDES;EXCLUDE" ${ARGN})
  set(own)
  if(ARG_OWN_PCH)
    set(own OWN)
  endif()
  set(sources)
  foreach(dir IN LISTS ARG_DIRS)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS
      ${dir}/*.cpp ${dir}/*.c ${dir}/*.h ${dir}/*.hpp)
    list(APPEND sources ${found})
  endforeach()
  foreach(dir IN LISTS ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "^${dir}/")
  endforeach()
  add_library(${name} SHARED ${sources})
  target_include_directories(${name} PUBLIC ${ARG_DIRS} ${ARG_INCLUDES})
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
  orvio_uses_widgets(widgets ${ARG_LIBS})
  if(ARG_NO_PCH)
  elseif(widgets)
    orvio_precompile(${name} widgets ${own})
  else()
    orvio_precompile(${name} qt ${own})
  endif()
endfunction()

# The address checker's options added for the processes that start the web engine. The engine's
# library has no names for its own functions, so its leaks can only be told from ours by where they
# were allocated: the leak checker matches a suppression against every frame it keeps of an
# allocation, and our handlers run under the engine's frames (a page's signals). Kept to the
# allocating frame (the one that called the allocator), the engine's name matches the engine's own
# allocations and never an allocation our code makes while the engine calls it.
set(ORVIO_SANITIZE_WEB_ENGINE_OPTIONS ":new_delete_type_mismatch=0:malloc_context_size=2")

# orvio_add_tests(name DIRS dir... LIBS lib... [EXCLUDE dir...] [GUI] [WEB_ENGINE filter] [FULL_STACKS filter])
# One test executable per source folder; every test is registered with CTest. WEB_ENGINE names, as
# a test filter, the tests of the program that start the web engine. FULL_STACKS names the tests
# whose allocations the address checker follows through libraries built without frame pointers
# (slower), so that a leak suppression can name the library's own frames beneath them.
function(orvio_add_tests name)
  cmake_parse_arguments(ARG "GUI" "WEB_ENGINE;FULL_STACKS" "DIRS;LIBS;EXCLUDE" ${ARGN})
  set(sources)
  foreach(dir IN LISTS ARG_DIRS)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h)
    list(APPEND sources ${found})
  endforeach()
  foreach(dir IN LISTS ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "^${dir}/")
  endforeach()
  add_executable(${name} ${sources})
  if(ARG_GUI)
    target_link_libraries(${name} PRIVATE orvio_test_main_gui)
  else()
    target_link_libraries(${name} PRIVATE orvio_test_main)
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} orvio_test_support GTest::gtest)
  target_compile_options(${name} PRIVATE ${ORVIO_TEST_OPTIMIZATION})
  orvio_uses_widgets(widgets ${ARG_LIBS})
  if(widgets)
    orvio_precompile(${name} test-widgets)
  else()
    orvio_precompile(${name} test)
  endif()
  orvio_mocs_without_pch(${name})
  set(properties ENVIRONMENT "ORVIO_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
  if(ORVIO_SANITIZE AND (ARG_WEB_ENGINE OR ARG_FULL_STACKS))
    # When a page goes, the web engine deletes some of its own objects through a base of another
    # size; the address checker stops on that inside the library, so its check of delete sizes is
    # off for the tests that start the engine, and on for the rest of the program. Their leaks are
    # kept with the allocating frame alone (ORVIO_SANITIZE_WEB_ENGINE_OPTIONS).
    set(groups)
    if(ARG_WEB_ENGINE)
      list(APPEND groups "${ARG_WEB_ENGINE}")
    endif()
    if(ARG_FULL_STACKS)
      list(APPEND groups "${ARG_FULL_STACKS}")
    endif()
    list(JOIN groups ":" grouped)
    if(NOT ARG_WEB_ENGINE STREQUAL "*")
      gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
        WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
        TEST_FILTER "-${grouped}"
        PROPERTIES ${properties})
    endif()
    if(ARG_WEB_ENGINE)
      gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
        WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
        TEST_FILTER "${ARG_WEB_ENGINE}"
        PROPERTIES ${properties}
          ENVIRONMENT_MODIFICATION "ASAN_OPTIONS=string_append:${ORVIO_SANITIZE_WEB_ENGINE_OPTIONS}")
    endif()
    if(ARG_FULL_STACKS)
      gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
        WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
        TEST_FILTER "${ARG_FULL_STACKS}"
        PROPERTIES ${properties} ENVIRONMENT_MODIFICATION "ASAN_OPTIONS=string_append::fast_unwind_on_malloc=0")
    endif()
  else()
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
      WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
      PROPERTIES ${properties})
  endif()
endfunction()

# orvio_add_fuzzer(name SOURCES file... LIBS lib... [CORPUS dir])
# A fuzz target defines LLVMFuzzerTestOneInput. With ORVIO_FUZZ and clang it is a libFuzzer binary;
# otherwise it is linked with a replay driver that feeds it the corpus and a fixed series of
# pseudo-random inputs, and runs as an ordinary test.
function(orvio_add_fuzzer name)
  cmake_parse_arguments(ARG "" "CORPUS" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  # No fuzz target declares a class with signals: a moc step each would find nothing.
  set_target_properties(${name} PROPERTIES AUTOMOC OFF)
  if(ORVIO_FUZZ AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  else()
    # The replay driver is compiled once (tests/fuzz/CMakeLists.txt) and linked into each target.
    target_link_libraries(${name} PRIVATE orvio_fuzz_replay)
    add_test(NAME ${name} COMMAND ${name} ${ARG_CORPUS})
  endif()
endfunction()

# orvio_all_targets(OUT): every target defined under the source tree, folder by folder.
function(orvio_all_targets out)
  set(all)
  set(dirs ${CMAKE_SOURCE_DIR})
  while(dirs)
    list(POP_FRONT dirs dir)
    get_directory_property(subdirs DIRECTORY ${dir} SUBDIRECTORIES)
    list(APPEND dirs ${subdirs})
    get_directory_property(targets DIRECTORY ${dir} BUILDSYSTEM_TARGETS)
    list(APPEND all ${targets})
  endwhile()
  set(${out} ${all} PARENT_SCOPE)
endfunction()

# orvio_cheap_moc(): AUTOMOC of every target runs moc through cmake/moc-own-includes.sh.in, which
# leaves out the system include folders (the generated code is the same, at a thirtieth of the
# time). Call it once every target is defined.
option(ORVIO_MOC_OWN_INCLUDES "Run moc on the project's include folders only" ON)
function(orvio_cheap_moc)
  if(NOT ORVIO_MOC_OWN_INCLUDES)
    return()
  endif()
  get_target_property(moc Qt6::moc IMPORTED_LOCATION)
  if(NOT moc)
    get_target_property(moc Qt6::moc LOCATION)
  endif()
  set(ORVIO_MOC ${moc})
  set(wrapper ${CMAKE_BINARY_DIR}/moc-own-includes.sh)
  configure_file(${CMAKE_SOURCE_DIR}/cmake/moc-own-includes.sh.in ${wrapper} @ONLY)
  orvio_all_targets(targets)
  foreach(target IN LISTS targets)
    get_target_property(automoc ${target} AUTOMOC)
    if(automoc)
      set_target_properties(${target} PROPERTIES AUTOMOC_EXECUTABLE ${wrapper})
    endif()
  endforeach()
endfunction()

# orvio_batch_mocs(): every target's collected moc file (mocs_compilation.cpp, which AUTOMOC
# writes at build time and CMake compiles as a unit of its own) is compiled in the target's last
# unity batch, through a source written here that includes it. A unit of its own pays the fixed
# cost of a unit again (4 s with a library's precompiled header) for what is mostly a few
# kilobytes of tables. Call it once every target is defined.
option(ORVIO_BATCH_MOCS "Compile each target's collected moc file in its unity batches" ON)
function(orvio_batch_mocs)
  if(NOT ORVIO_UNITY OR NOT ORVIO_BATCH_MOCS)
    return()
  endif()
  orvio_all_targets(targets)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(EXECUTABLE|SHARED_LIBRARY|STATIC_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
      continue()
    endif()
    get_target_property(automoc ${target} AUTOMOC)
    get_target_property(unity ${target} UNITY_BUILD)
    if(NOT automoc OR NOT unity)
      continue()
    endif()
    get_target_property(binary ${target} BINARY_DIR)
    set(collected ${binary}/${target}_autogen/mocs_compilation.cpp)
    # Included by a relative name: the wrapper's text stays free of the build folder's path.
    set(batched ${binary}/${target}_autogen_batched.cpp)
    file(CONFIGURE OUTPUT ${batched} CONTENT "// The collected moc file, compiled in a unity batch.\n#include \"${target}_autogen/mocs_compilation.cpp\"\n")
    target_sources(${target} PRIVATE ${batched})
    set_source_files_properties(${collected} TARGET_DIRECTORY ${target} PROPERTIES HEADER_FILE_ONLY ON)
  endforeach()
endfunction()
