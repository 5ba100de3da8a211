# Compiler settings and the helpers every library folder uses.

set(CMAKE_CXX_STANDARD 23)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)
if(TAVIX_SHARED)
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  set(TAVIX_LIBRARY_KIND SHARED)
  # A shared library calls its own functions directly, as the same code does
  # linked statically: the copies of inline and template functions a test
  # program compiles without optimisation do not replace the library's own.
  add_link_options($<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,SHARED_LIBRARY>:LINKER:-Bsymbolic-functions>)
else()
  set(CMAKE_POSITION_INDEPENDENT_CODE OFF)
  set(TAVIX_LIBRARY_KIND STATIC)
endif()

# ccache with paths made relative to the checkout, so a fresh clone in another
# folder reuses the cache of an earlier build.
find_program(TAVIX_CCACHE ccache)
if(TAVIX_CCACHE)
  # A precompiled header's .gch differs from build to build, so ccache is
  # told to hash the .gch.sum beside it instead (tavix_precompiled_headers
  # writes it from the header's inputs).
  set(_launcher ${CMAKE_COMMAND} -E env CCACHE_BASEDIR=${CMAKE_SOURCE_DIR} CCACHE_NOHASHDIR=1
    CCACHE_SLOPPINESS=pch_defines,time_macros,pch_external_checksum ${TAVIX_CCACHE})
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

# A program's shared libraries are searched in the order it names them for
# every symbol the dynamic loader binds at start, and most of those are the
# C and C++ runtimes' own: named first, they are found after a look into
# three libraries instead of thirty (a sixth of the loader's work at each
# start of the program). Sanitized builds keep the default order: their
# runtime must come first.
if(NOT TAVIX_SANITIZE AND NOT TAVIX_FUZZ)
  add_link_options("$<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:LINKER:--push-state,--no-as-needed;-lstdc++;-l:libm.so.6;-l:libc.so.6;-l:libgcc_s.so.1;LINKER:--pop-state>")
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
  # The cell store's packed slots hide their pointers from LeakSanitizer;
  # with this every translation unit (the benchmarks' too, compiled without
  # the sanitizers) marks the blocks they hold (sheet/model/cell_store.h).
  add_compile_definitions(TAVIX_PACKED_SLOT_LEAK_CHECK)
  # The test programs and benchmarks are compiled without optimisation (the
  # libraries they test keep -O1): most of a test file is GoogleTest's
  # expanded assertions, whose optimisation took half of each test batch's
  # compile time, while the cases spend their time in the libraries. The
  # sanitizers check the test code just the same.
  set(TAVIX_TEST_OPTIONS -O0)
  # The Google Benchmark programs run here only once, at a tiny size, to
  # prove they work: their own code (loops around the library calls they
  # time) is compiled without the sanitizers, which cost a third of its
  # compile time. The libraries they call keep their checks, and the
  # programs still link the sanitizer runtimes first, as those libraries
  # need.
  set(TAVIX_BENCH_OPTIONS -O0 -fno-sanitize=address,undefined)
else()
  set(TAVIX_TEST_OPTIONS "")
  set(TAVIX_BENCH_OPTIONS "")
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

# Precompiled headers: the heavy headers nearly every test file includes
# (GoogleTest, GoogleMock and the standard library's) are parsed once, by a
# small program of their own (tavix_test_pch), and every test program reuses
# that header. With TAVIX_UNITY off (the build that checks every file
# includes what it uses) there are none.
option(TAVIX_PCH "Precompile the headers the test programs and the JSON-using libraries include" ON)
set(TAVIX_TEST_PCH_HEADERS <gmock/gmock.h> <gtest/gtest.h> <algorithm> <array> <cstdint> <cstring> <expected>
  <filesystem> <fstream> <functional> <map> <memory> <optional> <set> <span> <sstream> <string>
  <string_view> <unordered_map> <utility> <variant> <vector>)

