vyx_add_bench(NAME bench_dto SOURCES ${CMAKE_CURRENT_LIST_DIR}/dto/bench_dto.cpp LIBS vyx_dto)
target_compile_definitions(bench_dto PRIVATE VYX_DTO_FIXTURES="${CMAKE_SOURCE_DIR}/tests/data/dto/fixtures")
