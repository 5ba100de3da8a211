# Compiler settings and the helpers every library folder uses.

set(CMAKE_CXX_STANDARD 23)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)
if(TAVIX_SHARED)
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  set(TAVIX_LIBRARY_KIND SHARED)
else()
  set(CMAKE_POSITION_INDEPENDENT_CODE OFF)
  set(TAVIX_LIBRARY_KIND STATIC)
endif()

# ccache with paths made relative to the checkout, so a fresh clone in another
# folder reuses the cache of an earlier build.
find_program(TAVIX_CCACHE ccache)
if(TAVIX_CCACHE)
  set(_launcher ${CMAKE_COMMAND} -E env CCACHE_BASEDIR=${CMAKE_SOURCE_DIR} CCACHE_NOHASHDIR=1 ${TAVIX_CCACHE})
  set(CMAKE_C_COMPILER_LAUNCHER ${_launcher})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${_launcher})
endif()

# LLVM's linker links the large sanitized programs in a fraction of the CPU
# time of the GNU linker (tools/setup installs it; without it the default
# linker is used).
find_program(TAVIX_LLD ld.lld)
if(TAVIX_LLD)
  add_link_options(-fuse-ld=lld)
endif()

# A sanitized test program links in well over a gigabyte of memory, and a
# build links dozens of them at its end: as many links at once as there are
# cores runs a two-gigabyte-per-core machine out of memory. Links share a
# pool sized by the memory (one per 3 GiB); compiles keep every core.
cmake_host_system_information(RESULT _tavix_mem_mib QUERY TOTAL_PHYSICAL_MEMORY)
math(EXPR _tavix_links "${_tavix_mem_mib} / 3072")
if(_tavix_links LESS 1)
  set(_tavix_links 1)
endif()
# Several builds sharing one machine each take fewer.
set(TAVIX_LINK_JOBS "" CACHE STRING "Links at once (empty: one per 3 GiB of memory)")
if(TAVIX_LINK_JOBS)
  set(_tavix_links ${TAVIX_LINK_JOBS})
endif()
set_property(GLOBAL APPEND PROPERTY JOB_POOLS tavix_link=${_tavix_links})
set(CMAKE_JOB_POOL_LINK tavix_link)

# Warnings for our own code only (the ImGui target sets its own). g++ 12
# reports std::string operations inlined from the standard library as
# "maybe uninitialized" and as overlapping copies ("restrict") in optimised
# builds, known false positives of that release, so those two are off.
set(TAVIX_WARNINGS -Wall -Wextra -Wpedantic -Wno-missing-field-initializers
  -Wno-maybe-uninitialized -Wno-restrict)

