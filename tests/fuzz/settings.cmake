# Fuzz target for the settings file's text form, for a clang build with BARSCREEN_FUZZ ON.
# It compiles the parser itself so that libFuzzer's coverage reaches into it, and needs
# only Qt6::Core. Run it on the seed corpus:
#   fuzz_settings -dict=tests/fuzz/settings.dict tests/fuzz/corpus/settings
set(_bs_root ${CMAKE_CURRENT_LIST_DIR}/../..)
add_executable(fuzz_settings
    ${CMAKE_CURRENT_LIST_DIR}/fuzz_settings.cpp
    ${_bs_root}/platform/SettingsFormat.cpp
)
target_include_directories(fuzz_settings PRIVATE ${_bs_root})
target_compile_options(fuzz_settings PRIVATE -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all)
target_link_options(fuzz_settings PRIVATE -fsanitize=fuzzer,address,undefined)
target_link_libraries(fuzz_settings PRIVATE Qt6::Core)
unset(_bs_root)
