# Shared build helpers.
#
#   qv_library(<target> [WIDGETS] SOURCES ... [LIBS ...] [PRIVATE_LIBS ...])
#     A static library of one subsystem, with the precompiled Qt headers. LIBS
#     are part of its interface (their headers reach its users); PRIVATE_LIBS
#     are linked but their headers stay inside the library.
#   qv_test(<target> SOURCES ... [LIBS ...] [WIDGETS] [ENV k=v ...] [TIMEOUT s] [PCH_FROM lib])
#     A GoogleTest executable registered as one CTest test. Every test runs
#     headless (offscreen platform, fixed DPI, fonts mapped by our fontconfig file).
#     Tests reuse the precompiled headers of their folder's test kit (PCH_FROM);
#     a header precompiled per test would cost a compile and a few hundred MB each.

set(QV_TEST_FONTCONFIG ${CMAKE_SOURCE_DIR}/tests/fonts/fonts.conf)
# Temporary files of the tests in memory where the machine has a memory file
# system (see tests/testmain.cpp).
set(QV_TEST_RAMDIR "")
if(IS_DIRECTORY /dev/shm)
  set(QV_TEST_RAMDIR /dev/shm)
endif()
set(QV_WARNINGS -Wall -Wextra -Wno-unused-parameter)
if(QV_WERROR)
  list(APPEND QV_WARNINGS -Werror)
endif()

# qv_pch(<target> <widgets> [extra headers ...]): the precompiled headers of a
# library, or of a folder's tests (which add GoogleTest).
function(qv_pch target widgets)
  set(hdrs <QtCore/QString> <QtCore/QByteArray> <QtCore/QVariant> <QtCore/QList>
           <QtCore/QHash> <QtCore/QMap> <QtCore/QDateTime> <QtCore/QFile> <QtCore/QDir>
           <QtCore/QObject> <vector> <string> <memory> <functional> <map>)
  if(widgets)
    list(APPEND hdrs <QtGui/QPainter> <QtWidgets/QWidget>)
  endif()
  target_precompile_headers(${target} PRIVATE ${hdrs} ${ARGN})
endfunction()

function(qv_library target)
  cmake_parse_arguments(A "WIDGETS" "" "SOURCES;LIBS;PRIVATE_LIBS" ${ARGN})
  add_library(${target} STATIC ${A_SOURCES})
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC Qt6::Core ${A_LIBS})
  if(A_PRIVATE_LIBS)
    target_link_libraries(${target} PRIVATE ${A_PRIVATE_LIBS})
  endif()
  if(A_WIDGETS)
    target_link_libraries(${target} PUBLIC Qt6::Gui Qt6::Widgets)
  endif()
  target_compile_options(${target} PRIVATE ${QV_WARNINGS})
  qv_pch(${target} "${A_WIDGETS}")
endfunction()

function(qv_test target)
  if(NOT QV_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(A "WIDGETS" "TIMEOUT;PCH_FROM" "SOURCES;LIBS;ENV" ${ARGN})
  add_executable(${target} ${A_SOURCES})
  if(A_WIDGETS)
    target_link_libraries(${target} PRIVATE ${A_LIBS} qv_testmain_widgets)
  else()
    target_link_libraries(${target} PRIVATE ${A_LIBS} qv_testmain)
  endif()
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR})
  if(A_PCH_FROM)
    get_target_property(kind ${A_PCH_FROM} TYPE)
    if(kind STREQUAL "STATIC_LIBRARY" OR kind STREQUAL "OBJECT_LIBRARY")
      target_compile_options(${target} PRIVATE ${QV_WARNINGS})
      target_precompile_headers(${target} REUSE_FROM ${A_PCH_FROM})
    endif()
  endif()
  add_test(NAME ${target} COMMAND ${target})
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 300)
  endif()
  set_tests_properties(${target} PROPERTIES TIMEOUT ${A_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_FONT_DPI=96;QT_SCALE_FACTOR=1;FONTCONFIG_FILE=${QV_TEST_FONTCONFIG};QV_SOURCE_DIR=${CMAKE_SOURCE_DIR};QV_TEST_RAMDIR=${QV_TEST_RAMDIR};${A_ENV}")
endfunction()

# qv_folder_library(<target> [WIDGETS] [LIBS ...] [PRIVATE_LIBS ...] [TEST_LIBS ...] [TEST_ENV ...])
#   One library from every *.cpp/*.h of the calling folder, and one CTest test per
#   tests/test_*.cpp (named <target>_<file>), each linked against the library.
#   Files in tests/ that do not start with "test_" (fixtures, helpers) are
#   compiled once and linked into every test of the folder.
function(qv_folder_library target)
  cmake_parse_arguments(A "WIDGETS" "" "LIBS;PRIVATE_LIBS;TEST_LIBS;TEST_ENV" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  set(widgets "")
  if(A_WIDGETS)
    set(widgets WIDGETS)
  endif()
  list(FILTER srcs INCLUDE REGEX "\\.cpp$")
  if(srcs)
    file(GLOB hdrs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    qv_library(${target} ${widgets} SOURCES ${srcs} ${hdrs} LIBS ${A_LIBS} PRIVATE_LIBS ${A_PRIVATE_LIBS})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${target} INTERFACE Qt6::Core ${A_LIBS})
    if(A_WIDGETS)
      target_link_libraries(${target} INTERFACE Qt6::Gui Qt6::Widgets)
    endif()
  endif()
  if(NOT QV_BUILD_TESTS)
    return()
  endif()
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/test_*.cpp)
  file(GLOB helpers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.h)
  list(FILTER helpers EXCLUDE REGEX "/test_[^/]*\\.cpp$")
  # The helpers are compiled once, into an object library every test links. It
  # also owns the tests' precompiled headers: the library's and GoogleTest's,
  # which every test file would otherwise parse again (about a second each).
  set(helper_sources ${helpers})
  list(FILTER helper_sources INCLUDE REGEX "\\.cpp$")
  set(test_libs ${target} ${A_TEST_LIBS})
  set(pch_from ${target})
  get_target_property(kind ${target} TYPE)
  set(own_pch OFF)
  if(tests AND kind STREQUAL "STATIC_LIBRARY")
    set(own_pch ON)
  endif()
  if(helper_sources OR own_pch)
    if(NOT helper_sources)
      set(helpers ${CMAKE_SOURCE_DIR}/tests/testkit_empty.cpp)
    endif()
    add_library(${target}_testkit OBJECT ${helpers})
    target_include_directories(${target}_testkit PRIVATE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${target}_testkit PUBLIC ${target} ${A_TEST_LIBS} GTest::gtest)
    target_compile_options(${target}_testkit PRIVATE ${QV_WARNINGS})
    list(APPEND test_libs ${target}_testkit)
    if(own_pch)
      qv_pch(${target}_testkit "${A_WIDGETS}" <gtest/gtest.h>)
      set(pch_from ${target}_testkit)
    endif()
  endif()
  foreach(t ${tests})
    get_filename_component(name ${t} NAME_WE)
    qv_test(${target}_${name} ${widgets} SOURCES ${t} LIBS ${test_libs} ENV ${A_TEST_ENV} PCH_FROM ${pch_from})
  endforeach()
endfunction()
