# The long walk through the real move step: a measurement, run by hand
# (long_walk [moves] [seed]); the test of the same walk is in tests/unit1.
add_executable(long_walk long_walk.cpp FormWalk.h RandomWalk.h)
target_include_directories(long_walk PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(long_walk PRIVATE unit1)
