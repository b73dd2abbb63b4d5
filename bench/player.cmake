vyx_add_bench(NAME bench_request_rules SOURCES ${CMAKE_CURRENT_LIST_DIR}/player/bench_request_rules.cpp LIBS vyx_player)
