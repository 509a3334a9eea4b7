# The browser build (emscripten): the game becomes a page in build/page, index.html (our own page,
# web/shell.html) with index.js, index.wasm and index.data, the episode ROMP1.DAT preloaded as
# /assets/ROMP1.DAT. web/build.sh configures and builds it.
if(NOT ROMP_EPISODE_BUILT)
  message(FATAL_ERROR "The browser build needs the episode: pass -DROMP_HOST_ROMP_DAT=/path/to/native/romp-dat")
endif()

set(ROMP_WEB_DIR ${CMAKE_SOURCE_DIR}/web)
set(ROMP_WEB_PAGE_DIR ${CMAKE_BINARY_DIR}/page)
set_target_properties(ghoul_romp PROPERTIES OUTPUT_NAME index SUFFIX ".html" RUNTIME_OUTPUT_DIRECTORY
                                                                             ${ROMP_WEB_PAGE_DIR})
add_dependencies(ghoul_romp romp_episode)
set_property(TARGET ghoul_romp APPEND PROPERTY LINK_DEPENDS ${ROMP_WEB_DIR}/shell.html ${ROMP_WEB_DIR}/pre.js
                                                            ${ROMP_WEB_DIR}/library-functions.json
                                                            ${ROMP_EPISODE_DAT})
target_link_options(
  ghoul_romp
  PRIVATE
  "SHELL:--shell-file ${ROMP_WEB_DIR}/shell.html"
  "SHELL:--pre-js ${ROMP_WEB_DIR}/pre.js"
  "SHELL:--preload-file ${ROMP_EPISODE_DAT}@/assets/ROMP1.DAT"
  -lidbfs.js
  -sMINIFY_HTML=0
  -sALLOW_MEMORY_GROWTH=1
  -sENVIRONMENT=web
  -sEXIT_RUNTIME=0
  # SDL's audio calls these JavaScript helpers; the list is read from a file since a "$" does not
  # survive the build tool's and the shell's quoting.
  "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${ROMP_WEB_DIR}/library-functions.json"
  "-sEXPORTED_RUNTIME_METHODS=['FS']")
