# Runs include_cycle_check.cmake on small planted folders and fails when it lets a circle through,
# blames the wrong units or trips over a folder without one.
#   cmake -DCHECK=<include_cycle_check.cmake> -DSCRATCH=<empty folder to write in> -P include_cycle_check_test.cmake
cmake_minimum_required(VERSION 3.20)

# One case a line: name | level | files ("file:included,included" with units of planted/, blank
# separated) | what the check must print (a regex; "pass" for a clean run). A circle is printed on a
# line of its own, so "\n *a -> b -> a\n" also says that no unit leading into it is named.
set(cases
  "views_below_the_screen|units|screen.h:cell,hand screen.cpp:cell hand.h:cell hand.cpp:cell cell.h: cell.cpp:|pass"
  "source_reaches_its_owner|units|owner.h:cell owner.cpp: cell.h: cell.cpp:owner|\n *planted/cell -> planted/owner -> planted/cell\n *planted/cell.cpp includes planted/owner.h\n *planted/owner.h includes planted/cell.h\n"
  "headers_ignore_sources|headers|owner.h:cell cell.h: cell.cpp:owner|pass"
  "header_comes_back|headers|a.h:b b.h:c c.h:a|circle \\(headers\\):\n[ \n]*planted/a -> planted/b -> planted/c -> planted/a\n"
  "header_circle_is_a_unit_circle|units|a.h:b b.h:a|planted/a -> planted/b -> planted/a"
  "subfolder_is_part_of_the_folder|units|node.h: node.cpp:ui/button ui/button.h:node|planted/node -> planted/ui/button -> planted/node"
  "lead_in_is_not_named|units|entry.h:ring_a ring_a.h:ring_b ring_b.cpp:ring_a|\n *planted/ring_a -> planted/ring_b -> planted/ring_a\n"
  "lead_in_is_counted|units|entry.h:ring_a ring_a.h:ring_b ring_b.cpp:ring_a|3 units lie on a circle or lead into one"
  "commented_include_is_no_edge|units|owner.h:cell cell.cpp://owner|pass"
  "other_folder_is_no_edge|units|owner.h:cell cell.cpp:../planted_more/owner|pass"
  "own_header_is_no_edge|units|cell.h: cell.cpp:cell|pass"
  "empty_folder|units||no source file under"
)

set(failed "")
foreach(c IN LISTS cases)
  string(REPLACE "|" ";" parts "${c}")
  list(GET parts 0 name)
  list(GET parts 1 level)
  list(GET parts 2 files)
  list(GET parts 3 expect)
  set(root "${SCRATCH}/${name}")
  file(REMOVE_RECURSE "${root}")
  file(MAKE_DIRECTORY "${root}/planted")
  string(REPLACE " " ";" entries "${files}")
  foreach(s IN LISTS entries)
    string(REGEX MATCH "^([^:]+):(.*)$" _ "${s}")
    set(file "${CMAKE_MATCH_1}")
    string(REPLACE "," ";" includes "${CMAKE_MATCH_2}")
    set(text "#pragma once\n")
    foreach(i IN LISTS includes)
      if(i MATCHES "^//(.*)")
        string(APPEND text "// #include \"planted/${CMAKE_MATCH_1}.h\"\n")
      else()
        string(APPEND text "#include \"planted/${i}.h\"\n")
      endif()
    endforeach()
    file(WRITE "${root}/planted/${file}" "${text}")
  endforeach()
  execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${root} -DFOLDER=planted -DLEVEL=${level} -P ${CHECK}
                  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(expect STREQUAL "pass")
    if(NOT result EQUAL 0 OR NOT out MATCHES "no include circle")
      string(APPEND failed "\n${name}: should pass, printed:\n${out}")
    endif()
  elseif(result EQUAL 0 OR NOT out MATCHES "${expect}")
    string(APPEND failed "\n${name}: should fail with '${expect}', printed:\n${out}")
  endif()
endforeach()

if(failed)
  message(FATAL_ERROR "include_cycle_check missed:${failed}")
endif()
list(LENGTH cases count)
message(STATUS "include_cycle_check: ${count} planted cases as expected")
