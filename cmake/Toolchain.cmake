# Compiler cache and fast linker when the machine has them.
find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  set(CMAKE_C_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env CCACHE_BASEDIR=${CMAKE_SOURCE_DIR} CCACHE_NOHASHDIR=1 CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime ${CCACHE_PROGRAM})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CMAKE_C_COMPILER_LAUNCHER})
endif()
# __FILE__ (every test assertion) names a source from the top of the tree, not by the clone's
# path: the same code elsewhere preprocesses alike, and the cache, which leaves the map's value
# out of its key, serves it.
add_compile_options(-fmacro-prefix-map=${CMAKE_SOURCE_DIR}/=)

find_program(MOLD_PROGRAM mold)
if(MOLD_PROGRAM)
  add_link_options(-fuse-ld=mold)
endif()

add_compile_options(-Wall -Wextra)

# A library's calls to its own functions are bound when it is linked, not through its PLT or GOT:
# a third fewer symbol look-ups when the application loads, and fewer slots left to bind. Nothing
# here replaces a library's function with a program's own (only inline and template copies are
# shared), and the programs are position-independent, so a function's address agrees either way.
string(APPEND CMAKE_SHARED_LINKER_FLAGS " -Wl,-Bsymbolic-functions")
# The calls left (into Qt and the other libraries) are bound when a library loads rather than at
# their first run, which would otherwise fall inside the first tap on each screen.
add_link_options(LINKER:-z,now)

# ThreadSanitizer build for the thread tests (build it in its own folder, e.g. build-tsan/).
option(ORVIO_TSAN "Build with ThreadSanitizer" OFF)
if(ORVIO_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

# AddressSanitizer and UndefinedBehaviorSanitizer for the whole tree (its own folder: bench/sanitize.sh).
option(ORVIO_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(ORVIO_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# Fuzz builds (clang): every library a fuzz target reaches is instrumented for coverage and the
# sanitizers, not only the target's own file. ORVIO_FUZZ is declared before this file is read.
if(ORVIO_FUZZ AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
