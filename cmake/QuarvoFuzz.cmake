# Settings and functions of the libFuzzer build (cmake/fuzz/CMakeLists.txt),
# which scripts/fuzz.sh configures into build-fuzz/, apart from the program,
# with clang, AddressSanitizer and UndefinedBehaviorSanitizer:
#
#   qv_fuzz_library(<target> SOURCES ... [LIBS ...] [PCH | PCH_WIDGETS]
#                   [UNDER_TEST regex | SUPPORT] [UNITY_ALONE regex])
#     A static library of one layer of the program. The sources under test are
#     instrumented for coverage and built with the sanitizers; the fuzz
#     targets that link the library are built with them too. UNDER_TEST names
#     the layer's files under test (by a regex on their paths): the others are
#     the layer's support, compiled into <target>_support without
#     instrumentation and without optimisation, since no fuzz target reads
#     through them and an instrumented, optimised compile of a whole layer
#     cost several times as much; SUPPORT makes the whole layer support. Without
#     either the whole layer is under test. Every library is compiled once and
#     shared by all fuzz targets. PCH gives it the precompiled Qt Core and
#     standard headers of the program's build (cmake/Quarvo.cmake), for the
#     sources that rely on them; PCH_WIDGETS adds the painting and widget
#     headers (the library then needs Qt's Gui and Widgets). Each set is
#     compiled once per kind of compile (instrumented or support) and reused by
#     all libraries. The sources are compiled in batches as in the program's
#     build (cmake/QuarvoUnity.cmake, UNITY_ALONE as there).
#   qv_fuzz_targets(<library> <name> ...)
#     One libFuzzer executable fuzz_<name> from fuzz_<name>.cpp of the calling
#     folder per name, linked with the library, and listed in the global
#     property QV_FUZZ_TARGETS. Compiled with the library's precompiled header
#     set (the core set for a library without one). Linked with lld when clang
#     can use it.
#
# QV_ROOT is the source tree's top folder, for naming the sources under test.

set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_AUTOMOC OFF)
if(NOT CMAKE_BUILD_TYPE)
  set(CMAKE_BUILD_TYPE RelWithDebInfo)
endif()
# Line tables are all a sanitizer's report needs; full debug information of
# the instrumented libraries made their compile much slower.
set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "-O1 -gline-tables-only -DNDEBUG")
set(CMAKE_C_FLAGS_RELWITHDEBINFO "-O1 -gline-tables-only -DNDEBUG")

get_filename_component(QV_ROOT ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)
include(${CMAKE_CURRENT_LIST_DIR}/QuarvoUnity.cmake)
set(QV_FUZZ_SANITIZE -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)

# lld links the large instrumented executables several times faster than ld.
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld QV_FUZZ_HAVE_LLD)

# The precompiled header sets, one target each per set and kind of compile
# (instrumented or support), made on first use.
set(QV_FUZZ_PCH_CORE <QtCore/QString> <QtCore/QByteArray> <QtCore/QVariant> <QtCore/QList>
                     <QtCore/QHash> <QtCore/QMap> <QtCore/QDateTime> <QtCore/QFile> <QtCore/QDir>
                     <QtCore/QObject> <vector> <string> <memory> <functional> <map>)
set(QV_FUZZ_PCH_WIDGETS <QtGui/QPainter> <QtWidgets/QWidget>)
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/qv_fuzz_pch.cpp
     CONTENT "// The precompiled headers' own translation unit (cmake/QuarvoFuzz.cmake).\n")

# How a library's own files are compiled: under test (instrumented, optimised as
# the build type says) or support (plain, -O0).
function(qv_fuzz_compile_kind target kind)
  if(kind STREQUAL "inst")
    target_compile_options(${target} PRIVATE ${QV_FUZZ_SANITIZE} -fsanitize=fuzzer-no-link)
  else()
    target_compile_options(${target} PRIVATE -O0)
  endif()
endfunction()

function(qv_fuzz_pch target set kind)
  set(owner qv_fuzz_pch_${set}_${kind})
  if(NOT TARGET ${owner})
    add_library(${owner} STATIC ${CMAKE_BINARY_DIR}/qv_fuzz_pch.cpp)
    target_link_libraries(${owner} PRIVATE Qt6::Core)
    set(hdrs ${QV_FUZZ_PCH_CORE})
    if(set STREQUAL "widgets")
      target_link_libraries(${owner} PRIVATE Qt6::Gui Qt6::Widgets)
      list(APPEND hdrs ${QV_FUZZ_PCH_WIDGETS})
    endif()
    qv_fuzz_compile_kind(${owner} ${kind})
    target_precompile_headers(${owner} PRIVATE ${hdrs})
  endif()
  target_precompile_headers(${target} REUSE_FROM ${owner})
