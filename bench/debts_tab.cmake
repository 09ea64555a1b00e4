# The debts tab with thousands of debtors opened from the running program's frame
# (bench/debts_tab_figures.sh starts the sample backend).
orvex_add_bench(bench_debts_tab SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_debts_tab.cpp
  LIBS orvex_shell orvex_assets Qt6::Test Qt6::Concurrent)
