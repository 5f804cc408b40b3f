# The resource bundle: build/bundle/assets/... holds the committed assets/ folder
# plus everything the generators in tools/ write. Generators register their outputs
# with tessaro_bundle_outputs() so that the app and the tests depend on them.
set(TESSARO_BUNDLE_DIR ${CMAKE_BINARY_DIR}/bundle CACHE PATH "Where the resource bundle is built")
set(TESSARO_ASSETS_DIR ${TESSARO_BUNDLE_DIR}/assets)
file(MAKE_DIRECTORY ${TESSARO_ASSETS_DIR})

add_custom_target(tessaro_bundle ALL)

# Copies the committed assets/ tree into the bundle at every build.
add_custom_target(tessaro_bundle_assets
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_SOURCE_DIR}/assets ${TESSARO_ASSETS_DIR}
  COMMENT "Copying assets into the bundle")
add_dependencies(tessaro_bundle tessaro_bundle_assets)

# tessaro_bundle_outputs(<target>): makes the bundle depend on a generator's target.
function(tessaro_bundle_outputs target)
  add_dependencies(tessaro_bundle ${target})
endfunction()
