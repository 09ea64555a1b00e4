# One sector's screen over a local backend with a large diagnosis (150 stations, 40 ranked
# frequencies, 100 history entries): what applying a new reading costs, and the screen left alone.
orvex_add_bench(bench_sector_fix SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_sector_fix.cpp
  LIBS orvex_sectors_ui orvex_assets orvex_test_support Qt6::Test)
