# Writes one page per building block of a behavior module's source, from
# what the source itself declares: the block's name, description and
# category (the Declare calls of its registration function: the category
# given last, else the default of Declare) and its pins and parameters (the
# Declare... calls of the function that makes its prototype, plus those of
# the shared Start function when the block is made by Start rather than by
# Bare, which declares no pins).
#
#   cmake -DSOURCE=<Blocks.cpp> -DOUT=<folder> -DMODULE=<name> -P BehaviorPages.cmake
cmake_minimum_required(VERSION 3.20)

# Pages of blocks that are gone must not stay behind.
file(REMOVE_RECURSE ${OUT})
file(READ ${SOURCE} _text)
string(REGEX REPLACE "[ \t\r\n]+" " " _text "${_text}")
# Semicolons would split the text into a list.
string(REPLACE ";" "<semi>" _text "${_text}")

# The text a parameter type constant stands for.
function(type_text constant out)
  string(REGEX REPLACE "^QZPARAM_" "" _t "${constant}")
  string(REGEX REPLACE "^k" "" _t "${_t}")
  string(TOLOWER "${_t}" _t)
  if(_t STREQUAL "color")
    set(_t "colour")
  endif()
  set(${out} "${_t}" PARENT_SCOPE)
endfunction()

function(escape text out)
  string(REPLACE "&" "&amp;" _t "${text}")
  string(REPLACE "<" "&lt;" _t "${_t}")
  string(REPLACE ">" "&gt;" _t "${_t}")
  set(${out} "${_t}" PARENT_SCOPE)
endfunction()

# The Declare... calls of a function body, sorted into inputs, outputs,
# input, output and local parameters and settings: rows of an HTML table.
function(collect body prefix)
  foreach(_kind Input Output)
    set(_rows "")
    string(REGEX MATCHALL "Declare${_kind}\\(\"[^\"]*\"" _calls "${body}")
    foreach(_c IN LISTS _calls)
      string(REGEX REPLACE "^Declare${_kind}\\(\"([^\"]*)\"$" "\\1" _name "${_c}")
      escape("${_name}" _name)
      string(APPEND _rows "<li>${_name}</li>")
    endforeach()
    set(${prefix}_${_kind} "${_rows}" PARENT_SCOPE)
  endforeach()
  foreach(_kind InParameter OutParameter LocalParameter Setting)
    set(_rows "")
    string(REGEX MATCHALL "Declare${_kind}\\(\"[^\"]*\", [A-Za-z_0-9:]+(, \"[^\"]*\")?\\)" _calls "${body}")
    foreach(_c IN LISTS _calls)
      string(REGEX REPLACE "^Declare${_kind}\\(\"([^\"]*)\", ([A-Za-z_0-9:]+).*$" "\\1" _name "${_c}")
      string(REGEX REPLACE "^Declare${_kind}\\(\"([^\"]*)\", ([A-Za-z_0-9:]+).*$" "\\2" _type "${_c}")
      set(_default "")
      if(_c MATCHES ", \"([^\"]*)\"\\)$")
        set(_default "${CMAKE_MATCH_1}")
      endif()
      type_text("${_type}" _type)
      escape("${_name}" _name)
      escape("${_default}" _default)
      string(APPEND _rows "<tr><td>${_name}</td><td>${_type}</td><td>${_default}</td></tr>")
    endforeach()
    set(${prefix}_${_kind} "${_rows}" PARENT_SCOPE)
  endforeach()
endfunction()

# What every block gets from the shared Start function.
set(_common "")
if(_text MATCHES "QzBehaviorPrototype\\* Start\\([^)]*\\) {([^}]*)}")
  set(_common "${CMAKE_MATCH_1}")
endif()


file(MAKE_DIRECTORY ${OUT})
set(_index "")
# The category of the blocks whose Declare call names none.
set(_default_category "")
if(_text MATCHES "const char\\* category = \"([^\"]*)\"")
  set(_default_category "${CMAKE_MATCH_1}")
elseif(_text MATCHES "SetCategory\\(\"([^\"]*)\"\\)")
  set(_default_category "${CMAKE_MATCH_1}")
endif()
string(REGEX MATCHALL "Declare\\(list, \"[^\"]+\", [A-Za-z_0-9:]+, \"[^\"]*\", &[A-Za-z_0-9]+(, \"[^\"]*\")?\\)"
       _declared "${_text}")
