# Shared compile settings for every target of the project.
add_library(romp_options INTERFACE)
if(MSVC)
  target_compile_options(romp_options INTERFACE /W4 /utf-8)
  if(ROMP_WERROR)
    target_compile_options(romp_options INTERFACE /WX)
  endif()
else()
  target_compile_options(romp_options INTERFACE -Wall -Wextra)
  # No fused multiply-add: the world's arithmetic must round the same on every build and machine.
  target_compile_options(romp_options INTERFACE -ffp-contract=off)
  if(ROMP_WERROR)
    target_compile_options(romp_options INTERFACE -Werror)
  endif()
endif()
if(ROMP_SANITIZE)
  target_compile_options(romp_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
                                                -fno-sanitize-recover=undefined)
  target_link_options(romp_options INTERFACE -fsanitize=address,undefined)
endif()
if(ROMP_LIBFUZZER)
  # Coverage instrumentation for everything the harnesses call; each harness links libFuzzer itself.
  target_compile_options(romp_options INTERFACE -fsanitize=fuzzer-no-link)
endif()
if(ROMP_TSAN)
  target_compile_options(romp_options INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
  target_link_options(romp_options INTERFACE -fsanitize=thread)
endif()

# romp_add_test(NAME sources...): one GoogleTest executable registered with CTest.
function(romp_add_test name)
  add_executable(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE romp_core romp_authoring GTest::gtest GTest::gtest_main romp_options)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  if(CMAKE_CROSSCOMPILING AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
    # Discovery would have to run the target's executable; register it as one test instead.
    add_test(NAME ${name} COMMAND ${name})
  else()
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
                         PROPERTIES ENVIRONMENT "SDL_AUDIODRIVER=dummy"
                                    ENVIRONMENT_MODIFICATION "SDL_VIDEODRIVER=set:offscreen")
  endif()
endfunction()
