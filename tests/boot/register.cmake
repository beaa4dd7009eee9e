# Registers each test_ method of the Python test files with ctest. They run what the "aarch64" preset has built.
file(GLOB test_files CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/test_*.py)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${test_files})

foreach(file IN LISTS test_files)
  cmake_path(GET file STEM module)
  file(STRINGS ${file} definitions REGEX "^(class |    def test_)")
  foreach(definition IN LISTS definitions)
    if(definition MATCHES "^class ([A-Za-z]+)")
      set(class ${CMAKE_MATCH_1})
    elseif(definition MATCHES "def test_([a-z0-9_]+)")
      add_test(NAME ${class}.${CMAKE_MATCH_1} WORKING_DIRECTORY ${CMAKE_CURRENT_LIST_DIR}
        COMMAND python3 -B -m unittest ${module}.${class}.test_${CMAKE_MATCH_1})
    endif()
  endforeach()
endforeach()
