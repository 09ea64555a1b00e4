# The staff's activity screen over the sample backend with thousands of managers: the longest
# stall of the event loop while a report is fetched and applied, and the cost of a typed character.
orvex_add_bench(bench_admin_activity SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_admin_activity.cpp
  LIBS orvex_admin_ui orvex_sample_backend_lib orvex_assets Qt6::Test)