if(TAVIX_SANITIZE)
  set(_san -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  # -O1 keeps sanitized tests quick; it comes after the build type's -O0.
  add_compile_options(${_san} -O1)
  # Line tables are all a sanitizer report needs; full debug information
  # made a sanitized tree several times larger and its links slower.
  add_compile_options(-g1)
  add_link_options(${_san})
endif()

if(TAVIX_FUZZ)
  # g++ coverage hooks for libFuzzer: an edge hook (turned into libFuzzer's
  # 8-bit counters by fuzz/coverage_shim.cpp) and comparison hooks.
  add_compile_options(-fsanitize-coverage=trace-pc,trace-cmp)
endif()

# Unity builds: the sources of each library and of each test program are
# compiled in batches of up to TAVIX_UNITY_BATCH files, one compiler run per
# batch, so the headers every file of a folder includes (the engine's,
# GoogleTest, the JSON library) are parsed and their templates instantiated
# once per batch instead of once per file. A batch is its files included one
# after the other, so cmake/unity_groups.py reads the files at configure time
# and never puts two files in one batch that both define a name with internal
# linkage (anonymous namespaces, static, namespace-scope const); files that
# define macros are compiled alone. After adding a helper whose name another
# file of the folder also uses, configure again (the batches are chosen at
# configure time). A file the reading gets wrong is left out with
#   set_source_files_properties(x.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
# in its folder's CMakeLists.txt, a whole library or test program with
# NO_UNITY in its tavix_library/tavix_test call. Files with compile options
# or definitions of their own are left out by CMake itself.
# -DTAVIX_UNITY=OFF compiles every file alone (to check that each file
# includes what it uses).
option(TAVIX_UNITY "Compile each library's and test program's sources in batches" ON)
set(TAVIX_UNITY_BATCH 8 CACHE STRING "Source files per unity batch at most")
if(TAVIX_UNITY)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
endif()

function(_tavix_unity target no_unity)
  if(TAVIX_UNITY AND NOT no_unity)
    # At the end of the folder's CMakeLists.txt, so that the properties it
    # sets on single files after this call count.
    # (EVAL: a deferred call's arguments are read when it runs.)
    cmake_language(EVAL CODE "cmake_language(DEFER CALL _tavix_unity_batches [[${target}]])")
  endif()
endfunction()

# The batches are our own files, each including its sources by their paths
# from the top of the checkout (#include "sheet/engine/x.cpp"), so the same
# sources in another checkout make the same batch files and ccache serves
# them; the sources stay in the target as headers.
function(_tavix_unity_batches target)
  get_target_property(_sources ${target} SOURCES)
  set(_files "")
  foreach(_s IN LISTS _sources)
    set(_alone FALSE)
    foreach(_p SKIP_UNITY_BUILD_INCLUSION GENERATED HEADER_FILE_ONLY COMPILE_OPTIONS COMPILE_DEFINITIONS
               COMPILE_FLAGS INCLUDE_DIRECTORIES)
      get_source_file_property(_v ${_s} ${_p})
      if(_v)
        set(_alone TRUE)
      endif()
    endforeach()
    cmake_path(ABSOLUTE_PATH _s BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} NORMALIZE OUTPUT_VARIABLE _abs)
    cmake_path(IS_PREFIX PROJECT_SOURCE_DIR "${_abs}" NORMALIZE _inside)
    if(NOT _alone AND _inside)
      list(APPEND _files ${_abs})
    endif()
  endforeach()
  if(NOT _files)
    return()
  endif()
  execute_process(COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/cmake/unity_groups.py
      ${TAVIX_UNITY_BATCH} ${_files}
    OUTPUT_VARIABLE _groups RESULT_VARIABLE _rc)
  if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "cmake/unity_groups.py failed for ${target}")
  endif()
  string(REPLACE "\n" ";" _groups "${_groups}")
  set(_indices "")
  foreach(_line IN LISTS _groups)
    if(_line MATCHES "^([0-9]+)\t(.+)$")
      set(_i ${CMAKE_MATCH_1})
      set(_abs ${CMAKE_MATCH_2})
      cmake_path(RELATIVE_PATH _abs BASE_DIRECTORY ${PROJECT_SOURCE_DIR} OUTPUT_VARIABLE _rel)
      if(NOT DEFINED _batch_${_i})
        list(APPEND _indices ${_i})
        set(_batch_${_i} "// Generated by cmake/Tavix.cmake: one unity batch of ${target}.\n")
      endif()
      string(APPEND _batch_${_i} "#include \"${_rel}\"\n")
      set_source_files_properties(${_abs} PROPERTIES HEADER_FILE_ONLY ON)
    endif()
  endforeach()
  foreach(_i IN LISTS _indices)
    set(_out ${CMAKE_CURRENT_BINARY_DIR}/unity/${target}_${_i}.cpp)
    file(CONFIGURE OUTPUT ${_out} CONTENT "${_batch_${_i}}" @ONLY)
    target_sources(${target} PRIVATE ${_out})
  endforeach()
endfunction()

# tavix_library(<target> [NO_UNITY] SOURCES ... [DEPS ...] [PRIVATE_DEPS ...])
# One library per folder (static, or shared with TAVIX_SHARED); headers are included as "sheet/core/value.h"
# from the top of the checkout.
function(tavix_library target)
  cmake_parse_arguments(ARG "NO_UNITY" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${target} ${TAVIX_LIBRARY_KIND} ${ARG_SOURCES})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_options(${target} PRIVATE ${TAVIX_WARNINGS})
  target_link_libraries(${target} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  _tavix_unity(${target} "${ARG_NO_UNITY}")
endfunction()

# tavix_test(<target> [NO_UNITY] SOURCES ... DEPS ... [PROPERTIES ...])
# A GoogleTest executable whose cases CTest lists one by one.
function(tavix_test target)
  if(NOT TAVIX_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "NO_UNITY" "" "SOURCES;DEPS;PROPERTIES" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_compile_options(${target} PRIVATE ${TAVIX_WARNINGS})
  _tavix_unity(${target} "${ARG_NO_UNITY}")
  target_link_libraries(${target} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    TEST_PREFIX "${target}." PROPERTIES ${ARG_PROPERTIES})
endfunction()

# tavix_bench(<target> SOURCES ... DEPS ... [SMOKE_ARGS ...])
# A Google Benchmark program. CTest runs it once at a tiny size only to prove
# it works; speed is measured with tools/bench on a Release build.
function(tavix_bench target)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;SMOKE_ARGS" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_compile_options(${target} PRIVATE ${TAVIX_WARNINGS})
  target_link_libraries(${target} PRIVATE ${ARG_DEPS} benchmark::benchmark)
  if(TAVIX_TESTS)
    add_test(NAME bench.${target} COMMAND ${target} --benchmark_min_time=0 ${ARG_SMOKE_ARGS})
    set_tests_properties(bench.${target} PROPERTIES ENVIRONMENT "TAVIX_BENCH_SMOKE=1" LABELS bench)
  endif()
endfunction()
