// Names for table-driven test cases: the case's own words, made into a test name.
#pragma once

#include <cctype>
#include <string>

namespace veldran::testing_support {

inline std::string case_name(const char* words) {
  std::string name = words;
  for (char& ch : name)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return name;
}

}  // namespace veldran::testing_support
