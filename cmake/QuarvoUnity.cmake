# Unity builds, shared by the program's build (cmake/Quarvo.cmake) and the
# libFuzzer build (cmake/QuarvoFuzz.cmake).
#
# Unity builds: a library or test program compiles its .cpp files in batches,
# each batch one translation unit, so that the headers and the inline code of
# Qt and GoogleTest are compiled once per batch instead of once per file. A
# file's own names must therefore be unique within its library or test program
# (the anonymous namespaces of a batch are one; a helper several files need
# goes into a header of the folder instead). Configure with
# -DQV_UNITY_BUILD=OFF to compile every file on its own. __FILE__ stays the file's own
# path, so a test still knows the file it is written in (tests/testmain.cpp).
option(QV_UNITY_BUILD "Compile the files of each library and test program in batches" ON)
set(QV_UNITY_BATCH_SIZE 8 CACHE STRING "Files per translation unit of a unity build")

# qv_unity(<target> [<regex>]): the target's sources in batches. A file that
# includes the C headers of the window system, GLib, libgsf or libjpeg is
# compiled alone: their macros (None, Bool, TRUE, boolean, signals) would reach
# the files after it in its batch. So is a file with an #include line matching
# <regex>: where a folder's files fall into two families whose headers cannot
# meet in one translation unit (each declares its own psStandard, TColor or
# EReadError), the smaller family's files are named by what they include.
function(qv_unity target)
  if(NOT QV_UNITY_BUILD)
    return()
  endif()
  set(alone "^[ \t]*#[ \t]*include[ \t]*<(X11/|atspi/|glib|gio/|gsf/|jpeglib|jerror)")
  if(ARGC GREATER 1 AND NOT "${ARGV1}" STREQUAL "")
    string(APPEND alone "|^[ \t]*#[ \t]*include[ \t]*[\"<](${ARGV1})")
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${QV_UNITY_BATCH_SIZE})
  # GCC warns of a class with a base or member from an anonymous namespace
  # unless it is written in the compiled file itself, meant for headers: in a
  # batch every file is an included one (a test fixture and its tests).
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
  get_target_property(srcs ${target} SOURCES)
  foreach(src ${srcs})
    if(NOT src MATCHES "\\.cpp$")
      continue()
    endif()
    if(NOT IS_ABSOLUTE ${src})
      set(src ${CMAKE_CURRENT_SOURCE_DIR}/${src})
    endif()
    file(STRINGS ${src} found LIMIT_COUNT 1 REGEX "${alone}")
    if(found)
      set_source_files_properties(${src} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
endfunction()
