# Run by wxkt_embed_image: writes OUTPUT, a C++ source that defines SYMBOL as
# the length-prefixed bytes of INPUT.
file(READ ${INPUT} _hex HEX)
string(LENGTH "${_hex}" _digits)
math(EXPR _size "${_digits} / 2")
math(EXPR _b0 "${_size} & 255")
math(EXPR _b1 "(${_size} >> 8) & 255")
math(EXPR _b2 "(${_size} >> 16) & 255")
math(EXPR _b3 "(${_size} >> 24) & 255")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," _bytes "${_hex}")
string(REGEX REPLACE "((0x[0-9a-f][0-9a-f],){16})" "\\1\n    " _bytes "${_bytes}")
file(WRITE ${OUTPUT}
  "// Made from ${INPUT} by the build; do not edit.\n"
  "extern const unsigned char ${SYMBOL}[];\n"
  "const unsigned char ${SYMBOL}[] = {\n"
  "    ${_b0}, ${_b1}, ${_b2}, ${_b3},\n"
  "    ${_bytes}\n"
  "};\n")
