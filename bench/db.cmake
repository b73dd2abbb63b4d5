# Change-feed queries of the local database at a heavy user's size, and the
# UI thread's share of each delivered tick (items read through the QML engine).
vyx_add_bench(NAME bench_db_feeds SOURCES ${CMAKE_CURRENT_LIST_DIR}/db/bench_db_feeds.cpp LIBS vyx_db Qt6::Qml)
