# The EarthLink subscriber list over 20,000 subscribers of the sample panel: keystroke, chip, sort, scroll.
orvex_add_bench(bench_el_subscriber_list SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_el_subscriber_list.cpp
  LIBS orvex_earthlink_ui orvex_sample_backend_lib orvex_assets)
