# The bare window the start-up figures are measured against, and the store fixtures they start on
# (bench/startup_figures.sh).
add_executable(bench_bare_window ${CMAKE_CURRENT_LIST_DIR}/bare_window.cpp)
target_link_libraries(bench_bare_window PRIVATE Qt6::Widgets)
add_executable(bench_make_store ${CMAKE_CURRENT_LIST_DIR}/make_store.cpp)
target_link_libraries(bench_make_store PRIVATE orvex_session orvex_debts orvex_subscribers)
add_executable(bench_idle_cpu ${CMAKE_CURRENT_LIST_DIR}/idle_cpu.cpp)
target_link_libraries(bench_idle_cpu PRIVATE orvex_shell orvex_traffic_ui orvex_assets Qt6::Test)
# Signing in with a large reseller's data (bench/signin_figures.sh).
add_executable(bench_signin ${CMAKE_CURRENT_LIST_DIR}/bench_signin.cpp)
target_link_libraries(bench_signin PRIVATE orvex_shell orvex_assets Qt6::Test Qt6::Sql)
