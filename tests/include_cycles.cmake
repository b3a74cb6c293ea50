# Within each source folder (subfolders included) files include each other one way only, a header
# and its source counting as one unit: a view reports to its owner through callbacks rather than
# by including the owner. One test per folder, named <folder>_include_cycles.
set(tonk_include_cycle_check ${CMAKE_CURRENT_LIST_DIR}/include_cycle_check.cmake)

foreach(folder cards rules protocol platform state net screens effects results lobby economy table app server)
  add_test(NAME ${folder}_include_cycles
           COMMAND ${CMAKE_COMMAND} -DROOT=${CMAKE_SOURCE_DIR} -DFOLDER=${folder} -P ${tonk_include_cycle_check})
endforeach()

# Headers only: a node and the scene that runs it know each other by design (Scene::current()
# drives every node's routines, tweens and invokes).
add_test(NAME engine_include_cycles
         COMMAND ${CMAKE_COMMAND} -DROOT=${CMAKE_SOURCE_DIR} -DFOLDER=engine -DLEVEL=headers -P ${tonk_include_cycle_check})

add_test(NAME include_cycle_check_cases
         COMMAND ${CMAKE_COMMAND} -DCHECK=${tonk_include_cycle_check} -DSCRATCH=${CMAKE_CURRENT_BINARY_DIR}/include_cycle_cases
                 -P ${CMAKE_CURRENT_LIST_DIR}/include_cycle_check_test.cmake)
