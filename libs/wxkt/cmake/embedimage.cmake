# wxkt_embed_image(<target> <symbol> <file>): builds the file into the
# target as the record that LoadEmbeddedImage reads (a 32-bit length, least
# significant byte first, then the bytes), defined as
#   extern const unsigned char <symbol>[];
# The source is made at build time and made again when the file changes.
set(WXKT_EMBED_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/embedfile.cmake CACHE INTERNAL "")

function(wxkt_embed_image target symbol file)
  get_filename_component(_input ${file} ABSOLUTE)
  set(_output ${CMAKE_CURRENT_BINARY_DIR}/embedded/${symbol}.cpp)
  add_custom_command(
    OUTPUT ${_output}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${_input} -DOUTPUT=${_output} -DSYMBOL=${symbol} -P ${WXKT_EMBED_SCRIPT}
    DEPENDS ${_input} ${WXKT_EMBED_SCRIPT}
    COMMENT "Embedding ${file} as ${symbol}"
    VERBATIM)
  target_sources(${target} PRIVATE ${_output})
endfunction()
