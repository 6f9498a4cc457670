# Build step of amp_embed_files (embedfiles.cmake): writes the file INPUT
# as the byte array SYMBOL into the source file OUTPUT, its length first.
#   cmake -DINPUT=<file> -DOUTPUT=<file.cpp> -DSYMBOL=<name> -P embedfile.cmake
foreach(var INPUT OUTPUT SYMBOL)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "embedfile.cmake: ${var} is not set")
  endif()
endforeach()

file(SIZE ${INPUT} size)
if(size GREATER 4294967295)
  message(FATAL_ERROR "embedfile.cmake: ${INPUT} is too large")
endif()
file(READ ${INPUT} hex HEX)

# The length, lowest byte first.
set(length "")
set(rest ${size})
foreach(i RANGE 3)
  math(EXPR byte "${rest} % 256" OUTPUT_FORMAT HEXADECIMAL)
  math(EXPR rest "${rest} / 256")
  list(APPEND length ${byte})
endforeach()
list(JOIN length ", " length)

string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
# Sixteen bytes a line (CMake's expressions have no counted repeats).
string(REPEAT "0x..," 16 line)
string(REGEX REPLACE "(${line})" "\\1\n    " bytes "${bytes}")
get_filename_component(name ${INPUT} NAME)

file(WRITE ${OUTPUT}.new
"// Generated from ${name}; do not edit.
extern const unsigned char ${SYMBOL}[];
alignas(4) const unsigned char ${SYMBOL}[] = {
    ${length},
    ${bytes}
};
")
file(RENAME ${OUTPUT}.new ${OUTPUT})
