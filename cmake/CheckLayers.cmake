# Keeps the layering of the source tree (cmake -P, run by the build and by ctest):
#
#  - a file includes headers of its own layer and of the layers below only;
#  - nothing above platform/ outside tests includes Qt SQL, POSIX, X11 or
#    process headers or starts a process itself: those live in platform/;
#  - the folders show the layers: a library of layer 9 (a dialog library)
#    lies in <subsystem>/dialogs/<name>/, and only those lie there.
#
# -DSOURCE_DIR=<root> -DQV_FOLDERS=<folder>:<layer>,... (the table of the
# top-level CMakeLists.txt). A file in a folder the table does not name fails.
# -DSTAMP=<file> is written when everything holds.
#
# One grep reads the lines that include or may start a process of the whole
# tree; CMake then checks each folder's distinct headers once, so the whole
# check takes a few hundred milliseconds.

cmake_minimum_required(VERSION 3.20)

set(forbidden_include "#[ \t]*include[ \t]*<(QSql[A-Za-z]*|QtSql/[^>]*|QProcess|QtCore/QProcess|sys/[^>]*|unistd\\.h|pwd\\.h|grp\\.h|fcntl\\.h|dirent\\.h|signal\\.h|spawn\\.h|dlfcn\\.h|termios\\.h|X11/[^>]*|xcb/[^>]*)>")
set(forbidden_call "(^|[^A-Za-z0-9_.>:])(QProcess|fork|vfork|execv|execvp|execve|execl|execlp|system|popen)[ \t]*\\(|std::system\\(|QProcess::")

set(problems "")
set(folders "")
string(REPLACE "," ";" table "${QV_FOLDERS}")
foreach(entry ${table})
  string(REPLACE ":" ";" parts "${entry}")
  list(GET parts 0 folder)
  list(GET parts 1 layer)
  list(APPEND folders "${folder}")
  set(layer_of_${folder} ${layer})
  string(REGEX MATCH "^[^/]+/dialogs/[^/]+$" in_dialogs "${folder}")
  if(layer EQUAL 9 AND NOT in_dialogs)
    list(APPEND problems "${folder}: a library of layer 9 lies in <subsystem>/dialogs/<name>/")
  elseif(in_dialogs AND NOT layer EQUAL 9)
    list(APPEND problems "${folder}: only libraries of layer 9 lie in <subsystem>/dialogs/")
  endif()
endforeach()

# One alternative per folder, the longer ones first, so that the first match is
# the longest folder prefix (the regex engine tries alternatives in order).
set(by_length "")
foreach(f ${folders})
  string(LENGTH "${f}" n)
  math(EXPR key "1000 - ${n}")
  list(APPEND by_length "${key}|${f}")
endforeach()
list(SORT by_length)
set(alternatives "")
foreach(item ${by_length})
  string(REGEX REPLACE "^[0-9]+\\|" "" f "${item}")
  list(APPEND longest_first "${f}")
  string(REPLACE "." "\\." f "${f}")
  list(APPEND alternatives "${f}")
endforeach()
list(JOIN alternatives "|" alternatives)
set(folder_regex "^(${alternatives})/.")

set(top_folders "")
foreach(f ${folders})
  string(REGEX REPLACE "/.*" "" top "${f}")
  list(APPEND top_folders ${top})
endforeach()
list(REMOVE_DUPLICATES top_folders)
set(globs "")
foreach(top ${top_folders})
  list(APPEND globs ${SOURCE_DIR}/${top}/*.h ${SOURCE_DIR}/${top}/*.cpp)
endforeach()
file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR} ${globs})
set(unowned ${files})
list(FILTER unowned EXCLUDE REGEX "${folder_regex}")
foreach(file ${unowned})
  list(APPEND problems "${file}: its folder has no line in QV_FOLDERS (top-level CMakeLists.txt)")
endforeach()

# The lines that include or may start a process, as "<file>:<line>", read by
# one grep over the whole tree (CMake's own line reading takes seconds).
find_program(GREP grep REQUIRED)
execute_process(COMMAND ${GREP} -rHE --include=*.h --include=*.cpp
                        "#[[:space:]]*include|QProcess|fork|exec|system|popen" ${top_folders}
                WORKING_DIRECTORY ${SOURCE_DIR} OUTPUT_VARIABLE out RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "grep over the sources failed (${rc})")
endif()
string(REPLACE ";" "," out "${out}")
string(REPLACE "\n" ";" lines "${out}")

set(includes ${lines})
list(FILTER includes INCLUDE REGEX "^[^:]+:[ \t]*#[ \t]*include[ \t]*\"")
list(TRANSFORM includes REPLACE "^([^:]+):[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1|\\2")

# Each folder, the longer ones first, takes its files' includes out of the list
# and looks up the layer of every header they name once.
foreach(own ${longest_first})
  set(mine ${includes})
  list(FILTER mine INCLUDE REGEX "^${own}/")
  list(FILTER includes EXCLUDE REGEX "^${own}/")
  set(headers ${mine})
  list(TRANSFORM headers REPLACE "^[^|]*\\|" "")
  list(REMOVE_DUPLICATES headers)
  foreach(target ${headers})
    if(NOT target MATCHES "${folder_regex}")
      continue()
    endif()
    set(higher "${CMAKE_MATCH_1}")
    if(layer_of_${higher} GREATER layer_of_${own})
      string(REGEX REPLACE "([][+.*()^$?|\\\\])" "\\\\\\1" quoted "${target}")
      set(offenders ${mine})
      list(FILTER offenders INCLUDE REGEX "\\|${quoted}$")
      list(TRANSFORM offenders REPLACE "\\|.*" "")
      foreach(file ${offenders})
        list(APPEND problems "${file}: includes ${target} from the higher layer ${higher}")
      endforeach()
    endif()
  endforeach()
endforeach()

# Above platform/ and outside tests: no system headers, no processes started.
list(FILTER lines EXCLUDE REGEX "^platform/|^[^:]*/(tests|fuzz)/")
set(system_includes ${lines})
list(FILTER system_includes INCLUDE REGEX "^[^:]+:.*${forbidden_include}")
foreach(line ${system_includes})
  string(REGEX REPLACE "^([^:]+):[ \t]*(.*)" "\\1: \\2 belongs in platform/" line "${line}")
  list(APPEND problems "${line}")
endforeach()
list(FILTER lines INCLUDE REGEX "${forbidden_call}")
list(FILTER lines EXCLUDE REGEX "^[^:]+:[ \t]*//")
foreach(line ${lines})
  string(REGEX REPLACE "^([^:]+):[ \t]*(.*)" "\\1: starts a process itself (\\2); use platform/shell" line "${line}")
  list(APPEND problems "${line}")
endforeach()

if(problems)
  list(JOIN problems "\n  " text)
  message(FATAL_ERROR "Layering broken:\n  ${text}")
endif()
if(STAMP)
  file(TOUCH ${STAMP})
endif()
