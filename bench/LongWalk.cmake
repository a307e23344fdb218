# The long walk through the real move step: a measurement, run by hand
# (long_walk [moves] [seed]); the test of the same walk is in tests/unit1.
add_executable(long_walk long_walk.cpp)
target_link_libraries(long_walk PRIVATE fixtures_unit1)
