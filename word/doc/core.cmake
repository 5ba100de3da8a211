# Sources and tests of this module of word_doc (see CMakeLists.txt): the
# document, its stories, positions, walks and editing primitives.
list(APPEND word_doc_sources
  block.cpp
  controls.cpp
  document.cpp
  header_parts.cpp
  edit.cpp
  fragment_media.cpp
  position.cpp
  stories.cpp
  walk.cpp)
list(APPEND word_doc_tests
  tests/compact_vec_test.cpp
  tests/document_test.cpp
  tests/edit_test.cpp
  tests/stories_test.cpp)
