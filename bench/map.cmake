# The debtors map with 2,000 pins over cached tiles: a pan step and a zoom step, painted offscreen.
orvex_add_bench(bench_map SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_map.cpp LIBS orvex_maps_ui)
