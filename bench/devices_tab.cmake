# The devices tab with hundreds of watched devices opened from the running program's frame
# (bench/devices_tab_figures.sh starts the sample backend).
orvex_add_bench(bench_devices_tab SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_devices_tab.cpp
  LIBS orvex_shell orvex_devices_ui orvex_assets Qt6::Test)
