# Guide assembly and request building of the service clients.
vyx_add_bench(NAME bench_api SOURCES ${CMAKE_CURRENT_LIST_DIR}/api/bench_api.cpp LIBS vyx_api)