# ccache hashes <gch>.sum in place of the .gch: the headers' names, the
# compiler's version and flags and the GoogleTest version stand for what
# the .gch is made of.
function(_tavix_pch_checksum target headers)
  get_target_property(_options ${target} COMPILE_OPTIONS)
  set(_headers "")
  foreach(_h gtest/gtest.h gmock/gmock.h gtest/internal/gtest-port.h)
    find_file(_path_${_h} ${_h} PATHS ${GTEST_INCLUDE_DIRS} NO_CACHE)
    if(_path_${_h})
      file(MD5 ${_path_${_h}} _h_sum)
      list(APPEND _headers ${_h_sum})
    endif()
  endforeach()
  string(MD5 _sum "${headers};${_headers};${_options};${CMAKE_CXX_COMPILER_ID};${CMAKE_CXX_COMPILER_VERSION};\
${CMAKE_CXX_FLAGS};${CMAKE_BUILD_TYPE};${CMAKE_POSITION_INDEPENDENT_CODE};${TAVIX_WARNINGS}")
  get_target_property(_dir ${target} BINARY_DIR)
  file(CONFIGURE OUTPUT ${_dir}/CMakeFiles/${target}.dir/cmake_pch.hxx.gch.sum CONTENT "${_sum}\n" @ONLY)
endfunction()

# Called once, after GoogleTest is found: the header of every test program
# (tavix_test_pch) and of those whose libraries use the JSON library
# (tavix_test_json_pch).
function(tavix_test_pch)
  if(NOT TAVIX_TESTS OR NOT TAVIX_PCH OR NOT TAVIX_UNITY)
    return()
  endif()
  foreach(_pch tavix_test_pch tavix_test_json_pch)
    set(_headers ${TAVIX_TEST_PCH_HEADERS})
    if(_pch STREQUAL "tavix_test_json_pch")
      list(APPEND _headers <nlohmann/json.hpp>)
    endif()
    add_executable(${_pch} ${PROJECT_SOURCE_DIR}/cmake/pch_main.cpp)
    target_compile_options(${_pch} PRIVATE ${TAVIX_WARNINGS} ${TAVIX_TEST_OPTIONS})
    target_link_libraries(${_pch} PRIVATE GTest::gtest GTest::gmock)
    target_precompile_headers(${_pch} PRIVATE ${_headers})
    _tavix_pch_checksum(${_pch} "${_headers}")
  endforeach()
endfunction()

# The libraries that use the JSON library (the spreadsheet engine and what
# is built on it) share one precompiled <nlohmann/json.hpp>: parsing it is a
# good part of each of their batches.
set(TAVIX_LIBRARY_PCH_HEADERS <nlohmann/json.hpp>)
function(_tavix_library_pch target)
  if(NOT TARGET tavix_library_pch)
    # An object library: a shared one would define tavix_library_pch_EXPORTS
    # when precompiling, and GCC refuses the header where that is undefined.
    add_library(tavix_library_pch OBJECT ${PROJECT_SOURCE_DIR}/cmake/pch_stub.cpp)
    target_compile_options(tavix_library_pch PRIVATE ${TAVIX_WARNINGS})
    target_precompile_headers(tavix_library_pch PRIVATE ${TAVIX_LIBRARY_PCH_HEADERS})
    _tavix_pch_checksum(tavix_library_pch "${TAVIX_LIBRARY_PCH_HEADERS}")
  endif()
  target_precompile_headers(${target} REUSE_FROM tavix_library_pch)
endfunction()

# Whether a library's headers or sources use the JSON library: it names it,
# or a library whose headers do, among its dependencies. Sets the target's
# TAVIX_JSON_HEADERS (its public headers include it) and TAVIX_JSON (it
# uses it at all).
function(_tavix_json_use target public private)
  set(_headers FALSE)
  set(_any FALSE)
  foreach(_d IN LISTS public private)
    set(_json FALSE)
    if(_d STREQUAL "nlohmann_json::nlohmann_json")
      set(_json TRUE)
    elseif(TARGET ${_d})
      get_target_property(_imported ${_d} IMPORTED)
      if(NOT _imported)
        get_target_property(_json ${_d} TAVIX_JSON_HEADERS)
      endif()
    endif()
    if(_json)
      set(_any TRUE)
      if(_d IN_LIST public)
        set(_headers TRUE)
      endif()
    endif()
  endforeach()
  set_target_properties(${target} PROPERTIES TAVIX_JSON_HEADERS ${_headers} TAVIX_JSON ${_any})
endfunction()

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
  # The files offered for batching, one a line, for tools/unity-report.
  list(JOIN _files "\n" _list)
  file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/unity/${target}.files CONTENT "${_list}\n" @ONLY)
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
  _tavix_json_use(${target} "${ARG_DEPS}" "${ARG_PRIVATE_DEPS}")
  get_target_property(_json ${target} TAVIX_JSON)
  if(_json AND TAVIX_PCH AND TAVIX_UNITY)
    _tavix_library_pch(${target})
  endif()
endfunction()

