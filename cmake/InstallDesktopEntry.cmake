# Writes the desktop entry for the program installed under CMAKE_INSTALL_PREFIX,
# whatever characters the prefix holds. Run by `cmake --install`, with
# VANTRY_DESKTOP_TEMPLATE and VANTRY_DESKTOP_STAGING set by the install code.

# A value of type string: backslash, line ends and tabs written as escapes.
function(vantry_desktop_string text out)
  string(REPLACE "\\" "\\\\" text "${text}")
  string(REPLACE "\n" "\\n" text "${text}")
  string(REPLACE "\t" "\\t" text "${text}")
  string(REPLACE "\r" "\\r" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# The Exec key's program: quoted as one argument, with ", `, $ and \ escaped
# inside the quotes and % doubled (a lone % starts a field code); then the
# escapes of every string value on top.
function(vantry_desktop_exec program out)
  string(REPLACE "\\" "\\\\" program "${program}")
  string(REPLACE "\"" "\\\"" program "${program}")
  string(REPLACE "`" "\\`" program "${program}")
  string(REPLACE "$" "\\$" program "${program}")
  string(REPLACE "%" "%%" program "${program}")
  vantry_desktop_string("\"${program}\"" program)
  set(${out} "${program}" PARENT_SCOPE)
endfunction()

if(VANTRY_INSTALL_LAYOUT STREQUAL "system")
  # Found on the PATH and in the icon theme, wherever the package is unpacked.
  set(VANTRY_EXEC vantry)
  set(VANTRY_ICON vantry)
else()
  # A disc's program and icon are found by no search path: named by their place.
  # A relative prefix is taken from the directory cmake --install runs in, as the files are.
  file(REAL_PATH "${CMAKE_INSTALL_PREFIX}" prefix)
  vantry_desktop_exec("${prefix}/vantry" VANTRY_EXEC)
  vantry_desktop_string("${prefix}/share/icons/hicolor/scalable/apps/vantry.svg" VANTRY_ICON)
endif()
configure_file("${VANTRY_DESKTOP_TEMPLATE}" "${VANTRY_DESKTOP_STAGING}" @ONLY)
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/${VANTRY_SHARE_DIR}/applications" TYPE FILE
     FILES "${VANTRY_DESKTOP_STAGING}")
