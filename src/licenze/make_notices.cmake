# Builds the component list and the notices text of the open-source
# components the program carries, from the Debian packages whose libraries
# it links (their /usr/share/doc/<package>/copyright files), from the
# Dear ImGui source it compiles and from the licences of the fonts it
# carries (FONTS_DIR). Run at build time:
#   cmake -DFILES=<libraries and headers, joined by "|"> -DIMGUI_DIR=<source> -DFONTS_DIR=<folder>
#         -DOUT_CPP=<file> -P make_notices.cmake
# Writes OUT_CPP, which defines both texts as string literals.
#
# Component list: one line per component, "name<TAB>version<TAB>licence<TAB>source".
# Notices text: a title and a rule, two introductions, the component count;
# per component a rule, "name version", the licence, source and authors
# lines, an empty line and its notice; then the standard licence texts the
# notices refer to, each after a rule. A section must never hold a line of
# eight "=" of its own (the reader ends a section there), so such lines of a
# notice are indented by one blank.

cmake_policy(VERSION 3.25)
set(_rule "========================================================================")

# One line of a field: tabs and line ends become blanks, runs of blanks one.
function(_one_line out text)
  string(REGEX REPLACE "[\t\r\n ]+" " " text "${text}")
  string(STRIP "${text}" text)
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# From a machine-readable copyright file: the licence and the copyright
# holders of its "Files: *" paragraph, and the upstream source address.
# `files` is the paragraph's pattern as a regular expression ("\\*" for
# "Files: *").
function(_read_copyright text files out_licence out_authors out_source)
  set(licence "")
  set(authors "")
  set(source "")
  string(PREPEND text "\n")
  if(text MATCHES "\nSource:[ \t]*([^\n]*)")
    set(source "${CMAKE_MATCH_1}")
  endif()
  if(text MATCHES "\nFiles:[ \t]*${files}[ \t]*\n([^\n]+\n)*")
    set(para "\n${CMAKE_MATCH_0}")
    if(para MATCHES "\nLicense:[ \t]*([^\n]*)")
      set(licence "${CMAKE_MATCH_1}")
    endif()
    if(para MATCHES "\nCopyright:([^\n]*(\n[ \t][^\n]*)*)")
      set(authors "${CMAKE_MATCH_1}")
    endif()
  endif()
  _one_line(licence "${licence}")
  _one_line(authors "${authors}")
  _one_line(source "${source}")
  set(${out_licence} "${licence}" PARENT_SCOPE)
  set(${out_authors} "${authors}" PARENT_SCOPE)
  set(${out_source} "${source}" PARENT_SCOPE)
endfunction()

