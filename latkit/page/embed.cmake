# Writes the C++ header OUT that holds the page's template, styles and script
# (hasse.html, hasse.css, hasse.js of this folder) as string constants, so
# that latkit writes a self-contained page without reading any file of its
# own at run time. Run as: cmake -DSRC=<this folder> -DOUT=<header> -P embed.cmake
set(text "// Generated from latkit/page by embed.cmake; do not edit.\n#pragma once\n\n#include <string_view>\n\nnamespace latkit {\n\n")
foreach(pair "pagehtml;hasse.html" "pagecss;hasse.css" "pagejs;hasse.js")
  list(GET pair 0 name)
  list(GET pair 1 file)
  file(READ "${SRC}/${file}" content)
  string(FIND "${content}" ")hassepage\"" clash)
  if(NOT clash EQUAL -1)
    message(FATAL_ERROR "${file} holds the end mark of a raw string")
  endif()
  string(APPEND text "inline constexpr std::string_view ${name} = R\"hassepage(${content})hassepage\";\n\n")
endforeach()
string(APPEND text "}  // namespace latkit\n")
# Rewritten only when it changes, so that the sources are not compiled again.
if(EXISTS "${OUT}")
  file(READ "${OUT}" old)
  if(old STREQUAL text)
    return()
  endif()
endif()
file(WRITE "${OUT}" "${text}")
