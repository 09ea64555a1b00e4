# One frame of every dashboard look at the size the look sheet shows it, and all sixteen previews.
orvex_add_bench(bench_painters SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_painters.cpp LIBS orvex_kit_painters)
