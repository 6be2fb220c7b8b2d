# Run by CTest before its tests (a TEST_INCLUDE_FILES script): lists the cases of one test program
# and adds a CTest test for each group of them, several cases to a process. A value-parameterised
# test's cases (its instantiation's prefix, its name, then "/" and the case's parameter) are grouped
# by test, `group_size` cases to a group; any other test is a group of its own.
#
# Set by the caller: program, group_size, working_dir, environment (a ;-list), fixtures (or empty).

execute_process(COMMAND "${program}" --gtest_list_tests
                WORKING_DIRECTORY "${working_dir}"
                OUTPUT_VARIABLE listing
                RESULT_VARIABLE listed)
get_filename_component(program_name "${program}" NAME)
if(NOT listed EQUAL 0)
  # A program that cannot list its tests is one failing test, not none: a check with nothing to
  # check proves nothing.
  add_test("${program_name}_lists_its_tests" "${program}" --gtest_list_tests)
  return()
endif()

string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(suite "")
set(order "")
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ #][^ ]*)")
    set(suite "${CMAKE_MATCH_1}")
  elseif(line MATCHES "^  ([^ ]+)")
    set(full "${suite}${CMAKE_MATCH_1}")
    if(full MATCHES "^(.+\\.[^/]+)/[^/]+$")
      set(key "${CMAKE_MATCH_1}")
    else()
      set(key "${full}")
    endif()
    string(MAKE_C_IDENTIFIER "${key}" id)
    if(NOT DEFINED cases_${id})
      list(APPEND order "${key}")
      set(key_${id} "${key}")
    endif()
    list(APPEND cases_${id} "${full}")
  endif()
endforeach()
if(NOT order)
  add_test("${program_name}_lists_its_tests" "${program}" --gtest_list_tests)
  set_tests_properties("${program_name}_lists_its_tests" PROPERTIES WILL_FAIL TRUE)
  return()
endif()

foreach(key IN LISTS order)
  string(MAKE_C_IDENTIFIER "${key}" id)
  list(LENGTH cases_${id} count)
  set(first 0)
  while(first LESS count)
    math(EXPR last "${first} + ${group_size} - 1")
    if(last GREATER_EQUAL count)
      math(EXPR last "${count} - 1")
    endif()
    set(filter "")
    foreach(k RANGE ${first} ${last})
      list(GET cases_${id} ${k} one)
      string(APPEND filter ":${one}")
    endforeach()
    string(SUBSTRING "${filter}" 1 -1 filter)
    if(count EQUAL 1)
      set(name "${key}")
    else()
      math(EXPR from "${first} + 1")
      math(EXPR to "${last} + 1")
      set(name "${key} (cases ${from}-${to} of ${count})")
    endif()
    add_test("${name}" "${program}" "--gtest_filter=${filter}")
    set_tests_properties("${name}" PROPERTIES WORKING_DIRECTORY "${working_dir}" ENVIRONMENT "${environment}"
                         TIMEOUT 0)
    if(fixtures)
      set_tests_properties("${name}" PROPERTIES FIXTURES_REQUIRED "${fixtures}")
    endif()
    math(EXPR first "${last} + 1")
  endwhile()
endforeach()