# The package that installed `file` (the real file, not a development link).
function(_package_of out file)
  set(${out} "" PARENT_SCOPE)
  file(REAL_PATH "${file}" real)
  foreach(candidate "${real}" "${file}")
    # Merged /usr: dpkg may know the file under /lib.
    string(REGEX REPLACE "^/usr/lib/" "/lib/" alt "${candidate}")
    foreach(path "${candidate}" "${alt}")
      execute_process(COMMAND dpkg-query -S "${path}" OUTPUT_VARIABLE found RESULT_VARIABLE rc ERROR_QUIET)
      if(rc EQUAL 0 AND found MATCHES "^([^:, ]+)")
        set(${out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
        return()
      endif()
    endforeach()
  endforeach()
endfunction()

set(_list "")
set(_sections "")
set(_count 0)
set(_seen_sources "")

# Adds one component: list line and notice section. A function, not a
# macro: a macro would read the notice's own "${" and backslashes as syntax.
function(_add_component name version licence source authors notice)
  _one_line(_n "${name}")
  _one_line(_v "${version}")
  set(_l "${licence}")
  if(_l STREQUAL "")
    set(_l "vedi l'avviso / see the notice")
  endif()
  string(APPEND _list "${_n}\t${_v}\t${_l}\t${source}\n")
  set(_body "\n${notice}")
  string(REPLACE "\r\n" "\n" _body "${_body}")
  string(REGEX REPLACE "\n========" "\n ========" _body "${_body}")
  string(SUBSTRING "${_body}" 1 -1 _body)
  string(REGEX REPLACE "\n+$" "" _body "${_body}")
  string(APPEND _sections "${_rule}\n${_n} ${_v}\nLicenza / License: ${_l}\nSorgente / Source: ${source}\n"
         "Autori / Authors: ${authors}\n\n${_body}\n")
  math(EXPR _count "${_count} + 1")
  set(_list "${_list}" PARENT_SCOPE)
  set(_sections "${_sections}" PARENT_SCOPE)
  set(_count "${_count}" PARENT_SCOPE)
endfunction()

# Dear ImGui, compiled from its Debian source package where the window is
# built (IMGUI_DIR empty: no window, no Dear ImGui).
if(IMGUI_DIR)
  file(READ "${IMGUI_DIR}/debian/copyright" _imgui_copyright)
  file(STRINGS "${IMGUI_DIR}/debian/changelog" _imgui_first LIMIT_COUNT 1)
  set(_imgui_version "")
  if(_imgui_first MATCHES "\\(([^)]*)\\)")
    set(_imgui_version "${CMAKE_MATCH_1}")
  endif()
  _read_copyright("${_imgui_copyright}" "\\*" _lic _auth _src)
  set(_notice "${_imgui_copyright}")
  if(EXISTS "${IMGUI_DIR}/LICENSE.txt")
    file(READ "${IMGUI_DIR}/LICENSE.txt" _imgui_licence)
    string(APPEND _notice "\n${_imgui_licence}")
  endif()
  _add_component("Dear ImGui" "${_imgui_version}" "${_lic}" "${_src}" "${_auth}" "${_notice}")
endif()

# The font families compiled into the program (word/fonts), from the
# licence files tools/setup keeps beside them in FONTS_DIR. Versions and
# authors are those of the files word/fonts/compiled_in_fonts.sha256 pins.
# JetBrains Mono's file says it is under the SIL Open Font License 1.1
# (its name table's licence record); the copyright file of its Debian
# package still names the Apache License of its first releases, so its
# notice is the font's own copyright line with the licence text the other
# families carry.
if(FONTS_DIR)
  foreach(_file inter-ui-licence source-sans-licence source-serif-licence)
    if(NOT EXISTS "${FONTS_DIR}/${_file}")
      message(FATAL_ERROR "make_notices: ${FONTS_DIR}/${_file} is missing: run tools/setup")
    endif()
  endforeach()
  file(READ "${FONTS_DIR}/inter-ui-licence" _inter_licence)
  file(READ "${FONTS_DIR}/source-sans-licence" _sans_licence)
  file(READ "${FONTS_DIR}/source-serif-licence" _serif_licence)
  string(FIND "${_inter_licence}" "-----------------------------------------------------------\nSIL OPEN FONT LICENSE" _at)
  if(_at EQUAL -1)
    message(FATAL_ERROR "make_notices: ${FONTS_DIR}/inter-ui-licence holds no SIL Open Font License text")
  endif()
  string(SUBSTRING "${_inter_licence}" ${_at} -1 _ofl)
  string(CONCAT _mono_licence
    "Copyright 2020 The JetBrains Mono Project Authors (https://github.com/JetBrains/JetBrainsMono)\n\n"
    "This Font Software is licensed under the SIL Open Font License, Version 1.1.\n"
    "This license is copied below, and is also available with a FAQ at:\nhttps://scripts.sil.org/OFL\n\n"
    "${_ofl}")
  _add_component("Inter" "4.001" "OFL-1.1" "https://github.com/rsms/inter"
                 "2016-2018 The Inter Project Authors (me@rsms.me)" "${_inter_licence}")
  _add_component("JetBrains Mono" "2.242" "OFL-1.1" "https://github.com/JetBrains/JetBrainsMono"
                 "2020 The JetBrains Mono Project Authors" "${_mono_licence}")
  _add_component("Source Sans 3" "3.052" "OFL-1.1" "https://github.com/adobe-fonts/source-sans"
                 "2010-2024 Adobe (http://www.adobe.com/)" "${_sans_licence}")
  _add_component("Source Serif 4" "4.005" "OFL-1.1" "https://github.com/adobe-fonts/source-serif"
                 "2014-2023 Adobe (http://www.adobe.com/)" "${_serif_licence}")
endif()

# The linked Debian packages, once per source package, in name order.
string(REPLACE "|" ";" FILES "${FILES}")
set(_packages "")
foreach(f IN LISTS FILES)
  if(f STREQUAL "" OR NOT EXISTS "${f}")
    continue()
  endif()
  _package_of(_pkg "${f}")
  if(_pkg STREQUAL "")
    message(WARNING "make_notices: no Debian package owns ${f}")
    continue()
  endif()
  list(APPEND _packages "${_pkg}")
endforeach()
list(REMOVE_DUPLICATES _packages)
list(SORT _packages)
foreach(pkg IN LISTS _packages)
  execute_process(COMMAND dpkg-query -W "-f=\${source:Package}\t\${Version}\t\${Homepage}" "${pkg}"
                  OUTPUT_VARIABLE _info RESULT_VARIABLE rc ERROR_QUIET)
  if(NOT rc EQUAL 0 OR NOT _info MATCHES "^([^\t]*)\t([^\t]*)\t(.*)$")
    message(FATAL_ERROR "make_notices: dpkg-query knows no package ${pkg}")
  endif()
  set(_source_pkg "${CMAKE_MATCH_1}")
  set(_version "${CMAKE_MATCH_2}")
  set(_homepage "${CMAKE_MATCH_3}")
  if(_source_pkg IN_LIST _seen_sources)
    continue()
  endif()
  list(APPEND _seen_sources "${_source_pkg}")
  set(_copyright_file "/usr/share/doc/${pkg}/copyright")
  if(NOT EXISTS "${_copyright_file}")
    message(FATAL_ERROR "make_notices: ${pkg} has no ${_copyright_file}")
  endif()
  file(READ "${_copyright_file}" _copyright)
  # Source packages that build more than the library the program links:
  # the library's own paragraph holds its licence (the MariaDB connector's,
  # the key rings' client library), not the paragraph of the whole source.
  set(_files "\\*")
  if(_source_pkg STREQUAL "mariadb")
    set(_files "libmariadb/\\*")
  elseif(_source_pkg STREQUAL "keyutils")
    set(_files "keyutils\\.\\*")
  endif()
  _read_copyright("${_copyright}" "${_files}" _lic _auth _src)
  if(NOT _homepage STREQUAL "")
    _one_line(_src "${_homepage}")
  endif()
  _add_component("${_source_pkg}" "${_version}" "${_lic}" "${_src}" "${_auth}" "${_copyright}")
endforeach()

# The standard licence texts the notices point to.
string(REGEX MATCHALL "/usr/share/common-licenses/[A-Za-z0-9._+-]*[A-Za-z0-9]" _refs "${_sections}")
list(REMOVE_DUPLICATES _refs)
list(SORT _refs)
set(_standard "")
foreach(ref IN LISTS _refs)
  if(EXISTS "${ref}" AND NOT IS_DIRECTORY "${ref}")
    file(READ "${ref}" _text)
    string(REGEX REPLACE "\n========" "\n ========" _text "${_text}")
    string(REGEX REPLACE "\n+$" "" _text "${_text}")
    string(APPEND _standard "${_rule}\n${ref}\n\n${_text}\n")
  endif()
endforeach()

set(_notices "Tavix: avvisi dei componenti open source / open source notices\n${_rule}\n\n")
string(APPEND _notices
  "Tavix contiene i componenti open source elencati qui sotto. Per ciascuno trovi la versione, "
  "la licenza, la fonte, gli autori e l'avviso di copyright con il testo della licenza; "
  "in fondo seguono i testi completi delle licenze standard citate.\n\n"
  "Tavix contains the open source components listed below. For each you find the version, "
  "the license, the source, the authors and the copyright notice with the license text; "
  "the full texts of the standard licenses referred to follow at the end.\n\n"
  "Componenti / Components: ${_count}\n")
string(APPEND _notices "${_sections}${_standard}")

# Both texts go in as raw literals; their closing mark must not occur inside.
string(FIND "${_list}" ")TAVIXNOTICES\"" _at_list)
string(FIND "${_notices}" ")TAVIXNOTICES\"" _at_notices)
if(NOT _at_list EQUAL -1 OR NOT _at_notices EQUAL -1)
  message(FATAL_ERROR "make_notices: a notice holds the literal's closing mark")
endif()
file(WRITE "${OUT_CPP}.new"
  "// Generated at build time by src/licenze/make_notices.cmake: do not edit.\n"
  "#include <string_view>\n"
  "namespace tavix::licenze::detail {\n"
  "extern const std::string_view kComponentList;\n"
  "extern const std::string_view kNoticesText;\n"
  "const std::string_view kComponentList = R\"TAVIXNOTICES(${_list})TAVIXNOTICES\";\n"
  "const std::string_view kNoticesText = R\"TAVIXNOTICES(${_notices})TAVIXNOTICES\";\n"
  "}  // namespace tavix::licenze::detail\n")
file(COPY_FILE "${OUT_CPP}.new" "${OUT_CPP}" ONLY_IF_DIFFERENT)