endfunction()

function(qv_fuzz_library target)
  cmake_parse_arguments(A "PCH;PCH_WIDGETS;SUPPORT" "UNITY_ALONE;UNDER_TEST" "SOURCES;LIBS" ${ARGN})
  set(tested "")
  set(support "")
  foreach(src ${A_SOURCES})
    if(A_SUPPORT OR (A_UNDER_TEST AND NOT src MATCHES "${A_UNDER_TEST}"))
      list(APPEND support ${src})
    else()
      list(APPEND tested ${src})
    endif()
  endforeach()
  set(pch "")
  if(A_PCH_WIDGETS)
    set(pch widgets)
  elseif(A_PCH)
    set(pch core)
  endif()
  # The header set its fuzz targets compile with (qv_fuzz_targets).
  set(target_pch core)
  if(pch STREQUAL "widgets")
    set(target_pch widgets)
  endif()
  # The sanitizers' and libFuzzer's runtimes reach every executable that links
  # a library of the fuzz build; the compile options stay with each library.
  set(parts "")
  if(support)
    add_library(${target}_support STATIC ${support})
    # Header paths of the layers below, without their compile options.
    target_include_directories(${target}_support PUBLIC ${QV_ROOT})
    foreach(lib ${A_LIBS})
      if(lib MATCHES "^qv_fuzz_")
        target_link_libraries(${target}_support PRIVATE $<LINK_ONLY:${lib}>)
      else()
        target_link_libraries(${target}_support PUBLIC ${lib})
      endif()
    endforeach()
    target_link_libraries(${target}_support PUBLIC Qt6::Core Qt6::Gui Qt6::Widgets)
    target_link_options(${target}_support INTERFACE ${QV_FUZZ_SANITIZE})
    list(APPEND parts ${target}_support:support)
  endif()
  if(tested)
    add_library(${target} STATIC ${tested})
    target_include_directories(${target} PUBLIC ${QV_ROOT})
    target_link_libraries(${target} PUBLIC ${A_LIBS})
    target_link_options(${target} INTERFACE ${QV_FUZZ_SANITIZE})
    list(APPEND parts ${target}:inst)
    if(support)
      # The two halves of a layer call each other (static libraries may).
      target_link_libraries(${target} PUBLIC ${target}_support)
      target_link_libraries(${target}_support PRIVATE $<LINK_ONLY:${target}>)
    endif()
  else()
    add_library(${target} INTERFACE)
    target_link_libraries(${target} INTERFACE ${target}_support)
  endif()
  set_property(TARGET ${target} PROPERTY QV_FUZZ_TARGET_PCH ${target_pch})
  foreach(part ${parts})
    string(REPLACE ":" ";" part "${part}")
    list(GET part 0 lib)
    list(GET part 1 kind)
    qv_fuzz_compile_kind(${lib} ${kind})
    if(pch)
      qv_fuzz_pch(${lib} ${pch} ${kind})
    endif()
    qv_unity(${lib} "${A_UNITY_ALONE}")
  endforeach()
endfunction()

function(qv_fuzz_targets library)
  get_target_property(pch ${library} QV_FUZZ_TARGET_PCH)
  foreach(name ${ARGN})
    add_executable(fuzz_${name} fuzz_${name}.cpp)
    # Compiled as the files under test, with their precompiled headers (the
    # Qt headers were most of a target's compile): -fsanitize=fuzzer-no-link
    # instruments as -fsanitize=fuzzer does, which adds libFuzzer's main only
    # when linking.
    qv_fuzz_compile_kind(fuzz_${name} inst)
    qv_fuzz_pch(fuzz_${name} ${pch} inst)
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
    if(QV_FUZZ_HAVE_LLD)
      target_link_options(fuzz_${name} PRIVATE -fuse-ld=lld)
    endif()
    target_link_libraries(fuzz_${name} PRIVATE ${library})
    set_property(GLOBAL APPEND PROPERTY QV_FUZZ_TARGETS fuzz_${name})
  endforeach()
endfunction()
