# The EarthLink payments over 6,000 invoices of the sample panel: the load's longest stall, grouping, keystroke.
orvex_add_bench(bench_el_payments SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_el_payments.cpp
  LIBS orvex_earthlink_ui orvex_sample_backend_lib orvex_assets)
