# Helpers that keep every module's CMakeLists.txt to a few lines.

set(VELMOTH_ROOT ${CMAKE_SOURCE_DIR})

function(velmoth_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
  # Warnings fail the g++ builds every developer and CI make; clang (the fuzz build) sees
  # a few more kinds and reports them without stopping.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  # g++ 12 at -O2 and above reports impossible overlaps and overflows inside libstdc++'s
  # own string and vector code (-Wrestrict, -Wstringop-overflow false positives on
  # std::string operator+ and vector::insert); they are not ours to fix.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE -Wno-restrict -Wno-stringop-overflow)
  endif()
endfunction()

add_library(velmoth_options INTERFACE)
target_include_directories(velmoth_options INTERFACE ${VELMOTH_ROOT})
# Single-precision expressions are evaluated in the order they are written.
target_compile_options(velmoth_options INTERFACE -ffp-contract=off)
# Undefined behaviour includes float-to-integer conversions out of range (a number from a
# file stored into an int): neither compiler counts those as "undefined" by default.
if(VELMOTH_SANITIZE)
  target_compile_options(velmoth_options INTERFACE -fsanitize=address,undefined,float-cast-overflow
    -fno-omit-frame-pointer -fno-sanitize-recover=undefined,float-cast-overflow)
  target_link_options(velmoth_options INTERFACE -fsanitize=address,undefined,float-cast-overflow)
endif()
# ThreadSanitizer cannot be combined with AddressSanitizer: a build of its own.
if(VELMOTH_TSAN)
  target_compile_options(velmoth_options INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
  target_link_options(velmoth_options INTERFACE -fsanitize=thread)
endif()
# Fuzz builds (clang): every library is instrumented for libFuzzer; the fuzz targets link
# libFuzzer's main themselves.
if(VELMOTH_FUZZ)
  # clang 14 cannot emit the function-type check's prologue for coroutines ("cannot
  # represent a difference across sections"); the rest of the undefined-behaviour checks stay.
  target_compile_options(velmoth_options INTERFACE
    -fsanitize=fuzzer-no-link,address,undefined,float-cast-overflow -fno-sanitize=function
    -fno-omit-frame-pointer -fno-sanitize-recover=undefined,float-cast-overflow)
  target_link_options(velmoth_options INTERFACE -fsanitize=address,undefined,float-cast-overflow)
endif()
target_link_libraries(velmoth_options INTERFACE velmoth_thirdparty)

# velmoth_add_module_dirs(<folder>): add every direct sub-folder that has a CMakeLists.txt,
# in the order listed in <folder>/ORDER when present (one name a line), then the rest
# alphabetically.
function(velmoth_add_module_dirs parent)
  set(base ${VELMOTH_ROOT}/${parent})
  if(NOT IS_DIRECTORY ${base})
    return()
  endif()
  if(EXISTS ${base}/CMakeLists.txt)
    add_subdirectory(${base} ${CMAKE_BINARY_DIR}/${parent})
    return()
  endif()
  set(ordered)
  if(EXISTS ${base}/ORDER)
    file(STRINGS ${base}/ORDER ordered)
  endif()
  file(GLOB children RELATIVE ${base} ${base}/*)
  list(SORT children)
  foreach(child IN LISTS children)
    if(NOT child IN_LIST ordered)
      list(APPEND ordered ${child})
    endif()
  endforeach()
  foreach(child IN LISTS ordered)
    if(EXISTS ${base}/${child}/CMakeLists.txt)
      add_subdirectory(${base}/${child} ${CMAKE_BINARY_DIR}/${parent}/${child})
    endif()
  endforeach()
endfunction()

# velmoth_library(<name> [DEPS ...] [SOURCES_FROM dirs...]): a static library made of every
# .cpp in the current folder (and the listed extra folders).
function(velmoth_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;EXTRA_DIRS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(dir IN LISTS ARG_EXTRA_DIRS)
    file(GLOB more CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp)
    list(APPEND sources ${more})
  endforeach()
  if(sources)
    add_library(${name} STATIC ${sources})
    velmoth_warnings(${name})
    target_link_libraries(${name} PUBLIC velmoth_options ${ARG_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE velmoth_options ${ARG_DEPS})
  endif()
endfunction()

# velmoth_test(<name> DEPS ...): one GoogleTest executable of every *.cpp in the current
# folder, registered with CTest test by test.
function(velmoth_test name)
  cmake_parse_arguments(ARG "" "" "DEPS;LABELS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${name} ${sources})
  velmoth_warnings(${name})
  target_link_libraries(${name} PRIVATE velmoth_options ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE VELMOTH_SOURCE_DIR="${VELMOTH_ROOT}")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "VELMOTH_ASSETS=${VELMOTH_ROOT}/assets" LABELS "${ARG_LABELS}")
endfunction()

# velmoth_bench(<name> DEPS ...): one Google Benchmark executable of every *.cpp here.
function(velmoth_bench name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${name} ${sources})
  velmoth_warnings(${name})
  target_link_libraries(${name} PRIVATE velmoth_options ${ARG_DEPS} benchmark::benchmark benchmark::benchmark_main)
  target_compile_definitions(${name} PRIVATE VELMOTH_SOURCE_DIR="${VELMOTH_ROOT}")
  set_property(GLOBAL APPEND PROPERTY VELMOTH_BENCHES ${name})
endfunction()

# Adds every sub-folder of the current folder that has a CMakeLists.txt, in name order;
# for folders that only group modules (tests/engine, bench/src, ...).
macro(velmoth_add_subdirs)
  file(GLOB _velmoth_children RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT _velmoth_children)
  foreach(_velmoth_child IN LISTS _velmoth_children)
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${_velmoth_child}/CMakeLists.txt)
      add_subdirectory(${_velmoth_child})
    endif()
  endforeach()
endmacro()

# velmoth_check_headers(<folders>...): every .h under the folders compiles on its own. For
# each header a generated .cpp includes only that header; the files of one module are
# compiled (never linked) as one object library, <module>_header_check, that takes the
# module library's include paths, definitions and dependencies, its private ones too. The module is found by
# folder (the nearest folder up with a CMakeLists.txt and a library in it), so headers that
# move between modules are checked where they land. Call it after every module is added.
function(velmoth_check_headers)
  set(headers)
  foreach(folder IN LISTS ARGN)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${VELMOTH_ROOT}/${folder}/*.h)
    list(APPEND headers ${found})
  endforeach()
  list(SORT headers)
  set(modules)
  foreach(header IN LISTS headers)
    file(RELATIVE_PATH rel ${VELMOTH_ROOT} ${header})
    # The module of a header: a static library in the nearest folder up that defines one
    # (app/ has the game's executable beside its library), else an interface library.
    set(module velmoth_options)
    get_filename_component(dir ${header} DIRECTORY)
    while(NOT dir STREQUAL "${VELMOTH_ROOT}")
      if(EXISTS ${dir}/CMakeLists.txt)
        get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
        set(static)
        set(interface)
        foreach(t IN LISTS targets)
          get_target_property(type ${t} TYPE)
          if(type STREQUAL "STATIC_LIBRARY" AND NOT static)
            set(static ${t})
          elseif(type STREQUAL "INTERFACE_LIBRARY" AND NOT interface)
            set(interface ${t})
          endif()
        endforeach()
        if(static OR interface)
          if(static)
            set(module ${static})
          else()
            set(module ${interface})
          endif()
          break()
        endif()
      endif()
      get_filename_component(dir ${dir} DIRECTORY)
    endwhile()
    set(source ${CMAKE_BINARY_DIR}/header_check/${rel}.cpp)
    set(VELMOTH_HEADER ${rel})
    # Written only when its text changes, so a configure run rebuilds nothing.
    file(CONFIGURE OUTPUT ${source} CONTENT "#include \"@VELMOTH_HEADER@\"\n" @ONLY)
    list(APPEND modules ${module})
    list(APPEND sources_${module} ${source})
  endforeach()
  list(REMOVE_DUPLICATES modules)
  foreach(module IN LISTS modules)
    add_library(${module}_header_check OBJECT ${sources_${module}})
    velmoth_warnings(${module}_header_check)
    target_link_libraries(${module}_header_check PRIVATE velmoth_options ${module})
    # A backend header may include what its library links privately (SDL, GL, httplib).
    get_target_property(type ${module} TYPE)
    if(type STREQUAL "STATIC_LIBRARY")
      get_target_property(private ${module} LINK_LIBRARIES)
      if(private)
        target_link_libraries(${module}_header_check PRIVATE ${private})
      endif()
      target_compile_definitions(${module}_header_check
        PRIVATE $<TARGET_PROPERTY:${module},COMPILE_DEFINITIONS>)
    endif()
  endforeach()
endfunction()
