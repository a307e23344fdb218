# The map view's benchmarks and the walk-to-bitmap tool. Benchmarks are not
# tests: only a tiny run of walk_to_bmp goes to ctest, as a smoke test.

add_executable(walk_to_bmp walk_to_bmp.cpp)
target_link_libraries(walk_to_bmp PRIVATE fixtures_mapview)

if(benchmark_FOUND)
  add_executable(chart_bench ChartBench.cpp)
  target_link_libraries(chart_bench PRIVATE fixtures_mapview benchmark::benchmark)
  add_executable(save_bench SaveBench.cpp)
  target_link_libraries(save_bench PRIVATE mapview benchmark::benchmark)
endif()

if(MAZEMAP_TESTS)
  add_test(NAME walk_to_bmp_smoke
    COMMAND ${CMAKE_COMMAND} -DTOOL=$<TARGET_FILE:walk_to_bmp> -DOUT=${CMAKE_CURRENT_BINARY_DIR}/walk_smoke.bmp
            -P ${CMAKE_CURRENT_SOURCE_DIR}/WalkToBmpSmoke.cmake)
  set_tests_properties(walk_to_bmp_smoke PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endif()
include(${CMAKE_CURRENT_LIST_DIR}/LongWalk.cmake OPTIONAL)
