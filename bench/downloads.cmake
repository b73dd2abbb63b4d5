# Whole-process comparison of `vyx-cli download` with `curl -o` against a
# local nginx on loopback, 1 GiB and 256 MiB, five alternating pairs each
# (not part of CTest). Run by hand:
#   cmake --build <build dir> --target bench_downloads_compare
# or the script itself for other sizes and pair counts.
add_custom_target(bench_downloads_compare
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/downloads/compare_with_curl.sh $<TARGET_FILE:vyx-cli>
  DEPENDS vyx-cli
  USES_TERMINAL)
