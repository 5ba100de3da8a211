# Sources and tests of this module of word_doc (see CMakeLists.txt).
list(APPEND word_doc_sources
  char_props.cpp
  chart.cpp
  inline_object.cpp
  number_format.cpp
  numbering.cpp
  orderings.cpp
  para.cpp
  para_props.cpp
  resolved_props.cpp
  section_props.cpp
  soft_edge.cpp
  style_refs.cpp
  styles.cpp
  table.cpp
  table_style.cpp)
list(APPEND word_doc_tests
  tests/para_records_test.cpp
  tests/para_test.cpp
  tests/number_format_test.cpp
  tests/numbering_test.cpp
  tests/table_style_test.cpp
  tests/styles_test.cpp
  tests/table_test.cpp
  tests/props_test.cpp
  tests/para_extras_test.cpp)
