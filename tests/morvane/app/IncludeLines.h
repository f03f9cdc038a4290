#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

// The header an include line names, or empty when the line is no include.
std::string IncludedHeader(const std::string& line);

// "file:line" of every include, in the C++ sources below the folder, whose
// header the predicate picks; *sources counts the files read.
std::vector<std::string> IncludesPicked(const std::string& folder,
                                        const std::function<bool(const std::string&)>& pick,
                                        size_t* sources);
