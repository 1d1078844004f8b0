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
# 16 files per batch: every translation unit pays for loading the precompiled
# headers (about 3 s for the Qt Widgets and GoogleTest set, near half of it
# in the kernel, copying the pages it writes to) and for parsing the folder's
# own headers once more, so fewer, larger batches compile a cold build in
# less time than batches of 8. (A new name, so that build folders made with 8
# batch as CI does: a name two files of a folder share breaks the build only
# where they meet in a batch.)
set(QV_UNITY_FILES_PER_BATCH 16 CACHE STRING "Files per translation unit of a unity build")

# qv_unity(<target> [<alone> [<family>]]): the target's sources in batches. A
# file that includes the C headers of the window system, GLib, libgsf or
# libjpeg is compiled alone: their macros (None, Bool, TRUE, boolean, signals)
# would reach the files after it in its batch. Where a folder's files would
# fall into two families whose headers cannot meet in one translation unit
# (no folder's do today: the names that clashed are scoped), the smaller
# family's files are named by what they include: a file with an #include line matching <family>
# is batched with the other files of its family only, one matching <alone> is
# compiled alone (for a family whose files do not meet each other either).
function(qv_unity target)
  if(NOT QV_UNITY_BUILD)
    return()
  endif()
  set(alone "^[ \t]*#[ \t]*include[ \t]*<(X11/|atspi/|glib|gio/|gsf/|jpeglib|jerror)")
  if(ARGC GREATER 1 AND NOT "${ARGV1}" STREQUAL "")
    string(APPEND alone "|^[ \t]*#[ \t]*include[ \t]*[\"<](${ARGV1})")
  endif()
  set(family "")
  if(ARGC GREATER 2 AND NOT "${ARGV2}" STREQUAL "")
    set(family "^[ \t]*#[ \t]*include[ \t]*[\"<](${ARGV2})")
  endif()
  # Each batch is a group of its own: the files of the usual family in the
  # order the target lists them, then the other family's.
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
  # GCC warns of a class with a base or member from an anonymous namespace
  # unless it is written in the compiled file itself, meant for headers: in a
  # batch every file is an included one (a test fixture and its tests).
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
  get_target_property(srcs ${target} SOURCES)
  set(count_main 0)
  set(count_family 0)
  foreach(src ${srcs})
    if(NOT src MATCHES "\\.cpp$")
      continue()
    endif()
    set(path ${src})
    if(NOT IS_ABSOLUTE ${path})
      set(path ${CMAKE_CURRENT_SOURCE_DIR}/${path})
    endif()
    file(STRINGS ${path} found LIMIT_COUNT 1 REGEX "${alone}")
    if(found)
      # No group: compiled on its own.
      continue()
    endif()
    set(kind main)
    if(family)
      file(STRINGS ${path} found LIMIT_COUNT 1 REGEX "${family}")
      if(found)
        set(kind family)
      endif()
    endif()
    math(EXPR batch "${count_${kind}} / ${QV_UNITY_FILES_PER_BATCH}")
    math(EXPR count_${kind} "${count_${kind}} + 1")
    set(group ${batch})
    if(kind STREQUAL "family")
      set(group f${batch})
    endif()
    # A source property, so per folder: a file two targets of a folder share
    # takes the group the last of them gives it, which stays a valid batch.
    set_source_files_properties(${src} PROPERTIES UNITY_GROUP ${group})
  endforeach()
endfunction()
