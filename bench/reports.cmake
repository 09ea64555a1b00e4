# The accumulated debts report of 2,000 Arabic rows to PDF bytes, beside the same table as HTML
# printed by QTextDocument.
orvex_add_bench(bench_reports SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_reports.cpp LIBS orvex_debts)
