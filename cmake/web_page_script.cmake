# Writes the page's script (web/tonk-page.js) beside the game with the game's size put in: the
# loading bar counts the game's bytes as they arrive unpacked, and a gzipped answer's
# Content-Length counts them packed.
#   cmake -DSOURCE=web/tonk-page.js -DWASM=bin/tonk-client.wasm -DOUTPUT=bin/tonk-page.js -P this
file(SIZE "${WASM}" TONK_WASM_BYTES)
configure_file("${SOURCE}" "${OUTPUT}" @ONLY)
