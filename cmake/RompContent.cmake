# Our own episode: romp-dat builds ROMP1.DAT from content/ into the "assets" folder beside the
# game (build/src/assets), where the game finds it. Rebuilt whenever a content file changes.
#
# When cross-compiling, the romp-dat just built cannot run here: give a native one with
# -DROMP_HOST_ROMP_DAT=/path/to/romp-dat to build the episode anyway, otherwise it is left out.
set(ROMP_HOST_ROMP_DAT "" CACHE FILEPATH "A native romp-dat that builds the episode when cross-compiling")

set(ROMP_CONTENT_DIR ${CMAKE_SOURCE_DIR}/content)
set(ROMP_EPISODE_DAT ${CMAKE_BINARY_DIR}/src/assets/ROMP1.DAT)
set(ROMP_EPISODE_BUILT OFF)

if(CMAKE_CROSSCOMPILING AND NOT ROMP_HOST_ROMP_DAT)
  message(STATUS "Cross-compiling without ROMP_HOST_ROMP_DAT: the episode ROMP1.DAT is not built")
else()
  if(CMAKE_CROSSCOMPILING)
    set(romp_dat_tool ${ROMP_HOST_ROMP_DAT})
    set(romp_dat_dep)
  else()
    set(romp_dat_tool $<TARGET_FILE:romp-dat>)
    set(romp_dat_dep romp-dat)
  endif()
  file(GLOB_RECURSE ROMP_CONTENT_FILES CONFIGURE_DEPENDS ${ROMP_CONTENT_DIR}/*)
  add_custom_command(
    OUTPUT ${ROMP_EPISODE_DAT}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/src/assets
    COMMAND ${romp_dat_tool} build ${ROMP_CONTENT_DIR} ${ROMP_EPISODE_DAT}
    DEPENDS ${romp_dat_dep} ${ROMP_CONTENT_FILES}
    COMMENT "Building the episode ROMP1.DAT from content/"
    VERBATIM)
  add_custom_target(romp_episode ALL DEPENDS ${ROMP_EPISODE_DAT})
  set(ROMP_EPISODE_BUILT ON)
endif()