# tavix_test(<target> [NO_UNITY] SOURCES ... DEPS ... [DEFINITIONS ...] [PROPERTIES ...])
# A GoogleTest executable whose cases CTest lists one by one. DEFINITIONS
# are its compile definitions (where its fixtures are, say).
function(tavix_test target)
  if(NOT TAVIX_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "NO_UNITY" "" "SOURCES;DEPS;DEFINITIONS;PROPERTIES" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_compile_options(${target} PRIVATE ${TAVIX_WARNINGS} ${TAVIX_TEST_OPTIONS})
  if(ARG_DEFINITIONS)
    target_compile_definitions(${target} PRIVATE ${ARG_DEFINITIONS})
  endif()
  _tavix_unity(${target} "${ARG_NO_UNITY}")
  target_link_libraries(${target} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  if(TARGET tavix_test_pch)
    set(_pch tavix_test_pch)
    foreach(_d IN LISTS ARG_DEPS)
      if(TARGET ${_d})
        get_target_property(_imported ${_d} IMPORTED)
        if(NOT _imported)
          get_target_property(_json ${_d} TAVIX_JSON)
          if(_json)
            set(_pch tavix_test_json_pch)
          endif()
        endif()
      endif()
    endforeach()
    target_precompile_headers(${target} REUSE_FROM ${_pch})
  endif()
  if(ARG_PROPERTIES)
    # Programs with properties of their own (a display, a time limit, running
    # alone) keep one CTest test per case, each in a process of its own.
    gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
      TEST_PREFIX "${target}." PROPERTIES ${ARG_PROPERTIES})
  else()
    _tavix_test_shards(${target} "${ARG_SOURCES}")
  endif()
endfunction()

# A sanitized test program takes about a third of a CPU-second to start (it
# loads dozens of sanitized shared libraries), more than most of its cases
# take to run: one process per case made the test run cost eight times the
# CPU of the cases themselves. So a program runs as a few CTest tests, each
# one GoogleTest shard of its cases (a shard per TAVIX_TEST_FILES_PER_SHARD
# test files, at most TAVIX_TEST_SHARDS), named <target>.shard<i>; a failing
# shard prints only its failures. To run one case: the program with
# --gtest_filter.
set(TAVIX_TEST_SHARDS 8 CACHE STRING "CTest tests per test program at most")
set(TAVIX_TEST_FILES_PER_SHARD 8 CACHE STRING "Test files per CTest shard")
function(_tavix_test_shards target sources)
  list(LENGTH sources _files)
  math(EXPR _n "(${_files} + ${TAVIX_TEST_FILES_PER_SHARD} - 1) / ${TAVIX_TEST_FILES_PER_SHARD}")
  if(_n GREATER TAVIX_TEST_SHARDS)
    set(_n ${TAVIX_TEST_SHARDS})
  endif()
  if(_n LESS 1)
    set(_n 1)
  endif()
  math(EXPR _last "${_n} - 1")
  foreach(_i RANGE ${_last})
    add_test(NAME ${target}.shard${_i} COMMAND ${target})
    set_tests_properties(${target}.shard${_i} PROPERTIES
      ENVIRONMENT "GTEST_TOTAL_SHARDS=${_n};GTEST_SHARD_INDEX=${_i};GTEST_BRIEF=1")
  endforeach()
endfunction()

# tavix_bench(<name> SOURCES ... DEPS ... [DEFINITIONS ...] [SMOKE_ARGS ...])
# A Google Benchmark file (or files). CTest runs its benchmarks once at a tiny
# size (test bench.<name>) only to prove they work; speed is measured with
# tools/bench on a Release build.
# The files of one area (the first DEPS library's top folder: sheet, word,
# src, common) join one program, bench_<area>, compiled in unity batches and
# linked once, and the smoke test runs that program with a filter of the
# file's own benchmarks (the names it gives BENCHMARK and BENCHMARK_CAPTURE).
# Each file still ends in BENCHMARK_MAIN(); the joined program takes its one
# main from benchmark_main (bench/joined_main.h). A file with a main of its
# own or that replaces operator new (alloc_counter.h) stays a program of its
# own, named <name>. DEFINITIONS are compile definitions; in a joined
# program they hold for all its files.
function(tavix_bench target)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;DEFINITIONS;SMOKE_ARGS" ${ARGN})
  set(_own FALSE)
  set(_names "")
  set(_abs_sources "")
  foreach(_s IN LISTS ARG_SOURCES)
    cmake_path(ABSOLUTE_PATH _s BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} NORMALIZE OUTPUT_VARIABLE _abs)
    list(APPEND _abs_sources ${_abs})
    file(READ ${_abs} _text)
    if(_text MATCHES "int[ \t\n]+main[ \t\n]*\\(" OR _text MATCHES "operator[ \t]+new" OR _text MATCHES "alloc_counter\\.h")
      set(_own TRUE)
    endif()
    string(REGEX MATCHALL "BENCHMARK(_CAPTURE|_TEMPLATE[0-9]*)?\\([ \t\n]*[A-Za-z_0-9]+" _regs "${_text}")
    foreach(_r IN LISTS _regs)
      string(REGEX REPLACE "^.*\\([ \t\n]*" "" _n "${_r}")
      list(APPEND _names ${_n})
    endforeach()
  endforeach()
  if(_own)
    add_executable(${target} ${_abs_sources})
    target_compile_options(${target} PRIVATE ${TAVIX_WARNINGS} ${TAVIX_BENCH_OPTIONS})
    target_compile_definitions(${target} PRIVATE ${ARG_DEFINITIONS})
    target_link_libraries(${target} PRIVATE ${ARG_DEPS} benchmark::benchmark)
    set(_program ${target})
    set(_filter "")
  else()
    list(GET ARG_DEPS 0 _first)
    string(REGEX MATCH "^[a-z]+" _area "${_first}")
    set(_program bench_${_area})
    get_property(_programs GLOBAL PROPERTY TAVIX_BENCH_PROGRAMS)
    if(NOT _program IN_LIST _programs)
      set_property(GLOBAL APPEND PROPERTY TAVIX_BENCH_PROGRAMS ${_program})
    endif()
    get_property(_deferred GLOBAL PROPERTY TAVIX_BENCH_DEFERRED)
    if(NOT _deferred)
      set_property(GLOBAL PROPERTY TAVIX_BENCH_DEFERRED TRUE)
      cmake_language(DEFER CALL _tavix_bench_programs)
    endif()
    set_property(GLOBAL APPEND PROPERTY TAVIX_BENCH_${_program}_SOURCES ${_abs_sources})
    set_property(GLOBAL APPEND PROPERTY TAVIX_BENCH_${_program}_DEPS ${ARG_DEPS})
    set_property(GLOBAL APPEND PROPERTY TAVIX_BENCH_${_program}_DEFINITIONS ${ARG_DEFINITIONS})
    if(NOT _names)
      message(FATAL_ERROR "tavix_bench(${target}): no BENCHMARK(...) or BENCHMARK_CAPTURE(...) in ${ARG_SOURCES}")
    endif()
    list(REMOVE_DUPLICATES _names)
    list(JOIN _names "|" _alternatives)
    set(_filter "--benchmark_filter=^(${_alternatives})([/<]|$)")
  endif()
  if(TAVIX_TESTS)
    add_test(NAME bench.${target} COMMAND ${_program} --benchmark_min_time=0 ${_filter} ${ARG_SMOKE_ARGS})
    # A filter that matches nothing runs nothing and still exits 0.
    set_tests_properties(bench.${target} PROPERTIES ENVIRONMENT "TAVIX_BENCH_SMOKE=1" LABELS bench
      FAIL_REGULAR_EXPRESSION "Failed to match any benchmarks")
  endif()
