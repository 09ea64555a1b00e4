# The debt-reminder composer over thousands of debtors (bench/campaign_figures.sh starts the sample
# backend).
orvex_add_bench(bench_campaign SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_campaign.cpp
  LIBS orvex_data_ui orvex_session orvex_assets Qt6::Test)
