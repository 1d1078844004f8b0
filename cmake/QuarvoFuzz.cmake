# Settings and functions of the libFuzzer build (cmake/fuzz/CMakeLists.txt),
# which scripts/fuzz.sh configures into build-fuzz/, apart from the program,
# with clang, AddressSanitizer and UndefinedBehaviorSanitizer:
#
#   qv_fuzz_library(<target> SOURCES ... [LIBS ...] [PCH | PCH_WIDGETS | PCH_FROM <library>]
#                   [UNITY_ALONE regex])
#     A static library of sources under test (one layer of the program),
#     instrumented for coverage and built with the sanitizers, which its users
#     inherit. Every library is compiled once and shared by all fuzz targets.
#     PCH gives it the precompiled headers of the program's build
#     (cmake/Quarvo.cmake), for the sources that rely on them; PCH_WIDGETS adds
#     the painting and widget headers of that build (the library then needs
#     Qt's Gui and Widgets). PCH_FROM reuses the precompiled headers of a
#     library built with the same kind of headers and at least the same Qt
#     modules, so they are compiled once for all of them. The sources are
#     compiled in batches as in the program's build (cmake/QuarvoUnity.cmake,
#     UNITY_ALONE as there).
#   qv_fuzz_targets(<library> <name> ...)
#     One libFuzzer executable fuzz_<name> from fuzz_<name>.cpp of the calling
#     folder per name, linked with the library, and listed in the global
#     property QV_FUZZ_TARGETS. Linked with lld when clang can use it.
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

function(qv_fuzz_library target)
  cmake_parse_arguments(A "PCH;PCH_WIDGETS" "PCH_FROM;UNITY_ALONE" "SOURCES;LIBS" ${ARGN})
  add_library(${target} STATIC ${A_SOURCES})
  target_include_directories(${target} PUBLIC ${QV_ROOT})
  target_compile_options(${target} PUBLIC ${QV_FUZZ_SANITIZE} -fsanitize=fuzzer-no-link)
  target_link_options(${target} PUBLIC ${QV_FUZZ_SANITIZE})
  target_link_libraries(${target} PUBLIC ${A_LIBS})
  if(A_PCH OR A_PCH_WIDGETS)
    target_precompile_headers(${target} PRIVATE <QtCore/QString> <QtCore/QByteArray> <QtCore/QVariant>
      <QtCore/QList> <QtCore/QHash> <QtCore/QMap> <QtCore/QDateTime> <QtCore/QFile> <QtCore/QDir>
      <QtCore/QObject> <vector> <string> <memory> <functional> <map>)
  endif()
  if(A_PCH_WIDGETS)
    target_precompile_headers(${target} PRIVATE <QtGui/QPainter> <QtWidgets/QWidget>)
  endif()
  if(A_PCH_FROM)
    target_precompile_headers(${target} REUSE_FROM ${A_PCH_FROM})
  endif()
  qv_unity(${target} "${A_UNITY_ALONE}")
endfunction()

function(qv_fuzz_targets library)
  foreach(name ${ARGN})
    add_executable(fuzz_${name} fuzz_${name}.cpp)
    target_compile_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
    if(QV_FUZZ_HAVE_LLD)
      target_link_options(fuzz_${name} PRIVATE -fuse-ld=lld)
    endif()
    target_link_libraries(fuzz_${name} PRIVATE ${library})
    set_property(GLOBAL APPEND PROPERTY QV_FUZZ_TARGETS fuzz_${name})
  endforeach()
endfunction()