endfunction()

# At the end of bench/CMakeLists.txt: the joined programs, from what the
# tavix_bench calls gathered.
function(_tavix_bench_programs)
  get_property(_programs GLOBAL PROPERTY TAVIX_BENCH_PROGRAMS)
  foreach(_program IN LISTS _programs)
    get_property(_sources GLOBAL PROPERTY TAVIX_BENCH_${_program}_SOURCES)
    get_property(_deps GLOBAL PROPERTY TAVIX_BENCH_${_program}_DEPS)
    get_property(_definitions GLOBAL PROPERTY TAVIX_BENCH_${_program}_DEFINITIONS)
    list(REMOVE_DUPLICATES _deps)
    list(REMOVE_DUPLICATES _definitions)
    add_executable(${_program} ${_sources})
    target_compile_options(${_program} PRIVATE ${TAVIX_WARNINGS} ${TAVIX_BENCH_OPTIONS}
      "SHELL:-include ${PROJECT_SOURCE_DIR}/bench/joined_main.h")
    target_compile_definitions(${_program} PRIVATE ${_definitions})
    target_link_libraries(${_program} PRIVATE ${_deps} benchmark::benchmark_main)
    if(TAVIX_UNITY)
      _tavix_unity_batches(${_program})
    endif()
  endforeach()
endfunction()
