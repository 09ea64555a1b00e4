# The SAS4 dashboard and subscriber list over 20,000 subscribers of the sample panel: keystroke,
# list, sort, the dashboard's figures and its rebuilt rows and name cards.
orvex_add_bench(bench_s4_screens SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_s4_screens.cpp
  LIBS orvex_sas4_ui orvex_session orvex_sample_backend_lib orvex_assets Qt6::Test)
