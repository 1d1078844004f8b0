# Shared build helpers.
#
#   qv_library(<target> [WIDGETS] SOURCES ... [LIBS ...] [PRIVATE_LIBS ...] [UNITY_ALONE regex]
#              [UNITY_FAMILY regex])
#     A static library of one subsystem, with the precompiled Qt headers. LIBS
#     are part of its interface (their headers reach its users); PRIVATE_LIBS
#     are linked but their headers stay inside the library.
#   qv_test(<target> SOURCES ... [LIBS ...] [WIDGETS] [ENV k=v ...] [TIMEOUT s])
#     A GoogleTest executable registered as one CTest test. Every test runs
#     headless (offscreen platform, fixed DPI, fonts mapped by our fontconfig file).

set(QV_TEST_FONTCONFIG ${CMAKE_SOURCE_DIR}/tests/fonts/fonts.conf)
# Temporary files of the tests in memory where the machine has a memory file
# system (see tests/testmain.cpp).
set(QV_TEST_RAMDIR "")
if(IS_DIRECTORY /dev/shm)
  set(QV_TEST_RAMDIR /dev/shm)
endif()
# The embedded Firebird engine of the tests reads its settings from a root of
# their own (FIREBIRD in the tests' environment): the packaged root with a
# smaller page cache per database. The tests open thousands of small fresh
# databases, and the engine spent about ten times the CPU time on opening one
# with the packaged cache (2048 pages) as with 256. The Firebird server the
# tests start (platform/db/tests/dbserver) takes the same size from
# QV_TEST_FB_CACHE_PAGES. Nothing is set when the packaged root is not found:
# the tests then use it as it is.
set(QV_TEST_FB_CACHE_PAGES 256 CACHE STRING "Page cache of the tests' Firebird databases (pages)")
set(QV_TEST_FIREBIRD "")
get_filename_component(qv_fb_libdir "${QV_FBCLIENT}" DIRECTORY)
file(GLOB qv_fb_roots LIST_DIRECTORIES true "${qv_fb_libdir}/firebird/*")
foreach(root ${qv_fb_roots})
  if(EXISTS ${root}/firebird.conf AND EXISTS ${root}/firebird.msg AND IS_DIRECTORY ${root}/plugins)
    set(QV_TEST_FIREBIRD ${CMAKE_BINARY_DIR}/tests/firebird)
    file(MAKE_DIRECTORY ${QV_TEST_FIREBIRD})
    file(GLOB entries RELATIVE ${root} ${root}/*)
    foreach(entry ${entries})
      if(NOT entry STREQUAL "firebird.conf" AND NOT EXISTS ${QV_TEST_FIREBIRD}/${entry})
        file(CREATE_LINK ${root}/${entry} ${QV_TEST_FIREBIRD}/${entry} SYMBOLIC)
      endif()
    endforeach()
    file(READ ${root}/firebird.conf packaged)
    file(WRITE ${QV_TEST_FIREBIRD}/firebird.conf
         "${packaged}\n# The tests' own setting (cmake/Quarvo.cmake)\nDefaultDbCachePages = ${QV_TEST_FB_CACHE_PAGES}\n")
    set(QV_TEST_FIREBIRD "FIREBIRD=${QV_TEST_FIREBIRD};QV_TEST_FB_CACHE_PAGES=${QV_TEST_FB_CACHE_PAGES};")
    break()
  endif()
endforeach()
# The engine looks for the ICU libraries through a few hundred versions' file
# names before it finds the installed one, about two thirds of a second of
# system time in every process that opens a database. Our programs carry their
# own dlopen against it (platform/db/icudlopen.cpp); the tests preload the same
# file built alone (qv_icuprobe) for the programs not ours they start, with
# the folder ICU is installed in. Nothing is preloaded where ICU does not lie beside the Firebird
# client library.
set(QV_TEST_ICU_LIBDIR "")
file(GLOB qv_icu_libs "${qv_fb_libdir}/libicuuc.so.*")
if(qv_icu_libs)
  set(QV_TEST_ICU_LIBDIR ${qv_fb_libdir})
  string(APPEND QV_TEST_FIREBIRD "LD_PRELOAD=${CMAKE_BINARY_DIR}/tests/libqv_icuprobe.so;")
endif()

set(QV_WARNINGS -Wall -Wextra -Wno-unused-parameter)
if(QV_WERROR)
  list(APPEND QV_WARNINGS -Werror)
endif()

include(${CMAKE_CURRENT_LIST_DIR}/QuarvoUnity.cmake)

# Precompiled headers: every library uses one of two sets (Qt Core and the
# standard library; with painting and widgets), every test program one of two
# more (the same with GoogleTest). Each set is compiled once, by a target of
# its own (qv_pch_<set>) with the flags of its users, and reused by all of
# them: compiling it per target cost a fifth of a cold build. GCC checks that
# a reused header fits the compilation (-Winvalid-pch, an error with
# QV_WERROR).
set(QV_PCH_CORE <QtCore/QString> <QtCore/QByteArray> <QtCore/QVariant> <QtCore/QList>
                <QtCore/QHash> <QtCore/QMap> <QtCore/QDateTime> <QtCore/QFile> <QtCore/QDir>
                <QtCore/QObject> <vector> <string> <memory> <functional> <map>)
set(QV_PCH_WIDGETS <QtGui/QPainter> <QtWidgets/QWidget>)
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/qv_pch.cpp CONTENT "// The precompiled headers' own translation unit (cmake/Quarvo.cmake).\n")

# qv_pch_set(<set> <widgets> <test>): the target that compiles one set.
function(qv_pch_set set widgets test)
  add_library(qv_pch_${set} STATIC ${CMAKE_BINARY_DIR}/qv_pch.cpp)
  target_link_libraries(qv_pch_${set} PRIVATE Qt6::Core)
  target_compile_options(qv_pch_${set} PRIVATE ${QV_WARNINGS})
  set(hdrs ${QV_PCH_CORE})
  if(widgets)
    target_link_libraries(qv_pch_${set} PRIVATE Qt6::Gui Qt6::Widgets)
    list(APPEND hdrs ${QV_PCH_WIDGETS})
  endif()
  if(test)
    target_link_libraries(qv_pch_${set} PRIVATE GTest::gtest)
    target_compile_options(qv_pch_${set} PRIVATE ${QV_TEST_CXX_FLAGS})
    list(APPEND hdrs <gtest/gtest.h>)
  endif()
  target_precompile_headers(qv_pch_${set} PRIVATE ${hdrs})
endfunction()
qv_pch_set(core "" "")
qv_pch_set(widgets ON "")
if(QV_BUILD_TESTS)
  qv_pch_set(test_core "" ON)
  qv_pch_set(test_widgets ON ON)
endif()

# qv_pch(<target> <widgets> [TEST]): the precompiled headers of a library, or
# of a folder's tests (TEST: with GoogleTest).
function(qv_pch target widgets)
  set(set core)
  if(widgets)
    set(set widgets)
  endif()
  if(ARGN STREQUAL "TEST")
    set(set test_${set})
  endif()
  target_precompile_headers(${target} REUSE_FROM qv_pch_${set})
endfunction()

function(qv_library target)
  cmake_parse_arguments(A "WIDGETS" "UNITY_ALONE;UNITY_FAMILY" "SOURCES;LIBS;PRIVATE_LIBS" ${ARGN})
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
  qv_unity(${target} "${A_UNITY_ALONE}" "${A_UNITY_FAMILY}")
endfunction()

# CTest slots per core of the test command (scripts/test.sh): every test takes
# a core, two slots, unless tests/schedule/ knows it to wait most of the time.
set(QV_TEST_SLOTS_PER_CORE 2)

# qv_test_properties(<test> [TIMEOUT s] [ENV k=v ...]): the environment every test
# runs in (headless, fixed DPI, our fonts, temporary files in memory), and its
# slots.
function(qv_test_properties name)
  cmake_parse_arguments(A "" "TIMEOUT" "ENV" ${ARGN})
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 300)
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${A_TIMEOUT} PROCESSORS ${QV_TEST_SLOTS_PER_CORE}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_FONT_DPI=96;QT_SCALE_FACTOR=1;FONTCONFIG_FILE=${QV_TEST_FONTCONFIG};QV_SOURCE_DIR=${CMAKE_SOURCE_DIR};QV_TEST_RAMDIR=${QV_TEST_RAMDIR};${QV_TEST_FIREBIRD}${A_ENV}")
endfunction()

function(qv_test target)
  if(NOT QV_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(A "WIDGETS" "TIMEOUT" "SOURCES;LIBS;ENV" ${ARGN})
  add_executable(${target} ${A_SOURCES})
  if(A_WIDGETS)
    target_link_libraries(${target} PRIVATE ${A_LIBS} qv_testmain_widgets)
  else()
    target_link_libraries(${target} PRIVATE ${A_LIBS} qv_testmain)
  endif()
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR})
  target_compile_options(${target} PRIVATE ${QV_WARNINGS})
  add_test(NAME ${target} COMMAND ${target})
  qv_test_properties(${target} TIMEOUT "${A_TIMEOUT}" ENV ${A_ENV})
endfunction()

# qv_test_program(<exe> <prefix> [WIDGETS] [LIBS ...] [ENV ...] [TIMEOUT seconds]
#                 [UNITY_ALONE regex] [UNITY_FAMILY regex])
#   One test program <exe> from every file in the calling folder's tests/ (test
#   files and their helpers), and one CTest test per tests/test_*.cpp (named
#   <prefix>_<file>) that runs the program on that file's tests alone.
function(qv_test_program exe prefix)
  cmake_parse_arguments(A "WIDGETS" "TIMEOUT;UNITY_ALONE;UNITY_FAMILY" "LIBS;ENV" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/test_*.cpp)
  file(GLOB helpers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.h)
  list(FILTER helpers EXCLUDE REGEX "/test_[^/]*\\.cpp$")
  # Every test file and helper of the folder is linked into one program, with
  # GoogleTest's headers precompiled once. Each test file is still a CTest test
  # of its own, which runs the program on that file's tests alone
  # (--qv_test_file, tests/testmain.cpp), so that the files run in parallel and
  # a failure names its file.
  add_executable(${exe} ${tests} ${helpers})
  if(A_WIDGETS)
    target_link_libraries(${exe} PRIVATE ${A_LIBS} qv_testmain_widgets)
  else()
    target_link_libraries(${exe} PRIVATE ${A_LIBS} qv_testmain)
  endif()
  target_include_directories(${exe} PRIVATE ${CMAKE_SOURCE_DIR})
  target_compile_options(${exe} PRIVATE ${QV_WARNINGS} ${QV_TEST_CXX_FLAGS})
  qv_pch(${exe} "${A_WIDGETS}" TEST)
  qv_unity(${exe} "${A_UNITY_ALONE}" "${A_UNITY_FAMILY}")
  foreach(t ${tests})
    get_filename_component(name ${t} NAME_WE)
    add_test(NAME ${prefix}_${name} COMMAND ${exe} --qv_test_file=${name}.cpp)
    qv_test_properties(${prefix}_${name} TIMEOUT "${A_TIMEOUT}" ENV ${A_ENV})
  endforeach()
endfunction()

# qv_folder_library(<target> [WIDGETS] [LIBS ...] [PRIVATE_LIBS ...] [TEST_LIBS ...] [TEST_ENV ...]
#                   [UNITY_ALONE regex] [UNITY_FAMILY regex])
#   One library from every *.cpp/*.h of the calling folder, one test program
#   <target>_tests from every file in tests/ (test files and their helpers), and
#   one CTest test per tests/test_*.cpp (named <target>_<file>) that runs the
#   test program on that file's tests.
#   UNITY_ALONE and UNITY_FAMILY name files by what they include (qv_unity,
#   cmake/QuarvoUnity.cmake).
function(qv_folder_library target)
  cmake_parse_arguments(A "WIDGETS" "UNITY_ALONE;UNITY_FAMILY" "LIBS;PRIVATE_LIBS;TEST_LIBS;TEST_ENV" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  set(widgets "")
  if(A_WIDGETS)
    set(widgets WIDGETS)
  endif()
  list(FILTER srcs INCLUDE REGEX "\\.cpp$")
  if(srcs)
    file(GLOB hdrs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    qv_library(${target} ${widgets} SOURCES ${srcs} ${hdrs} LIBS ${A_LIBS} PRIVATE_LIBS ${A_PRIVATE_LIBS}
               UNITY_ALONE "${A_UNITY_ALONE}" UNITY_FAMILY "${A_UNITY_FAMILY}")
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
  if(NOT tests)
    return()
  endif()
  qv_test_program(${target}_tests ${target} ${widgets} LIBS ${target} ${A_TEST_LIBS} ENV ${A_TEST_ENV}
                  UNITY_ALONE "${A_UNITY_ALONE}" UNITY_FAMILY "${A_UNITY_FAMILY}")
endfunction()