foreach(_d IN LISTS _declared)
  string(REGEX REPLACE "^Declare\\(list, \"([^\"]+)\".*$" "\\1" _name "${_d}")
  string(REGEX REPLACE "^Declare\\(list, \"[^\"]+\", [A-Za-z_0-9:]+, \"([^\"]*)\".*$" "\\1" _description "${_d}")
  # A name that is no plain file name gets the page of undocumented
  # behaviors from the program, so it gets no page of its own.
  if(_name MATCHES "[/\\\\:]" OR _name MATCHES "\\.\\.")
    continue()
  endif()
  set(_category "${_default_category}")
  if(_d MATCHES ", \"([^\"]*)\"\\)$")
    set(_category "${CMAKE_MATCH_1}")
  endif()
  # The body of the function that makes this block's prototype.
  set(_body "")
  set(_pins "")
  if(_text MATCHES "(Start|Bare)\\(\"${_name}\", [^)]*\\)(.*)")
    if(CMAKE_MATCH_1 STREQUAL "Start")
      set(_pins "${_common}")
    endif()
    string(REGEX REPLACE "\\*out = p.*$" "" _body "${CMAKE_MATCH_2}")
  endif()
  collect("${_pins}${_body}" _p)
  escape("${_name}" _title)
  escape("${_description}" _description)
  set(_page "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>${_title}</title>\n")
  string(APPEND _page "<link rel=\"stylesheet\" href=\"../reference.css\"></head>\n<body>\n<h1>${_title}</h1>\n")
  string(APPEND _page "<p>${_description}.</p>\n")
  string(APPEND _page "<p>Category: <b>${_category}</b>. Module: <b>${MODULE}</b>.</p>\n")
  foreach(_pair "Input;Inputs" "Output;Outputs")
    list(GET _pair 0 _kind)
    list(GET _pair 1 _heading)
    string(APPEND _page "<h2>${_heading}</h2>\n")
    if(_p_${_kind})
      string(APPEND _page "<ul>${_p_${_kind}}</ul>\n")
    else()
      string(APPEND _page "<p>None.</p>\n")
    endif()
  endforeach()
  foreach(_pair "InParameter;Input parameters" "OutParameter;Output parameters" "LocalParameter;Local parameters"
                "Setting;Settings")
    list(GET _pair 0 _kind)
    list(GET _pair 1 _heading)
    if(_p_${_kind})
      string(APPEND _page "<h2>${_heading}</h2>\n<table><tr><th>Name</th><th>Type</th><th>Default</th></tr>"
                          "${_p_${_kind}}</table>\n")
    endif()
  endforeach()
  string(APPEND _page "<p><a href=\"index.html\">All building blocks</a> | <a href=\"../index.html\">User's guide</a></p>\n")
  string(APPEND _page "</body></html>\n")
  string(REPLACE "<semi>" ";" _page "${_page}")
  file(WRITE "${OUT}/${_name}.html" "${_page}")
  string(APPEND _index "<li><a href=\"${_name}.html\">${_title}</a>: ${_description}</li>\n")
endforeach()

set(_page "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Building blocks</title>\n")
string(APPEND _page "<link rel=\"stylesheet\" href=\"../reference.css\"></head>\n<body>\n<h1>Building blocks</h1>\n")
string(APPEND _page "<p>The blocks the program ships, in the module <b>${MODULE}</b>:</p>\n<ul>\n${_index}</ul>\n")
string(APPEND _page "<p><a href=\"../index.html\">User's guide</a></p>\n</body></html>\n")
file(WRITE "${OUT}/index.html" "${_page}")

set(_page "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>No page</title>\n")
string(APPEND _page "<link rel=\"stylesheet\" href=\"../reference.css\"></head>\n<body>\n<h1>No page for this behavior</h1>\n")
string(APPEND _page "<p>This behavior has no page of its own: it is a graph made in the schematic, or a block "
                    "of a module that brings no documentation. Its pins and parameters show in the schematic; "
                    "its description, if it has one, shows in the building blocks list.</p>\n")
string(APPEND _page "<p><a href=\"index.html\">All building blocks</a> | <a href=\"../index.html\">User's guide</a></p>\n")
string(APPEND _page "</body></html>\n")
file(WRITE "${OUT}/nodoc.html" "${_page}")
