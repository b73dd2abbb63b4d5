# Whole-process comparisons of the updater (verify-update vs sha256sum,
# extract-package vs unzip): `cmake --build <dir> --target bench-update`.
add_custom_target(bench-update
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/update/compare.sh $<TARGET_FILE:vyx-cli> ${CMAKE_CURRENT_BINARY_DIR}/update-work
  DEPENDS vyx-cli
  USES_TERMINAL
  COMMENT "Comparing verify-update and extract-package with sha256sum and unzip")
