# Settings and functions shared by the libFuzzer projects (<folder>/fuzz), which
# scripts/fuzz.sh builds apart from the program with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer. Each project names itself with project(), finds the
# Qt components it needs, includes this file and then uses:
#
#   qv_fuzz_library(<target> SOURCES ... [LIBS ...] [PCH] [PCH_WIDGETS])
#     A static library of the sources under test, instrumented for coverage and
#     built with the sanitizers, which its users inherit. PCH gives it the
#     precompiled headers of the program's build (cmake/Quarvo.cmake), for the
#     sources that rely on them; PCH_WIDGETS adds the painting and widget
#     headers of that build (the library then needs Qt's Gui and Widgets).
#   qv_fuzz_targets(<library> <name> ... [SETUP <source> ...])
#     One libFuzzer executable fuzz_<name> from fuzz_<name>.cpp per name, linked
#     with the library; the SETUP sources are compiled into each of them.
#
# QV_ROOT is the source tree's top folder, for naming the sources under test.

set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_AUTOMOC OFF)
if(NOT CMAKE_BUILD_TYPE)
  set(CMAKE_BUILD_TYPE RelWithDebInfo)
endif()

get_filename_component(QV_ROOT ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)
set(QV_FUZZ_SANITIZE -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)

function(qv_fuzz_library target)
  cmake_parse_arguments(A "PCH;PCH_WIDGETS" "" "SOURCES;LIBS" ${ARGN})
  add_library(${target} STATIC ${A_SOURCES})
  target_include_directories(${target} PUBLIC ${QV_ROOT})
  target_compile_options(${target} PUBLIC ${QV_FUZZ_SANITIZE} -fsanitize=fuzzer-no-link)
  target_link_options(${target} PUBLIC ${QV_FUZZ_SANITIZE})
  target_link_libraries(${target} PUBLIC ${A_LIBS})
  if(A_PCH)
    target_precompile_headers(${target} PRIVATE <QtCore/QString> <QtCore/QByteArray> <QtCore/QVariant>
      <QtCore/QList> <QtCore/QHash> <QtCore/QMap> <QtCore/QDateTime> <QtCore/QFile> <QtCore/QDir>
      <QtCore/QObject> <vector> <string> <memory> <functional> <map>)
  endif()
  if(A_PCH_WIDGETS)
    target_precompile_headers(${target} PRIVATE <QtGui/QPainter> <QtWidgets/QWidget>)
  endif()
endfunction()

function(qv_fuzz_targets library)
  cmake_parse_arguments(A "" "" "SETUP" ${ARGN})
  foreach(name ${A_UNPARSED_ARGUMENTS})
    add_executable(fuzz_${name} fuzz_${name}.cpp ${A_SETUP})
    target_compile_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(fuzz_${name} PRIVATE ${library})
  endforeach()
endfunction()
