# The subscribers list over 20,000 subscribers beside a proxy model: keystroke, opening, scrolling.
orvex_add_bench(bench_subscriber_list SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_subscriber_list.cpp
  LIBS orvex_subscribers_ui orvex_shell_logic orvex_assets)
