# A SAS4 refresh of 20,000 subscribers (67 pages) and 3,000 online sessions with the dashboard and
# the subscriber list watching: its time and the longest stall of the UI thread.
orvex_add_bench(bench_s4_refresh SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_s4_refresh.cpp
  LIBS orvex_sas4_ui orvex_session orvex_sample_backend_lib orvex_assets Qt6::Test)
